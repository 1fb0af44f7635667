#pragma once
// What an installer prepares before the catalogue is opened: an ODBC data
// source for an Access file, an alias of the catalogue file, and the file an
// alias names.
#include <QString>

namespace brellin {

// The registered ODBC driver for Access files: "Microsoft Access Driver
// (*.mdb)" when registered, else the first whose name holds "Access" or
// "MDBTools"; empty when none is.
QString AccessOdbcDriver();

// A name an installer may give a data source or an alias: not blank, one
// line, no bracket (it would open a section of an INI file), at most the 32
// bytes (UTF-8) ODBC takes for a data source name.
bool UsableSourceName(const QString& name);

// Writes the user data source name (replacing one of that name) for the
// Access driver with DBQ = file. False, writing nothing, without the driver,
// for a name that is not usable or a file that is blank or not one line.
bool CreateAccessDataSource(const QString& name, const QString& file);

// Defines or replaces the alias in the alias store as the SQLite catalogue
// file, made absolute; one write, so a failure keeps the old definition.
// False, writing nothing, for a name that is not usable or a blank file.
bool CreateCatalogueAlias(const QString& alias, const QString& file);

// The file the plug-in opens for an alias: the store's file, else the
// data folder's file for the alias when it exists (FindAlias,
// DefaultCatalogueFile); empty for a server alias or an alias that leads to
// no file.
QString DatabaseFileOfAlias(const QString& alias);

// Copies the text with its zero when it fits into size bytes, else an empty
// text when size allows one; answers the bytes the text needs.
int CopyOut(const QString& text, char* buffer, int size);

}  // namespace brellin

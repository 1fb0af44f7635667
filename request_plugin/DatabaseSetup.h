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

// Writes the user data source name (replacing one of that name) for the
// Access driver with DBQ = file. False, writing nothing, without the driver
// or with an empty name.
bool CreateAccessDataSource(const QString& name, const QString& file);

// Defines or replaces the alias in the alias store as the SQLite catalogue
// file, made absolute; one write, so a failure keeps the old definition.
bool CreateCatalogueAlias(const QString& alias, const QString& file);

// The file an alias of the store names: empty for a server alias or an
// alias the store does not hold. Alias names are matched exactly first, then
// without regard to case, as the older aliases were.
QString DatabaseFileOfAlias(const QString& alias);

// Copies the text with its zero when it fits into size bytes, else an empty
// text when size allows one; answers the bytes the text needs.
int CopyOut(const QString& text, char* buffer, int size);

}  // namespace brellin

#pragma once
// Where a satellite program finds its database: the connection line of its
// INI file, else the optional connection library, else its own SQLite file.
#include <QByteArray>
#include <QString>
#include <optional>

namespace satellites {

// Files of one program, built once at start.
struct ProgramPaths {
  QString programName;      // "Dorvale", "Fennick"
  QString programFolder;    // the only folder the connection library is loaded from
  QString iniFile;          // "<settings folder>/<Program>.ini"
  QString libraryFile;      // "<program folder>/Mossendi" (the loader adds the platform's prefix and suffix)
  QString configXml;        // built and never read
  QString defaultDatabase;  // "<data folder>/<Program>.sqlite"
  QString helpFolder;       // "<program folder>/help", where the build writes the program's pages
};
ProgramPaths BuildProgramPaths(const QString& programName, const QString& programFolder);

// The connection line of an INI file's content: the last line that is neither
// blank nor a comment (";" first), trimmed; empty when there is none.
QString ConnectionLineOfIni(const QByteArray& content);

enum class ConnectionSource { Ini, Library, None };
struct LoadedConnection {
  QString text;  // empty: the program's own SQLite file
  ConnectionSource source = ConnectionSource::None;
};

// The INI file when it exists (even when it holds only comments), else
// "GetConnectionString" of the library beside the program, else nothing.
LoadedConnection LoadConnectionString(const ProgramPaths& paths);

// A connection string parsed from ADO-style pairs of our own:
// "Provider=SQLite;Data Source=<file>" or
// "Provider=PostgreSQL;Server=<host>;Port=<n>;Data Source=<database>;User ID=<name>".
// A password is never read from it: the server's own means provide one.
struct ConnectionSettings {
  enum class Provider { SQLite, PostgreSQL };
  Provider provider = Provider::SQLite;
  QString dataSource;
  QString server;
  int port = 5432;
  QString user;
  bool mustExist = true;  // a named SQLite file is not created by opening it
};

// The settings, or nothing with the reason in *error.
std::optional<ConnectionSettings> ParseConnectionString(const QString& text, QString* error = nullptr);

// What a message may name of a connection: the file, or server, port and
// database; never the whole string.
QString DescribeTarget(const ConnectionSettings& settings);

}  // namespace satellites

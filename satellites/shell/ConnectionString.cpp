/*
 * Works out where a program's files lie and which database it is to open. BuildProgramPaths comes
 * first; LoadConnectionString then asks the INI file or the library named by those paths for one
 * raw line. ParseConnectionString turns such a line into settings or gives the reason for refusing
 * it.
 */
#include "satellites/shell/ConnectionString.h"

#include <QDir>
#include <QFile>
#include <QLibrary>

#include "platform/base/Folders.h"

namespace satellites {

ProgramPaths BuildProgramPaths(const QString& programName, const QString& programFolder) {
  ProgramPaths p;
  p.programName = programName;
  // Absolute, because libraryFile is built from it and must not depend on the working directory.
  p.programFolder = QDir(programFolder).absolutePath();
  p.iniFile = veltrano::settingsFile(programName + ".ini");
  p.libraryFile = p.programFolder + "/Mossendi";
  p.configXml = p.programFolder + "/config.xml";
  p.defaultDatabase = veltrano::dataFolder() + "/" + programName + ".sqlite";
  p.helpFolder = p.programFolder + "/help";
  return p;
}

QString ConnectionLineOfIni(const QByteArray& content) {
  QString line;
  for (const QByteArray& raw : content.split('\n')) {
    // Trimming also drops the carriage return of a Windows line end. Each further line that counts
    // replaces the one before, so the lines a, ;b and c give c.
    const QString text = QString::fromUtf8(raw).trimmed();
    if (text.isEmpty() || text.startsWith(';')) continue;
    line = text;
  }
  return line;
}

LoadedConnection LoadConnectionString(const ProgramPaths& paths) {
  LoadedConnection result;
  QFile ini(paths.iniFile);
  if (ini.exists()) {
    // A file that exists decides, even when it names nothing.
    if (ini.open(QIODevice::ReadOnly)) result.text = ConnectionLineOfIni(ini.readAll());
    // An INI file that exists but cannot be opened ends here too, with an empty text and None; the
    // library is not tried.
    result.source = result.text.isEmpty() ? ConnectionSource::None : ConnectionSource::Ini;
    return result;
  }
  // An absolute path: the library is never taken from the loader's search path.
  QLibrary library(paths.libraryFile);
  if (!library.load()) return result;
  using GetConnectionString = const char* (*)();
  auto get = reinterpret_cast<GetConnectionString>(library.resolve("GetConnectionString"));
  if (get) {
    // fromUtf8 copies the characters, since the library's memory may go away with unload() below.
    if (const char* text = get()) result.text = QString::fromUtf8(text).trimmed();
  }
  library.unload();
  if (!result.text.isEmpty()) result.source = ConnectionSource::Library;
  return result;
}

std::optional<ConnectionSettings> ParseConnectionString(const QString& text, QString* error) {
  auto fail = [&](const QString& why) -> std::optional<ConnectionSettings> {
    if (error) *error = why;
    return std::nullopt;
  };
  ConnectionSettings s;
  bool haveProvider = false;
  for (const QString& pair : text.split(';', Qt::SkipEmptyParts)) {
    // The split is at the first equals sign, so a value may hold further ones.
    const qsizetype eq = pair.indexOf('=');
    if (eq < 0) {
      if (pair.trimmed().isEmpty()) continue;
      return fail(QStringLiteral("пара без знака \"=\""));
    }
    const QString key = pair.left(eq).trimmed().toLower();
    // Spaces outside the quotes go, spaces inside them stay. The split at semicolons came first,
    // so quotes do not protect a semicolon in a value.
    QString value = pair.mid(eq + 1).trimmed();
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
      value = value.mid(1, value.size() - 2);
    if (key == "provider") {
      haveProvider = true;
      if (value.compare("SQLite", Qt::CaseInsensitive) == 0)
        s.provider = ConnectionSettings::Provider::SQLite;
      else if (value.compare("PostgreSQL", Qt::CaseInsensitive) == 0)
        s.provider = ConnectionSettings::Provider::PostgreSQL;
      else
        return fail(QStringLiteral("неизвестный Provider"));
    } else if (key == "data source") {
      s.dataSource = value;
    } else if (key == "server") {
      s.server = value;
    } else if (key == "port") {
      bool ok = false;
      // toInt gives 0 for text that is no number; the range test also refuses a written 0 or
      // 65536.
      s.port = value.toInt(&ok);
      if (!ok || s.port <= 0 || s.port > 65535) return fail(QStringLiteral("неверный Port"));
    } else if (key == "user id") {
      s.user = value;
    }
    // Other pairs (a password among them) are not read.
  }
  // The struct's default provider is SQLite, so it takes the flag to tell a missing Provider from
  // one that says SQLite.
  if (!haveProvider) return fail(QStringLiteral("не указан Provider"));
  if (s.dataSource.isEmpty()) return fail(QStringLiteral("не указан Data Source"));
  return s;
}

QString DescribeTarget(const ConnectionSettings& s) {
  if (s.provider == ConnectionSettings::Provider::SQLite) return QDir::toNativeSeparators(s.dataSource);
  // With no server and the default port, a database named plants reads localhost:5432/plants.
  return QStringLiteral("%1:%2/%3")
      .arg(s.server.isEmpty() ? QStringLiteral("localhost") : s.server)
      .arg(s.port)
      .arg(s.dataSource);
}

}  // namespace satellites

#pragma once
// Named database aliases: an alias maps to a Qt SQL driver and its
// parameters, kept in "aliases.ini" in the settings folder. An alias that is
// not defined there is an SQLite file in the data folder.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/base/Error.h"

namespace dbalias {

class AliasError : public veltrano::Error {
 public:
  using veltrano::Error::Error;
};

struct AliasDefinition {
  QString driver;    // "QSQLITE" or "QPSQL"
  QString database;  // file path (SQLite) or database name (PostgreSQL)
  QString host;
  int port = 0;  // 0: the driver's default
  QString user;
  QString options;  // driver connect options, e.g. "connect_timeout=5"
  bool operator==(const AliasDefinition&) const = default;
};

class AliasStore {
 public:
  // The store of the settings folder.
  AliasStore();
  explicit AliasStore(const QString& file);

  QString file() const { return file_; }
  QStringList names() const;
  std::optional<AliasDefinition> find(const QString& alias) const;
  // The definition, or the default SQLite file of the data folder.
  AliasDefinition resolve(const QString& alias) const;
  // Passwords have no place here: use the server's own means (peer
  // authentication, ~/.pgpass, PGPASSWORD). Throws AliasError on failure.
  void define(const QString& alias, const AliasDefinition& def);
  void remove(const QString& alias);

  // A program that ships its database names the file its alias means when
  // the store does not define it (for example the units database).
  static void setDefaultFile(const QString& alias, const QString& path);
  static QString defaultFile(const QString& alias);

 private:
  QString file_;
};

// A login a program was handed for one opening of a server alias (an
// embedded file takes none); it is never stored or logged.
struct Login {
  QString user;
  QString password;
};

// Opens the alias as a named connection (replacing one of the same name).
// Throws AliasError naming the alias and the cause.
QSqlDatabase openAlias(const QString& alias, const QString& connectionName,
                       const AliasStore& store = AliasStore(), const Login& login = {});

}  // namespace dbalias

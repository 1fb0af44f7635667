#pragma once
// The satellites' data layer on Qt SQL: one connection per user action,
// tables opened by name, filters as bound values, fields by name or position,
// changes and deletions by key.
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <utility>

#include "satellites/shell/ConnectionString.h"

namespace satellites {

// A field and the value it must equal.
using FieldValue = std::pair<QString, QVariant>;
using FieldValues = QList<FieldValue>;

// The tables a program keeps and the statements that make them on SQLite or
// on PostgreSQL.
struct TableSetup {
  QStringList tables;
  std::function<QStringList(bool postgres)> statements;
};

// One open connection; closed and removed when destroyed.
class Database {
 public:
  explicit Database(const ConnectionSettings& settings);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  bool Open();
  QSqlDatabase& db() { return db_; }
  bool isSQLite() const { return settings_.provider == ConnectionSettings::Provider::SQLite; }
  // The last failure's text (driver's words; never the connection string).
  QString GetLastError() const { return lastError_; }

  // One write transaction (on SQLite taken for writing at once, so that two
  // programs on one file wait for each other instead of failing).
  bool BeginTrans();
  bool CommitTrans();
  void RollbackTrans();

  // Runs a statement with bound values; false and the error kept on failure.
  bool Execute(const QString& sql, const QVariantList& values = {});
  // The largest value of a numeric field, 0 for an empty table; -1 on failure.
  qint64 MaxValue(const QString& table, const QString& field);
  QString quoted(const QString& identifier) const;
  // Makes the tables of the set when any is missing, in one transaction.
  bool CreateMissingTables(const TableSetup& setup);
  void setLastError(const QString& text) { lastError_ = text; }

 private:
  ConnectionSettings settings_;
  QString name_;
  QSqlDatabase db_;
  QString lastError_;
};

// The rows of one table, read at once (optionally narrowed and sorted).
class Recordset {
 public:
  Recordset(Database& database, QString table);

  bool Open(const FieldValues& filter = {}, const QString& orderBy = {});
  int GetRecordCount() const { return int(rows_.size()); }
  bool IsEmpty() const { return rows_.isEmpty(); }
  // The position of a field by name; -1 when the table has none.
  int fieldIndex(const QString& name) const { return columns_.indexOf(name); }
  QVariant field(int row, int position) const { return rows_.at(row).value(position); }
  QVariant field(int row, const QString& name) const { return field(row, fieldIndex(name)); }

  bool AddNew(const FieldValues& fields);
  // Changes the rows whose key field equals the key value.
  bool Update(const FieldValue& key, const FieldValues& fields);
  bool Delete(const FieldValues& where);

 private:
  static QString whereClause(Database& db, const FieldValues& where, QVariantList& values);
  Database& db_;
  QString table_;
  QSqlRecord columns_;
  QList<QVariantList> rows_;
};

// The database of a program: connection settings taken once from the
// connection string, and a connection made for each user action. A database
// that cannot be opened or read is said once (box and status line).
class DataSource {
 public:
  // Empty text: the program's own SQLite file. On the first connection the
  // tables the database lacks are made, whatever the database.
  DataSource(const QString& connectionText, const ProgramPaths& paths, TableSetup setup = {});

  // A new open connection, or null (said the first time only).
  std::unique_ptr<Database> connect();
  // Runs a user action's writes in one transaction on a new connection; a
  // failure is rolled back and said. True when committed.
  bool write(const std::function<bool(Database&)>& writes);
  // Says a failed write (each time: the user acted and nothing was saved).
  void reportWriteFailure(const Database& db) const;
  // Says a failed read (once, as an unopenable database).
  void reportReadFailure(const Database& db);

  bool usable() const { return settings_.has_value(); }
  const std::optional<ConnectionSettings>& settings() const { return settings_; }
  void setStatusSink(std::function<void(const QString&)> sink) { status_ = std::move(sink); }
  void setCaption(const QString& caption) { caption_ = caption; }

 private:
  void reportOnce(const QString& text);
  std::optional<ConnectionSettings> settings_;
  QString parseError_;
  TableSetup setup_;
  bool created_ = false;
  bool reported_ = false;
  mutable bool writeFailureShown_ = false;  // the status line still says a failed write
  QString caption_;
  std::function<void(const QString&)> status_;
};

}  // namespace satellites

/*
 * Opens SQLite or PostgreSQL connections through Qt SQL and reads and changes table rows over
 * them. DataSource fixes the settings once, hands out a new Database per connect() and runs a
 * group of writes as one transaction. Recordset builds its SQL on a Database it only refers to, so
 * that Database must be open and must outlive it. A failing call returns false, null or -1 and
 * leaves its text in the Database, from where DataSource shows it to the user.
 */
#include "satellites/data/Database.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include "platform/ui/UiService.h"

namespace satellites {

// Qt keeps connections in a registry by name, and adding a name twice replaces the earlier one. A
// fresh UUID lets several Database objects exist side by side.
Database::Database(const ConnectionSettings& settings)
    : settings_(settings), name_("sat_" + QUuid::createUuid().toString(QUuid::Id128)) {}

Database::~Database() {
  if (db_.isValid()) {
    db_.close();
    // Drops this object's handle before the name is removed, since Qt treats a connection with a
    // living copy as still in use.
    db_ = QSqlDatabase();
  }
  QSqlDatabase::removeDatabase(name_);
}

bool Database::Open() {
  if (settings_.provider == ConnectionSettings::Provider::SQLite) {
    // SQLite creates a missing file on opening, so a file that must exist has to be checked before
    // the driver sees the path.
    if (settings_.mustExist && !QFileInfo(settings_.dataSource).isFile()) {
      lastError_ = QStringLiteral("файл не найден");
      return false;
    }
    db_ = QSqlDatabase::addDatabase("QSQLITE", name_);
    db_.setDatabaseName(settings_.dataSource);
    // Another copy of the program may be writing: wait for it.
    db_.setConnectOptions("QSQLITE_BUSY_TIMEOUT=10000");
  } else {
    db_ = QSqlDatabase::addDatabase("QPSQL", name_);
    db_.setHostName(settings_.server);
    db_.setPort(settings_.port);
    db_.setUserName(settings_.user);
    db_.setDatabaseName(settings_.dataSource);
  }
  if (!db_.open()) {
    lastError_ = db_.lastError().text();
    return false;
  }
  // SQLite reads the file only when asked: a damaged file shows here.
  if (isSQLite()) {
    QSqlQuery probe(db_);
    if (!probe.exec("SELECT count(*) FROM sqlite_master")) {
      lastError_ = probe.lastError().text();
      db_.close();
      return false;
    }
  }
  return true;
}

// Quoting keeps the case of a name, which PostgreSQL would otherwise fold to lower case. The
// driver does the escaping, so Open must have run first.
QString Database::quoted(const QString& identifier) const {
  return db_.driver()->escapeIdentifier(identifier, QSqlDriver::TableName);
}

// Values bind by position: the first goes to the first "?" in the text, and so on. Callers must
// append them in the order their marks appear.
bool Database::Execute(const QString& sql, const QVariantList& values) {
  QSqlQuery q(db_);
  // PostgreSQL prepares no structure statements; those carry no values.
  if (values.isEmpty()) {
    if (q.exec(sql)) return true;
    lastError_ = q.lastError().text();
    return false;
  }
  if (!q.prepare(sql)) {
    lastError_ = q.lastError().text();
    return false;
  }
  for (const QVariant& v : values) q.addBindValue(v);
  if (!q.exec()) {
    lastError_ = q.lastError().text();
    return false;
  }
  return true;
}

bool Database::BeginTrans() {
  // A plain BEGIN takes the write lock only at the first write. IMMEDIATE takes it here, so
  // waiting for another writer, up to the 10000 ms set in Open, happens before any work is done.
  if (isSQLite()) return Execute("BEGIN IMMEDIATE");
  if (db_.transaction()) return true;
  lastError_ = db_.lastError().text();
  return false;
}

bool Database::CommitTrans() {
  if (isSQLite()) return Execute("COMMIT");
  if (db_.commit()) return true;
  lastError_ = db_.lastError().text();
  return false;
}

// DataSource::write calls this even when BeginTrans was what failed. There is then nothing to
// undo, and the error of the rollback itself is dropped.
void Database::RollbackTrans() {
  const QString kept = lastError_;  // the cause, not the rollback, is what to say
  if (isSQLite())
    Execute("ROLLBACK");
  else
    db_.rollback();
  lastError_ = kept;
}

qint64 Database::MaxValue(const QString& table, const QString& field) {
  QSqlQuery q(db_);
  if (!q.exec(QStringLiteral("SELECT MAX(%1) FROM %2").arg(quoted(field), quoted(table))) || !q.next()) {
    lastError_ = q.lastError().text();
    return -1;
  }
  // MAX over an empty table still returns one row, holding NULL, which becomes 0 here. Values 3
  // and 7 give 7.
  return q.value(0).isNull() ? 0 : q.value(0).toLongLong();
}

bool Database::CreateMissingTables(const TableSetup& setup) {
  // Only what is missing: on a shared server a user may read and write the
  // tables without the right to create any.
  QStringList present = db_.tables(QSql::Tables);
  // Drivers may put the schema before the name: "sales.Items" becomes "Items", and a name without
  // a dot stays as it is.
  for (QString& name : present) name = name.section('.', -1);
  bool missing = false;
  for (const QString& table : setup.tables)
    missing = missing || !present.contains(table, Qt::CaseInsensitive);
  if (!missing) return true;
  if (!BeginTrans()) return false;
  // The whole set runs even if one table is missing, so the statements must tolerate tables that
  // already exist; the first error undoes them all.
  for (const QString& sql : setup.statements(!isSQLite())) {
    if (!Execute(sql)) {
      RollbackTrans();
      return false;
    }
  }
  if (CommitTrans()) return true;
  RollbackTrans();
  return false;
}

Recordset::Recordset(Database& database, QString table) : db_(database), table_(std::move(table)) {}

// Appends to values rather than replacing them, so a caller may put its own first. Two pairs give
// " WHERE "a" = ? AND "b" = ?"; no pairs give no clause. A null value matches no row, as SQL
// equality with NULL is not true.
QString Recordset::whereClause(Database& db, const FieldValues& where, QVariantList& values) {
  QStringList parts;
  for (const auto& [field, value] : where) {
    parts << db.quoted(field) + " = ?";
    values << value;
  }
  return parts.isEmpty() ? QString() : " WHERE " + parts.join(" AND ");
}

bool Recordset::Open(const FieldValues& filter, const QString& orderBy) {
  // Cleared before the query, so a failed reload leaves no rows instead of the old ones.
  rows_.clear();
  QVariantList values;
  QString sql = "SELECT * FROM " + db_.quoted(table_) + whereClause(db_, filter, values);
  if (!orderBy.isEmpty()) sql += " ORDER BY " + db_.quoted(orderBy);
  QSqlQuery q(db_.db());
  q.setForwardOnly(true);
  if (!q.prepare(sql)) {
    db_.setLastError(q.lastError().text());
    return false;
  }
  for (const QVariant& v : values) q.addBindValue(v);
  if (!q.exec()) {
    db_.setLastError(q.lastError().text());
    return false;
  }
  // Values only: a record per row would copy the field descriptions too.
  columns_ = q.record();
  const int n = columns_.count();
  while (q.next()) {
    QVariantList values;
    values.reserve(n);
    for (int i = 0; i < n; ++i) values.append(q.value(i));
    rows_.append(std::move(values));
  }
  return true;
}

// Needs at least one field, as neither database accepts an empty column list.
bool Recordset::AddNew(const FieldValues& fields) {
  QStringList names, marks;
  QVariantList values;
  for (const auto& [field, value] : fields) {
    names << db_.quoted(field);
    marks << "?";
    values << value;
  }
  return db_.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(db_.quoted(table_), names.join(", "), marks.join(", ")),
                     values);
}

bool Recordset::Update(const FieldValue& key, const FieldValues& fields) {
  QStringList sets;
  QVariantList values;
  for (const auto& [field, value] : fields) {
    sets << db_.quoted(field) + " = ?";
    values << value;
  }
  // Must come after the SET loop: the key's mark is last in the text, so its value must be last in
  // the list. Two fields and key 5 bind as first, second, 5. Matching no row still counts as
  // success.
  const QString where = whereClause(db_, {key}, values);
  return db_.Execute("UPDATE " + db_.quoted(table_) + " SET " + sets.join(", ") + where, values);
}

// An empty filter yields no WHERE clause and deletes every row of the table.
bool Recordset::Delete(const FieldValues& where) {
  QVariantList values;
  const QString clause = whereClause(db_, where, values);
  return db_.Execute("DELETE FROM " + db_.quoted(table_) + clause, values);
}

DataSource::DataSource(const QString& connectionText, const ProgramPaths& paths, TableSetup setup)
    : setup_(std::move(setup)), caption_(paths.programName) {
  if (connectionText.isEmpty()) {
    ConnectionSettings s;
    s.dataSource = paths.defaultDatabase;
    s.mustExist = false;
    settings_ = s;
    return;
  }
  // On unreadable text the settings stay empty and the reason waits in parseError_ until connect()
  // reports it.
  settings_ = ParseConnectionString(connectionText, &parseError_);
}

std::unique_ptr<Database> DataSource::connect() {
  if (!settings_) {
    reportOnce(QStringLiteral("Строка подключения к базе данных не распознана: %1.").arg(parseError_));
    return nullptr;
  }
  auto db = std::make_unique<Database>(*settings_);
  if (!db->Open()) {
    reportOnce(QStringLiteral("Не удалось открыть базу данных %1:\n%2")
                   .arg(DescribeTarget(*settings_), db->GetLastError()));
    return nullptr;
  }
  // created_ is set only after success, so a failed attempt is repeated on the next connection,
  // while later connections skip the check.
  if (!created_ && setup_.statements) {
    if (!db->CreateMissingTables(setup_)) {
      reportOnce(QStringLiteral("Не удалось открыть базу данных %1:\n%2")
                     .arg(DescribeTarget(*settings_), db->GetLastError()));
      return nullptr;
    }
    created_ = true;
  }
  return db;
}

// One flag covers unreadable settings, failed opening, table creation and reading: after the first
// message the others stay silent for the life of this object. The status line gets only the text
// before the line break.
void DataSource::reportOnce(const QString& text) {
  if (reported_) return;
  reported_ = true;
  if (status_) status_(text.section('\n', 0, 0));
  uikit::uiService().messageBox(caption_, text, uikit::BoxIconError);
}

bool DataSource::write(const std::function<bool(Database&)>& writes) {
  auto db = connect();
  if (!db) return false;
  // The chain stops at the first failure, so nothing is committed unless the callback returned
  // true. The callback should leave its error in the Database it was given, since that text is
  // what the user sees.
  if (db->BeginTrans() && writes(*db) && db->CommitTrans()) {
    // A failure said before is no longer true once a save went through.
    if (writeFailureShown_ && status_) status_(QString());
    writeFailureShown_ = false;
    return true;
  }
  db->RollbackTrans();
  reportWriteFailure(*db);
  return false;
}

void DataSource::reportReadFailure(const Database& db) {
  reportOnce(QStringLiteral("Не удалось прочитать базу данных %1:\n%2")
                 .arg(DescribeTarget(*settings_), db.GetLastError()));
}

// Sets the flag that lets the next successful write clear the status line; the flag is mutable
// because this method is const.
void DataSource::reportWriteFailure(const Database& db) const {
  const QString text = QStringLiteral("Изменения не сохранены:\n%1").arg(db.GetLastError());
  if (status_) status_(text.section('\n', 0, 0));
  writeFailureShown_ = true;
  uikit::uiService().messageBox(caption_, text, uikit::BoxIconError);
}

}  // namespace satellites

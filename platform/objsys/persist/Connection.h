#pragma once
// The mapper's connection: statements kept for reads, a save's
// transaction, a connection the server dropped opened again, and how a
// failed step is raised.
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <memory>

#include "platform/objsys/persist/MappingState.h"
#include "platform/objsys/persist/SqlText.h"

namespace bo::mapping {

[[noreturn]] void fail(const QString& what, const QString& cause);
// fail() with the error's text, or LockWaitExpired when the statement gave
// up waiting for a lock another connection held.
[[noreturn]] void fail(const QString& what, const QSqlError& error);
// fail(), or LockWaitExpired when the statement gave up waiting for a lock.
[[noreturn]] void failStatement(const SqlDialect& dialect, const QString& what, const QSqlError& error);

class Connection {
 public:
  explicit Connection(MappingState& state) : s_(state) {}

  void exec(const QString& sql);
  // Runs a read; a connection the server dropped is opened again once.
  template <class F>
  auto reading(F f) -> decltype(f());
  // A statement of a save: one made inside the save's transaction lives
  // until that has ended (on PostgreSQL one freed in an aborted transaction
  // stays prepared on the connection); outside one, `own` holds it.
  QSqlQuery& saveStatement(std::unique_ptr<QSqlQuery>& own);
  bool alive();
  // A connection the server dropped is opened again (PersistError with the
  // server's cause when it cannot be).
  void ensure();
  void reopen(const QString& cause);
  // A save's transaction; `error` says why it could not start or commit.
  bool begin(QSqlError& error);
  bool commit(QSqlError& error);
  void rollback();
  // A user action's reads (PersistenceMapper::ReadAction).
  void beginReadAction();
  void endReadAction();
  void endReadTransaction();

 private:
  MappingState& s_;
};

// A read statement prepared once per text and kept; finished when done.
struct ReadStatement {
  ReadStatement(MappingState& state, const QString& sql, const QString& what);
  ~ReadStatement();
  ReadStatement(const ReadStatement&) = delete;
  ReadStatement& operator=(const ReadStatement&) = delete;
  bool exec();
  MappingState& state;
  std::shared_ptr<QSqlQuery> kept;  // the kept one, or one of its own while that is in use
  QSqlQuery& query;
};

// Runs "SELECT <columns> FROM <table> WHERE BOLD_ID IN (...)" for `ids`, a
// chunk per statement, and hands each row to `row`.
template <class F>
void readByIds(MappingState& state, const QString& columns, const QString& table, const QList<qint64>& ids,
               const QString& what, F row) {
  forChunks(ids, [&](const QList<qint64>& chunk) {
    ReadStatement statement(state,
                            QStringLiteral("SELECT %1 FROM %2 WHERE BOLD_ID IN (%3)")
                                .arg(columns, table, placeholders(int(chunk.size()))),
                            what);
    QSqlQuery& q = statement.query;
    for (qsizetype i = 0; i < chunk.size(); ++i) q.bindValue(int(i), chunk[i]);
    if (!statement.exec()) fail(what, q.lastError().text());
    while (q.next()) row(q);
  });
}

template <class F>
auto Connection::reading(F f) -> decltype(f()) {
  if (s_.inTransaction || !s_.dialect.postgres) return f();
  try {
    return f();
  } catch (const PersistError& e) {
    // A server restart leaves the connection broken; one new one is tried.
    if (alive()) throw;
    reopen(e.message());
  }
  return f();
}

}  // namespace bo::mapping

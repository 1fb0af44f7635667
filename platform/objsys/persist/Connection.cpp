#include "platform/objsys/persist/Connection.h"

namespace bo::mapping {

void fail(const QString& what, const QString& cause) {
  throw PersistError(cause.isEmpty() ? what : what + QStringLiteral(": ") + cause, cause);
}

void fail(const QString& what, const QSqlError& error) {
  // PostgreSQL's lock_not_available (the lock_timeout ran out); SQLite's
  // busy or locked (its busy timeout ran out), also as an extended code.
  const QString code = error.nativeErrorCode();
  const int sqlite = code.size() < 5 ? code.toInt() & 0xff : 0;
  if (code == QLatin1String("55P03") || sqlite == 5 || sqlite == 6)
    throw LockWaitExpired(what + QStringLiteral(": ") + error.text(), error.text());
  fail(what, error.text());
}

void failStatement(const SqlDialect&, const QString& what, const QSqlError& error) { fail(what, error); }

void Connection::exec(const QString& sql) {
  QSqlQuery q(s_.db);
  if (!q.exec(sql)) fail(QStringLiteral("Statement failed (%1)").arg(sql), q.lastError());
}

QSqlQuery& Connection::saveStatement(std::unique_ptr<QSqlQuery>& own) {
  if (!s_.inTransaction) {
    own = std::make_unique<QSqlQuery>(s_.db);
    return *own;
  }
  s_.saveStatements.push_back(std::make_unique<QSqlQuery>(s_.db));
  return *s_.saveStatements.back();
}

bool Connection::alive() {
  if (!s_.db.isOpen()) return false;
  QSqlQuery q(s_.db);
  return q.exec(QStringLiteral("SELECT 1")) && q.next();
}

void Connection::reopen(const QString& cause) {
  s_.statements.clear();
  s_.saveStatements.clear();
  s_.db.close();
  if (!s_.db.open())
    fail(QStringLiteral("The connection to the database was lost and could not be opened again"),
         s_.db.lastError().text() + (cause.isEmpty() ? QString() : QStringLiteral(" (") + cause + u')'));
}

void Connection::ensure() {
  if (s_.dialect.postgres && !alive()) reopen(s_.db.lastError().text());
}

bool Connection::begin(QSqlError& error) {
  ensure();
  // A save during a user action's reads ends their snapshot first.
  endReadTransaction();
  if (s_.dialect.sqlite) {
    // Takes the write lock now, so the checks below see what the save overwrites.
    QSqlQuery q(s_.db);
    if (q.exec(QStringLiteral("BEGIN IMMEDIATE"))) return true;
    error = q.lastError();
    return false;
  }
  if (!s_.db.transaction()) {
    error = s_.db.lastError();
    return false;
  }
  // A lock another session holds would keep the save waiting for ever:
  // it gives up after as long as SQLite waits for its file lock.
  QSqlQuery q(s_.db);
  if (q.exec(QStringLiteral("SET LOCAL lock_timeout = %1").arg(PersistenceMapper::kLockWaitMs))) return true;
  error = q.lastError();
  s_.db.rollback();
  return false;
}

bool Connection::commit(QSqlError& error) {
  if (s_.dialect.sqlite) {
    QSqlQuery q(s_.db);
    if (q.exec(QStringLiteral("COMMIT"))) return true;
    error = q.lastError();
    return false;
  }
  if (s_.db.commit()) return true;
  error = s_.db.lastError();
  return false;
}

void Connection::rollback() {
  if (s_.dialect.sqlite)
    QSqlQuery(s_.db).exec(QStringLiteral("ROLLBACK"));
  else
    s_.db.rollback();
}

void Connection::beginReadAction() {
  if (s_.dialect.sqlite && !s_.inTransaction && !s_.readActions && !s_.readTransaction) {
    QSqlQuery q(s_.db);
    s_.readTransaction = q.exec(QStringLiteral("BEGIN"));
  }
  ++s_.readActions;
}

void Connection::endReadAction() {
  if (--s_.readActions == 0) endReadTransaction();
}

void Connection::endReadTransaction() {
  if (!s_.readTransaction) return;
  s_.readTransaction = false;
  QSqlQuery q(s_.db);
  if (!q.exec(QStringLiteral("COMMIT"))) q.exec(QStringLiteral("ROLLBACK"));
}

namespace {

std::shared_ptr<QSqlQuery> keptOrNew(QHash<QString, std::shared_ptr<QSqlQuery>>& kept, bool inUse,
                                     const QSqlDatabase& db, const QString& sql, bool& fresh) {
  const auto it = kept.constFind(sql);
  // One in use (a read inside a read) gets a statement of its own.
  fresh = it == kept.cend() || (*it)->isActive();
  if (!fresh) return *it;
  auto q = std::make_shared<QSqlQuery>(db);
  q->setForwardOnly(true);
  if (it == kept.cend()) {
    if (kept.size() >= 64 && !inUse) kept.clear();
    kept.insert(sql, q);
  }
  return q;
}

}  // namespace

ReadStatement::ReadStatement(MappingState& s, const QString& sql, const QString& what)
    : state(s), query([&]() -> QSqlQuery& {
        bool fresh = false;
        kept = keptOrNew(s.statements, s.statementsInUse > 0, s.db, sql, fresh);
        if (fresh && !kept->prepare(sql)) {
          const QString cause = kept->lastError().text();
          if (s.statements.value(sql) == kept) s.statements.remove(sql);
          fail(what, cause);
        }
        return *kept;
      }()) {
  ++s.statementsInUse;
}

bool ReadStatement::exec() {
  ++state.readStatements;
  return query.exec();
}

ReadStatement::~ReadStatement() {
  // A finished statement holds no read lock on SQLite.
  query.finish();
  --state.statementsInUse;
}

}  // namespace bo::mapping

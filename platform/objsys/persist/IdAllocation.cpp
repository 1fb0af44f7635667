#include "platform/objsys/persist/IdAllocation.h"

#include "platform/objsys/persist/Connection.h"

namespace bo::mapping {

qint64 allocateIds(Connection& connection, int count) {
  // One statement raises the counter, so no other writer can take the same
  // numbers; the counter holds the next free number.
  std::unique_ptr<QSqlQuery> own;
  QSqlQuery& q = connection.saveStatement(own);
  if (!q.prepare(QStringLiteral("UPDATE BOLD_ID SET BOLD_ID = BOLD_ID + ?")) ||
      (q.addBindValue(count), !q.exec()))
    fail(QStringLiteral("Taking %1 object numbers failed").arg(count), q.lastError());
  if (q.numRowsAffected() != 1)
    fail(QStringLiteral("Taking object numbers failed"), QStringLiteral("BOLD_ID has no row"));
  if (!q.exec(QStringLiteral("SELECT BOLD_ID FROM BOLD_ID")) || !q.next())
    fail(QStringLiteral("Taking %1 object numbers failed").arg(count), q.lastError());
  return q.value(0).toLongLong() - count;
}

}  // namespace bo::mapping

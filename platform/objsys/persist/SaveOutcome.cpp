/*
 * Brings the objects in memory in line with a save whose commit landed, and finds out whether it
 * landed when the answer was lost. A broken commit is parked in the shared state, the connection
 * is opened again and the database is asked for traces of the save: new numbers, changed values or
 * deleted rows. If they are there, the objects get their numbers, become clean and the written
 * values are kept. A later save settles a parked commit before it writes, when the objects may
 * have changed.
 */
#include "platform/objsys/persist/SaveOutcome.h"

#include <QSqlError>
#include <QSqlQuery>

#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/persist/ColumnValues.h"
#include "platform/objsys/persist/SqlText.h"

namespace bo::mapping {

void SaveOutcome::commitFailed(const Unsettled& save, const QSqlError& error, bool& outcomeUnknown) {
  // The server may have committed before the connection broke. Until a
  // connection says whether it did, no save runs.
  if (!s_.dialect.postgres || c_.alive())
    fail(QStringLiteral("Saving failed: the commit was refused"), error);
  const QString cause = error.text();
  // Set before the reopening can raise, so the caller's handler does not roll back on a connection
  // that no longer carries this transaction.
  outcomeUnknown = true;
  // A copy, since the caller's save ends with the exception while settle still needs its objects
  // and values.
  s_.unsettled = std::make_unique<Unsettled>(save);
  try {
    c_.reopen(cause);
  } catch (const PersistError& e) {
    fail(QStringLiteral("Saving failed: the connection broke during the commit and whether it landed "
                        "is not known until the database can be reached again"),
         e.message());
  }
  // If this read raises, the save stays unsettled; a clear yes or no is what clears it.
  const bool landed = savedAnyway(save);
  s_.unsettled.reset();
  if (!landed)
    fail(QStringLiteral("Saving failed: the connection broke during the commit, which did not land"), cause);
}

void SaveOutcome::settle() {
  if (!s_.unsettled) return;
  try {
    if (!c_.alive()) c_.reopen(s_.db.lastError().text());
  } catch (const PersistError& e) {
    fail(QStringLiteral("Nothing was saved: whether the previous save landed is not known until the "
                        "database can be reached again"),
         e.message());
  }
  // Still unknown when this read fails too.
  const bool landed = savedAnyway(*s_.unsettled);
  // A save that did not land is dropped here. Its objects were not marked clean, so those still
  // dirty go into the save that follows.
  std::unique_ptr<Unsettled> save = std::move(s_.unsettled);
  if (landed) finish(*save, true);
}

qint64 SaveOutcome::countRows(const QString& table, const QList<qint64>& ids) {
  qint64 n = 0;
  forChunks(ids, [&](const QList<qint64>& chunk) {
    QSqlQuery q(s_.db);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BOLD_ID IN (%2)")
                  .arg(table, placeholders(int(chunk.size()))));
    for (qint64 id : chunk) q.addBindValue(id);
    if (!q.exec() || !q.next())
      fail(QStringLiteral("Finding out whether the save landed failed"), q.lastError());
    n += q.value(0).toLongLong();
  });
  return n;
}

bool SaveOutcome::savedAnyway(const Unsettled& save) {
  // The numbers new objects took are in the register or not at all.
  QList<qint64> fresh;
  for (BusinessObject* o : save.inserts)
    if (o->isNew()) fresh.append(save.newIds.value(o));
  if (!fresh.isEmpty()) {
    // A commit is all or nothing: with 3 fresh numbers, 3 rows mean it landed and 0 that it did
    // not, while 1 or 2 fit neither and raise.
    const qint64 n = countRows(QStringLiteral("BOLD_OBJECT"), fresh);
    if (n == fresh.size()) return true;
    if (n == 0) return false;
    fail(QStringLiteral("Saving failed"),
         QStringLiteral("the connection broke during the commit and %1 of its %2 new objects are stored")
             .arg(n)
             .arg(fresh.size()));
  }
  if (!save.changes.empty()) return checks_.rowsDiffer(save.changes, true).empty();
  QList<qint64> gone;
  for (BusinessObject* o : save.deletes) gone.append(o->id());
  // writeDeletes removes the BOLD_OBJECT row too, so a number still found there means the deletion
  // did not land.
  return countRows(QStringLiteral("BOLD_OBJECT"), gone) == 0;
}

// The order matters: markSaved makes objects clean, keepWritten records the stored values, and
// markChangedSince compares memory with those values and makes objects that differ dirty again.
void SaveOutcome::finish(Unsettled& save, bool late) {
  markSaved(save, late);
  keepWritten(save, late);
  if (late) markChangedSince(save);
  for (auto* list : {&save.inserts, &save.updates})
    for (BusinessObject* o : *list)
      if (!o->isDeleted()) o->CompleteUpdate();
}

void SaveOutcome::markSaved(const Unsettled& save, bool late) {
  for (BusinessObject* o : save.inserts)
    if (o->isNew()) s_.system.assignDatabaseId(o, save.newIds.value(o));
  // A late answer: what was deleted meanwhile is still to delete (a new
  // one now has its row), and a deletion undone meanwhile removed the row,
  // so the object is to insert again with its number.
  for (auto* list : {&save.inserts, &save.updates})
    for (BusinessObject* o : *list) {
      if (late && o->isDeleted())
        s_.system.markChanged(o);
      else
        s_.system.markClean(o);
    }
  for (BusinessObject* o : save.settled) s_.system.markClean(o);
  for (BusinessObject* o : save.deletes) {
    if (!late || o->isDeleted())
      s_.system.markClean(o);
    else
      s_.system.markToInsert(o);
  }
}

void SaveOutcome::keepWritten(const Unsettled& save, bool late) {
  // Saved now, read never: every member and link of these is in memory,
  // which holds what was written unless the answer came late.
  s_.born.reserve(s_.born.size() + qsizetype(save.inserts.size()));
  for (size_t k = 0; k < save.inserts.size(); ++k) {
    BusinessObject* o = save.inserts[k];
    s_.born.insert(o);
    s_.kept.remove(o);
    const TableMap& t = *s_.tableOf(o->classInfo());
    // A late answer needs the values as written, since memory may have moved on. The row must have
    // one value per column of the table, because w[i] is indexed by column.
    if (!late || k >= save.written.size() || save.written.columns(k) != t.columns.size()) continue;
    const QVariant* w = save.written.row(k);
    for (size_t i = 0; i < t.columns.size(); ++i)
      if (t.present[i]) values_.setStored(o, t, i, w[i]);
  }
  for (const Change& c : save.changes)
    for (size_t j = 0; j < c.columns.size(); ++j)
      values_.setStored(c.object, *c.table, size_t(c.columns[j]), c.memory[j]);
  for (BusinessObject* o : save.deletes) s_.kept.remove(o);
}

void SaveOutcome::markChangedSince(const Unsettled& save) {
  for (auto* list : {&save.inserts, &save.updates}) {
    for (BusinessObject* o : *list) {
      const TableMap* t = s_.tableOf(o->classInfo());
      if (o->isDeleted() || !t) continue;
      QVariant saved;
      for (size_t i = 0; i < t->columns.size(); ++i)
        if (values_.storedValue(o, *t, i, saved) &&
            !sameColumn(memoryValue(o, *t->columns[i]), saved, *t->columns[i])) {
          // One differing column is enough here; findChanges works out the full set.
          s_.system.markChanged(o);
          break;
        }
    }
  }
}

}  // namespace bo::mapping

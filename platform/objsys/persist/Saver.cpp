#include "platform/objsys/persist/Saver.h"

#include <QSqlError>
#include <QStringList>
#include <map>

#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/persist/ColumnValues.h"
#include "platform/objsys/persist/IdAllocation.h"
#include "platform/objsys/persist/SqlText.h"

namespace bo::mapping {

namespace {

// A member's value as a column of an update binds it (links to new
// objects as the numbers they take).
QVariant columnValue(BusinessObject* o, const MemberInfo& m, const QHash<BusinessObject*, qint64>& newIds) {
  if (m.isRole()) {
    BusinessObject* t = o->single(m.index);
    if (!t || t->isDeleted()) return nullOf(m);
    if (t->isNew()) {
      const auto it = newIds.constFind(t);
      return it == newIds.cend() ? nullOf(m) : QVariant(*it);
    }
    return QVariant(t->id());
  }
  const QVariant v = o->value(m.index);
  if (!v.isValid()) return m.nullable ? nullOf(m) : defaultValue(m);
  return toSqlValue(v, m.valueType);
}

}  // namespace

void Saver::save() {
  // A commit whose answer was lost is settled first: saving its objects
  // again could store them twice.
  outcome_.settle();
  Run run;
  sortDirty(run);
  findChanges(run);
  if (run.inserts.empty() && run.changes.empty() && run.deletes.empty()) {
    for (auto* list : {&run.updates, &run.settled})
      for (BusinessObject* o : *list) s_.system.markClean(o);
    for (BusinessObject* o : run.updates) o->CompleteUpdate();
    return;
  }
  // Everything happens in the database first; the objects change only
  // after the commit, so a failure leaves both as they were.
  QSqlError error;
  if (!c_.begin(error)) fail(QStringLiteral("Saving failed: the database refused to start the save"), error);
  ++s_.inTransaction;
  bool outcomeUnknown = false;
  Unsettled save;
  InsertWriter inserts(s_, checks_);
  const auto dropStatements = [&] {
    inserts.drop();
    run.owned.clear();
    s_.saveStatements.clear();
  };
  try {
    write(run, inserts);
    save = Unsettled{std::move(run.inserts), std::move(run.updates), std::move(run.deletes),
                     std::move(run.settled), std::move(run.newIds),  std::move(run.changes),
                     inserts.takeWritten()};
    // Statements go before the commit, so none outlives a connection opened again.
    dropStatements();
    if (!c_.commit(error)) outcome_.commitFailed(save, error, outcomeUnknown);
  } catch (...) {
    --s_.inTransaction;
    if (!outcomeUnknown) c_.rollback();
    dropStatements();
    throw;
  }
  --s_.inTransaction;
  dropStatements();
  outcome_.finish(save, false);
}

void Saver::sortDirty(Run& run) const {
  for (BusinessObject* o : s_.system.dirtyObjects()) {
    if (!o) continue;
    if (!s_.tableOf(o->classInfo())) {
      run.settled.push_back(o);
      continue;
    }
    // State New is "to insert": also a stored object whose saved deletion
    // was undone, which keeps its number.
    if (o->isDeleted())
      (o->isNew() ? run.settled : run.deletes).push_back(o);
    else if (o->state() == BusinessObject::State::New)
      run.inserts.push_back(o);
    else
      run.updates.push_back(o);
  }
}

void Saver::findChanges(Run& run) const {
  // Only members that differ from what was last read are written: another
  // program's changes to the others stay.
  for (BusinessObject* o : run.updates) {
    const TableMap* t = s_.tableOf(o->classInfo());
    Q_ASSERT_X(t, "bo::mapping::Saver", "a changed object's class has a table");
    // A member of an object read here without a kept value is as read.
    const bool here = s_.readHere(o);
    const Snapshot* snap = s_.keptOf(o, *t);
    Change c{o, t, {}, {}};
    for (size_t i = 0; i < t->columns.size(); ++i) {
      const MemberInfo* m = t->columns[i];
      if (!t->present[i] || !s_.isMemberFetched(o, *m)) continue;  // never read: unchanged
      const bool known = snap && snap->known(i);
      if (here && !known) continue;
      QVariant now = memoryValue(o, *m);
      if (known && sameColumn(now, snap->values[i], *m)) continue;
      c.columns.push_back(int(i));
      c.memory.push_back(std::move(now));
    }
    if (c.columns.empty()) continue;
    checks_.checkLengths(o, &c.columns);
    run.changes.push_back(std::move(c));
  }
}

void Saver::write(Run& run, InsertWriter& inserts) {
  takeNumbers(run);
  checkRows(run);
  numberLinks(run);
  checks_.checkTargetsExist(inserts.collect(run.inserts, run.newIds), run.changes, run.newIds);
  checks_.checkPairsFree(run.inserts, run.newIds);
  // Rows go before new ones come, so a pair deleted and added again in one
  // save meets no unique index; what still points at them is checked last.
  writeDeletes(run);
  inserts.write();
  writeUpdates(run);
  if (!run.deletes.empty()) checks_.checkNothingPointsAt(run.deletes);
}

void Saver::takeNumbers(Run& run) {
  int fresh = 0;
  for (BusinessObject* o : run.inserts) fresh += o->isNew() ? 1 : 0;
  qint64 next = fresh ? allocateIds(c_, fresh) : 0;
  [[maybe_unused]] const qint64 first = next;
  run.newIds.reserve(qsizetype(run.inserts.size()));
  for (BusinessObject* o : run.inserts) {
    // A number the counter gave is held by no object of this program.
    Q_ASSERT_X(!o->isNew() || !s_.system.find(next), "bo::mapping::Saver", "a new number is free");
    run.newIds.insert(o, o->isNew() ? next++ : o->id());
  }
  Q_ASSERT_X(next - first == fresh, "bo::mapping::Saver", "new numbers are contiguous");
}

void Saver::checkRows(Run& run) {
  // Rows that changed or went since they were read fail the save before
  // anything is written over them; so do rows to delete whose values
  // another program changed since (its change would go without a word).
  std::vector<SaveConflict::Item> differ = checks_.rowsDiffer(run.changes, false);
  std::vector<Change> deleted;
  for (BusinessObject* o : run.deletes) {
    const TableMap* t = s_.tableOf(o->classInfo());
    Q_ASSERT_X(t, "bo::mapping::Saver", "a deleted object's class has a table");
    Change c{o, t, {}, {}};
    for (size_t i = 0; i < t->columns.size(); ++i) {
      QVariant then;
      if (!t->columns[i]->isRole() && t->present[i] && values_.storedValue(o, *t, i, then))
        c.columns.push_back(int(i));
    }
    if (!c.columns.empty()) deleted.push_back(std::move(c));
  }
  for (SaveConflict::Item& i : checks_.rowsDiffer(deleted, false))
    if (i.reason == SaveConflict::Reason::Changed) differ.push_back(std::move(i));
  if (!differ.empty()) throwConflict(std::move(differ));
}

void Saver::numberLinks(Run& run) const {
  for (Change& c : run.changes)
    for (size_t j = 0; j < c.columns.size(); ++j) {
      const MemberInfo& m = *c.table->columns[c.columns[j]];
      if (!m.isRole()) continue;
      BusinessObject* target = c.object->single(m.index);
      if (target && target->isNew() && !target->isDeleted() && run.newIds.contains(target))
        c.memory[j] = QVariant(run.newIds.value(target));
    }
}

void Saver::writeUpdates(Run& run) {
  // One prepared statement per table and set of changed columns.
  std::map<std::pair<const TableMap*, std::vector<int>>, QSqlQuery*> updatesBySet;
  const Change* last = nullptr;
  QSqlQuery* lastQuery = nullptr;
  for (const Change& c : run.changes) {
    const TableMap* t = c.table;
    QSqlQuery*& q =
        last && last->table == t && last->columns == c.columns ? lastQuery : updatesBySet[{t, c.columns}];
    if (!q) {
      QStringList sets;
      for (size_t j = 0; j < c.columns.size(); ++j)
        sets << t->columns[c.columns[j]]->column.toUpper() + u'=' + valueName(int(j) + 1);
      run.owned.push_back(std::make_unique<QSqlQuery>(s_.db));
      q = run.owned.back().get();
      if (!q->prepare(QStringLiteral("UPDATE %1 SET %2 WHERE BOLD_ID=%3")
                          .arg(t->table, sets.join(u','), valueName(0))))
        fail(QStringLiteral("Saving %1 %2 failed").arg(t->cls->name).arg(c.object->id()), q->lastError());
    }
    bindUpdate(*q, c, run.newIds);
    if (!q->exec())
      fail(QStringLiteral("Saving %1 %2 failed").arg(t->cls->name).arg(c.object->id()), q->lastError());
    last = &c;
    lastQuery = q;
  }
}

void Saver::bindUpdate(QSqlQuery& q, const Change& c, const QHash<BusinessObject*, qint64>& newIds) const {
  // Attributes as the change holds them, read when it was made up.
  for (size_t j = 0; j < c.columns.size(); ++j) {
    const MemberInfo& m = *c.table->columns[c.columns[j]];
    if (m.isRole())
      q.bindValue(valueName(int(j) + 1), columnValue(c.object, m, newIds));
    else
      bindAttribute(q, valueName(int(j) + 1), c.memory[j], m, m.nullable ? nullOf(m) : defaultValue(m));
  }
  q.bindValue(valueName(0), c.object->id());
}

void Saver::writeDeletes(Run& run) {
  if (run.deletes.empty()) return;
  // A deletion that can still be undone brings the object back with what
  // its row held: members read on first use are read before the row goes.
  if (s_.system.undoHandler().canUndo() || s_.system.undoHandler().inTransaction())
    fetcher_.readDelayedMembers(run.deletes);
  run.owned.push_back(std::make_unique<QSqlQuery>(s_.db));
  QSqlQuery& q = *run.owned.back();
  for (BusinessObject* o : run.deletes) {
    const TableMap* t = s_.tableOf(o->classInfo());
    Q_ASSERT_X(t, "bo::mapping::Saver", "a deleted object's class has a table");
    q.prepare(QStringLiteral("DELETE FROM %1 WHERE BOLD_ID=?").arg(t->table));
    q.addBindValue(o->id());
    if (!q.exec())
      fail(QStringLiteral("Deleting %1 %2 failed").arg(t->cls->name).arg(o->id()), q.lastError());
    q.prepare(QStringLiteral("DELETE FROM BOLD_OBJECT WHERE BOLD_ID=?"));
    q.addBindValue(o->id());
    if (!q.exec())
      fail(QStringLiteral("Deleting %1 %2 failed").arg(t->cls->name).arg(o->id()), q.lastError());
  }
}

}  // namespace bo::mapping

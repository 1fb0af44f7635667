/*
 * Compares what a save is about to write with what the database holds now, and reports each
 * mismatch as a SaveConflict item naming the object and the reason. Rows are read again and
 * compared column by column with values noted earlier; the link checks look for targets whose row
 * is gone, rows still pointing at deleted objects, and link pairs stored already. rowsDiffer hands
 * its findings back, while the link checks throw through throwConflict. Some statements lock the
 * rows they read on PostgreSQL, and such locks last only until the transaction ends, so the checks
 * belong inside the one that saves.
 */
#include "platform/objsys/persist/SaveChecks.h"

#include <QSqlError>
#include <QStringList>
#include <algorithm>
#include <memory>

#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/persist/ColumnValues.h"
#include "platform/objsys/persist/SqlText.h"

namespace bo {

std::vector<BusinessObject*> SaveConflict::vanished() const {
  std::vector<BusinessObject*> out;
  for (const Item& i : items_)
    if (i.reason == Reason::Vanished && i.object) out.push_back(i.object);
  return out;
}

bool SaveConflict::onlyVanished() const {
  // The test for an empty list is needed because all_of is true for an empty range.
  return !items_.empty() && std::all_of(items_.begin(), items_.end(), [](const Item& i) {
    return i.reason == Reason::Vanished && i.object;
  });
}

// A single item that cannot be taken back makes the whole answer false. Each reason needs the
// object that would have to give way: for PointsAtDeleted that is the deleted target, since the
// row pointing at it may not be in memory at all. A Changed item whose object is merely modified
// answers false.
bool SaveConflict::canTakeBack() const {
  return !items_.empty() && std::all_of(items_.begin(), items_.end(), [](const Item& i) {
    switch (i.reason) {
      case Reason::Vanished:
      case Reason::TargetMissing:
        return i.object != nullptr;
      case Reason::PointsAtDeleted:
        return i.targetObject != nullptr;
      case Reason::Duplicate:
        return i.object && i.object->isNew();  // the new row goes, the stored one is read
      case Reason::Changed:
        return i.object && i.object->isDeleted();  // the deletion is undone
    }
    return false;
  });
}

}  // namespace bo

namespace bo::mapping {

namespace {

QString describe(const SaveConflict::Item& i) {
  const QString what = QStringLiteral("%1 %2").arg(i.className).arg(i.id);
  switch (i.reason) {
    case SaveConflict::Reason::Changed:
      return QStringLiteral("%1: %2 was changed by another program since it was read").arg(what, i.member);
    case SaveConflict::Reason::Vanished:
      return QStringLiteral("%1 was deleted by another program").arg(what);
    case SaveConflict::Reason::PointsAtDeleted:
      // The arg call with three strings fills %1 to %3 in one pass and leaves %4 for the number,
      // giving for example "Order 7 points through customer at Customer 12, which is being
      // deleted".
      return QStringLiteral("%1 points through %2 at %3 %4, which is being deleted")
          .arg(what, i.member, i.targetClass)
          .arg(i.target);
    case SaveConflict::Reason::TargetMissing:
      return QStringLiteral("%1 would point through %2 at %3 %4, which another program deleted")
          .arg(what, i.member, i.targetClass)
          .arg(i.target);
    case SaveConflict::Reason::Duplicate:
      return QStringLiteral("%1 repeats %2 %3, which another program stored")
          .arg(what, i.targetClass)
          .arg(i.target);
  }
  // Reached only if the reason is none of the values above; the text is then just class and
  // number.
  return what;
}

}  // namespace

// Takes the items by value so that they can be moved into the exception, which carries all of them
// even when the text names only the first ten.
void throwConflict(std::vector<SaveConflict::Item> items) {
  QStringList lines;
  for (const auto& i : items) {
    // With 13 items the text gets ten lines and then "and 3 more"; with exactly ten the loop ends
    // before this test is met.
    if (lines.size() == 10) {
      lines << QStringLiteral("and %1 more").arg(items.size() - 10);
      break;
    }
    lines << describe(i);
  }
  throw SaveConflict(QStringLiteral("Saving failed, nothing was saved: ") + lines.join(QStringLiteral("; ")),
                     std::move(items));
}

// The entries of `only` are positions in the table map's columns; null means that every column is
// checked. The object's class must have a table.
void SaveChecks::checkLengths(BusinessObject* o, const std::vector<int>* only) const {
  const TableMap* t = s_.tableOf(o->classInfo());
  const size_t n = only ? only->size() : t->columns.size();
  for (size_t k = 0; k < n; ++k) {
    const MemberInfo* m = t->columns[only ? size_t((*only)[k]) : k];
    // Never read: unchanged, and not to be read just for this check.
    if (m->valueType != ValueType::String || m->isRole() || !s_.isMemberFetched(o, *m)) continue;
    checkLength(o, *m, o->value(m->index));
  }
}

void SaveChecks::checkLength(BusinessObject* o, const MemberInfo& m, const QVariant& v) const {
  // A member without a length of its own falls under the model's default. With a limit of 20, a
  // text of 20 passes and one of 21 throws.
  const int limit = m.length > 0 ? m.length : s_.system.model().defaultStringLength();
  // An unset value counts as empty, and a string is measured in place without copying it out of
  // the variant. QString sizes count UTF-16 units, so a character outside the basic plane counts
  // as two.
  const qsizetype n = !v.isValid() ? 0
                      : v.userType() == QMetaType::QString
                          ? static_cast<const QString*>(v.constData())->size()
                          : v.toString().size();
  if (n > limit)
    throw PersistError(QStringLiteral("%1.%2 holds %3 characters, more than the %4 its column takes")
                           .arg(o->classInfo().name, m.name)
                           .arg(n)
                           .arg(limit));
}

// With againstNew the rows are compared with the values in each change's `memory`, otherwise with
// the values noted as stored. An empty result means no difference was found. Items come grouped by
// table in hash order, not in the order of the changes.
std::vector<SaveConflict::Item> SaveChecks::rowsDiffer(const std::vector<Change>& changes, bool againstNew) {
  std::vector<SaveConflict::Item> out;
  QHash<const TableMap*, std::vector<const Change*>> byTable;
  for (const Change& c : changes) byTable[c.table].push_back(&c);
  for (auto it = byTable.cbegin(); it != byTable.cend(); ++it)
    rowsDifferIn(*it.key(), it.value(), againstNew, out);
  return out;
}

void SaveChecks::rowsDifferIn(const TableMap& t, const std::vector<const Change*>& list, bool againstNew,
                              std::vector<SaveConflict::Item>& out) {
  // The union of the columns the changes name, so that one statement serves them all: changes with
  // {1, 3} and {3, 4} read 1, 3 and 4. If no change names a column, only BOLD_ID is selected,
  // which still shows the rows that are gone.
  std::vector<int> cols;
  for (const Change* c : list)
    for (int i : c->columns)
      if (std::find(cols.begin(), cols.end(), i) == cols.end()) cols.push_back(i);
  QStringList names;
  for (int i : cols) names << t.columns[i]->column.toUpper();
  // Preparing a statement with hundreds of placeholders is costly: full
  // chunks share one.
  std::unique_ptr<QSqlQuery> ownFull;
  QSqlQuery& full = c_.saveStatement(ownFull);
  full.setForwardOnly(true);
  bool fullReady = false;
  for (size_t from = 0; from < list.size(); from += kChunk) {
    const size_t n = std::min(list.size() - from, size_t(kChunk));
    std::unique_ptr<QSqlQuery> ownPart;
    QSqlQuery& q = n == size_t(kChunk) ? full : c_.saveStatement(ownPart);
    // `full` is prepared once, at the first full chunk, and then only gets new values. With kChunk
    // + 5 changes the second pass prepares a statement of its own for the 5 left over.
    if (&q != &full || !fullReady) {
      q.setForwardOnly(true);
      // Locks the rows on PostgreSQL; SQLite holds the write lock already.
      if (!q.prepare(QStringLiteral("SELECT BOLD_ID%1 FROM %2 WHERE BOLD_ID IN (%3)%4")
                         .arg(names.isEmpty() ? QString() : u',' + names.join(u','), t.table,
                              valueList(int(n)),
                              s_.dialect.postgres ? QStringLiteral(" FOR UPDATE") : QString())))
        fail(QStringLiteral("Checking %1 rows failed").arg(t.cls->name), q.lastError());
      fullReady = fullReady || &q == &full;
    }
    const QHash<qint64, std::vector<QVariant>> rows = readRows(q, t, list, from, n, cols);
    for (size_t k = from; k < from + n; ++k) compare(*list[k], t, rows, cols, againstNew, out);
  }
}

QHash<qint64, std::vector<QVariant>> SaveChecks::readRows(QSqlQuery& q, const TableMap& t,
                                                          const std::vector<const Change*>& list, size_t from,
                                                          size_t n, const std::vector<int>& cols) {
  // Bound by name, so each chunk's numbers replace those of the chunk before in the shared
  // statement.
  for (size_t k = 0; k < n; ++k) q.bindValue(valueName(int(k)), list[from + k]->object->id());
  if (!q.exec()) fail(QStringLiteral("Checking %1 rows failed").arg(t.cls->name), q.lastError());
  QHash<qint64, std::vector<QVariant>> rows;
  while (q.next()) {
    std::vector<QVariant> r;
    // BOLD_ID is result column 0, so r[k] holds the value of cols[k].
    for (int k = 0; k < int(cols.size()); ++k) r.push_back(q.value(k + 1));
    rows.insert(q.value(0).toLongLong(), std::move(r));
  }
  return rows;
}

void SaveChecks::compare(const Change& c, const TableMap& t, const QHash<qint64, std::vector<QVariant>>& rows,
                         const std::vector<int>& cols, bool againstNew,
                         std::vector<SaveConflict::Item>& out) const {
  const auto row = rows.constFind(c.object->id());
  // No row means a single Vanished item for the object, whatever number of columns its change
  // names.
  if (row == rows.cend()) {
    out.push_back({c.object, t.cls->name, c.object->id(), {}, SaveConflict::Reason::Vanished});
    return;
  }
  // An object this mapper never read (made by other code) has nothing to compare.
  for (size_t j = 0; j < c.columns.size(); ++j) {
    const int i = c.columns[j];
    QVariant then;
    // `memory` runs parallel to `columns`: entry j of one belongs to entry j of the other.
    if (againstNew)
      then = c.memory[j];
    else if (!values_.storedValue(c.object, t, size_t(i), then))
      continue;
    const MemberInfo& m = *t.columns[i];
    // Rows hold the union of columns, so the value's place is found through cols: with cols {1, 3,
    // 4}, column 3 is at position 1. The search always succeeds, because cols was gathered from
    // these same changes. Each column that differs adds its own item, so one object can appear
    // several times.
    const QVariant now = fromColumn((*row)[std::find(cols.begin(), cols.end(), i) - cols.begin()], m);
    if (!sameColumn(now, then, m))
      out.push_back({c.object, t.cls->name, c.object->id(), m.name, SaveConflict::Reason::Changed});
  }
}

void SaveChecks::checkNothingPointsAt(const std::vector<BusinessObject*>& deletes) {
  // Runs after this save's own updates and deletions: what still points
  // at a deleted row was linked by another program.
  std::vector<SaveConflict::Item> found;
  QHash<qint64, BusinessObject*> deleted;
  for (BusinessObject* o : deletes) deleted.insert(o->id(), o);
  for (const TableMap& t : s_.tables) {
    if (!t.cls) continue;
    for (size_t i = 0; i < t.columns.size(); ++i) {
      const MemberInfo& m = *t.columns[i];
      if (!m.isRole() || !t.present[i]) continue;
      QList<qint64> ids;
      // Only objects that fit the member's target class are looked for in its column; the others
      // could not be linked through it.
      for (BusinessObject* o : deletes)
        if (o->classInfo().isA(*m.target)) ids.append(o->id());
      forChunks(ids, [&](const QList<qint64>& chunk) {
        std::unique_ptr<QSqlQuery> own;
        QSqlQuery& q = c_.saveStatement(own);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT BOLD_ID, %2 FROM %1 WHERE %2 IN (%3) ORDER BY BOLD_ID")
                      .arg(t.table, m.column.toUpper(), placeholders(int(chunk.size()))));
        for (qint64 id : chunk) q.addBindValue(id);
        if (!q.exec()) fail(QStringLiteral("Checking links to deleted objects failed"), q.lastError());
        while (q.next()) {
          const qint64 id = q.value(0).toLongLong();
          const qint64 target = q.value(1).toLongLong();
          // The deleted object gives its actual class for the message, which may be a subclass of
          // the one the member declares. The object holding the link can be null in the item, when
          // its row was never read into memory.
          BusinessObject* gone = deleted.value(target);
          found.push_back({s_.system.find(id), t.cls->name, id, m.name, SaveConflict::Reason::PointsAtDeleted,
                           target, gone ? gone->classInfo().name : m.target->name, gone});
        }
      });
    }
  }
  if (!found.empty()) throwConflict(std::move(found));
}

// `links` is taken by value because the single links among the changed columns are added to those
// the caller passes. Links passed in must still be the ones their owners hold in memory, since the
// class and object of a missing target are taken from there.
void SaveChecks::checkTargetsExist(std::vector<StoredLink> links, const std::vector<Change>& changes,
                                   const QHash<BusinessObject*, qint64>& newIds) {
  // Links to objects this save inserts need no check; any other target
  // must still have its row, which another program may have deleted since
  // this one read it.
  // (A saved deletion undone is to insert again with its old number.)
  auto add = [&](BusinessObject* o, const MemberInfo& m) {
    BusinessObject* t = o->single(m.index);
    if (t && !t->isDeleted() && !t->isNew() && !newIds.contains(t)) links.push_back({o, &m, t->id()});
  };
  for (const Change& c : changes)
    for (int i : c.columns)
      if (c.table->columns[i]->isRole()) add(c.object, *c.table->columns[i]);
  if (links.empty()) return;
  // Links sharing a target ask for its number once, but all links are gone through again
  // afterwards, so each owner of a missing target gets its own item.
  QList<qint64> ids;
  QSet<qint64> seen;
  for (const StoredLink& l : links)
    if (!seen.contains(l.target)) {
      seen.insert(l.target);
      ids.append(l.target);
    }
  // FOR KEY SHARE holds the rows until the commit: a deletion by another
  // program waits, then finds the new links and is refused.
  QSet<qint64> stored;
  forChunks(ids, [&](const QList<qint64>& chunk) {
    std::unique_ptr<QSqlQuery> own;
    QSqlQuery& q = c_.saveStatement(own);
    q.setForwardOnly(true);
    // BOLD_OBJECT is asked instead of the class tables, so targets of different classes share a
    // statement.
    q.prepare(QStringLiteral("SELECT BOLD_ID FROM BOLD_OBJECT WHERE BOLD_ID IN (%1)%2")
                  .arg(placeholders(int(chunk.size())),
                       s_.dialect.postgres ? QStringLiteral(" FOR KEY SHARE") : QString()));
    for (qint64 id : chunk) q.addBindValue(id);
    if (!q.exec()) fail(QStringLiteral("Checking the objects links point at failed"), q.lastError());
    while (q.next()) stored.insert(q.value(0).toLongLong());
  });
  std::vector<SaveConflict::Item> missing;
  for (const StoredLink& l : links) {
    if (stored.contains(l.target)) continue;
    BusinessObject* t = l.owner->single(l.member->index);
    // An owner that is new is reported under the number newIds assigns to it.
    missing.push_back({l.owner, l.owner->classInfo().name,
                       l.owner->isNew() ? newIds.value(l.owner) : l.owner->id(), l.member->name,
                       SaveConflict::Reason::TargetMissing, l.target, t->classInfo().name, t});
  }
  if (!missing.empty()) throwConflict(std::move(missing));
}

// Must run before this save's own link rows are inserted, or each new link would find itself as
// the duplicate.
void SaveChecks::checkPairsFree(const std::vector<BusinessObject*>& inserts,
                                const QHash<BusinessObject*, qint64>& newIds) {
  // The object system holds one link object per pair; a second row of a
  // pair another program stored since would read as a doubled link.
  struct Pair {
    BusinessObject* object;
    const TableMap* table;
    qint64 ends[2];
  };
  std::vector<Pair> pairs;
  QList<qint64> owners;
  for (BusinessObject* o : inserts) {
    const AssociationInfo* as = o->classInfo().linkClassOf;
    const TableMap* t = s_.tableOf(o->classInfo());
    if (!as || !t || !o->isNew()) continue;
    Pair p{o, t, {0, 0}};
    bool stored = true;
    for (int k = 0; k < 2; ++k) {
      BusinessObject* end = o->single(as->linkEnds[k]->index);
      const int c = t->columnOf[as->linkEnds[k]->index];
      // Once one end fails, `stored` stays false and the pair is skipped: an end that is new has
      // no row yet, so no other program can have stored a link to it.
      stored = stored && end && !end->isNew() && !end->isDeleted() && c >= 0 && t->present[c];
      if (stored) p.ends[k] = end->id();
    }
    if (!stored) continue;
    pairs.push_back(p);
    // Locking one end is enough, because two saves adding the same pair share both. Pairs (4, 9)
    // and (5, 9) lock row 9 once.
    if (!owners.contains(p.ends[1])) owners.append(p.ends[1]);
  }
  if (pairs.empty()) return;
  if (s_.dialect.postgres) {
    // Two saves adding the same pair wait for each other here, so the later
    // one finds the row the first committed.
    std::sort(owners.begin(), owners.end());
    forChunks(owners, [&](const QList<qint64>& chunk) {
      std::unique_ptr<QSqlQuery> own;
      QSqlQuery& q = c_.saveStatement(own);
      // NO KEY UPDATE locks exclude each other but let the KEY SHARE locks of checkTargetsExist
      // through, so saves that merely link to these rows need not wait.
      q.prepare(
          QStringLiteral(
              "SELECT BOLD_ID FROM BOLD_OBJECT WHERE BOLD_ID IN (%1) ORDER BY BOLD_ID FOR NO KEY UPDATE")
              .arg(placeholders(int(chunk.size()))));
      for (qint64 id : chunk) q.addBindValue(id);
      if (!q.exec()) fail(QStringLiteral("Checking new links failed"), q.lastError());
    });
  }
  std::vector<SaveConflict::Item> found;
  for (const Pair& p : pairs) {
    const AssociationInfo* as = p.object->classInfo().linkClassOf;
    std::unique_ptr<QSqlQuery> own;
    QSqlQuery& q = c_.saveStatement(own);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT BOLD_ID FROM %1 WHERE %2 = ? AND %3 = ? ORDER BY BOLD_ID")
                  .arg(p.table->table, as->linkEnds[0]->column.toUpper(), as->linkEnds[1]->column.toUpper()));
    q.addBindValue(p.ends[0]);
    q.addBindValue(p.ends[1]);
    if (!q.exec()) fail(QStringLiteral("Checking new links failed"), q.lastError());
    while (q.next()) {
      const qint64 id = q.value(0).toLongLong();
      // Null when the stored row is not in memory; the item then carries only its number.
      BusinessObject* there = s_.system.find(id);
      if (there && there->isDeleted()) continue;  // this save deletes it
      found.push_back({p.object, p.table->cls->name, newIds.value(p.object), QString(),
                       SaveConflict::Reason::Duplicate, id, p.table->cls->name, there});
      // One stored row is enough to refuse the pair. Rows this save deletes are passed over above,
      // so a link can be deleted and made anew in one save.
      break;
    }
  }
  if (!found.empty()) throwConflict(std::move(found));
}

}  // namespace bo::mapping

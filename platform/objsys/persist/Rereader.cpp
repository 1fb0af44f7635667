/*
 * Brings objects in memory back in line with their rows: the stored columns are read again over
 * what memory holds, and objects whose row is gone are forgotten. Plain values are set while a row
 * is read, but single links are only collected at that point and made once the tables are done,
 * because a target may have to be loaded first. A refresh does this for clean objects, then loads
 * again the extents and lists that were loaded before. Both entry points work inside c_.reading,
 * and refresh calls reread within its own, so these calls nest.
 */
#include "platform/objsys/persist/Rereader.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/Internal.h"
#include "platform/objsys/persist/ColumnValues.h"
#include "platform/objsys/persist/SqlText.h"

namespace bo::mapping {

void Rereader::reread(const std::vector<BusinessObject*>& objects) {
  // Links taken off objects others deleted mark what they pointed at
  // changed, or, forgotten first, as a deletion to save; nothing of that
  // is this program's to save.
  QSet<BusinessObject*> dirtyBefore;
  for (BusinessObject* o : s_.system.dirtyObjects())
    if (o) dirtyBefore.insert(o);
  c_.reading([&] { rereadRows(objects); });
  const std::vector<BusinessObject*> dirty = s_.system.dirtyObjects();
  // New objects stay dirty: they have no row yet and still wait for their insert.
  for (BusinessObject* o : dirty)
    if (o && !dirtyBefore.contains(o) && !o->isNew()) s_.system.markClean(o);
}

void Rereader::rereadRows(const std::vector<BusinessObject*>& objects) {
  QHash<const TableMap*, QList<qint64>> byTable;
  QHash<qint64, BusinessObject*> byId;
  for (BusinessObject* o : objects) {
    // A deletion not saved yet stays as it is, and an object passed twice is asked for once.
    // Objects skipped here or without a table never enter byId, so the check for missing rows
    // below cannot take them for gone.
    if (!o || o->isNew() || o->isDeleted() || byId.contains(o->id())) continue;
    if (const TableMap* t = s_.tableOf(o->classInfo())) {
      byTable[t].append(o->id());
      byId.insert(o->id(), o);
    }
  }
  std::vector<Relink> relinks;
  QSet<qint64> seen;
  for (auto it = byTable.cbegin(); it != byTable.cend(); ++it)
    readTable(*it.key(), it.value(), byId, relinks, seen);
  relink(relinks);
  std::vector<BusinessObject*> gone;
  for (BusinessObject* o : byId) {
    if (!seen.contains(o->id()))
      gone.push_back(o);
    else if (o->state() == BusinessObject::State::Modified)
      s_.system.markClean(o);
  }
  s_.forget(gone);
}

void Rereader::readTable(const TableMap& t, const QList<qint64>& ids,
                         const QHash<qint64, BusinessObject*>& byId, std::vector<Relink>& relinks,
                         QSet<qint64>& seen) {
  std::vector<size_t> cols;  // every column the table has, delayed ones too
  QString list = QStringLiteral("BOLD_ID");
  for (size_t i = 0; i < t.columns.size(); ++i)
    if (t.present[i]) {
      cols.push_back(i);
      list += u',' + t.columns[i]->column.toUpper();
    }
  const QString what = QStringLiteral("Reading %1 again failed").arg(t.cls->name);
  readByIds(s_, list, t.table, ids, what, [&](const QSqlQuery& q) {
    BusinessObject* o = byId.value(q.value(0).toLongLong());
    if (!o) return;
    seen.insert(o->id());
    readRow(q, t, cols, o, relinks);
  });
}

void Rereader::readRow(const QSqlQuery& q, const TableMap& t, const std::vector<size_t>& cols,
                       BusinessObject* o, std::vector<Relink>& relinks) {
  // Result column 0 is BOLD_ID, so cols[c] sits at c + 1: with map columns 0 and 2 present, cols
  // is {0, 2} and map column 2 is read from result 2.
  for (size_t c = 0; c < cols.size(); ++c) {
    const size_t at = cols[c];
    const MemberInfo& m = *t.columns[at];
    if (m.fetchOnFirstUse && !s_.isMemberFetched(o, m)) continue;  // read when first wanted
    const QVariant v = q.value(int(c) + 1);
    if (m.isRole()) {
      // Ends of link objects only get their number noted. Other links wait for relink, with 0
      // standing for no target.
      const QVariant target = fromColumn(v, m);
      if (m.linkEndOf)
        values_.setStored(o, t, at, target);
      else
        relinks.push_back({o, &m, target.isValid() ? target.toLongLong() : 0, &t, at});
      continue;
    }
    if (!v.isNull() && !readsAsNumber(v, m)) failNotANumber(t.table, o->id(), m, v);
    const QVariant value = v.isNull() ? (m.nullable ? QVariant() : defaultValue(m)) : v;
    // The row's value is converted before the comparison, and a member that already holds it is
    // not set again.
    if (!sameColumn(memoryValue(o, m), convertValue(value, m), m)) o->setLoadedValue(m.index, value);
    values_.setStored(o, t, at, o->value(m.index));
  }
}

void Rereader::relink(const std::vector<Relink>& relinks) {
  // Targets not in memory yet are read first, in one go.
  QList<qint64> targets;
  for (const Relink& r : relinks)
    if (r.target > 0 && !s_.system.find(r.target)) targets.append(r.target);
  if (!targets.isEmpty()) reader_.load(targets);
  // If the owner points at 12 in memory and the row says 15, then 12 is unlinked, 15 linked and 15
  // noted as stored. A target that is not found, deleted in memory or of the wrong class leaves
  // the owner without a link.
  for (const Relink& r : relinks) {
    BusinessObject* now = r.owner->single(r.member->index);
    BusinessObject* then = r.target > 0 ? s_.system.find(r.target) : nullptr;
    if (then && (then->isDeleted() || !then->classInfo().isA(*r.member->target))) then = nullptr;
    if (now != then) {
      if (now) LinkManager::rawUnlinkPair(r.owner, *r.member, now);
      if (then) {
        LinkManager::rawLinkPair(r.owner, *r.member, then, -1, -1, nullptr);
        LinkManager::notifyPair(r.owner, *r.member, then, nullptr);
      }
    }
    // The row's number, also where memory cannot follow it.
    values_.setStored(r.owner, *r.table, r.column, r.target > 0 ? QVariant(r.target) : QVariant());
  }
}

// Objects with unsaved changes are not handed to reread, which would replace those changes with
// the row's values.
void Rereader::refresh() {
  c_.reading([&] {
    std::vector<BusinessObject*> stored;
    for (const TableMap& t : s_.tables)
      if (t.cls)
        for (BusinessObject* o : s_.system.extentObjects(*t.cls))
          if (o->state() == BusinessObject::State::Clean && (s_.readHere(o) || s_.kept.contains(o)))
            stored.push_back(o);
    // Number order: the same statements whatever order memory holds them in.
    std::sort(stored.begin(), stored.end(),
              [](const BusinessObject* a, const BusinessObject* b) { return a->id() < b->id(); });
    reread(stored);
    // Whole extents read before get the rows added since.
    for (const ClassInfo* c : s_.system.model().classes())
      if (c && s_.tableOf(*c) && s_.extentLoaded[c->index]) {
        // Cleared first, so that the extent counts as not loaded when loadExtent is called.
        s_.extentLoaded[c->index] = false;
        reader_.loadExtent(*c);
      }
    // Lists read before get the objects added to them since.
    QHash<const MemberInfo*, std::vector<BusinessObject*>> lists;
    // Grouped before any mark is removed, since removing from s_.fetched while walking it would
    // upset the iteration.
    for (auto it = s_.fetched.cbegin(); it != s_.fetched.cend(); ++it) {
      BusinessObject* o = it->first;
      const MemberInfo* m = o->classInfo().members[it->second];
      if (m->isMulti() && !o->isDeleted()) lists[m].push_back(o);
    }
    for (auto it = lists.begin(); it != lists.end(); ++it) {
      std::sort(it->begin(), it->end(),
                [](const BusinessObject* a, const BusinessObject* b) { return a->id() < b->id(); });
      for (BusinessObject* o : *it) s_.fetched.remove({o, it.key()->index});
      fetcher_.fetchLink(*it, *it.key());
    }
  });
}

}  // namespace bo::mapping

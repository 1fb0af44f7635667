#include "platform/objsys/persist/TakeBack.h"

#include <QScopedValueRollback>

#include <algorithm>

#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/Internal.h"

namespace bo::mapping {

namespace {

void addOnce(std::vector<BusinessObject*>& list, BusinessObject* o) {
  if (std::find(list.begin(), list.end(), o) == list.end()) list.push_back(o);
}

}  // namespace

void TakeBack::takeBack(const SaveConflict& conflict) {
  std::vector<BusinessObject*> vanished, refused;
  QList<qint64> stored;
  for (const SaveConflict::Item& i : conflict.items()) {
    switch (i.reason) {
      case SaveConflict::Reason::Vanished:
        if (i.object) vanished.push_back(i.object);
        break;
      case SaveConflict::Reason::PointsAtDeleted:
        if (i.targetObject) addOnce(refused, i.targetObject);
        break;
      case SaveConflict::Reason::TargetMissing:
        unlinkMissing(i);
        break;
      case SaveConflict::Reason::Duplicate:
        // The new link goes with what belongs to it; the stored one is read.
        if (i.object && i.object->isNew()) i.object->Delete();
        stored.append(i.target);
        break;
      case SaveConflict::Reason::Changed:
        // A deletion over another program's change: the row is read again.
        if (i.object && i.object->isDeleted()) addOnce(refused, i.object);
        break;
    }
  }
  // Another program wrote rows this one does not hold: no table read whole
  // is taken for complete any more, so lists read from now on (what a
  // deletion cascades over, the values of a stored link) ask the database.
  std::fill(s_.extentLoaded.begin(), s_.extentLoaded.end(), false);
  s_.forget(vanished);
  if (!refused.empty()) restoreDeleted(refused);
  if (!stored.isEmpty()) reader_.load(stored);
}

void TakeBack::unlinkMissing(const SaveConflict::Item& item) {
  BusinessObject* o = item.object;
  if (!o || o->isDeleted()) return;
  if (o->isNew()) {
    o->Delete();  // the addition goes, with what belongs to it
    return;
  }
  // A stored object moved to the deleted one gets its saved link back.
  const MemberInfo* m = o->classInfo().findMember(item.member);
  const TableMap* t = s_.tableOf(o->classInfo());
  BusinessObject* back = nullptr;
  QVariant saved;
  if (m && t)
    for (size_t c = 0; c < t->columns.size(); ++c)
      if (t->columns[c] == m && values_.storedValue(o, *t, c, saved) && saved.isValid()) {
        const qint64 id = saved.toLongLong();
        back = s_.system.find(id);
        if (!back && id != item.target) {
          const std::vector<BusinessObject*> got = reader_.load({id});
          back = got.empty() ? nullptr : got.front();
        }
      }
  if (m) o->setSingle(m->index, back);
}

std::vector<BusinessObject*> TakeBack::deletedWith(const std::vector<BusinessObject*>& refused,
                                                   QSet<qint64>& ids) const {
  std::vector<BusinessObject*> shells;
  for (BusinessObject* o : refused) {
    ids.insert(o->id());
    shells.push_back(o);
  }
  std::vector<BusinessObject*> deleted;
  for (BusinessObject* o : s_.system.dirtyObjects())
    if (o && o->isDeleted() && !o->isNew() && !ids.contains(o->id())) deleted.push_back(o);
  // The numbers an object's last read links point at.
  auto targets = [&](BusinessObject* o) {
    QSet<qint64> out;
    const TableMap* t = s_.tableOf(o->classInfo());
    QVariant saved;
    if (t)
      for (size_t i = 0; i < t->columns.size(); ++i)
        if (t->columns[i]->isRole() && values_.storedValue(o, *t, i, saved) && saved.isValid())
          out.insert(saved.toLongLong());
    return out;
  };
  // One deletion goes back whole: what was deleted with a refused object
  // (pointing at it, or what it pointed at, such as a value's owner) too,
  // so no row is left pointing at a deleted one.
  QSet<qint64> pointedAt;
  for (BusinessObject* o : shells) pointedAt.unite(targets(o));
  for (bool grew = true; grew;) {
    grew = false;
    for (BusinessObject*& o : deleted) {
      if (!o) continue;
      const QSet<qint64> to = targets(o);
      if (!pointedAt.contains(o->id()) && !to.intersects(ids)) continue;
      ids.insert(o->id());
      pointedAt.unite(to);
      shells.push_back(o);
      o = nullptr;
      grew = true;
    }
  }
  return shells;
}

std::vector<TakeBack::Unlinked> TakeBack::unlinkedFrom(const QSet<qint64>& ids) const {
  std::vector<Unlinked> unlinked;
  for (auto snap = s_.kept.cbegin(); snap != s_.kept.cend(); ++snap) {
    BusinessObject* o = snap.key();
    if (o->isDeleted() || o->isNew()) continue;
    const TableMap* t = s_.tableOf(o->classInfo());
    if (!t || snap->values.size() != t->columns.size()) continue;
    for (size_t i = 0; i < t->columns.size(); ++i) {
      const MemberInfo& m = *t->columns[i];
      if (m.isRole() && snap->known(i) && snap->values[i].isValid() && !o->single(m.index) &&
          ids.contains(snap->values[i].toLongLong()))
        unlinked.push_back({o, &m, snap->values[i].toLongLong()});
    }
  }
  return unlinked;
}

void TakeBack::restoreDeleted(const std::vector<BusinessObject*>& refused) {
  QSet<qint64> ids;
  const std::vector<BusinessObject*> shells = deletedWith(refused, ids);
  // Their links are put back once the objects are read again.
  const std::vector<Unlinked> unlinked = unlinkedFrom(ids);
  QList<qint64> again;
  QSet<BusinessObject*> dropped;
  for (BusinessObject* o : shells) {
    s_.system.dropDeletedShell(o);
    s_.kept.remove(o);
    // Read again, their lists are read again too: another program may
    // have added to them (a pointer may come back for the new object).
    s_.born.remove(o);
    dropped.insert(o);
    again.append(o->id());
  }
  s_.fetched.removeIf([&](const QPair<BusinessObject*, int>& key) { return dropped.contains(key.first); });
  reader_.load(again);
  for (const Unlinked& u : unlinked) {
    BusinessObject* t = s_.system.find(u.target);
    if (!t || u.owner->isDeleted()) continue;
    if (u.member->linkEndOf)
      relinkHalf(u.owner);
    else
      u.owner->setSingle(u.member->index, t);
  }
}

void TakeBack::relinkHalf(BusinessObject* lo) {
  // A link object read while the deletion stood (another program's, read
  // to name it in a message) holds one end: it gets its pair back, as a
  // read makes it.
  const AssociationInfo& as = *lo->classInfo().linkClassOf;
  if (lo->single(as.linkEnds[0]->index) && lo->single(as.linkEnds[1]->index)) return;
  const TableMap* t = s_.tableOf(lo->classInfo());
  BusinessObject* ends[2] = {nullptr, nullptr};
  for (int k = 0; k < 2 && t; ++k) {
    ends[k] = lo->single(as.linkEnds[k]->index);
    QVariant saved;
    const int c = t->columnOf[as.linkEnds[k]->index];
    if (!ends[k] && c >= 0 && values_.storedValue(lo, *t, size_t(c), saved) && saved.isValid())
      ends[k] = s_.system.find(saved.toLongLong());
  }
  if (!ends[0] || !ends[1] || (!as.ends[0] && !as.ends[1])) return;
  // Quiet until this returns, also when linking throws: the values kept as
  // read must not stop following changes for good.
  const QScopedValueRollback<bool> quiet(s_.quiet, true);
  BusinessObject* a = as.ends[0] ? ends[1] : ends[0];
  BusinessObject* b = as.ends[0] ? ends[0] : ends[1];
  const MemberInfo& role = as.ends[0] ? *as.ends[0] : *as.ends[1];
  LinkManager::rawLinkPair(a, role, b, -1, -1, lo);
  LinkManager::notifyPair(a, role, b, lo);
}

}  // namespace bo::mapping

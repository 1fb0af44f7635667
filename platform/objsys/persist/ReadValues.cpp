/*
 * Tracks the last known column values of rows, with the object itself as the default holder and a
 * snapshot in the shared state overriding it. memberChanging must run before the new value lands,
 * since it copies the old one from memory. setStored replaces or drops that copy, and storedValue
 * consults it before memory.
 */
#include "platform/objsys/persist/ReadValues.h"

#include "platform/objsys/persist/ColumnValues.h"

namespace bo::mapping {

Snapshot& ReadValues::snapshotOf(BusinessObject* o, const TableMap& t) {
  Snapshot& s = s_.kept[o];
  // A new entry has no values yet, so it is sized here with nothing known; flags past column 64 go
  // to knownMore (70 columns need 6).
  if (s.values.size() != t.columns.size()) {
    s.values.assign(t.columns.size(), QVariant());
    s.knownBits = 0;
    s.knownMore.assign(t.columns.size() > 64 ? t.columns.size() - 64 : 0, false);
  }
  return s;
}

bool ReadValues::storedValue(BusinessObject* o, const TableMap& t, size_t i, QVariant& out) const {
  if (const Snapshot* k = s_.keptOf(o, t); k && k->known(i)) {
    out = k->values[i];
    return true;
  }
  const MemberInfo& m = *t.columns[i];
  if (!t.present[i] || !s_.readHere(o) || !s_.isMemberFetched(o, m)) return false;
  out = memoryValue(o, m);
  return true;
}

void ReadValues::setStored(BusinessObject* o, const TableMap& t, size_t i, const QVariant& v) {
  const MemberInfo& m = *t.columns[i];
  if (s_.readHere(o) && s_.isMemberFetched(o, m) && sameColumn(memoryValue(o, m), v, m)) {
    // Memory holds it: nothing to keep.
    const auto k = s_.kept.find(o);
    if (k == s_.kept.end() || k->values.size() != t.columns.size() || !k->known(i)) return;
    k->values[i] = QVariant();
    k->clearKnown(i);
    // An entry goes with its last known value.
    if (k->empty()) s_.kept.erase(k);
    return;
  }
  Snapshot& snap = snapshotOf(o, t);
  snap.values[i] = v;
  snap.setKnown(i);
}

void ReadValues::memberChanging(BusinessObject* o, const MemberInfo& m) {
  // Set while Reader::apply links loaded rows, which are not changes.
  if (s_.quiet) return;
  const TableMap* t = s_.tableOf(o->classInfo());
  if (!t || size_t(m.index) >= t->columnOf.size() || t->columnOf[size_t(m.index)] < 0) return;
  const size_t i = size_t(t->columnOf[size_t(m.index)]);
  // Changing 5 to 6 and then 7 still keeps 5.
  if (const Snapshot* k = s_.keptOf(o, *t); k && k->known(i)) return;  // kept since the first change
  // Only what was read is worth keeping.
  if (!t->present[i] || !s_.readHere(o) || !s_.isMemberFetched(o, m)) return;
  QVariant before = memoryValue(o, m);
  Snapshot& snap = snapshotOf(o, *t);
  snap.values[i] = std::move(before);
  snap.setKnown(i);
}

}  // namespace bo::mapping

#pragma once
// The values as read: what a save compares against, per stored object and
// column. Read values stay in the objects; one is kept aside when its
// member first changes, or when the row holds what memory cannot follow.
#include <QVariant>

#include "platform/objsys/persist/MappingState.h"

namespace bo::mapping {

class ReadValues {
 public:
  explicit ReadValues(MappingState& state) : s_(state) {}

  // The value column `i` of `o`'s row held when this mapper last read or
  // wrote it; false when it is not known.
  bool storedValue(BusinessObject* o, const TableMap& t, size_t i, QVariant& out) const;
  // The row now holds `v` in column `i`, whatever memory holds.
  void setStored(BusinessObject* o, const TableMap& t, size_t i, const QVariant& v);
  // Keeps the value as read of a member about to change.
  void memberChanging(BusinessObject* o, const MemberInfo& m);

 private:
  Snapshot& snapshotOf(BusinessObject* o, const TableMap& t);

  MappingState& s_;
};

}  // namespace bo::mapping

#pragma once
// Taking back what a save conflict refuses: vanished objects forgotten, a
// refused deletion undone whole (its objects read again, links it cleared
// put back), a link to an object no longer stored taken off, a link object
// another program stored first replaced by the stored one.
#include <vector>

#include "platform/objsys/persist/Reader.h"

namespace bo::mapping {

class TakeBack {
 public:
  TakeBack(MappingState& state, ReadValues& values, Reader& reader)
      : s_(state), values_(values), reader_(reader) {}

  void takeBack(const SaveConflict& conflict);

 private:
  // A new object linked to a missing target goes; a stored one gets its
  // last saved link back.
  void unlinkMissing(const SaveConflict::Item& item);
  void restoreDeleted(const std::vector<BusinessObject*>& refused);
  // The refused objects and the objects deleted in the same save that
  // their last read links point at or that point at them, and so on;
  // `ids` gets their numbers.
  std::vector<BusinessObject*> deletedWith(const std::vector<BusinessObject*>& refused,
                                           QSet<qint64>& ids) const;
  struct Unlinked {
    BusinessObject* owner;
    const MemberInfo* member;
    qint64 target;
  };
  // Live objects the deletions of `ids` unlinked (unlinking kept the link
  // as read aside), and link objects read while they stood, without them.
  std::vector<Unlinked> unlinkedFrom(const QSet<qint64>& ids) const;
  void relinkHalf(BusinessObject* linkObject);

  MappingState& s_;
  ReadValues& values_;
  Reader& reader_;
};

}  // namespace bo::mapping

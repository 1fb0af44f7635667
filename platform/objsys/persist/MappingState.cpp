/*
 * Tells whether a member, a link or a whole object still needs reading, from sets that the
 * mapper's parts share. New and born objects count as fetched throughout, since no row can know
 * more than memory does; for the others the pairs in `fetched` decide. forget() takes objects out
 * of these sets and out of the system.
 */
#include "platform/objsys/persist/MappingState.h"

#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/persist/SaveOutcome.h"

namespace bo::mapping {

MappingState::MappingState(ObjectSystem& objects, QSqlDatabase connection)
    : system(objects), db(std::move(connection)) {
  const QString driver = db.driverName();
  dialect.postgres = driver.startsWith(QLatin1String("QPSQL"));
  dialect.sqlite = driver.startsWith(QLatin1String("QSQLITE"));
}

// Defined here because deleting `unsettled` needs the complete type, which the header only
// declares.
MappingState::~MappingState() = default;

bool MappingState::isMemberFetched(BusinessObject* owner, const MemberInfo& member) const {
  if (owner->isNew() || !member.fetchOnFirstUse || member.storage != Storage::Stored) return true;
  if (born.contains(owner)) return true;
  return fetched.contains({owner, member.index});
}

bool MappingState::isLinkFetched(BusinessObject* owner, const MemberInfo& member) const {
  if (owner->isNew() || member.storage != Storage::Stored || born.contains(owner)) return true;
  // A member with a linkedRole is looked up under that role's index, so both share one entry.
  const MemberInfo& role = member.linkedRole ? *member.linkedRole : member;
  if (role.kind == MemberKind::SingleRole && !role.column.isEmpty()) return true;  // read with the owner
  return fetched.contains({owner, role.index});
}

bool MappingState::readHere(BusinessObject* o) const {
  const quint64 serial = ObjectSystem::serialOf(o);
  // Needs the ranges sorted and disjoint: only the last one starting at or before the serial can
  // hold it. With [1,5] and [9,12], serial 7 finds [9,12], steps back to [1,5] and fails as 7 > 5.
  const auto it =
      std::upper_bound(readSerials.begin(), readSerials.end(), serial,
                       [](quint64 v, const std::pair<quint64, quint64>& r) { return v < r.first; });
  if (it != readSerials.begin() && serial <= std::prev(it)->second) return true;
  return born.contains(o);
}

void MappingState::forget(const std::vector<BusinessObject*>& objects) {
  if (objects.empty()) return;
  QSet<BusinessObject*> gone;
  for (BusinessObject* o : objects) {
    gone.insert(o);
    born.remove(o);
  }
  // Their pointers may come back for other objects.
  fetched.removeIf([&](const QPair<BusinessObject*, int>& key) { return gone.contains(key.first); });
  for (BusinessObject* o : objects) system.forgetObject(o);
  // Unlinking them kept their links aside, for nothing now.
  for (BusinessObject* o : objects) kept.remove(o);
}

}  // namespace bo::mapping

#pragma once
// What another user's program leaves in a shared catalogue, written straight
// into its tables while this program's objects know nothing of it.
#include <QString>

namespace bo {
class PersistenceMapper;
}

namespace cattest {

// A material named `name` that another user saved into group `groupId`;
// its number, taken from the shared counter.
qint64 SaveMaterialAsAnotherUser(bo::PersistenceMapper& mapper, const QString& name, qint64 groupId);

}  // namespace cattest

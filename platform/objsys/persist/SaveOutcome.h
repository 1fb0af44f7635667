#pragma once
// What follows a save's commit: the objects made to say they are saved,
// and a commit whose answer was lost found out over a new connection
// before anything else is written.
#include <QHash>
#include <QString>
#include <vector>

#include "platform/objsys/persist/Connection.h"
#include "platform/objsys/persist/ReadValues.h"
#include "platform/objsys/persist/SaveChecks.h"

namespace bo::mapping {

// One save's objects, from the write to the objects marked saved.
struct Unsettled {
  std::vector<BusinessObject*> inserts, updates, deletes, settled;
  QHash<BusinessObject*, qint64> newIds;
  std::vector<Change> changes;
  // Per inserted object (as in `inserts`), its columns as written.
  WrittenRows written;
};

class SaveOutcome {
 public:
  SaveOutcome(MappingState& state, Connection& connection, ReadValues& values, SaveChecks& checks)
      : s_(state), c_(connection), values_(values), checks_(checks) {}

  // The objects after a commit that landed: numbers, clean, what was
  // written. `late`: the answer came after the objects may have changed.
  void finish(Unsettled& save, bool late);
  // A commit refused with `cause`: raises unless the connection broke and
  // a new one finds the save landed. While no connection can say, the save
  // stays unsettled and `outcomeUnknown` is set.
  void commitFailed(const Unsettled& save, const QSqlError& error, bool& outcomeUnknown);
  // Finds out whether the commit whose answer was lost landed (see
  // PersistenceMapper::settleCommit).
  void settle();

 private:
  bool savedAnyway(const Unsettled& save);
  qint64 countRows(const QString& table, const QList<qint64>& ids);
  void markSaved(const Unsettled& save, bool late);
  void keepWritten(const Unsettled& save, bool late);
  // Objects changed again before a late answer stay to save.
  void markChangedSince(const Unsettled& save);

  MappingState& s_;
  Connection& c_;
  ReadValues& values_;
  SaveChecks& checks_;
};

}  // namespace bo::mapping

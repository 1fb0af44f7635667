#pragma once
// A save: the dirty list written in one transaction. Only the members that
// differ from what was last read are written, after the checks of
// SaveChecks; the objects change only once the commit landed.
#include <QHash>
#include <QSqlQuery>
#include <memory>
#include <vector>

#include "platform/objsys/persist/Fetcher.h"
#include "platform/objsys/persist/InsertWriter.h"
#include "platform/objsys/persist/SaveOutcome.h"

namespace bo::mapping {

class Saver {
 public:
  Saver(MappingState& state, Connection& connection, ReadValues& values, Fetcher& fetcher, SaveChecks& checks,
        SaveOutcome& outcome)
      : s_(state), c_(connection), values_(values), fetcher_(fetcher), checks_(checks), outcome_(outcome) {}

  void save();

 private:
  // One save's objects and its statements (they live past a failure until
  // the rollback: on PostgreSQL one freed inside the aborted transaction
  // stays prepared).
  struct Run {
    std::vector<BusinessObject*> inserts, updates, deletes, settled;
    std::vector<Change> changes;
    QHash<BusinessObject*, qint64> newIds;
    std::vector<std::unique_ptr<QSqlQuery>> owned;
  };
  void sortDirty(Run& run) const;
  void findChanges(Run& run) const;
  // Everything of the save inside its transaction, up to the commit.
  void write(Run& run, InsertWriter& inserts);
  void takeNumbers(Run& run);
  void checkRows(Run& run);
  // Links to new objects hold the numbers just taken.
  void numberLinks(Run& run) const;
  void writeUpdates(Run& run);
  void bindUpdate(QSqlQuery& q, const Change& c, const QHash<BusinessObject*, qint64>& newIds) const;
  void writeDeletes(Run& run);

  MappingState& s_;
  Connection& c_;
  ReadValues& values_;
  Fetcher& fetcher_;
  SaveChecks& checks_;
  SaveOutcome& outcome_;
};

}  // namespace bo::mapping

#pragma once
// What a save checks before and while it writes: texts that fit their
// columns, rows that still hold what this program last read, no row left
// pointing at a deleted object, and link targets still stored. A check
// that fails raises PersistError or SaveConflict.
#include <QHash>
#include <QSqlQuery>
#include <vector>

#include "platform/objsys/persist/Connection.h"
#include "platform/objsys/persist/MappingState.h"
#include "platform/objsys/persist/ReadValues.h"

namespace bo::mapping {

// The members of one stored object a save writes.
struct Change {
  BusinessObject* object;
  const TableMap* table;
  std::vector<int> columns;      // of the table map: the members that changed
  std::vector<QVariant> memory;  // their new values in memory form, once numbers are known
};

// A link a save writes to an object stored before it.
struct StoredLink {
  BusinessObject* owner;
  const MemberInfo* member;
  qint64 target;
};

[[noreturn]] void throwConflict(std::vector<SaveConflict::Item> items);

class SaveChecks {
 public:
  SaveChecks(MappingState& state, Connection& connection, ReadValues& values)
      : s_(state), c_(connection), values_(values) {}

  // Texts longer than their columns take; `only` limits it to some columns.
  void checkLengths(BusinessObject* o, const std::vector<int>* only = nullptr) const;
  void checkLength(BusinessObject* o, const MemberInfo& m, const QVariant& v) const;
  // Changed rows that no longer hold what was last read (or, `againstNew`,
  // what this save wrote), and rows that are gone.
  std::vector<SaveConflict::Item> rowsDiffer(const std::vector<Change>& changes, bool againstNew);
  void checkNothingPointsAt(const std::vector<BusinessObject*>& deletes);
  // Every link the save writes (`links` of the new rows, those of the
  // changes) points at an object still stored (on PostgreSQL kept so until
  // the commit against a concurrent deletion).
  void checkTargetsExist(std::vector<StoredLink> links, const std::vector<Change>& changes,
                         const QHash<BusinessObject*, qint64>& newIds);
  // No new link object of `inserts` repeats a pair already stored.
  void checkPairsFree(const std::vector<BusinessObject*>& inserts,
                      const QHash<BusinessObject*, qint64>& newIds);

 private:
  // The rows of `list[from, from + n)` of table `t`, by number: the values
  // of `cols`.
  QHash<qint64, std::vector<QVariant>> readRows(QSqlQuery& q, const TableMap& t,
                                                const std::vector<const Change*>& list, size_t from, size_t n,
                                                const std::vector<int>& cols);
  void compare(const Change& c, const TableMap& t, const QHash<qint64, std::vector<QVariant>>& rows,
               const std::vector<int>& cols, bool againstNew, std::vector<SaveConflict::Item>& out) const;
  void rowsDifferIn(const TableMap& t, const std::vector<const Change*>& list, bool againstNew,
                    std::vector<SaveConflict::Item>& out);

  MappingState& s_;
  Connection& c_;
  ReadValues& values_;
};

}  // namespace bo::mapping

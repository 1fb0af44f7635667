#pragma once
// What the parts of one mapper share: the connection and what it can do,
// the tables and class numbers, what was read (extents, members, links,
// which objects), the values kept aside, and the statements kept.
#include <QHash>
#include <QPair>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/objsys/Meta.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/persist/PersistenceMapper.h"

namespace bo::mapping {

// What the mapper last read or wrote of a stored object, where memory no
// longer holds it (the value before the first change since), in memory
// form (roles: the target's number), by column of its table.
struct Snapshot {
  std::vector<QVariant> values;
  // Which columns hold a value read or written: bits, a list past 64.
  quint64 knownBits = 0;
  std::vector<bool> knownMore;
  bool known(size_t i) const { return i < 64 ? (knownBits >> i) & 1 : knownMore[i - 64]; }
  void setKnown(size_t i) {
    if (i < 64)
      knownBits |= quint64(1) << i;
    else
      knownMore[i - 64] = true;
  }
  void clearKnown(size_t i) {
    if (i < 64)
      knownBits &= ~(quint64(1) << i);
    else
      knownMore[i - 64] = false;
  }
  bool empty() const {
    return !knownBits && std::find(knownMore.begin(), knownMore.end(), true) == knownMore.end();
  }
};

// Per new row of a save, its columns as written (memory form, links as
// numbers; none for columns not written), all rows in one block.
class WrittenRows {
 public:
  void start(size_t rows, size_t values) {
    values_.clear();
    values_.reserve(values);
    starts_.assign(1, 0);
    starts_.reserve(rows + 1);
  }
  // The next row, of `columns` values, all null until set.
  QVariant* addRow(size_t columns) {
    values_.resize(values_.size() + columns);
    starts_.push_back(values_.size());
    return values_.data() + starts_[starts_.size() - 2];
  }
  size_t size() const { return starts_.empty() ? 0 : starts_.size() - 1; }
  size_t columns(size_t k) const { return starts_[k + 1] - starts_[k]; }
  const QVariant* row(size_t k) const { return values_.data() + starts_[k]; }

 private:
  std::vector<QVariant> values_;
  std::vector<size_t> starts_;
};

struct Unsettled;

struct MappingState {
  MappingState(ObjectSystem& system, QSqlDatabase db);
  ~MappingState();
  MappingState(const MappingState&) = delete;
  MappingState& operator=(const MappingState&) = delete;

  // Mapping of a concrete persistent class; null for abstract/transient ones.
  const TableMap* tableOf(const ClassInfo& cls) const {
    const TableMap& t = tables.at(cls.index);
    return t.cls ? &t : nullptr;
  }
  bool isMemberFetched(BusinessObject* owner, const MemberInfo& member) const;
  bool isLinkFetched(BusinessObject* owner, const MemberInfo& member) const;
  // Objects this mapper read or saved: for them, a column without a kept
  // value holds what memory holds. Others know only their kept values.
  bool readHere(BusinessObject* o) const;
  // The kept values of `o` when they are laid out for table `t`.
  const Snapshot* keptOf(BusinessObject* o, const TableMap& t) const {
    const auto k = kept.constFind(o);
    return k != kept.cend() && k->values.size() == t.columns.size() ? &*k : nullptr;
  }
  // Objects whose rows other programs deleted: unlinked, gone from memory,
  // nothing of them written, nothing of them kept.
  void forget(const std::vector<BusinessObject*>& objects);

  ObjectSystem& system;
  QSqlDatabase db;
  SqlDialect dialect;
  std::vector<TableMap> tables;  // by class index (cls null: no table)
  QHash<int, const ClassInfo*> classByType;
  std::vector<int> typeByClass;  // by class index
  std::vector<bool> extentLoaded;
  // (object, member index) pairs whose link or delayed member was read.
  QSet<QPair<BusinessObject*, int>> fetched;
  QSet<BusinessObject*> born;  // created here and saved: nothing to read
  QHash<BusinessObject*, Snapshot> kept;
  // Serial ranges [first, last] of the objects read here.
  std::vector<std::pair<quint64, quint64>> readSerials;
  bool quiet = false;  // links being made as read: no value to keep
  int inTransaction = 0;
  int readActions = 0;
  bool readTransaction = false;  // SQLite: the actions' read transaction is open
  qint64 readStatements = 0;
  QHash<QString, std::shared_ptr<QSqlQuery>> statements;
  std::vector<std::unique_ptr<QSqlQuery>> saveStatements;  // see Connection::saveStatement
  int statementsInUse = 0;
  // Ids read by the same statement, by id.
  QHash<qint64, std::shared_ptr<const std::vector<qint64>>> siblings;
  bool opened = false;
  std::unique_ptr<Unsettled> unsettled;  // a commit whose outcome is not known yet
};

}  // namespace bo::mapping

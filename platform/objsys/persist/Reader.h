#pragma once
// Reading rows into objects: whole extents, objects by number, rows chosen
// by a condition; the links they hold are made once their targets are in
// memory (read too where needed), and objects already in memory keep their
// state.
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <functional>
#include <vector>

#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/persist/Connection.h"
#include "platform/objsys/persist/MappingState.h"
#include "platform/objsys/persist/ReadValues.h"

namespace bo::mapping {

// A link as read, made once its target is in memory.
struct Fixup {
  BusinessObject* owner;
  const MemberInfo* member;
  qint64 target;
  qint64 ownerId;  // sort keys kept in place: no pointer chasing
  int memberIndex;
  int column;                        // of the owner's table
  BusinessObject* object = nullptr;  // the target once found
};

// The objects and links one read makes.
struct Batch {
  explicit Batch(MappingState& state) : state(state) {}
  ~Batch() {
    if (!complete && !created.empty()) state.forget(created);
  }
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;
  MappingState& state;
  std::vector<Fixup> fixups;
  QSet<qint64> missing;  // looked up and not found: dangling
  // Objects this load made. A load that fails before its links are applied
  // takes them out of memory again: half-read objects taken for stored ones
  // would write their defaults over good rows at the next save.
  std::vector<BusinessObject*> created;
  bool complete = false;
};

class Reader {
 public:
  Reader(MappingState& state, Connection& connection, ReadValues& values)
      : s_(state), c_(connection), values_(values) {}

  void loadExtent(const ClassInfo& cls);
  bool isExtentLoaded(const ClassInfo& cls) const;
  std::vector<BusinessObject*> load(const QList<qint64>& ids);
  std::vector<BusinessObject*> selectWhere(const ClassInfo& cls, const QString& where,
                                           const QVariantList& values, const QString& with, int range,
                                           const std::function<bool(qsizetype, qsizetype)>& onRange);

  // Reads the rows of `t` a statement ending in `sqlTail` selects into new
  // objects (`out` gets every object of the rows, in memory before or not).
  // `whole`: the statement reads the class's whole table, so its extent
  // stands for the objects read together (no list of them is kept).
  void readRows(const TableMap& t, const QString& sqlTail, const QVariantList& binds, Batch& batch,
                std::vector<BusinessObject*>* out = nullptr, const QString& with = QString(),
                bool whole = false);
  // Rows of `t` by number, a chunk per statement.
  void readIds(const TableMap& t, const QList<qint64>& ids, Batch& batch, std::vector<BusinessObject*>* out);
  // Reads the targets of the batch's links not in memory yet, then makes
  // the links.
  void complete(Batch& batch) {
    resolve(batch);
    apply(batch);
  }

 private:
  struct RowColumn {
    const MemberInfo* m;
    int result;  // column of the query
    size_t at;   // column of the table map
  };
  QString selectList(const TableMap& t) const;
  std::vector<RowColumn> rowColumns(const TableMap& t) const;
  // Whether no row of `cls` can be in memory yet.
  bool noneStored(const ClassInfo& cls, const QSet<qint64>& deleted) const;
  BusinessObject* newObject(const ClassInfo& cls, qint64 id, const BusinessObject::LoadedStart& start,
                            Batch& batch);
  void readRow(const QSqlQuery& q, const TableMap& t, const std::vector<RowColumn>& cols, BusinessObject* o,
               qint64 id, Batch& batch);
  void loadIdsInto(const QList<qint64>& ids, const ClassInfo* hint, Batch& batch);
  // The ids by class, from the register unless `hint` has one table.
  QHash<const ClassInfo*, QList<qint64>> classesOf(const QList<qint64>& ids, const ClassInfo* hint);
  QList<qint64> selectIds(const TableMap& t, const QString& where, const QVariantList& values,
                          const QString& with);
  void resolve(Batch& batch);
  void apply(Batch& batch);

  MappingState& s_;
  Connection& c_;
  ReadValues& values_;
};

}  // namespace bo::mapping

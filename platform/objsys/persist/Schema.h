#pragma once
// The catalogue's structure as the mapper sees it: a table per concrete
// class, the class numbers of BOLD_TYPE, the columns the tables really
// have, what the server can do, and a new database's tables.
#include <QString>
#include <functional>

#include "platform/objsys/persist/Connection.h"
#include "platform/objsys/persist/MappingState.h"

namespace bo::mapping {

class Schema {
 public:
  Schema(MappingState& state, Connection& connection) : s_(state), c_(connection) {}

  // The table of every concrete persistent class, as the model says.
  void buildTables();
  // The SQL type written for a member's column.
  QString sqlType(const MemberInfo& m) const;
  void create();
  // With `known`, the dialect and columns are taken from it, not read.
  void open(bool recordMissingTypes, const PersistenceMapper::Layout* known = nullptr);
  PersistenceMapper::Layout layout() const;
  void requireColumns() const;

 private:
  void createTable(const TableMap& t);
  // Runs `body` in one transaction (`beginWhat`, `commitWhat`: the
  // failures), then reads the columns the tables have (takes them from
  // `known` when given).
  void inOneTransaction(const QString& beginWhat, const QString& commitWhat,
                        const std::function<void()>& body, const PersistenceMapper::Layout* known = nullptr);
  void probeDialect();
  void probeWritable();
  void readColumns();
  void takeColumns(const PersistenceMapper::Layout& known);
  void readTypes(bool writeMissing);
  // Numbers for the classes the database does not number yet.
  QList<std::pair<int, QString>> numberMissing(QSet<int>& used);
  void writeTypes(QList<std::pair<int, QString>> added);

  MappingState& s_;
  Connection& c_;
};

}  // namespace bo::mapping

#pragma once
// The new rows of a save: each new object's values read in one pass, then
// the rows table by table and their register rows in number order, several
// to a statement, each statement prepared once per save.
#include <QHash>
#include <QSqlQuery>
#include <map>
#include <memory>
#include <vector>

#include "platform/objsys/persist/SaveChecks.h"

namespace bo::mapping {

class InsertWriter {
 public:
  InsertWriter(MappingState& state, SaveChecks& checks) : s_(state), checks_(checks) {}

  // Reads what each new row holds (checking text lengths) and answers the
  // links the rows hold to objects stored before this save.
  std::vector<StoredLink> collect(const std::vector<BusinessObject*>& inserts,
                                  const QHash<BusinessObject*, qint64>& newIds);
  // Writes the rows collect() read.
  void write();
  // Per new object, its columns as written (memory form, links as numbers).
  WrittenRows takeWritten() { return std::move(written_); }
  // The statements go: none may outlive the save's transaction.
  void drop() {
    registers_.clear();
    plans_.clear();
  }

 private:
  // A table's insert statement, prepared once per save.
  struct Plan {
    std::unique_ptr<QSqlQuery> query, batch;  // one row; rowsPerBatch rows
    int rowsPerBatch = 1;
    QString head;  // "INSERT [OR FAIL] INTO T (columns) VALUES "
    const TableMap* table = nullptr;
    int type = -1;
    std::vector<int> columns;     // the columns present, bound after BOLD_ID and BOLD_TYPE
    std::vector<QVariant> unset;  // per column: bound for an unset member or no link
    // Texts whose columns the database lacks: not written, their lengths still checked.
    std::vector<int> absentTexts;
  };
  // "INSERT ... INTO " as this database best takes rows a failure rolls back with the save.
  QString insertInto() const;
  void prepare(const TableMap& t, Plan& plan);
  void prepareBatch(Plan& plan);
  // The object register's insert of `n` rows.
  QSqlQuery& registerFor(int n);
  void bindRow(QSqlQuery& q, const Plan& plan, int base, size_t k) const;
  void writeTable(Plan& plan, const std::vector<size_t>& list);
  // The register rows of every new row.
  void writeRegister();

  MappingState& s_;
  SaveChecks& checks_;
  std::vector<Plan> plans_;  // by class index
  std::map<int, std::unique_ptr<QSqlQuery>> registers_;
  // What is bound is also what the row holds once committed: a value per
  // column of the table (none for columns not written).
  WrittenRows written_;
  // Per new row its table's plan and its number: writing touches no object.
  std::vector<std::pair<const Plan*, qint64>> rows_;
};

}  // namespace bo::mapping

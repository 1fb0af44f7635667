#pragma once
// Reading again what memory holds of the database: rows others changed
// replace this program's unsaved changes to them, rows gone are forgotten,
// and a refresh brings in rows others added to extents and lists read.
#include <vector>

#include "platform/objsys/persist/Fetcher.h"

namespace bo::mapping {

class Rereader {
 public:
  Rereader(MappingState& state, Connection& connection, ReadValues& values, Reader& reader, Fetcher& fetcher)
      : s_(state), c_(connection), values_(values), reader_(reader), fetcher_(fetcher) {}

  void reread(const std::vector<BusinessObject*>& objects);
  void refresh();

 private:
  // A single link as read again, made once its target is in memory.
  struct Relink {
    BusinessObject* owner;
    const MemberInfo* member;
    qint64 target;
    const TableMap* table;
    size_t column;
  };
  void rereadRows(const std::vector<BusinessObject*>& objects);
  // Reads the rows of `ids` of table `t` again into their objects; `seen`
  // gets the numbers of the rows found.
  void readTable(const TableMap& t, const QList<qint64>& ids, const QHash<qint64, BusinessObject*>& byId,
                 std::vector<Relink>& relinks, QSet<qint64>& seen);
  void readRow(const QSqlQuery& q, const TableMap& t, const std::vector<size_t>& cols, BusinessObject* o,
               std::vector<Relink>& relinks);
  void relink(const std::vector<Relink>& relinks);

  MappingState& s_;
  Connection& c_;
  ReadValues& values_;
  Reader& reader_;
  Fetcher& fetcher_;
};

}  // namespace bo::mapping

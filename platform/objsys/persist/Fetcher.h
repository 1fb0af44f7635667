#pragma once
// Members and links read when first touched: attributes fetched on first
// use, multi roles and the reverse ends of links, for one object or for
// the objects one statement read with it.
#include <vector>

#include "platform/objsys/persist/Reader.h"

namespace bo::mapping {

class Fetcher {
 public:
  Fetcher(MappingState& state, Connection& connection, ReadValues& values, Reader& reader)
      : s_(state), c_(connection), values_(values), reader_(reader) {}

  // Completes role `member` of every owner in one request per table.
  void fetchLink(const std::vector<BusinessObject*>& owners, const MemberInfo& member);
  // Reads an attribute fetched on first use for every owner not read yet.
  void fetchMember(const std::vector<BusinessObject*>& owners, const MemberInfo& member);
  // Reads every member fetched on first use that `objects` have not read yet.
  void readDelayedMembers(const std::vector<BusinessObject*>& objects);
  void ensureMember(BusinessObject* owner, const MemberInfo& member);

 private:
  // The objects one statement read with `owner` (itself first).
  std::vector<BusinessObject*> siblingsOf(BusinessObject* owner) const;
  void readMember(const TableMap& t, size_t column, const QList<qint64>& ids,
                  const QHash<qint64, BusinessObject*>& byId);

  MappingState& s_;
  Connection& c_;
  ReadValues& values_;
  Reader& reader_;
};

}  // namespace bo::mapping

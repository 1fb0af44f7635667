/*
 * Reads members and links on demand and records each object and member pair in the shared
 * `fetched` set, so that it is not read again. ensureMember() is the entry for a single object; it
 * may widen the request to the objects read along with it. Attributes then go through
 * fetchMember(), which selects one column by object number, while roles go to fetchLink(), which
 * looks for the rows pointing at the owners. Both run inside Connection::reading(), which may run
 * their work a second time after a lost connection.
 */
#include "platform/objsys/persist/Fetcher.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/persist/ColumnValues.h"
#include "platform/objsys/persist/SqlText.h"

namespace bo::mapping {

namespace {

// The link end of a link object that points to `role`'s own class.
const MemberInfo* ownerSideLinkEnd(const MemberInfo& role) {
  // `ends` and `linkEnds` are used as parallel pairs, and the opposite index is taken: for a role
  // at ends[0] the result is linkEnds[1].
  const AssociationInfo& as = *role.association;
  const int i = as.ends[0] == &role ? 0 : 1;
  return as.linkEnds[1 - i];
}

}  // namespace

void Fetcher::fetchLink(const std::vector<BusinessObject*>& owners, const MemberInfo& member) {
  // The work lists are built inside the lambda, so a repeated run starts with fresh ones.
  c_.reading([&] {
    // For a member with a linked role, that role is read and marked as fetched in its place.
    const MemberInfo& role = member.linkedRole ? *member.linkedRole : member;
    if (!role.isRole() || role.storage != Storage::Stored) return;
    QList<qint64> ids;
    std::vector<BusinessObject*> todo;
    for (BusinessObject* o : owners)
      if (o && !s_.isLinkFetched(o, role)) {
        ids.append(o->id());
        todo.push_back(o);
      }
    if (ids.isEmpty()) return;
    // The rows that point at the owners: the other end's column, or the
    // link class's column for the owner's side.
    const ClassInfo* rowClass = nullptr;
    // Both stay null when no column points back at the owners; no rows are read then, yet the
    // owners still count as fetched.
    const MemberInfo* column = nullptr;
    if (role.association && role.association->linkClass) {
      rowClass = role.association->linkClass;
      column = ownerSideLinkEnd(role);
    } else if (role.otherEnd && !role.otherEnd->column.isEmpty()) {
      rowClass = role.target;
      column = role.otherEnd;
    }
    Batch batch(s_);
    if (rowClass && column) {
      // Each concrete class is looked up in its own table, so one link may take several requests.
      for (const ClassInfo* c : rowClass->concreteClasses()) {
        const TableMap* t = s_.tableOf(*c);
        if (!t || s_.extentLoaded[c->index]) continue;  // all its rows are in memory
        const auto it = std::find(t->columns.begin(), t->columns.end(), column);
        // The mapping may know a column the database table lacks; naming it in the SQL would fail
        // the statement.
        if (it == t->columns.end() || !t->present[it - t->columns.begin()]) continue;
        forChunks(ids, [&](const QList<qint64>& chunk) {
          QVariantList b;
          for (qint64 id : chunk) b << id;
          reader_.readRows(*t,
                           QStringLiteral("WHERE %1 IN (%2) ORDER BY BOLD_ID")
                               .arg(column->column.toUpper(), placeholders(int(chunk.size()))),
                           b, batch);
        });
      }
    }
    reader_.complete(batch);
    // Marked only after all tables are read, so an error leaves the owners open for another try.
    // Owners without any matching row are marked too, which keeps an empty link from being queried
    // again.
    for (BusinessObject* o : todo) s_.fetched.insert({o, role.index});
  });
}

void Fetcher::fetchMember(const std::vector<BusinessObject*>& owners, const MemberInfo& member) {
  c_.reading([&] {
    if (!member.isAttribute()) return fetchLink(owners, member);
    // Grouped by class because each class has its own table; `byId` leads from a row back to its
    // object.
    QHash<const ClassInfo*, QList<qint64>> byClass;
    QHash<qint64, BusinessObject*> byId;
    for (BusinessObject* o : owners)
      if (o && !s_.isMemberFetched(o, member)) {
        byClass[&o->classInfo()].append(o->id());
        byId.insert(o->id(), o);
      }
    for (auto it = byClass.cbegin(); it != byClass.cend(); ++it) {
      const TableMap* t = s_.tableOf(*it.key());
      if (!t) continue;
      const auto c = std::find(t->columns.begin(), t->columns.end(), &member);
      if (c == t->columns.end() || !t->present[c - t->columns.begin()]) continue;
      readMember(*t, size_t(c - t->columns.begin()), it.value(), byId);
    }
    // Includes objects whose row or column was not found; they keep the value they have and are
    // not asked for again.
    for (BusinessObject* o : byId) s_.fetched.insert({o, member.index});
  });
}

void Fetcher::readMember(const TableMap& t, size_t column, const QList<qint64>& ids,
                         const QHash<qint64, BusinessObject*>& byId) {
  const MemberInfo& member = *t.columns[column];
  const QString what = QStringLiteral("Reading %1.%2 failed").arg(t.cls->name, member.name);
  // Column 0 is the object number and column 1 the member's value, in the order selected here.
  readByIds(s_, QStringLiteral("BOLD_ID, ") + member.column.toUpper(), t.table, ids, what,
            [&](const QSqlQuery& q) {
              BusinessObject* o = byId.value(q.value(0).toLongLong());
              if (!o) return;
              const QVariant v = fromColumn(q.value(1), member);
              o->setLoadedValue(member.index, v);
              // Read now: memory holds the row's value, nothing to keep aside.
              s_.fetched.insert({o, member.index});
              values_.setStored(o, t, column, v);
            });
}

// Costs one fetchMember() call per class and delayed attribute, however many objects there are.
// Unlike the owners passed to fetchMember(), `objects` must hold no null pointer.
void Fetcher::readDelayedMembers(const std::vector<BusinessObject*>& objects) {
  QHash<const ClassInfo*, std::vector<BusinessObject*>> byClass;
  for (BusinessObject* o : objects) byClass[&o->classInfo()].push_back(o);
  for (auto it = byClass.cbegin(); it != byClass.cend(); ++it)
    if (const TableMap* t = s_.tableOf(*it.key()))
      for (size_t i = 0; i < t->columns.size(); ++i)
        if (t->present[i] && t->columns[i]->fetchOnFirstUse && t->columns[i]->isAttribute())
          fetchMember(it.value(), *t->columns[i]);
}

// Prefers the list of numbers recorded for the owner. Without one, the loaded objects of its class
// serve if the whole table was read; otherwise the owner stands alone. New objects are left out
// there because they have no row yet, deleted ones in both cases.
std::vector<BusinessObject*> Fetcher::siblingsOf(BusinessObject* owner) const {
  std::vector<BusinessObject*> out{owner};
  const auto it = s_.siblings.constFind(owner->id());
  if (it == s_.siblings.cend()) {
    // Read with its whole table: the others of its class read so.
    const ClassInfo& cls = owner->classInfo();
    if (s_.extentLoaded[cls.index])
      for (BusinessObject* o : s_.system.extentObjects(cls))
        if (o != owner && !o->isNew() && !o->isDeleted()) out.push_back(o);
    return out;
  }
  // Ids, not pointers: a sibling may have left memory since.
  for (qint64 id : **it)
    if (BusinessObject* o = id != owner->id() ? s_.system.find(id) : nullptr)
      if (!o->isDeleted() && &o->classInfo() == &owner->classInfo()) out.push_back(o);
  return out;
}

void Fetcher::ensureMember(BusinessObject* owner, const MemberInfo& member) {
  // Within a user action, what one object of a list wants the others read
  // with it will want next: one read for all instead of one per object.
  if (member.isAttribute()) {
    // Checked before siblingsOf() so that an owner already read costs no list. If 200 objects were
    // read together, the first one touched in a user action fetches the member for all 200, and
    // the other 199 stop at this check.
    if (!s_.isMemberFetched(owner, member))
      fetchMember(s_.readActions ? siblingsOf(owner) : std::vector<BusinessObject*>{owner}, member);
  } else if (!s_.isLinkFetched(owner, member)) {
    fetchLink(s_.readActions ? siblingsOf(owner) : std::vector<BusinessObject*>{owner}, member);
  }
}

}  // namespace bo::mapping

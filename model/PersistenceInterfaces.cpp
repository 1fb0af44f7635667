/*
 * Gives access by member name to the stored values of one object, guided by the model's class
 * descriptions. A name is looked up in the adapter's class, checked for adapter methods, and its
 * position then picks the value in the object's contents. A link is stored as an identifier, and
 * following it asks the value space for the target's contents and wraps them in a new adapter.
 * Adapters keep references to contents, space and description, so these must outlive them.
 * RegisterPersistenceAdapters() has to run before CreatePersistenceAdapter(), which otherwise
 * yields base adapters whose member calls throw.
 */
#include "model/PersistenceInterfaces.h"

#include <algorithm>

#include "model/MaterialClasses_classes.h"
#include "platform/objsys/Meta.h"

namespace model {

namespace {

// Interfaces that callers ask for by identity keep the identities they had.
const struct {
  const char* cls;
  const char* id;
} kFixedInterfaces[] = {
    {"BusinessClassesRoot", "{E1C1410E-C586-458B-B0D5-33C56539B474}"},
    {"ClassificationElement", "{F5A929DE-6D31-409F-B19F-577C015E0637}"},
    {"ClassificationObject", "{929DE759-2C14-41D3-A018-03CBDBEF845D}"},
    {"ClassificationLeaf", "{FF32867D-5334-464A-B0B3-7CC15216D7C3}"},
    {"ClassificationNode", "{18F5CF01-9F71-450B-AD50-E5CC6CC32F2D}"},
};

// The others are derived from the interface name within this namespace, so
// they are distinct and never change.
const QUuid kInterfaceNamespace("{5B7A9C1E-3D2F-4E8A-9B6C-0F1E2D3C4B5A}");

// The role kinds are tested first, so a link's kind never depends on its valueType. Booleans share
// the integer content, and value types without a case of their own are reached as strings.
ContentKind kindOf(const bo::MemberInfo& m) {
  if (m.kind == bo::MemberKind::MultiRole) return ContentKind::ObjectIdListRef;
  if (m.kind == bo::MemberKind::SingleRole) return ContentKind::ObjectIdRef;
  switch (m.valueType) {
    case bo::ValueType::Integer:
    case bo::ValueType::Boolean:
      return ContentKind::Integer;
    case bo::ValueType::Float:
      return ContentKind::Float;
    case bo::ValueType::Blob:
      return ContentKind::Blob;
    default:
      return ContentKind::String;
  }
}

// Apart from identifier lists, the stored type must match exactly and nothing is converted: for a
// Float member a double 5.0 fits, while an int 5 does not. A link needs a 64-bit identifier, so a
// plain int is refused there too.
bool holds(const QVariant& v, ContentKind kind) {
  if (!v.isValid()) return true;  // null fits every kind
  switch (kind) {
    case ContentKind::String:
      return v.typeId() == QMetaType::QString;
    case ContentKind::Integer:
      // Bool is accepted because kindOf() maps Boolean members to Integer.
      return v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong ||
             v.typeId() == QMetaType::Bool;
    case ContentKind::Float:
      return v.typeId() == QMetaType::Double;
    case ContentKind::Blob:
      return v.typeId() == QMetaType::QByteArray;
    case ContentKind::ObjectIdRef:
      return v.typeId() == QMetaType::LongLong;
    case ContentKind::ObjectIdListRef:
      return v.canConvert<QList<qint64>>();
  }
  return false;
}

struct Registry {
  // CreatePersistenceAdapter() searches this list by bisection, so an insertion must keep the
  // order.
  QStringList names;  // sorted
  bool done = false;
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

// Adding an identifier a second time reuses its entry: the class is replaced and the old values
// are reset to null. References handed out earlier stay valid, since map entries do not move.
ObjectContents& MemoryValueSpace::add(qint64 id, const bo::ClassInfo& cls) {
  ObjectContents& c = objects_[id];
  c.id = id;
  c.cls = &cls;
  c.values.assign(size_t(cls.memberCount()), QVariant());
  return c;
}

ObjectContents* MemoryValueSpace::find(qint64 id) {
  auto it = objects_.find(id);
  return it == objects_.end() ? nullptr : &it->second;
}

QString contentInterfaceName(ContentKind kind) {
  switch (kind) {
    case ContentKind::String:
      return QStringLiteral("IBoldStringContent");
    case ContentKind::Integer:
      return QStringLiteral("IBoldIntegerContent");
    case ContentKind::Float:
      return QStringLiteral("IBoldFloatContent");
    case ContentKind::Blob:
      return QStringLiteral("IBoldBlobContent");
    case ContentKind::ObjectIdRef:
      return QStringLiteral("IBoldObjectIdRef");
    case ContentKind::ObjectIdListRef:
      return QStringLiteral("IBoldObjectIdListRef");
  }
  return QString();
}

bool hasAdapterMethods(const bo::MemberInfo& m) {
  if (m.storage != bo::Storage::Stored && m.storage != bo::Storage::External) return false;
  if (m.linkedRole) return false;
  // A role that is not a link end also depends on its association, which must itself be stored or
  // external. A role without an association passes this test.
  if (m.isRole() && !m.linkEndOf && m.association && m.association->storage != bo::Storage::Stored &&
      m.association->storage != bo::Storage::External)
    return false;
  return true;
}

QUuid basePersistentInterfaceId() {
  return QUuid::createUuidV5(kInterfaceNamespace, QStringLiteral("IPersistentBoldObject"));
}

QString persistentInterfaceName(const bo::ClassInfo& cls) { return QStringLiteral("IPersistent") + cls.name; }

// The fixed table goes first. For other classes the identity is computed from the interface name,
// so renaming such a class changes its identity.
QUuid persistentInterfaceId(const bo::ClassInfo& cls) {
  for (const auto& f : kFixedInterfaces)
    if (cls.name == QLatin1String(f.cls)) return QUuid(QString::fromLatin1(f.id));
  return QUuid::createUuidV5(kInterfaceNamespace, persistentInterfaceName(cls));
}

QStringList persistentInterfaceMethods(const bo::ClassInfo& cls) {
  QStringList out{QStringLiteral("QueryInterface"), QStringLiteral("_AddRef"), QStringLiteral("_Release"),
                  QStringLiteral("GetObjectContents")};
  std::vector<const bo::ClassInfo*> chain;
  // The walk goes from the class up to the root; inserting at the front turns it into root-first
  // order.
  for (const bo::ClassInfo* c = &cls; c; c = c->super) chain.insert(chain.begin(), c);
  for (const bo::ClassInfo* c : chain)
    for (int i = c->firstOwnMember; i < c->memberCount(); ++i) {
      const bo::MemberInfo& m = *c->members[size_t(i)];
      if (!hasAdapterMethods(m)) continue;
      // An attribute Code yields Get_M_Code, Get_Code and Set_Code; a single link adds
      // Get_OtherEnd_Code, and a multi link has just Get_M_Code and Get_OtherEnd_Code.
      out << "Get_M_" + m.name;
      if (m.isMulti()) {
        out << "Get_OtherEnd_" + m.name;
        continue;
      }
      out << "Get_" + m.name << "Set_" + m.name;
      if (m.isRole()) out << "Get_OtherEnd_" + m.name;
    }
  return out;
}

PersistenceAdapter::PersistenceAdapter(const bo::ClassInfo* adapterClass, ObjectContents& contents,
                                       ValueSpace& space, const bo::ClassInfo& description)
    : class_(adapterClass), contents_(contents), space_(space), description_(description) {}

QString PersistenceAdapter::name() const {
  return class_ ? QStringLiteral("T%1PersistenceAdapter").arg(class_->name)
                : QStringLiteral("TBoldObjectPersistenceAdapter");
}

bool PersistenceAdapter::supports(const QUuid& interfaceId) const {
  if (interfaceId == basePersistentInterfaceId()) return true;
  for (const bo::ClassInfo* c = class_; c; c = c->super)
    if (persistentInterfaceId(*c) == interfaceId) return true;
  return false;
}

// The link flag must agree with the member's nature, so get() on a link and getLink() on an
// attribute both throw, as does any name on a base adapter.
const bo::MemberInfo& PersistenceAdapter::member(const QString& name, bool link) const {
  const bo::MemberInfo* m = class_ ? class_->findMember(name) : nullptr;
  if (!m || !hasAdapterMethods(*m) || m->isRole() != link)
    throw AdapterError(QStringLiteral("%1 has no method for %2").arg(this->name(), name));
  return *m;
}

// Contents may hold fewer values than the class has members; the missing ones are created as null.
// This can reallocate the vector and invalidate references to its values. The position comes from
// the adapter's class, so the contents must be laid out to match it.
QVariant& PersistenceAdapter::slot(const bo::MemberInfo& m) const {
  if (contents_.values.size() <= size_t(m.index)) contents_.values.resize(size_t(m.index) + 1);
  return contents_.values[size_t(m.index)];
}

ContentKind PersistenceAdapter::content(const QString& name) const {
  // Looked up here and not through member(), because attributes and links are both accepted.
  const bo::MemberInfo* m = class_ ? class_->findMember(name) : nullptr;
  if (!m || !hasAdapterMethods(*m))
    throw AdapterError(QStringLiteral("%1 has no method for %2").arg(this->name(), name));
  const ContentKind kind = kindOf(*m);
  if (!holds(slot(*m), kind))
    throw AdapterError(QStringLiteral("%1.Get_M_%2: Invalid interface... does not support %3")
                           .arg(this->name(), m->name, contentInterfaceName(kind)));
  return kind;
}

QVariant PersistenceAdapter::get(const QString& name) const {
  const bo::MemberInfo& m = member(name, false);
  // Called for its check alone: it throws if the stored value is of the wrong kind.
  content(m.name);
  return slot(m);
}

void PersistenceAdapter::set(const QString& name, const QVariant& value) {
  const bo::MemberInfo& m = member(name, false);
  // The value being replaced is checked as well, so a slot already holding the wrong kind throws
  // before the new value is looked at. A null new value passes for every kind.
  content(m.name);
  if (!holds(value, kindOf(m)))
    throw AdapterError(QStringLiteral("%1.Set_%2: Invalid interface... does not support %3")
                           .arg(this->name(), m.name, contentInterfaceName(kindOf(m))));
  slot(m) = value;
}

std::shared_ptr<PersistenceAdapter> PersistenceAdapter::getLink(const QString& name) const {
  const bo::MemberInfo& m = member(name, true);
  if (m.isMulti()) throw AdapterError(QStringLiteral("%1 has no method Get_%2").arg(this->name(), m.name));
  content(m.name);
  const QVariant& id = slot(m);
  if (!id.isValid()) return nullptr;
  ObjectContents* target = space_.find(id.toLongLong());
  // An identifier the space does not know gives the same null result as an unset link.
  if (!target) return nullptr;
  // The adapter of the declared class, whatever the linked object's own class.
  return std::make_shared<PersistenceAdapter>(m.target, *target, space_, *otherEnd(m.name));
}

void PersistenceAdapter::setLink(const QString& name, const PersistenceAdapter* target) {
  const bo::MemberInfo& m = member(name, true);
  if (m.isMulti()) throw AdapterError(QStringLiteral("%1 has no method Set_%2").arg(this->name(), m.name));
  content(m.name);
  // The explicit qint64 gives the variant the type holds() demands of a link. Only the identifier
  // is written; the target's contents stay unchanged.
  slot(m) = target ? QVariant(qint64(target->contents().id)) : QVariant();
}

const bo::ClassInfo* PersistenceAdapter::otherEnd(const QString& name) const {
  const bo::MemberInfo& m = member(name, true);
  // The role at the member's position in the class's description.
  const size_t at = size_t(m.index);
  // A description with too few members for this position falls back on the adapter's own member.
  const bo::MemberInfo* role = at < description_.members.size() ? description_.members[at] : &m;
  return role->target ? role->target : m.target;
}

void RegisterPersistenceAdapters() {
  Registry& r = registry();
  if (r.done) return;
  r.done = true;
  for (const bo::ClassInfo* c : BusinessClasses_model().classes()) {
    // Inserting at the lower bound keeps the names sorted whatever the model's order: B goes to
    // position 1 of A, C.
    const auto at = std::lower_bound(r.names.begin(), r.names.end(), c->name);
    r.names.insert(at, c->name);
  }
}

QStringList RegisteredPersistenceAdapters() { return registry().names; }

std::shared_ptr<PersistenceAdapter> CreatePersistenceAdapter(const QString& className,
                                                             ObjectContents& contents, ValueSpace& space) {
  const bo::ClassInfo* cls = BusinessClasses_model().findClass(className);
  // A class that is unknown or not yet registered gets the base adapter. An unknown one is
  // described by the model's root class, as the description is a reference and cannot be null.
  const bool registered =
      cls && std::binary_search(registry().names.begin(), registry().names.end(), cls->name);
  const bo::ClassInfo& description = cls ? *cls : BusinessClasses_model().root();
  return std::make_shared<PersistenceAdapter>(registered ? cls : nullptr, contents, space, description);
}

}  // namespace model

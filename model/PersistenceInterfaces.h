#pragma once
// Persistence adapters: typed access, by member name, to the stored contents
// of one object as the persistence layer holds them, without a business
// object in memory. One adapter class per model class, each with its own
// interface identity; the adapter of a class offers its own stored members
// and those of its superclasses. The legacy classification's handlers use
// them; the catalogue program attaches its objects to the database directly,
// so it registers them but creates none while it runs.
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <map>
#include <memory>
#include <vector>

#include "platform/base/Error.h"

namespace bo {
struct ClassInfo;
struct MemberInfo;
}  // namespace bo

namespace model {

// A content of the wrong kind, or a member the adapter does not offer.
class AdapterError : public veltrano::Error {
 public:
  using veltrano::Error::Error;
};

// The stored contents of one object: its values by member position. An
// attribute holds its value (invalid: null), a single link the target's
// identifier (qint64; invalid: none), a multi link a QList<qint64>.
struct ObjectContents {
  qint64 id = 0;
  const bo::ClassInfo* cls = nullptr;
  std::vector<QVariant> values;
};

// Where contents are found by object identifier.
class ValueSpace {
 public:
  virtual ~ValueSpace() = default;
  // Null when the space holds no such object.
  virtual ObjectContents* find(qint64 id) = 0;
};

// A value space held in memory.
class MemoryValueSpace : public ValueSpace {
 public:
  // New contents with one empty value per member of the class.
  ObjectContents& add(qint64 id, const bo::ClassInfo& cls);
  ObjectContents* find(qint64 id) override;

 private:
  std::map<qint64, ObjectContents> objects_;
};

// The kinds of content a member is reached as.
enum class ContentKind { String, Integer, Float, Blob, ObjectIdRef, ObjectIdListRef };
QString contentInterfaceName(ContentKind kind);

class PersistenceAdapter {
 public:
  // adapterClass null: the base adapter, which offers no member.
  PersistenceAdapter(const bo::ClassInfo* adapterClass, ObjectContents& contents, ValueSpace& space,
                     const bo::ClassInfo& description);

  // "T<Class>PersistenceAdapter", or "TBoldObjectPersistenceAdapter".
  QString name() const;
  const bo::ClassInfo* adapterClass() const { return class_; }
  // Whether the adapter implements the interface: its own, those of its
  // superclasses' adapters and the base interface.
  bool supports(const QUuid& interfaceId) const;
  ObjectContents& contents() const { return contents_; }

  // Get_M_<member>: the content kind, after checking the value holds it.
  ContentKind content(const QString& member) const;
  // Get_<member> / Set_<member> of an attribute.
  QVariant get(const QString& member) const;
  void set(const QString& member, const QVariant& value);
  // Get_<member> of a single link or link end: an adapter of the role's
  // declared class over the target's contents, or none.
  std::shared_ptr<PersistenceAdapter> getLink(const QString& member) const;
  // Set_<member>: the target adapter's object, or none.
  void setLink(const QString& member, const PersistenceAdapter* target);
  // Get_OtherEnd_<member>: the class at the other end of the role.
  const bo::ClassInfo* otherEnd(const QString& member) const;

 private:
  const bo::MemberInfo& member(const QString& name, bool link) const;
  QVariant& slot(const bo::MemberInfo& m) const;

  const bo::ClassInfo* class_;
  ObjectContents& contents_;
  ValueSpace& space_;
  const bo::ClassInfo& description_;
};

// The interface of the base adapter and of a class's adapter.
QUuid basePersistentInterfaceId();
QUuid persistentInterfaceId(const bo::ClassInfo& cls);
// "IPersistent<Class>".
QString persistentInterfaceName(const bo::ClassInfo& cls);

// Whether a member of its class has adapter methods: stored or external,
// not derived, and no list of link objects.
bool hasAdapterMethods(const bo::MemberInfo& member);
// Every method of the class's interface in order: the base operations,
// then each class's own methods from the root down.
QStringList persistentInterfaceMethods(const bo::ClassInfo& cls);

// Registers the adapter class of every model class under its class name,
// in model order; once per process.
void RegisterPersistenceAdapters();
// The registered names, sorted.
QStringList RegisteredPersistenceAdapters();
// The adapter for contents of the named class: the class's own adapter
// when registered, else the base adapter.
std::shared_ptr<PersistenceAdapter> CreatePersistenceAdapter(const QString& className,
                                                             ObjectContents& contents, ValueSpace& space);

}  // namespace model

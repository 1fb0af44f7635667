#pragma once
// The object system: owns every object of one model in this process,
// creates and deletes them, keeps the extents, the dirty list, the member
// publishers and the undo handler. Single-threaded.
#include <QHash>
#include <QString>
#include <QStringView>
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/Meta.h"
#include "platform/objsys/ObjectList.h"
#include "platform/objsys/Subscription.h"
#include "platform/objsys/Undo.h"

namespace bo {

// Registration of generated code: how a model class name becomes objects
// of its C++ class. Bindings are kept in the order they are given.
using ObjectFactory = BusinessObject* (*)(ObjectSystem& system, const ClassInfo& cls);
struct ClassBinding {
  QString className;
  ObjectFactory factory = nullptr;
  QString listClassName;
};
struct ModelRegistration {
  const ModelInfo* model = nullptr;
  QString checksum;
  std::vector<ClassBinding> bindings;
};
void registerModel(const ModelInfo& model, const QString& checksum, std::vector<ClassBinding> bindings);
void unregisterModel(const QString& modelName);
const ModelRegistration* findModelRegistration(QStringView modelName);

// Reads what a stored object has not read yet. The object system calls it
// before it reads or changes such a member: attributes fetched on first
// use, multi roles, and single roles whose column the other end holds.
class MemberLoader {
 public:
  virtual ~MemberLoader() = default;
  virtual void ensureMember(BusinessObject* owner, const MemberInfo& member) = 0;
  // A stored member of a stored object is about to change (an attribute, a
  // single role or link end with a column): the loader may keep the value
  // it read, for the check that the row still holds it when saving.
  virtual void memberChanging(BusinessObject* owner, const MemberInfo& member) {
    Q_UNUSED(owner);
    Q_UNUSED(member);
  }
};

class ObjectSystem {
 public:
  // Uses the factories registered for the model; classes without one are
  // created as plain BusinessObject.
  explicit ObjectSystem(const ModelInfo& model);
  ObjectSystem(const ObjectSystem&) = delete;
  ObjectSystem& operator=(const ObjectSystem&) = delete;
  ~ObjectSystem();

  const ModelInfo& model() const { return model_; }

  // New object: temporary negative id, start values, CompleteCreate.
  // ObjectError for an abstract or unknown class.
  BusinessObject* create(const ClassInfo& cls);
  BusinessObject* create(QStringView className);
  // Typed creation; ObjectError when the model's classes were not
  // registered before this object system was made.
  template <class T>
  T* create() {
    checkBound(T::staticClassInfo());
    return static_cast<T*>(create(T::staticClassInfo()));
  }
  // Object by id (temporary or database number); null when unknown.
  BusinessObject* find(qint64 id) const;

  // All live objects conforming to `cls` (abstract: its concrete
  // subclasses), in creation/load order. The vector changes with the next
  // creation or deletion: copy it before deleting while walking it.
  const std::vector<BusinessObject*>& extentObjects(const ClassInfo& cls);
  ObjectList extent(const ClassInfo& cls) { return ObjectList(*this, cls); }
  Publisher& extentPublisher(const ClassInfo& cls);
  // The publisher of one member of one object (made on first request).
  Publisher& memberPublisher(BusinessObject* object, int memberIndex);

  // New, changed and deleted-but-stored objects, in order of first change.
  const std::vector<BusinessObject*>& dirtyObjects();
  bool hasDirtyObjects() { return !dirtyObjects().empty(); }

  UndoHandler& undoHandler() { return undo_; }
  int objectCount() const { return liveCount_; }

  // For the database mapper: an object read from the database (state
  // Clean, no hooks), the id given at save, and marking saved.
  BusinessObject* createLoaded(const ClassInfo& cls, qint64 dbId);
  // Memory for objects and their member slots; it lives as long as the
  // system (deleted objects stay as shells). Factories construct in it.
  void* allocate(size_t size, size_t align = alignof(std::max_align_t));
  // The mapper that reads members on demand (none: everything is in memory).
  void setMemberLoader(MemberLoader* loader) { loader_ = loader; }
  MemberLoader* memberLoader() const { return loader_; }
  void assignDatabaseId(BusinessObject* object, qint64 dbId);
  // Creation or load order within the system.
  static quint64 serialOf(const BusinessObject* object) { return object->serial_; }
  void markClean(BusinessObject* object);
  // An object whose row another program deleted: its links are cleared
  // (the other ends change as on unlinking), it leaves memory and nothing
  // of it is saved. No cascade, no hooks.
  void forgetObject(BusinessObject* object);
  // A stored object deleted here whose deletion was refused: out of the
  // dirty list and the number index, so its row can be read again.
  void dropDeletedShell(BusinessObject* object);
  // A saved object that still has changes to write (a late answer to a
  // commit came after the object was changed again).
  void markChanged(BusinessObject* object) { markDirty(object); }
  // A stored object restored while the save of its deletion was pending,
  // which then landed: to insert again, with its number.
  void markToInsert(BusinessObject* object);

 private:
  friend class BusinessObject;
  friend class LinkManager;
  friend class UndoHandler;
  friend class Member;
  friend class DerivedMember;
  friend struct DerivedState;

  BusinessObject* instantiate(const ClassInfo& cls);
  void checkBound(const ClassInfo& cls) const;
  void addToExtent(BusinessObject* o);
  void removeFromExtent(BusinessObject* o);
  void notifyExtent(const ClassInfo& cls);
  // Inline for the usual case: already listed as changed, nobody watching.
  void markDirty(BusinessObject* o) {
    if (!o->inDirtyList() || o->state_ == BusinessObject::State::Clean) listDirty(o);
  }
  void listDirty(BusinessObject* o);
  void notifyMember(BusinessObject* o, int memberIndex) {
    if (o->hasPublishers_ && !closing_) publishMember(o, memberIndex);
  }
  void publishMember(BusinessObject* o, int memberIndex);
  // Lets the loader complete `m` of stored object `o` when it may be incomplete.
  void ensureLoaded(BusinessObject* o, const MemberInfo& m) {
    if (loader_ && !loading_ && !o->isNew() && m.storage == Storage::Stored &&
        (m.isMulti() || (m.isRole() ? m.column.isEmpty() && !m.linkEndOf : m.fetchOnFirstUse)))
      callLoader(o, m);
  }
  void callLoader(BusinessObject* o, const MemberInfo& m);
  // Called before a member of `o` changes (see MemberLoader::memberChanging).
  void memberChanging(BusinessObject* o, const MemberInfo& m) {
    if (loader_ && o->state_ != BusinessObject::State::New && m.storage == Storage::Stored &&
        !m.column.isEmpty())
      loader_->memberChanging(o, m);
  }
  void deleteObject(BusinessObject* o);                               // the steps of Delete
  void killObject(BusinessObject* o);                                 // unlinked already: leave the shell
  void unlinkAll(BusinessObject* o);                                  // every own link, recorded
  void reviveObject(BusinessObject* o, BusinessObject::State state);  // undo of a deletion

  struct Extent {
    std::vector<BusinessObject*> objects;  // concrete: with holes (null)
    int holes = 0;
    quint64 version = 0;  // abstract: version of the merged list
    std::unique_ptr<Publisher> publisher;
  };

  const ModelInfo& model_;
  std::vector<ObjectFactory> factories_;  // by class index
  std::vector<BusinessObject*> all_;      // constructed in arena_
  struct Arena {
    std::vector<std::unique_ptr<char[]>> blocks;
    char* next = nullptr;
    size_t left = 0;
  } arena_;
  std::vector<BusinessObject*> newById_;  // temporary id -n at n-1
  // Objects by database number. The numbers come from one counter, so
  // they are mostly dense: a flat array indexed by number, bounded by the
  // number of entries; numbers far past it go to a hash.
  class IdIndex {
   public:
    BusinessObject* value(qint64 id) const {
      return quint64(id) < flat_.size() ? flat_[size_t(id)] : far_.value(id, nullptr);
    }
    void insert(qint64 id, BusinessObject* o);
    void remove(qint64 id);

   private:
    std::vector<BusinessObject*> flat_;
    QHash<qint64, BusinessObject*> far_;
    size_t count_ = 0;
  };
  IdIndex byDbId_;
  std::vector<Extent> extents_;  // by class index
  quint64 extentVersion_ = 0;    // bumped on every extent change
  std::vector<BusinessObject*> dirty_;
  int dirtyHoles_ = 0;
  QHash<QPair<BusinessObject*, int>, Publisher*> publishers_;
  UndoHandler undo_;
  quint64 nextSerial_ = 1;
  int liveCount_ = 0;
  bool closing_ = false;
  MemberLoader* loader_ = nullptr;
  void* thread_ = nullptr;  // the owning thread; checked in debug builds
  bool loading_ = false;
};

}  // namespace bo

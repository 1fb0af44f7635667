#include "platform/objsys/ObjectSystem.h"

#include <QThread>
#include <algorithm>

#include "platform/objsys/Internal.h"

namespace bo {

// ---------------------------------------------------------------- registry

namespace {
QHash<QString, ModelRegistration>& registry() {
  static QHash<QString, ModelRegistration> r;
  return r;
}
}  // namespace

void registerModel(const ModelInfo& model, const QString& checksum, std::vector<ClassBinding> bindings) {
  for (const ClassBinding& b : bindings)
    if (!model.findClass(b.className))
      throw ModelError(QStringLiteral("Model %1 has no class %2 to bind").arg(model.name(), b.className));
  registry().insert(model.name().toLower(), ModelRegistration{&model, checksum, std::move(bindings)});
}

void unregisterModel(const QString& modelName) { registry().remove(modelName.toLower()); }

const ModelRegistration* findModelRegistration(QStringView modelName) {
  auto& r = registry();
  auto it = r.constFind(modelName.toString().toLower());
  return it == r.constEnd() ? nullptr : &*it;
}

// ---------------------------------------------------------------- system

ObjectSystem::ObjectSystem(const ModelInfo& model)
    : model_(model),
      factories_(model.classes().size(), nullptr),
      extents_(model.classes().size()),
      undo_(*this) {
  thread_ = QThread::currentThread();
  if (const ModelRegistration* reg = findModelRegistration(model.name()); reg && reg->model == &model) {
    for (const ClassBinding& b : reg->bindings) factories_[model.findClass(b.className)->index] = b.factory;
  }
}

ObjectSystem::~ObjectSystem() {
  closing_ = true;
  // Derived members unsubscribe from publishers that still exist.
  for (BusinessObject* o : all_) o->releaseBlock();
  for (BusinessObject* o : all_) o->~BusinessObject();
  all_.clear();
  for (Publisher* p : std::as_const(publishers_)) delete p;
  publishers_.clear();
}

BusinessObject* ObjectSystem::instantiate(const ClassInfo& cls) {
  Q_ASSERT_X(QThread::currentThread() == thread_, "bo::ObjectSystem",
             "used from a thread that does not own it");
  if (cls.model != &model_)
    throw ObjectError(QStringLiteral("%1 is not a class of this object system").arg(cls.name));
  if (cls.abstract) throw ObjectError(QStringLiteral("%1 is abstract and cannot be created").arg(cls.name));
  ObjectFactory f = factories_[cls.index];
  BusinessObject* o = f ? f(*this, cls) : new (allocate(sizeof(BusinessObject))) BusinessObject(*this, cls);
  all_.push_back(o);
  o->serial_ = nextSerial_++;
  ++liveCount_;
  return o;
}

void ObjectSystem::checkBound(const ClassInfo& cls) const {
  if (cls.model != &model_ || !factories_[cls.index])
    throw ObjectError(QStringLiteral("Class %1 is not registered with this object system").arg(cls.name));
}

void* ObjectSystem::allocate(size_t size, size_t align) {
  // Objects are many and small and all go when the system closes: a bump
  // allocator spares a heap block (and its header) per object and member block.
  constexpr size_t kBlock = 256 * 1024;
  size_t pad = (align - reinterpret_cast<uintptr_t>(arena_.next) % align) % align;
  if (!arena_.next || pad + size > arena_.left) {
    const size_t want = std::max(kBlock, size + align);
    arena_.blocks.emplace_back(new char[want]);
    arena_.next = arena_.blocks.back().get();
    arena_.left = want;
    pad = (align - reinterpret_cast<uintptr_t>(arena_.next) % align) % align;
  }
  void* p = arena_.next + pad;
  arena_.next += pad + size;
  arena_.left -= pad + size;
  return p;
}

BusinessObject* ObjectSystem::create(const ClassInfo& cls) {
  BusinessObject* o = instantiate(cls);
  newById_.push_back(o);
  o->id_ = -qint64(newById_.size());
  o->state_ = BusinessObject::State::New;
  addToExtent(o);
  markDirty(o);
  if (undo_.recording()) {
    UndoHandler::Record r{UndoHandler::Record::Kind::Create};
    r.object = o;
    undo_.record(std::move(r));
    o->undoBlock_ = undo_.currentBlock();
  }
  notifyExtent(cls);
  o->CompleteCreate();
  return o;
}

BusinessObject* ObjectSystem::create(QStringView className) {
  const ClassInfo* cls = model_.findClass(className);
  if (!cls)
    throw ObjectError(QStringLiteral("Model %1 has no class %2").arg(model_.name(), className.toString()));
  return create(*cls);
}

BusinessObject* ObjectSystem::createLoaded(const ClassInfo& cls, qint64 dbId) {
  BusinessObject* o = instantiate(cls);
  o->id_ = dbId;
  o->state_ = BusinessObject::State::Clean;
  byDbId_.insert(dbId, o);
  addToExtent(o);
  notifyExtent(cls);
  return o;
}

void ObjectSystem::assignDatabaseId(BusinessObject* o, qint64 dbId) {
  if (o->id_ < 0 && -o->id_ <= qint64(newById_.size()))
    newById_[-o->id_ - 1] = nullptr;
  else
    byDbId_.remove(o->id_);
  o->id_ = dbId;
  byDbId_.insert(dbId, o);
}

void ObjectSystem::IdIndex::insert(qint64 id, BusinessObject* o) {
  if (quint64(id) >= flat_.size() && id > 0) {
    // Grow when the number is near: never past twice the entries (plus a
    // fixed start), so a few huge numbers cannot make a huge array.
    const size_t bound = 2 * (count_ + 1) + 65536;
    if (quint64(id) < bound) {
      flat_.resize(std::min(bound, std::max(size_t(id) + 1, flat_.size() * 3 / 2)), nullptr);
      for (auto it = far_.begin(); it != far_.end();)
        if (quint64(it.key()) < flat_.size()) {
          flat_[size_t(it.key())] = it.value();
          it = far_.erase(it);
        } else {
          ++it;
        }
    }
  }
  if (quint64(id) < flat_.size()) {
    BusinessObject*& at = flat_[size_t(id)];
    if (!at) ++count_;
    at = o;
    return;
  }
  const qsizetype before = far_.size();
  far_.insert(id, o);
  count_ += size_t(far_.size() - before);
}

void ObjectSystem::IdIndex::remove(qint64 id) {
  if (quint64(id) < flat_.size()) {
    if (flat_[size_t(id)]) --count_;
    flat_[size_t(id)] = nullptr;
  } else {
    count_ -= size_t(far_.remove(id) ? 1 : 0);
  }
}

void ObjectSystem::markClean(BusinessObject* o) {
  if (o->state_ != BusinessObject::State::Deleted) o->state_ = BusinessObject::State::Clean;
  // Saving marks every dirty object clean: find its slot directly, so a
  // save stays linear in the number of objects.
  if (o->inDirtyList()) {
    Q_ASSERT_X(dirty_[size_t(o->dirtyIndex_)] == o, "bo::ObjectSystem", "a dirty object is at its slot");
    dirty_[o->dirtyIndex_] = nullptr;
    ++dirtyHoles_;
    o->dirtyIndex_ = -1;
  }
}

void ObjectSystem::markToInsert(BusinessObject* o) {
  o->state_ = BusinessObject::State::New;
  markDirty(o);
}

BusinessObject* ObjectSystem::find(qint64 id) const {
  BusinessObject* o = nullptr;
  if (id < 0) {
    if (-id <= qint64(newById_.size())) o = newById_[-id - 1];
  } else {
    o = byDbId_.value(id);
  }
  return o && !o->isDeleted() ? o : nullptr;
}

// ---------------------------------------------------------------- extents

void ObjectSystem::addToExtent(BusinessObject* o) {
  Extent& e = extents_[o->class_->index];
  auto& v = e.objects;
  if (v.empty() || v.back() == nullptr || v.back()->serial_ < o->serial_) {
    o->extentPos_ = int(v.size());
    v.push_back(o);
  } else {
    // Revived by undo: back to its place by creation order.
    if (e.holes) {
      v.erase(std::remove(v.begin(), v.end(), nullptr), v.end());
      e.holes = 0;
    }
    auto it = std::lower_bound(v.begin(), v.end(), o, [](const BusinessObject* a, const BusinessObject* b) {
      return a->serial_ < b->serial_;
    });
    v.insert(it, o);
    for (int i = 0; i < int(v.size()); ++i) v[i]->extentPos_ = i;
  }
  ++extentVersion_;
}

void ObjectSystem::removeFromExtent(BusinessObject* o) {
  Extent& e = extents_[o->class_->index];
  if (o->extentPos_ >= 0 && o->extentPos_ < int(e.objects.size()) && e.objects[o->extentPos_] == o) {
    e.objects[o->extentPos_] = nullptr;
    ++e.holes;
  }
  o->extentPos_ = -1;
  ++extentVersion_;
}

const std::vector<BusinessObject*>& ObjectSystem::extentObjects(const ClassInfo& cls) {
  auto compact = [](Extent& e) {
    if (!e.holes) return;
    auto& v = e.objects;
    v.erase(std::remove(v.begin(), v.end(), nullptr), v.end());
    for (int i = 0; i < int(v.size()); ++i) v[i]->extentPos_ = i;
    e.holes = 0;
  };
  Extent& e = extents_[cls.index];
  if (!cls.abstract) {
    compact(e);
    return e.objects;
  }
  if (e.version != extentVersion_ || extentVersion_ == 0) {
    e.objects.clear();
    for (const ClassInfo* c : cls.concreteClasses()) {
      Extent& ce = extents_[c->index];
      compact(ce);
      e.objects.insert(e.objects.end(), ce.objects.begin(), ce.objects.end());
    }
    if (cls.concreteClasses().size() > 1)
      std::sort(e.objects.begin(), e.objects.end(),
                [](const BusinessObject* a, const BusinessObject* b) { return a->serial_ < b->serial_; });
    e.version = extentVersion_;
  }
  return e.objects;
}

Publisher& ObjectSystem::extentPublisher(const ClassInfo& cls) {
  Extent& e = extents_[cls.index];
  if (!e.publisher) e.publisher = std::make_unique<Publisher>();
  return *e.publisher;
}

void ObjectSystem::notifyExtent(const ClassInfo& cls) {
  for (const ClassInfo* c = &cls; c; c = c->super)
    if (Publisher* p = extents_[c->index].publisher.get()) p->notify();
}

// ---------------------------------------------------------------- publishers, dirty list

Publisher& ObjectSystem::memberPublisher(BusinessObject* o, int memberIndex) {
  Publisher*& p = publishers_[qMakePair(o, memberIndex)];
  if (!p) p = new Publisher;
  o->hasPublishers_ = true;
  return *p;
}

void ObjectSystem::callLoader(BusinessObject* o, const MemberInfo& m) {
  // What the loader itself reads and links must not call it again.
  loading_ = true;
  try {
    loader_->ensureMember(o, m);
  } catch (...) {
    loading_ = false;
    throw;
  }
  loading_ = false;
}

void ObjectSystem::publishMember(BusinessObject* o, int memberIndex) {
  if (Publisher* p = publishers_.value(qMakePair(o, memberIndex), nullptr)) p->notify();
}

void ObjectSystem::listDirty(BusinessObject* o) {
  if (o->class_->transient) return;
  if (o->state_ == BusinessObject::State::Clean) o->state_ = BusinessObject::State::Modified;
  if (!o->inDirtyList()) {
    o->dirtyIndex_ = int(dirty_.size());
    dirty_.push_back(o);
  }
  Q_ASSERT_X(dirty_[size_t(o->dirtyIndex_)] == o, "bo::ObjectSystem", "a dirty object is at its slot");
}

const std::vector<BusinessObject*>& ObjectSystem::dirtyObjects() {
  if (dirtyHoles_) {
    dirty_.erase(std::remove(dirty_.begin(), dirty_.end(), nullptr), dirty_.end());
    for (int i = 0; i < int(dirty_.size()); ++i) dirty_[i]->dirtyIndex_ = i;
    dirtyHoles_ = 0;
  }
  return dirty_;
}

// ---------------------------------------------------------------- deletion

void ObjectSystem::deleteObject(BusinessObject* o) {
  Q_ASSERT_X(QThread::currentThread() == thread_, "bo::ObjectSystem",
             "used from a thread that does not own it");
  if (o->state_ == BusinessObject::State::Deleted || o->deleting_) return;
  const ClassInfo& c = *o->class_;
  for (const MemberInfo* m : c.members) {
    if (m->isRole() && !m->isDerived() && m->deleteAction == DeleteAction::Prohibit &&
        !(m->isMulti() ? o->objects(m->index).empty() : o->single(m->index) == nullptr))
      throw ObjectError(QStringLiteral("%1 cannot be deleted while %2 holds objects").arg(c.name, m->name));
  }
  o->deleting_ = true;
  try {
    o->PrepareDelete();
    // A link object takes its pair apart first.
    if (const AssociationInfo* as = c.linkClassOf) {
      // linkEnds[i] holds the object that ends[i] points to.
      BusinessObject* t0 = static_cast<BusinessObject*>(o->pointer(as->linkEnds[0]->index));
      BusinessObject* t1 = static_cast<BusinessObject*>(o->pointer(as->linkEnds[1]->index));
      if (t0 && t1) {
        if (as->ends[0])
          LinkManager::unlink(t1, *as->ends[0], t0, false);
        else if (as->ends[1])
          LinkManager::unlink(t0, *as->ends[1], t1, false);
      }
    }
    // Cascade: the parts go with their whole.
    for (const MemberInfo* m : c.members) {
      if (!m->isRole() || m->isDerived() || m->deleteAction != DeleteAction::Cascade) continue;
      if (m->linkedRole || m->linkEndOf) continue;
      std::vector<BusinessObject*> parts;
      if (m->isMulti())
        parts = o->objects(m->index);
      else if (BusinessObject* t = o->single(m->index))
        parts.push_back(t);
      for (BusinessObject* p : parts) deleteObject(p);
    }
    // Then every remaining link is cleared (link objects go with their links).
    unlinkAll(o);
  } catch (...) {
    o->deleting_ = false;
    throw;
  }
  o->deleting_ = false;
  if (undo_.recording()) {
    UndoHandler::Record r{UndoHandler::Record::Kind::Delete};
    r.object = o;
    r.old = int(o->state_);
    undo_.record(std::move(r));
  }
  killObject(o);
}

void ObjectSystem::unlinkAll(BusinessObject* o) {
  for (const MemberInfo* m : o->class_->members) {
    if (!m->isRole() || m->isDerived() || m->linkedRole || m->linkEndOf) continue;
    if (m->isMulti()) {
      std::vector<BusinessObject*> targets = o->objects(m->index);
      for (auto it = targets.rbegin(); it != targets.rend(); ++it) LinkManager::unlink(o, *m, *it);
    } else if (BusinessObject* t = o->single(m->index)) {
      LinkManager::unlink(o, *m, t);
    }
  }
}

void ObjectSystem::forgetObject(BusinessObject* o) {
  if (o->state_ == BusinessObject::State::Deleted) return;
  unlinkAll(o);
  killObject(o);
  if (o->inDirtyList()) markClean(o);
}

void ObjectSystem::dropDeletedShell(BusinessObject* o) {
  if (!o->isDeleted() || o->isNew()) return;
  if (o->inDirtyList()) markClean(o);
  if (byDbId_.value(o->id_) == o) byDbId_.remove(o->id_);
}

void ObjectSystem::killObject(BusinessObject* o) {
  const bool wasNew = o->isNew();
  o->state_ = BusinessObject::State::Deleted;
  --liveCount_;
  // Derived members stop listening; whoever read this object hears of it.
  if (o->block_) {
    for (const MemberInfo* m : o->class_->members)
      if (m->isDerived() && o->pointer(m->index)) {
        auto* d = static_cast<DerivedState*>(o->pointer(m->index));
        d->unsubscribeAll();
        d->valid = false;
      }
  }
  if (o->hasPublishers_)
    for (const MemberInfo* m : o->class_->members) notifyMember(o, m->index);
  removeFromExtent(o);
  if (wasNew) {
    if (o->inDirtyList()) markClean(o);
    o->state_ = BusinessObject::State::Deleted;
  } else {
    markDirty(o);
  }
  notifyExtent(*o->class_);
}

void ObjectSystem::reviveObject(BusinessObject* o, BusinessObject::State state) {
  // A stored object whose deletion was saved meanwhile comes back as new,
  // with its identity, so that the mapper inserts it again.
  const bool deletionSaved = !o->inDirtyList() && !o->isNew();
  o->state_ = deletionSaved ? BusinessObject::State::New : state;
  ++liveCount_;
  addToExtent(o);
  if (deletionSaved || o->isNew() || state != BusinessObject::State::Clean) markDirty(o);
  notifyExtent(*o->class_);
}

// ---------------------------------------------------------------- lists

ObjectList::ObjectList(const ClassInfo* elementClass) : elementClass_(elementClass) {}

ObjectList::ObjectList(BusinessObject* owner, int memberIndex) : owner_(owner), member_(memberIndex) {
  const MemberInfo& m = *owner->classInfo().members.at(memberIndex);
  if (!m.isMulti())
    throw ObjectError(QStringLiteral("%1.%2 is no multi link").arg(owner->classInfo().name, m.name));
  elementClass_ = m.target;
}

ObjectList::ObjectList(ObjectSystem& system, const ClassInfo& cls) : elementClass_(&cls), system_(&system) {}

const std::vector<BusinessObject*>& ObjectList::objects() const {
  if (owner_) return owner_->objects(member_);
  if (system_) return system_->extentObjects(*elementClass_);
  return own_;
}

BusinessObject* ObjectList::at(int index) const {
  const auto& v = objects();
  if (index < 0 || index >= int(v.size()))
    throw ObjectError(QStringLiteral("List index out of bounds (%1)").arg(index));
  return v[index];
}

int ObjectList::indexOf(const BusinessObject* object) const {
  if (!object) return -1;
  const auto& v = objects();
  auto it = std::find(v.begin(), v.end(), object);
  return it == v.end() ? -1 : int(it - v.begin());
}

void ObjectList::add(BusinessObject* object) {
  if (!object) return;
  if (owner_) {
    owner_->addObject(member_, object);
    return;
  }
  if (system_)
    throw ObjectError(
        QStringLiteral("The list of all %1 objects cannot be changed").arg(elementClass_->name));
  if (elementClass_ && !object->classInfo().isA(*elementClass_))
    throw ObjectError(
        QStringLiteral("A list of %1 cannot hold a %2").arg(elementClass_->name, object->classInfo().name));
  if (!includes(object)) own_.push_back(object);
}

void ObjectList::remove(BusinessObject* object) {
  if (!object) return;
  if (owner_) {
    owner_->removeObject(member_, object);
    return;
  }
  if (system_)
    throw ObjectError(
        QStringLiteral("The list of all %1 objects cannot be changed").arg(elementClass_->name));
  own_.erase(std::remove(own_.begin(), own_.end(), object), own_.end());
}

void ObjectList::clear() {
  if (owner_) {
    std::vector<BusinessObject*> v = objects();
    for (auto it = v.rbegin(); it != v.rend(); ++it) owner_->removeObject(member_, *it);
    return;
  }
  if (system_)
    throw ObjectError(
        QStringLiteral("The list of all %1 objects cannot be changed").arg(elementClass_->name));
  own_.clear();
}

Publisher* ObjectList::publisher() const {
  if (owner_) return &owner_->system().memberPublisher(owner_, member_);
  if (system_) return &system_->extentPublisher(*elementClass_);
  return nullptr;
}

}  // namespace bo

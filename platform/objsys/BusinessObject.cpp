#include "platform/objsys/BusinessObject.h"

#include <utility>

#include "platform/objsys/Internal.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/TextDerivation.h"

namespace bo {

const std::vector<BusinessObject*>& emptyObjects() {
  static const std::vector<BusinessObject*> empty;
  return empty;
}

QVariant convertValue(const QVariant& v, const MemberInfo& m) {
  const ValueTypeInfo& t = valueTypeInfo(m.valueType);
  if (!v.isValid() || v.isNull()) {
    if (m.nullable) return QVariant();
    return QVariant(t.metaType);  // empty text, 0, false
  }
  if (v.metaType() == t.metaType) return v;
  return t.convert(v);
}

QVariant convertValue(QVariant&& v, const MemberInfo& m) {
  if (v.isValid() && !v.isNull() && v.metaType() == valueTypeInfo(m.valueType).metaType) return std::move(v);
  return convertValue(std::as_const(v), m);
}

void DerivedState::changed() {
  // Writes a derivation makes to its own inputs do not make it stale.
  if (deriving || !valid) return;
  valid = false;
  unsubscribeAll();
  owner->system().notifyMember(owner, index);
}

// ---------------------------------------------------------------- Member

const MemberInfo& Member::info() const { return *owner_->classInfo().members[index_]; }
QVariant Member::value() const { return owner_->value(index_); }
bool Member::isNull() const { return owner_->isNull(index_); }
void Member::setValue(const QVariant& v) const { owner_->setValue(index_, v); }
void Member::setNull() const { owner_->setValue(index_, QVariant()); }
BusinessObject* Member::object() const { return owner_->single(index_); }
void Member::setObject(BusinessObject* o) const { owner_->setSingle(index_, o); }
const std::vector<BusinessObject*>& Member::objects() const { return owner_->objects(index_); }
ObjectList Member::list() const { return owner_->list(index_); }
bool Member::isCurrent() const { return owner_->isCurrent(index_); }
void Member::invalidate() const { owner_->invalidate(index_); }
Publisher& Member::publisher() const { return owner_->system().memberPublisher(owner_, index_); }

QVariant DerivedMember::value() const { return owner_->slot(index_).value; }

BusinessObject* DerivedMember::object() const {
  const auto& v = objects();
  return v.empty() ? nullptr : v.front();
}

const std::vector<BusinessObject*>& DerivedMember::objects() const {
  return owner_->derivedState(index_).objects;
}

void DerivedMember::setValue(const QVariant& v) const {
  owner_->slot(index_).value = convertValue(v, info());
}

void DerivedMember::setObject(BusinessObject* o) const {
  std::vector<BusinessObject*> v;
  if (o) v.push_back(o);
  setObjects(std::move(v));
}

void DerivedMember::setObjects(std::vector<BusinessObject*> objects) const {
  owner_->derivedState(index_).objects = std::move(objects);
}

// ---------------------------------------------------------------- object

BusinessObject::BusinessObject(ObjectSystem& system, const ClassInfo& cls) : system_(&system), class_(&cls) {}

BusinessObject::~BusinessObject() { releaseSlots(); }

Slot* BusinessObject::slotArray() {
  static const std::vector<char> none;
  if (!slots_) startLoaded(none);
  return slots_;
}

void BusinessObject::startLoaded(const std::vector<char>& loaded) {
  if (slots_) return;
  const int n = class_->memberCount();
  slots_ = static_cast<Slot*>(system_->allocate(sizeof(Slot) * n, alignof(Slot)));
  const auto& start = class_->startValues();
  // Null start values (roles, nullable attributes) need no copy, nor do
  // values about to be overwritten.
  for (int i = 0; i < n; ++i) {
    if (start[i].isValid() && !(size_t(i) < loaded.size() && loaded[size_t(i)]))
      new (&slots_[i]) Slot{start[i], nullptr};
    else
      new (&slots_[i]) Slot;
  }
}

void BusinessObject::noMember(int index) const {
  throw ObjectError(QStringLiteral("%1 has no member number %2").arg(class_->name).arg(index));
}

void BusinessObject::releaseSlots() {
  if (!slots_) return;
  const int n = class_->memberCount();
  for (int i = 0; i < n; ++i) {
    const MemberInfo& m = *class_->members[i];
    void* p = slots_[i].ptr;
    if (!p) continue;
    if (m.isDerived())
      delete static_cast<DerivedState*>(p);
    else if (m.isMulti())
      delete static_cast<std::vector<BusinessObject*>*>(p);
  }
  for (int i = 0; i < n; ++i) slots_[i].~Slot();  // the memory goes with the system
  slots_ = nullptr;
}

// A settable derived member was written: run the reverse derivation, then
// make it and its dependents derive again, even when the value is equal.
void BusinessObject::finishSettableWrite(int index, DerivedState& d) {
  if (ReverseDeriveMethod r = FindReverseDeriveMethod(index)) {
    DerivedMember dm(this, index);
    r(this, dm);
  }
  d.valid = false;
  d.unsubscribeAll();
  system_->notifyMember(this, index);
}

DerivedState& BusinessObject::derivedState(int index) {
  Slot& s = slot(index);
  if (!s.ptr) s.ptr = new DerivedState(this, index);
  return *static_cast<DerivedState*>(s.ptr);
}

void BusinessObject::checkWritable() const {
  if (state_ == State::Deleted)
    throw ObjectError(QStringLiteral("A deleted %1 cannot be changed").arg(class_->name));
}

BusinessObject::DeriveMethod BusinessObject::FindDeriveMethod(int) const { return nullptr; }
BusinessObject::ReverseDeriveMethod BusinessObject::FindReverseDeriveMethod(int) const { return nullptr; }

void BusinessObject::ensureCurrent(int index) {
  DerivedState& d = derivedState(index);
  // A derivation reading itself sees the value held; a deleted object keeps its last values.
  if (d.valid || d.deriving || state_ == State::Deleted) return;
  const MemberInfo& m = *class_->members[index];
  d.unsubscribeAll();
  d.deriving = true;
  try {
    if (m.storage == Storage::DerivedOcl) {
      TextResult r = evaluateText(*system_, this, m.ocl, &d);
      if (m.isAttribute()) {
        slot(index).value = r.kind == TextResult::Kind::Value ? convertValue(r.value, m)
                            : m.nullable                      ? QVariant()
                                                              : convertValue(QVariant(), m);
      } else {
        d.objects = std::move(r.objects);
      }
    } else {
      DeriveMethod f = FindDeriveMethod(index);
      if (!f) throw ObjectError(QStringLiteral("%1.%2 has no derivation").arg(class_->typeName, m.name));
      DerivedMember dm(this, index);
      f(this, dm, d);
    }
  } catch (...) {
    d.deriving = false;
    throw;
  }
  d.deriving = false;
  d.valid = true;
}

bool BusinessObject::isCurrent(int index) {
  const MemberInfo& m = *class_->members.at(index);
  if (!m.isDerived()) return true;
  return derivedState(index).valid;
}

void BusinessObject::invalidate(int index) {
  const MemberInfo& m = *class_->members.at(index);
  if (!m.isDerived()) return;
  DerivedState& d = derivedState(index);
  d.valid = false;
  d.unsubscribeAll();
  system_->notifyMember(this, index);
}

const QVariant& BusinessObject::valueRef(int index) {
  Slot& s = slot(index);
  const MemberInfo& m = *class_->members[index];
  if (!m.isAttribute()) throw ObjectError(QStringLiteral("%1.%2 is no attribute").arg(class_->name, m.name));
  if (m.isDerived())
    ensureCurrent(index);
  else if (m.fetchOnFirstUse)
    system_->ensureLoaded(this, m);
  return s.value;
}

void BusinessObject::setValue(int index, QVariant&& v) {
  Slot& s = slot(index);
  const MemberInfo& m = *class_->members[index];
  if (!m.isAttribute()) throw ObjectError(QStringLiteral("%1.%2 is no attribute").arg(class_->name, m.name));
  checkWritable();
  if (!m.isWritable()) throw ObjectError(QStringLiteral("%1.%2 cannot be set").arg(class_->name, m.name));
  if (m.isDerived()) {
    // Settable derived member: keep the value, run the reverse derivation,
    // and make it (and what depends on it) derive again, even when equal.
    DerivedState& d = derivedState(index);
    s.value = convertValue(v, m);
    finishSettableWrite(index, d);
    return;
  }
  // A member read on first use is read before it is written, so a later read
  // cannot put the stored value back over the write (and undo keeps the old one).
  if (m.fetchOnFirstUse) system_->ensureLoaded(this, m);
  if (v.metaType() == valueTypeInfo(m.valueType).metaType)
    writeAttribute(s, m, std::move(v), true);
  else
    writeAttribute(s, m, convertValue(v, m), true);
}

// Equal values are no change: typed comparison, without the generic one.
bool sameValue(const QVariant& a, const QVariant& b, ValueType t) {
  if (a.isValid() != b.isValid()) return false;
  if (!a.isValid()) return true;
  if (a.metaType() != b.metaType()) return a == b;
  return valueTypeInfo(t).same(a, b);
}

void BusinessObject::writeAttribute(int index, QVariant&& v, bool record) {
  writeAttribute(slot(index), *class_->members[index], std::move(v), record);
}

void BusinessObject::writeAttribute(Slot& s, const MemberInfo& m, QVariant&& v, bool record) {
  UndoHandler& u = system_->undo_;
  const bool undoable = record && u.recording() && undoBlock_ != u.currentBlock();
  // A new object nobody watches, made in this undo block: an equal value
  // changes nothing either, so the comparison is spared.
  const bool unobserved = state_ == State::New && inDirtyList() && !hasPublishers_ && !undoable;
  if (!unobserved && sameValue(s.value, v, m.valueType)) return;
  if (undoable) {
    UndoHandler::Record r{UndoHandler::Record::Kind::Value};
    r.object = this;
    r.member = m.index;
    r.old = s.value;
    u.record(std::move(r));
  }
  system_->memberChanging(this, m);
  s.value = std::move(v);
  if (m.storage == Storage::Stored) system_->markDirty(this);
  system_->notifyMember(this, m.index);
}

void BusinessObject::setLoadedValue(int index, const QVariant& v) {
  slot(index).value = convertValue(v, *class_->members[index]);
  system_->notifyMember(this, index);
}

void BusinessObject::setLoadedValue(int index, QVariant&& v) {
  slot(index).value = convertValue(std::move(v), *class_->members[index]);
  system_->notifyMember(this, index);
}

void BusinessObject::setLoadedSingle(int index, BusinessObject* object) {
  slot(index).ptr = object;
  system_->notifyMember(this, index);
}

BusinessObject* BusinessObject::single(int index) {
  Slot& s = slot(index);
  const MemberInfo& m = *class_->members[index];
  if (m.kind != MemberKind::SingleRole)
    throw ObjectError(QStringLiteral("%1.%2 is no single link").arg(class_->name, m.name));
  if (m.isDerived()) {
    ensureCurrent(index);
    const auto& v = static_cast<DerivedState*>(s.ptr)->objects;
    return v.empty() ? nullptr : v.front();
  }
  system_->ensureLoaded(this, m);
  return static_cast<BusinessObject*>(s.ptr);
}

void BusinessObject::setSingle(int index, BusinessObject* object) {
  slot(index);
  const MemberInfo& m = *class_->members[index];
  if (m.kind != MemberKind::SingleRole)
    throw ObjectError(QStringLiteral("%1.%2 is no single link").arg(class_->name, m.name));
  if (m.isDerived() && m.isWritable()) {
    // Settable derived link: as for settable derived attributes.
    checkWritable();
    if (object && !object->classInfo().isA(*m.target))
      throw ObjectError(
          QStringLiteral("%1.%2 cannot hold a %3").arg(class_->name, m.name, object->classInfo().name));
    DerivedState& d = derivedState(index);
    d.objects.assign(object ? 1 : 0, object);
    finishSettableWrite(index, d);
    return;
  }
  if (object) {
    LinkManager::link(this, m, object);
  } else if (BusinessObject* old = single(index)) {
    LinkManager::unlink(this, m, old);
  }
}

const std::vector<BusinessObject*>& BusinessObject::objects(int index) {
  Slot& s = slot(index);
  const MemberInfo& m = *class_->members[index];
  if (m.kind != MemberKind::MultiRole)
    throw ObjectError(QStringLiteral("%1.%2 is no multi link").arg(class_->name, m.name));
  if (m.isDerived()) {
    ensureCurrent(index);
    return static_cast<DerivedState*>(s.ptr)->objects;
  }
  system_->ensureLoaded(this, m);
  return s.ptr ? *static_cast<std::vector<BusinessObject*>*>(s.ptr) : emptyObjects();
}

void BusinessObject::addObject(int index, BusinessObject* object) {
  slot(index);
  const MemberInfo& m = *class_->members[index];
  if (m.kind != MemberKind::MultiRole)
    throw ObjectError(QStringLiteral("%1.%2 is no multi link").arg(class_->name, m.name));
  if (object) LinkManager::link(this, m, object);
}

void BusinessObject::removeObject(int index, BusinessObject* object) {
  slot(index);
  const MemberInfo& m = *class_->members[index];
  if (m.kind != MemberKind::MultiRole)
    throw ObjectError(QStringLiteral("%1.%2 is no multi link").arg(class_->name, m.name));
  if (object) LinkManager::unlink(this, m, object);
}

ObjectList BusinessObject::list(int index) { return ObjectList(this, index); }

void BusinessObject::Delete() { system_->deleteObject(this); }

Member BusinessObject::checkedMember(int index, const char* name, ValueType type) {
  if (index < 0 || index >= class_->memberCount() || class_->members[index]->name != QLatin1String(name) ||
      class_->members[index]->valueType != type)
    throw AssertionFailure(QStringLiteral("Assertion failure"), class_->model->unit());
  return Member(this, index);
}

BusinessObject* BusinessObject::checkedSingle(int index, const ClassInfo& target) {
  BusinessObject* o = single(index);
  if (o && !o->classInfo().isA(target))
    throw AssertionFailure(
        QStringLiteral("Object of singlelink (%1.%2) is of wrong type (is %3, should be %4)")
            .arg(class_->typeName, class_->members[index]->name, o->classInfo().typeName, target.typeName),
        class_->model->unit());
  return o;
}

// ---------------------------------------------------------------- links

std::vector<BusinessObject*>& LinkManager::vec(BusinessObject* o, const MemberInfo& m) {
  Slot& s = o->slot(m.index);
  if (!s.ptr) s.ptr = new std::vector<BusinessObject*>();
  return *static_cast<std::vector<BusinessObject*>*>(s.ptr);
}

int LinkManager::indexOf(BusinessObject* o, const MemberInfo& m, const BusinessObject* t) {
  Slot& s = o->slot(m.index);
  if (!m.isMulti()) return s.ptr == t && t ? 0 : -1;
  if (!s.ptr) return -1;
  const auto& v = *static_cast<std::vector<BusinessObject*>*>(s.ptr);
  // Searched from the end: removals mostly take recent links.
  for (int i = int(v.size()) - 1; i >= 0; --i)
    if (v[i] == t) return i;
  return -1;
}

BusinessObject* LinkManager::at(BusinessObject* o, const MemberInfo& m, int pos) {
  Slot& s = o->slot(m.index);
  if (!m.isMulti()) return static_cast<BusinessObject*>(s.ptr);
  return vec(o, m).at(pos);
}

void LinkManager::insertAt(BusinessObject* o, const MemberInfo& m, BusinessObject* t, int pos) {
  if (!m.isMulti()) {
    o->system().memberChanging(o, m);
    o->slot(m.index).ptr = t;
    return;
  }
  auto& v = vec(o, m);
  if (pos < 0 || pos > int(v.size()))
    v.push_back(t);
  else
    v.insert(v.begin() + pos, t);
}

void LinkManager::removeAt(BusinessObject* o, const MemberInfo& m, int pos) {
  if (!m.isMulti()) {
    o->system().memberChanging(o, m);
    o->slot(m.index).ptr = nullptr;
    return;
  }
  auto& v = vec(o, m);
  v.erase(v.begin() + pos);
}

void LinkManager::notifyPair(BusinessObject* a, const MemberInfo& ra, BusinessObject* b, BusinessObject* lo) {
  ObjectSystem& sys = a->system();
  sys.notifyMember(a, ra.index);
  if (ra.linkObjects) sys.notifyMember(a, ra.linkObjects->index);
  if (const MemberInfo* rb = ra.otherEnd) {
    sys.notifyMember(b, rb->index);
    if (rb->linkObjects) sys.notifyMember(b, rb->linkObjects->index);
  }
  if (lo) {
    const AssociationInfo& as = *ra.association;
    for (const MemberInfo* le : as.linkEnds)
      if (le) sys.notifyMember(lo, le->index);
  }
}

static const MemberInfo* linkEndTo(const MemberInfo& ra, bool toTarget) {
  // linkEnds[i] points to ends[i]'s target.
  const AssociationInfo& as = *ra.association;
  const int i = as.ends[0] == &ra ? 0 : 1;
  return as.linkEnds[toTarget ? i : 1 - i];
}

void LinkManager::rawLinkPair(BusinessObject* a, const MemberInfo& ra, BusinessObject* b, int posA, int posB,
                              BusinessObject* lo) {
  insertAt(a, ra, b, posA);
  if (ra.linkObjects) insertAt(a, *ra.linkObjects, lo, posA);
  if (const MemberInfo* rb = ra.otherEnd) {
    insertAt(b, *rb, a, posB);
    if (rb->linkObjects) insertAt(b, *rb->linkObjects, lo, posB);
  }
  if (lo) {
    for (bool toTarget : {true, false}) lo->system().memberChanging(lo, *linkEndTo(ra, toTarget));
    lo->slot(linkEndTo(ra, true)->index).ptr = b;
    lo->slot(linkEndTo(ra, false)->index).ptr = a;
  }
}

void LinkManager::rawUnlinkPair(BusinessObject* a, const MemberInfo& ra, BusinessObject* b) {
  const int pa = indexOf(a, ra, b);
  if (pa < 0) return;
  BusinessObject* lo = ra.linkObjects ? at(a, *ra.linkObjects, pa) : nullptr;
  removeAt(a, ra, pa);
  if (ra.linkObjects) removeAt(a, *ra.linkObjects, pa);
  if (const MemberInfo* rb = ra.otherEnd) {
    const int pb = indexOf(b, *rb, a);
    if (pb >= 0) {
      removeAt(b, *rb, pb);
      if (rb->linkObjects) removeAt(b, *rb->linkObjects, pb);
    }
  }
  if (lo) {
    for (bool toTarget : {true, false}) lo->system().memberChanging(lo, *linkEndTo(ra, toTarget));
    lo->slot(linkEndTo(ra, true)->index).ptr = nullptr;
    lo->slot(linkEndTo(ra, false)->index).ptr = nullptr;
  }
  notifyPair(a, ra, b, lo);
}

void LinkManager::rawClearAll(BusinessObject* o) {
  if (!o->slots_) return;
  const ClassInfo& c = o->classInfo();
  for (const MemberInfo* m : c.members) {
    if (!m->isRole() || m->isDerived()) continue;
    if (m->linkedRole || m->linkEndOf) continue;  // go with their role
    std::vector<BusinessObject*> targets;
    if (m->isMulti())
      targets = o->objects(m->index);
    else if (auto* t = static_cast<BusinessObject*>(o->slot(m->index).ptr))
      targets.push_back(t);
    for (auto it = targets.rbegin(); it != targets.rend(); ++it) rawUnlinkPair(o, *m, *it);
  }
  if (const AssociationInfo* as = c.linkClassOf) {
    // A link object: take it out of its pair's lists.
    BusinessObject* t0 = static_cast<BusinessObject*>(o->slot(as->linkEnds[0]->index).ptr);
    BusinessObject* t1 = static_cast<BusinessObject*>(o->slot(as->linkEnds[1]->index).ptr);
    if (t0 && t1) {
      if (as->ends[0])
        rawUnlinkPair(t1, *as->ends[0], t0);
      else if (as->ends[1])
        rawUnlinkPair(t0, *as->ends[1], t1);
    }
  }
}

void LinkManager::link(BusinessObject* a, const MemberInfo& ra, BusinessObject* b) {
  const ClassInfo& ca = a->classInfo();
  if (ra.isDerived())
    throw ObjectError(QStringLiteral("%1.%2 is derived and cannot be linked").arg(ca.name, ra.name));
  if (ra.linkEndOf || ra.linkedRole)
    throw ObjectError(QStringLiteral("%1.%2 follows its association; link through the association's role")
                          .arg(ca.name, ra.name));
  a->checkWritable();
  b->checkWritable();
  if (&b->system() != &a->system())
    throw ObjectError(QStringLiteral("Objects of two object systems cannot be linked"));
  if (!b->classInfo().isA(*ra.target))
    throw ObjectError(QStringLiteral("%1.%2 cannot hold a %3").arg(ca.name, ra.name, b->classInfo().name));
  const MemberInfo* rb = ra.otherEnd;
  ObjectSystem& sys = a->system();
  sys.ensureLoaded(a, ra);
  if (rb) sys.ensureLoaded(b, *rb);
  // Already linked? Look at the cheaper end.
  if (rb && !rb->isMulti() && ra.isMulti()) {
    if (b->slot(rb->index).ptr == a) return;
  } else if (indexOf(a, ra, b) >= 0) {
    return;
  }
  if (!ra.isMulti())
    if (auto* old = static_cast<BusinessObject*>(a->slot(ra.index).ptr)) unlink(a, ra, old);
  if (rb && !rb->isMulti())
    if (auto* old = static_cast<BusinessObject*>(b->slot(rb->index).ptr)) unlink(b, *rb, old);
  BusinessObject* lo = nullptr;
  if (ra.association->linkClass) lo = sys.create(*ra.association->linkClass);
  rawLinkPair(a, ra, b, -1, -1, lo);
  UndoHandler& u = sys.undo_;
  if (u.recording()) {
    UndoHandler::Record r{UndoHandler::Record::Kind::Link};
    r.object = a;
    r.member = ra.index;
    r.other = b;
    r.linkObject = lo;
    u.record(std::move(r));
  }
  if (ra.storage == Storage::Stored) {
    sys.markDirty(a);
    sys.markDirty(b);
  }
  notifyPair(a, ra, b, lo);
}

void LinkManager::unlink(BusinessObject* a, const MemberInfo& ra, BusinessObject* b, bool deleteLinkObject) {
  if (ra.isDerived())
    throw ObjectError(
        QStringLiteral("%1.%2 is derived and cannot be unlinked").arg(a->classInfo().name, ra.name));
  if (ra.linkEndOf || ra.linkedRole)
    throw ObjectError(QStringLiteral("%1.%2 follows its association; unlink through the association's role")
                          .arg(a->classInfo().name, ra.name));
  ObjectSystem& sys = a->system();
  sys.ensureLoaded(a, ra);
  if (ra.otherEnd) sys.ensureLoaded(b, *ra.otherEnd);
  const int pa = indexOf(a, ra, b);
  if (pa < 0) return;
  a->checkWritable();
  const MemberInfo* rb = ra.otherEnd;
  const int pb = rb ? indexOf(b, *rb, a) : -1;
  BusinessObject* lo = ra.linkObjects ? at(a, *ra.linkObjects, pa) : nullptr;
  UndoHandler& u = sys.undo_;
  if (u.recording()) {
    UndoHandler::Record r{UndoHandler::Record::Kind::Unlink};
    r.object = a;
    r.member = ra.index;
    r.other = b;
    r.linkObject = lo;
    r.posA = pa;
    r.posB = pb;
    u.record(std::move(r));
  }
  rawUnlinkPair(a, ra, b);
  if (ra.storage == Storage::Stored) {
    sys.markDirty(a);
    sys.markDirty(b);
  }
  if (lo && deleteLinkObject && !lo->deleting_) sys.deleteObject(lo);
}

}  // namespace bo

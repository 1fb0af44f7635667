#include "platform/objsys/BusinessObject.h"

#include <cstring>
#include <new>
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
BusinessObject* Member::object() const { return owner_->single(index_); }
void Member::setObject(BusinessObject* o) const { owner_->setSingle(index_, o); }
const std::vector<BusinessObject*>& Member::objects() const { return owner_->objects(index_); }
ObjectList Member::list() const { return owner_->list(index_); }
bool Member::isCurrent() const { return owner_->isCurrent(index_); }
void Member::invalidate() const { owner_->invalidate(index_); }
Publisher& Member::publisher() const { return owner_->system().memberPublisher(owner_, index_); }

QVariant DerivedMember::value() const { return owner_->derivedState(index_).value; }

BusinessObject* DerivedMember::object() const {
  const auto& v = objects();
  return v.empty() ? nullptr : v.front();
}

const std::vector<BusinessObject*>& DerivedMember::objects() const {
  return owner_->derivedState(index_).objects;
}

void DerivedMember::setValue(const QVariant& v) const {
  owner_->derivedState(index_).value = convertValue(v, info());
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

BusinessObject::~BusinessObject() { releaseBlock(); }

namespace {
// A text or byte cell made in place, a copy of `start` or empty.
void placeText(char* p, bool bytes, const void* start) {
  if (bytes)
    new (p) QByteArray(start ? *static_cast<const QByteArray*>(start) : QByteArray());
  else
    new (p) QString(start ? *static_cast<const QString*>(start) : QString());
}
}  // namespace

char* BusinessObject::makeBlock() {
  // Numbers, booleans, value bits and empty links as the class starts
  // them; then the texts and bytes, each made in its place.
  const quint32 size = class_->blockSize();
  block_ = static_cast<char*>(system_->allocate(size, 8));
  std::memcpy(block_, class_->startBlock().data(), size);
  const auto& cells = class_->cells();
  const auto& start = class_->startValues();
  for (int i : class_->textCells()) {
    const QVariant& s = start[size_t(i)];
    placeText(block_ + cells[size_t(i)].offset, cells[size_t(i)].kind == CellKind::Bytes,
              s.isValid() ? s.constData() : nullptr);
  }
  return block_;
}

BusinessObject::LoadedStart::LoadedStart(const ClassInfo& cls, const std::vector<char>& loaded)
    : class_(&cls), image_(cls.startBlock()) {
  const auto& cells = cls.cells();
  const auto& start = cls.startValues();
  // Members the mapper is about to set start null, as a row read half
  // leaves them: empty and without a value.
  for (size_t i = 0; i < loaded.size() && i < cells.size(); ++i) {
    if (!loaded[i] || cells[i].kind == CellKind::Pointer) continue;
    if (cells[i].kind != CellKind::Text && cells[i].kind != CellKind::Bytes)
      std::memset(image_.data() + cells[i].offset, 0, cellSize(cells[i].kind));
    image_[cls.valueBitsOffset() + i / 8] &= char(~(1u << (i % 8)));
  }
  // Texts and bytes are made in place; null start values need no copy, nor
  // do values about to be overwritten.
  for (int i : cls.textCells()) {
    const bool copy = start[size_t(i)].isValid() && !(size_t(i) < loaded.size() && loaded[size_t(i)]);
    texts_.push_back({cells[size_t(i)].offset, cells[size_t(i)].kind == CellKind::Bytes,
                      copy ? start[size_t(i)].constData() : nullptr});
  }
}

void BusinessObject::startLoaded(const std::vector<char>& loaded) {
  startLoaded(LoadedStart(*class_, loaded));
}

void BusinessObject::startLoaded(const LoadedStart& start) {
  if (block_) return;
  Q_ASSERT(start.class_ == class_);
  const quint32 size = class_->blockSize();
  block_ = static_cast<char*>(system_->allocate(size, 8));
  std::memcpy(block_, start.image_.data(), size);
  for (const LoadedStart::Text& t : start.texts_) placeText(block_ + t.offset, t.bytes, t.start);
}

void BusinessObject::noMember(int index) const {
  throw ObjectError(QStringLiteral("%1 has no member number %2").arg(class_->name).arg(index));
}

void BusinessObject::releaseBlock() {
  if (!block_) return;
  const int n = class_->memberCount();
  const auto& cells = class_->cells();
  for (int i = 0; i < n; ++i) {
    char* p = block_ + cells[size_t(i)].offset;
    switch (cells[size_t(i)].kind) {
      case CellKind::Text:
        reinterpret_cast<QString*>(p)->~QString();
        break;
      case CellKind::Bytes:
        reinterpret_cast<QByteArray*>(p)->~QByteArray();
        break;
      case CellKind::Pointer: {
        void* ptr = *reinterpret_cast<void**>(p);
        const MemberInfo& m = *class_->members[size_t(i)];
        if (!ptr) break;
        if (m.isDerived())
          static_cast<DerivedState*>(ptr)->~DerivedState();  // its memory goes with the system
        else if (m.isMulti())
          delete static_cast<std::vector<BusinessObject*>*>(ptr);
        break;
      }
      default:
        break;
    }
  }
  block_ = nullptr;  // the memory goes with the system
}

namespace {
template <class T>
T& at(char* p) {
  return *reinterpret_cast<T*>(p);
}
template <class T>
const T& held(const QVariant& v) {
  return *static_cast<const T*>(v.constData());
}
template <class T>
T taken(QVariant& v) {
  return std::move(*static_cast<T*>(v.data()));
}
}  // namespace

QVariant BusinessObject::storedValue(int index) {
  char* p = cell(index);
  if (!hasValue(index)) return QVariant();
  switch (class_->cells()[size_t(index)].kind) {
    case CellKind::Text:
      return QVariant(at<QString>(p));
    case CellKind::Integer:
      return QVariant(at<int>(p));
    case CellKind::Boolean:
      return QVariant(at<bool>(p));
    case CellKind::Float:
      return QVariant(at<double>(p));
    case CellKind::Bytes:
      return QVariant(at<QByteArray>(p));
    case CellKind::Pointer:
      break;
  }
  return QVariant();
}

void BusinessObject::store(int index, QVariant&& v) {
  char* p = cell(index);
  const MemberInfo& m = *class_->members[size_t(index)];
  const bool on = v.isValid();
  if (on && v.metaType() != valueTypeInfo(m.valueType).metaType) v = valueTypeInfo(m.valueType).convert(v);
  switch (class_->cells()[size_t(index)].kind) {
    case CellKind::Text:
      at<QString>(p) = on ? taken<QString>(v) : QString();
      break;
    case CellKind::Integer:
      at<int>(p) = on ? held<int>(v) : 0;
      break;
    case CellKind::Boolean:
      at<bool>(p) = on && held<bool>(v);
      break;
    case CellKind::Float:
      at<double>(p) = on ? held<double>(v) : 0.0;
      break;
    case CellKind::Bytes:
      at<QByteArray>(p) = on ? taken<QByteArray>(v) : QByteArray();
      break;
    case CellKind::Pointer:
      return;
  }
  setHasValue(index, on);
}

// Equal values are no change: as sameValue, without a QVariant of the held value.
bool BusinessObject::storedEquals(int index, const QVariant& v) {
  char* p = cell(index);
  if (hasValue(index) != v.isValid()) return false;
  if (!v.isValid()) return true;
  const MemberInfo& m = *class_->members[size_t(index)];
  if (v.metaType() != valueTypeInfo(m.valueType).metaType) return storedValue(index) == v;
  switch (class_->cells()[size_t(index)].kind) {
    case CellKind::Text:
      return at<QString>(p) == held<QString>(v);
    case CellKind::Integer:
      return at<int>(p) == held<int>(v);
    case CellKind::Boolean:
      return at<bool>(p) == held<bool>(v);
    case CellKind::Float:
      return at<double>(p) == held<double>(v);
    case CellKind::Bytes:
      return at<QByteArray>(p) == held<QByteArray>(v);
    case CellKind::Pointer:
      break;
  }
  return false;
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
  void*& p = pointer(index);
  // In the system's memory, as the block: one per member at most, living as long.
  if (!p) p = new (system_->allocate(sizeof(DerivedState), alignof(DerivedState))) DerivedState(this, index);
  return *static_cast<DerivedState*>(p);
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
        d.value = r.kind == TextResult::Kind::Value ? convertValue(r.value, m)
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

const void* BusinessObject::valueDataSlow(int index) {
  char* p = cell(index);
  const MemberInfo& m = *class_->members[size_t(index)];
  if (!m.isAttribute()) throw ObjectError(QStringLiteral("%1.%2 is no attribute").arg(class_->name, m.name));
  if (m.isDerived()) {
    ensureCurrent(index);
    const QVariant& v = static_cast<DerivedState*>(pointer(index))->value;
    return v.isValid() ? v.constData() : nullptr;
  }
  if (m.fetchOnFirstUse) system_->ensureLoaded(this, m);
  return hasValue(index) ? p : nullptr;
}

QVariant BusinessObject::value(int index) {
  const void* p = valueData(index);
  if (!p) return QVariant();
  switch (class_->members[size_t(index)]->valueType) {
    case ValueType::String:
      return QVariant(*static_cast<const QString*>(p));
    case ValueType::Integer:
      return QVariant(*static_cast<const int*>(p));
    case ValueType::Boolean:
      return QVariant(*static_cast<const bool*>(p));
    case ValueType::Float:
      return QVariant(*static_cast<const double*>(p));
    case ValueType::Blob:
      return QVariant(*static_cast<const QByteArray*>(p));
    case ValueType::Object:
      break;
  }
  return QVariant();
}

void BusinessObject::setValue(int index, QVariant&& v) {
  cell(index);
  const MemberInfo& m = *class_->members[size_t(index)];
  if (!m.isAttribute()) throw ObjectError(QStringLiteral("%1.%2 is no attribute").arg(class_->name, m.name));
  checkWritable();
  if (!m.isWritable()) throw ObjectError(QStringLiteral("%1.%2 cannot be set").arg(class_->name, m.name));
  if (m.isDerived()) {
    // Settable derived member: keep the value, run the reverse derivation,
    // and make it (and what depends on it) derive again, even when equal.
    DerivedState& d = derivedState(index);
    d.value = convertValue(v, m);
    finishSettableWrite(index, d);
    return;
  }
  // A member read on first use is read before it is written, so a later read
  // cannot put the stored value back over the write (and undo keeps the old one).
  if (m.fetchOnFirstUse) system_->ensureLoaded(this, m);
  if (v.metaType() == valueTypeInfo(m.valueType).metaType)
    writeAttribute(index, std::move(v), true);
  else
    writeAttribute(index, convertValue(v, m), true);
}

// Equal values are no change: typed comparison, without the generic one.
bool sameValue(const QVariant& a, const QVariant& b, ValueType t) {
  if (a.isValid() != b.isValid()) return false;
  if (!a.isValid()) return true;
  if (a.metaType() != b.metaType()) return a == b;
  return valueTypeInfo(t).same(a, b);
}

// The steps of every write of a stored or transient attribute: `same`
// tells an equal value (no change), `put` writes the new one.
template <class Same, class Put>
void BusinessObject::writeWith(int index, bool record, Same&& same, Put&& put) {
  const MemberInfo& m = *class_->members[size_t(index)];
  UndoHandler& u = system_->undo_;
  const bool undoable = record && u.recording() && undoBlock_ != u.currentBlock();
  // A new object nobody watches, made in this undo block: an equal value
  // changes nothing either, so the comparison is spared.
  const bool unobserved = state_ == State::New && inDirtyList() && !hasPublishers_ && !undoable;
  if (!unobserved && same()) return;
  if (undoable) {
    UndoHandler::Record r{UndoHandler::Record::Kind::Value};
    r.object = this;
    r.member = m.index;
    r.old = storedValue(index);
    u.record(std::move(r));
  }
  system_->memberChanging(this, m);
  put();
  if (m.storage == Storage::Stored) system_->markDirty(this);
  system_->notifyMember(this, m.index);
}

void BusinessObject::writeAttribute(int index, QVariant&& v, bool record) {
  writeWith(
      index, record, [&] { return storedEquals(index, v); }, [&] { store(index, std::move(v)); });
}

namespace {
template <class T>
constexpr ValueType typeOf();
template <>
constexpr ValueType typeOf<QString>() {
  return ValueType::String;
}
template <>
constexpr ValueType typeOf<int>() {
  return ValueType::Integer;
}
template <>
constexpr ValueType typeOf<bool>() {
  return ValueType::Boolean;
}
template <>
constexpr ValueType typeOf<double>() {
  return ValueType::Float;
}
template <>
constexpr ValueType typeOf<QByteArray>() {
  return ValueType::Blob;
}
}  // namespace

template <class T>
void BusinessObject::setTyped(int index, const T& v) {
  char* p = cell(index);
  const MemberInfo& m = *class_->members[size_t(index)];
  // Derived members, members of another type and the checks' failures take
  // the general way.
  if (m.isDerived() || m.valueType != typeOf<T>() || !m.isWritable() || !m.isAttribute() ||
      state_ == State::Deleted) {
    setValue(index, QVariant::fromValue(v));
    return;
  }
  if (m.fetchOnFirstUse) system_->ensureLoaded(this, m);
  writeWith(
      index, true, [&] { return hasValue(index) && at<T>(p) == v; },
      [&] {
        at<T>(p) = v;
        setHasValue(index, true);
      });
}

template void BusinessObject::setTyped(int, const QString&);
template void BusinessObject::setTyped(int, const int&);
template void BusinessObject::setTyped(int, const bool&);
template void BusinessObject::setTyped(int, const double&);
template void BusinessObject::setTyped(int, const QByteArray&);

void BusinessObject::setLoadedValue(int index, const QVariant& v) { setLoadedValue(index, QVariant(v)); }

namespace {
// A read value put straight into its cell when the driver handed it as the
// cell's type (or an integer read for a number or flag); false for the
// rest, which the member's conversion takes. Same results as that conversion.
bool putRead(char* p, CellKind kind, QVariant& v) {
  const int type = v.metaType().id();
  switch (kind) {
    case CellKind::Text:
      if (type != QMetaType::QString) return false;
      at<QString>(p) = taken<QString>(v);
      return true;
    case CellKind::Integer:
      if (type == QMetaType::Int) {
        at<int>(p) = held<int>(v);
        return true;
      }
      if (type != QMetaType::LongLong || held<qlonglong>(v) != qlonglong(int(held<qlonglong>(v))))
        return false;
      at<int>(p) = int(held<qlonglong>(v));
      return true;
    case CellKind::Boolean:
      if (type == QMetaType::LongLong)
        at<bool>(p) = held<qlonglong>(v) != 0;
      else if (type == QMetaType::Int)
        at<bool>(p) = held<int>(v) != 0;
      else if (type == QMetaType::Bool)
        at<bool>(p) = held<bool>(v);
      else
        return false;
      return true;
    case CellKind::Float:
      if (type == QMetaType::Double)
        at<double>(p) = held<double>(v);
      else if (type == QMetaType::LongLong)
        at<double>(p) = double(held<qlonglong>(v));
      else
        return false;
      return true;
    case CellKind::Bytes:
      if (type != QMetaType::QByteArray) return false;
      at<QByteArray>(p) = taken<QByteArray>(v);
      return true;
    case CellKind::Pointer:
      break;
  }
  return false;
}
}  // namespace

void BusinessObject::setLoadedValue(int index, QVariant&& v) {
  char* p = cell(index);
  const MemberCell& c = class_->cells()[size_t(index)];
  if (c.direct && !v.isNull() && putRead(p, c.kind, v)) {
    setHasValue(index, true);
    system_->notifyMember(this, index);
    return;
  }
  const MemberInfo& m = *class_->members[size_t(index)];
  if (m.isDerived())
    derivedState(index).value = convertValue(std::move(v), m);
  else
    store(index, convertValue(std::move(v), m));
  system_->notifyMember(this, index);
}

void BusinessObject::setLoadedSingle(int index, BusinessObject* object) {
  pointer(index) = object;
  system_->notifyMember(this, index);
}

BusinessObject* BusinessObject::single(int index) {
  void*& p = pointer(index);
  const MemberInfo& m = *class_->members[index];
  if (m.kind != MemberKind::SingleRole)
    throw ObjectError(QStringLiteral("%1.%2 is no single link").arg(class_->name, m.name));
  if (m.isDerived()) {
    ensureCurrent(index);
    const auto& v = static_cast<DerivedState*>(p)->objects;
    return v.empty() ? nullptr : v.front();
  }
  system_->ensureLoaded(this, m);
  return static_cast<BusinessObject*>(p);
}

void BusinessObject::setSingle(int index, BusinessObject* object) {
  cell(index);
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
  void*& p = pointer(index);
  const MemberInfo& m = *class_->members[index];
  if (m.kind != MemberKind::MultiRole)
    throw ObjectError(QStringLiteral("%1.%2 is no multi link").arg(class_->name, m.name));
  if (m.isDerived()) {
    ensureCurrent(index);
    return static_cast<DerivedState*>(p)->objects;
  }
  system_->ensureLoaded(this, m);
  return p ? *static_cast<std::vector<BusinessObject*>*>(p) : emptyObjects();
}

void BusinessObject::addObject(int index, BusinessObject* object) {
  cell(index);
  const MemberInfo& m = *class_->members[index];
  if (m.kind != MemberKind::MultiRole)
    throw ObjectError(QStringLiteral("%1.%2 is no multi link").arg(class_->name, m.name));
  if (object) LinkManager::link(this, m, object);
}

void BusinessObject::removeObject(int index, BusinessObject* object) {
  cell(index);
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
  void*& p = o->pointer(m.index);
  if (!p) p = new std::vector<BusinessObject*>();
  return *static_cast<std::vector<BusinessObject*>*>(p);
}

int LinkManager::indexOf(BusinessObject* o, const MemberInfo& m, const BusinessObject* t) {
  void* p = o->pointer(m.index);
  if (!m.isMulti()) return p == t && t ? 0 : -1;
  if (!p) return -1;
  const auto& v = *static_cast<std::vector<BusinessObject*>*>(p);
  // Searched from the end: removals mostly take recent links.
  for (int i = int(v.size()) - 1; i >= 0; --i)
    if (v[i] == t) return i;
  return -1;
}

BusinessObject* LinkManager::at(BusinessObject* o, const MemberInfo& m, int pos) {
  if (!m.isMulti()) return static_cast<BusinessObject*>(o->pointer(m.index));
  return vec(o, m).at(pos);
}

void LinkManager::insertAt(BusinessObject* o, const MemberInfo& m, BusinessObject* t, int pos) {
  if (!m.isMulti()) {
    o->system().memberChanging(o, m);
    o->pointer(m.index) = t;
    return;
  }
  auto& v = vec(o, m);
  // Room for three from the first link: the heap's smallest block holds
  // them anyway, and most lists stay that short.
  if (v.capacity() == 0) v.reserve(3);
  if (pos < 0 || pos > int(v.size()))
    v.push_back(t);
  else
    v.insert(v.begin() + pos, t);
}

void LinkManager::removeAt(BusinessObject* o, const MemberInfo& m, int pos) {
  if (!m.isMulti()) {
    o->system().memberChanging(o, m);
    o->pointer(m.index) = nullptr;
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
    lo->pointer(linkEndTo(ra, true)->index) = b;
    lo->pointer(linkEndTo(ra, false)->index) = a;
  }
  Q_ASSERT_X(indexOf(a, ra, b) >= 0 && (!ra.otherEnd || indexOf(b, *ra.otherEnd, a) >= 0), "bo::LinkManager",
             "a link is held at both ends");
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
    lo->pointer(linkEndTo(ra, true)->index) = nullptr;
    lo->pointer(linkEndTo(ra, false)->index) = nullptr;
  }
  notifyPair(a, ra, b, lo);
}

void LinkManager::rawClearAll(BusinessObject* o) {
  if (!o->block_) return;
  const ClassInfo& c = o->classInfo();
  for (const MemberInfo* m : c.members) {
    if (!m->isRole() || m->isDerived()) continue;
    if (m->linkedRole || m->linkEndOf) continue;  // go with their role
    std::vector<BusinessObject*> targets;
    if (m->isMulti())
      targets = o->objects(m->index);
    else if (auto* t = static_cast<BusinessObject*>(o->pointer(m->index)))
      targets.push_back(t);
    for (auto it = targets.rbegin(); it != targets.rend(); ++it) rawUnlinkPair(o, *m, *it);
  }
  if (const AssociationInfo* as = c.linkClassOf) {
    // A link object: take it out of its pair's lists.
    BusinessObject* t0 = static_cast<BusinessObject*>(o->pointer(as->linkEnds[0]->index));
    BusinessObject* t1 = static_cast<BusinessObject*>(o->pointer(as->linkEnds[1]->index));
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
    if (b->pointer(rb->index) == a) return;
  } else if (indexOf(a, ra, b) >= 0) {
    return;
  }
  if (!ra.isMulti())
    if (auto* old = static_cast<BusinessObject*>(a->pointer(ra.index))) unlink(a, ra, old);
  if (rb && !rb->isMulti())
    if (auto* old = static_cast<BusinessObject*>(b->pointer(rb->index))) unlink(b, *rb, old);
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

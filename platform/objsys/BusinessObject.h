#pragma once
// Base of every model object. Members are reached by their fixed index
// (MemberInfo::index); the generated classes add typed accessors on top.
// Objects are created, owned and destroyed by their ObjectSystem.
#include <QString>
#include <QVariant>
#include <QtGlobal>
#include <vector>

#include "platform/base/Error.h"
#include "platform/objsys/Meta.h"

namespace bo {

class ObjectSystem;
class ObjectList;
class Subscriber;
class Publisher;
class BusinessObject;
class DerivedMember;
struct DerivedState;

// Model and code disagree (a member check or a single link's type check
// failed). `message()` is the assertion text; `unit()` names the unit.
class AssertionFailure : public veltrano::Error {
 public:
  AssertionFailure(const QString& text, const QString& unit) : veltrano::Error(text), unit_(unit) {}
  const QString& unit() const { return unit_; }

 private:
  QString unit_;
};

// A member operation that the model does not allow (writing a derived
// member, deleting twice, linking an object of the wrong class, ...).
class ObjectError : public veltrano::Error {
 public:
  using veltrano::Error::Error;
};

// The holder of one member of one object: a light handle, cheap to copy.
class Member {
 public:
  Member(BusinessObject* owner, int index) : owner_(owner), index_(index) {}
  BusinessObject* owner() const { return owner_; }
  int index() const { return index_; }
  const MemberInfo& info() const;

  QVariant value() const;  // derived members are brought up to date
  bool isNull() const;
  void setValue(const QVariant& v) const;
  BusinessObject* object() const;  // single role
  void setObject(BusinessObject* o) const;
  const std::vector<BusinessObject*>& objects() const;  // multi role
  ObjectList list() const;                              // multi role, live
  bool isCurrent() const;                               // derived: computed and not out of date
  void invalidate() const;
  Publisher& publisher() const;

 protected:
  BusinessObject* owner_;
  int index_;
};

// What a derivation writes its result into. Its setters store the value
// without running the reverse derivation.
class DerivedMember : public Member {
 public:
  using Member::Member;
  QVariant value() const;                               // the value held now, not derived again
  BusinessObject* object() const;                       // held now (derived link)
  const std::vector<BusinessObject*>& objects() const;  // held now (derived links)
  void setValue(const QVariant& v) const;
  void setObject(BusinessObject* o) const;
  void setObjects(std::vector<BusinessObject*> objects) const;
};

class BusinessObject {
 public:
  enum class State : unsigned char { New, Clean, Modified, Deleted };
  using DeriveMethod = void (*)(BusinessObject* self, DerivedMember& member, Subscriber& subscriber);
  using ReverseDeriveMethod = void (*)(BusinessObject* self, DerivedMember& member);

  BusinessObject(ObjectSystem& system, const ClassInfo& cls);
  BusinessObject(const BusinessObject&) = delete;
  BusinessObject& operator=(const BusinessObject&) = delete;
  virtual ~BusinessObject();

  const ClassInfo& classInfo() const { return *class_; }
  ObjectSystem& system() const { return *system_; }
  // Database number, or a negative temporary number before the first save.
  // State New means "to be inserted": new objects, and stored objects whose
  // saved deletion was undone (they keep their number).
  qint64 id() const { return id_; }
  bool isNew() const { return id_ < 0; }
  bool isDeleted() const { return state_ == State::Deleted; }
  State state() const { return state_; }
  QString dbIdText() const { return QString::number(id_); }

  // Attributes. A null value is an invalid QVariant; derived members are
  // brought up to date first. Writing converts to the member's type.
  QVariant value(int index);
  // The same without a QVariant: null for a null value, else where the value
  // is held, as the member's C++ type (ValueTypeInfo::cppType); valid until
  // the member changes.
  const void* valueData(int index) {
    // Most reads: a plain attribute of an object whose members exist.
    if (block_ && unsigned(index) < unsigned(class_->memberCount())) {
      const MemberCell& c = class_->cells()[size_t(index)];
      if (c.direct) return hasValue(index) ? block_ + c.offset : nullptr;
    }
    return valueDataSlow(index);
  }
  bool isNull(int index) { return valueData(index) == nullptr; }
  void setValue(int index, const QVariant& v) { setValue(index, QVariant(v)); }
  void setValue(int index, QVariant&& v);
  // Single roles; setting links the other end too (none unlinks).
  BusinessObject* single(int index);
  void setSingle(int index, BusinessObject* object);
  // Multi roles (and lists of link objects): the linked objects in order.
  const std::vector<BusinessObject*>& objects(int index);
  void addObject(int index, BusinessObject* object);  // none or present: no effect
  void removeObject(int index, BusinessObject* object);
  ObjectList list(int index);  // live typed list over the role
  Member member(int index) { return Member(this, index); }
  // Derived members: whether current, and marking out of date.
  bool isCurrent(int index);
  void invalidate(int index);

  // Runs PrepareDelete, deletes the cascade roles' objects, clears every
  // link and leaves an inert shell (the pointer stays valid).
  void Delete();

  // Plain per-object fields, never stored.
  qintptr Tag = 0;
  int DirtyStatus = 0;

  // Lifecycle hooks; the object system's own versions do nothing.
  virtual void CompleteCreate() {}
  virtual void PrepareDelete() {}
  virtual void CompleteUpdate() {}
  // Derivation dispatch for members derived in code (see the generated classes).
  virtual DeriveMethod FindDeriveMethod(int memberIndex) const;
  virtual ReverseDeriveMethod FindReverseDeriveMethod(int memberIndex) const;

  // For the database mapper: values and links as read, without undo,
  // dirty marking or link checks.
  void setLoadedValue(int index, const QVariant& v);
  void setLoadedValue(int index, QVariant&& v);
  // The members of an object just read, before its values: members `loaded`
  // marks get no start value, as the mapper sets each of them at once.
  void startLoaded(const std::vector<char>& loaded);
  // The same start worked out once for every row of one read.
  class LoadedStart {
   public:
    LoadedStart(const ClassInfo& cls, const std::vector<char>& loaded);

   private:
    friend class BusinessObject;
    struct Text {
      quint32 offset;
      bool bytes;
      const void* start;  // the start value to copy, none for empty
    };
    const ClassInfo* class_;
    std::vector<char> image_;  // the start block with the loaded members empty and null
    std::vector<Text> texts_;
  };
  void startLoaded(const LoadedStart& start);
  void setLoadedSingle(int index, BusinessObject* object);

 protected:
  // For generated accessors: the member at `index` after checking its name
  // and value type against the model (AssertionFailure otherwise).
  Member checkedMember(int index, const char* name, ValueType type);
  // For generated setters: the value of the member's own type (QString,
  // int, bool, double, QByteArray) written without a QVariant; the same
  // rules as setValue.
  template <class T>
  void setTyped(int index, const T& value);
  // The single role's object after checking that it conforms to `target`.
  BusinessObject* checkedSingle(int index, const ClassInfo& target);

 private:
  friend class ObjectSystem;
  friend class LinkManager;
  friend class Member;
  friend class DerivedMember;
  friend class UndoHandler;
  friend struct DerivedState;

  // Members live in one block per object, laid out by the class
  // (ClassInfo::cells); it is made on first use. A null attribute has its
  // value bit clear and its cell holds the empty value of its type.
  char* cell(int index) {
    if (unsigned(index) >= unsigned(class_->memberCount())) noMember(index);
    return (block_ ? block_ : makeBlock()) + class_->cells()[size_t(index)].offset;
  }
  // The pointer of a role or derived member.
  void*& pointer(int index) { return *reinterpret_cast<void**>(cell(index)); }
  bool hasValue(int index) const {
    return block_[class_->valueBitsOffset() + unsigned(index) / 8] & (1u << (unsigned(index) % 8));
  }
  void setHasValue(int index, bool on) {
    unsigned char& b =
        reinterpret_cast<unsigned char&>(block_[class_->valueBitsOffset() + unsigned(index) / 8]);
    b = on ? b | (1u << (unsigned(index) % 8)) : b & ~(1u << (unsigned(index) % 8));
  }
  [[noreturn]] void noMember(int index) const;
  const void* valueDataSlow(int index);
  char* makeBlock();
  void releaseBlock();
  // A stored attribute's value as held, and putting a value of the
  // member's type (or null) in its place.
  QVariant storedValue(int index);
  void store(int index, QVariant&& v);
  bool storedEquals(int index, const QVariant& v);
  void checkWritable() const;
  DerivedState& derivedState(int index);
  void finishSettableWrite(int index, DerivedState& d);
  void ensureCurrent(int index);
  void writeAttribute(int index, QVariant&& v, bool record);
  template <class Same, class Put>
  void writeWith(int index, bool record, Same&& same, Put&& put);

  ObjectSystem* system_;
  const ClassInfo* class_;
  char* block_ = nullptr;
  qint64 id_ = 0;
  quint64 serial_ = 0;     // creation or load order within the system
  quint32 undoBlock_ = 0;  // block in which the object was created
  int extentPos_ = -1;     // position in its class's extent
  int dirtyIndex_ = -1;    // position in the system's dirty list, -1 when not there
  bool inDirtyList() const { return dirtyIndex_ >= 0; }
  // The small fields together, so the object has no padding inside.
  State state_ = State::New;
  bool hasPublishers_ = false;
  bool deleting_ = false;
};

}  // namespace bo

#pragma once
// Model metadata: classes, members and associations of one model, built
// from the model description (JSON). The generator and the runtime read the
// same description through the same code, so member indices agree.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <memory>
#include <vector>

#include "platform/base/Error.h"
#include "platform/objsys/ValueTypes.h"

namespace bo {

struct ClassInfo;
struct AssociationInfo;
class ModelInfo;

// The model description is inconsistent or malformed.
class ModelError : public veltrano::Error {
 public:
  using veltrano::Error::Error;
};

enum class MemberKind : unsigned char { Attribute, SingleRole, MultiRole };
enum class Storage : unsigned char { Stored, Transient, DerivedOcl, DerivedCode, External };
enum class DeleteAction : unsigned char { Allow, Cascade, Prohibit };

// How one member is held in an object's block of members: attributes by
// their value type, roles and derived members as one pointer (the object,
// the list of a multi role, the derived member's state).
enum class CellKind : unsigned char { Text, Integer, Boolean, Float, Bytes, Pointer };
struct MemberCell {
  quint32 offset = 0;  // in the block
  CellKind kind = CellKind::Pointer;
  bool direct = false;  // an attribute read as held: neither derived nor fetched on first use
};

// The bytes a cell takes in the block.
constexpr quint32 cellSize(CellKind kind) {
  switch (kind) {
    case CellKind::Text:
      return sizeof(QString);
    case CellKind::Bytes:
      return sizeof(QByteArray);
    case CellKind::Integer:
      return sizeof(int);
    case CellKind::Boolean:
      return sizeof(bool);
    case CellKind::Float:
      return sizeof(double);
    case CellKind::Pointer:
      break;
  }
  return sizeof(void*);
}

struct MemberInfo {
  QString name;
  int index = -1;  // fixed position in the object's members
  MemberKind kind = MemberKind::Attribute;
  ValueType valueType = ValueType::String;  // Object for roles
  Storage storage = Storage::Stored;
  const ClassInfo* owner = nullptr;  // class that declares the member

  // Attributes
  int length = 0;
  bool nullable = false;
  QVariant initial;  // invalid: none given
  bool externalKey = false;

  // Common
  bool settable = false;  // derivedCode only
  bool fetchOnFirstUse = false;
  QString ocl;     // derivedOcl only
  QString column;  // stored members with a column; empty otherwise

  // Roles
  const ClassInfo* target = nullptr;
  const AssociationInfo* association = nullptr;
  const MemberInfo* otherEnd = nullptr;  // null when the other end is no member
  QString multiplicity;
  bool navigable = true;
  bool composite = false;
  bool embedded = true;
  DeleteAction deleteAction = DeleteAction::Allow;
  // A role of an association with a link class points to the member that
  // lists its link objects (placed right after it), and back.
  const MemberInfo* linkObjects = nullptr;
  const MemberInfo* linkedRole = nullptr;  // on a link-object list: the role it follows
  // On a link class's link end: the association it belongs to.
  const AssociationInfo* linkEndOf = nullptr;

  bool isAttribute() const { return kind == MemberKind::Attribute; }
  bool isRole() const { return kind != MemberKind::Attribute; }
  bool isMulti() const { return kind == MemberKind::MultiRole; }
  bool isDerived() const { return storage == Storage::DerivedOcl || storage == Storage::DerivedCode; }
  // Whether Set_ exists: stored, transient, external-free and settable derived members.
  bool isWritable() const {
    return storage == Storage::Stored || storage == Storage::Transient ||
           (storage == Storage::DerivedCode && settable);
  }
};

struct ClassInfo {
  QString name;      // model name, "Material"
  QString typeName;  // C++ name, "TMaterial"
  QString package;
  QString table;
  int index = -1;       // position in ModelInfo::classes() (inheritance order)
  int typeNumber = -1;  // fixed class number when the model gives one
  bool abstract = false;
  bool transient = false;
  const ClassInfo* super = nullptr;
  const ModelInfo* model = nullptr;
  std::vector<const ClassInfo*> subclasses;  // direct, in name order
  std::vector<const MemberInfo*> members;    // all, by index (inherited first)
  int firstOwnMember = 0;                    // members before this are inherited
  QStringList operations;
  QStringList hooks;
  QStringList overrides;                         // inherited code derivations given a body here
  QStringList reverseOverrides;                  // inherited reverse derivations given a body here
  const AssociationInfo* linkClassOf = nullptr;  // set on a link class
  QString guid;

  // Conformance: this class is `other` or a subclass of it.
  bool isA(const ClassInfo& other) const;
  // Case-insensitive look-up among all members (inherited too).
  const MemberInfo* findMember(QStringView name) const;
  int memberCount() const { return int(members.size()); }
  // The concrete classes of this one and of its descendants, in class order.
  const std::vector<const ClassInfo*>& concreteClasses() const { return concrete_; }
  // Start values of the members of a new object (null QVariant for roles).
  const std::vector<QVariant>& startValues() const { return startValues_; }
  // The layout of an object's block of members: a cell per member (by
  // index), then one bit per member telling a value from null, at
  // `valueBitsOffset()`; `blockSize()` bytes in all, 8-byte aligned.
  const std::vector<MemberCell>& cells() const { return cells_; }
  quint32 valueBitsOffset() const { return valueBits_; }
  quint32 blockSize() const { return blockSize_; }
  // The block of a new object as bytes: start numbers and value bits set,
  // text and byte cells empty; `textCells()` lists the members held as
  // QString or QByteArray, whose start values are copied one by one.
  const std::vector<char>& startBlock() const { return startBlock_; }
  const std::vector<int>& textCells() const { return textCells_; }

 private:
  friend class ModelLoader;
  QHash<QString, const MemberInfo*> byName_;  // lower-case names
  std::vector<const ClassInfo*> concrete_;
  std::vector<QVariant> startValues_;
  std::vector<MemberCell> cells_;
  quint32 valueBits_ = 0;
  quint32 blockSize_ = 0;
  std::vector<char> startBlock_;
  std::vector<int> textCells_;
};

struct AssociationInfo {
  QString name;
  Storage storage = Storage::Stored;
  const ClassInfo* linkClass = nullptr;
  // The two ends as members (null for a non-member end) in `ends` order.
  const MemberInfo* ends[2] = {nullptr, nullptr};
  // On the link class: the link end pointing to ends[i]'s target.
  const MemberInfo* linkEnds[2] = {nullptr, nullptr};
};

class ModelInfo {
 public:
  // Reads and checks a model description; throws ModelError.
  static std::unique_ptr<ModelInfo> fromJson(const QByteArray& json);
  ~ModelInfo();

  const QString& name() const { return name_; }
  // Unique for the life of this code in the process, also after a model at
  // the same address was destroyed: caches key on it. A plug-in loaded
  // again counts anew, as its caches start empty.
  quint64 serial() const { return serial_; }
  const QString& unit() const { return unit_; }
  const QString& checksum() const { return checksum_; }
  int defaultStringLength() const { return defaultStringLength_; }
  const ClassInfo& root() const { return *classes_.front(); }
  // Classes in inheritance order: root first, then level by level, the
  // subclasses of a class in name order without regard to case.
  const std::vector<const ClassInfo*>& classes() const { return classesConst_; }
  const std::vector<const AssociationInfo*>& associations() const { return assocsConst_; }
  // Case-insensitive look-up; null when unknown.
  const ClassInfo* findClass(QStringView name) const;

 private:
  ModelInfo() = default;
  static quint64 nextSerial();
  friend class ModelLoader;
  QString name_, unit_, checksum_;
  quint64 serial_ = nextSerial();
  int defaultStringLength_ = 255;
  std::vector<std::unique_ptr<ClassInfo>> classes_;
  std::vector<std::unique_ptr<MemberInfo>> members_;
  std::vector<std::unique_ptr<AssociationInfo>> assocs_;
  std::vector<const ClassInfo*> classesConst_;
  std::vector<const AssociationInfo*> assocsConst_;
  QHash<QString, const ClassInfo*> classByName_;
  QHash<QString, const AssociationInfo*> assocByName_;
};

}  // namespace bo

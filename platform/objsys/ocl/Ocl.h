#pragma once
// OCL entry point of the object framework. Texts are parsed at run time
// (many are assembled by the program); names match without regard to case.
// User values enter as variables, never as part of the text.
#include <QHash>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <vector>

#include "platform/base/Error.h"

namespace bo {

class BusinessObject;
class ObjectSystem;
class Subscriber;
struct ClassInfo;

namespace ocl {

// Result of an evaluation: nil, an object, a list of objects, a primitive
// value, a list of primitive values, or a type.
struct Element {
  enum class Kind { Nil, Object, ObjectList, Value, ValueList, Type };
  Kind kind = Kind::Nil;
  BusinessObject* object = nullptr;
  std::vector<BusinessObject*> objects;
  QVariant value;
  QVariantList values;
  const ClassInfo* type = nullptr;
  const ClassInfo* elementClass = nullptr;  // declared element class of an object list

  bool isNil() const { return kind == Kind::Nil; }
};

// Named values bound to a text: `varEnum`, `varTSV` and the like.
class Variables {
 public:
  void set(const QString& name, const Element& value) { vars_.insert(name.toLower(), value); }
  const Element* find(QStringView name) const {
    auto it = vars_.constFind(name.toString().toLower());
    return it == vars_.constEnd() ? nullptr : &*it;
  }
  bool isEmpty() const { return vars_.isEmpty(); }

 private:
  QHash<QString, Element> vars_;
};

// A text that does not parse, or names an unknown class or member.
class OclError : public veltrano::Error {
 public:
  OclError(const QString& message, const QString& text, int position)
      : veltrano::Error(message), text_(text), position_(position) {}
  const QString& text() const { return text_; }
  int position() const { return position_; }

 private:
  QString text_;
  int position_;
};

// Evaluates `text` with `self` as context, or with the object system as
// context when `self` is null (class names then stand for their extents).
// Every member, link and extent read is registered on `subscriber` when
// one is given. Throws OclError.
Element evaluate(ObjectSystem& system, BusinessObject* self, QStringView text,
                 const Variables* variables = nullptr, Subscriber* subscriber = nullptr);

// Same, with a list as context (`self` is the list).
Element evaluateOnList(ObjectSystem& system, const Element& list, QStringView text,
                       const Variables* variables = nullptr, Subscriber* subscriber = nullptr);

}  // namespace ocl
}  // namespace bo

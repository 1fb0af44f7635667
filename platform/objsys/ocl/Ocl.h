#pragma once
// OCL entry point of the object framework. Texts are parsed at run time
// (many are assembled by the program); names match without regard to case.
// User values enter as variables, never as part of the text.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>
#include <vector>

#include "platform/base/Error.h"

namespace bo {

class BusinessObject;
class ObjectSystem;
class Subscriber;
struct ClassInfo;
class ModelInfo;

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
  bool isCollection() const { return kind == Kind::ObjectList || kind == Kind::ValueList; }

  static Element fromObject(BusinessObject* o) {
    Element e;
    if (o) {
      e.kind = Kind::Object;
      e.object = o;
    }
    return e;
  }
  // An invalid (null) value gives nil.
  static Element fromValue(const QVariant& v) {
    Element e;
    if (v.isValid()) {
      e.kind = Kind::Value;
      e.value = v;
    }
    return e;
  }
  static Element fromObjects(std::vector<BusinessObject*> objects, const ClassInfo* elementClass = nullptr) {
    Element e;
    e.kind = Kind::ObjectList;
    e.objects = std::move(objects);
    e.elementClass = elementClass;
    return e;
  }
  static Element fromValues(QVariantList values) {
    Element e;
    e.kind = Kind::ValueList;
    e.values = std::move(values);
    return e;
  }
  static Element fromType(const ClassInfo* cls) {
    Element e;
    if (cls) {
      e.kind = Kind::Type;
      e.type = cls;
    }
    return e;
  }
};

// The objects of a result, one or a list, as the caller's class.
template <class T>
std::vector<T*> objectsAs(const Element& e) {
  std::vector<T*> out;
  if (e.kind == Element::Kind::Object && e.object) out.push_back(static_cast<T*>(e.object));
  for (BusinessObject* o : e.objects) out.push_back(static_cast<T*>(o));
  return out;
}

// Named values bound to a text: `varEnum`, `varTSV` and the like.
class Variables {
 public:
  void set(const QString& name, const Element& value) { vars_.insert(name.toLower(), value); }
  const Element* find(QStringView name) const {
    auto it = vars_.constFind(name.toString().toLower());
    return it == vars_.constEnd() ? nullptr : &*it;
  }
  // `lowerName` already in lower case: no allocation on the evaluation path.
  const Element* findLower(const QString& lowerName) const {
    auto it = vars_.constFind(lowerName);
    return it == vars_.constEnd() ? nullptr : &*it;
  }
  QStringList names() const { return vars_.keys(); }
  bool isEmpty() const { return vars_.isEmpty(); }

 private:
  QHash<QString, Element> vars_;
};

// A text that does not parse, names an unknown class or member, or fails
// while evaluating (a bad regular expression). `position` is the 0-based
// offset in `text`; the message gives it 1-based and quotes the text.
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
// context when `self` is null (a class name with a lower-case first letter
// then stands for all objects of the class). Nil navigates to nil; a text
// typed as a collection that meets nil gives an empty list.
// Every member, link and extent read is registered on `subscriber` when
// one is given. Throws OclError.
Element evaluate(ObjectSystem& system, BusinessObject* self, QStringView text,
                 const Variables* variables = nullptr, Subscriber* subscriber = nullptr);

// Same, with a list as context (`self` is the list; an object or nil counts
// as a list of one or none).
Element evaluateOnList(ObjectSystem& system, const Element& list, QStringView text,
                       const Variables* variables = nullptr, Subscriber* subscriber = nullptr);

// Drops the bound texts of `model` to free their memory early. Not needed
// for correctness: the cache keys on the model's serial, never its address.
void forgetModel(const ModelInfo& model);

}  // namespace ocl
}  // namespace bo

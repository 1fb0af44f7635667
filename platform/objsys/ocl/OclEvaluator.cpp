// Evaluation of bound OCL over the objects in memory. Every member, link and
// extent read is registered on the subscriber when one is given, so that
// derived members and views learn what to watch.
#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <unordered_set>

#include "platform/base/PerThread.h"
#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/Subscription.h"
#include "platform/objsys/ocl/OclExpr.h"

namespace bo::ocl {
namespace {

using EK = Element::Kind;

// The inputs of one evaluation, held mostly by reference, so what it refers to must outlive the
// Evaluator. `self` is the outer self and stays fixed for the run, while the implicit self changes
// with each element of an iteration. `text` serves the error messages.
struct Env {
  ObjectSystem& system;
  const Variables* variables;
  Subscriber* subscriber;
  const Element* self;
  const QString& text;
  std::vector<const Element*> bound;  // the variables by slot, looked up once
};

// Bool is left out on purpose of this test: arithmetic with a Bool operand yields nil, and texts
// holding digits are not converted either.
bool isNumber(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
      return true;
    default:
      return false;
  }
}

// Tells apart numbers that can be handled as 64-bit integers from those that need a double; a
// value that is no number is not integral.
bool isIntegral(const QVariant& v) {
  return isNumber(v) && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float;
}

// The truth of a condition. Nil, objects, types, collections and texts all count as false, so a
// condition that runs into nil simply does not hold. Of the numbers, zero is false and 0.5 is
// true.
bool truthy(const Element& e) {
  if (e.kind != EK::Value) return false;
  if (e.value.typeId() == QMetaType::Bool) return e.value.toBool();
  return isNumber(e.value) ? e.value.toDouble() != 0 : false;
}

Element boolean(bool b) { return Element::fromValue(QVariant(b)); }

// Integers stay `int` where they fit, as attributes and literals are.
QVariant integer(qlonglong v) { return v >= INT_MIN && v <= INT_MAX ? QVariant(int(v)) : QVariant(v); }

// The one text form behind concatenation, asString, ordered comparison of non-numbers and sort
// keys, so a change here shifts all of them. Nil and collections give an empty text.
QString stringOf(const Element& e) {
  switch (e.kind) {
    case EK::Nil:
      return {};
    case EK::Value:
      switch (e.value.typeId()) {
        case QMetaType::Bool:
          return e.value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        case QMetaType::Double:
        case QMetaType::Float:
          // Fifteen digits hide binary rounding: 0.1 + 0.2 is shown as 0.3, where seventeen digits
          // would show 0.30000000000000004.
          return QString::number(e.value.toDouble(), 'g', 15);
        case QMetaType::QByteArray:
          return QString::fromUtf8(e.value.toByteArray());
        default:
          return e.value.toString();
      }
    case EK::Type:
      return e.type->name;
    case EK::Object:
      return e.object->classInfo().name + u':' + e.object->dbIdText();
    default:
      return {};
  }
}

// Turns any value into a collection: nil is empty, a single value is one.
Element asCollection(Element e) {
  switch (e.kind) {
    case EK::ObjectList:
    case EK::ValueList:
      return e;
    case EK::Nil:
      // Nil carries no hint of what the list would have held, so it becomes an object list without
      // a class. Code that combines lists has to accept this empty list next to a list of values.
      return Element::fromObjects({});
    case EK::Object:
      // The list gets the object's actual class, which may be a subclass of the one the text was
      // bound to.
      return Element::fromObjects({e.object}, &e.object->classInfo());
    case EK::Value:
      return Element::fromValues({e.value});
    case EK::Type:
      return Element::fromValues({QVariant(e.type->name)});
  }
  return e;
}

// Expects a collection; a single object or value would be counted by its empty `values`. Callers
// pass the element through asCollection first or ask sizeOf.
int count(const Element& c) {
  return c.kind == EK::ObjectList ? int(c.objects.size()) : int(c.values.size());
}

// Number of elements, a single value counting as one.
int sizeOf(const Element& e) { return e.isCollection() ? count(e) : (e.isNil() ? 0 : 1); }

// Equal values meet in one key: numbers by value, other values by type and text.
QString valueKey(const QVariant& v) {
  // Seventeen digits reproduce a double exactly, so different doubles keep different keys, while
  // int 2 and double 2.0 both become "n2". The key of a text starts with its type number, so the
  // text "2" cannot meet the number 2.
  if (isNumber(v)) return u'n' + QString::number(v.toDouble(), 'g', 17);
  return QString::number(v.typeId()) + u':' + v.toString();
}

// Membership test for one side of an intersection or difference. Up to 16 objects are searched in
// the list itself, and longer lists are hashed once. It refers to the list given, which must stay
// alive and unchanged while the set is used.
class ObjectSet {
 public:
  explicit ObjectSet(const std::vector<BusinessObject*>& objects) : objects_(objects) {
    if (objects.size() > 16) set_.insert(objects.begin(), objects.end());
  }
  bool contains(BusinessObject* o) const {
    // This limit must match the one in the constructor: for a list that was not hashed, `set_` is
    // empty and would report each object as absent.
    if (objects_.size() > 16) return set_.count(o) > 0;
    return std::find(objects_.begin(), objects_.end(), o) != objects_.end();
  }

 private:
  const std::vector<BusinessObject*>& objects_;
  std::unordered_set<BusinessObject*> set_;
};

// Keeps the first occurrence of each element and the order of the rest: [3, 1, 3, 2] becomes [3,
// 1, 2]. Objects count as duplicates by identity, values by valueKey.
void dedupe(Element& c) {
  if (c.kind == EK::ObjectList) {
    std::unordered_set<BusinessObject*> seen;
    std::vector<BusinessObject*> out;
    out.reserve(c.objects.size());
    for (BusinessObject* o : c.objects)
      if (seen.insert(o).second) out.push_back(o);
    c.objects = std::move(out);
  } else if (c.kind == EK::ValueList) {
    QSet<QString> seen;
    QVariantList out;
    for (const QVariant& v : c.values)
      if (!seen.contains(valueKey(v))) {
        seen.insert(valueKey(v));
        out << v;
      }
    c.values = out;
  }
}

// Two integers are compared as 64-bit integers, because large neighbours such as 9007199254740992
// and 9007199254740993 become the same double. As soon as one side is a floating-point number both
// go through double, so 2 equals 2.0.
bool valuesEqual(const QVariant& a, const QVariant& b) {
  if (isNumber(a) && isNumber(b)) {
    if (isIntegral(a) && isIntegral(b)) return a.toLongLong() == b.toLongLong();
    return a.toDouble() == b.toDouble();
  }
  if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
    return a.toString() == b.toString();
  return a == b;
}

// Elements of different kinds are unequal, so nil equals nothing but nil, and an empty object list
// differs from an empty value list. Lists are compared position by position: [1, 2] is not equal
// to [2, 1].
bool equal(const Element& a, const Element& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case EK::Nil:
      return true;
    case EK::Object:
      return a.object == b.object;
    case EK::Value:
      return valuesEqual(a.value, b.value);
    case EK::Type:
      return a.type == b.type;
    case EK::ObjectList:
      return a.objects == b.objects;
    case EK::ValueList:
      if (a.values.size() != b.values.size()) return false;
      for (int i = 0; i < a.values.size(); ++i)
        if (!valuesEqual(a.values[i], b.values[i])) return false;
      return true;
  }
  return false;
}

// One per thread, held as the binder's cache is.
struct Collator {
  QCollator collator{QLocale(QLocale::Russian, QLocale::Russia)};
  Collator() {
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Digits are collated one by one like other characters, so "10" sorts before "2".
    collator.setNumericMode(false);
  }
};

// The collator belongs to the calling thread: use the reference at once and do not hand it to
// another thread.
const QCollator& collator() {
  static veltrano::PerThread<Collator> storage;
  return storage.local().collator;
}

// Order of sort keys: nil first, numbers by value, texts by the collation
// (case ignored), anything else by its text.
int compareKeys(const Element& a, const Element& b) {
  // With nil only on the left this gives 0 - 1 = -1, only on the right 1 - 0 = 1, and on both
  // sides 1 - 1 = 0, so nil keys tie and keep their order in a stable sort.
  if (a.kind == EK::Nil || b.kind == EK::Nil) return int(b.kind == EK::Nil) - int(a.kind == EK::Nil);
  if (a.kind == EK::Value && b.kind == EK::Value) {
    if (isNumber(a.value) && isNumber(b.value)) {
      const double x = a.value.toDouble(), y = b.value.toDouble();
      return x < y ? -1 : (y < x ? 1 : 0);
    }
    // False sorts before true: 0 - 1 = -1.
    if (a.value.typeId() == QMetaType::Bool && b.value.typeId() == QMetaType::Bool)
      return int(a.value.toBool()) - int(b.value.toBool());
  }
  return collator().compare(stringOf(a), stringOf(b));
}

// Walks a bound expression tree for one run. There are two parallel ways through it: eval()
// returns Elements and covers each operation, scalar() returns unboxed Scalars and serves
// conditions tested on object lists. Both must give the same answer for the same expression, so a
// change of meaning in one has to be made in the other.
class Evaluator {
 public:
  explicit Evaluator(Env& env) : env_(env) {
    // Converted once here, so that a condition run for thousands of objects merely copies the
    // variable. A variable that was not found becomes nil but keeps its place, since slots are
    // positions in this list.
    for (const Element* v : env.bound) boundScalars_.push_back(v ? scalarOf(*v) : Scalar());
  }

  // `implicit` is what a member without a receiver is read from: self at the top, the current
  // element inside select, exists and the like. Op::Self ignores it and returns the outer self.
  Element eval(const Expr& e, const Element& implicit) {
    switch (e.op) {
      case Op::Literal:
        return Element::fromValue(e.literal);
      case Op::Nil:
        return {};
      case Op::Self:
        return *env_.self;
      case Op::Variable: {
        const Element* v = variable(e);
        return v ? *v : Element();
      }
      case Op::TypeLiteral:
        return Element::fromType(e.cls);
      case Op::Extent: {
        // Registered even if the extent is empty now, since the result depends on objects that may
        // yet join it.
        if (env_.subscriber) env_.subscriber->subscribeExtent(env_.system, *e.cls);
        return Element::fromObjects(extent(*e.cls), e.cls);
      }
      case Op::Member:
        return member(e, receiver(e, implicit));
      case Op::If:
        // Just the chosen branch is evaluated, so the reads of the other one are not subscribed. A
        // nil condition takes the else branch.
        return truthy(eval(*e.args[0], implicit)) ? eval(*e.args[1], implicit) : eval(*e.args[2], implicit);
      case Op::And:
        // The right side is skipped when the left one is false, which spares its reads and their
        // subscriptions; scalar() does the same.
        return boolean(truthy(eval(*e.args[0], implicit)) && truthy(eval(*e.args[1], implicit)));
      case Op::Or:
        return boolean(truthy(eval(*e.args[0], implicit)) || truthy(eval(*e.args[1], implicit)));
      case Op::Not:
        return boolean(!truthy(eval(*e.args[0], implicit)));
      case Op::Neg: {
        Element v = eval(*e.args[0], implicit);
        if (v.kind != EK::Value || !isNumber(v.value)) return {};
        if (!isIntegral(v.value)) return Element::fromValue(-v.value.toDouble());
        // Going through 64 bits keeps the smallest int correct: negating -2147483648 gives
        // 2147483648, which no longer fits `int` and stays a qlonglong.
        return Element::fromValue(integer(-v.value.toLongLong()));
      }
      case Op::Compare:
        // Both sides are evaluated whatever the first one gives, so the reads of both are
        // subscribed.
        return compare(e, eval(*e.args[0], implicit), eval(*e.args[1], implicit));
      case Op::Arith:
        return arith(e, eval(*e.args[0], implicit), eval(*e.args[1], implicit));
      default:
        return operation(e, implicit);
    }
  }

 private:
  // allInstances: the objects of the class and of its subclasses. The
  // object system gives a concrete class's own objects only; the others are
  // merged in load order (positive ids) then creation order (temporary ids).
  std::vector<BusinessObject*> extent(const ClassInfo& cls) {
    // Returned as it stands when there is nothing to merge: the class is abstract, has at most one
    // concrete class, or the list already holds objects of another class.
    const auto& own = env_.system.extentObjects(cls);
    if (cls.abstract || cls.concreteClasses().size() <= 1) return own;
    for (BusinessObject* o : own)
      if (&o->classInfo() != &cls) return own;  // already merged
    std::vector<BusinessObject*> all;
    for (const ClassInfo* c : cls.concreteClasses()) {
      const auto& part = c == &cls ? own : env_.system.extentObjects(*c);
      all.insert(all.end(), part.begin(), part.end());
    }
    // Sorts ids above zero first, ascending, then the rest by falling id. Ids 5, -2, 3, -1 get the
    // ranks (0,5), (1,2), (0,3), (1,1) and come out as 3, 5, -1, -2.
    auto rank = [](const BusinessObject* o) {
      return o->id() > 0 ? std::pair(0, o->id()) : std::pair(1, -o->id());
    };
    std::stable_sort(all.begin(), all.end(),
                     [&](const BusinessObject* a, const BusinessObject* b) { return rank(a) < rank(b); });
    return all;
  }

  // An expression without a receiver applies to the implicit self, so "name" inside a select reads
  // the element being tested.
  Element receiver(const Expr& e, const Element& implicit) {
    return e.receiver ? eval(*e.receiver, implicit) : implicit;
  }

  [[noreturn]] void error(const Expr& e, const QString& what) { fail(what, env_.text, e.position); }

  // Uses the member fixed at binding if there is one, otherwise looks the name up in the object's
  // actual class. The last class and its member are remembered in the expression, so a list of
  // objects of one class costs one lookup. Null comes back only for a member marked as belonging
  // to a subclass; callers treat it as nil or skip the object.
  const MemberInfo* memberOf(const Expr& e, BusinessObject* o) {
    if (e.member) return e.member;
    const ClassInfo* cls = &o->classInfo();
    if (cls != e.lastClass) {
      const MemberInfo* m = cls->findMember(e.name);
      // Raised before the cache below is written, so a failed lookup is not remembered as an
      // answer.
      if (!m && !e.subclassMember)
        error(e, QStringLiteral("unknown member \"%1\" of class %2").arg(e.name, cls->name));
      e.lastClass = cls;
      e.lastMember = m;
    }
    return e.lastMember;
  }

  // Registers the member before reading it, and also when the value turns out to be empty, because
  // a later value would change the result.
  Element read(BusinessObject* o, const MemberInfo& m) {
    if (env_.subscriber) env_.subscriber->subscribeMember(o, m.index);
    switch (m.kind) {
      case MemberKind::Attribute:
        return Element::fromValue(o->value(m.index));
      case MemberKind::SingleRole:
        return Element::fromObject(o->single(m.index));
      case MemberKind::MultiRole:
        return Element::fromObjects(o->objects(m.index), m.target);
    }
    return {};
  }

  // Navigation; over a collection it collects (and flattens) the results.
  Element member(const Expr& e, const Element& r) {
    switch (r.kind) {
      case EK::Nil:
        // Navigation from nil gives nil instead of an error, so a path such as a.b.c may break off
        // at any link.
        return {};
      case EK::Object: {
        const MemberInfo* m = memberOf(e, r.object);
        return m ? read(r.object, *m) : Element();
      }
      // Results are joined into one flat list in the order of the objects: if the first leads to
      // [a, b] and the second to [b], the result is [a, b, b]. Duplicates stay until asSet or a
      // set operation removes them.
      case EK::ObjectList: {
        std::vector<BusinessObject*> objects;
        QVariantList values;
        bool anyValue = false;
        // The class of the resulting list: from the bound member or the static type if known,
        // otherwise from the first role met in the loop.
        const ClassInfo* target = e.member ? e.member->target : e.type.cls;
        for (BusinessObject* o : r.objects) {
          const MemberInfo* mp = memberOf(e, o);
          // The object's class lacks this subclass member; it adds nothing, as nil would.
          if (!mp) continue;
          const MemberInfo& m = *mp;
          if (env_.subscriber) env_.subscriber->subscribeMember(o, m.index);
          switch (m.kind) {
            case MemberKind::Attribute: {
              // Set before the value is checked, so attributes that are all empty still yield an
              // empty list of values and not one of objects.
              anyValue = true;
              QVariant v = o->value(m.index);
              if (v.isValid()) values << v;
              break;
            }
            case MemberKind::SingleRole:
              if (BusinessObject* t = o->single(m.index)) objects.push_back(t);
              break;
            case MemberKind::MultiRole: {
              const auto& l = o->objects(m.index);
              objects.insert(objects.end(), l.begin(), l.end());
              break;
            }
          }
          if (!target && m.isRole()) target = m.target;
        }
        // An empty result shows no kind of its own, so for an empty receiver the bound member or
        // the static type decides between a value list and an object list.
        const bool valuesResult = anyValue || (e.member && e.member->isAttribute()) ||
                                  (e.subclassMember && e.type.kind != StaticType::Kind::Object);
        return valuesResult ? Element::fromValues(values) : Element::fromObjects(std::move(objects), target);
      }
      default:
        // Reached by single values, types and lists of values, none of which has members to
        // navigate.
        error(e, QStringLiteral("\"%1\" is not a member of a value").arg(e.name));
    }
  }

  Element compare(const Expr& e, const Element& a, const Element& b) {
    switch (e.binary) {
      case BinaryOp::Eq:
        return boolean(equal(a, b));
      case BinaryOp::Ne:
        return boolean(!equal(a, b));
      default:
        break;
    }
    // Nil, objects and lists have no order: nil < 1 and nil >= 1 are both false, so one cannot be
    // replaced by the negation of the other.
    if (a.kind != EK::Value || b.kind != EK::Value) return boolean(false);
    int c;
    if (isNumber(a.value) && isNumber(b.value)) {
      const double x = a.value.toDouble(), y = b.value.toDouble();
      c = x < y ? -1 : (y < x ? 1 : 0);
    } else {
      // Plain, case-sensitive comparison by character code, unlike the collation used by orderBy.
      // A number against a text is compared as text too: 9 is greater than "10".
      c = QString::compare(stringOf(a), stringOf(b));
    }
    switch (e.binary) {
      case BinaryOp::Lt:
        return boolean(c < 0);
      case BinaryOp::Gt:
        return boolean(c > 0);
      case BinaryOp::Le:
        return boolean(c <= 0);
      default:
        return boolean(c >= 0);
    }
  }

  Element arith(const Expr& e, const Element& a, const Element& b) {
    // One text operand is enough to turn + into concatenation: "No. " + 5 gives "No. 5". The
    // static type covers the case where both operands are nil at run time but the expression is
    // known to be a text.
    const bool text = (a.kind == EK::Value && a.value.typeId() == QMetaType::QString) ||
                      (b.kind == EK::Value && b.value.typeId() == QMetaType::QString);
    if (e.binary == BinaryOp::Add && (text || e.type.kind == StaticType::Kind::String))
      return Element::fromValue(stringOf(a) + stringOf(b));  // nil counts as empty
    // Arithmetic with nil or a non-number gives nil, which then spreads through the rest of the
    // calculation.
    if (a.kind != EK::Value || b.kind != EK::Value || !isNumber(a.value) || !isNumber(b.value)) return {};
    // Division is kept out so that it is done in doubles: 7 / 2 gives 3.5, not 3.
    if (e.binary != BinaryOp::Div && isIntegral(a.value) && isIntegral(b.value)) {
      const qlonglong x = a.value.toLongLong(), y = b.value.toLongLong();
      const qlonglong r = e.binary == BinaryOp::Add ? x + y : e.binary == BinaryOp::Sub ? x - y : x * y;
      // The sum of two ints may need more room: 2000000000 + 2000000000 gives 4000000000 as a
      // qlonglong.
      return Element::fromValue(integer(r));
    }
    const double x = a.value.toDouble(), y = b.value.toDouble();
    switch (e.binary) {
      case BinaryOp::Add:
        return Element::fromValue(x + y);
      case BinaryOp::Sub:
        return Element::fromValue(x - y);
      case BinaryOp::Mul:
        return Element::fromValue(x * y);
      default:
        // Division by zero yields nil rather than infinity or an error.
        return y == 0 ? Element() : Element::fromValue(x / y);
    }
  }

  // Runs `body` with each element of `c` as the implicit self; calls `f`
  // with the element's position and the body's value until it returns false.
  template <class F>
  void iterate(const Expr& body, const Element& c, F f) {
    // One item is reused for all elements, with just its object or value replaced. `c` must be a
    // collection, as any other kind would be walked as an empty list of values.
    Element item;
    if (c.kind == EK::ObjectList) {
      item.kind = EK::Object;
      for (size_t i = 0; i < c.objects.size(); ++i) {
        item.object = c.objects[i];
        if (!f(int(i), eval(body, item))) return;
      }
    } else {
      item.kind = EK::Value;
      for (int i = 0; i < c.values.size(); ++i) {
        item.value = c.values[i];
        if (!f(i, eval(body, item))) return;
      }
    }
  }

  const Element* variable(const Expr& e) const {
    // A valid slot settles the matter, even if its entry is null. The search by name serves
    // expressions without a usable slot.
    if (e.slot >= 0 && e.slot < int(env_.bound.size())) return env_.bound[e.slot];
    return env_.variables ? env_.variables->findLower(e.name) : nullptr;
  }

  // A value of the common kinds held as itself, not in an Element and a
  // QVariant: what a condition computes for each object of a collection.
  // Other values and collections keep their Element.
  struct Scalar {
    // Tells which field below counts; the others keep their defaults. Kinds without a field of
    // their own are Other and live in `other`, which must then be set.
    enum class Kind : unsigned char { Nil, Bool, Int, Real, String, Object, Other };
    Kind kind = Kind::Nil;
    bool b = false;
    qint64 i = 0;
    double d = 0;
    QString s;
    BusinessObject* o = nullptr;
    // Owning the Element makes a Scalar movable but not copyable, hence copyOf().
    std::unique_ptr<Element> other;

    bool number() const { return kind == Kind::Int || kind == Kind::Real; }
    double real() const { return kind == Kind::Int ? double(i) : d; }
    static Scalar boolean(bool v) {
      Scalar x;
      x.kind = Kind::Bool;
      x.b = v;
      return x;
    }
  };

  // An invalid variant is nil. Number types not listed here, such as UInt or Float, are kept boxed
  // as Other; they are still numbers to the Element code that comparisons hand them to.
  static Scalar scalarOf(const QVariant& v) {
    Scalar x;
    switch (v.typeId()) {
      case QMetaType::UnknownType:
        break;
      case QMetaType::Bool:
        x.kind = Scalar::Kind::Bool;
        x.b = v.toBool();
        break;
      case QMetaType::Int:
      case QMetaType::LongLong:
        x.kind = Scalar::Kind::Int;
        x.i = v.toLongLong();
        break;
      case QMetaType::Double:
        x.kind = Scalar::Kind::Real;
        x.d = v.toDouble();
        break;
      case QMetaType::QString:
        x.kind = Scalar::Kind::String;
        x.s = v.toString();
        break;
      default:
        x.kind = Scalar::Kind::Other;
        x.other = std::make_unique<Element>(Element::fromValue(v));
        break;
    }
    return x;
  }

  // An attribute's value where the object holds it (ValueTypeInfo::cppType), no QVariant in between.
  static Scalar scalarAt(const void* p, ValueType t) {
    Scalar x;
    // No storage means no value, thus nil.
    if (!p) return x;
    // The casts below are unchecked: `t` must be the declared type of the very attribute `p`
    // points to.
    switch (t) {
      case ValueType::Boolean:
        x.kind = Scalar::Kind::Bool;
        x.b = *static_cast<const bool*>(p);
        return x;
      case ValueType::Integer:
        x.kind = Scalar::Kind::Int;
        x.i = *static_cast<const int*>(p);
        return x;
      case ValueType::Float:
        x.kind = Scalar::Kind::Real;
        x.d = *static_cast<const double*>(p);
        return x;
      case ValueType::String:
        x.kind = Scalar::Kind::String;
        x.s = *static_cast<const QString*>(p);
        return x;
      case ValueType::Blob:
        return scalarOf(QVariant(*static_cast<const QByteArray*>(p)));
      case ValueType::Object:
        break;
    }
    return x;
  }

  // Takes the Element by value so that a collection can be moved into `other` instead of copied.
  static Scalar scalarOf(Element e) {
    switch (e.kind) {
      case EK::Nil:
        return {};
      case EK::Value:
        return scalarOf(e.value);
      case EK::Object: {
        Scalar x;
        x.kind = Scalar::Kind::Object;
        x.o = e.object;
        return x;
      }
      default: {
        Scalar x;
        x.kind = Scalar::Kind::Other;
        x.other = std::make_unique<Element>(std::move(e));
        return x;
      }
    }
  }

  // The way back from scalarOf, needed wherever the Element code takes over. It uses up `x`: the
  // text or the boxed Element is moved out.
  static Element elementOf(Scalar x) {
    switch (x.kind) {
      case Scalar::Kind::Nil:
        return {};
      case Scalar::Kind::Bool:
        return Element::fromValue(QVariant(x.b));
      case Scalar::Kind::Int:
        // Int holds 64 bits, so integer() picks the variant type again by size: 5 becomes an
        // `int`, 4000000000 a qlonglong.
        return Element::fromValue(integer(x.i));
      case Scalar::Kind::Real:
        return Element::fromValue(QVariant(x.d));
      case Scalar::Kind::String:
        return Element::fromValue(QVariant(std::move(x.s)));
      case Scalar::Kind::Object:
        return Element::fromObject(x.o);
      case Scalar::Kind::Other:
        return std::move(*x.other);
    }
    return {};
  }

  // Copies field by field because of the owning pointer, and clones the boxed Element. A field
  // added to Scalar must be added here too, or bound variables lose it.
  static Scalar copyOf(const Scalar& x) {
    Scalar y;
    y.kind = x.kind;
    y.b = x.b;
    y.i = x.i;
    y.d = x.d;
    y.s = x.s;
    y.o = x.o;
    if (x.other) y.other = std::make_unique<Element>(*x.other);
    return y;
  }

  // The counterpart of truthy() for Scalars and bound to the same rules: texts, objects and nil
  // are false.
  static bool holds(const Scalar& x) {
    switch (x.kind) {
      case Scalar::Kind::Bool:
        return x.b;
      case Scalar::Kind::Int:
        return x.i != 0;
      case Scalar::Kind::Real:
        return x.d != 0;
      case Scalar::Kind::Other:
        return ocl::truthy(*x.other);
      default:
        return false;
    }
  }

  // Runs the condition `body` for each element of `c`; calls `f` with the
  // element's position and whether it holds until it returns false.
  template <class F>
  void test(const Expr& body, const Element& c, F f) {
    // Lists of values take the boxed way, as their items are Elements holding variants already.
    // Object lists below go through scalar(), which reads attributes in place.
    if (c.kind != EK::ObjectList) {
      iterate(body, c, [&](int i, const Element& v) { return f(i, ocl::truthy(v)); });
      return;
    }
    Element item;
    item.kind = EK::Object;
    for (size_t i = 0; i < c.objects.size(); ++i) {
      item.object = c.objects[i];
      if (!f(int(i), holds(scalar(body, item)))) return;
    }
  }

  // The same as eval, for the kinds a condition mostly meets, without
  // boxing; anything else goes through eval.
  Scalar scalar(const Expr& e, const Element& implicit) {
    // Listed here are the operations that gain from avoiding an Element. An operation missing from
    // this switch still works through the default, only slower.
    switch (e.op) {
      case Op::Literal:
        return scalarOf(e.literal);
      case Op::Nil:
        return {};
      case Op::Variable: {
        // A copy, because callers move from the Scalar they get and the variable is needed again
        // for the next object.
        if (e.slot >= 0 && e.slot < int(boundScalars_.size())) return copyOf(boundScalars_[e.slot]);
        const Element* v = variable(e);
        return v ? scalarOf(*v) : Scalar();
      }
      case Op::Member: {
        if (e.receiver) {
          Scalar r = scalar(*e.receiver, implicit);
          if (r.kind == Scalar::Kind::Nil) return {};
          // A collection is navigated element by element in member(), which also raises the error
          // for a plain value. The receiver evaluated above is passed on, so it is not evaluated
          // twice.
          if (r.kind != Scalar::Kind::Object) return scalarOf(member(e, elementOf(std::move(r))));
          return read(e, r.o);
        }
        if (implicit.kind == EK::Object) return read(e, implicit.object);
        // With nil or a collection as the implicit self, eval() ends in member(), which handles
        // those kinds.
        return scalarOf(eval(e, implicit));
      }
      case Op::And:
        return Scalar::boolean(holds(scalar(*e.args[0], implicit)) && holds(scalar(*e.args[1], implicit)));
      case Op::Or:
        return Scalar::boolean(holds(scalar(*e.args[0], implicit)) || holds(scalar(*e.args[1], implicit)));
      case Op::Not:
        return Scalar::boolean(!holds(scalar(*e.args[0], implicit)));
      case Op::Compare:
        return compare(e, scalar(*e.args[0], implicit), scalar(*e.args[1], implicit));
      case Op::ToUpper: {
        Scalar r = e.receiver ? scalar(*e.receiver, implicit) : scalarOf(implicit);
        if (r.kind == Scalar::Kind::Nil) return {};
        if (r.kind == Scalar::Kind::String) {
          // Called on an rvalue, toUpper() can reuse the text's buffer instead of allocating one
          // per object.
          r.s = std::move(r.s).toUpper();
          return r;
        }
        // Numbers, collections and the rest follow the general rules of operationOn, with the
        // receiver already at hand.
        return scalarOf(operationOn(e, elementOf(std::move(r)), implicit));
      }
      default:
        return scalarOf(eval(e, implicit));
    }
  }

  // An attribute or single link of one object, subscribed as read() does.
  Scalar read(const Expr& e, BusinessObject* o) {
    // Null stands for a subclass member that this object's class does not have.
    const MemberInfo* m = memberOf(e, o);
    if (!m) return {};
    if (m->kind == MemberKind::Attribute) {
      if (env_.subscriber) env_.subscriber->subscribeMember(o, m->index);
      // Takes the value straight from the object's storage, which spares a QVariant for each
      // object tested.
      return scalarAt(o->valueData(m->index), m->valueType);
    }
    if (m->kind == MemberKind::SingleRole) {
      if (env_.subscriber) env_.subscriber->subscribeMember(o, m->index);
      Scalar x;
      // An assignment, not a comparison: an empty link leaves the kind at Nil, so that no Scalar
      // of kind Object with a null pointer arises here.
      if ((x.o = o->single(m->index))) x.kind = Scalar::Kind::Object;
      return x;
    }
    // Multi-valued links go through the other read(), which does the subscribing itself.
    return scalarOf(read(o, *m));
  }

  Scalar compare(const Expr& e, Scalar a, Scalar b) {
    using K = Scalar::Kind;
    const bool eq = e.binary == BinaryOp::Eq, ne = e.binary == BinaryOp::Ne;
    // Values of two kinds that are not both numbers compare as QVariants do.
    const auto valueKind = [](K k) { return k != K::Nil && k != K::Object; };
    // True for pairs such as Bool and Int or String and Real, which are left to the Element code.
    // Nil or an object against another kind is not mixed in this sense: equality is settled below
    // as false.
    const bool mixed =
        a.kind != b.kind && !(a.number() && b.number()) && valueKind(a.kind) && valueKind(b.kind);
    if (a.kind != K::Other && b.kind != K::Other && !mixed) {
      if (eq || ne) {
        bool same;
        if (a.number() && b.number())
          same = a.kind == K::Int && b.kind == K::Int ? a.i == b.i : a.real() == b.real();
        else if (a.kind != b.kind)
          same = false;
        else if (a.kind == K::String)
          same = a.s == b.s;
        else if (a.kind == K::Bool)
          same = a.b == b.b;
        else if (a.kind == K::Object)
          same = a.o == b.o;
        else
          same = true;  // both nil
        // Serves both operators: for = `eq` is true and the result is `same`; for <> `eq` is false
        // and the result is the opposite of `same`.
        return Scalar::boolean(same == eq);
      }
      int c = 0;
      if (a.number() && b.number()) {
        const double x = a.real(), y = b.real();
        c = x < y ? -1 : (y < x ? 1 : 0);
      } else if (a.kind == K::String && b.kind == K::String) {
        c = QString::compare(a.s, b.s);
      } else {
        // What remains for an ordering is nil, objects and pairs of Bools. The first two give
        // false there, Bools are compared by their texts "False" and "True".
        return Scalar::boolean(compareLoose(e, std::move(a), std::move(b)));
      }
      switch (e.binary) {
        case BinaryOp::Lt:
          return Scalar::boolean(c < 0);
        case BinaryOp::Gt:
          return Scalar::boolean(c > 0);
        case BinaryOp::Le:
          return Scalar::boolean(c <= 0);
        default:
          return Scalar::boolean(c >= 0);
      }
    }
    return Scalar::boolean(compareLoose(e, std::move(a), std::move(b)));
  }

  // Boxes both sides and asks the Element version of compare, so the rare kinds get the same
  // answer as in eval().
  bool compareLoose(const Expr& e, Scalar a, Scalar b) {
    return ocl::truthy(compare(e, elementOf(std::move(a)), elementOf(std::move(b))));
  }

  // `keep` must hold one flag per element of `c`. Order, kind and class carry over, so a selection
  // that keeps nothing is still a typed empty list.
  Element keepWhere(const Element& c, const std::vector<char>& keep) {
    Element out;
    out.kind = c.kind;
    out.elementClass = c.elementClass;
    if (c.kind == EK::ObjectList) {
      for (size_t i = 0; i < c.objects.size(); ++i)
        if (keep[i]) out.objects.push_back(c.objects[i]);
    } else {
      for (int i = 0; i < c.values.size(); ++i)
        if (keep[i]) out.values << c.values[i];
    }
    return out;
  }

  // A mismatch of kinds is simply "not contained", and so is nil. Values are matched by
  // valuesEqual, thus a list with 2 contains 2.0.
  bool contains(const Element& c, const Element& x) {
    if (c.kind == EK::ObjectList) {
      if (x.kind != EK::Object) return false;
      return std::find(c.objects.begin(), c.objects.end(), x.object) != c.objects.end();
    }
    if (x.kind != EK::Value) return false;
    for (const QVariant& v : c.values)
      if (valuesEqual(v, x.value)) return true;
    return false;
  }

  // Receiver first, then the argument's elements; duplicates dropped.
  Element combine(const Expr& e, Element a, Element b) {
    if (count(a) == 0 && a.kind != b.kind) {
      if (!b.elementClass && b.kind == EK::ObjectList) b.elementClass = a.elementClass;
      a = std::move(b);
      b = Element::fromObjects({});
    }
    switch (e.op) {
      // [1, 2] union [2, 3] is joined to [1, 2, 2, 3] and reduced to [1, 2, 3]. An empty argument
      // of the other kind, such as one made from nil, adds nothing; a mismatch is an error if it
      // has elements.
      case Op::Union:
        if (a.kind == EK::ObjectList && b.kind == EK::ObjectList)
          a.objects.insert(a.objects.end(), b.objects.begin(), b.objects.end());
        else if (a.kind == EK::ValueList && b.kind == EK::ValueList)
          a.values += b.values;
        else if (count(b) > 0)
          error(e, QStringLiteral("union of objects and values"));
        dedupe(a);
        // The argument may bring objects of another class than the receiver's, so the class found
        // at binding replaces the receiver's.
        if (e.type.kind == StaticType::Kind::Object && e.type.cls) a.elementClass = e.type.cls;
        return a;
      case Op::Intersection:
      case Op::Difference: {
        // Lets one loop serve both operations, by keeping the elements whose presence in `b`
        // equals this flag. For [1, 2, 2, 3] and [2], intersection keeps the two 2s and difference
        // keeps 1 and 3.
        const bool keepIn = e.op == Op::Intersection;
        std::vector<char> keep(count(a));
        if (a.kind == EK::ObjectList) {
          const std::vector<BusinessObject*> none;
          ObjectSet set(b.kind == EK::ObjectList ? b.objects : none);
          for (size_t i = 0; i < a.objects.size(); ++i) keep[i] = set.contains(a.objects[i]) == keepIn;
        } else {
          Element x;
          x.kind = EK::Value;
          for (int i = 0; i < a.values.size(); ++i) {
            x.value = a.values[i];
            keep[i] = contains(b, x) == keepIn;
          }
        }
        Element out = keepWhere(std::move(a), keep);
        // Filtering leaves the receiver's own duplicates in place; this turns [2, 2] into [2].
        dedupe(out);
        return out;
      }
      default:
        return a;
    }
  }

  // The compiled expression is kept in `e` and reused while the pattern text stays the same, so a
  // constant pattern tested on a long list is compiled once. An empty stored pattern marks an
  // expression not compiled yet.
  const QRegularExpression& pattern(const Expr& e, const QString& p) {
    if (e.lastPattern != p || !e.regex.isValid() || e.regex.pattern().isEmpty()) {
      QRegularExpression re;
      if (e.op == Op::SqlLike) {
        // The LIKE pattern has to cover the whole text, hence the anchors. Everything but % and _
        // is escaped: a%b_ becomes \A(?:a.*b.)\z, and a dot in the pattern matches just a dot.
        QString rx = QStringLiteral("\\A(?:");
        for (QChar c : p) {
          if (c == u'%')
            rx += QStringLiteral(".*");
          else if (c == u'_')
            rx += u'.';
          else
            rx += QRegularExpression::escape(QString(c));
        }
        rx += QStringLiteral(")\\z");
        // Case is ignored, and the dot matches line breaks as well, so % also spans texts of
        // several lines.
        re = QRegularExpression(rx, QRegularExpression::CaseInsensitiveOption |
                                        QRegularExpression::DotMatchesEverythingOption |
                                        QRegularExpression::UseUnicodePropertiesOption);
      } else {
        // Taken as written: case-sensitive and not anchored, so "b" matches "abc".
        re = QRegularExpression(p);
      }
      // Checked before the expression is stored, so a bad pattern does not displace the last good
      // one.
      if (!re.isValid())
        error(e, QStringLiteral("bad regular expression \"%1\": %2").arg(p, re.errorString()));
      e.regex = re;
      e.lastPattern = p;
    }
    return e.regex;
  }

  // An operation on one element (a collection applies it to each element).
  Element elementOp(const Expr& e, const Element& r, const Element& implicit) {
    // These operations need the element itself and define their own answer for nil, so they come
    // before the nil test and the conversion to text: the type tests give false and asString gives
    // an empty text.
    switch (e.op) {
      case Op::OclIsTypeOf:
        return boolean(r.kind == EK::Object && &r.object->classInfo() == e.cls);
      case Op::OclIsKindOf:
        return boolean(r.kind == EK::Object && r.object->classInfo().isA(*e.cls));
      case Op::OclAsType:
        // A cast that does not fit gives nil. Over a collection nil is dropped, so oclAsType there
        // also filters.
        return r.kind == EK::Object && r.object->classInfo().isA(*e.cls) ? r : Element();
      case Op::OclType:
        return r.kind == EK::Object ? Element::fromType(&r.object->classInfo()) : Element();
      case Op::AsString:
        return Element::fromValue(stringOf(r));
      case Op::TypeName:
        if (r.kind == EK::Type) return Element::fromValue(r.type->name);
        if (r.kind == EK::Object) return Element::fromValue(r.object->classInfo().name);
        return {};
      default:
        break;
    }
    if (r.kind == EK::Nil) {
      // Concat treats a nil receiver as an empty text, in line with + on texts. The other
      // operations below return nil for it, so a LIKE on nil does not hold in a condition.
      if (e.op == Op::Concat) return Element::fromValue(stringOf(eval(*e.args[0], implicit)));
      return {};
    }
    const QString s = stringOf(r);
    switch (e.op) {
      case Op::ToUpper:
        return Element::fromValue(s.toUpper());
      case Op::Concat:
        return Element::fromValue(s + stringOf(eval(*e.args[0], implicit)));
      case Op::SubString: {
        // 1-based, both ends included.
        const Element from = eval(*e.args[0], implicit), to = eval(*e.args[1], implicit);
        if (from.kind != EK::Value || to.kind != EK::Value) return {};
        // The bounds are clamped to the text. For "abcdef" from 2 to 4, i = 2 and j = 4, and
        // mid(1, 3) gives "bcd"; from 0 to 99 gives the whole text, and from 5 to 2 an empty one.
        const qlonglong i = std::max<qlonglong>(1, from.value.toLongLong());
        const qlonglong j = std::min<qlonglong>(s.size(), to.value.toLongLong());
        return Element::fromValue(j < i ? QString() : s.mid(i - 1, j - i + 1));
      }
      case Op::RegExpMatch:
      case Op::SqlLike: {
        const Element p = eval(*e.args[0], implicit);
        const QString text = stringOf(p);
        const QRegularExpressionMatch m = pattern(e, text).match(s);
        // An invalid match is the matcher giving up (its backtracking
        // limit): no answer, which must not read as "no match".
        if (!m.isValid())
          error(e, QStringLiteral("regular expression \"%1\" could not be matched: the matcher's limit was "
                                  "reached")
                       .arg(text));
        return boolean(m.hasMatch());
      }
      default:
        break;
    }
    error(e, QStringLiteral("unsupported operation"));
  }

  Element operation(const Expr& e, const Element& implicit) {
    // Collections are moved along, never copied: extents can be large.
    return operationOn(e, receiver(e, implicit), implicit);
  }

  // Separate from operation() so that scalar() can hand in a receiver it has already evaluated.
  // `r` is used up. Plain arguments are evaluated against `implicit`, while the bodies of select,
  // exists, forAll and orderBy run against each element.
  Element operationOn(const Expr& e, Element r, const Element& implicit) {
    switch (e.op) {
      case Op::Select: {
        const Element c = asCollection(std::move(r));
        std::vector<char> keep(count(c));
        test(*e.args[0], c, [&](int i, bool v) {
          keep[i] = v;
          return true;
        });
        return keepWhere(c, keep);
      }
      case Op::Exists:
      case Op::ForAll: {
        // Both stop at the first element that settles the answer: a true one for exists, a false
        // one for forAll. Without any such element, and so for an empty list, exists is false and
        // forAll is true. Elements after the stop are neither read nor subscribed.
        const bool exists = e.op == Op::Exists;
        bool result = !exists;
        test(*e.args[0], asCollection(std::move(r)), [&](int, bool v) {
          if (v == exists) {
            result = exists;
            return false;
          }
          return true;
        });
        return boolean(result);
      }
      case Op::OrderBy: {
        Element c = asCollection(std::move(r));
        // Each key is computed once, before sorting, so the comparisons cause no further reads.
        std::vector<Element> keys;
        keys.reserve(count(c));
        iterate(*e.args[0], c, [&](int, const Element& v) {
          keys.push_back(v);
          return true;
        });
        // Positions are sorted instead of elements, which works alike for objects and values. For
        // the keys "b", nil, "a" the order becomes 1, 2, 0.
        std::vector<int> order(keys.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
        const bool texts = std::all_of(keys.begin(), keys.end(), [](const Element& k) {
          return k.kind == EK::Nil || (k.kind == EK::Value && k.value.typeId() == QMetaType::QString);
        });
        if (texts && keys.size() > 8) {
          // Collation keys once per element instead of once per comparison.
          std::vector<QCollatorSortKey> sortKeys;
          sortKeys.reserve(keys.size());
          // Nil gets a sort key too, made from an empty text, so that positions in `sortKeys` and
          // `keys` stay the same.
          for (const Element& k : keys) sortKeys.push_back(collator().sortKey(stringOf(k)));
          std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
            const bool nx = keys[x].kind == EK::Nil, ny = keys[y].kind == EK::Nil;
            // Puts nil before an empty text, which the sort keys alone could not tell apart. Two
            // nils are equal, and the stable sort keeps their order.
            if (nx || ny) return nx && !ny;
            return sortKeys[x].compare(sortKeys[y]) < 0;
          });
        } else {
          std::stable_sort(order.begin(), order.end(),
                           [&](int x, int y) { return compareKeys(keys[x], keys[y]) < 0; });
        }
        // Copied for its kind, class and size; each place is then overwritten from `c`, which must
        // stay unchanged meanwhile.
        Element out = c;
        if (c.kind == EK::ObjectList)
          for (size_t i = 0; i < order.size(); ++i) out.objects[i] = c.objects[order[i]];
        else
          for (size_t i = 0; i < order.size(); ++i) out.values[int(i)] = c.values[order[i]];
        return out;
      }
      case Op::Union:
      case Op::Intersection:
      case Op::Difference:
        return combine(e, asCollection(std::move(r)), asCollection(eval(*e.args[0], implicit)));
      case Op::AsSet: {
        Element c = asCollection(std::move(r));
        dedupe(c);
        return c;
      }
      case Op::AsSequence:
        // Wraps a single value or nil but removes nothing: unlike asSet, duplicates remain.
        return asCollection(std::move(r));
      case Op::First: {
        const Element c = asCollection(std::move(r));
        // Nil rather than an error, so first can be navigated further on an empty list.
        if (count(c) == 0) return {};
        return c.kind == EK::ObjectList ? Element::fromObject(c.objects[0]) : Element::fromValue(c.values[0]);
      }
      case Op::Size:
        // Needs no conversion to a collection: nil counts as 0 and a single element as 1.
        return Element::fromValue(sizeOf(r));
      case Op::IsEmpty:
        return boolean(sizeOf(r) == 0);
      case Op::NotEmpty:
        return boolean(sizeOf(r) > 0);
      case Op::Includes:
        return boolean(contains(asCollection(std::move(r)), eval(*e.args[0], implicit)));
      case Op::FilterOnType: {
        Element c = asCollection(std::move(r));
        std::vector<BusinessObject*> out;
        // Objects of subclasses pass as well. A list of values has no objects and gives an empty
        // object list.
        for (BusinessObject* o : c.objects)
          if (o->classInfo().isA(*e.cls)) out.push_back(o);
        return Element::fromObjects(std::move(out), e.cls);
      }
      default:
        break;
    }
    if (!r.isCollection()) return elementOp(e, r, implicit);
    // Element operations over a collection: applied to each element, nil dropped.
    std::vector<BusinessObject*> objects;
    QVariantList values;
    bool anyValue = false;
    Element item;
    const int n = count(r);
    for (int i = 0; i < n; ++i) {
      item = r.kind == EK::ObjectList ? Element::fromObject(r.objects[i]) : Element::fromValue(r.values[i]);
      const Element v = elementOp(e, item, implicit);
      // Results are sorted by kind into two lists, as the kind is known only after the operation
      // has run.
      if (v.kind == EK::Object) objects.push_back(v.object);
      if (v.kind == EK::Value) {
        values << v.value;
        anyValue = true;
      }
    }
    // Returned ahead of the general rule below, so that a cast which fits no element still gives
    // an object list of the requested class.
    if (e.op == Op::OclAsType) return Element::fromObjects(std::move(objects), e.cls);
    // With nothing collected, the result is an empty list of values.
    if (anyValue || objects.empty()) return Element::fromValues(values);
    return Element::fromObjects(std::move(objects));
  }

  // A reference: the Env must live as long as the Evaluator, as it does in run().
  Env& env_;
  std::vector<Scalar> boundScalars_;
};

// The static type under which a text is bound, and part of what its bound form depends on. A list
// with a class is bound as a collection of that class; without one its element type is unknown.
// Single values and types are bound like nil.
StaticType contextType(const Element& self) {
  switch (self.kind) {
    case EK::Object:
      return StaticType::object(&self.object->classInfo(), false);
    case EK::ObjectList:
      return self.elementClass ? StaticType::object(self.elementClass, true)
                               : StaticType::of(StaticType::Kind::Unknown, true);
    case EK::ValueList:
      return StaticType::of(StaticType::Kind::Unknown, true);
    default:
      return StaticType::of(StaticType::Kind::Nil);
  }
}

// The common path of both entry points: bind the text for the context, look up its variables,
// evaluate, then fit the result to the static type, so that callers get a list where the text
// promises one.
Element run(ObjectSystem& system, const Element& self, QStringView text, const Variables* variables,
            Subscriber* subscriber) {
  // Held until the end of the run, since Env refers to its text and the Evaluator walks its tree.
  auto bound = boundText(system.model(), contextType(self), text, variables);
  // `bound` starts empty and is filled in the order of the text's variable list, because slots
  // index it. Names not found are stored as null to keep the later slots in place.
  Env env{system, variables, subscriber, &self, bound->text, {}};
  if (variables)
    for (const QString& name : bound->variables) env.bound.push_back(variables->findLower(name));
  Element result = Evaluator(env).eval(*bound->root, self);
  // A collection-typed text that ran into nil yields an empty list.
  const StaticType& t = bound->root->type;
  if (result.kind == EK::Nil && t.collection)
    return t.kind == StaticType::Kind::Object ? Element::fromObjects({}, t.cls) : Element::fromValues({});
  // Lists put together during evaluation may lack a class; the static type supplies it, while a
  // class already set is left alone.
  if (result.kind == EK::ObjectList && !result.elementClass && t.kind == StaticType::Kind::Object)
    result.elementClass = t.cls;
  return result;
}

}  // namespace

// Evaluates a text in the context of one object, which serves both as the outer self and as the
// first implicit self.
Element evaluate(ObjectSystem& system, BusinessObject* self, QStringView text, const Variables* variables,
                 Subscriber* subscriber) {
  return run(system, Element::fromObject(self), text, variables, subscriber);
}

// Evaluates a text with a whole list as self. A single object or nil is wrapped first, so the text
// is bound against a collection even for one element.
Element evaluateOnList(ObjectSystem& system, const Element& list, QStringView text,
                       const Variables* variables, Subscriber* subscriber) {
  if (list.kind == EK::Object || list.kind == EK::Nil) {
    Element l = asCollection(list);
    // asCollection drops the class of a nil element; it is put back so that contextType can still
    // bind the text against it.
    if (list.kind == EK::Nil) l.elementClass = list.elementClass;
    return run(system, l, text, variables, subscriber);
  }
  return run(system, list, text, variables, subscriber);
}

}  // namespace bo::ocl

#include <QHash>

#include "platform/base/PerThread.h"
#include "platform/objsys/ocl/OclExpr.h"

namespace bo::ocl {
namespace {

using K = StaticType::Kind;

enum class ArgKind { None, Expr, Iterator, Type };

struct OpInfo {
  const char* name;
  Op op;
  ArgKind arg;
  int argCount;
};

// Operation names match without regard to case (`FilterOnType`).
const OpInfo kOps[] = {
    {"select", Op::Select, ArgKind::Iterator, 1},
    {"exists", Op::Exists, ArgKind::Iterator, 1},
    {"forall", Op::ForAll, ArgKind::Iterator, 1},
    {"orderby", Op::OrderBy, ArgKind::Iterator, 1},
    {"union", Op::Union, ArgKind::Expr, 1},
    {"intersection", Op::Intersection, ArgKind::Expr, 1},
    {"difference", Op::Difference, ArgKind::Expr, 1},
    {"asset", Op::AsSet, ArgKind::None, 0},
    {"assequence", Op::AsSequence, ArgKind::None, 0},
    {"first", Op::First, ArgKind::None, 0},
    {"size", Op::Size, ArgKind::None, 0},
    {"isempty", Op::IsEmpty, ArgKind::None, 0},
    {"notempty", Op::NotEmpty, ArgKind::None, 0},
    {"includes", Op::Includes, ArgKind::Expr, 1},
    {"filterontype", Op::FilterOnType, ArgKind::Type, 1},
    {"oclistypeof", Op::OclIsTypeOf, ArgKind::Type, 1},
    {"ocliskindof", Op::OclIsKindOf, ArgKind::Type, 1},
    {"oclastype", Op::OclAsType, ArgKind::Type, 1},
    {"ocltype", Op::OclType, ArgKind::None, 0},
    {"asstring", Op::AsString, ArgKind::None, 0},
    {"typename", Op::TypeName, ArgKind::None, 0},
    {"toupper", Op::ToUpper, ArgKind::None, 0},
    {"substring", Op::SubString, ArgKind::Expr, 2},
    {"concat", Op::Concat, ArgKind::Expr, 1},
    {"regexpmatch", Op::RegExpMatch, ArgKind::Expr, 1},
    {"sqllikecaseinsensitive", Op::SqlLike, ArgKind::Expr, 1},
};

const OpInfo* findOp(const QString& name) {
  for (const OpInfo& o : kOps)
    if (name.compare(QLatin1String(o.name), Qt::CaseInsensitive) == 0) return &o;
  return nullptr;
}

StaticType typeOfValue(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Bool:
      return StaticType::of(K::Bool);
    case QMetaType::Int:
    case QMetaType::LongLong:
      return StaticType::of(K::Int);
    case QMetaType::Double:
      return StaticType::of(K::Real);
    default:
      return StaticType::of(K::String);
  }
}

StaticType typeOfMember(const MemberInfo& m, bool receiverIsCollection) {
  if (m.isRole()) return StaticType::object(m.target, m.isMulti() || receiverIsCollection);
  K k = K::String;
  switch (m.valueType) {
    case ValueType::String:
      k = K::String;
      break;
    case ValueType::Integer:
      k = K::Int;
      break;
    case ValueType::Boolean:
      k = K::Bool;
      break;
    case ValueType::Float:
      k = K::Real;
      break;
    case ValueType::Blob:
      k = K::Blob;
      break;
    case ValueType::Object:
      k = K::Object;
      break;
  }
  return StaticType::of(k, receiverIsCollection);
}

const MemberInfo* findInSubclasses(const ClassInfo& cls, QStringView name) {
  for (const ClassInfo* sub : cls.subclasses) {
    if (const MemberInfo* m = sub->findMember(name)) return m;
    if (const MemberInfo* m = findInSubclasses(*sub, name)) return m;
  }
  return nullptr;
}

const ClassInfo* commonClass(const ClassInfo* a, const ClassInfo* b) {
  if (!a || !b) return nullptr;
  for (const ClassInfo* c = a; c; c = c->super)
    if (b->isA(*c)) return c;
  return nullptr;
}

// Type of a value that is one of two (if branches, union operands).
StaticType unify(const StaticType& a, const StaticType& b) {
  if (a.kind == K::Nil) return b;
  if (b.kind == K::Nil) return a;
  const bool coll = a.collection || b.collection;
  if (a.kind == K::Object && b.kind == K::Object) return StaticType::object(commonClass(a.cls, b.cls), coll);
  if (a.kind == b.kind) return StaticType::of(a.kind, coll);
  if ((a.kind == K::Int && b.kind == K::Real) || (a.kind == K::Real && b.kind == K::Int))
    return StaticType::of(K::Real, coll);
  return StaticType::of(K::Unknown, coll);
}

class Binder {
 public:
  Binder(const BindContext& ctx, QStringView text) : ctx_(ctx), text_(text) {}

  std::unique_ptr<Expr> bindTop(const SyntaxNode& n) { return bindNode(n, ctx_.self); }

 private:
  using ExprPtr = std::unique_ptr<Expr>;

  ExprPtr make(Op op, const SyntaxNode& n, StaticType type) {
    auto e = std::make_unique<Expr>();
    e->op = op;
    e->position = n.position;
    e->type = type;
    return e;
  }

  // `implicit` is the type of the implicit self: the context, or the
  // element of the collection an iterator body runs over.
  ExprPtr bindNode(const SyntaxNode& n, const StaticType& implicit) {
    using SK = SyntaxNode::Kind;
    switch (n.kind) {
      case SK::Literal: {
        ExprPtr e = make(Op::Literal, n, typeOfValue(n.literal));
        e->literal = n.literal;
        return e;
      }
      case SK::Nil:
        return make(Op::Nil, n, StaticType::of(K::Nil));
      case SK::Self:
        return make(Op::Self, n, ctx_.self);
      case SK::Name:
        return bindName(n, implicit);
      case SK::Call:
        return bindOperation(n, nullptr, implicit);
      case SK::Dot:
      case SK::Arrow: {
        // `X.allInstances` names the class even where a member `x` exists.
        if (n.kind == SK::Dot && n.receiver->kind == SK::Name && !n.hasParens &&
            n.name.compare(QLatin1String("allInstances"), Qt::CaseInsensitive) == 0) {
          if (const ClassInfo* cls = ctx_.model->findClass(n.receiver->name)) {
            ExprPtr e = make(Op::Extent, n, StaticType::object(cls, true));
            e->cls = cls;
            return e;
          }
        }
        ExprPtr receiver = bindNode(*n.receiver, implicit);
        return bindOperation(n, std::move(receiver), implicit);
      }
      case SK::Binary:
        return bindBinary(n, implicit);
      case SK::Unary: {
        ExprPtr arg = bindNode(*n.args[0], implicit);
        ExprPtr e =
            n.unary == UnaryOp::Not ? make(Op::Not, n, StaticType::of(K::Bool)) : make(Op::Neg, n, arg->type);
        e->args.push_back(std::move(arg));
        return e;
      }
      case SK::If: {
        ExprPtr c = bindNode(*n.args[0], implicit);
        ExprPtr a = bindNode(*n.args[1], implicit);
        ExprPtr b = bindNode(*n.args[2], implicit);
        ExprPtr e = make(Op::If, n, unify(a->type, b->type));
        e->args.push_back(std::move(c));
        e->args.push_back(std::move(a));
        e->args.push_back(std::move(b));
        return e;
      }
    }
    fail(QStringLiteral("unsupported expression"), text_, n.position);
  }

  ExprPtr bindBinary(const SyntaxNode& n, const StaticType& implicit) {
    ExprPtr l = bindNode(*n.args[0], implicit);
    ExprPtr r = bindNode(*n.args[1], implicit);
    ExprPtr e;
    switch (n.binary) {
      case BinaryOp::Or:
        e = make(Op::Or, n, StaticType::of(K::Bool));
        break;
      case BinaryOp::And:
        e = make(Op::And, n, StaticType::of(K::Bool));
        break;
      case BinaryOp::Eq:
      case BinaryOp::Ne:
      case BinaryOp::Lt:
      case BinaryOp::Gt:
      case BinaryOp::Le:
      case BinaryOp::Ge:
        e = make(Op::Compare, n, StaticType::of(K::Bool));
        break;
      default: {
        StaticType t = StaticType::of(K::Unknown);
        if (n.binary == BinaryOp::Div)
          t = StaticType::of(K::Real);
        else if (l->type.kind == K::String || r->type.kind == K::String)
          t = StaticType::of(K::String);
        else if (l->type.kind == K::Int && r->type.kind == K::Int)
          t = StaticType::of(K::Int);
        else if ((l->type.kind == K::Int || l->type.kind == K::Real) &&
                 (r->type.kind == K::Int || r->type.kind == K::Real))
          t = StaticType::of(K::Real);
        e = make(Op::Arith, n, t);
      }
    }
    e->binary = n.binary;
    e->args.push_back(std::move(l));
    e->args.push_back(std::move(r));
    return e;
  }

  // A bare name: a variable, a member of the implicit self, then a class
  // (lower-case first letter: all its objects; otherwise the type).
  ExprPtr bindName(const SyntaxNode& n, const StaticType& implicit) {
    const QString lower = n.name.toLower();
    if (ctx_.variables.contains(lower)) {
      ExprPtr e = make(Op::Variable, n, StaticType::of(K::Unknown));
      e->name = lower;
      e->slot = int(ctx_.variables.indexOf(lower));
      return e;
    }
    if (implicit.kind == K::Object || implicit.kind == K::Unknown) {
      ExprPtr none;
      if (ExprPtr e = bindMember(n, none, implicit, false)) return e;
    }
    if (const OpInfo* info = findOp(n.name); info && info->arg == ArgKind::None)
      return bindOperation(n, nullptr, implicit);
    if (const ClassInfo* cls = ctx_.model->findClass(n.name)) {
      // With the object system as context, `materialGroup` is every MaterialGroup.
      if (n.name.at(0).isLower()) {
        if (ctx_.self.kind == K::Nil) {
          ExprPtr e = make(Op::Extent, n, StaticType::object(cls, true));
          e->cls = cls;
          return e;
        }
      } else {
        ExprPtr e = make(Op::TypeLiteral, n, StaticType::of(K::Type));
        e->cls = cls;
        return e;
      }
    }
    if (implicit.kind == K::Object && implicit.cls)
      fail(QStringLiteral("unknown member \"%1\" of class %2").arg(n.name, implicit.cls->name), text_,
           n.position);
    fail(QStringLiteral("unknown name \"%1\"").arg(n.name), text_, n.position);
  }

  // Member `n.name` of `receiver` (null: the implicit self of type
  // `implicit`). Null when the static type has no such member.
  ExprPtr bindMember(const SyntaxNode& n, ExprPtr& receiver, const StaticType& implicit, bool mustExist) {
    const StaticType& rt = receiver ? receiver->type : implicit;
    const MemberInfo* m = nullptr;
    if (rt.kind == K::Object && rt.cls) {
      m = rt.cls->findMember(n.name);
      if (!m) {
        // A member of a subclass: looked up on each object while evaluating,
        // objects without it give nil.
        if (const MemberInfo* sub = findInSubclasses(*rt.cls, n.name)) {
          ExprPtr e = make(Op::Member, n, typeOfMember(*sub, rt.collection));
          e->name = n.name;
          e->subclassMember = true;
          e->receiver = std::move(receiver);
          return e;
        }
        if (mustExist)
          fail(QStringLiteral("unknown member \"%1\" of class %2").arg(n.name, rt.cls->name), text_,
               n.position);
        return nullptr;
      }
    } else if (rt.kind != K::Unknown && rt.kind != K::Nil) {
      if (mustExist) fail(QStringLiteral("unknown operation \"%1\"").arg(n.name), text_, n.position);
      return nullptr;
    }
    ExprPtr e =
        make(Op::Member, n, m ? typeOfMember(*m, rt.collection) : StaticType::of(K::Unknown, rt.collection));
    e->member = m;
    e->name = n.name;
    e->receiver = std::move(receiver);
    return e;
  }

  const ClassInfo* typeArgument(const SyntaxNode& n, const SyntaxNode& arg) {
    if (arg.kind != SyntaxNode::Kind::Name)
      fail(QStringLiteral("a class name is expected in %1").arg(n.name), text_, arg.position);
    const ClassInfo* cls = ctx_.model->findClass(arg.name);
    if (!cls) fail(QStringLiteral("unknown class \"%1\"").arg(arg.name), text_, arg.position);
    return cls;
  }

  StaticType elementType(const StaticType& t) {
    StaticType e = t;
    e.collection = false;
    return e;
  }

  // `receiver.name(args)`, `receiver->name(args)` or `name(args)` on the
  // implicit self (receiver null).
  ExprPtr bindOperation(const SyntaxNode& n, ExprPtr receiver, const StaticType& implicit) {
    const OpInfo* info = findOp(n.name);
    const bool arrow = n.kind == SyntaxNode::Kind::Arrow;
    // A member wins over an operation of the same name on objects.
    if (!arrow && !n.hasParens && n.kind != SyntaxNode::Kind::Call) {
      const StaticType& rt = receiver ? receiver->type : implicit;
      const bool objectLike = rt.kind == K::Object || (rt.kind == K::Unknown && !info);
      if (objectLike || !info) {
        if (n.name.compare(QLatin1String("allInstances"), Qt::CaseInsensitive) == 0 && receiver &&
            receiver->op == Op::TypeLiteral) {
          ExprPtr e = make(Op::Extent, n, StaticType::object(receiver->cls, true));
          e->cls = receiver->cls;
          return e;
        }
        if (ExprPtr e = bindMember(n, receiver, implicit, !info)) return e;
      }
    }
    if (!info) fail(QStringLiteral("unknown operation \"%1\"").arg(n.name), text_, n.position);
    if (int(n.args.size()) != info->argCount)
      fail(QStringLiteral("%1 takes %2 argument(s)").arg(n.name).arg(info->argCount), text_, n.position);

    const StaticType rt = receiver ? receiver->type : implicit;
    const StaticType elem = elementType(rt);
    ExprPtr e = make(info->op, n, StaticType::of(K::Unknown));
    e->receiver = std::move(receiver);
    for (const auto& a : n.args) {
      switch (info->arg) {
        case ArgKind::Type:
          e->cls = typeArgument(n, *a);
          break;
        case ArgKind::Iterator:
          e->args.push_back(bindNode(*a, elem));
          break;
        default:
          e->args.push_back(bindNode(*a, implicit));
          break;
      }
    }
    const bool coll = rt.collection;
    switch (info->op) {
      case Op::Select:
      case Op::OrderBy:
      case Op::AsSet:
      case Op::AsSequence:
        e->type = rt;
        e->type.collection = true;
        break;
      case Op::Union:
      case Op::Intersection:
      case Op::Difference:
        e->type = info->op == Op::Union ? unify(rt, e->args[0]->type) : rt;
        e->type.collection = true;
        break;
      case Op::First:
        e->type = elem;
        break;
      case Op::Size:
        e->type = StaticType::of(K::Int);
        break;
      case Op::Exists:
      case Op::ForAll:
      case Op::IsEmpty:
      case Op::NotEmpty:
      case Op::Includes:
        e->type = StaticType::of(K::Bool);
        break;
      case Op::FilterOnType:
        e->type = StaticType::object(e->cls, true);
        break;
      case Op::OclAsType:
        e->type = StaticType::object(e->cls, coll);
        break;
      case Op::OclIsTypeOf:
      case Op::OclIsKindOf:
      case Op::RegExpMatch:
      case Op::SqlLike:
        e->type = StaticType::of(K::Bool, coll);
        break;
      case Op::OclType:
        e->type = StaticType::of(K::Type, coll);
        break;
      default:
        e->type = StaticType::of(K::String, coll);
        break;
    }
    return e;
  }

  const BindContext& ctx_;
  QStringView text_;
};

struct CacheKey {
  quint64 model;  // ModelInfo::serial()
  const ClassInfo* cls;
  int kind;  // StaticType::Kind of the context
  bool collection;
  QString text;
  QString variables;
  bool operator==(const CacheKey& o) const {
    return model == o.model && cls == o.cls && kind == o.kind && collection == o.collection &&
           text == o.text && variables == o.variables;
  }
};

size_t qHash(const CacheKey& k, size_t seed = 0) {
  return qHashMulti(seed, k.model, k.cls, k.kind, k.collection, k.text, k.variables);
}

// One cache per thread: the object framework is single-threaded, but a
// worker thread may run an object system of its own. The caches go with
// this code, so a plug-in built on it and loaded again finds none of the
// last load's expressions, whose models are gone (see PerThread).
using Cache = QHash<CacheKey, std::shared_ptr<const Bound>>;
Cache& cache() {
  static veltrano::PerThread<Cache> storage;
  return storage.local();
}

}  // namespace

std::unique_ptr<Expr> bind(const SyntaxNode& tree, const BindContext& context, QStringView text) {
  return Binder(context, text).bindTop(tree);
}

std::shared_ptr<const Bound> boundText(const ModelInfo& model, const StaticType& self, QStringView text,
                                       const Variables* variables) {
  QStringList names = variables ? variables->names() : QStringList();
  names.sort();
  CacheKey key{model.serial(), self.cls, int(self.kind), self.collection, text.toString(), names.join(u',')};
  auto& c = cache();
  auto it = c.constFind(key);
  if (it != c.constEnd()) return *it;
  auto tree = parse(text);
  BindContext ctx{&model, self, names};
  auto b = std::make_shared<Bound>();
  b->text = key.text;
  b->root = bind(*tree, ctx, text);
  b->variables = names;
  // The texts come from the program, so the set stays small; a bound keeps
  // it from growing without end when texts carry values.
  if (c.size() > 20000) c.clear();
  c.insert(key, b);
  return b;
}

void forgetModel(const ModelInfo& model) {
  auto& c = cache();
  for (auto it = c.begin(); it != c.end();)
    it = it.key().model == model.serial() ? c.erase(it) : std::next(it);
}

}  // namespace bo::ocl

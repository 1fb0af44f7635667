#pragma once
// Bound form of an OCL text: names resolved against a model for one context
// class, operations looked up, static types inferred where they are known.
// The evaluator walks this tree.
#include <QRegularExpression>
#include <QString>
#include <memory>
#include <vector>

#include "platform/objsys/Meta.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/ocl/OclSyntax.h"

namespace bo::ocl {

// Static type of a subexpression. Unknown types (variables, mixed branches)
// are checked while evaluating instead.
struct StaticType {
  enum class Kind { Unknown, Nil, Bool, Int, Real, String, Blob, Object, Type };
  Kind kind = Kind::Unknown;
  const ClassInfo* cls = nullptr;  // Object: the declared class
  bool collection = false;

  static StaticType of(Kind k, bool coll = false) { return StaticType{k, nullptr, coll}; }
  static StaticType object(const ClassInfo* c, bool coll) { return StaticType{Kind::Object, c, coll}; }
};

enum class Op : unsigned char {
  Literal,
  Nil,
  Self,
  Variable,
  Extent,
  TypeLiteral,
  Member,
  If,
  And,
  Or,
  Not,
  Neg,
  Compare,
  Arith,
  // collection operations
  Select,
  Exists,
  ForAll,
  OrderBy,
  Union,
  Intersection,
  Difference,
  AsSet,
  AsSequence,
  First,
  Size,
  IsEmpty,
  NotEmpty,
  Includes,
  FilterOnType,
  // element operations (applied to each element of a collection)
  OclIsTypeOf,
  OclIsKindOf,
  OclAsType,
  OclType,
  AsString,
  TypeName,
  ToUpper,
  SubString,
  Concat,
  RegExpMatch,
  SqlLike,
};

struct Expr {
  Op op = Op::Nil;
  int position = 0;
  StaticType type;
  std::unique_ptr<Expr> receiver;  // null: the implicit self
  std::vector<std::unique_ptr<Expr>> args;
  QVariant literal;
  QString name;                        // Variable: lower-case name; Member: name as written
  const MemberInfo* member = nullptr;  // Member: null when resolved while evaluating
  const ClassInfo* cls = nullptr;      // Extent, TypeLiteral, type arguments
  BinaryOp binary = BinaryOp::Eq;      // Compare and Arith
  bool subclassMember = false;         // Member: declared by subclasses of the static class only
  int slot = -1;                       // Variable: its place in Bound::variables

  // Member looked up while evaluating (receiver of unknown static type).
  mutable const ClassInfo* lastClass = nullptr;
  mutable const MemberInfo* lastMember = nullptr;
  // Compiled pattern of regExpMatch / sqlLikeCaseInsensitive, for the last text.
  mutable QString lastPattern;
  mutable QRegularExpression regex;
};

// A bound text with what the evaluator needs to report errors.
struct Bound {
  QString text;
  std::unique_ptr<Expr> root;
  QStringList variables;  // lower-case names, by slot: looked up once per evaluation
};

struct BindContext {
  const ModelInfo* model = nullptr;
  StaticType self;        // Nil when the object system is the context
  QStringList variables;  // lower-case names
};

// Resolves `tree` for `context`; throws OclError for unknown names.
std::unique_ptr<Expr> bind(const SyntaxNode& tree, const BindContext& context, QStringView text);

// Parses and binds through the cache keyed by the context class, the kind of
// context and the text (plus the names of the variables given).
std::shared_ptr<const Bound> boundText(const ModelInfo& model, const StaticType& self, QStringView text,
                                       const Variables* variables);

}  // namespace bo::ocl

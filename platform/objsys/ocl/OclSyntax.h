#pragma once
// Syntax tree of an OCL text and the parser that builds it. The tree keeps
// names as written; the binder (OclBinder) resolves them against a model.
#include <QString>
#include <QStringView>
#include <QVariant>
#include <memory>
#include <vector>

namespace bo::ocl {

enum class BinaryOp { Or, And, Eq, Ne, Lt, Gt, Le, Ge, Add, Sub, Mul, Div };
enum class UnaryOp { Not, Minus };

struct SyntaxNode {
  enum class Kind {
    Literal,  // literal: Int, Double, String or Bool
    Nil,
    Self,
    Name,   // a bare name: variable, member of the implicit self, or class
    Dot,    // receiver.name or receiver.name(args)
    Arrow,  // receiver->name or receiver->name(args)
    Call,   // name(args) with no receiver: implicit self
    Binary,
    Unary,
    If,  // args: condition, then, else
  };
  Kind kind = Kind::Nil;
  int position = 0;  // offset in the text, 0-based
  QString name;
  QVariant literal;
  bool hasParens = false;  // name(...) even when empty
  BinaryOp binary = BinaryOp::Eq;
  UnaryOp unary = UnaryOp::Not;
  std::unique_ptr<SyntaxNode> receiver;
  std::vector<std::unique_ptr<SyntaxNode>> args;
};

// Raises OclError with a message naming the text and the (1-based) position.
[[noreturn]] void fail(const QString& what, QStringView text, int position);

// Parses `text`; throws OclError naming the text and the position of the fault.
std::unique_ptr<SyntaxNode> parse(QStringView text);

// Writes the tree back as a fully parenthesised text (used by tests and
// error messages).
QString dump(const SyntaxNode& node);

}  // namespace bo::ocl

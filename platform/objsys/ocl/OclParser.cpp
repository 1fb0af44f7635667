#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/ocl/OclSyntax.h"

namespace bo::ocl {

QString errorMessage(const QString& what, QStringView text, int position) {
  return QStringLiteral("OCL error at position %1: %2 in \"%3\"")
      .arg(position + 1)
      .arg(what, text.toString());
}

[[noreturn]] void fail(const QString& what, QStringView text, int position) {
  throw OclError(errorMessage(what, text, position), text.toString(), position);
}

namespace {

enum class Tok {
  End,
  Ident,
  Int,
  Real,
  String,
  LParen,
  RParen,
  Comma,
  Dot,
  Arrow,
  Eq,
  Ne,
  Lt,
  Gt,
  Le,
  Ge,
  Plus,
  Minus,
  Star,
  Slash,
};

struct Token {
  Tok kind = Tok::End;
  int position = 0;
  QString text;  // identifier or string value
  QVariant number;
};

class Lexer {
 public:
  explicit Lexer(QStringView text) : text_(text) {}

  Token next() {
    skipBlanks();
    Token t;
    t.position = pos_;
    if (pos_ >= text_.size()) return t;
    const QChar c = text_[pos_];
    if (c.isLetter() || c == u'_') {
      const int start = pos_;
      while (pos_ < text_.size() && (text_[pos_].isLetterOrNumber() || text_[pos_] == u'_')) ++pos_;
      t.kind = Tok::Ident;
      t.text = text_.mid(start, pos_ - start).toString();
      return t;
    }
    if (c.isDigit()) return number(t);
    if (c == u'\'') return string(t);
    ++pos_;
    switch (c.unicode()) {
      case '(':
        t.kind = Tok::LParen;
        return t;
      case ')':
        t.kind = Tok::RParen;
        return t;
      case ',':
        t.kind = Tok::Comma;
        return t;
      case '.':
        t.kind = Tok::Dot;
        return t;
      case '+':
        t.kind = Tok::Plus;
        return t;
      case '*':
        t.kind = Tok::Star;
        return t;
      case '/':
        t.kind = Tok::Slash;
        return t;
      case '=':
        t.kind = Tok::Eq;
        return t;
      case '-':
        if (peek(u'>')) {
          ++pos_;
          t.kind = Tok::Arrow;
        } else {
          t.kind = Tok::Minus;
        }
        return t;
      case '<':
        if (peek(u'>')) {
          ++pos_;
          t.kind = Tok::Ne;
        } else if (peek(u'=')) {
          ++pos_;
          t.kind = Tok::Le;
        } else {
          t.kind = Tok::Lt;
        }
        return t;
      case '>':
        if (peek(u'=')) {
          ++pos_;
          t.kind = Tok::Ge;
        } else {
          t.kind = Tok::Gt;
        }
        return t;
      default:
        fail(QStringLiteral("unexpected character '%1'").arg(c), text_, t.position);
    }
  }

 private:
  bool peek(char16_t c) const { return pos_ < text_.size() && text_[pos_] == c; }

  void skipBlanks() {
    while (pos_ < text_.size() && text_[pos_].isSpace()) ++pos_;
  }

  Token number(Token& t) {
    const int start = pos_;
    while (pos_ < text_.size() && text_[pos_].isDigit()) ++pos_;
    bool real = false;
    // A dot makes a real only when a digit follows; "1.x" stays navigation.
    if (pos_ + 1 < text_.size() && text_[pos_] == u'.' && text_[pos_ + 1].isDigit()) {
      real = true;
      ++pos_;
      while (pos_ < text_.size() && text_[pos_].isDigit()) ++pos_;
    }
    if (pos_ < text_.size() && (text_[pos_] == u'e' || text_[pos_] == u'E')) {
      int p = pos_ + 1;
      if (p < text_.size() && (text_[p] == u'+' || text_[p] == u'-')) ++p;
      if (p < text_.size() && text_[p].isDigit()) {
        real = true;
        pos_ = p;
        while (pos_ < text_.size() && text_[pos_].isDigit()) ++pos_;
      }
    }
    const QStringView digits = text_.mid(start, pos_ - start);
    bool ok = false;
    if (real) {
      t.kind = Tok::Real;
      t.number = digits.toDouble(&ok);
    } else {
      t.kind = Tok::Int;
      const qlonglong v = digits.toLongLong(&ok);
      t.number = (v >= INT_MIN && v <= INT_MAX) ? QVariant(int(v)) : QVariant(v);
    }
    if (!ok) fail(QStringLiteral("bad number"), text_, start);
    return t;
  }

  // A quote inside a literal is written twice.
  Token string(Token& t) {
    ++pos_;
    QString value;
    for (;;) {
      if (pos_ >= text_.size()) fail(QStringLiteral("string literal not closed"), text_, t.position);
      const QChar c = text_[pos_++];
      if (c == u'\'') {
        if (peek(u'\'')) {
          value += u'\'';
          ++pos_;
          continue;
        }
        break;
      }
      value += c;
    }
    t.kind = Tok::String;
    t.text = value;
    return t;
  }

  QStringView text_;
  int pos_ = 0;
};

bool isKeyword(const Token& t, const char* word) {
  return t.kind == Tok::Ident && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool isReserved(const Token& t) {
  static const char* const words[] = {"and", "or", "not", "if", "then", "else", "endif"};
  for (const char* w : words)
    if (isKeyword(t, w)) return true;
  return false;
}

using NodePtr = std::unique_ptr<SyntaxNode>;

NodePtr makeNode(SyntaxNode::Kind kind, int position) {
  auto n = std::make_unique<SyntaxNode>();
  n->kind = kind;
  n->position = position;
  return n;
}

class Parser {
 public:
  explicit Parser(QStringView text) : text_(text), lexer_(text) { advance(); }

  NodePtr parseAll() {
    if (tok_.kind == Tok::End) fail(QStringLiteral("empty expression"), text_, 0);
    NodePtr n = expression();
    if (tok_.kind != Tok::End) unexpected();
    return n;
  }

 private:
  void advance() { tok_ = lexer_.next(); }

  [[noreturn]] void unexpected() {
    if (tok_.kind == Tok::End) fail(QStringLiteral("unexpected end of text"), text_, tok_.position);
    const int end = std::min<int>(text_.size(), tok_.position + 12);
    fail(QStringLiteral("unexpected \"%1\"").arg(text_.mid(tok_.position, end - tok_.position).toString()),
         text_, tok_.position);
  }

  void expect(Tok kind) {
    if (tok_.kind != kind) unexpected();
    advance();
  }

  void expectKeyword(const char* word) {
    if (!isKeyword(tok_, word)) unexpected();
    advance();
  }

  NodePtr binary(BinaryOp op, NodePtr left, NodePtr right, int position) {
    NodePtr n = makeNode(SyntaxNode::Kind::Binary, position);
    n->binary = op;
    n->args.push_back(std::move(left));
    n->args.push_back(std::move(right));
    return n;
  }

  NodePtr expression() { return orExpr(); }

  NodePtr orExpr() {
    NodePtr left = andExpr();
    while (isKeyword(tok_, "or")) {
      const int p = tok_.position;
      advance();
      left = binary(BinaryOp::Or, std::move(left), andExpr(), p);
    }
    return left;
  }

  NodePtr andExpr() {
    NodePtr left = comparison();
    while (isKeyword(tok_, "and")) {
      const int p = tok_.position;
      advance();
      left = binary(BinaryOp::And, std::move(left), comparison(), p);
    }
    return left;
  }

  NodePtr comparison() {
    NodePtr left = additive();
    BinaryOp op;
    switch (tok_.kind) {
      case Tok::Eq:
        op = BinaryOp::Eq;
        break;
      case Tok::Ne:
        op = BinaryOp::Ne;
        break;
      case Tok::Lt:
        op = BinaryOp::Lt;
        break;
      case Tok::Gt:
        op = BinaryOp::Gt;
        break;
      case Tok::Le:
        op = BinaryOp::Le;
        break;
      case Tok::Ge:
        op = BinaryOp::Ge;
        break;
      default:
        return left;
    }
    const int p = tok_.position;
    advance();
    return binary(op, std::move(left), additive(), p);
  }

  NodePtr additive() {
    NodePtr left = multiplicative();
    while (tok_.kind == Tok::Plus || tok_.kind == Tok::Minus) {
      const BinaryOp op = tok_.kind == Tok::Plus ? BinaryOp::Add : BinaryOp::Sub;
      const int p = tok_.position;
      advance();
      left = binary(op, std::move(left), multiplicative(), p);
    }
    return left;
  }

  NodePtr multiplicative() {
    NodePtr left = unary();
    while (tok_.kind == Tok::Star || tok_.kind == Tok::Slash) {
      const BinaryOp op = tok_.kind == Tok::Star ? BinaryOp::Mul : BinaryOp::Div;
      const int p = tok_.position;
      advance();
      left = binary(op, std::move(left), unary(), p);
    }
    return left;
  }

  NodePtr unary() {
    if (isKeyword(tok_, "not") || tok_.kind == Tok::Minus) {
      NodePtr n = makeNode(SyntaxNode::Kind::Unary, tok_.position);
      n->unary = tok_.kind == Tok::Minus ? UnaryOp::Minus : UnaryOp::Not;
      advance();
      n->args.push_back(unary());
      return n;
    }
    return postfix();
  }

  NodePtr postfix() {
    NodePtr n = primary();
    for (;;) {
      if (tok_.kind != Tok::Dot && tok_.kind != Tok::Arrow) return n;
      const bool arrow = tok_.kind == Tok::Arrow;
      const int p = tok_.position;
      advance();
      if (tok_.kind != Tok::Ident || isReserved(tok_)) unexpected();
      NodePtr m = makeNode(arrow ? SyntaxNode::Kind::Arrow : SyntaxNode::Kind::Dot, tok_.position);
      (void)p;
      m->name = tok_.text;
      advance();
      m->receiver = std::move(n);
      if (tok_.kind == Tok::LParen) arguments(*m);
      n = std::move(m);
    }
  }

  void arguments(SyntaxNode& n) {
    n.hasParens = true;
    advance();
    if (tok_.kind == Tok::RParen) {
      advance();
      return;
    }
    for (;;) {
      n.args.push_back(expression());
      if (tok_.kind == Tok::Comma) {
        advance();
        continue;
      }
      expect(Tok::RParen);
      return;
    }
  }

  NodePtr primary() {
    const int p = tok_.position;
    switch (tok_.kind) {
      case Tok::Int:
      case Tok::Real: {
        NodePtr n = makeNode(SyntaxNode::Kind::Literal, p);
        n->literal = tok_.number;
        advance();
        return n;
      }
      case Tok::String: {
        NodePtr n = makeNode(SyntaxNode::Kind::Literal, p);
        n->literal = tok_.text;
        advance();
        return n;
      }
      case Tok::LParen: {
        advance();
        NodePtr n = expression();
        expect(Tok::RParen);
        return n;
      }
      case Tok::Ident:
        break;
      default:
        unexpected();
    }
    if (isKeyword(tok_, "if")) {
      NodePtr n = makeNode(SyntaxNode::Kind::If, p);
      advance();
      n->args.push_back(expression());
      expectKeyword("then");
      n->args.push_back(expression());
      expectKeyword("else");
      n->args.push_back(expression());
      expectKeyword("endif");
      return n;
    }
    if (isReserved(tok_)) unexpected();
    if (isKeyword(tok_, "nil")) {
      advance();
      return makeNode(SyntaxNode::Kind::Nil, p);
    }
    if (isKeyword(tok_, "self")) {
      advance();
      return makeNode(SyntaxNode::Kind::Self, p);
    }
    if (isKeyword(tok_, "true") || isKeyword(tok_, "false")) {
      NodePtr n = makeNode(SyntaxNode::Kind::Literal, p);
      n->literal = isKeyword(tok_, "true");
      advance();
      return n;
    }
    NodePtr n = makeNode(SyntaxNode::Kind::Name, p);
    n->name = tok_.text;
    advance();
    if (tok_.kind == Tok::LParen) {
      n->kind = SyntaxNode::Kind::Call;
      arguments(*n);
    }
    return n;
  }

  QStringView text_;
  Lexer lexer_;
  Token tok_;
};

const char* binaryText(BinaryOp op) {
  switch (op) {
    case BinaryOp::Or:
      return " or ";
    case BinaryOp::And:
      return " and ";
    case BinaryOp::Eq:
      return "=";
    case BinaryOp::Ne:
      return "<>";
    case BinaryOp::Lt:
      return "<";
    case BinaryOp::Gt:
      return ">";
    case BinaryOp::Le:
      return "<=";
    case BinaryOp::Ge:
      return ">=";
    case BinaryOp::Add:
      return "+";
    case BinaryOp::Sub:
      return "-";
    case BinaryOp::Mul:
      return "*";
    case BinaryOp::Div:
      return "/";
  }
  return "?";
}

QString dumpArgs(const SyntaxNode& n) {
  if (!n.hasParens) return {};
  QStringList parts;
  for (const auto& a : n.args) parts << dump(*a);
  return u'(' + parts.join(u',') + u')';
}

}  // namespace

std::unique_ptr<SyntaxNode> parse(QStringView text) { return Parser(text).parseAll(); }

QString dump(const SyntaxNode& n) {
  using K = SyntaxNode::Kind;
  switch (n.kind) {
    case K::Literal:
      if (n.literal.typeId() == QMetaType::QString)
        return u'\'' + n.literal.toString().replace(u'\'', QStringLiteral("''")) + u'\'';
      if (n.literal.typeId() == QMetaType::Bool) return n.literal.toBool() ? "true" : "false";
      return n.literal.toString();
    case K::Nil:
      return QStringLiteral("nil");
    case K::Self:
      return QStringLiteral("self");
    case K::Name:
      return n.name;
    case K::Call:
      return n.name + dumpArgs(n);
    case K::Dot:
      return dump(*n.receiver) + u'.' + n.name + dumpArgs(n);
    case K::Arrow:
      return dump(*n.receiver) + QStringLiteral("->") + n.name + dumpArgs(n);
    case K::Binary:
      return u'(' + dump(*n.args[0]) + QLatin1String(binaryText(n.binary)) + dump(*n.args[1]) + u')';
    case K::Unary:
      return (n.unary == UnaryOp::Not ? QStringLiteral("(not ") : QStringLiteral("(-")) + dump(*n.args[0]) +
             u')';
    case K::If:
      return QStringLiteral("if %1 then %2 else %3 endif")
          .arg(dump(*n.args[0]), dump(*n.args[1]), dump(*n.args[2]));
  }
  return {};
}

}  // namespace bo::ocl

#include "core/CalcExpress.h"

#include "core/Messages.h"

#include <QHash>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <numbers>

namespace core {
namespace {

// Limits that keep the parser and the evaluation off the end of the stack.
constexpr int kMaxNesting = 200;
constexpr int kMaxTreeHeight = 5000;

struct ParseFail {
  QString reason;
};
struct CalcFail {};

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

bool isWordChar(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == '<' || u == '=' || u == '>' ||
         (u >= 0x0410 && u <= 0x044F);  // the Cyrillic letters А..я
}

QString lowerLatin(const QString& text) {
  QString out = text;
  for (QChar& c : out)
    if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + 32);
  return out;
}

int wordKind(const QString& w) {
  static const QHash<QString, int> words = {{"cos", TCalcExpress::Cos},
                                            {"sin", TCalcExpress::Sin},
                                            {"tg", TCalcExpress::Tg},
                                            {"ctg", TCalcExpress::Ctg},
                                            {"abs", TCalcExpress::Abs},
                                            {"sgn", TCalcExpress::Sgn},
                                            {"sign", TCalcExpress::Sgn},
                                            {"sqrt", TCalcExpress::Sqrt},
                                            {"ln", TCalcExpress::Ln},
                                            {"exp", TCalcExpress::Exp},
                                            {"arcsin", TCalcExpress::ArcSin},
                                            {"arccos", TCalcExpress::ArcCos},
                                            {"arctg", TCalcExpress::ArcTg},
                                            {"arcctg", TCalcExpress::ArcCtg},
                                            {"sh", TCalcExpress::Sh},
                                            {"ch", TCalcExpress::Ch},
                                            {"th", TCalcExpress::Th},
                                            {"cth", TCalcExpress::Cth},
                                            {"heaviside", TCalcExpress::Heaviside},
                                            {"h", TCalcExpress::Heaviside},
                                            {QStringLiteral("и"), TCalcExpress::And},
                                            {QStringLiteral("И"), TCalcExpress::And},
                                            {QStringLiteral("или"), TCalcExpress::Or},
                                            {QStringLiteral("ИЛИ"), TCalcExpress::Or},
                                            {"mod", TCalcExpress::Mod},
                                            {"div", TCalcExpress::Div},
                                            {"<=", TCalcExpress::LessEqual},
                                            {">=", TCalcExpress::GreaterEqual},
                                            {"<>", TCalcExpress::NotEqual},
                                            {"<", TCalcExpress::Less},
                                            {">", TCalcExpress::Greater},
                                            {"=", TCalcExpress::Equal}};
  return words.value(w, TCalcExpress::Variable);
}

bool isFunction(int k) { return k >= TCalcExpress::Cos && k <= 30; }
bool isComparison(int k) { return k >= TCalcExpress::LessEqual && k <= TCalcExpress::Equal; }
bool isTermOperator(int k) {
  return k == TCalcExpress::Times || k == TCalcExpress::Divide ||
         (k >= TCalcExpress::And && k <= TCalcExpress::Equal);
}

using Node = TCalcExpress::Node;
using NodePtr = std::unique_ptr<Node>;

}  // namespace

struct TCalcExpress::Parser {
  const QString& s;
  const QStringList& vars;
  QChar sep;
  qsizetype pos = 0;
  int token = End;
  int previous = End;
  QString text;
  double value = 0;
  bool bad = false;
  int variableIndex = -1;
  int depth = 0;
  int nesting = 0;

  [[noreturn]] static void fail(const QString& reason) { throw ParseFail{reason}; }

  void readDigits() {
    while (pos < s.size() && isDigit(s[pos])) ++pos;
  }

  void next() {
    while (pos < s.size() && s[pos] == QLatin1Char(' ')) ++pos;
    previous = token;
    text.clear();
    if (pos >= s.size()) {
      token = End;
      return;
    }
    const QChar c = s[pos];
    switch (c.unicode()) {
      case '(':
        token = Open;
        ++pos;
        return;
      case ')':
        token = Close;
        ++pos;
        return;
      case '+':
        token = Plus;
        ++pos;
        return;
      case '*':
        token = Times;
        ++pos;
        return;
      case '/':
        token = Divide;
        ++pos;
        return;
      case '^':
        token = Power;
        ++pos;
        return;
      case '-':
        if (!(pos + 1 < s.size() && isDigit(s[pos + 1]) && (previous == End || previous == Open))) {
          token = Minus;
          ++pos;
          return;
        }
        break;
      default:
        break;
    }
    if (c == QLatin1Char('-') || isDigit(c)) return readNumber();
    if (isWordChar(c)) return readWord();
    fail(QStringLiteral("Недопустимый символ \"%1\"").arg(c));
  }

  void readNumber() {
    const qsizetype start = pos;
    if (s[pos] == QLatin1Char('-')) ++pos;
    readDigits();
    if (pos < s.size() && s[pos] == sep) {
      ++pos;
      if (pos >= s.size() || !isDigit(s[pos])) fail(Msg(rs::BadNumber));
      readDigits();
    }
    if (pos < s.size() && (s[pos] == QLatin1Char('e') || s[pos] == QLatin1Char('E'))) {
      ++pos;
      if (pos < s.size() && (s[pos] == QLatin1Char('+') || s[pos] == QLatin1Char('-'))) ++pos;
      if (pos >= s.size() || !isDigit(s[pos])) fail(Msg(rs::BadNumber));
      readDigits();
    }
    text = s.mid(start, pos - start);
    QByteArray ascii = text.toLatin1();
    if (sep != QLatin1Char('.')) ascii.replace(char(sep.toLatin1()), '.');
    const auto [end, ec] = std::from_chars(ascii.constData(), ascii.constData() + ascii.size(), value);
    bad = ec != std::errc() || end != ascii.constData() + ascii.size();
    token = Number;
  }

  void readWord() {
    const qsizetype start = pos;
    while (pos < s.size() && isWordChar(s[pos])) ++pos;
    text = s.mid(start, pos - start);
    token = wordKind(text);
    if (token != Variable) return;
    qsizetype index = -1;
    for (qsizetype i = 0; i < vars.size(); ++i)
      if (vars[i].compare(text, Qt::CaseInsensitive) == 0) {
        index = i;
        break;
      }
    if (index < 0) fail(QStringLiteral("Неизвестная переменная \"%1\"").arg(text));
    text = QString::number(index);
    variableIndex = int(index);
  }

  NodePtr make(int kind, NodePtr left, NodePtr right = nullptr) {
    auto n = std::make_unique<Node>();
    n->Kind = kind;
    n->Height = 1 + std::max(left ? left->Height : 0, right ? right->Height : 0);
    if (n->Height > kMaxTreeHeight) fail(QStringLiteral("Слишком длинная формула"));
    n->Left = std::move(left);
    n->Right = std::move(right);
    return n;
  }

  NodePtr leaf() {
    auto n = std::make_unique<Node>();
    n->Kind = token;
    n->Text = text;
    if (token == Number) {
      n->Value = value;
      n->BadNumber = bad;
    } else if (token == Variable) {
      n->Index = variableIndex;
    }
    next();
    return n;
  }

  NodePtr expression() {
    NodePtr left = term();
    while (token == Plus || token == Minus) {
      const int op = token;
      next();
      left = make(op, std::move(left), term());
    }
    if (token == End) return left;
    if (token == Close) {
      --depth;
      return left;
    }
    fail(QStringLiteral("Ожидается оператор"));
  }

  NodePtr term() {
    bool negate = false;
    if ((previous == End || previous == Open) && (token == Plus || token == Minus)) {
      negate = token == Minus;
      next();
    }
    NodePtr left = factor();
    while (isTermOperator(token)) {
      const int op = token;
      next();
      left = make(op, std::move(left), factor());
    }
    if (negate) left = make(Negate, std::move(left));
    return left;
  }

  NodePtr factor() {
    if (++nesting > kMaxNesting) fail(QStringLiteral("Слишком глубокая формула"));
    NodePtr node;
    if (token == Open) {
      ++depth;
      next();
      node = expression();
      if (token == Close) next();
    } else if (token == Number || token == Variable) {
      node = leaf();
    } else if (isFunction(token)) {
      const int f = token;
      const QString name = text;
      next();
      if (token != Open) fail(QStringLiteral("Ожидается \"(\""));
      ++depth;
      next();
      node = make(f, expression());
      node->Text = name;
      if (token == Close) next();
    } else {
      fail(QStringLiteral("Ожидается операнд"));
    }
    while (token == Power) {
      next();
      NodePtr exponent;
      if (token == Open) {
        next();
        if (token != Number && token != Variable) fail(QStringLiteral("Ожидается показатель степени"));
        exponent = leaf();
        if (token != Close) fail(QStringLiteral("Ожидается \")\""));
        next();
      } else if (token == Number || token == Variable) {
        exponent = leaf();
      } else {
        fail(QStringLiteral("Ожидается показатель степени"));
      }
      node = make(Power, std::move(node), std::move(exponent));
    }
    --nesting;
    return node;
  }
};

namespace {

double finite(double x) {
  if (!std::isfinite(x)) throw CalcFail{};
  return x;
}

int trunc32(double x) {
  const double t = std::trunc(x);
  if (!(t >= double(INT_MIN) && t <= double(INT_MAX))) throw CalcFail{};
  return int(t);
}

bool compare(int kind, double l, double r) {
  switch (kind) {
    case TCalcExpress::LessEqual:
      return l <= r;
    case TCalcExpress::GreaterEqual:
      return l >= r;
    case TCalcExpress::NotEqual:
      return l != r;
    case TCalcExpress::Less:
      return l < r;
    case TCalcExpress::Greater:
      return l > r;
    default:
      return l == r;
  }
}

// One function or sign change on a value (the tree's checks).
double unary(int k, double x) {
  switch (k) {
    case TCalcExpress::Negate:
      return -x;
    case TCalcExpress::Cos:
      return finite(std::cos(x));
    case TCalcExpress::Sin:
      return finite(std::sin(x));
    case TCalcExpress::Tg:
      return finite(std::tan(x));
    case TCalcExpress::Ctg: {
      const double t = std::tan(x);
      if (t == 0) throw CalcFail{};
      return finite(1 / t);
    }
    case TCalcExpress::Abs:
      return std::fabs(x);
    case TCalcExpress::Sgn:
      return x < 0 ? -1 : x > 0 ? 1 : 0;
    case TCalcExpress::Sqrt:
      if (x < 0) throw CalcFail{};
      return std::sqrt(x);
    case TCalcExpress::Ln:
      if (x <= 0) throw CalcFail{};
      return finite(std::log(x));
    case TCalcExpress::Exp:
      return finite(std::exp(x));
    case TCalcExpress::ArcSin:
      if (x < -1 || x > 1) throw CalcFail{};
      return std::asin(x);
    case TCalcExpress::ArcCos:
      if (x < -1 || x > 1) throw CalcFail{};
      return std::acos(x);
    case TCalcExpress::ArcTg:
      return std::atan(x);
    case TCalcExpress::ArcCtg:
      return std::numbers::pi / 2 - std::atan(x);
    case TCalcExpress::Heaviside:
      return x >= 0 ? 1 : 0;
    default:
      break;
  }
  const double ep = finite(std::exp(x)), em = finite(std::exp(-x));
  switch (k) {
    case TCalcExpress::Sh:
      return finite((ep - em) / 2);
    case TCalcExpress::Ch:
      return finite((ep + em) / 2);
    case TCalcExpress::Th:
      return finite((ep - em) / (ep + em));
    case TCalcExpress::Cth:
      if (ep - em == 0) throw CalcFail{};
      return finite((ep + em) / (ep - em));
    default:
      throw CalcFail{};  // a function code without a name
  }
}

// Arithmetic and the integer operators on two values.
double binary(int k, double a, double b) {
  switch (k) {
    case TCalcExpress::Mod:
    case TCalcExpress::Div: {
      const int x = trunc32(a);
      const int y = trunc32(b);
      if (y == 0) throw CalcFail{};
      if (y == -1) {
        if (k == TCalcExpress::Mod) return 0;
        if (x == INT_MIN) throw CalcFail{};
      }
      return k == TCalcExpress::Mod ? x % y : x / y;
    }
    case TCalcExpress::Plus:
      return finite(a + b);
    case TCalcExpress::Minus:
      return finite(a - b);
    case TCalcExpress::Times:
      return finite(a * b);
    case TCalcExpress::Divide:
      if (b == 0) throw CalcFail{};
      return finite(a / b);
    case TCalcExpress::Power:
      return finite(std::pow(a, b));
    default:
      throw CalcFail{};
  }
}

// A comparison; as a filter ("x < 10" on a value, not a truth) it gives the
// value where it holds and fails where not.
double comparison(int k, double left, double r, bool filter) {
  const int l = trunc32(left);
  const bool holds = compare(k, l, r);
  if (!filter) return holds ? 1 : 0;
  if (!holds) throw CalcFail{};
  return l;
}

bool isFilter(const Node* n) {
  const Node* lhs = n->Left.get();
  return n->Right && n->Right->Kind == TCalcExpress::Number && lhs->Kind != TCalcExpress::Number &&
         !isComparison(lhs->Kind);
}

double eval(const Node* n, const std::vector<double>& v) {
  if (!n) throw CalcFail{};
  const int k = n->Kind;
  if (k == TCalcExpress::Number) {
    if (n->BadNumber) throw CalcFail{};
    return n->Value;
  }
  if (k == TCalcExpress::Variable) {
    const size_t i = size_t(n->Index);
    if (n->Index < 0 || i >= v.size()) throw CalcFail{};
    return finite(v[i]);
  }
  if (isFunction(k) || k == TCalcExpress::Negate) return unary(k, eval(n->Left.get(), v));
  switch (k) {
    case TCalcExpress::And: {
      if (!(eval(n->Left.get(), v) > 0)) return 0;
      return eval(n->Right.get(), v) > 0 ? 1 : 0;
    }
    case TCalcExpress::Or: {
      if (eval(n->Left.get(), v) > 0) return 1;
      return eval(n->Right.get(), v) > 0 ? 1 : 0;
    }
    default:
      break;
  }
  if (isComparison(k)) {
    const double l = eval(n->Left.get(), v);
    return comparison(k, l, eval(n->Right.get(), v), isFilter(n));
  }
  const double a = eval(n->Left.get(), v);
  return binary(k, a, eval(n->Right.get(), v));
}

bool hasVariable(const Node* n) {
  if (!n) return false;
  if (n->Kind == TCalcExpress::Variable) return true;
  return hasVariable(n->Left.get()) || hasVariable(n->Right.get());
}

// The value of a part without variables, as the tree gives it each time.
std::optional<double> fold(const Node* n) {
  try {
    return eval(n, {});
  } catch (...) {
    return std::nullopt;
  }
}

// Postfix code: node kinds for numbers, variables, functions and
// operators, and these for what the tree does by its shape.
enum CodeOp : int {
  kFail = 100,     // the tree would fail here whatever the values
  kAndTest,        // left of "и": not above 0 gives 0 and jumps to Arg
  kOrTest,         // left of "или": above 0 gives 1 and jumps to Arg
  kTruth,          // right of "и"/"или": 1 above 0, else 0
  kCompare,        // comparison Arg
  kCompareFilter,  // comparison Arg used as a filter
};
// The deepest stack the code may use; a deeper formula keeps the tree walk.
constexpr int kCodeStack = 32;

void compileNode(const Node* n, std::vector<TCalcExpress::Instr>& code, int& depth, int& deepest) {
  auto push = [&](int op, int arg = 0, double value = 0) { code.push_back({op, arg, value}); };
  const int k = n ? n->Kind : int(kFail);
  if (!n || (k == TCalcExpress::Number && n->BadNumber) || (k == TCalcExpress::Variable && n->Index < 0)) {
    push(kFail);
    ++depth;
  } else if (k == TCalcExpress::Number || k == TCalcExpress::Variable) {
    push(k, n->Index, n->Value);
    ++depth;
  } else if (isFunction(k) || k == TCalcExpress::Negate) {
    compileNode(n->Left.get(), code, depth, deepest);
    push(k);
  } else if (k == TCalcExpress::And || k == TCalcExpress::Or) {
    compileNode(n->Left.get(), code, depth, deepest);
    const size_t test = code.size();
    push(k == TCalcExpress::And ? kAndTest : kOrTest);
    --depth;
    compileNode(n->Right.get(), code, depth, deepest);
    push(kTruth);
    code[test].Arg = int(code.size());
  } else {
    compileNode(n->Left.get(), code, depth, deepest);
    compileNode(n->Right.get(), code, depth, deepest);
    if (isComparison(k))
      push(isFilter(n) ? kCompareFilter : kCompare, k);
    else
      push(k);
    --depth;
  }
  deepest = std::max(deepest, depth);
}

double run(const std::vector<TCalcExpress::Instr>& code, const std::vector<double>& v) {
  double stack[kCodeStack];
  int sp = 0;
  const size_t n = code.size();
  for (size_t pc = 0; pc < n; ++pc) {
    const TCalcExpress::Instr& c = code[pc];
    switch (c.Op) {
      case TCalcExpress::Number:
        stack[sp++] = c.Value;
        break;
      case TCalcExpress::Variable:
        if (size_t(c.Arg) >= v.size()) throw CalcFail{};
        stack[sp++] = finite(v[size_t(c.Arg)]);
        break;
      case kFail:
        throw CalcFail{};
      case kAndTest:
      case kOrTest: {
        const bool above = stack[sp - 1] > 0;
        if (above == (c.Op == kOrTest)) {
          stack[sp - 1] = above ? 1 : 0;
          pc = size_t(c.Arg) - 1;
        } else {
          --sp;
        }
        break;
      }
      case kTruth:
        stack[sp - 1] = stack[sp - 1] > 0 ? 1 : 0;
        break;
      case kCompare:
      case kCompareFilter:
        --sp;
        stack[sp - 1] = comparison(c.Arg, stack[sp - 1], stack[sp], c.Op == kCompareFilter);
        break;
      default:
        if (isFunction(c.Op) || c.Op == TCalcExpress::Negate) {
          stack[sp - 1] = unary(c.Op, stack[sp - 1]);
        } else {
          --sp;
          stack[sp - 1] = binary(c.Op, stack[sp - 1], stack[sp]);
        }
        break;
    }
  }
  return stack[0];
}

}  // namespace

// The tree as postfix code, when its stack stays small.
void TCalcExpress::compileCode() {
  code_.clear();
  int depth = 0, deepest = 0;
  compileNode(tree_.get(), code_, depth, deepest);
  if (deepest > kCodeStack) code_.clear();
}

double TCalcExpress::CalcByTree(const std::vector<double>& values) const {
  if (failed_ || !tree_) return 0.0;
  try {
    const double r = eval(tree_.get(), values);
    return std::isfinite(r) ? r : std::numeric_limits<double>::quiet_NaN();
  } catch (const CalcFail&) {
    return std::numeric_limits<double>::quiet_NaN();
  } catch (const std::exception&) {
    return std::numeric_limits<double>::quiet_NaN();  // no memory for a deep tree
  }
}

// The tree as a list of steps from its one variable up to the root, when
// every node on that path is +, -, *, / or a sign change whose other side
// holds no variable (that side folded to its value once).
void TCalcExpress::compileSteps() {
  steps_.clear();
  stepsVariable_ = -1;
  std::vector<Step> upward;
  const Node* n = tree_.get();
  while (n && n->Kind != Variable) {
    if (n->Kind == Negate) {
      upward.push_back({Negate, false, 0});
      n = n->Left.get();
      continue;
    }
    if (n->Kind != Plus && n->Kind != Minus && n->Kind != Times && n->Kind != Divide) return;
    const bool inLeft = hasVariable(n->Left.get());
    if (inLeft == hasVariable(n->Right.get())) return;
    const std::optional<double> constant = fold(inLeft ? n->Right.get() : n->Left.get());
    if (!constant) return;
    upward.push_back({n->Kind, !inLeft, *constant});
    n = inLeft ? n->Left.get() : n->Right.get();
  }
  if (!n || n->Index < 0) return;
  steps_.assign(upward.rbegin(), upward.rend());
  stepsVariable_ = n->Index;
  flat_ = Flatten(steps_.data(), steps_.size());
}

TCalcExpress::FlatSteps TCalcExpress::Flatten(const Step* steps, size_t count) {
  using F = FlatSteps;
  F out;
  unsigned char ops[2] = {F::None, F::None};
  double constants[2] = {0, 0};
  size_t used = 0;
  for (size_t i = 0; i < count; ++i) {
    const Step& s = steps[i];
    if (!std::isfinite(s.Constant)) return {};
    if (s.Op == Divide && !s.ConstantLeft && s.Constant == 0) {
      out.Shape = F::Refused;
      return out;
    }
    // c / value can turn an infinite value into a finite one: it keeps its
    // checks, as does a list longer than two.
    if (used == 2 || (s.Op == Divide && s.ConstantLeft)) return {};
    if (s.Op == Minus && s.ConstantLeft) return {};  // c - value: two operations
    const bool negate = s.Op == Negate;
    ops[used] = negate || s.Op == Times ? F::Mul : s.Op == Divide ? F::Div : F::Add;
    constants[used] = negate ? -1 : s.Op == Minus ? -s.Constant : s.Constant;
    ++used;
  }
  // Each operation takes its place in (v·M + A) / D, in that order; one out
  // of that order makes a pair.
  int place = 0;
  for (size_t i = 0; i < used; ++i) {
    const int want = ops[i];  // Mul 2, Add 1, Div 3 → places 0, 1, 2
    const int at = want == F::Mul ? 0 : want == F::Add ? 1 : 2;
    if (at < place) {
      out.Shape = F::Pair;
      out.Ops[0] = ops[0];
      out.Ops[1] = ops[1];
      out.M = constants[0];
      out.A = constants[1];
      return out;
    }
    place = at + 1;
    (at == 0 ? out.M : at == 1 ? out.A : out.D) = constants[i];
  }
  out.Shape = place == 3 ? F::AffineDiv : F::Affine;
  return out;
}

double TCalcExpress::FlatSteps::runPair(double v) const {
  if (Shape != Pair) return std::numeric_limits<double>::quiet_NaN();
  const double c[2] = {M, A};
  for (int i = 0; i < 2; ++i) switch (Ops[i]) {
      case Add:
        v = v + c[i];
        break;
      case Mul:
        v = v * c[i];
        break;
      case Div:
        v = v / c[i];
        break;
      default:
        break;
    }
  return std::isfinite(v) ? v : std::numeric_limits<double>::quiet_NaN();
}

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

double RefusedNaN() { return kNaN; }

TCalcExpress::TCalcExpress() { SetFormula(QStringLiteral("0")); }
TCalcExpress::~TCalcExpress() = default;

void TCalcExpress::SetFormula(const QString& text) {
  tree_.reset();
  code_.clear();
  steps_.clear();
  flat_ = {};
  stepsVariable_ = -1;
  failed_ = false;
  reason_.clear();
  formula_ = lowerLatin(text);
  Parser p{formula_, Variables, DecimalSeparator};
  try {
    p.next();
    tree_ = p.expression();
    if (p.depth != 0) throw ParseFail{QStringLiteral("Не закрыты скобки")};
  } catch (const ParseFail& f) {
    failed_ = true;
    reason_ = f.reason;
  }
  if (failed_) throw ECalcError(Msg(rs::FormulaError));
  compileSteps();
  if (stepsVariable_ < 0) compileCode();
}

double TCalcExpress::Calc(const std::vector<double>& values) const { return TryCalc(values).value_or(0); }

std::optional<double> TCalcExpress::TryCalc(const std::vector<double>& values) const {
  const double r = CalcOrNaN(values);
  if (std::isnan(r)) return std::nullopt;
  return r;
}

double TCalcExpress::CalcOrNaN(const std::vector<double>& values) const {
  if (failed_ || !tree_) return 0.0;
  if (stepsVariable_ >= 0) {
    if (size_t(stepsVariable_) >= values.size()) return kNaN;
    if (!flat_.general()) return flat_.Run(values[size_t(stepsVariable_)]);
    return RunSteps(steps_.data(), steps_.size(), values[size_t(stepsVariable_)]);
  }
  if (code_.empty()) return CalcByTree(values);
  try {
    const double r = run(code_, values);
    return std::isfinite(r) ? r : kNaN;
  } catch (const CalcFail&) {
    return kNaN;  // division by zero, a value out of a function's domain, an overflow
  }
}

}  // namespace core

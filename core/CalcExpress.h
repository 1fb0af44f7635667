#pragma once
// Arithmetic formulas: read once into a tree, then evaluated for values of
// their variables. Evaluation never fails: any error gives 0. A formula that
// is one variable passed through arithmetic with constants (the usual unit
// formula, "param*1.8+32") is also kept as a short list of steps, evaluated
// without walking the tree, with the same operations in the same order.
#include <QChar>
#include <QString>
#include <QStringList>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/Error.h"

namespace core {

// NaN, out of line: the branch to it stays a branch, never predicted taken,
// instead of a select the compiler would put on every conversion's path.
[[gnu::cold, gnu::noinline]] double RefusedNaN();

// The value, or NaN when it is no finite number. v - v is +0 for every
// finite v and NaN for an infinite or NaN one: one subtraction and a compare,
// cheaper than testing the exponent, with the same result.
Q_ALWAYS_INLINE double FiniteOrNaN(double v) {
  const double zero = v - v;
  if (zero != zero) [[unlikely]]
    return RefusedNaN();
  return v;
}

// A formula that cannot be read ("Ошибка в формуле").
class ECalcError : public veltrano::Error {
 public:
  using veltrano::Error::Error;
};

class TCalcExpress {
 public:
  // Token and node kinds.
  enum Kind : int {
    End = 0,
    Open = 1,
    Close = 2,
    Plus = 3,
    Minus = 4,
    Times = 5,
    Divide = 6,
    Number = 7,
    Variable = 8,
    Negate = 9,
    Cos = 10,
    Sin = 11,
    Tg = 12,
    Ctg = 13,
    Abs = 14,
    Sgn = 15,
    Sqrt = 16,
    Ln = 17,
    Exp = 18,
    ArcSin = 19,
    ArcCos = 20,
    ArcTg = 21,
    ArcCtg = 22,
    Sh = 23,
    Ch = 24,
    Th = 25,
    Cth = 26,
    Heaviside = 27,
    Power = 31,
    And = 32,
    Or = 33,
    Mod = 34,
    Div = 35,
    LessEqual = 36,
    GreaterEqual = 37,
    NotEqual = 38,
    Less = 39,
    Greater = 40,
    Equal = 41,
  };

  struct Node {
    int Kind = 0;
    QString Text;            // number characters, variable index, function name
    int Index = -1;          // a variable's index, bound when read
    double Value = 0;        // a number's value
    bool BadNumber = false;  // a number too large to hold
    int Height = 1;          // levels below and with this node
    std::unique_ptr<Node> Left, Right;
  };

  TCalcExpress();
  ~TCalcExpress();

  // Variable names (compared without regard to case); index = number.
  QStringList Variables;
  // Decimal separator of numbers in formulas: this evaluator's own setting,
  // so that no process-wide locale is touched.
  QChar DecimalSeparator = QLatin1Char('.');

  // Parses the formula; throws ECalcError when it cannot be read (the
  // formula then evaluates to 0).
  void SetFormula(const QString& text);
  // The value for the given variable values; 0 on any failure.
  double Calc(const std::vector<double>& values) const;
  // The same, but nothing where the evaluation fails or gives no finite
  // number (a formula that cannot be read still gives 0).
  std::optional<double> TryCalc(const std::vector<double>& values) const;
  // The same with NaN for nothing: cheaper to hand back, for conversions
  // made by the million.
  double CalcOrNaN(const std::vector<double>& values) const;
  // CalcOrNaN by walking the tree: what the compiled forms must give.
  double CalcByTree(const std::vector<double>& values) const;

  // One instruction of the formula compiled to postfix code.
  struct Instr {
    int Op = 0;
    int Arg = 0;  // a variable's index, a comparison, a jump's target
    double Value = 0;
  };

  // One step of the list: value = value <op> constant, or constant <op>
  // value when ConstantLeft; Negate takes no constant.
  struct Step {
    int Op = 0;
    bool ConstantLeft = false;
    double Constant = 0;
  };
  // The formula as a list of steps from one variable (StepsVariable() -1:
  // it cannot be written so).
  const std::vector<Step>& Steps() const { return steps_; }
  int StepsVariable() const { return stepsVariable_; }
  // The steps run on a value, with the tree's checks: a zero divisor or a
  // result that is no finite number gives NaN.
  static double RunSteps(const Step* steps, size_t count, double v) {
    if (!std::isfinite(v)) return std::numeric_limits<double>::quiet_NaN();
    for (size_t i = 0; i < count; ++i) {
      const Step& s = steps[i];
      if (s.Op == Negate) {
        v = -v;
        continue;
      }
      const double a = s.ConstantLeft ? s.Constant : v;
      const double b = s.ConstantLeft ? v : s.Constant;
      switch (s.Op) {
        case Plus:
          v = a + b;
          break;
        case Minus:
          v = a - b;
          break;
        case Times:
          v = a * b;
          break;
        default:
          if (b == 0) return std::numeric_limits<double>::quiet_NaN();
          v = a / b;
          break;
      }
      if (!std::isfinite(v)) return std::numeric_limits<double>::quiet_NaN();
    }
    return v;
  }

  // The steps as at most two operations on the value, run straight through
  // (none can turn a value that is no finite number back into one, so one
  // check at the end does what the check after every step does). The usual
  // shapes are v·M + A and (v·M + A) / D, where an operation left out is a
  // product by 1 or a sum with -0 (both exact for every value, -0 included);
  // a minus is the sum with the negated constant and a sign change the
  // product by -1, both exact too. So the result is the steps' bit for bit.
  struct FlatSteps {
    enum Shape : unsigned char {
      Affine = 0,     // v·M + A
      AffineDiv = 1,  // (v·M + A) / D
      Pair = 2,       // Ops[0] with M, then Ops[1] with A
      Refused = 3,    // always NaN (a division by a constant zero)
      General = 4,    // cannot be written so: run the steps or the tree
    };
    enum Op : unsigned char { None = 0, Add = 1, Mul = 2, Div = 3 };
    unsigned char Shape = General;
    unsigned char Ops[2] = {None, None};
    double M = 1, A = -0.0, D = 1;

    // By the factor alone: × factor from the basic unit, ÷ factor into it.
    static FlatSteps ByFactor(int direction, double factor) {
      FlatSteps f;
      if (direction != 1 && factor == 0.0) {
        f.Shape = Refused;
      } else if (direction == 1) {
        f.Shape = Affine;
        f.M = factor;
      } else {
        f.Shape = AffineDiv;
        f.D = factor;
      }
      return f;
    }
    bool general() const { return Shape == General; }
    bool affine() const { return Shape <= AffineDiv; }
    // Only for Affine and AffineDiv.
    Q_ALWAYS_INLINE double RunAffine(double v) const {
      v = v * M + A;
      if (Shape == AffineDiv) v = v / D;
      return FiniteOrNaN(v);
    }
    // Not for General.
    double Run(double v) const { return affine() ? RunAffine(v) : runPair(v); }

   private:
    double runPair(double v) const;
  };
  // The steps so, from StepsVariable(); General when there are none.
  const FlatSteps& Flat() const { return flat_; }
  static FlatSteps Flatten(const Step* steps, size_t count);

  const QString& Formula() const { return formula_; }
  const Node* Tree() const { return tree_.get(); }
  bool Failed() const { return failed_; }
  // Why the last formula could not be read (empty when it could).
  const QString& Reason() const { return reason_; }

 private:
  struct Parser;
  void compileSteps();
  void compileCode();
  std::vector<Instr> code_;  // empty: the tree is walked
  QString formula_;
  std::vector<Step> steps_;
  FlatSteps flat_;
  int stepsVariable_ = -1;  // the variable the steps start from; -1: no list
  std::unique_ptr<Node> tree_;
  bool failed_ = false;
  QString reason_;
};

}  // namespace core

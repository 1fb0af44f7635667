#pragma once
// How a value passes between a unit of measure and the basic unit of its
// nature, the one rule of the units server and of its clients. Direction 1
// (from the basic unit): the from-basic formula (PARAM = the value) when
// there is one, else value × factor; direction 0 (into the basic unit): the
// to-basic formula, else value ÷ factor. A formula that cannot be read gives
// 0. A conversion is refused when it would divide by a zero factor or when
// its result is no finite number (an overflow, an infinite or NaN value, a
// formula that fails for the value).
#include <QString>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "core/CalcExpress.h"
#include "platform/base/Error.h"

namespace core {

class TCalcExpression;

enum class ConversionRefusal { None, ZeroFactor, NotFinite };

// A refused conversion; the message says why.
class UnitConversionError : public veltrano::Error {
 public:
  using veltrano::Error::Error;
};

struct ConversionResult {
  double value = 0;  // the result, when not refused
  double input = 0;
  ConversionRefusal refusal = ConversionRefusal::None;

  bool refused() const { return refusal != ConversionRefusal::None; }
  // The result, or NaN when refused: no number at all rather than a number
  // in the wrong unit.
  double orNaN() const { return refused() ? std::numeric_limits<double>::quiet_NaN() : value; }
  // The result; a refusal throws UnitConversionError saying why.
  double orThrow() const;
};

// By the factor alone.
inline ConversionResult ConvertByFactor(int direction, double factor, double value) {
  if (direction != 1 && factor == 0.0) return {0, value, ConversionRefusal::ZeroFactor};
  const double r = direction == 1 ? value * factor : value / factor;
  if (!std::isfinite(r)) return {0, value, ConversionRefusal::NotFinite};
  return {r, value, ConversionRefusal::None};
}

// The rule on data used once: the formula of the direction is read anew.
ConversionResult ConvertByUnitData(int direction, const QString& fromBasicFormula,
                                   const QString& toBasicFormula, double factor, double value);

// The conversion data of one unit, its formulas read once, for units whose
// values are converted many times.
class UnitConversion {
 public:
  // The basic unit: 1:1.
  UnitConversion() = default;
  UnitConversion(double factor, const QString& fromBasicFormula, const QString& toBasicFormula);

  // Neither direction has a formula.
  bool byFactor() const { return !fromBasic_ && !toBasic_; }
  double factor() const { return factor_; }
  ConversionResult convert(int direction, double value) const;
  // The result, or NaN when refused; a factor or a formula of one or two
  // operations on PARAM (the usual unit formula) runs here without a call.
  double convertOrNaN(int direction, double value) const {
    const TCalcExpress::FlatSteps& flat = Flat(direction);
    if (flat.affine()) return flat.RunAffine(value);
    if (!flat.general()) return flat.Run(value);
    return convert(direction, value).orNaN();
  }
  // The direction's conversion as flat steps; General: convert() alone.
  const TCalcExpress::FlatSteps& Flat(int direction) const { return direction == 1 ? fromFlat_ : toFlat_; }

 private:
  static TCalcExpress::FlatSteps flatOf(int direction, double factor, const TCalcExpression* formula);
  double factor_ = 1.0;
  TCalcExpress::FlatSteps fromFlat_ = TCalcExpress::FlatSteps::ByFactor(1, 1.0);
  TCalcExpress::FlatSteps toFlat_ = TCalcExpress::FlatSteps::ByFactor(0, 1.0);
  std::shared_ptr<TCalcExpression> fromBasic_, toBasic_;
  // PARAM, set for each call: no allocation per conversion.
  mutable std::vector<double> param_ = {0.0};
};

}  // namespace core

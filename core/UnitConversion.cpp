/*
 * Converts a value between a unit and its basic unit by a formula or, where the direction has
 * none, by a factor. One-off calls read the formula anew in a per-thread evaluator; a
 * UnitConversion reads it once and also derives flat steps that can bypass convert(). A refusal
 * travels as data and becomes an exception in orThrow().
 */
#include "core/UnitConversion.h"

#include "core/ValueTexts.h"
#include "platform/base/PerThread.h"

namespace core {

namespace {

// Null means "no formula" and selects the factor. An empty text must not reach SetFormula: it
// would become "PARAM ", which reads as 1:1 and hides the factor.
std::shared_ptr<TCalcExpression> parsed(const QString& formula) {
  if (formula.isEmpty()) return nullptr;
  auto e = std::make_shared<TCalcExpression>();
  e->SetFormula(formula);
  return e;
}

// The engine reports failure as NaN, which keeps it apart from a true result of 0.
ConversionResult byFormula(TCalcExpression& formula, std::vector<double>& param, double value) {
  param[0] = value;
  const double r = formula.Engine().CalcOrNaN(param);
  if (std::isnan(r)) return {0, value, ConversionRefusal::NotFinite};
  return {r, value, ConversionRefusal::None};
}

// One per thread, held as the object framework holds its caches (see
// PerThread): a plug-in built on this may be unloaded and loaded again.
struct FormulaScratch {
  TCalcExpression evaluator;
  std::vector<double> param{0.0};
};

FormulaScratch& scratch() {
  static veltrano::PerThread<FormulaScratch> storage;
  return storage.local();
}

}  // namespace

double ConversionResult::orThrow() const {
  switch (refusal) {
    case ConversionRefusal::None:
      return value;
    case ConversionRefusal::ZeroFactor:
      throw UnitConversionError("Деление на ноль: множитель единицы измерения равен нулю");
    case ConversionRefusal::NotFinite:
      break;
  }
  throw UnitConversionError(QString("Пересчёт значения %1 не даёт конечного числа").arg(input));
}

ConversionResult ConvertByUnitData(int direction, const QString& fromBasicFormula,
                                   const QString& toBasicFormula, double factor, double value) {
  const QString& formula = direction == 1 ? fromBasicFormula : toBasicFormula;
  if (formula.isEmpty()) return ConvertByFactor(direction, factor, value);
  // Set, then evaluated, for every conversion.
  FormulaScratch& s = scratch();
  s.evaluator.SetFormula(formula);
  return byFormula(s.evaluator, s.param, value);
}

UnitConversion::UnitConversion(double factor, const QString& fromBasicFormula, const QString& toBasicFormula)
    : factor_(factor), fromBasic_(parsed(fromBasicFormula)), toBasic_(parsed(toBasicFormula)) {
  // Set in the body because the flat members are declared before the formula pointers: in the
  // initialiser list they would read pointers not yet constructed.
  fromFlat_ = flatOf(1, factor, fromBasic_.get());
  toFlat_ = flatOf(0, factor, toBasic_.get());
}

TCalcExpress::FlatSteps UnitConversion::flatOf(int direction, double factor, const TCalcExpression* formula) {
  if (!formula) return TCalcExpress::FlatSteps::ByFactor(direction, factor);
  const TCalcExpress& engine = formula->Engine();
  // PARAM is the only variable, index 0; with any other index the conversion is left to convert().
  if (engine.Failed() || engine.StepsVariable() != 0) return {};
  return engine.Flat();
}

// Writes param_ although const, so calls on one object must not overlap between threads.
ConversionResult UnitConversion::convert(int direction, double value) const {
  TCalcExpression* formula = direction == 1 ? fromBasic_.get() : toBasic_.get();
  if (!formula) return ConvertByFactor(direction, factor_, value);
  return byFormula(*formula, param_, value);
}

}  // namespace core

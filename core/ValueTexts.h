#pragma once
// Unit-conversion formulas in the one variable PARAM, and the texts of
// numbers, ranges and tolerances.
#include <QChar>
#include <QString>

#include "core/CalcExpress.h"

namespace core {

// "PARAM" in front of a formula that does not name it: "*1000" means
// "PARAM *1000".
QString NormalizeFormula(const QString& text);

// A conversion formula: a point or a comma may be the decimal separator; a
// formula that cannot be read becomes "0", a failed evaluation gives 0.
class TCalcExpression {
 public:
  TCalcExpression();
  // Never throws.
  void SetFormula(const QString& text);
  double Calc(double value) const;
  TCalcExpress& Engine() { return engine_; }
  const TCalcExpress& Engine() const { return engine_; }

 private:
  TCalcExpress engine_;
};

// Writes numbers, ranges and tolerances as the catalogue shows them.
class TValueParser {
 public:
  QChar DecimalChar = QLatin1Char('.');
  QString RangeSeparator = QStringLiteral(" .. ");
  double ExponentThreshold = 1000000.0;

  QString FormatValueText(const QString& prefix, const QString& suffix, double value) const;
  QString FormatRange(const QString& prefix, const QString& suffix, double lower, double upper) const;
  QString FormatTolerance(const QString& prefix, const QString& suffix, double nominal, double lower,
                          double upper) const;
  QString FormatText(const QString& text) const { return text; }
  QString FormatValue(double value) const;
  // "0", or the number with "+" in front of a positive one.
  QString FormatDeviation(double value) const;
};

// The process-wide writer of catalogue values: decimal comma.
TValueParser& ValueWriter();

// The number text: exponent form ("1.234567E+0006") above the threshold,
// else fixed with ten decimals; trailing zeros (and then a trailing decimal
// character) cut.
QString FormatNumber(QChar decimalChar, double threshold, double value);

// Reads a number typed by a user: decimal comma or point, the Cyrillic
// letter Е as the exponent letter. False (value untouched) when it is none.
bool TextToFloat(const QString& text, double& value);

// The sort key of a typo-size text ("10x20.5" → "001000002050"): each number
// ×100, rounded, six digits; at most 24 characters. A part that holds more
// than one decimal mark is read up to its second mark, and a part that is no
// number (a lone mark, or beyond the range of doubles) counts as 0, so that a
// key is always made.
QString MakeTypoSizeKey(const QString& text);

}  // namespace core

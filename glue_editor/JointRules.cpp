/*
 * Plain functions of their arguments that decide which property commands are open and turn numbers
 * into text and back. The command functions start with everything closed and open a command when
 * its conditions hold. ValueText formats its numbers through NumberText, which writes the system
 * separator, while ParseNumber reads a comma or a point whatever the system uses.
 */
#include "glue_editor/JointRules.h"

#include <QLocale>
#include <QRegularExpression>

namespace glue {

PropertyButtons PropertyButtonsFor(bool editMode, int properties, int bufferRows) {
  PropertyButtons b;
  if (!editMode) return b;
  b.add = true;
  b.copy = b.edit = b.del = properties > 0;
  // Pasting depends on the buffer alone, so it is open on an assembly that has no properties yet.
  b.paste = b.buffer = b.clearBuffer = bufferRows > 0;
  return b;
}

PropertyPopup PropertyPopupFor(bool editMode, bool glueListEmpty, int properties) {
  PropertyPopup p;
  if (!editMode || glueListEmpty) return p;
  p.add = true;
  p.edit = p.del = properties > 0;
  return p;
}

PropertyMenu PropertyMenuFor(bool editMode, bool focusInListOrGrid, bool glueListEmpty, int properties,
                             int bufferRows) {
  PropertyMenu m;
  if (!editMode || !focusInListOrGrid || glueListEmpty) return m;
  m.add = true;
  m.edit = m.del = m.copy = properties > 0;
  m.paste = m.buffer = bufferRows > 0;
  return m;
}

QString NumberText(double value) {
  // Fifteen digits hide binary rounding: 0.1 + 0.2 gives 0.3. Very large or small values come out
  // with an exponent.
  QString text = QString::number(value, 'g', 15);
  if (text == QLatin1String("-0")) text = QStringLiteral("0");
  return text.replace(QLatin1Char('.'), QLocale::system().decimalPoint());
}

std::optional<double> ParseNumber(const QString& text) {
  const QChar separator = text.contains(QLatin1Char(',')) ? QLatin1Char(',') : QLatin1Char('.');
  // Digits with one separator at most, an optional sign and exponent;
  // nothing around them.
  static const QRegularExpression comma(QStringLiteral("^[+-]?(\\d+,?\\d*|,\\d+)([eE][+-]?\\d+)?$"));
  static const QRegularExpression point(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
  const QString t = text.trimmed();
  if (!(separator == QLatin1Char(',') ? comma : point).match(t).hasMatch()) return std::nullopt;
  QString c = t;
  c.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double v = c.toDouble(&ok);
  // A well-formed number can still be out of range: 1e999 passes the pattern and fails here.
  if (!ok) return std::nullopt;
  return v;
}

QString ValueText(int kind, double a, double b, double c, const QString& text) {
  switch (kind) {
    case kSingle:
      return NumberText(a);
    case kRange:
      return NumberText(a) + QStringLiteral(" .. ") + NumberText(b);
    case kTolerance:
      return NumberText(a) + QLatin1Char('<') + NumberText(b) + QStringLiteral(" .. ") + NumberText(c) +
             QLatin1Char('>');
    default:
      return text;
  }
}

}  // namespace glue

/*
 * Reads and writes number texts and prepares conversion formulas for the calculation engine.
 * Reading rebuilds the text in ASCII with a decimal point, so from_chars can parse it whatever
 * mark was typed; writing turns to_chars output into the caller's decimal mark and cuts trailing
 * zeros. Ranges and tolerances are built on FormatNumber, and sort keys reuse the reader.
 */
#include "core/ValueTexts.h"

#include <charconv>
#include <cmath>

namespace core {
namespace {

// Reads an optional sign, digits with at most one decimal mark, and an
// optional exponent; the whole text (blanks around it aside) must be used.
bool readNumber(const QString& text, QChar decimal, double& out) {
  const QString t = text.trimmed();
  std::string ascii;
  qsizetype i = 0;
  const qsizetype n = t.size();
  if (i < n && (t[i] == '+' || t[i] == '-')) ascii += char(t[i++].unicode());
  int digits = 0;
  while (i < n && t[i].isDigit() && t[i].unicode() < 128) ascii += char(t[i++].unicode()), ++digits;
  if (i < n && t[i] == decimal) {
    ascii += '.';
    ++i;
    while (i < n && t[i].isDigit() && t[i].unicode() < 128) ascii += char(t[i++].unicode()), ++digits;
  }
  // "5," and ",5" pass, a lone sign or mark does not.
  if (digits == 0) return false;
  if (i < n && (t[i] == 'e' || t[i] == 'E')) {
    ascii += 'e';
    ++i;
    if (i < n && (t[i] == '+' || t[i] == '-')) ascii += char(t[i++].unicode());
    int expDigits = 0;
    while (i < n && t[i].isDigit() && t[i].unicode() < 128) ascii += char(t[i++].unicode()), ++expDigits;
    if (expDigits == 0) return false;
  }
  // With a decimal comma, "1.5" stops at the point and fails here, which lets TextToFloat try the
  // other mark.
  if (i != n) return false;
  const char* b = ascii.data();
  if (*b == '+') ++b;  // from_chars takes no plus sign
  double v = 0;
  const auto [end, ec] = std::from_chars(b, ascii.data() + ascii.size(), v);
  if (ec != std::errc() || end != ascii.data() + ascii.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

QString cutZeros(QString s, QChar decimal) {
  // Without this guard "100" would be cut to "1".
  if (!s.contains(decimal)) return s;
  while (s.endsWith('0')) s.chop(1);
  if (s.endsWith(decimal)) s.chop(1);
  return s;
}

}  // namespace

QString NormalizeFormula(const QString& text) {
  // The name is sought in any case. A bare "5" becomes "PARAM 5", which the engine cannot read, so
  // SetFormula ends at "0".
  if (text.toUpper().contains(QStringLiteral("PARAM"))) return text;
  return QStringLiteral("PARAM ") + text;
}

TCalcExpression::TCalcExpression() { engine_.Variables = {QStringLiteral("PARAM")}; }

void TCalcExpression::SetFormula(const QString& text) {
  // Whichever decimal mark the engine reads, one of the two readings fits.
  for (const auto& [from, to] : {std::pair{'.', ','}, std::pair{',', '.'}}) {
    // All marks are unified, so a formula mixing both is readable too. For an engine reading
    // points, "PARAM*2.54" fails as "PARAM*2,54" and succeeds on the second pass.
    QString attempt = text;
    attempt.replace(QLatin1Char(from), QLatin1Char(to));
    try {
      engine_.SetFormula(NormalizeFormula(attempt));
      return;
    } catch (const ECalcError&) {
      // Not readable with this decimal mark: the other one is tried, then "0".
    }
  }
  engine_.SetFormula(QStringLiteral("0"));
}

// A failure looks like a true 0 here; unit conversions call the engine's CalcOrNaN instead to tell
// them apart.
double TCalcExpression::Calc(double value) const {
  try {
    return engine_.Calc({value});
  } catch (...) {
    return 0;
  }
}

QString TValueParser::FormatValue(double value) const {
  return FormatNumber(DecimalChar, ExponentThreshold, value);
}

QString TValueParser::FormatValueText(const QString& prefix, const QString& suffix, double value) const {
  return prefix + FormatValue(value) + suffix;
}

QString TValueParser::FormatRange(const QString& prefix, const QString& suffix, double lower,
                                  double upper) const {
  return prefix + FormatValue(lower) + RangeSeparator + FormatValue(upper) + suffix;
}

// The limits are absolute values, written as deviations: nominal 10, lower 9.5 and upper 10.5 give
// "10<-0,5 +0,5>" with a decimal comma.
QString TValueParser::FormatTolerance(const QString& prefix, const QString& suffix, double nominal,
                                      double lower, double upper) const {
  return prefix + FormatValue(nominal) + "<" + FormatDeviation(lower - nominal) + " " +
         FormatDeviation(upper - nominal) + ">" + suffix;
}

QString TValueParser::FormatDeviation(double value) const {
  if (value == 0) return QStringLiteral("0");
  const QString text = FormatValue(value);
  return value > 0 ? "+" + text : text;
}

// The one instance is returned by mutable reference: changing a field changes the texts of every
// later caller.
TValueParser& ValueWriter() {
  static TValueParser writer = [] {
    TValueParser w;
    w.DecimalChar = QLatin1Char(',');
    return w;
  }();
  return writer;
}

QString FormatNumber(QChar decimalChar, double threshold, double value) {
  if (std::isnan(value)) return QStringLiteral("NAN");
  if (std::isinf(value)) return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
  char buf[64];
  if (std::fabs(value) > threshold) {
    // Ten significant digits, at least four exponent digits.
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 9);
    const std::string s(buf, r.ptr);
    // to_chars always writes a sign after the "e" and at least two digits. 25000000 gives
    // "2.500000000e+07", which becomes "2,5E+0007" with a decimal comma.
    const size_t e = s.find('e');
    QString mantissa = QString::fromLatin1(s.substr(0, e));
    const char sign = s[e + 1];
    QString exponent = QString::fromLatin1(s.substr(e + 2));
    while (exponent.size() < 4) exponent.prepend('0');
    mantissa.replace('.', decimalChar);
    return cutZeros(mantissa, decimalChar) + "E" + QChar::fromLatin1(sign) + exponent;
  }
  // At the default threshold the longest text is 19 characters: sign, seven digits, mark and ten
  // decimals. A much higher threshold needs a larger buffer.
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 10);
  QString s = QString::fromLatin1(buf, r.ptr - buf);
  s.replace('.', decimalChar);
  // Zeros go first: only then has "-0,0000000000" become the "-0" tested below.
  s = cutZeros(s, decimalChar);
  // A tiny negative number rounds to zero: no "-0".
  if (s == QStringLiteral("-0")) s = QStringLiteral("0");
  return s;
}

bool TextToFloat(const QString& text, double& value) {
  QString t = text;
  t.replace(QChar(0x0415), QLatin1Char('E')).replace(QChar(0x0435), QLatin1Char('E'));
  // The failed comma reading leaves value untouched. A text with both marks, such as "1.234,5",
  // fails both readings.
  return readNumber(t, QLatin1Char(','), value) || readNumber(t, QLatin1Char('.'), value);
}

QString MakeTypoSizeKey(const QString& text) {
  QString marked = text;
  // Signs and exponent letters separate numbers too: "-5" counts as 5, and "1e3" as 1 and 3. A
  // text without digits or marks gives an empty key.
  for (QChar& c : marked)
    if (!((c >= '0' && c <= '9') || c == ',' || c == '.')) c = '~';
  QString key;
  for (QString part : marked.split('~', Qt::SkipEmptyParts)) {
    part.replace('.', ',');
    // With no comma the inner search gives -1, so the outer one starts at 0 and finds none either.
    // "1,2,3" has its second comma at index 3 and is cut to "1,2".
    const qsizetype second = part.indexOf(',', part.indexOf(',') + 1);
    if (part.indexOf(',') >= 0 && second >= 0) part.truncate(second);
    double v = 0;
    if (!readNumber(part, QLatin1Char(','), v)) v = 0;  // a lone decimal mark
    const double scaled = std::nearbyint(v * 100);
    QString digits;
    // Below 1e18 the value fits a qint64; casting one beyond that type's range would be undefined.
    if (scaled < 1e18) {
      digits = QString::number(qint64(scaled));
    } else {
      char buf[400];
      auto r = std::to_chars(buf, buf + sizeof buf, scaled, std::chars_format::fixed, 0);
      digits = QString::fromLatin1(buf, r.ptr - buf);
    }
    // Padding makes text order follow numeric order up to 9999.99. Larger numbers keep all their
    // digits and push the following ones to the right.
    key += digits.rightJustified(6, '0');
    if (key.size() >= 24) break;
  }
  return key.left(24);
}

}  // namespace core

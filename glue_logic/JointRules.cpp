/*
 * Works out which property commands are open, how values are written and read, and how wide the
 * grid columns become. A typed number goes through ParseNumber and then ToStored; on the way back
 * ToShown gives the numbers that ValueText joins into one cell text. The unit conversion is a
 * function passed in by the caller. CopyBuffer holds the one lasting state, its rows, and
 * NumberText also asks the system locale for its decimal separator.
 */
#include "glue_logic/JointRules.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace glue {

PropertyButtons PropertyButtonsFor(bool editMode, int properties, int bufferRows) {
  PropertyButtons b;
  if (!editMode) return b;
  b.add = true;
  b.copy = b.edit = b.del = properties > 0;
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
  QString text = QString::number(value, 'g', 15);
  // Deviation can round a tiny negative difference to minus zero, which would print with its sign.
  if (text == QLatin1String("-0")) text = QStringLiteral("0");
  return text.replace(QLatin1Char('.'), QLocale::system().decimalPoint());
}

std::optional<double> ParseNumber(const QString& text) {
  // One comma anywhere picks the comma pattern, which has no place for a point, so "1.5,2" is
  // refused.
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
  // A text can match the pattern and still fail here: 1e999 is beyond the range of a double.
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

StoredNumbers ToStored(int kind, const ShownNumbers& t, const UnitConvert& toBasic) {
  switch (kind) {
    case kSingle: {
      const double v = toBasic(t.a);
      return {v, v, v};
    }
    case kRange: {
      const double lo = toBasic(t.a);
      return {lo, lo, toBasic(t.b)};
    }
    case kTolerance:
      // The deviations are added before the conversion. With Celsius shown and kelvin stored, 20
      // with -1 and +2 gives 293.15, 292.15 and 295.15; -1 converted by itself would give 272.15.
      return {toBasic(t.a), toBasic(t.a + t.b), toBasic(t.a + t.c)};
    default:
      return {};
  }
}

namespace {

// limit - nominal, without the noise of the subtraction: kept to the 15
// significant digits the larger operand carries.
double Deviation(double limit, double nominal) {
  const double d = limit - nominal;
  const double scale = std::max(std::abs(limit), std::abs(nominal));
  // log10 of zero has no int value, and an infinite or NaN difference cannot be rounded.
  if (d == 0 || scale == 0 || !std::isfinite(d)) return d;
  // For limit 20.1 and nominal 20, log10 gives about 1.3, rounded up to 2; 13 decimals stay and
  // 0.10000000000000142 becomes 0.1.
  const int decimals = 15 - int(std::ceil(std::log10(scale)));
  if (decimals > 300 || decimals < -300) return d;
  const double p = std::pow(10.0, decimals);
  const double r = std::round(d * p) / p;
  return std::isfinite(r) ? r : d;
}

}  // namespace

ShownNumbers ToShown(int kind, const StoredNumbers& s, const UnitConvert& fromBasic) {
  switch (kind) {
    case kSingle:
      return {fromBasic(s.origin), 0, 0};
    case kRange:
      return {fromBasic(s.min), fromBasic(s.max), 0};
    case kTolerance: {
      const double nominal = fromBasic(s.origin);
      return {nominal, Deviation(fromBasic(s.min), nominal), Deviation(fromBasic(s.max), nominal)};
    }
    default:
      return {};
  }
}

int CopyBuffer::copy(const std::vector<GridRow>& rows) {
  int added = 0;
  for (const GridRow& row : rows) {
    // Rows added earlier in this call count too, so a duplicate within `rows` goes in once.
    if (std::find(rows_.begin(), rows_.end(), row) != rows_.end()) continue;
    rows_.push_back(row);
    ++added;
  }
  return added;
}

void CopyBuffer::remove(int first, int last) {
  first = std::max(first, 0);
  last = std::min(last, size() - 1);
  if (first > last) return;
  rows_.erase(rows_.begin() + first, rows_.begin() + last + 1);
}

QString PasteKey(const GridRow& row) { return row[0] + row[1] + row[2] + row[3]; }

std::array<int, 4> GridColumnWidths(int available, const std::array<int, 4>& wanted) {
  available = std::max(available, 0);
  std::array<int, 4> out{};
  int others = 0;
  for (int c = 1; c < 4; ++c) {
    out[c] = std::max(wanted[c], 0);
    others += out[c];
  }
  const int name = std::max(wanted[0], 0);
  // All fit: the name takes the rest. Otherwise the grid scrolls sideways
  // beside the name, which leaves room for the widest other column whole,
  // or half the grid when that is wider: each column is read whole at some
  // scroll position, a wider one part by part.
  const int widest = std::max({out[1], out[2], out[3]});
  // In 400 pixels with other columns of 80, 60 and 50, a name wanting 100 gets 210, one wanting
  // 500 gets 320. Were the widest column 250, it would get half, 200.
  out[0] = name + others <= available ? available - others
                                      : std::min(name, std::max(available - widest, available / 2));
  return out;
}

std::array<int, 4> BufferColumnWidths(int available, const std::array<int, 4>& wanted,
                                      const std::array<int, 4>& titles) {
  available = std::max(available, 0);
  std::array<int, 4> out{};
  int others = 0;
  for (int c = 1; c < 4; ++c) others += std::max(wanted[c], 0);
  if (std::max(wanted[0], 0) + others <= available) {
    for (int c = 1; c < 4; ++c) out[c] = std::max(wanted[c], 0);
    out[0] = available - others;
    return out;
  }
  // The narrow columns first: each that wants no more than an even share of
  // what is left keeps its width.
  std::array<bool, 4> done{};
  int left = available, open = 4;
  // A settled column leaves the others at least as large a share, so the passes repeat until none
  // settles. Example: 400 pixels, wanted 300, 50, 200, 60. The first pass settles 50 and 60; the
  // share is then 290 / 2 = 145, and neither 300 nor 200 fits it.
  for (bool settled = true; settled && open > 0;) {
    settled = false;
    for (int c = 0; c < 4; ++c) {
      if (done[c] || std::max(wanted[c], 0) > left / open) continue;
      out[c] = std::max(wanted[c], 0);
      left -= out[c];
      done[c] = true;
      --open;
      settled = true;
    }
  }
  // Dividing what is left anew at each step gives the rounding remainder to later columns: 101
  // pixels for two become 50 and 51.
  for (int c = 0; c < 4 && open > 0; ++c) {
    if (done[c]) continue;
    out[c] = left / open;
    left -= out[c];
    --open;
  }
  // A title stays whole, even if the grid then scrolls.
  for (int c = 0; c < 4; ++c) out[c] = std::max(out[c], titles[c]);
  return out;
}

}  // namespace glue

/*
 * Keeps a number as six edit texts and moves it between a simple, a range and a tolerance form.
 * Load() and ChangeUnit() put numbers into loaded_ and set previous_ to kJustLoaded, which makes
 * CarryNumbers() fill the edits from loaded_; otherwise it derives the new form's texts from those
 * of the form shown before. The checks and ReadNumbers() work from the texts, so the edits, not
 * loaded_, are the current input.
 */
#include "properties/numbers/NumberFormLogic.h"

#include <cmath>
#include <exception>

#include "core/ValueTexts.h"

namespace properties {

namespace {

// Drops the verdict of the parse, so the text has to be checked with isNumber() wherever a wrong
// one matters.
double number(const QString& text) {
  double value = 0;
  core::TextToFloat(text, value);
  return value;
}

bool isNumber(const QString& text) {
  double value = 0;
  return core::TextToFloat(text, value);
}

NumberSet converted(const NumberSet& in, const QString& from, const QString& to,
                    const UnitConverter& convert) {
  NumberSet out = in;
  out.Nominal = convert(from, to, in.Nominal);
  out.RangeMin = convert(from, to, in.RangeMin);
  out.RangeMax = convert(from, to, in.RangeMax);
  // Deviations are differences and must not go through the converter themselves. For 20 °C with
  // +5, the bounds 20 and 25 become 68 and 77 °F, so the deviation is 9; converting 5 directly
  // would give 41.
  out.DeviationUp = out.RangeMax - out.Nominal;
  out.DeviationDown = out.RangeMin - out.Nominal;
  return out;
}

}  // namespace

QString NumberText(double value) { return core::FormatNumber(QChar(','), 1000000, value); }

void NumberFormLogic::Clear() {
  unitRefused_ = false;
  // The hidden edits are reset too, because AllNumbers() checks all six and a leftover text would
  // block the form.
  edits = {"0", "0", "0", "0", "0", "0"};
  loaded_ = {};
  form_ = kSimple;
  previous_ = kJustLoaded;
  CarryNumbers(kSimple);
}

void NumberFormLogic::Load(int formatType, double origin, double minimum, double maximum) {
  unitRefused_ = false;
  edits = {"0", "0", "0", "0", "0", "0"};
  NumberSet loaded;
  loaded.ValueKind = formatType;
  loaded.Nominal = origin;
  loaded.RangeMin = minimum;
  loaded.RangeMax = maximum;
  loaded.DeviationUp = maximum - origin;
  loaded.DeviationDown = minimum - origin;
  showLoaded(loaded);
  // Must precede CarryNumbers(): it selects loaded_ as the source and skips the validity check, so
  // a badly ordered stored range still loads.
  previous_ = kJustLoaded;
  const int form = formatType - 1;
  // Kinds 1, 2 and 3 become forms 0, 1 and 2; any other kind is shown in the simple form.
  CarryNumbers(form >= kSimple && form <= kTolerance ? form : kSimple);
}

void NumberFormLogic::showLoaded(const NumberSet& numbers) { loaded_ = numbers; }

bool NumberFormLogic::CarryNumbers(int newForm) {
  if (previous_ != kJustLoaded && !Valid()) return false;
  const int from = previous_;
  NumberEdits& e = edits;
  switch (newForm) {
    case kSimple:
      if (from == kRange)
        e.numberS = e.min;
      else if (from == kTolerance)
        e.numberS = e.numberT;
      else if (from == kJustLoaded)
        e.numberS = NumberText(loaded_.Nominal);
      break;
    case kRange:
      if (from == kSimple) {
        e.min = e.max = e.numberS;
      } else if (from == kTolerance) {
        const double t = number(e.numberT);
        // A tolerance of 10 with +2 and -1 becomes the range 9 to 12.
        e.min = NumberText(t + number(e.low));
        e.max = NumberText(t + number(e.high));
      } else if (from == kJustLoaded) {
        e.min = NumberText(loaded_.RangeMin);
        e.max = NumberText(loaded_.RangeMax);
      }
      break;
    case kTolerance:
      if (from == kSimple) {
        e.numberT = e.numberS;
        e.high = e.low = QStringLiteral("0");
      } else if (from == kRange) {
        // The minimum becomes the nominal, so 9 to 12 turns into 9 with +3 and 0. Going from
        // tolerance to range and back therefore keeps the bounds but not the original nominal.
        e.numberT = e.min;
        e.high = NumberText(number(e.max) - number(e.min));
        e.low = QStringLiteral("0");
      } else if (from == kJustLoaded) {
        e.numberT = NumberText(loaded_.Nominal);
        e.high = NumberText(loaded_.RangeMax - loaded_.Nominal);
        e.low = NumberText(loaded_.RangeMin - loaded_.Nominal);
      }
      break;
    default:
      // An unknown form leaves form_, previous_ and the edits untouched.
      return false;
  }
  form_ = newForm;
  previous_ = newForm;
  return true;
}

bool NumberFormLogic::AllNumbers() const {
  for (const QString* t : {&edits.numberS, &edits.min, &edits.max, &edits.numberT, &edits.high, &edits.low})
    if (!isNumber(*t)) return false;
  return true;
}

bool NumberFormLogic::Ordered() const {
  if (form_ == kRange) return number(edits.min) <= number(edits.max);
  if (form_ == kTolerance) return number(edits.low) <= number(edits.high);
  return true;
}

bool NumberFormLogic::ConvertsToBasic() const {
  // Texts that are no numbers are left to AllNumbers() to report; there is nothing to convert yet.
  if (!AllNumbers()) return true;
  const NumberSet n = ReadNumbers();
  for (double v : {n.Nominal, n.RangeMin, n.RangeMax})
    if (!std::isfinite(v) || (toBasicFinite && !toBasicFinite(v))) return false;
  return true;
}

QString NumberFormLogic::ErrorText() const {
  // The order matters: ordering and conversion mean something only once every text is a number,
  // and the first failure is the one shown.
  if (!AllNumbers()) return QStringLiteral("Неверное число");
  if (!Ordered())
    return form_ == kRange ? QStringLiteral("Минимум больше максимума")
                           : QStringLiteral("Нижнее отклонение больше верхнего");
  if (!ConvertsToBasic()) return QStringLiteral("Число не переводится в основную единицу измерения");
  if (UnitRefused()) return QStringLiteral("Число не переводится в выбранную единицу измерения");
  return {};
}

NumberSet NumberFormLogic::ReadNumbers() const {
  NumberSet n;
  n.ValueKind = form_ + 1;
  n.Factor = 0;
  switch (form_) {
    case kRange:
      n.RangeMin = number(edits.min);
      n.RangeMax = number(edits.max);
      // A range has no nominal of its own, so its minimum stands in and the whole width becomes
      // the upper deviation: 9 to 12 gives nominal 9, +3 and 0.
      n.Nominal = n.RangeMin;
      n.DeviationUp = n.RangeMax - n.RangeMin;
      n.DeviationDown = 0;
      break;
    case kTolerance:
      n.Nominal = number(edits.numberT);
      n.DeviationUp = number(edits.high);
      n.DeviationDown = number(edits.low);
      n.RangeMin = n.Nominal + n.DeviationDown;
      n.RangeMax = n.Nominal + n.DeviationUp;
      break;
    default:
      n.Nominal = n.RangeMin = n.RangeMax = number(edits.numberS);
      break;
  }
  return n;
}

NumberSet NumberFormLogic::ReadNumbers(const QString& typedUnit, const QString& displayUnit,
                                       const UnitConverter& convert) const {
  const NumberSet n = ReadNumbers();
  // Without a converter the numbers come back in the typed unit, even if the display unit differs.
  if (typedUnit == displayUnit || !convert) return n;
  return converted(n, typedUnit, displayUnit, convert);
}

bool NumberFormLogic::ChangeUnit(const QString& fromUnit, const QString& toUnit,
                                 const UnitConverter& convert) {
  unitRefused_ = false;
  if (fromUnit == toUnit || !convert || !AllNumbers()) return true;
  NumberSet numbers;
  bool finite = false;
  try {
    numbers = converted(ReadNumbers(), fromUnit, toUnit, convert);
    finite =
        std::isfinite(numbers.Nominal) && std::isfinite(numbers.RangeMin) && std::isfinite(numbers.RangeMax);
  } catch (const std::exception&) {
    finite = false;  // no units server: nothing to convert with
  }
  if (!finite) {
    unitRefused_ = true;
    // UnitRefused() compares the edits with this copy, so the mark disappears as soon as a text
    // differs from it.
    refusedEdits_ = edits;
    return false;
  }
  showLoaded(numbers);
  const int form = form_;
  // Makes CarryNumbers() refill the shown form from the converted numbers instead of from its old
  // texts. The hidden edits keep their old texts, but changing to another form overwrites them.
  previous_ = kJustLoaded;
  CarryNumbers(form);
  return true;
}

}  // namespace properties

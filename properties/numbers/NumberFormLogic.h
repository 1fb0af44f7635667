#pragma once
// The number form of a value, without widgets: the six number edits
// ("edNumberS", "edMin", "edMax", "edNumberT", "edHigh", "edLow") as texts,
// the carry of the numbers from one form to another, their check and their
// reading into the five numbers of a stored value. The property value editor
// and the sizes editor both sit on it.
#include <QString>
#include <functional>

#include "catalogue/PropertyValues.h"

namespace properties {

// The forms in the order of the radio group "Тип значения"; kJustLoaded is
// the form "shown before" right after a value was loaded.
enum NumberForm : int { kJustLoaded = -1, kSimple = 0, kRange = 1, kTolerance = 2 };

// The numbers of a value in one unit are a value record's: Nominal (simple
// value, range minimum, tolerance nominal), the bounds and the deviations
// added to the nominal.
using NumberSet = catalogue::TPropValueRec;

struct NumberEdits {
  QString numberS, min, max, numberT, high, low;
  bool operator==(const NumberEdits&) const = default;
};

// Converts a number from one unit to another (the units client's
// ConvertUnitToUnit).
using UnitConverter = std::function<double(const QString& fromUnit, const QString& toUnit, double)>;

// The text a number edit shows: decimal comma, exponent form above 1000000.
QString NumberText(double value);

class NumberFormLogic {
 public:
  NumberFormLogic() { Clear(); }

  // No value: the simple form, every number 0.
  void Clear();
  // A stored number of kind 1 to 3 (FormatType) in display-unit numbers; the
  // edits of that form are filled from it. Any shape loads, also a range
  // whose minimum is above its maximum.
  void Load(int formatType, double origin, double minimum, double maximum);

  int Form() const { return form_; }
  int PreviousForm() const { return previous_; }
  const NumberSet& Loaded() const { return loaded_; }

  // Shows the form: the numbers of the form shown before are carried into
  // its edits (the sizes editor's ShowValue). Refused (false) while the input
  // is invalid, as the form choice is then disabled.
  bool CarryNumbers(int newForm);

  // The texts the user types; every change is checked by Valid().
  NumberEdits edits;

  // All six edits hold numbers, the hidden ones included, and the shown
  // form is ordered: a range's minimum not above its maximum, a tolerance's
  // lower deviation not above its upper one.
  bool Valid() const { return AllNumbers() && Ordered() && ConvertsToBasic(); }
  bool AllNumbers() const;
  bool Ordered() const;
  // Every number of the shown form, bounds included, is finite and has a
  // finite value in the basic unit ("1e305" МПа has none in Па).
  bool ConvertsToBasic() const;
  // Tells whether a number typed in the current unit has a finite value in
  // the basic unit; unset, a finite number is taken as it is.
  std::function<bool(double)> toBasicFinite;
  // The error mark's tip: why the input is refused; empty while valid.
  QString ErrorText() const;
  // The error mark beside the unit box; "O&K" and the form choice (the
  // latter never in the information mode 2) follow it.
  bool ErrorShown() const { return !Valid() || UnitRefused(); }
  bool OkEnabled() const { return Valid(); }
  bool FormChoiceEnabled(int editMode) const { return Valid() && editMode != 2; }

  // The record of the shown form: kind 1 to 3, the numbers in the unit they
  // are typed in, factor 0. With another display unit, the nominal and the
  // bounds are converted into it and the deviations taken from them, so that
  // a tolerance keeps its width also in units with an offset.
  NumberSet ReadNumbers() const;
  NumberSet ReadNumbers(const QString& typedUnit, const QString& displayUnit,
                        const UnitConverter& convert) const;
  // The unit box changed: the numbers shown are converted into the new unit
  // (left as they are while an edit holds no number). False when a number
  // has no finite value in it or the converter fails: the numbers stay in
  // the old unit, which the caller shows again, and the error mark says so
  // until the numbers are edited or the unit changes.
  bool ChangeUnit(const QString& fromUnit, const QString& toUnit, const UnitConverter& convert);
  bool UnitRefused() const { return unitRefused_ && edits == refusedEdits_; }

 private:
  void showLoaded(const NumberSet& numbers);

  NumberSet loaded_;
  NumberEdits refusedEdits_;
  bool unitRefused_ = false;
  int form_ = kSimple;
  int previous_ = kJustLoaded;
};

}  // namespace properties

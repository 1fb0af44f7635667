#pragma once
// The rules of "Редактор размеров" (TfrmDSVEditor) without widgets: one
// size value of a typo-size loaded into the number form of properties/numbers
// (simple, range, tolerance), the units of its definition's nature, a unit
// change that converts the numbers shown, and OK writing the value back in
// the bound display unit.
#include <QString>
#include <vector>

#include "properties/numbers/NumberFormLogic.h"

class TDefinedSizeDef;
class TDefinedSizeValue;
namespace catalogue {
class WindowContext;
}
namespace orvando {
class IOrvando;
}

namespace editors {

// One item of the unit box: the unit's ID, its designation, whether it is
// the basic unit of its nature.
struct SizeUnit {
  QString id;
  QString designation;
  bool basic = false;
};

class DSVEditorLogic {
 public:
  // The form's check holds `this`.
  DSVEditorLogic(const DSVEditorLogic&) = delete;
  DSVEditorLogic& operator=(const DSVEditorLogic&) = delete;
  // The bound unit and the conversions are the context's; the server
  // defaults to its units client's.
  DSVEditorLogic(const catalogue::WindowContext& context, TDefinedSizeValue* value,
                 TDefinedSizeDef* definition, const orvando::IOrvando* server = nullptr);

  TDefinedSizeValue* value() const { return value_; }
  TDefinedSizeDef* definition() const { return definition_; }
  properties::NumberFormLogic& form() { return form_; }
  const properties::NumberFormLogic& form() const { return form_; }

  // The value's numbers in the display unit; none: a simple 0.
  void LoadValue();
  // The units of the definition's nature, the bound one current. Without a
  // measured entity the box is disabled and empty; a server failure leaves
  // the list as it was.
  void LoadUnits();

  bool unitsEnabled() const { return unitsEnabled_; }
  const std::vector<SizeUnit>& units() const { return units_; }
  // The item of the current unit, -1 for none.
  int currentUnitIndex() const;
  const QString& currentUnit() const { return currentUnit_; }
  const QString& openingUnit() const { return openingUnit_; }

  // "Тип значения": the numbers carried into the chosen form; refused while
  // an edit holds no number.
  bool chooseForm(int form) { return form_.CarryNumbers(form); }
  // A unit chosen in the box: the numbers shown are converted into it.
  void chooseUnit(int index);

  bool errorShown() const { return form_.ErrorShown(); }
  bool okEnabled() const { return form_.OkEnabled(); }
  bool formChoiceEnabled() const { return form_.FormChoiceEnabled(1); }

  // OK: the numbers back into the unit at opening, written into the value
  // (through the definition's bound unit into the basic one). False, and
  // nothing written, while the input is invalid.
  bool ok();

 private:
  double convert(const QString& from, const QString& to, double value) const;

  const catalogue::WindowContext& context_;
  TDefinedSizeValue* value_;
  TDefinedSizeDef* definition_;
  const orvando::IOrvando* server_;
  properties::NumberFormLogic form_;
  std::vector<SizeUnit> units_;
  QString natureID_;
  QString currentUnit_;
  QString openingUnit_;
  bool unitsEnabled_ = false;
};

}  // namespace editors

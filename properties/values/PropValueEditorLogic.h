#pragma once
// The property value editor without widgets: which definition and context
// the value is of, which panel shows it (numbers, enumeration, text,
// yes/no), the enable rules, and OK, which stores the value on its owner.
// The number panel sits on NumberFormLogic.
#include <QString>
#include <vector>

#include "platform/objsys/ocl/Ocl.h"
#include "properties/numbers/NumberFormLogic.h"

class TContext;
class TPropDef;
class TPropDefEnumItem;
class TPropHavingObject;
class TPropValue;
namespace bo {
class BusinessObject;
class ObjectSystem;
}  // namespace bo

namespace properties {

// The panel a definition type shows; kNoPanel before a definition is set.
enum ValuePanel : int { kNoPanel = -1, kNumbersPanel = 0, kEnumPanel = 1, kTextPanel = 2, kBooleanPanel = 3 };

// The owner's own and inherited property links (its "inhProp"), where a new
// value's duplicates are searched.
std::vector<bo::BusinessObject*> PropertyLinksOf(TPropHavingObject* owner);

// "Информация об источнике свойства": the kind caption of the object an
// inherited value comes from, and the text naming it.
QString SourceKindCaption(bo::BusinessObject* object);
QString SourceText(bo::BusinessObject* object);

class PropValueEditorLogic {
 public:
  // Mode 0 new value of `owner`, 1 change `value`, 2 information on it.
  // Without an owner the value's own owner is taken.
  PropValueEditorLogic(int mode, TPropValue* value, TPropHavingObject* owner);

  int mode() const { return mode_; }
  TPropValue* value() const { return value_; }
  TPropHavingObject* owner() const { return owner_; }
  TPropDef* definition() const { return def_; }
  TContext* context() const { return context_; }
  bool contextTicked() const { return contextTicked_; }
  // The stored value after OK, none otherwise.
  TPropValue* result() const { return result_; }

  // The measured entity of the definition, empty when it measures nothing.
  QString entityID() const;
  // The unit the definition's numbers are shown in (the unit box after the
  // definition was bound); the numbers are stored from it.
  void setDisplayUnit(const QString& unitID) { displayUnit_ = unitID; }
  const QString& displayUnit() const { return displayUnit_; }

  // Another definition (the picker's choice): its panel, the first item
  // of an enumeration chosen.
  void setDefinition(TPropDef* def);
  ValuePanel panel() const;
  // The definition's items, ordered by their text.
  std::vector<TPropDefEnumItem*> items() const;

  void tickContext(bool on);
  void setContext(TContext* context) { context_ = context; }
  bool contextCheckEnabled() const;
  bool contextButtonEnabled() const { return contextTicked_ && mode_ != 2; }
  // Text, item and yes/no as the user sets them; numbers go to `numbers`.
  void setText(const QString& text) { text_ = text; }
  const QString& text() const { return text_; }
  void chooseItem(TPropDefEnumItem* item) { item_ = item; }
  TPropDefEnumItem* chosenItem() const { return item_; }
  void setYes(bool yes) { yes_ = yes; }
  bool yes() const { return yes_; }
  NumberFormLogic numbers;

  bool propDefButtonEnabled() const { return mode_ == 0; }
  bool readOnly() const { return mode_ == 2; }
  bool errorShown() const { return panel() == kNumbersPanel && numbers.ErrorShown(); }
  bool formChoiceEnabled() const { return numbers.FormChoiceEnabled(mode_); }
  // A definition is set, its input is valid, and an enumeration has an
  // item chosen; in the information mode OK only closes.
  bool okEnabled() const;

  // The condition the definition picker lists by and its variables: for a
  // sortament instance, designation definitions only when its own
  // designation pattern uses them.
  QString pickerCondition() const;
  bo::ocl::Variables pickerVariables() const;
  bool ownerIsInstance() const { return instance_; }

  // OK: stores the value (numbers read in `typedUnit`, the unit box's unit)
  // after the questions about a value already there; true when the window
  // closes. A No closes it without storing.
  bool ok(const QString& typedUnit, const UnitConverter& convert);

  // The definition and context of the last stored value, offered for the
  // next new value (forgotten with `system`, or once deleted).
  static void forgetRemembered();

 private:
  void start();
  void load();
  bool proceed(const QString& contextID);
  catalogue::TPropValueRec record(const QString& typedUnit, const UnitConverter& convert) const;

  int mode_;
  TPropValue* value_;
  TPropHavingObject* owner_;
  bool instance_ = false;
  TPropDef* def_ = nullptr;
  TContext* context_ = nullptr;
  bool contextTicked_ = false;
  QString displayUnit_;
  QString text_;
  TPropDefEnumItem* item_ = nullptr;
  bool yes_ = true;
  TPropValue* result_ = nullptr;
};

}  // namespace properties

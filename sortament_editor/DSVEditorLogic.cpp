/*
 * Holds one size value as numbers in a current unit and carries them between units and back into
 * the object system. LoadValue fills the number form, LoadUnits sets the unit list and both the
 * current and the opening unit, chooseUnit moves only the current one, and ok converts from the
 * current unit back to the opening one before it writes. Conversions go through convert, which
 * uses the context's presentation.
 */
#include "sortament_editor/DSVEditorLogic.h"

#include <cmath>
#include <exception>

#include "catalogue/PropertyValues.h"
#include "catalogue/Session.h"
#include "catalogue/UnitsPresentation.h"
#include "core/BORegistry.h"
#include "editors/units/MeasurementUnitPopupLogic.h"
#include "model/MaterialClasses_classes.h"
#include "units_server/client/OrvandoClient.h"

namespace editors {

DSVEditorLogic::DSVEditorLogic(const catalogue::WindowContext& context, TDefinedSizeValue* value,
                               TDefinedSizeDef* definition, const orvando::IOrvando* server)
    : context_(context), value_(value), definition_(definition), server_(server) {
  // Reads units_ and currentUnit_ when called, so it may be set before LoadUnits. Without a basic
  // unit in the list or a current unit there is nothing to convert and the number passes. With a
  // factor of 1000, 1e308 becomes infinite and is rejected.
  form_.toBasicFinite = [this](double v) {
    for (const SizeUnit& u : units_)
      if (u.basic && !currentUnit_.isEmpty()) return std::isfinite(convert(currentUnit_, u.id, v));
    return true;
  };
}

void DSVEditorLogic::LoadValue() {
  if (!value_ || !definition_ || definition_->Get_PropType() != 0) {
    form_.Clear();
    return;
  }
  form_.Load(value_->Get_FormatType(), value_->Get_DU_Origin(), value_->Get_DU_Min(), value_->Get_DU_Max());
}

void DSVEditorLogic::LoadUnits() {
  try {
    TMEntityReference* reference = definition_ ? definition_->Get_mEntityReference() : nullptr;
    if (!reference) {
      unitsEnabled_ = false;
      units_.clear();
      natureID_.clear();
      return;
    }
    unitsEnabled_ = true;
    const orvando::IOrvando* server = UnitPopupServer(server_, context_);
    // No server: the box is enabled, but list and units stay as they were.
    if (!server) return;
    const QString entityID = reference->Get_ObjectID();
    const orvando::IMEntity entity = server->MEntity(entityID);
    if (entity.isNull() || entity.ID().isEmpty()) return;
    const orvando::IMNature nature = entity.MNature();
    QString unit = catalogue::ReadUnitBinding(context_.settings(), entityID);
    const QString basic = nature.BasicUnit().ID();
    if (unit.isEmpty()) unit = basic;
    // The list is read again only for another nature. It is built in a local vector and natureID_
    // follows it, so a failure halfway leaves the old pair matching.
    if (nature.ID() != natureID_) {
      std::vector<SizeUnit> units;
      const orvando::IMUnitCol col = nature.MUnitCol();
      for (int i = 0; i < col.Count(); ++i) {
        const orvando::IMUnit u = col.Item(i);
        units.push_back({u.ID(), u.Designation(), u.ID() == basic});
      }
      units_ = std::move(units);
      natureID_ = nature.ID();
    }
    // Set together at the very end, so an early return or a failure changes neither.
    currentUnit_ = openingUnit_ = unit;
  } catch (const std::exception&) {
    // The server failed: the box stays as it was; the value is stored
    // through the basic unit then.
  }
}

int DSVEditorLogic::currentUnitIndex() const {
  for (size_t i = 0; i < units_.size(); ++i)
    if (units_[i].id == currentUnit_) return int(i);
  return -1;
}

// Without a presentation the number passes unchanged: 25 stays 25 whatever the units.
double DSVEditorLogic::convert(const QString& from, const QString& to, double value) const {
  catalogue::TClientPropValuePresentation* units = context_.units();
  return units ? units->ConvertUnitToUnit(from, to, value) : value;
}

void DSVEditorLogic::chooseUnit(int index) {
  if (index < 0 || index >= int(units_.size())) return;
  const QString target = units_[size_t(index)].id;
  // The same unit, or none so far, needs no conversion: the texts stay and only the unit is noted.
  if (target == currentUnit_ || currentUnit_.isEmpty()) {
    currentUnit_ = target;
    return;
  }
  // While an edit holds no number the texts stay as typed, in the old unit.
  if (!form_.AllNumbers()) return;
  // Refused: the numbers and the unit box stay in the old unit, with the mark.
  if (!form_.ChangeUnit(currentUnit_, target,
                        [this](const QString& f, const QString& t, double v) { return convert(f, t, v); }))
    return;
  currentUnit_ = target;
}

bool DSVEditorLogic::ok() {
  if (!okEnabled() || !value_) return false;
  // Opened in mm with 25 and switched to m, the form shows 0.025; here it is turned back from m
  // into 25 mm.
  catalogue::TPropValueRec rec =
      form_.ReadNumbers(currentUnit_, openingUnit_,
                        [this](const QString& f, const QString& t, double v) { return convert(f, t, v); });
  // Only a number is being stored, so the record's other fields are emptied before it is assigned.
  rec.Factor = 0;
  rec.EnumItem = nullptr;
  rec.ValueText.clear();
  catalogue::AssignNumericValue(value_, definition_, rec);
  return true;
}

}  // namespace editors

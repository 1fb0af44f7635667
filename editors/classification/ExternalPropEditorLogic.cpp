/*
 * Holds the rules for editing one property value as a number, an enumeration item or a text. The
 * constructor reads the type and the units once; the getters give the starting state, changeUnit()
 * moves currentUnit_, and ok() repeats check() before it writes and saves. A number is typed in
 * currentUnit_ but stored in originalUnit_, so both must stay known until OK.
 */
#include "editors/classification/ExternalPropEditorLogic.h"

#include <exception>

#include "catalogue/LegacyDispatcher.h"
#include "catalogue/Session.h"
#include "catalogue/UndoManager.h"
#include "core/ValueTexts.h"
#include "model/MaterialClasses_classes.h"
#include "units_server/client/OrvandoClient.h"

namespace editors {

namespace {

// Numbers in the edit: decimal comma, fixed, exponent form above a million.
QString numberText(double value) { return core::FormatNumber(QLatin1Char(','), 1000000.0, value); }

}  // namespace

// The functions capture the connection by value, so they stay usable after this call returns. Each
// use creates the server object anew, inside the try block that handles its failure.
ExternalUnits ServerUnits(const QDBusConnection& connection) {
  ExternalUnits u;
  u.unitsOfNature = [connection](const QString& unitID) {
    QList<ExternalUnit> out;
    try {
      const orvando::IOrvando server = orvando::IOrvando::Create(connection);
      const orvando::IMUnitCol col = server.MUnit(unitID).MNature().MUnitCol();
      for (int i = 0; i < col.Count(); ++i) {
        const orvando::IMUnit unit = col.Item(i);
        out.append({unit.ID(), unit.Designation()});
      }
    } catch (const std::exception&) {
      out.clear();  // no server, no units to choose
    }
    return out;
  };
  u.convert = [connection](const QString& from, const QString& to, double value) {
    try {
      return orvando::IOrvando::Create(connection).MUnit(from).ConvertTo(value, to);
    } catch (const std::exception&) {
      return value;
    }
  };
  return u;
}

ExternalPropEditorLogic::ExternalPropEditorLogic(TExternalProp* property, bool attributeLabel,
                                                 ExternalUnits units, const catalogue::WindowContext& context)
    : context_(context),
      property_(property),
      attributeLabel_(attributeLabel),
      unitsSource_(std::move(units)) {
  type_ = property_->Get_PropType();
  if (TExternalPropDef* definition = property_->Get_externalPropDef()) {
    originalUnit_ = definition->Get_MUnitOriginal();
    currentUnit_ = definition->Get_MUnitCurrent();
  }
  // Asked once only: changeUnit() accepts no unit outside this list, so the nature stays the same
  // while the editor is open.
  if (!currentUnit_.isEmpty() && unitsSource_.unitsOfNature)
    units_ = unitsSource_.unitsOfNature(currentUnit_);
}

QString ExternalPropEditorLogic::fieldLabel() const {
  return attributeLabel_ ? QStringLiteral("Атрибут") : QStringLiteral("Свойство");
}

QString ExternalPropEditorLogic::definitionName() const {
  TExternalPropDef* definition = property_->Get_externalPropDef();
  return definition ? definition->Get_Name() : QString();
}

// The number shown is the one in the current unit, whereas ok() writes the one in the original
// unit.
QString ExternalPropEditorLogic::initialText() const {
  if (type_ == 0) return numberText(property_->Get_NumberCurrent());
  return property_->Get_Display();
}

QStringList ExternalPropEditorLogic::enumTexts() const {
  QStringList out;
  if (TExternalPropDef* definition = property_->Get_externalPropDef())
    for (auto* item : definition->Get_externalEnum()) out << static_cast<TExternalEnum*>(item)->Get_Value();
  return out;
}

// Matches by displayed text: with duplicate texts the first item is chosen, and with no match the
// result is -1.
int ExternalPropEditorLogic::initialEnumIndex() const {
  return int(enumTexts().indexOf(property_->Get_Display()));
}

int ExternalPropEditorLogic::unitIndex() const {
  for (int i = 0; i < units_.size(); ++i)
    if (units_[i].id == currentUnit_) return i;
  return -1;
}

// An index out of range or the unit already selected returns the text untouched, so picking the
// same unit again causes no rounding.
QString ExternalPropEditorLogic::changeUnit(int index, const QString& typed) {
  if (index < 0 || index >= units_.size() || units_[index].id == currentUnit_) return typed;
  const QString to = units_[index].id;
  double value = 0;
  const bool number = core::TextToFloat(typed, value);
  const QString from = currentUnit_;
  // The unit changes even when the text is no number: after "abc" and a new unit, a 12 typed next
  // counts as 12 of the new unit. The old unit is saved first because the conversion needs it.
  currentUnit_ = to;
  if (!number || !unitsSource_.convert) return typed;
  return numberText(unitsSource_.convert(from, to, value));
}

ExternalPropEditorLogic::Check ExternalPropEditorLogic::check(const QString& typed) const {
  Check c;
  double value = 0;
  if (type_ == 0 && !core::TextToFloat(typed, value)) {
    c.accepted = false;
    return c;
  }
  TExternalPropDef* definition = property_->Get_externalPropDef();
  // The dispatcher is asked only when bit 2 of the options is set: options 3 ask, options 1 do
  // not. Enumerations skip it, and without a dispatcher the value is accepted.
  if (type_ == 1 || !definition || (definition->Get_Options() & 2) == 0) return c;
  if (const catalogue::TMaterialsLegacyDataDispatcher* dispatcher = context_.legacyDispatcher())
    c.accepted =
        dispatcher->CheckValue(QStringLiteral("ExternalProp"), typed, c.error, definition->Get_ExtKey());
  return c;
}

// The check is repeated here because the starting text may never have been edited, and so never
// checked.
bool ExternalPropEditorLogic::ok(const QString& typed, int enumIndex) {
  if (!check(typed).accepted) return false;
  switch (type_) {
    case 0: {
      double value = 0;
      core::TextToFloat(typed, value);
      // With grams selected and kilograms as the original unit, a typed 1500 is stored as 1.5.
      // Equal units or an empty original unit leave the number as typed.
      if (currentUnit_ != originalUnit_ && !originalUnit_.isEmpty() && unitsSource_.convert)
        value = unitsSource_.convert(currentUnit_, originalUnit_, value);
      property_->setLoadedValue(TExternalProp::kNumberOriginal, value);
      break;
    }
    case 1: {
      TExternalPropDef* definition = property_->Get_externalPropDef();
      const auto items = definition ? definition->Get_externalEnum() : TExternalEnumList();
      // The index counts in the same order as enumTexts(). After a clear it is -1, so item is null
      // and both the link and the value are emptied.
      auto* item = enumIndex >= 0 && enumIndex < items.Count() ? items.GetItem(enumIndex) : nullptr;
      // The outside classification's own members are written as read: the
      // outside library keeps them, the catalogue stores none.
      property_->setSingle(TExternalProp::kenumValue, item);
      property_->setLoadedValue(TExternalProp::kValue, item ? QVariant(item->Get_Value()) : QVariant());
      break;
    }
    default:
      property_->setLoadedValue(TExternalProp::kValue, typed);
  }
  // Reached only after one of the branches has written its value; a refused value returns before
  // any write.
  catalogue::SaveChanges();
  return true;
}

}  // namespace editors

/*
 * Describes the list of values tied to one context and moves selected values to another context.
 * The base class gets the context as the root, an OCL expression that yields the values from it
 * and one expression per column that is read on a value. A move changes only the value's context
 * link; changeContext() runs it over the selection and then tells the user how many values stayed
 * behind.
 */
#include "properties/values/ContextPropertiesLogic.h"

#include "catalogue/PropertyValues.h"
#include "core/Messages.h"
#include "model/MaterialClasses_classes.h"

namespace properties {

ContextPropertiesLogic::ContextPropertiesLogic(bool editable, TContext* context)
    : ValuesWindowLogic(editable), context_(context) {}

bo::BusinessObject* ContextPropertiesLogic::root() const { return context_; }

// Values of hidden owners and of assemblies are left out, so the list can be shorter than the
// context's own propValue.
QString ContextPropertiesLogic::listExpression() const {
  return QStringLiteral(
      "propValue->select(properties.propHavingObject.visibleFlat)"
      "->select(not properties.propHavingObject.oclIsKindOf(Assembly))"
      "->orderby(properties.propHavingObject.name)");
}

std::vector<boviews::ListColumn> ContextPropertiesLogic::columns() const {
  return {{QStringLiteral("Объект"), QStringLiteral("properties.propHavingObject.displayName")},
          {QStringLiteral("Свойство"), QStringLiteral("properties.propDef.name")},
          {QStringLiteral("Значение"), QStringLiteral("format")},
          {QStringLiteral("Ед.изм."), QStringLiteral("mUnitDesignation")}};
}

ContextPropertiesLogic::Moved ContextPropertiesLogic::SetContextOfSelection(TContext* target) {
  Moved result;
  // A null target takes the values out of their context: the ID is then empty, and an owner's
  // other value without a context counts as the collision.
  const QString targetID = target ? target->Get_ObjectID() : QString();
  for (TPropValue* value : selection()) {
    // A value already in the target counts as neither moved nor skipped.
    if (value->Get_context() == target) continue;
    TProperties* link = value->Get_properties();
    TPropHavingObject* owner = OwnerOf(value);
    TPropDef* def = link ? link->Get_propDef() : nullptr;
    // Without an owner or a definition there is nothing to look up, so such a value is moved
    // unchecked.
    TPropValue* holder = owner && def ? catalogue::FindContextPropValue(owner, def, targetID) : nullptr;
    // FindContextPropValue answers the value without a context when asked
    // for none; only a value really tied to the target collides.
    if (holder && holder != value && holder->Get_context() == target) {
      ++result.skipped;
      continue;
    }
    value->Set_context(target);
    ++result.moved;
  }
  return result;
}

ContextPropertiesLogic::Moved ContextPropertiesLogic::changeContext(TContext* target) {
  const Moved moved = SetContextOfSelection(target);
  if (moved.skipped > 0) core::ShowInfo(SkippedText(moved.skipped));
  return moved;
}

QString ContextPropertiesLogic::SkippedText(int skipped) {
  return core::FormatMsg(
      QStringLiteral(
          "Пропущено значений: %d.||У этих объектов уже есть значение того же свойства в выбранном "
          "контексте."),
      {QString::number(skipped)});
}

}  // namespace properties

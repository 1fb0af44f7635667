/*
 * Describes the list of values one definition has and moves selected values to another definition.
 * The designation mode, fixed at construction, switches the list expression, the columns, their
 * shares and the visible commands together. A move does not relink a value: ReassignValues()
 * copies it into a record, deletes it and sets a new one on the target, with the kind that
 * KindOnTarget() picks from the two definition types.
 */
#include "properties/values/PropDefPropertiesLogic.h"

#include "catalogue/PropertyValues.h"
#include "model/MaterialClasses_classes.h"

namespace properties {

namespace {

// Kinds of values: 1 number, 2 range, 3 tolerance, 4 text, 5 item, 6 yes/no.
constexpr int kText = 4;
constexpr int kNumber = 1;

// The kind a value takes on a definition of another type: the same type
// keeps it, a text takes the shown text, yes/no on a number its 1 or 0.
int KindOnTarget(TPropValue* value, int sourceType, int targetType) {
  if (sourceType == targetType) return value->Get_FormatType();
  if (targetType == 2) return kText;
  if (targetType == 0 && sourceType == 3) return kNumber;
  // Zero means the value cannot go there, for example a number to yes/no; ReassignValues() leaves
  // such a value as it is.
  return 0;
}

}  // namespace

PropDefPropertiesLogic::PropDefPropertiesLogic(bool editable, TPropDef* definition, bool designationMode)
    : ValuesWindowLogic(editable), definition_(definition), designationMode_(designationMode) {}

bo::BusinessObject* PropDefPropertiesLogic::root() const { return definition_; }

QString PropDefPropertiesLogic::listExpression() const {
  // The instances reached through the patterns carry values of other definitions too, so the list
  // is narrowed to this one by its boldID.
  if (designationMode_)
    return QStringLiteral(
               "fieldDef.designationPattern.sortamentEx->select(visibleFlat).propDefProperties.propValue"
               "->select(properties.propDef.boldID=%1)")
        .arg(definition_->Get_BoldID());
  return QStringLiteral(
      "propHavingObjectProperties.propValue->select(properties.propHavingObject.visibleFlat)"
      "->select(not properties.propHavingObject.oclIsKindOf(Assembly))"
      "->orderby(properties.propHavingObject.name)");
}

std::vector<boviews::ListColumn> PropDefPropertiesLogic::columns() const {
  std::vector<boviews::ListColumn> c{
      {QStringLiteral("Объект"), QStringLiteral("properties.propHavingObject.name")},
      {QStringLiteral("Значение"), QStringLiteral("format")}};
  if (!designationMode_) {
    c.push_back({QStringLiteral("Ед.изм."), QStringLiteral("mUnitDesignation")});
    c.push_back({QStringLiteral("Контекст"), QStringLiteral("context.name")});
  }
  return c;
}

// One share per column: the two here and the four there must stay in step with columns().
QList<double> PropDefPropertiesLogic::shares() const {
  return designationMode_ ? QList<double>{3, 1} : QList<double>{2, 1, 1, 2};
}

bool PropDefPropertiesLogic::changeVisible() const {
  return !designationMode_ && ValuesWindowLogic::changeVisible();
}

bool PropDefPropertiesLogic::reassignEnabled() const {
  return changeEnabled() && definition_->Get_PropType() != 1;
}

QString PropDefPropertiesLogic::reassignCondition() const {
  switch (definition_->Get_PropType()) {
    case 0:
      return QStringLiteral("(propType=0)or(propType=2)");
    case 2:
      return QStringLiteral("propType=2");
    default:
      // A yes/no value has no item to take in an enumeration.
      return QStringLiteral("propType<>1");
  }
}

bool PropDefPropertiesLogic::designationVisible() const {
  if (designationMode_) return current() != nullptr;
  return dynamic_cast<TSortamentEx*>(OwnerOf(current())) != nullptr;
}

int PropDefPropertiesLogic::ReassignValues(TPropDef* target) {
  // Returns before the selection is touched, so a null or unchanged target leaves the rows
  // selected.
  if (!target || target == definition_) return 0;
  const int sourceType = definition_->Get_PropType();
  const int targetType = target->Get_PropType();
  int moved = 0;
  for (TPropValue* value : selection()) {
    TPropHavingObject* owner = OwnerOf(value);
    const int kind = KindOnTarget(value, sourceType, targetType);
    if (!owner || kind == 0) continue;
    TContext* context = value->Get_context();
    const QString contextID = context ? context->Get_ObjectID() : QString();
    catalogue::TPropValueRec rec;
    rec.ValueKind = kind;
    rec.Factor = 1.0;
    rec.EnumItem = value->Get_enumItem();
    rec.ValueText = value->Get_Format();
    rec.Nominal = value->Get_BU_Origin();
    rec.RangeMin = value->Get_BU_Min();
    rec.RangeMax = value->Get_BU_Max();
    // The value answers absolute limits while the record takes deviations from the nominal: 10
    // with limits 9.75 and 10.5 gives +0.5 and -0.25.
    rec.DeviationUp = rec.RangeMax - rec.Nominal;
    rec.DeviationDown = rec.RangeMin - rec.Nominal;
    // Whatever the new value needs has been copied by now; value must not be read after this.
    value->Delete();
    catalogue::SetPropertyValue(owner, target, contextID, rec);
    ++moved;
  }
  // The selection and the current row may still point to deleted values, so both are dropped,
  // including rows that were not moved.
  setSelection({});
  setCurrent(nullptr);
  return moved;
}

}  // namespace properties

#pragma once
// "Объекты с указанным свойством": the values one definition has on the
// objects the user sees, and moving them to another definition.
#include "properties/values/ValuesWindowLogic.h"

class TPropDef;

namespace properties {

class PropDefPropertiesLogic : public ValuesWindowLogic {
 public:
  // Designation mode: the values sortament instances carry through the
  // designation patterns of their documents.
  PropDefPropertiesLogic(bool editable, TPropDef* definition, bool designationMode);

  TPropDef* definition() const { return definition_; }
  bool designationMode() const { return designationMode_; }
  bo::BusinessObject* root() const override;
  QString listExpression() const override;
  std::vector<boviews::ListColumn> columns() const override;
  QList<double> shares() const override;
  QString fieldCaption() const override { return QStringLiteral("Свойство"); }

  bool changeVisible() const override;
  // "Назначить другой тип свойства...": as "Изменить...", never for an
  // enumeration.
  bool reassignEnabled() const;
  // The definitions values may move to (an OCL condition on them).
  QString reassignCondition() const;
  // "Обозначение экземпляра сортамента...".
  bool designationVisible() const;

  // Moves every selected value to `target`, in its context, with the kind
  // the target's type takes; answers how many were moved.
  int ReassignValues(TPropDef* target);

 private:
  TPropDef* definition_;
  bool designationMode_;
};

}  // namespace properties

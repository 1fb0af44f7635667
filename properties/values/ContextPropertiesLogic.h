#pragma once
// "Объекты и свойства с указанным контекстом": the values tied to one
// context, and tying them to another.
#include "properties/values/ValuesWindowLogic.h"

class TContext;

namespace properties {

class ContextPropertiesLogic : public ValuesWindowLogic {
 public:
  ContextPropertiesLogic(bool editable, TContext* context);

  TContext* context() const { return context_; }
  bo::BusinessObject* root() const override;
  QString listExpression() const override;
  std::vector<boviews::ListColumn> columns() const override;
  QList<double> shares() const override { return {1.8, 2.3, 0.8, 0.5}; }
  QString fieldCaption() const override { return QStringLiteral("Контекст"); }
  bool changeContextEnabled() const { return changeEnabled() && current(); }

  struct Moved {
    int moved = 0;
    int skipped = 0;
  };
  // Ties every selected value to `target`, except a value whose owner
  // already holds a value of that definition in `target` (two values of
  // one definition and context would make the object's value ambiguous).
  Moved SetContextOfSelection(TContext* target);
  // What the user is told of the skipped rows.
  static QString SkippedText(int skipped);
  // "Сменить контекст..." chose `target`: ties the selection to it and
  // tells the user of the rows skipped.
  Moved changeContext(TContext* target);

 private:
  TContext* context_;
};

}  // namespace properties

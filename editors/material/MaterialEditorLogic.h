#pragma once
// The material editor's rules over the editor pattern: code and
// applicability, the material standard, the substitutes with their
// replacement conditions, the code's uniqueness checked when the dialog
// closes after OK, and what OK carries with it (applicability flags and
// categories of the material and its standards).
#include <QList>
#include <QRect>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>
#include <vector>

#include "editors/base/StandardEditorLogic.h"

class TGOST_Mat;
class TMaterial;
class TSubstitution;

namespace catalogue {
class WindowContext;
}
namespace bo {
class BusinessObject;
}

namespace editors {

class MaterialEditorLogic : public StandardEditorLogic {
 public:
  // The window's bounds are kept in the context's settings.
  MaterialEditorLogic(int mode, TMaterial* material, const catalogue::WindowContext& context);

  TMaterial* material() const;

  // Code and applicability ("Применяемость").
  void setCode(const QString& code);
  const QString& code() const { return code_; }
  bool abilityChecked() const { return ability_; }
  void setAbilityChecked(bool on);
  bool abilityEnabled() const;
  bool codificationEnabled() const { return !infoMode(); }
  // "Назначить код...".
  void assignCode();

  // The standard document (its row: StandardEditorLogic).
  TGOST_Mat* standard() const;

  // Substitutes: the links whose substitute the user may see.
  std::vector<TSubstitution*> substituteLinks() const;
  int substituteCount() const { return int(substituteLinks().size()); }
  bool substitutesPageActive() const { return substitutesPage_; }
  void setSubstitutesPageActive(bool active) { substitutesPage_ = active; }
  bool addEnabled() const;
  bool addVisible() const { return !infoMode(); }
  bool deleteEnabled() const;
  bool deleteVisible() const { return !infoMode() && substitutesPage_; }
  bool infoEnabled() const { return substituteCount() > 0; }
  bool conditionEditable() const { return !infoMode() && substituteCount() > 0; }
  // The picker's question: groups, the material itself and its present
  // substitutes are refused.
  bool canBeSubstitute(bo::BusinessObject* candidate) const;
  // "Добавить": the material picker from the material's group; the choice
  // is added at once. True when one was added.
  bool addSubstitute();
  // The picker's choice: added when allowed.
  bool takeSubstitute(bo::BusinessObject* chosen);
  // "Удалить" on a link, after "Удалить ?".
  bool deleteSubstitute(TSubstitution* link);
  // "Подробнее...": the substitute in its editor, read-only.
  void showSubstitute(TSubstitution* link, quintptr client = 0);
  // The substitution links of the material the grid lists.
  static QString substitutesExpression() {
    return QStringLiteral("substitutesSubstitution->select(substitutes.visibleFlat)");
  }
  static QString condition(TSubstitution* link);
  static void setCondition(TSubstitution* link, const QString& text);

  // Before a cancel's rollback: whether category objects were changed, so
  // that the category-dependent views are refreshed after it.
  void noteCategoryChanges();

  // The window's position and size as the settings store keeps them; none
  // when a value is missing or the store cannot be read.
  std::optional<QRect> savedBounds() const;
  void saveBounds(const QRect& bounds) const;

 protected:
  void writeValues() override;
  bool checkAtClose() override;
  void afterOk() override;
  void afterCancel() override;
  TGOST* linkedStandard() const override;
  void linkStandard(TGOST* document) override;

 private:
  const catalogue::WindowContext& context_;
  QString code_;
  bool ability_ = false;
  bool substitutesPage_ = false;
  bool categoriesChanged_ = false;
  TGOST_Mat* capturedStandard_ = nullptr;
  int capturedAbility_ = 0;
  QString capturedCategory_;
};

}  // namespace editors

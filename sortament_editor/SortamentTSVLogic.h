#pragma once
// The rules of the size panel TfrmSortamentTSV without widgets: the
// sortament's typo-sizes (through the enumeration panel's callbacks), its
// defined sizes and the values of the current typo-size; which action is
// live for which grid; a new defined size with one value per typo-size in
// one in-memory transaction; the display unit bound from the values grid.
#include <QString>
#include <vector>

class TDefinedSizeDef;
class TDefinedSizeValue;
class TOrderedItem;
class TSortament;
class TTypoSizeValue;

namespace editors {

class SortamentTSVLogic {
 public:
  // Which grid holds the focus: the shortcuts act on that grid's actions.
  enum class Grid { None, Definitions, Values };

  // The editing actions are shown when the main window's editing mode is
  // on at creation.
  SortamentTSVLogic(int mode, TSortament* sortament);

  int mode() const { return mode_; }
  TSortament* sortament() const { return sortament_; }
  // The enumeration panel's operations: browse only in mode 2, else new,
  // change and delete.
  int typoSizeOperations() const { return mode_ == 2 ? 4 : 11; }
  bool changingVisible() const { return changingVisible_; }

  // The OCL lists of the two grids.
  static QString definitionsExpression() { return QStringLiteral("definedSizeDef->orderby(name)"); }
  static QString valuesExpression() {
    return QStringLiteral("definedSizeValue->orderby(definedSizeDef.name)");
  }

  // The rows of the two grids as the catalogue holds them now.
  std::vector<TDefinedSizeDef*> definitions() const;
  std::vector<TDefinedSizeValue*> values() const;

  TTypoSizeValue* currentTypoSize() const { return typoSize_; }
  void setCurrentTypoSize(TTypoSizeValue* item) { typoSize_ = item; }
  TDefinedSizeDef* currentDefinition() const { return definition_; }
  void setCurrentDefinition(TDefinedSizeDef* definition) { definition_ = definition; }
  TDefinedSizeValue* currentValue() const { return value_; }
  void setCurrentValue(TDefinedSizeValue* value) { value_ = value; }
  void setFocusGrid(Grid grid) { focus_ = grid; }
  Grid focusGrid() const { return focus_; }

  // The rules, whatever grid has the focus.
  bool addDefinitionAllowed() const;
  bool changeDefinitionAllowed() const;
  bool informDefinitionAllowed() const { return definition_ != nullptr; }
  bool changeValueAllowed() const;
  // The actions as they are live: a grid's actions only while it has the focus.
  bool addDefinitionEnabled() const { return focus_ == Grid::Definitions && addDefinitionAllowed(); }
  bool changeDefinitionEnabled() const { return focus_ == Grid::Definitions && changeDefinitionAllowed(); }
  bool deleteDefinitionEnabled() const { return changeDefinitionEnabled(); }
  bool informDefinitionEnabled() const { return focus_ == Grid::Definitions && informDefinitionAllowed(); }
  bool changeValueEnabled() const { return focus_ == Grid::Values && changeValueAllowed(); }

  // The enumeration panel's callbacks: a new typo-size, and its notices
  // (2 current item, 4 created, 6 delete query: the answer 1 deletes).
  TOrderedItem* NewTypoSizeValue();
  void TypoSizeNotify(int code, TOrderedItem* item, int& answer);

  // "Новый определяемый размер...": the definition and one value per
  // typo-size, then its editor in mode 0, in one in-memory transaction
  // (rolled back on an error, which is raised again). Saved when no level
  // of the transaction stack is open. The new definition, none when the
  // editor deleted it.
  TDefinedSizeDef* AddDefinedSize();
  // The definition in its editor (1 change, 2 information).
  void EditDefinedSize(int editMode);
  // A double click on the definitions grid, while "Подробнее..." is live:
  // information outside the editing (mode 2, or the editing mode off), else
  // change; -1 for nothing.
  int definitionDoubleClickMode() const;
  // "Удалить ?" then the definition with its values.
  bool DeleteDefinedSize();

  // The values grid's unit column: the selected value's measured entity,
  // and a unit bound to it for the whole program.
  QString ValueEntity() const;
  // "Редактор типоразмеров" closed, by OK or cancel: nothing is undone,
  // what the panel changed is saved (when no level is open).
  static void TypoSizesClosed();
  void BindValueUnit(const QString& unitID) const;

 private:
  int mode_;
  TSortament* sortament_;
  bool changingVisible_;
  TTypoSizeValue* typoSize_ = nullptr;
  TDefinedSizeDef* definition_ = nullptr;
  TDefinedSizeValue* value_ = nullptr;
  Grid focus_ = Grid::None;
};

}  // namespace editors

#pragma once
// The designation template of a technical-conditions document as the page
// "Шаблон обозначения" edits it, without widgets: one slot per field laid
// out by TemplateGeometry, the selection, the nine actions and their rules,
// adding and deleting fields (in the caller's level), and copying a field's
// properties onto another. The window (TemplatePanel) shows the slots.
#include <QString>
#include <vector>

#include "editors/template/TemplateGeometry.h"

class TDesignationPattern;
class TFieldDef;
class TPropDef;
namespace catalogue {
class TEnvList;
}

namespace editors {

enum FieldType { ftAttribute = 0, ftProperty = 1, ftSymbol = 2, ftText = 3, ftLine = 4 };

// The type of the last field confirmed in the field dialog, for the whole
// run; a text field at start.
int& LastFieldType();

// The template actions in tool-bar order; their names are the actions'
// object names.
enum class TemplateAction { None, CenterRight, Top, Bottom, Line, Delete, Property, Copy, Paste };
inline constexpr int kTemplateActionCount = 9;
const char* TemplateActionName(TemplateAction action);

// The five plain members of a field; the property is held beside a copy,
// since linking it to the copy would mark the definition as changed.
void CopyFieldMembers(TFieldDef* from, TFieldDef* to);

class TemplateLogic {
 public:
  // `editable`: outside information mode. Building turns a property-value
  // field that lost its property into the text "?" only when editable;
  // else it is shown so and nothing is written.
  TemplateLogic(TDesignationPattern* pattern, const catalogue::TEnvList& env, int boxHeight, bool editable);
  ~TemplateLogic();
  TemplateLogic(const TemplateLogic&) = delete;
  TemplateLogic& operator=(const TemplateLogic&) = delete;

  TDesignationPattern* pattern() const { return pattern_; }
  int count() const { return int(slots_.size()); }
  const tmpl::Slot& slot(int index) const { return slots_.at(size_t(index)); }
  TFieldDef* field(int index) const { return fields_.at(size_t(index)); }
  int indexOf(TFieldDef* field) const;
  int selected() const { return selected_; }
  TFieldDef* selectedField() const { return selected_ >= 0 ? field(selected_) : nullptr; }
  void select(int index);

  // Enable rules; `pageActive`: the template page is the current one.
  bool enabled(TemplateAction action, bool pageActive) const;
  // Visible: "Свойства..." always, the changing ones only in the editing
  // mode outside information mode.
  bool visible(TemplateAction action, bool editingMode) const;

  // A new field of the type and alignment built on the selected one (none
  // selected: the base field), laid out and selected. Answers its index.
  int addField(int type, int alignment);
  // What a new-field action adds: LastFieldType at the action's alignment;
  // "Новая линия" a line to the right.
  int addFieldFor(TemplateAction action);
  // Whether a new field of this type gets its dialog at once.
  static bool opensDialog(int type) { return type != ftText && type != ftLine; }
  // The slot and every slot built on it (painted red before the question).
  std::vector<int> branch(int index) const;
  // Deletes the fields of the branch, frees its place on its base and
  // selects the base when it was selected. A field that cannot be deleted
  // raises its error with nothing deleted and the template as it was.
  void deleteBranch(int index);

  void copy();
  void paste();
  bool hasCopy() const { return copy_ != nullptr; }
  TFieldDef* copiedField() const { return copy_; }
  // The copy is deleted when the document editor closes.
  void discardCopy();
  // After a rollback that took the copy back already.
  void forgetCopy() {
    copy_ = nullptr;
    copiedProperty_ = nullptr;
  }

  // Status bar: the selected field's type name and what it holds.
  QString typeInfo() const;
  QString fieldInfo() const;
  // The short text a panel shows.
  QString panelText(int index) const;
  // A property-value field without property counts as the text "?".
  int shownType(int index) const;
  // The property definitions the template's property fields use.
  std::vector<TPropDef*> usedProperties() const;

  // The box got its real height (the page is shown the first time): the
  // base field goes halfway down it, the rest follows.
  void setBoxHeight(int boxHeight);
  // The base field dragged by (dx, dy).
  void moveBase(int dx, int dy);
  void relayout() { tmpl::Relayout(slots_); }

 private:
  void build(TFieldDef* field, int base);

  TDesignationPattern* pattern_;
  const catalogue::TEnvList& env_;
  int boxHeight_;
  bool editable_;
  std::vector<tmpl::Slot> slots_;
  std::vector<TFieldDef*> fields_;
  int selected_ = -1;
  TFieldDef* copy_ = nullptr;
  TPropDef* copiedProperty_ = nullptr;
};

}  // namespace editors

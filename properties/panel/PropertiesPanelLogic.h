#pragma once
// The properties panel without widgets: the values the current object has
// (its own and those it inherits), the row filter, the selection counts,
// the command states and the commands.
#include <QSet>
#include <QString>
#include <array>
#include <vector>

class TPropDef;
class TPropValue;
namespace bo {
class BusinessObject;
}
namespace catalogue {
class WindowContext;
}

namespace properties {

class TPropDefFilter;
class TPropDefFilters;

enum PanelAction : int {
  kActionNew,
  kActionUpdate,
  kActionDelete,
  kActionCopy,
  kActionPaste,
  kActionClipBoardInfo,
  kActionInhInfo,
  kActionFilter,
  kActionInherited,
  kPanelActionCount
};

struct PanelCommand {
  bool visible = false;
  bool enabled = false;
};
using PanelCommands = std::array<PanelCommand, kPanelActionCount>;

struct SelectionCounts {
  int own = 0;
  int copyable = 0;
  int inherited = 0;
};

class PropertiesPanelLogic {
 public:
  // `options` bit 1 allows adding; `filters` the named filter set (none:
  // no named filter can be chosen); the clipboard is the context's.
  PropertiesPanelLogic(const catalogue::WindowContext& context, int options, TPropDefFilters* filters);

  // The current object; its property links are its "inhProp".
  void setObject(bo::BusinessObject* object);
  bo::BusinessObject* object() const { return object_; }
  // The values shown, ordered by their definitions' names.
  const std::vector<TPropValue*>& rows() const { return rows_; }
  // Reads the object's values again and filters them.
  void refilter();
  bool isOwn(TPropValue* value) const;
  // Own values of a sortament instance whose definitions its designation
  // uses are never copied from here.
  bool mayCopy(TPropValue* value) const;

  void setInherited(bool on);
  bool inherited() const { return inherited_; }
  // The named filter (empty or unknown: all properties).
  void setFilter(const QString& name);
  TPropDefFilter* filter() const;
  QString filterName() const { return filterName_; }
  TPropDefFilters* filters() const { return filters_; }

  void setActive(bool on) { active_ = on; }
  bool active() const { return active_; }
  void setCurrent(TPropValue* value) { current_ = value; }
  TPropValue* current() const { return current_; }
  void setSelection(std::vector<TPropValue*> values) { selection_ = std::move(values); }
  const std::vector<TPropValue*>& selection() const { return selection_; }
  SelectionCounts counts() const;

  // Editing mode on, the object's values may be edited, not a
  // classification leaf.
  bool editable() const;
  PanelCommands commands() const;

  // The commands; true when the panel must be filled anew.
  bool add();
  bool change();
  bool remove();
  void copy();
  bool paste();
  void inhInfo();
  void clipBoardInfo();
  // The measured entity of a row's definition, empty for none.
  static QString entityOf(TPropValue* value);
  // Binds the unit to the entity of the value's definition.
  void bindUnit(TPropValue* value, const QString& unitID);

 private:
  void collectProtected();
  bool save();
  TPropValue* selectedOwn() const;

  const catalogue::WindowContext& context_;
  int options_;
  TPropDefFilters* filters_;
  bo::BusinessObject* object_ = nullptr;
  std::vector<TPropValue*> rows_;
  QSet<TPropDef*> protected_;
  bool inherited_ = true;
  QString filterName_;
  bool active_ = false;
  TPropValue* current_ = nullptr;
  std::vector<TPropValue*> selection_;
};

}  // namespace properties

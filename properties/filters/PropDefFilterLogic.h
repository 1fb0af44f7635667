#pragma once
// The rules of the filter window without widgets: the chosen filter, the
// marks of the group tree, new, rename, delete, and the filter files.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "properties/filters/PropDefFilters.h"

class QIODevice;
class TPropDefGroup;
namespace bo {
class ObjectSystem;
}

namespace properties {

// Node marks: none of the node's IDs in the filter, some, all.
enum FilterMark : int { kNoMark = -1, kMarkNone = 0, kMarkSome = 1, kMarkAll = 2 };

class PropDefFilterLogic {
 public:
  // The name dialog (EditFilterName): edit mode, in-out name; true on OK.
  using EditName = std::function<bool(int mode, QString& name)>;

  PropDefFilterLogic(TPropDefFilters& filters, EditName editName);

  TPropDefFilter* Chosen() const { return chosen_; }
  // The filter of that name becomes the chosen one (none when missing).
  void Choose(const QString& name);
  // The names for the list, sorted.
  QStringList Names() const;

  // The mark of a node whose group and sub-groups (group first) are `ids`.
  int Mark(const QStringList& ids) const;

  // The group tree: its roots and each group's visible sub-groups, by name.
  static std::vector<TPropDefGroup*> Roots(bo::ObjectSystem& system);
  static std::vector<TPropDefGroup*> SubGroups(bo::ObjectSystem& system, TPropDefGroup* group);
  // The IDs of the group and of all groups below it, the group first.
  static QStringList CollectGroupIDs(bo::ObjectSystem& system, TPropDefGroup* group);

  // What the commands may do: with a chosen filter, with a current group.
  bool FilterCommandsEnabled() const { return chosen_ != nullptr; }
  bool SelectionCommandsEnabled(bool groupCurrent) const { return groupCurrent && chosen_; }
  // "Изменить выделение": the group alone; "Выделить все" and "Снять
  // выделение": the group and everything below it.
  void Toggle(const QStringList& ids);
  void SelectAll(const QStringList& ids);
  void Unselect(const QStringList& ids);

  // When a filter of the name exists, asks whether to replace it; true when
  // the name may be taken. `replaced` gets the filter to drop (still in the
  // set: the caller drops it once the new one is ready).
  bool ConfirmNameFree(const QString& name, TPropDefFilter*& replaced);
  // "Добавить новый фильтр...": the new, chosen filter, or null.
  TPropDefFilter* AddNew();
  // "Изменить наименование...": true when the chosen filter was renamed.
  bool RenameChosen();
  // "Удалить фильтр": after the question; the first remaining one is chosen.
  bool DeleteChosen();

  // "Сохранить условия фильтра...": asks before replacing a file; true when
  // written. A failure is shown with its cause.
  bool Export(const QString& path);
  // "Загрузить условия фильтра...": the file is read whole first; a file
  // that cannot be read leaves the set as it was. The imported, chosen
  // filter, or null.
  TPropDefFilter* Import(const QString& path);
  TPropDefFilter* Import(QIODevice& device, const QString& fileName);

 private:
  TPropDefFilters& filters_;
  EditName editName_;
  TPropDefFilter* chosen_ = nullptr;
};

}  // namespace properties

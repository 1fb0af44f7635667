#pragma once
// Fennick's dialogs: a group (153), an enterprise added (154) or changed
// (155), the deletion of a subtree (156) and the search (157).
#include <QTableWidget>
#include <QTreeWidget>
#include <functional>

#include "satellites/fennick/FennickLogic.h"
#include "satellites/shell/SatelliteView.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace satellites::fennick {

class CWorkspaceBar;

// Tree items carry the identifier and the kind in roles of their own.
inline constexpr int kIdRole = Qt::UserRole;
inline constexpr int kKindRole = Qt::UserRole + 1;
inline constexpr int kGroupRole = Qt::UserRole + 2;
ObjectRef RefOf(const QTreeWidgetItem* item);
QTreeWidgetItem* MakeItem(const TreeNode& node);
void FillTree(QTreeWidget* tree, const QList<TreeNode>& nodes);
// The first item of the object anywhere in the tree, or null.
QTreeWidgetItem* FindItemByRef(const QTreeWidget* tree, const ObjectRef& ref);
// Same text form as DumpTrees gives for one tree.
QString DumpTree(const QTreeWidget* tree);

// Dialogs 154 (add) and 155 (change) of an enterprise.
class CPlantDlg : public SatelliteDialog {
  Q_OBJECT
 public:
  // Values: every parameter definition with the enterprise's value.
  CPlantDlg(int dialogId, const QString& name, const QList<std::pair<ParamRow, QString>>& values,
            QWidget* parent);

  QLineEdit* nameEdit() const { return name_; }
  QTableWidget* mainGrid() const { return main_; }
  QTableWidget* extraGrid() const { return extra_; }
  QPushButton* okButton() const { return ok_; }
  PlantData data() const;

  // Writes the data; the dialog closes only when it succeeded.
  std::function<bool(const PlantData&)> onSave;
  void done(int result) override;

 private:
  QLineEdit* name_;
  QTableWidget* main_;
  QTableWidget* extra_;
  QPushButton* ok_;
};

class CAddGroupDlg : public SatelliteDialog {
  Q_OBJECT
 public:
  explicit CAddGroupDlg(QWidget* parent);
  QLineEdit* nameEdit() const { return name_; }
  QCheckBox* rootBox() const { return root_; }
  QPushButton* okButton() const { return ok_; }
  // Whether a group is selected to take the new one; without it OK asks for
  // one or for the root box and keeps the dialog open.
  void setHasParentGroup(bool selected) { hasParentGroup_ = selected; }
  void done(int result) override;

 private:
  QLineEdit* name_;
  QCheckBox* root_;
  QPushButton* ok_;
  bool hasParentGroup_ = false;
};

// Dialog 156: the selected item's subtree, and the objects it takes.
class CDeleteObjectDlg : public SatelliteDialog {
  Q_OBJECT
 public:
  CDeleteObjectDlg(const QTreeWidgetItem* selected, QWidget* parent);
  const QList<ObjectRef>& objects() const { return objects_; }
  QTreeWidget* tree() const { return tree_; }
  QLabel* label() const { return label_; }

 private:
  void CopySubtree(const QTreeWidgetItem* from, QTreeWidgetItem* to);
  QList<ObjectRef> objects_;
  QTreeWidget* tree_;
  QLabel* label_;
};

// Dialog 157: criteria typed per parameter; each press finds the next
// enterprise and selects it in the trees.
class CSearchPlantDlg : public SatelliteDialog {
  Q_OBJECT
 public:
  CSearchPlantDlg(DataSource& source, CWorkspaceBar* bar, QWidget* parent);
  // False when the parameters cannot be read (said; the dialog is not shown).
  bool ready() const { return ready_; }
  QTableWidget* grid() const { return grid_; }
  QPushButton* findButton() const { return find_; }
  const SearchState& state() const { return state_; }
  QList<Criterion> criteria() const;
  void OnFindNext();

 private:
  DataSource& source_;
  CWorkspaceBar* bar_;
  QTableWidget* grid_;
  QPushButton* find_;
  SearchState state_;
  bool ready_ = false;
};

}  // namespace satellites::fennick

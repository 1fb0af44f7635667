#pragma once
// TfrmCategory, the content of an editor's page "Доступ": the access
// categories of the current user with the object's own marked, and for a
// tree group its members, whose selected ones the commands act on.
#include <QWidget>
#include <memory>

#include "admin_windows/AccessTabLogic.h"
#include "catalogue/Session.h"
#include "platform/ui/ScopedConnection.h"

class QAction;
class QMenu;
class QProgressBar;
class QSplitter;
class QToolBar;
class QTreeView;

namespace bo {
class BusinessObject;
class ObjectSystem;
}  // namespace bo
namespace boviews {
class TBoldExpressionHandle;
class TBoldListHandle;
class TBoldReferenceHandle;
class TBoldSystemHandle;
class TBoldTreeModel;
}  // namespace boviews

namespace admin {

class TfrmCategory : public QWidget {
  Q_OBJECT
 public:
  TfrmCategory(TCategoryObject* object, bool editable, QWidget* parent = nullptr);

  AccessTabLogic& logic() { return logic_; }
  QTreeView* categoriesTree() const { return tvCategories_; }
  QTreeView* membersTree() const { return tvMembers_; }
  boviews::TBoldTreeModel* categoriesModel() const { return categoriesModel_; }
  boviews::TBoldTreeModel* membersModel() const { return membersModel_; }
  QWidget* membersPanel() const { return pnMembers_; }
  QAction* collapseAction() const { return actionCollapse_; }
  QAction* assignAction() const { return actionAssign_; }
  QAction* removeAction() const { return actionReassign_; }
  QAction* onlyAssignedAction() const { return actionOnlyAssigned_; }
  QAction* onlyNotAssignedAction() const { return actionOnlyNotAssigned_; }

  // Command states from the logic and the trees' selection.
  void refresh();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void buildActions();
  void buildCategories(const catalogue::Session& session);
  void buildMembers(TCategoryObject* object);
  void connectCommands();
  void selectionChanged();
  void applyFilter();
  void expandAll(QTreeView* tree);
  QIcon categoryImage(bo::BusinessObject* object, bool expanded) const;
  QIcon memberImage(bo::BusinessObject* object, bool expanded) const;

  AccessTabLogic logic_;
  boviews::TBoldSystemHandle* system_;
  boviews::TBoldExpressionHandle* rootsExpression_;
  boviews::TBoldListHandle* roots_;
  boviews::TBoldReferenceHandle* groupRef_ = nullptr;
  boviews::TBoldExpressionHandle* groupExpression_ = nullptr;
  boviews::TBoldListHandle* groupList_ = nullptr;
  boviews::TBoldTreeModel* categoriesModel_;
  boviews::TBoldTreeModel* membersModel_ = nullptr;
  QWidget* pnAdmin_;
  QWidget* pnMembers_;
  QSplitter* splitter_;
  QTreeView* tvCategories_;
  QTreeView* tvMembers_ = nullptr;
  QToolBar* toolBar_;
  QMenu* popup_;
  QProgressBar* progress_;
  uikit::ScopedConnection focusWatch_;
  QAction *actionCollapse_, *actionAssign_, *actionReassign_, *actionOnlyAssigned_, *actionOnlyNotAssigned_;
};

// Docks the tab for the object into the panel (client-aligned) and shows it.
TfrmCategory* CreateCategoryPanel(QWidget* panel, TCategoryObject* object, bool editable);

}  // namespace admin

#pragma once
// The codifier "Кодификатор": the group tree, the coded objects of a group,
// the shown template's items, and, while an object is coded, its code
// forms docked at the bottom and the composed code that "Назначить код"
// writes. Its rules are CodificationLogic.
#include <QDialog>
#include <memory>

#include "codifier/CodificationLogic.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QTableWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
namespace bo {
class Subscriber;
}

namespace codifier {

class TfrmCodification : public QDialog {
 public:
  TfrmCodification(const catalogue::Session& session, bo::BusinessObject* object, QWidget* parent = nullptr);
  ~TfrmCodification() override;

  CodificationLogic& Logic() { return logic_; }
  // The tree's node of the group, none when not shown.
  QTreeWidgetItem* NodeOf(TCodificationGroup* group) const;
  // Selects the group's node (the tree collapsed first).
  void SelectGroupNode(TCodificationGroup* group);

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void buildActions();
  void buildGroupActions();
  void buildItemActions();
  void buildMenus();
  QWidget* buildObjectPanel();
  QWidget* buildLeft();
  QWidget* buildTemplateItems();
  QWidget* buildDock();
  void connectActions();
  void connectItemActions();
  void fillTree();
  void fillNode(QTreeWidgetItem* node);
  void treeChanged();
  void groupChanged();
  void fillObjects();
  void fillItems();
  void itemsClick();
  void showCurrentCodeForm();
  void ensureCodeForm(TCodificationTemplateItem* item);
  void moveItem(TCodificationTemplateItem* item);
  void recompose();
  void updateActions();
  void watch();
  void scheduleRefresh();
  void afterGroupEdit(TCodificationGroup* select);
  void dropGroup();
  // Runs a step; a failure is told in a box and answered false.
  template <class F>
  bool guarded(F&& f);

  CodificationLogic logic_;
  std::unique_ptr<bo::Subscriber> watcher_;
  bool refreshPending_ = false;
  bool started_ = false;
  // The next tree change takes the group up even when it stays the same.
  bool forceGroup_ = true;

  QWidget* pnObject = nullptr;
  QLineEdit* beObjectDesignation = nullptr;
  QLineEdit* beObjectCode = nullptr;
  QTreeWidget* TreeView = nullptr;
  QWidget* pnGrid = nullptr;
  QTableWidget* bgObjects = nullptr;
  QLineEdit* beCodificationCode = nullptr;
  QWidget* pnTemplateItems = nullptr;
  QLineEdit* edCurrentCode = nullptr;
  QLineEdit* beTemplate = nullptr;
  QTableWidget* bgItems = nullptr;
  QWidget* pnTemplate = nullptr;
  QWidget* pnTemplateItemDock = nullptr;
  QLabel* lblDock = nullptr;
  QToolBar* ToolBar = nullptr;
  QMenuBar* menuBar_ = nullptr;

  QAction* ActionCollapse = nullptr;
  QAction* ActionNew = nullptr;
  QAction* ActionUpdate = nullptr;
  QAction* ActionDelete = nullptr;
  QAction* ActionInform = nullptr;
  QAction* ActionMoveBack = nullptr;
  QAction* ActionMoveForward = nullptr;
  QAction* ActionSelectTemplate = nullptr;
  QAction* ActionUnSelectTemplate = nullptr;
  QAction* ActionCut = nullptr;
  QAction* ActionPaste = nullptr;
  QAction* ActionSortByName = nullptr;
  QAction* ActionSortByCode = nullptr;
  QAction* ActionShowObjects = nullptr;
  QAction* ActionInformObj = nullptr;
  QAction* ActionDisConnect = nullptr;
  QAction* ActionApplyCode = nullptr;
  QAction* ActionAll = nullptr;
  QAction* ActionArticles = nullptr;
  QAction* ActionATopic = nullptr;
  QAction* ActionATable = nullptr;
  QAction* ActionATemplateItem = nullptr;
  QAction* ActionATemplate = nullptr;
  QAction* ActionSetup = nullptr;
  QAction* ActionViewToolBar = nullptr;
  QAction* ActionExit = nullptr;
};

// The codifier, modal, on the object (none: the groups only) over the
// object's catalogue, or the open one without an object.
void ShowCodifier(const catalogue::Session& session, bo::BusinessObject* object);

}  // namespace codifier

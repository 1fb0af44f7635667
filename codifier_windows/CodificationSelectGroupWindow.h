#pragma once
// The group picker "Выбор группы кодификации". Its rules are
// CodificationSelectGroupLogic.
#include <QDialog>

#include "codifier/CodificationSelectGroupLogic.h"

class QAction;
class QTreeWidget;
class QTreeWidgetItem;

namespace codifier {

class TfrmCodificationSelectGroup : public QDialog {
 public:
  TfrmCodificationSelectGroup(const catalogue::Session& session, TCodificationGroup* preselect,
                              QWidget* parent = nullptr);

  CodificationSelectGroupLogic& Logic() { return logic_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void buildActions();
  void buildControls();
  void fillRoots();
  void fillChildren(QTreeWidgetItem* item);
  void showPreselected();
  void currentChanged();

  CodificationSelectGroupLogic logic_;
  QTreeWidget* TreeView = nullptr;
  QAction* ActionCollapse = nullptr;
  QAction* ActionInform = nullptr;
  QAction* ActionSelect = nullptr;
  QAction* ActionSortByName = nullptr;
  QAction* ActionSortByCode = nullptr;
  QAction* ActionExit = nullptr;
};

// The picker modally over the active window, `group` preselected: the group
// chosen, none when closed without a choice.
TCodificationGroup* SelectCodificationGroup(const catalogue::Session& session, TCodificationGroup* group);

}  // namespace codifier

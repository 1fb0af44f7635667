#pragma once
// The code classifier "Классификатор материалов по коду": the group tree,
// the coded objects of the group, the path line; shows an object in the
// catalogue window or hands it to a waiting selection. Its rules are
// Codification2Logic.
#include <QDialog>

#include "codifier/Codification2Logic.h"

class QAction;
class QLineEdit;
class QMenuBar;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace codifier {

class TfrmCodification2 : public QDialog {
 public:
  TfrmCodification2(const catalogue::Session& session, bool selectionWaiting, QWidget* parent = nullptr);

  Codification2Logic& Logic() { return logic_; }
  // The reference "Выбрать" handed over (empty: none).
  QString HandedOver() const { return handedOver_; }

 private:
  void buildControls();
  void buildActions();
  QMenuBar* buildMenus();
  void fillRoots();
  void fillChildren(QTreeWidgetItem* item);
  void groupChanged();
  void objectChanged();
  void updateActions();
  void select();

  Codification2Logic logic_;
  QLineEdit* edPath = nullptr;
  QTreeWidget* TreeView = nullptr;
  QTableWidget* bgObjects = nullptr;
  QAction* ActionCollapse = nullptr;
  QAction* ActionSortByName = nullptr;
  QAction* ActionSortByCode = nullptr;
  QAction* ActionShowObject = nullptr;
  QAction* ActionInformObj = nullptr;
  QAction* ActionSelect = nullptr;
  QString handedOver_;
};

// The window modally over the open catalogue, "Выбрать" shown while an
// automation client's pick waits in the catalogue window, which takes the
// chosen object's reference once the window has closed.
void ShowCodification2(const catalogue::Session& session);

}  // namespace codifier

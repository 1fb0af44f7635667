#pragma once
// The codifier's deletion confirmation: the tree of what the deletion
// reaches, "Подробнее о кодифицируемом объекте...", "Свернуть дерево" and
// "O&K", which asks the kind's question and deletes. One window for the
// eight kinds; their texts come from CodificationDeleteWindows().
#include <QDialog>

#include "codifier/CodificationDeleteLogic.h"

class QAction;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace codifier {

class TfrmCodificationDelete : public QDialog {
 public:
  TfrmCodificationDelete(CodificationDeleteKind kind, bo::BusinessObject* object, QWidget* parent = nullptr);

  CodificationDeleteLogic& Logic() { return logic_; }
  QTreeWidget* TreeView() const { return TreeView_; }

 private:
  void buildControls();
  QTreeWidgetItem* addNode(QTreeWidgetItem* parent, bo::BusinessObject* object);
  void fillChildren(QTreeWidgetItem* item);
  void currentChanged();
  void collapse();
  void deleteObject();

  CodificationDeleteLogic logic_;
  QTreeWidget* TreeView_ = nullptr;
  QAction* ActionCollapse = nullptr;
  QAction* ActionInform = nullptr;
  QAction* ActionDelete = nullptr;
  QPushButton* btnDelete = nullptr;
  QPushButton* btnExit = nullptr;
  QPushButton* btnHelp = nullptr;
};

// The entry of every kind: shows the window modally; answers whether the
// object was deleted.
bool DeleteCodification(CodificationDeleteKind kind, bo::BusinessObject* object);

}  // namespace codifier

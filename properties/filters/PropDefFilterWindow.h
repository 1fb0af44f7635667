#pragma once
// "Фильтры свойств": the named filters of the set, the property definition
// groups as a tree marked by the chosen filter (0 none, 1 some, 2 all of a
// node's groups), and the commands on filters and their files. Changes act
// on the set at once; there is no cancel.
#include <QDialog>
#include <memory>

#include "catalogue/Session.h"
#include "properties/filters/PropDefFilterLogic.h"

class QAction;
class QComboBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace properties {

class TfrmPropDefFilter : public QDialog {
  Q_OBJECT
 public:
  TfrmPropDefFilter(const catalogue::Session& session, TPropDefFilters& filters, QWidget* parent = nullptr);

  PropDefFilterLogic& logic() { return logic_; }
  QComboBox* names() const { return cbNames_; }
  QTreeWidget* tree() const { return btv_; }
  QAction* action(const char* name) const;
  // The mark of the node (-1: none).
  static int MarkOf(const QTreeWidgetItem* item);
  // The name selected in the list, empty when it is empty.
  QString SelectedName() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void makeActions();
  void makeMenus();
  void fillNames(const QString& select);
  void setupTree();
  void addChildren(QTreeWidgetItem* parent);
  void paintMarks();
  void updateActions();
  QStringList currentIDs() const;
  void chooseName(const QString& name);
  void addFilter();
  void renameFilter();
  void deleteFilter();
  void exportFilter();
  void importFilter();
  void showGroup();

  catalogue::Session session_;
  PropDefFilterLogic logic_;
  QComboBox* cbNames_;
  QTreeWidget* btv_;
};

QString ShowPropDefFilter(const catalogue::Session& session, TPropDefFilters* filters);

}  // namespace properties

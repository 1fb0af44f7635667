#pragma once
// The list of allowed values of an enumeration (or a sortament's typo-size
// values) as a panel docked into its owner: a tool bar, the filter bar and
// the grid. Rules in EnumsLogic.
#include <QWidget>
#include <memory>

#include "properties/enums/EnumsLogic.h"

class QAction;
class QTableView;
class QToolBar;
namespace boviews {
class TBoldSystemHandle;
class TBoldReferenceHandle;
class TBoldExpressionHandle;
class TBoldListHandle;
class TBoldListModel;
}  // namespace boviews
namespace uikit {
class TqvLocator;
}

namespace properties {

class TfrmEnums : public QWidget {
  Q_OBJECT
 public:
  TfrmEnums(int operations, bool sortByValue, bool showFilterAction, EnumsCreateItem create,
            EnumsNotify notify, QWidget* parent = nullptr);
  ~TfrmEnums() override;

  EnumsLogic& logic() { return logic_; }
  // Binds the `role` list of `owner` (none: no list).
  void SetItemList(bo::BusinessObject* owner, const QString& role);
  QTableView* grid() const { return grid_; }
  uikit::TqvLocator* locator() const { return qvLocator_; }
  QAction *ActionNew, *ActionChange, *ActionDelete, *ActionSelect, *ActionShowFilter, *ActionApplyFilter;
  // Refreshes the actions from the grid's current row.
  void UpdateActions();
  // Makes the item current in the grid.
  void MakeCurrent(TOrderedItem* item);

 signals:
  // The owner answered 0 to "Выбрать".
  void closeRequested();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void buildActions(bool showFilterAction);
  void buildFilterActions();
  void openInput(bool change);
  void applyFilter();
  void toggleFilter(bool on);
  void doubleClicked();
  void fitColumn();

  EnumsLogic logic_;
  std::unique_ptr<boviews::TBoldSystemHandle> system_;
  boviews::TBoldReferenceHandle* root_ = nullptr;
  boviews::TBoldExpressionHandle* expression_ = nullptr;
  boviews::TBoldListHandle* list_ = nullptr;
  boviews::TBoldListModel* model_ = nullptr;
  QToolBar* toolBar_;
  uikit::TqvLocator* qvLocator_;
  QTableView* grid_;
  QList<QAction*> methodActions_;
  TOrderedItem* pending_ = nullptr;
};

// Makes the panel; with a host it is docked into it, filling it, and the
// host takes its width. The editing actions show only in the editing mode.
TfrmEnums* CreateEnumsPanel(int operations, bool sortByValue, QWidget* host, bool showFilterAction,
                            EnumsCreateItem create, EnumsNotify notify);

}  // namespace properties

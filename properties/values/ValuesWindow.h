#pragma once
// The window shared by the lists of values of one definition and of one
// context: the path field, the tool bar, the sortable grid with several
// rows selectable, and OK / "О&тмена". Rules in ValuesWindowLogic.
#include <QDialog>
#include <memory>

#include "properties/values/ContextPropertiesLogic.h"
#include "properties/values/PropDefPropertiesLogic.h"

class QAbstractProxyModel;
class QAction;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class QToolBar;
namespace boviews {
class TBoldSystemHandle;
class TBoldReferenceHandle;
class TBoldListModel;
}  // namespace boviews

namespace properties {

class TfrmValuesWindow : public QDialog {
  Q_OBJECT
 public:
  TfrmValuesWindow(std::unique_ptr<ValuesWindowLogic> logic, const QString& objectName,
                   const QString& caption, int helpContext, QWidget* parent = nullptr);
  ~TfrmValuesWindow() override;

  ValuesWindowLogic& logic() const { return *logic_; }
  QTableView* grid() const { return grid_; }
  boviews::TBoldListModel* model() const { return model_; }
  QLineEdit* field() const { return edField_; }
  QPushButton* okButton() const { return btnOK_; }
  QPushButton* exitButton() const { return btnExit_; }
  QAction* ActionChange;

  // Copies the grid's current row and selection into the logic, then the
  // actions' states from it.
  virtual void UpdateActions();
  // Runs modally; true after OK.
  bool run();

 protected:
  QAction* addCommand(const char* name, const QString& text, const QKeySequence& key);
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void done(int result) override;

 private:
  void buildGrid();
  void fitColumns();
  std::vector<TPropValue*> selectedValues() const;

  std::unique_ptr<ValuesWindowLogic> logic_;
  std::unique_ptr<boviews::TBoldSystemHandle> system_;
  boviews::TBoldReferenceHandle* root_ = nullptr;
  boviews::TBoldListModel* model_ = nullptr;
  QAbstractProxyModel* marks_ = nullptr;
  QSortFilterProxyModel* sorted_ = nullptr;
  QToolBar* toolBar_;
  QLineEdit* edField_;
  QTableView* grid_ = nullptr;
  QPushButton *btnOK_, *btnExit_;
  bool shownOnce_ = false;
  bool okPressed_ = false;
};

class TfrmPropDefProperties : public TfrmValuesWindow {
  Q_OBJECT
 public:
  TfrmPropDefProperties(bool editable, TPropDef* definition, bool designationMode, QWidget* parent = nullptr);
  PropDefPropertiesLogic& propLogic() const { return static_cast<PropDefPropertiesLogic&>(logic()); }
  QAction *ActionReassign, *ActionDesignation;
  void UpdateActions() override;

 private:
  void reassign();
};

class TfrmContextProperties : public TfrmValuesWindow {
  Q_OBJECT
 public:
  TfrmContextProperties(bool editable, TContext* context, QWidget* parent = nullptr);
  ContextPropertiesLogic& contextLogic() const { return static_cast<ContextPropertiesLogic&>(logic()); }
  QAction* ActionChangeContext;
  void UpdateActions() override;

 private:
  void changeContext();
};

// The entries.
void ShowPropDefProperties(bool editable, TPropDef* definition, bool designationMode);
void ShowContextProperties(bool editable, TContext* context);

}  // namespace properties

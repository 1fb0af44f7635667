/*
 * Wires Qt widgets to a PropertiesPanelLogic that holds the object, rows, selection and command
 * states. The frame keeps no such state of its own: Object() is answered by the logic, and run()
 * passes one of the logic's commands as a member pointer. Callers work through the PropertiesPanel
 * interface, while logic() exposes the rules without going through the widgets. Member order
 * matters, because the logic keeps a raw pointer to the filter set.
 */
#pragma once
// "Свойства": the panel on the catalogue window's tab that lists the
// current object's property values under a named filter and, in the
// editing mode, adds, changes, deletes, copies and pastes them.
#include <QFrame>
#include <memory>

#include "catalogue/Session.h"
#include "platform/ui/ScopedConnection.h"
#include "properties/panel/PropertiesPanelLogic.h"
#include "window_entries/PropertiesEntries.h"

class QAction;
class QComboBox;
class QLineEdit;
class QTableWidget;
class QToolBar;
namespace core {
class TObjPath;
}

namespace properties {

class TfrmProperties : public QFrame, public PropertiesPanel {
  Q_OBJECT
 public:
  TfrmProperties(const catalogue::Session& session, int options, QWidget* parent = nullptr);
  // Defined out of line because contextPath_ holds a type that is only declared here, and deleting
  // it needs the full definition.
  ~TfrmProperties() override;

  QWidget* Widget() override { return this; }
  void SetObject(bo::BusinessObject* object) override;
  bo::BusinessObject* Object() const override { return logic_.object(); }
  void UpdateActions() override;
  void SelectFilter(const QString& name) override;
  QString SelectedFilter() const override;
  QTableView* Grid() override;
  PropertiesPanelLogic& logic() { return logic_; }

  QComboBox* cbFilters;
  QTableWidget* bgProperties;
  QLineEdit* edContext;
  QAction *ActionNew, *ActionUpdate, *ActionDelete, *ActionCopy, *ActionPaste, *ActionClipBoardInfo,
      *ActionInhInfo, *ActionFilter, *ActionInherited;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildActions();
  void buildNavigator();
  QAction* addCommand(const char* name, const QString& text, const QKeySequence& key, const QString& icon);
  void buildGrid();
  void fillGrid();
  void gridClicked();
  void doubleClicked(int row, int column);
  // Fits only the logic's bool commands; copy(), inhInfo() and clipBoardInfo() return void.
  void run(bool (PropertiesPanelLogic::*command)());
  void cbFiltersChange();
  void editFilters();
  void fillFilters();
  void focusMoved(QWidget* now);
  void fitColumns();

  // Declared before logic_, so the filters are built first and outlive the logic that points to
  // them.
  std::unique_ptr<TPropDefFilters> filters_;
  PropertiesPanelLogic logic_;
  catalogue::Session session_;
  QToolBar* toolBar_;
  std::unique_ptr<core::TObjPath> contextPath_;
  uikit::ScopedConnection focus_;
};

PropertiesPanel* CreatePropertiesPanel(const catalogue::Session& session, int options, QWidget* tabSheet);

}  // namespace properties

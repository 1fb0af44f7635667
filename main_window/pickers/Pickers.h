#pragma once
// The pickers: small modal windows in which the user chooses one catalogue
// object for another window. The tree pickers (material, shape,
// processing) report through the callbacks of window_entries/MainWindowEntries.h; the
// document, group and instance pickers return the choice.
#include <QDialog>
#include <functional>
#include <memory>

#include "main_window/pickers/PickersLogic.h"
#include "main_window/window/MainWindowLogic.h"
#include "window_entries/MainWindowEntries.h"

class QAction;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTreeView;
class QVBoxLayout;

namespace boviews {
class TBoldSystemHandle;
class TBoldExpressionHandle;
class TBoldListHandle;
class TBoldListModel;
class TBoldTreeModel;
class TBoldVariableHandle;
class TBoldOclVariables;
}  // namespace boviews

namespace mainwindow {

class TfrmTypoSizes;
class ObjectRowsModel;

// The buttons and commands every picker has.
class TPickerDialog : public QDialog {
  Q_OBJECT
 public:
  TPickerDialog(const QString& name, const QString& caption, int help, QWidget* parent);
  QAction* ActionSelect;
  QAction* ActionExit;
  QPushButton* btSelect;
  QPushButton* btExit;
  QPushButton* btHelp;
  void SetHelp(int help) { help_ = help; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  QVBoxLayout* body_;

 private:
  int help_;
};

// One tree of groups and leaves; Select through the callbacks.
class TfrmTreeSelect : public TPickerDialog {
  Q_OBJECT
 public:
  // The tree of the session's catalogue.
  TfrmTreeSelect(TreePickerKind kind, const catalogue::Session& session, QWidget* parent = nullptr);
  ~TfrmTreeSelect() override;
  // A new call: start object, callbacks (either may be absent).
  void Start(bo::BusinessObject* start, TPickerCallback canSelect, TPickerCallback notify);
  void RefreshSelectAction();
  bo::BusinessObject* Current() const;
  // Opens the tree along the parent groups down to the object; false when
  // it is not shown.
  bool Locate(bo::BusinessObject* object);
  void Collapse();

  QTreeView* tvTree;
  QAction* ActionCollapse;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void done(int result) override;

 private:
  void select();
  void doubleClicked();
  void currentChanged();

  TreePickerKind kind_;
  catalogue::Session session_;
  // The whole tree is read when the picker is first shown, not when made.
  bool prefetched_ = false;
  std::unique_ptr<boviews::TBoldSystemHandle> system_;
  boviews::TBoldListHandle* roots_;
  boviews::TBoldTreeModel* model_;
  bo::BusinessObject* start_ = nullptr;
  TPickerCallback canSelect_;
  TPickerCallback notify_;
  bool closeSent_ = false;
  bool quiet_ = false;
};

// The material picker: its bottom area docks a panel the caller gives.
class TfrmMaterialSelect : public TfrmTreeSelect {
  Q_OBJECT
 public:
  explicit TfrmMaterialSelect(const catalogue::Session& session, QWidget* parent = nullptr);
  void SetMode(int mode);
  // Docks `panel` (none: hides the area).
  void SetBottomPanel(QWidget* panel);
  QWidget* pnBottom;

 private:
  QWidget* docked_ = nullptr;
};

class TfrmDocumSelect : public TPickerDialog {
  Q_OBJECT
 public:
  explicit TfrmDocumSelect(const catalogue::Session& session, QWidget* parent = nullptr);
  ~TfrmDocumSelect() override;
  // A new call; false for a class name that is no document class.
  bool Start(bo::BusinessObject* current, const QString& className);
  // The chosen document, or the one given when nothing was chosen.
  bo::BusinessObject* Result() const;
  std::vector<bo::BusinessObject*> Documents() const;
  void Rebuild();

  QLineEdit* edSearch;
  QTableView* dbgDocuments;
  QAction* ActionDescription;
  QPlainTextEdit* frmDesc;
  QWidget* pnDescription;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The documents of the expression in number order.
  std::vector<bo::BusinessObject*> sortedDocuments() const;
  void select();

  std::unique_ptr<boviews::TBoldSystemHandle> system_;
  boviews::TBoldVariableHandle* search_;
  boviews::TBoldOclVariables* variables_;
  boviews::TBoldExpressionHandle* expr_;
  ObjectRowsModel* model_;
  QString class_;
  bo::BusinessObject* given_ = nullptr;
  bo::BusinessObject* preselect_ = nullptr;
  bo::BusinessObject* chosen_ = nullptr;
};

class TfrmSelectGroup : public TPickerDialog {
  Q_OBJECT
 public:
  // `tab` from GroupTab (0 materials, 1 processings, 2 shapes).
  TfrmSelectGroup(int tab, bool allGroups, const catalogue::Session& session, QWidget* parent = nullptr);
  ~TfrmSelectGroup() override;
  bo::BusinessObject* Current() const;
  bo::BusinessObject* Result() const { return result_; }
  void Collapse();

  QTabWidget* pcGroups;
  QTreeView* tvTree;
  QAction* ActionCollapse;

 private:
  void refresh();
  std::unique_ptr<boviews::TBoldSystemHandle> system_;
  boviews::TBoldTreeModel* model_ = nullptr;
  bo::BusinessObject* result_ = nullptr;
};

class TfrmSelectSE : public TPickerDialog {
  Q_OBJECT
 public:
  TfrmSelectSE(bo::BusinessObject* link, int treeKind, const TSelectionEntry* selection,
               bo::BusinessObject* current, QWidget* parent = nullptr);
  bo::BusinessObject* Result() const { return result_; }
  TfrmTypoSizes* Panel() const { return panel_; }
  QLineEdit* edMaterial;
  QLineEdit* edSortament;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  TfrmTypoSizes* panel_;
  TSelectionTable table_;
  bo::BusinessObject* current_;
  bo::BusinessObject* result_ = nullptr;
};

// The process-wide material and document pickers (made on first use).
TfrmMaterialSelect* frmMaterialSelect(const catalogue::Session& session);
TfrmDocumSelect* frmDocumSelect(const catalogue::Session& session);
// Asks the open material picker's can-select callback again (none open: nothing).
void RefreshMaterialSelect();

// The entry functions (see window_entries/MainWindowEntries.h).
void ShowMaterialSelect(const catalogue::Session& session, int mode, bo::BusinessObject* start,
                        QWidget* panel, TPickerCallback canSelect, TPickerCallback notify);
int SelectShape(const catalogue::Session& session, bo::BusinessObject* start, TPickerCallback canSelect,
                TPickerCallback notify);
int SelectProcessing(const catalogue::Session& session, bo::BusinessObject* start, TPickerCallback canSelect,
                     TPickerCallback notify);
bo::BusinessObject* SelectDocument(const catalogue::Session& session, bo::BusinessObject* current,
                                   const QString& className);
bo::BusinessObject* SelectGroup(const catalogue::Session& session, const QString& className, bool allGroups,
                                WId client);
bo::BusinessObject* SelectSortamentEx(bo::BusinessObject* link, int treeKind,
                                      const TSelectionEntry* selection, bo::BusinessObject* current);

}  // namespace mainwindow

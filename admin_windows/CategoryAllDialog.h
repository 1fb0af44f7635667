/*
 * Declares two dialogs that hold the widgets while the rules sit in a logic object kept by value
 * in each. The manager builds its widgets, connects its actions and then only reacts: commands go
 * to the logic, and the tree and actions are updated from it. The two free functions run the
 * dialogs modally, and the editor's one reports whether the input was accepted.
 */
#pragma once
// The category manager "Категории объектов" (TfrmCategoryAll): a modal
// window over CategoryAllLogic, and the editor of one category or group
// (TfrmAdminElementEditor) over AdminElementEditorLogic.
#include <QDialog>
#include <QHash>

#include "admin_windows/AdminElementEditorLogic.h"
#include "admin_windows/CategoryAllLogic.h"

class QAction;
class QLineEdit;
class QListWidget;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QTreeView;
class QWidget;

namespace boviews {
class TBoldExpressionHandle;
class TBoldListHandle;
class TBoldSystemHandle;
class TBoldTreeModel;
}  // namespace boviews

namespace admin {

class TfrmAdminElementEditor : public QDialog {
  Q_OBJECT
 public:
  TfrmAdminElementEditor(TAdmElement* element, int mode, QWidget* parent = nullptr);
  // Writes to the element before closing, and does neither while the name fails the check.
  void accept() override;

 private:
  AdminElementEditorLogic logic_;
  QLineEdit* edName_ = nullptr;
  QPlainTextEdit* description_ = nullptr;
  QPushButton* btnOK_ = nullptr;
};

class TfrmCategoryAll : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmCategoryAll(const catalogue::Session& session, QWidget* parent = nullptr);
  ~TfrmCategoryAll() override;

  CategoryAllLogic& logic() { return logic_; }
  QTreeView* tree() const { return tvCategories_; }
  // Gives null for a name that buildActions did not add; the case of the letters counts.
  QAction* action(const char* name) const { return actions_.value(QLatin1String(name)); }
  QListWidget* typeFilter() const { return clbClassID_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  QAction* add(const char* name, const QString& text, const QKeySequence& key, const char* icon);
  void buildActions();
  void buildMenus(QMenuBar* bar);
  void buildTree(const catalogue::Session& session);
  QWidget* buildFilter();
  QWidget* buildButtons();
  void connectCommands();
  void connectViewCommands();
  void run(bool (CategoryAllLogic::*command)());
  void reloadTree();
  void selectionChanged();
  void refresh();
  void setShortCuts();
  void showObject();
  void showInfo();

  // Its callback captures this window, so the logic must not be used after the window is gone.
  CategoryAllLogic logic_;
  QHash<QString, QAction*> actions_;
  QTreeView* tvCategories_ = nullptr;
  QWidget* pnFilter_ = nullptr;
  QListWidget* clbClassID_ = nullptr;
  boviews::TBoldSystemHandle* system_ = nullptr;
  boviews::TBoldExpressionHandle* rootsExpression_ = nullptr;
  boviews::TBoldListHandle* roots_ = nullptr;
  boviews::TBoldTreeModel* model_ = nullptr;
  // Whether closing keeps the changes. It is set just before accept and goes back to false when
  // closing is refused or the save fails.
  bool ok_ = false;
};

// The window opener's entries.
void ShowCategoryAll(const catalogue::Session& session);
bool EditAdminElement(int mode, TAdmElement* element, quintptr client);

}  // namespace admin

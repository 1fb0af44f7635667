#pragma once
// The widgets every catalogue editor shares: the page "Основные сведения"
// with "Наименование" and the docked description, the page "Доступ", and
// the buttons "O&K", "О&тмена", "С&правка". A kind's dialog adds its rows
// and pages, then calls fill(); rules stay in the logic.
#include <QDialog>
#include <QPointer>
#include <memory>

#include "editors/base/EditorLogic.h"
#include "platform/ui/ScopedConnection.h"

class QBoxLayout;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QVBoxLayout;
class QWidget;
class TCategoryObject;

namespace editors {

// The pages of an editor: "PageControl" filling the dialog and its first
// page "Основные сведения" ("tsMain", its rows one below the other).
struct EditorPages {
  QVBoxLayout* layout;  // the dialog's: the pages, then the buttons
  QTabWidget* pages;
  QWidget* main;
  QVBoxLayout* mainLayout;
};
EditorPages AddEditorPages(QDialog* dialog);

// The row "O&K" (default), "О&тмена", "С&правка" at the foot of an editor.
struct EditorButtons {
  QPushButton* ok;
  QPushButton* exit;
  QPushButton* help;
};
EditorButtons AddEditorButtons(QWidget* dialog, QBoxLayout* layout);

// The page "Доступ" (hidden until an access tab docks) and its panel.
struct CategoryPage {
  QWidget* page;
  QWidget* panel;
};
CategoryPage AddCategoryPage(QTabWidget* pages);
// The access tab docked into the panel; null when it cannot be made.
QWidget* DockAccessTab(QWidget* panel, TCategoryObject* object, bool editable);

class TfrmDesc;

// The "Документ" row of the kinds that refer to a standard: the read-only
// name, "..." (browse), open and remove.
struct DocumentRow {
  QLineEdit* edit;
  QToolButton* browse;
  QPushButton* open;
  QPushButton* remove;
};

class EditorDialog : public QDialog {
  Q_OBJECT
 public:
  // formName is the component name ("frmGroupEditor"); helpContext the
  // window's help topic.
  EditorDialog(std::unique_ptr<EditorLogic> logic, const QString& formName, int helpContext,
               QWidget* parent = nullptr);
  ~EditorDialog() override;

  EditorLogic& logic() const { return *logic_; }

  QTabWidget* pages() const { return pages_; }
  QWidget* mainPage() const { return tsMain_; }
  // Rows of the kind go here, below "Наименование".
  QFormLayout* mainForm() const { return mainForm_; }
  // Adds the "Документ" row to the main form; `removeCaption` is the remove button's text.
  DocumentRow addDocumentRow(const QString& removeCaption);
  QLineEdit* nameEdit() const { return edName_; }
  QWidget* descPanel() const { return pnDesc_; }
  TfrmDesc* desc() const { return desc_; }
  QWidget* categoryPage() const { return tsCategory_; }
  QWidget* categoryPanel() const { return pnCategory_; }
  // The access tab's content once docked, else null.
  QWidget* accessTab() const { return accessTab_; }
  QPushButton* okButton() const { return btnOK_; }
  QPushButton* exitButton() const { return btnExit_; }
  QPushButton* helpButton() const { return btnHelp_; }

  // Opening: asks the logic to open (own level, name and description read),
  // docks the description, fills the controls, gives edits their look and
  // updates the states. Called once by the entry, after the kind built its
  // rows.
  void fill();
  // Button and action states from the logic; kinds add theirs.
  virtual void refresh();
  // Registers the dialog, shows it modally for the client window (0: none)
  // and answers the logic's OK flag.
  bool run(WId client = 0);

 protected:
  // The kind's controls from the object and their look (after name and
  // description).
  virtual void fillControls() {}
  // Copies the kind's controls into its logic before OK writes.
  virtual void collectControls() {}
  void showEvent(QShowEvent* event) override;
  void done(int result) override;
  // Marks a control whose change updates the states.
  void watch(QLineEdit* edit);

 private:
  void onOk();
  void onFocusChanged(QWidget* old, QWidget* now);
  void checkNameAfterLeaving();

  std::unique_ptr<EditorLogic> logic_;
  QTabWidget* pages_;
  QWidget* tsMain_;
  QFormLayout* mainForm_;
  QLineEdit* edName_;
  QWidget* pnDesc_;
  TfrmDesc* desc_ = nullptr;
  QWidget* tsCategory_;
  QWidget* pnCategory_;
  QPointer<QWidget> accessTab_;
  QPushButton *btnOK_, *btnExit_, *btnHelp_;
  int helpContext_;
  bool shownOnce_ = false;
  bool checkingName_ = false;
  uikit::ScopedConnection focusWatch_;
};

}  // namespace editors

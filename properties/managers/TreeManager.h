#pragma once
// The window shared by the property-definition and contexts managers: the
// tree, its tool bar and pop-up menu, the description pane, and the
// buttons when it runs modally. Rules in TreeManagerLogic.
#include <QDialog>
#include <memory>

#include "properties/managers/ContextManagerLogic.h"
#include "properties/managers/PropDefManagerLogic.h"
#include "properties/managers/TreeManagerLogic.h"

class QAction;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QToolBar;
class QTreeView;
namespace boviews {
class TBoldSystemHandle;
class TBoldTreeModel;
class TBoldListHandle;
}  // namespace boviews

class TContext;
class TPropDef;

namespace properties {

struct TreeManagerTexts {
  QString objectName;  // "frmPropDefManager"
  QString caption;
  int helpContext = 0;
  QString newLeaf;         // "Новое свойство..."
  QString values;          // "Объекты с указанным свойством"
  QString cancelButton;    // "В&ыход" or "О&тмена"
  bool clipboard = false;  // "Копировать" and "Буфер обмена..."
};

class TfrmTreeManager : public QDialog {
  Q_OBJECT
 public:
  // Without a host it runs modally with its buttons; with one it is docked
  // into the host, filling it, without buttons and description.
  TfrmTreeManager(std::unique_ptr<TreeManagerLogic> logic, const TreeManagerTexts& texts,
                  QWidget* host = nullptr);
  ~TfrmTreeManager() override;

  TreeManagerLogic& logic() const { return *logic_; }
  QTreeView* tree() const { return tvTree_; }
  boviews::TBoldTreeModel* model() const { return model_; }
  QPushButton* okButton() const { return btnOK_; }
  QPushButton* exitButton() const { return btnExit_; }
  QAction* action(const char* name) const;

  // Shows the element in the tree and selects it; false when not found.
  bool Locate(bo::BusinessObject* element);
  void UpdateActions();
  // Runs modally for the client window (0: none): true when closed with OK.
  bool run(quintptr client = 0);

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;
  QAction* addCommand(const char* name, const QString& text, const QKeySequence& key, int image = -1);
  QToolBar* toolBar() const { return toolBar_; }

 private:
  void buildTree();
  void buildCommands(const TreeManagerTexts& texts);
  void buildButtons(const TreeManagerTexts& texts);
  void connectCommands();
  void selectionChanged();
  void doubleClicked();
  void collapse();
  // Hides the nodes the logic leaves out among the rows read under `parent`.
  void hideLeftOut(const QModelIndex& parent, int first, int last);
  void runAndShow(const std::function<bo::BusinessObject*()>& command);
  void onOk();
  void clipChanged(int count);

  std::unique_ptr<TreeManagerLogic> logic_;
  std::unique_ptr<boviews::TBoldSystemHandle> system_;
  boviews::TBoldListHandle* roots_ = nullptr;
  boviews::TBoldTreeModel* model_ = nullptr;
  QToolBar* toolBar_ = nullptr;
  QTreeView* tvTree_ = nullptr;
  QSplitter* splitter_ = nullptr;
  QPlainTextEdit* description_ = nullptr;
  QWidget* buttons_ = nullptr;
  QPushButton *btnOK_ = nullptr, *btnExit_ = nullptr, *btnHelp_ = nullptr;
  bool docked_;
  bool shownOnce_ = false;
  bool closing_ = false;
};

// The managers' texts.
TreeManagerTexts PropDefManagerTexts();
TreeManagerTexts ContextManagerTexts();

// The entries.
bo::BusinessObject* ShowPropDefManager(const catalogue::Session& session, int operations,
                                       bo::BusinessObject* start);
bo::BusinessObject* ShowContextManager(const catalogue::Session& session, int operations,
                                       bo::BusinessObject* start);
TPropDef* SelectPropDef(const catalogue::Session& session, TPropDef* current, quintptr client);
// The definitions manager as the value editor's picker: definitions listed
// by `condition` with its variables; the definition chosen, none otherwise.
TPropDef* PickPropDef(const catalogue::Session& session, int operations, TPropDef* current,
                      const QString& condition, const bo::ocl::Variables& variables, bool hideEmptyGroups);
// Docks the definitions manager into `host` (filling it), shown without a
// modal run; the host owns it. `condition` limits the definitions listed.
TfrmTreeManager* DockPropDefManager(const catalogue::Session& session, int operations,
                                    bo::BusinessObject* start, const QString& condition, QWidget* host,
                                    bool hideEmptyGroups, ManagerCallback callback);
TContext* SelectContext(const catalogue::Session& session, TContext* current, quintptr client);

}  // namespace properties

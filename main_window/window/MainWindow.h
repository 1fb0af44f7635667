#pragma once
// The catalogue window (frmMain): the outlook bar with the catalogue trees
// on the left, the path line and the docked panels of the current object on
// the right, the six-panel status bar. It keeps the selection table, builds
// and locates object references, saves its layout and refuses to close
// while automation clients hold objects.
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "catalogue/Session.h"
#include "main_window/panels/PanelHost.h"
#include "main_window/window/MainCommands.h"
#include "main_window/window/MainCommandsLogic.h"
#include "main_window/window/MainWindowLogic.h"
#include "platform/ui/ScopedConnection.h"

class QAction;
class QMenu;
class QLineEdit;
class QLabel;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QToolBar;
class QToolButton;
class QTreeView;

namespace boviews {
class TBoldSystemHandle;
class TBoldExpressionHandle;
class TBoldListHandle;
class TBoldTreeModel;
}  // namespace boviews
namespace core {
class TObjPath;
}
namespace properties {
class PropertiesPanel;
}
namespace uikit {
class TOutlookBar;
class TPanelStatusBar;
}  // namespace uikit

namespace mainwindow {

class ObjectHelpMode;

class TfrmMain : public QMainWindow, public PanelHost, private MainCommandsHost, private WindowCommands {
  Q_OBJECT
 public:
  // The window works on the session its opener gives (closed: no catalogue).
  explicit TfrmMain(const catalogue::Session& session, QWidget* parent = nullptr);
  ~TfrmMain() override;

  bool LocateObject(const catalogue::TSavedObject& reference, bool expandLast) override;
  // The typo-sizes panel's instances drawn anew.
  void RefreshInstanceGrid();
  bool LocateReference(const QString& text);
  // The path of an object as it sits in the current tree (none: the
  // selected node's object), outermost first, and its kind.
  std::vector<bo::BusinessObject*> MakeReference(bo::BusinessObject* object, int* kind = nullptr);
  QString MakeReferenceText(bo::BusinessObject* object) override;
  int CurrentTreeKind() const { return currentTree_; }
  void ActivateCurrentTree();
  // How many objects automation clients hold; closing is refused while any.
  void SetAutomationObjectCount(std::function<int()> count) { automationObjects_ = std::move(count); }

  const TSelectionTable& SelectionTable() const { return selection_; }
  QTreeView* Tree(int kind) const { return trees_[size_t(kind)]; }
  boviews::TBoldTreeModel* TreeModel(int kind) const { return models_[size_t(kind)]; }
  uikit::TOutlookBar* OutlookBar() const { return outlook_; }
  uikit::TPanelStatusBar* Status() const { return status_; }
  properties::PropertiesPanel* PropertiesPanel() const { return properties_; }
  const catalogue::Session& Session() const { return session_; }
  void ShowPanelObject(bo::BusinessObject* object) override;
  QString PathText() const;
  const QStringList& PathSegments() const;
  // Shows the document tree of that kind (3 to 6) under HeaderDoc.
  void ShowDocumentTree(int kind);

  // Commands: the action of each (tool bar and keys), its menu entry, the
  // trees' pop-up menu, the tool bar.
  QAction* Command(int command) const { return commands_[size_t(command)]; }
  QAction* MenuEntry(int command) const { return menuEntries_[size_t(command)]; }
  QMenu* TreePopup() const { return popup_; }
  // After the settings dialog's OK and at start: pending changes saved, the
  // instances and the path line drawn anew, the favourites read again when
  // the leading-prefix option changed, the fonts applied.
  void ApplySettings(bool prefixChanged);
  // The settings' fonts by display area on the trees and the docked panels.
  void ApplyFonts();
  // The tool bar's rows, and the button of a command on them (none when
  // the tool bar does not carry it).
  const std::vector<QToolBar*>& CommandBars() const { return toolBars_; }
  QWidget* CommandButton(int command) const;
  const CommandStates& States() const;
  // What the command rules read of the window now.
  CommandContext CommandInputs() const;
  // The command update (nothing while the refresh flag is off), and the
  // update followed by saving pending changes.
  void UpdateCommands() override;
  void RefreshCommands() override;
  // The object's editor in information mode.
  void ShowObjectInformation(bo::BusinessObject* object);

  // Object selection for an automation client: with `select`, shows the
  // window at the reference and waits in a nested loop until the user picks
  // or closes the window, or until clientLeft() holds (the window then goes
  // back to what it was), and gives the chosen reference text (empty when
  // none); without it, shows the window at the reference. Refused at once
  // while a dialog is open.
  QString SelectExternal(bool select, WId client, const QString& reference,
                         std::function<bool()> clientLeft = {});
  bool SelectionMode() const { return selectionMode_; }
  // A pick waits for the user (not one chosen already, ending).
  bool SelectionWaiting() const { return !picks_.empty() && !picks_.back()->done; }
  // "Выбрать": hands the chosen reference to the waiting pick.
  void ActionSelectExtExecute();
  // Another window's choice for the waiting pick: ends it with `reference`;
  // false when no pick waits or there is nothing to hand over.
  bool TakeSelection(const QString& reference);
  // The typo-sizes panel's choice of an instance (its reference text).
  void TypoSizeSelected(const QString& reference);

 signals:
  void closed();
  // A pick for an automation client waits for the user.
  void selectionStarted();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void buildWidgets();
  QWidget* buildDocumentPage();
  void buildRightSide();
  void buildPropertiesPanel(QWidget* right);
  void buildStatusBar();
  QTreeView* buildTree(int kind, QWidget* parent);
  void bindTree(int kind);
  // The roots and levels of the switch's state in the seven filtered trees.
  void installTreeSet();
  bool canChangeHeader(int header);
  void headerChanged(int header);
  // The first time a document tree is shown its first node is selected.
  void firstActivation(int kind);
  void treeSelectionChanged(int kind);
  void updateTree(int kind);
  void updateObjectPanels();
  void updatePathLine();
  std::vector<bo::BusinessObject*> nodeChain(int kind) const;
  bool locateInTree(int kind, std::vector<bo::BusinessObject*> path, bool expandLast);
  // The typo-sizes panel shows an instance of the link just selected.
  bool locateInstance(bo::BusinessObject* instance);
  void loadLayout();
  void saveLayout();
  void placeSplitters();
  void buildCommands();
  void buildActions();
  void buildMenus();
  void buildToolBar();
  QToolButton* viewDropDown(QToolBar* bar);
  void showToolBars(bool on);
  void fillMenu(QMenu* menu, const std::vector<int>& items);
  void applyCommandStates();
  void runCommand(int command);
  bool runGuarded(int command);
  void collapseCurrentTree();
  void clipBoardChanged(int count);
  // The commands the window runs itself (the command table names them).
  bool ShowSelectedInformation(int command) override;
  bool ShowDocuments(int command) override;
  bool OpenSearch(int command) override;
  bool SelectForClient(int command) override;
  bool ReadAgainAndCollapse(int command) override;
  bool SwitchEditing(int command) override;
  bool ToggleToolBar(int command) override;
  bool TogglePart(int command) override;
  bool SwitchApplicability(int command) override;
  bool ToggleObjectHelp(int command) override;
  bool ToggleFavourites(int command) override;
  bool OpenSetup(int command) override;
  bool Exit(int command) override;
  bool ExclusiveMark(int command) override;
  void connectFavourites(QWidget* favourites);
  void endPick(bool made, const QString& result);
  bo::BusinessObject* selected() const;
  std::vector<bo::BusinessObject*> selectedChain() const;
  bool treeFocused() const;

  catalogue::Session session_;
  // What the commands' logic asks of the window.
  int CurrentTree() const override { return currentTree_; }
  std::vector<bo::BusinessObject*> NodeChain(int kind) const override { return nodeChain(kind); }
  bool LocateInTree(int kind, bo::BusinessObject* object) override;
  void KeepNode(bo::BusinessObject* object, const std::function<void()>& edit) override;
  void ClearSelection() override;
  void CollapseTree(int kind) override;

  std::unique_ptr<boviews::TBoldSystemHandle> systemHandle_;
  std::array<boviews::TBoldExpressionHandle*, KindCount> handles_{};
  std::array<boviews::TBoldListHandle*, KindCount> lists_{};
  std::array<boviews::TBoldTreeModel*, KindCount> models_{};
  std::array<QTreeView*, KindCount> trees_{};
  std::array<bool, KindCount> deferred_{};
  std::array<bool, KindCount> firstActivation_{};
  TSelectionTable selection_;

  uikit::TOutlookBar* outlook_ = nullptr;
  uikit::TPanelStatusBar* status_ = nullptr;
  QSplitter* cxSplitter2_ = nullptr;
  QSplitter* srProperties_ = nullptr;
  QSplitter* srObjects_ = nullptr;
  QWidget* pnCurrentObject_ = nullptr;
  QLineEdit* edCurrentObject_ = nullptr;
  QWidget* pnProperties_ = nullptr;
  QTabWidget* pcProperties_ = nullptr;
  QWidget* tsInfoMat_ = nullptr;
  QWidget* pnObjects_ = nullptr;
  QWidget* pnSortamentEx_ = nullptr;
  QStackedWidget* docTrees_ = nullptr;
  QToolBar* tbDocType_ = nullptr;
  properties::PropertiesPanel* properties_ = nullptr;
  QWidget* tsProperties_ = nullptr;
  std::unique_ptr<core::TObjPath> path_;

  int currentTree_ = -1;
  int currentHeader_ = HeaderMaterial;
  int documentKind_ = 0;
  bool firstShow_ = true;
  bool toolBarVisible_ = true;
  bool onlySE_ = false;
  bool ability_ = false;
  // The typo-sizes panel's applicability command, which the View menus carry too.
  QAction* typoSizesAbility() const;
  void addTypoSizesAbility(QMenu* menu);
  // The saved widths and heights of the outlook bar, the properties area and
  // the objects panel, placed once the window is laid out.
  std::array<int, 3> splits_{};
  bool splitsPlaced_ = false;
  int sizeFullWidth_ = 0;
  int appMatTopHeight_ = 0;
  int subsWidth_ = 0;
  std::function<int()> automationObjects_;

  std::array<QAction*, CommandCount> commands_{};
  std::array<QAction*, CommandCount> menuEntries_{};
  std::unique_ptr<MainCommandsLogic> logic_;
  QMenu* popup_ = nullptr;
  QMenu* docPopup_ = nullptr;
  QMenu* toolsMenu_ = nullptr;
  std::vector<QToolBar*> toolBars_;
  bool objectHelp_ = false;
  ObjectHelpMode* objectHelpMode_ = nullptr;
  // Object-help mode on or off; a click on a control with a topic or Esc ends it.
  void setObjectHelp(bool on);
  // The help topics of the window's own controls, which object-help mode opens.
  void giveHelpTopics();
  bool updating_ = false;
  // Where the focus was when the menu bar or a menu took it: the commands
  // act on that control while a menu is open.
  QPointer<QWidget> focusBeforeMenu_;

  // One waiting pick per nested SelectExternal, innermost last.
  struct Pick {
    bool done = false;
    bool made = false;
    QString result;
    quintptr client = 0;  // the window the focus goes back to
  };
  std::vector<Pick*> picks_;
  bool selectionMode_ = false;
  QString startReference_;
  uikit::ScopedConnection focusWatch_;
};

// The window of the process (null when there is none).
TfrmMain* frmMain();

}  // namespace mainwindow

#pragma once
// The commands of the catalogue window without widgets, one record each in
// the command table: caption, key, help topic, icon, where the menus,
// pop-ups and tool bar carry it, the rule that shows and enables it for the
// selected node of the focused tree, and the step that runs it. The menus,
// the command update (one pure function from the window's state to every
// command's state) and the run dispatch are all read from that table.
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

namespace bo {
class BusinessObject;
}

namespace mainwindow {

enum Command : int {
  ActionInfo,
  ActionInformMaterialGroup,
  ActionInformProcessingGroup,
  ActionInformShapeGroup,
  ActionInformMaterial,
  ActionInformProcessing,
  ActionInformShape,
  ActionInformSortament,
  ActionInformDocum,
  ActionInformClassificationNode,
  ActionInformClassificationLeaf,
  ActionInsertToSelected,
  ActionSearch,
  ActionSelectExt,
  ActionCollapse,
  ActionEditor,
  ActionShowToolBar,
  ActionShowStatusBar,
  ActionShowProperties,
  ActionShowParams,
  ActionViewCO,
  ActionOnlySE,
  ActionObjectHelp,
  ActionSelected,
  ActionCut,
  ActionPaste,
  ActionSetup,
  ActionExit,
  ActionPropDef,
  ActionContext,
  ActionClipBoardInfo,
  ActionNewMaterialGroup,
  ActionNewProcessingGroup,
  ActionNewShapeGroup,
  ActionNewMaterial,
  ActionNewProcessing,
  ActionNewShape,
  ActionNewSortament,
  ActionNewDocum,
  ActionUpdateMaterialGroup,
  ActionUpdateProcessingGroup,
  ActionUpdateShapeGroup,
  ActionUpdateMaterial,
  ActionUpdateProcessing,
  ActionUpdateShape,
  ActionUpdateSortament,
  ActionUpdateDocum,
  ActionDeleteMaterialGroup,
  ActionDeleteProcessingGroup,
  ActionDeleteShapeGroup,
  ActionDeleteMaterial,
  ActionDeleteProcessing,
  ActionDeleteShape,
  ActionDeleteSortament,
  ActionDeleteDocum,
  ActionNewClassificationNode,
  ActionNewClassificationLeaf,
  ActionUpdateClassificationNode,
  ActionUpdateClassificationLeaf,
  ActionDeleteClassificationNode,
  ActionDeleteClassificationLeaf,
  ActionSearchProtoType,
  ActionShowLegacyMat,
  ActionMakeLegacyStatus,
  ActionLegacyPrototypeOnly,
  ActionLegacyNotPrototypeOnly,
  ActionApplyLegacyFilters,
  ActionCodification,
  ActionCodification2,
  ActionSortamentExAll,
  ActionUser,
  ActionUserLocal,
  ActionCategory,
  ActionExport,
  ActionDocMat,
  ActionDocSort,
  ActionDocTU,
  ActionDocProc,
  CommandCount
};

class LogicCommands;
class WindowCommands;

// How a command carries its key.
enum class KeyUse {
  Own,       // always
  Shared,    // only while shown, so a shared key reaches the command that applies
  MenuOnly,  // shared, and only shown on the menu entry: ActionInfo carries it
};

// How a command runs: a step of the commands' logic (LogicCommands: the
// catalogue, other windows) or one of the window's own (WindowCommands).
struct CommandRun {
  void (LogicCommands::*logic)(int command) = nullptr;
  bool (WindowCommands::*window)(int command) = nullptr;
};

// A command as the window builds it. The command table (MainCommands.cpp)
// holds one record per command: these facts, where the menus, pop-ups and
// tool bar carry it, and the rule that shows and enables it.
struct CommandFacts {
  QString name;     // objectName of the command
  QString caption;  // menu text and hint
  QString key;      // its key ("" none), as QKeySequence reads it
  KeyUse keyUse = KeyUse::Own;
  QString alsoKey;  // a second key the action takes along with `key`
  int help = 0;     // help topic, 0 none
  bool checkable = false;
  QString icon;  // theme icon name of its tool button, "" none
  CommandRun run;
};
const std::array<CommandFacts, CommandCount>& Commands();

// The steps MainCommandsLogic runs: each changes the catalogue or opens
// another window, and takes the command it runs.
class LogicCommands {
 public:
  virtual ~LogicCommands() = default;
  virtual void AddToFavourites(int command) = 0;
  virtual void Cut(int command) = 0;
  virtual void Paste(int command) = 0;
  virtual void ShowManager(int command) = 0;
  virtual void ShowWindow(int command) = 0;
  virtual void NewGroup(int command) = 0;
  virtual void NewLeaf(int command) = 0;
  virtual void NewSortament(int command) = 0;
  virtual void NewDocument(int command) = 0;
  virtual void ChangeGroup(int command) = 0;
  virtual void ChangeLeaf(int command) = 0;
  virtual void ChangeDocument(int command) = 0;
  virtual void DeleteSelected(int command) = 0;
  virtual void NewClassificationNode(int command) = 0;
  virtual void NewClassificationLeaf(int command) = 0;
  virtual void ChangeClassification(int command) = 0;
  virtual void DeleteClassification(int command) = 0;
  virtual void SearchPrototype(int command) = 0;
  virtual void ApplyLegacyFilters(int command) = 0;
  // A command the program never offers: it runs nothing.
  virtual void NotOffered(int command) = 0;
};

// The steps the catalogue window runs itself (its view: panels, check marks,
// trees, its own dialogs). Each takes the command it runs and answers
// whether the commands are refreshed (and pending changes saved) after it.
class WindowCommands {
 public:
  virtual ~WindowCommands() = default;
  virtual bool ShowSelectedInformation(int command) = 0;
  virtual bool ShowDocuments(int command) = 0;
  virtual bool OpenSearch(int command) = 0;
  virtual bool SelectForClient(int command) = 0;
  virtual bool ReadAgainAndCollapse(int command) = 0;
  virtual bool SwitchEditing(int command) = 0;
  virtual bool ToggleToolBar(int command) = 0;
  virtual bool TogglePart(int command) = 0;
  virtual bool SwitchApplicability(int command) = 0;
  virtual bool ToggleObjectHelp(int command) = 0;
  virtual bool ToggleFavourites(int command) = 0;
  virtual bool OpenSetup(int command) = 0;
  virtual bool Exit(int command) = 0;
  virtual bool ExclusiveMark(int command) = 0;
};

// Commands whose key is shared: only a shown one carries it.
bool SharesKey(int command);

// Entries of a menu or tool bar: a command, or one of these.
enum MenuItem : int {
  Separator = -1,
  HelpContents = -2,  // "Содержание"
  ViewDropDown = -3,  // the tool button "Вид"
  AboutItem = -4,     // "О программе..."
};
struct MenuSpec {
  QString name;
  QString caption;
  std::vector<int> items;
};
// The main menu in order ("Инструменты" is filled by the tools settings).
const std::vector<MenuSpec>& MainMenu();
// The trees' pop-up menu, the "Вид" drop-down, the document trees' pop-up,
// the tool bar (its two rows, and the rows' items in order).
const std::vector<int>& TreePopupItems();
const std::vector<int>& ViewDropDownItems();
const std::vector<int>& DocumentPopupItems();
const std::vector<std::vector<int>>& ToolBarRows();
const std::vector<int>& ToolBarItems();

// The legacy classifier library's abilities as the commands see them.
struct LegacyAbilities {
  bool createNode = false, createLeaf = false;
  bool updateNode = false, updateLeaf = false;
  bool deleteNode = false, deleteLeaf = false;
  bool filters = false;
  // Whether the class may be added under the node of that key.
  std::function<bool(const QString& className, const QString& parentKey)> canAdd;
};

// What the rules read of the window.
struct CommandContext {
  bool editing = false;
  bool systemExists = true;
  int currentTree = 0;       // the window's current tree, -1 none
  bool treeFocused = false;  // the current tree has the focus
  // The current tree's selected node's object first, then its parents'.
  std::vector<bo::BusinessObject*> chain;
  // Selection for an automation client.
  bool selectionMode = false;
  int automationObjects = 0;
  QStringList acceptedClasses;
  int clipboardCount = 0;
  bo::BusinessObject* cutElement = nullptr;
  LegacyAbilities legacy;
  // Check marks kept by the window.
  bool toolBar = true, statusBar = true, properties = true, params = true, viewCO = true;
  bool onlySE = false, objectHelp = false, favourites = false;
  int documentKind = 0;  // 0 to 3: the document tree shown under HeaderDoc
};

struct CommandState {
  bool visible = true;
  bool enabled = true;
  bool checked = false;
  QString key;  // the key the command carries now
};
using CommandStates = std::array<CommandState, CommandCount>;

// The command update: every command's state for the context.
CommandStates ComputeCommands(const CommandContext& context);

// "Выбрать": shown in selection mode while clients hold objects; enabled
// with a selected object whose class the client accepts.
bool SelectExtVisible(const CommandContext& context);
bool SelectExtEnabled(const CommandContext& context);

// The nearest object at or above the selected node that is of the class.
bo::BusinessObject* NearestOf(const std::vector<bo::BusinessObject*>& chain, const QString& className);

// Whether the cut element may be pasted into the selected object.
bool PasteAllowed(bo::BusinessObject* selected, bo::BusinessObject* cut);

// The search context: in the classifier the nearest classification node,
// elsewhere the nearest group or standards document, else none.
bo::BusinessObject* SearchContext(int treeKind, const std::vector<bo::BusinessObject*>& chain);

// The name of a new document.
inline const QString kNewDocumentName = QStringLiteral("<Новый документ>");
// The class of a new document in a document tree.
QString DocumentClass(int treeKind);

// The status panel text of the mode and its picture.
QString ModeText(bool editing);
int ModeImage(bool editing);

}  // namespace mainwindow

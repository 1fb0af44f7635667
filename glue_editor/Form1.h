#pragma once
// TForm1, the glue editor's main window: the two material trees whose
// focused nodes form the pair, the glue list of that pair, the joint
// property grid's header, the mode strip, menus, toolbar and popups. The
// rules are Form1Logic's; this copies its state to the controls.
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <functional>

#include "automation/client/PellundClient.h"
#include "glue_logic/Form1Logic.h"
#include "platform/ui/ScopedConnection.h"

class QAction;
class QLabel;
class QMouseEvent;
class QMenu;
class QSplitter;
class QTableView;
class QTableWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace glue {

inline constexpr const char* kMainCaption = "Вермодан. Склеиваемые материалы 1.0";
inline constexpr int kDesignWidth = 718;
inline constexpr int kDesignHeight = 592;

// The picture of an image index of the window's image list.
QIcon QuilletIcon(int index);
// Node images: a material, a closed or an open group.
void setNodeImage(QTreeWidgetItem* item);
// The groups and materials as a tree under their parents, sorted by name;
// the items by BOLD_ID.
QHash<qint64, QTreeWidgetItem*> FillMaterialTree(QTreeWidget* tree, const std::vector<TreeRow>& rows);
// The shown columns of a property grid as wide as their texts and titles:
// the window's, which keeps the names in view (GridColumnWidths), or the
// buffer's (BufferColumnWidths).
void FitPropertyColumns(QTableWidget* grid, bool keepsNames);

class TForm1 : public QMainWindow {
  Q_OBJECT
 public:
  TForm1(Form1Logic& logic, automation::IPellundProvider provider, const QString& mainExeFileName,
         QWidget* parent = nullptr);
  ~TForm1() override;

  // The trees, read mode, inherited glues on, the list of the first pair,
  // the size from "Quillet.ini".
  void Start();

  QAction* action(const QString& name) const;
  QTreeWidget* tree(int which) const { return which == 1 ? dxDBTreeList1_ : dxDBTreeList2_; }
  QTreeWidget* glueList() const { return lvClue_; }
  QToolButton* modePanel() const { return mxSBType_; }
  QTableWidget* propertyGrid() const { return strgProperties_; }
  // The grid's column 0, kept at the left while the grid scrolls sideways.
  QTableView* frozenColumn() const { return frozen_; }
  QMenu* propertyPopup() const { return pmProp_; }
  QMenu* editorMenu() const { return editorMenu_; }

  // Fills the grid with the assembly's joint properties (0: none) and sets
  // the property buttons.
  void get_properties(qint64 assembly);
  Form1Logic& logic() const { return logic_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildActions();
  void addActions(QWidget* target, std::initializer_list<const char*> names);
  void buildMenus();
  void buildToolBar();
  void buildTrees();
  QWidget* buildLowerPanel();
  QWidget* buildModeStrip();
  void buildFrozenColumn();
  void placeFrozenColumn();
  void buildPopups();
  // Half the width for each tree, a third of the height for the glues.
  void applyLayout();
  void connectSignals();
  QAction* makeAction(const QString& name, const QString& text, const QKeySequence& key = {}, int image = -1,
                      bool checkable = false);
  void fillTree(QTreeWidget* tree);
  void onPairChanged();
  void showList();
  // Every command's state from the mode, the focus place, the list, the
  // grid and the buffer; run on each change of them, so a key works
  // whenever its menu item would be enabled.
  void updateCommands();
  void onFocusChanged(QWidget* now);
  void onListPopup();
  void setMode(bool edit);
  void setFilter(bool on);
  void setInherited(bool on);
  void collapseFocusedTree();
  void addGlue();
  void deleteGlue();
  void showDetails();
  void showSource();
  void showInCatalogue();
  void openHelp();
  void showAbout();
  void setPropertyButtons(const PropertyButtons& b);
  int propertyCount() const { return int(logic_.properties().size()); }
  void refillProperties() { get_properties(logic_.selectedAssembly()); }
  void onGridPress(QMouseEvent* event);
  void markRow(int row, bool on);
  void onPropertyPopup();
  void addProperty();
  void editProperty();
  void deleteProperty();
  void copyProperties();
  void pasteProperties();
  void showBuffer();
  void clearBuffer();
  void viewBufferRow(int row);
  // Runs a command; a failure is said in the error box.
  void guarded(const std::function<void()>& command);

  Form1Logic& logic_;
  automation::IPellundProvider provider_;
  QString mainExeFileName_;
  QTreeWidget* dxDBTreeList1_ = nullptr;
  QTreeWidget* dxDBTreeList2_ = nullptr;
  QTreeWidget* lvClue_ = nullptr;
  QTableWidget* strgProperties_ = nullptr;
  QTableView* frozen_ = nullptr;
  QToolButton* mxSBType_ = nullptr;
  QWidget* panel4_ = nullptr;
  QWidget* panel1_ = nullptr;
  QWidget* panel5_ = nullptr;
  QLabel* propertiesLabel_ = nullptr;
  QSplitter* splitter1_ = nullptr;
  QSplitter* splitter2_ = nullptr;
  QSplitter* splitter3_ = nullptr;
  QMenu* editorMenu_ = nullptr;
  QMenu* pmClue_ = nullptr;
  QMenu* pmTree_ = nullptr;
  QMenu* pmProp_ = nullptr;
  // Where the user works: the glue list, the grid or elsewhere in the
  // window. A menu, a popup or a dialog taking the focus leaves it as it is.
  enum class Place { Elsewhere, List, Grid };
  Place place_ = Place::Elsewhere;
  bool refreshing_ = false;
  uikit::ScopedConnection focusWatch_;
};

}  // namespace glue

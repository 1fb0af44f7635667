/*
 * Shows a tree of code groups above a table of the current group's objects, and passes the user's
 * choices to logic_, whose answers then set the widgets. Refreshes run downward: fillRoots
 * rebuilds the tree and calls groupChanged, which passes the current group on and refills the
 * table, then objectChanged does the same for the object and the path line and ends in
 * updateActions. Tree items carry raw group pointers and are made one level ahead of what is
 * expanded. ShowCodification2 runs the window modally and hands on what select() stored only after
 * it has closed.
 */
#include "codifier_windows/Codification2Window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "catalogue/BoldDataModule.h"
#include "codifier_windows/CodificationImages.h"
#include "core/widgets/Help.h"
#include "model/MaterialClasses_classes.h"
#include "platform/ui/MenuTools.h"

namespace codifier {

namespace {
constexpr int kHelpCodification2 = 332;
// Both roles are kept in column 0, so they must be read from column 0 too.
constexpr int kGroupRole = Qt::UserRole + 1;
constexpr int kFilledRole = Qt::UserRole + 2;

// The cast back from void* is unchecked, so the role may hold nothing but a TCodificationGroup*. A
// null item gives null, which lets groupChanged pass currentItem() straight in when no item is
// current.
TCodificationGroup* groupOf(QTreeWidgetItem* item) {
  return item ? static_cast<TCodificationGroup*>(item->data(0, kGroupRole).value<void*>()) : nullptr;
}

}  // namespace

// buildControls has to come first: the two calls after it use the widgets and actions it makes.
TfrmCodification2::TfrmCodification2(const catalogue::Session& session, bool selectionWaiting,
                                     QWidget* parent)
    : QDialog(parent), logic_(session, selectionWaiting) {
  setObjectName(QStringLiteral("frmCodification2"));
  setWindowTitle(QStringLiteral("Классификатор материалов по коду"));
  buildControls();
  fillRoots();
  updateActions();
}

// Runs before TreeView and the other widgets exist. The handlers touch them only when triggered,
// after buildControls has finished.
void TfrmCodification2::buildActions() {
  ActionCollapse =
      uikit::MakeAction(this, "ActionCollapse", QStringLiteral("Свернуть дерево"), Qt::Key_F5, nullptr);
  ActionSortByName = uikit::MakeAction(this, "ActionSortByName", QStringLiteral("По имени"),
                                       QKeySequence(Qt::ALT | Qt::Key_N), nullptr);
  ActionSortByCode = uikit::MakeAction(this, "ActionSortByCode", QStringLiteral("По коду"),
                                       QKeySequence(Qt::ALT | Qt::Key_C), nullptr);
  ActionShowObject =
      uikit::MakeAction(this, "ActionShowObject", QStringLiteral("Показать объект в справочнике"),
                        QKeySequence(Qt::ALT | Qt::Key_F), nullptr);
  ActionInformObj =
      uikit::MakeAction(this, "ActionInformObj", QStringLiteral("Подробнее..."), Qt::Key_F3, nullptr);
  ActionSelect = uikit::MakeAction(this, "ActionSelect", QStringLiteral("Выбрать"),
                                   QKeySequence(Qt::CTRL | Qt::Key_Return), nullptr);
  auto* sorting = new QActionGroup(this);
  for (auto* a : {ActionSortByName, ActionSortByCode}) {
    a->setCheckable(true);
    sorting->addAction(a);
  }
  // setChecked does not raise the group's triggered signal, so this reloads nothing and logic_ is
  // not told; the mark must agree with the order logic_ starts with.
  ActionSortByCode->setChecked(true);
  connect(ActionCollapse, &QAction::triggered, this, [this] {
    TreeView->collapseAll();
    groupChanged();
  });
  // One handler serves both orders, since the action group is exclusive and the state of
  // ActionSortByCode tells which was chosen. The tree is rebuilt, so expanded nodes and the
  // current item are lost.
  connect(sorting, &QActionGroup::triggered, this, [this] {
    logic_.SetSortByCode(ActionSortByCode->isChecked());
    fillRoots();
  });
  connect(ActionShowObject, &QAction::triggered, this, [this] {
    if (logic_.ShowObject()) accept();
  });
  connect(ActionInformObj, &QAction::triggered, this, [this] { logic_.Inform(); });
  connect(ActionSelect, &QAction::triggered, this, [this] { select(); });
}

void TfrmCodification2::buildControls() {
  buildActions();
  edPath = new QLineEdit;
  edPath->setObjectName(QStringLiteral("edPath"));
  edPath->setReadOnly(true);
  TreeView = new QTreeWidget;
  TreeView->setObjectName(QStringLiteral("TreeView"));
  TreeView->setHeaderHidden(true);
  // Opening a node makes its grandchildren, so each child now in view shows an expander if it
  // needs one. If root A was made with children B and C, opening A fills B and C but nothing
  // deeper.
  connect(TreeView, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
    for (int i = 0; i < item->childCount(); ++i) fillChildren(item->child(i));
  });
  connect(TreeView, &QTreeWidget::currentItemChanged, this, [this] { groupChanged(); });
  bgObjects = new QTableWidget(0, 2);
  bgObjects->setObjectName(QStringLiteral("bgObjects"));
  bgObjects->setHorizontalHeaderLabels({QStringLiteral("Объект"), QStringLiteral("Код")});
  bgObjects->setEditTriggers(QAbstractItemView::NoEditTriggers);
  bgObjects->setSelectionBehavior(QAbstractItemView::SelectRows);
  bgObjects->setSelectionMode(QAbstractItemView::SingleSelection);
  bgObjects->verticalHeader()->setDefaultSectionSize(18);
  bgObjects->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  // A move between columns of one row also raises this; it merely repeats the work for the same
  // object.
  connect(bgObjects, &QTableWidget::currentCellChanged, this, [this] { objectChanged(); });
  // Handing over goes before showing: ActionShowObject is tried only when ActionSelect is hidden
  // or disabled, and with neither available the double click does nothing.
  connect(bgObjects, &QTableWidget::cellDoubleClicked, this, [this] {
    if (ActionSelect->isVisible() && ActionSelect->isEnabled())
      ActionSelect->trigger();
    else if (ActionShowObject->isEnabled())
      ActionShowObject->trigger();
  });
  auto* bar = new QToolBar;
  bar->setObjectName(QStringLiteral("ToolBar"));
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // Sorting and collapsing are in the menu "&Сервис".
  bar->addActions({ActionSelect, ActionShowObject, ActionInformObj});
  auto* lower = new QWidget;
  auto* lowerLayout = new QVBoxLayout(lower);
  lowerLayout->setContentsMargins(0, 0, 0, 0);
  lowerLayout->addWidget(bar);
  lowerLayout->addWidget(bgObjects);
  auto* splitter = new QSplitter(Qt::Vertical);
  splitter->addWidget(TreeView);
  splitter->addWidget(lower);
  auto* layout = new QVBoxLayout(this);
  layout->setMenuBar(buildMenus());
  layout->addWidget(new QLabel(QStringLiteral("Выбранный объект")));
  layout->addWidget(edPath);
  layout->addWidget(splitter, 1);
  resize(620, 560);
}

// Needs the members buildActions sets. The exit and help actions stay local because no other
// method changes their state.
QMenuBar* TfrmCodification2::buildMenus() {
  auto* exit = uikit::MakeAction(this, "ActionExit", QStringLiteral("Выход"), Qt::Key_Escape, nullptr);
  connect(exit, &QAction::triggered, this, &QDialog::reject);
  auto* help = uikit::MakeAction(this, "ActionHelp", QStringLiteral("С&правка"), Qt::Key_F1, nullptr);
  connect(help, &QAction::triggered, this, [] { core::ShowHelpContext(kHelpCodification2); });
  auto* menus = new QMenuBar(this);
  auto* file = menus->addMenu(QStringLiteral("&Файл"));
  file->addActions({ActionSelect, exit});
  auto* service = menus->addMenu(QStringLiteral("&Сервис"));
  auto* sort = service->addMenu(QStringLiteral("Сортировать"));
  sort->setObjectName(QStringLiteral("ActionSort"));
  sort->addActions({ActionSortByName, ActionSortByCode});
  service->addActions({ActionShowObject, ActionInformObj, ActionCollapse});
  menus->addMenu(QStringLiteral("С&правка"))->addAction(help);
  return menus;
}

// Each root gets its children at once, because roots are in view from the start. A cleared tree
// has no current item, so the closing groupChanged is what drops the old group's objects from the
// table.
void TfrmCodification2::fillRoots() {
  TreeView->clear();
  for (auto* group : logic_.Roots()) {
    auto* item = new QTreeWidgetItem(TreeView, {logic_.NodeText(group)});
    item->setData(0, kGroupRole, QVariant::fromValue<void*>(group));
    item->setIcon(0, NodeIcon(group, false));
    fillChildren(item);
  }
  groupChanged();
}

void TfrmCodification2::fillChildren(QTreeWidgetItem* item) {
  if (item->data(0, kFilledRole).toBool()) return;
  // Set even if no children follow, so an empty group is not asked again and a second expansion
  // adds no duplicates.
  item->setData(0, kFilledRole, true);
  for (auto* group : logic_.Children(groupOf(item))) {
    auto* child = new QTreeWidgetItem(item, {logic_.NodeText(group)});
    child->setData(0, kGroupRole, QVariant::fromValue<void*>(group));
    child->setIcon(0, NodeIcon(group, false));
  }
}

// Rows are filled in the order of logic_.Objects(), so row r stands for object r. objectChanged
// relies on this, so sorting the table itself would pick wrong objects.
void TfrmCodification2::groupChanged() {
  logic_.SetGroup(groupOf(TreeView->currentItem()));
  // Holds back currentCellChanged while rows come and go, so objectChanged does not run on a
  // half-filled table; it is called once at the end instead.
  const QSignalBlocker block(bgObjects);
  bgObjects->setRowCount(int(logic_.Objects().size()));
  for (int r = 0; r < int(logic_.Objects().size()); ++r) {
    auto* object = logic_.Objects()[size_t(r)];
    // The table owns the new cell and deletes the one it replaces, so refilling rows that remain
    // leaks nothing.
    bgObjects->setItem(r, 0, new QTableWidgetItem(Codification2Logic::ObjectText(object)));
    bgObjects->setItem(r, 1, new QTableWidgetItem(Codification2Logic::CodeText(object)));
  }
  objectChanged();
}

void TfrmCodification2::objectChanged() {
  const int row = bgObjects->currentRow();
  const auto& objects = logic_.Objects();
  // currentRow() is -1 when no cell is current. With three objects, rows 0 to 2 give an object and
  // everything else gives null.
  logic_.SetObject(row >= 0 && row < int(objects.size()) ? objects[size_t(row)] : nullptr);
  edPath->setText(logic_.Path());
  // setText leaves the cursor at the end, which would scroll a long path past its beginning.
  edPath->setCursorPosition(0);
  updateActions();
}

void TfrmCodification2::updateActions() {
  ActionSelect->setVisible(logic_.SelectVisible());
  ActionSelect->setEnabled(logic_.SelectEnabled());
  ActionShowObject->setEnabled(logic_.ShowObjectEnabled());
  ActionInformObj->setEnabled(logic_.InformEnabled());
}

// An empty result leaves the window open and HandedOver() empty, so the user can pick another
// object.
void TfrmCodification2::select() {
  handedOver_ = logic_.Select();
  if (handedOver_.isEmpty()) return;
  accept();
}

// HandOver runs however the window was closed; unless select() succeeded it receives an empty
// string.
void ShowCodification2(const catalogue::Session& session) {
  TfrmCodification2 window(session, Codification2Logic::SelectionWaiting(), QApplication::activeWindow());
  window.exec();
  Codification2Logic::HandOver(window.HandedOver());
}

}  // namespace codifier

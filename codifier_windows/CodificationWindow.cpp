/*
 * Builds and runs the codifier dialog over a CodificationLogic that holds the current group,
 * template item and coded object. Picking a tree node goes through treeChanged to groupChanged,
 * which hands the group to logic_, refills both grids, prepares the code forms and subscribes to
 * changes. Picking a template item swaps the docked form and composes the code again. Widgets are
 * only views: rows match the lists logic_ returns by index, so a refill must come before a
 * selection. Model changes made elsewhere return through watcher_ as one delayed refresh.
 * Subscriptions and code forms are released both on closing and on destruction.
 */
#include "codifier_windows/CodificationWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "catalogue/BoldDataModule.h"
#include "codifier/CodificationCommon.h"
#include "codifier_windows/CodificationGrid.h"
#include "codifier_windows/CodificationImages.h"
#include "codifier_windows/CodificationObjectForm.h"
#include "codifier_windows/CodificationTSVForm.h"
#include "core/Messages.h"
#include "core/widgets/GridHelpers.h"
#include "core/widgets/Help.h"
#include "model/MaterialClasses_classes.h"
#include "platform/base/Error.h"
#include "platform/objsys/Subscription.h"
#include "platform/ui/IconTable.h"
#include "platform/ui/MenuTools.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/CodifierEntries.h"

namespace codifier {

namespace {
constexpr int kHelpCodification = 333;
// Data role under which fillTree and fillNode keep each node's group pointer; groupOf must read it
// with the same role.
constexpr int kGroupRole = Qt::UserRole + 1;

// The pointer is stored as void*, so it has to be read back as void* before the cast. A null node
// gives a null group. The node does not own the group and may outlast it as a live object, which
// is why callers test isDeleted() on the result.
TCodificationGroup* groupOf(QTreeWidgetItem* node) {
  return node ? static_cast<TCodificationGroup*>(node->data(0, kGroupRole).value<void*>()) : nullptr;
}

// The edit is made without a parent; the layout it is added to gives it one. The object name lets
// the widget be found by name.
QLineEdit* readOnlyEdit(const char* name) {
  auto* edit = new QLineEdit;
  edit->setObjectName(QLatin1String(name));
  edit->setReadOnly(true);
  return edit;
}

}  // namespace

// The order of the steps matters: actions come first because the toolbars take them, both panes
// come before buildMenus because it hangs context menus on their widgets, and connectActions comes
// last so that setting initial states runs no handler.
TfrmCodification::TfrmCodification(const catalogue::Session& session, bo::BusinessObject* object,
                                   QWidget* parent)
    : QDialog(parent), logic_(session, object) {
  setObjectName(QStringLiteral("frmCodification"));
  setWindowTitle(QStringLiteral("Кодификатор"));
  uikit::UseIconTheme();
  // The callback holds `this`, so the subscriptions must be gone before the window is; done() and
  // the destructor both drop them.
  watcher_ = std::make_unique<bo::FunctionSubscriber<std::function<void()>>>([this] { scheduleRefresh(); });
  buildActions();
  // Built ahead of the left pane but added to the splitter after it, so it still stands on the
  // right.
  auto* right = buildTemplateItems();
  auto* split = new QSplitter(Qt::Horizontal);
  split->addWidget(buildLeft());
  split->addWidget(right);
  split->setStretchFactor(0, 1);
  split->setSizes({440, 440});
  auto* layout = new QVBoxLayout(this);
  buildMenus();
  layout->setMenuBar(menuBar_);
  layout->addWidget(ToolBar);
  layout->addWidget(buildObjectPanel());
  layout->addWidget(split, 1);
  layout->addWidget(buildDock());
  connectActions();
  resize(900, 640);
}

// The window can be destroyed without passing through done(), so the same release is repeated
// here. Unsubscribing first keeps a notification from reaching a window that is being torn down.
TfrmCodification::~TfrmCodification() {
  watcher_->unsubscribeAll();
  FreeCodificationForms();
}

// Only exceptions derived from std::exception are caught; others pass through. Work done before
// the throw is not undone, so a caller that needs a consistent window acts on the false answer, as
// treeChanged does with dropGroup.
template <class F>
bool TfrmCodification::guarded(F&& f) {
  try {
    f();
    return true;
  } catch (const std::exception& e) {
    core::ShowError(veltrano::UserMessage(e));
    return false;
  }
}

void TfrmCodification::buildGroupActions() {
  ActionCollapse = uikit::MakeAction(this, "ActionCollapse", QStringLiteral("Свернуть дерево"), Qt::Key_F5,
                                     "view-restore");
  ActionNew =
      uikit::MakeAction(this, "ActionNew", QStringLiteral("Новая группа..."), Qt::Key_Insert, "folder-new");
  ActionUpdate = uikit::MakeAction(this, "ActionUpdate", QStringLiteral("Изменить группу..."), Qt::Key_F4,
                                   "document-properties");
  ActionDelete = uikit::MakeAction(this, "ActionDelete", QStringLiteral("Удалить группу"), Qt::Key_Delete,
                                   "edit-delete");
  ActionInform = uikit::MakeAction(this, "ActionInform", QStringLiteral("Подробнее о группе..."), Qt::Key_F3,
                                   "dialog-information");
  ActionSelectTemplate = uikit::MakeAction(this, "ActionSelectTemplate",
                                           QStringLiteral("Назначение шаблона..."), {}, "insert-link");
  ActionUnSelectTemplate = uikit::MakeAction(this, "ActionUnSelectTemplate",
                                             QStringLiteral("Отменить назначение шаблона"), {}, nullptr);
  ActionCut = uikit::MakeAction(this, "ActionCut", QStringLiteral("Вырезать"),
                                QKeySequence(Qt::CTRL | Qt::Key_X), "edit-cut");
  ActionPaste = uikit::MakeAction(this, "ActionPaste", QStringLiteral("Вставить"),
                                  QKeySequence(Qt::CTRL | Qt::Key_V), "edit-paste");
  ActionSortByName = uikit::MakeAction(this, "ActionSortByName", QStringLiteral("По имени"),
                                       QKeySequence(Qt::ALT | Qt::Key_N), nullptr);
  ActionSortByCode = uikit::MakeAction(this, "ActionSortByCode", QStringLiteral("По коду"),
                                       QKeySequence(Qt::ALT | Qt::Key_C), nullptr);
  // An action group is exclusive by default: checking one order unchecks the other. That is why
  // connectActions needs to listen to ActionSortByCode alone.
  auto* sorting = new QActionGroup(this);
  for (auto* a : {ActionSortByName, ActionSortByCode}) {
    a->setCheckable(true);
    sorting->addAction(a);
  }
  // The toggled handler is not connected yet, so this neither fills the tree nor calls
  // SetSortByCode.
  ActionSortByCode->setChecked(true);
  ActionShowObjects = uikit::MakeAction(this, "ActionShowObjects",
                                        QStringLiteral("Показать кодифицированные объекты"), {}, nullptr);
  ActionShowObjects->setCheckable(true);
  ActionInformObj =
      uikit::MakeAction(this, "ActionInformObj", QStringLiteral("Подробнее о кодифицированном объекте..."),
                        QKeySequence(Qt::CTRL | Qt::Key_F3), "dialog-information");
  ActionDisConnect = uikit::MakeAction(this, "ActionDisConnect",
                                       QStringLiteral("Удалить связь с кодификатором"), {}, "edit-delete");
}

void TfrmCodification::buildItemActions() {
  ActionMoveBack =
      uikit::MakeAction(this, "ActionMoveBack", QStringLiteral("Перейти на предыдущий элемент шаблона"),
                        QKeySequence(Qt::CTRL | Qt::Key_Left), "go-previous");
  ActionMoveForward =
      uikit::MakeAction(this, "ActionMoveForward", QStringLiteral("Перейти на следующий элемент шаблона"),
                        QKeySequence(Qt::CTRL | Qt::Key_Right), "go-next");
  ActionApplyCode = uikit::MakeAction(this, "ActionApplyCode", QStringLiteral("Назначить код"),
                                      QKeySequence(Qt::CTRL | Qt::Key_Return), "emblem-default");
  ActionAll = uikit::MakeAction(this, "ActionAll", QStringLiteral("Показать таблицу кодификации..."), {},
                                "x-office-spreadsheet");
  ActionArticles = uikit::MakeAction(this, "ActionArticles", QStringLiteral("Показать заметки"), {},
                                     "accessories-text-editor");
  ActionATopic =
      uikit::MakeAction(this, "ActionATopic", QStringLiteral("Тема кодификации - атрибуты"), {}, nullptr);
  ActionATable = uikit::MakeAction(this, "ActionATable", QStringLiteral("Таблица кодификации"), {}, nullptr);
  ActionATemplateItem =
      uikit::MakeAction(this, "ActionATemplateItem", QStringLiteral("Элемент шаблона"), {}, nullptr);
  ActionATemplate = uikit::MakeAction(this, "ActionATemplate", QStringLiteral("Шаблон"), {}, nullptr);
  // The four notes actions are shared: this menu opens from the toolbar button, and buildMenus
  // puts the same actions in the context menu of the items grid. Enabling or hiding one in
  // updateActions therefore shows in both places.
  auto* notes = new QMenu(this);
  notes->addActions({ActionATopic, ActionATable, ActionATemplateItem, ActionATemplate});
  ActionArticles->setMenu(notes);
  ActionSetup = uikit::MakeAction(this, "ActionSetup", QStringLiteral("Настройка кодификатора..."), {},
                                  "preferences-system");
  ActionViewToolBar =
      uikit::MakeAction(this, "ActionViewToolBar", QStringLiteral("Панель инструментов"), {}, nullptr);
  ActionViewToolBar->setCheckable(true);
  // Checked to agree with a toolbar that starts out visible; from then on the toggled signal keeps
  // the two together.
  ActionViewToolBar->setChecked(true);
  ActionExit = uikit::MakeAction(this, "ActionExit", QStringLiteral("Выход"), Qt::Key_Escape, nullptr);
}

void TfrmCodification::buildActions() {
  buildGroupActions();
  buildItemActions();
  ToolBar = new QToolBar;
  ToolBar->setObjectName(QStringLiteral("ToolBar"));
  ToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  ToolBar->addActions({ActionNew, ActionUpdate, ActionDelete, ActionInform});
  ToolBar->addSeparator();
  ToolBar->addActions({ActionCut, ActionPaste, ActionSelectTemplate});
  ToolBar->addSeparator();
  ToolBar->addActions({ActionCollapse, ActionSetup});
}

// Needs TreeView, bgObjects and bgItems to exist, since their context menus are filled here too.
void TfrmCodification::buildMenus() {
  menuBar_ = new QMenuBar(this);
  auto* file = menuBar_->addMenu(QStringLiteral("&Файл"));
  file->addAction(ActionExit);
  auto* edit = menuBar_->addMenu(QStringLiteral("&Редактор"));
  edit->addActions({ActionNew, ActionUpdate, ActionDelete, ActionInform});
  edit->addSeparator();
  edit->addActions({ActionInformObj, ActionSelectTemplate, ActionUnSelectTemplate});
  edit->addSeparator();
  edit->addActions({ActionCut, ActionPaste, ActionDisConnect});
  auto* view = menuBar_->addMenu(QStringLiteral("&Вид"));
  auto* sort = view->addMenu(QStringLiteral("Сортировать"));
  sort->addActions({ActionSortByName, ActionSortByCode});
  view->addActions({ActionCollapse, ActionShowObjects, ActionViewToolBar});
  menuBar_->addMenu(QStringLiteral("&Сервис"))->addAction(ActionSetup);
  // Kept in no field because nothing changes its state later; the window owns it as its parent.
  auto* help = uikit::MakeAction(this, "ActionHelp", QStringLiteral("С&правка"), Qt::Key_F1, nullptr);
  connect(help, &QAction::triggered, this, [] { core::ShowHelpContext(kHelpCodification); });
  menuBar_->addMenu(QStringLiteral("С&правка"))->addAction(help);
  // With this policy Qt builds the context menu from the widget's own action list, so no menu has
  // to be made or popped up by hand.
  TreeView->setContextMenuPolicy(Qt::ActionsContextMenu);
  TreeView->addActions({ActionNew, ActionUpdate, ActionDelete, ActionInform, ActionSelectTemplate,
                        ActionUnSelectTemplate, ActionCut, ActionPaste, ActionCollapse});
  bgObjects->setContextMenuPolicy(Qt::ActionsContextMenu);
  bgObjects->addActions({ActionInformObj, ActionDisConnect});
  bgItems->setContextMenuPolicy(Qt::ActionsContextMenu);
  bgItems->addActions({ActionMoveBack, ActionMoveForward, ActionAll, ActionApplyCode, ActionATopic,
                       ActionATable, ActionATemplateItem, ActionATemplate});
}

QWidget* TfrmCodification::buildObjectPanel() {
  pnObject = new QGroupBox;
  pnObject->setObjectName(QStringLiteral("pnObject"));
  auto* box = new QGridLayout(pnObject);
  beObjectDesignation = readOnlyEdit("beObjectDesignation");
  beObjectCode = readOnlyEdit("beObjectCode");
  box->addWidget(new QLabel(QStringLiteral("Объект кодификации")), 0, 0);
  box->addWidget(new QLabel(QStringLiteral("Код")), 0, 1);
  box->addWidget(beObjectDesignation, 1, 0);
  box->addWidget(beObjectCode, 1, 1);
  box->setColumnStretch(0, 3);
  box->setColumnStretch(1, 1);
  // Without an object there is nothing to name or code, and the window serves the groups only.
  // buildDock hides its panel by the same test.
  pnObject->setVisible(logic_.HasObject());
  return pnObject;
}

QWidget* TfrmCodification::buildLeft() {
  TreeView = new QTreeWidget;
  TreeView->setObjectName(QStringLiteral("TreeView"));
  TreeView->setHeaderHidden(true);
  bgObjects = MakeGrid("bgObjects", {QStringLiteral("Объекты")});
  bgObjects->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  beCodificationCode = readOnlyEdit("beCodificationCode");
  auto* bar = new QToolBar;
  bar->setObjectName(QStringLiteral("ToolBarObjects"));
  bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  bar->addActions({ActionInformObj, ActionDisConnect});
  pnGrid = new QWidget;
  pnGrid->setObjectName(QStringLiteral("pnGrid"));
  auto* lower = new QVBoxLayout(pnGrid);
  lower->setContentsMargins(0, 0, 0, 0);
  lower->addWidget(bar);
  lower->addWidget(bgObjects, 1);
  lower->addWidget(new QLabel(QStringLiteral("Код выбранного объекта")));
  lower->addWidget(beCodificationCode);
  // Hidden until ActionShowObjects is switched on; showEvent sets the first state from
  // ObjectIsGrouped().
  pnGrid->hide();
  auto* split = new QSplitter(Qt::Vertical);
  split->addWidget(TreeView);
  split->addWidget(pnGrid);
  return split;
}

QWidget* TfrmCodification::buildTemplateItems() {
  pnTemplateItems = new QWidget;
  pnTemplateItems->setObjectName(QStringLiteral("pnTemplateItems"));
  pnTemplateItems->setMinimumWidth(410);
  auto* bar = new QToolBar;
  bar->setObjectName(QStringLiteral("ToolBarItems"));
  bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  bar->addActions({ActionMoveBack, ActionMoveForward, ActionAll, ActionApplyCode, ActionArticles});
  if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(ActionArticles)))
    button->setPopupMode(QToolButton::InstantPopup);  // it only holds the four notes
  // The one command a user looks for here keeps its words.
  if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(ActionApplyCode)))
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  edCurrentCode = readOnlyEdit("edCurrentCode");
  beTemplate = readOnlyEdit("beTemplate");
  // Column 0 holds the topic picture, 1 the item's name and 2 its code size. fillItems writes them
  // by these numbers and recompose colours column 1, so a change of order has to be made in all
  // three places.
  bgItems = MakeGrid("bgItems", {QString(), QStringLiteral("Элемент шаблона"), QStringLiteral("Разм.")});
  // The picture 24 pixels, "Разм." 36 (or its title's width), the item the rest.
  core::SetGridColumnWidths(bgItems, {-24, 1, -36});
  auto* layout = new QVBoxLayout(pnTemplateItems);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(bar);
  layout->addWidget(new QLabel(QStringLiteral("Код по кодификатору")));
  layout->addWidget(edCurrentCode);
  layout->addWidget(new QLabel(QStringLiteral("Шаблон")));
  layout->addWidget(beTemplate);
  layout->addWidget(bgItems, 1);
  return pnTemplateItems;
}

// The dock is the parent passed to the code forms, and lblDock shares it. showCurrentCodeForm
// shows either the current item's form or this label, never both.
QWidget* TfrmCodification::buildDock() {
  pnTemplate = new QWidget;
  pnTemplate->setObjectName(QStringLiteral("pnTemplate"));
  pnTemplateItemDock = new QWidget(pnTemplate);
  pnTemplateItemDock->setObjectName(QStringLiteral("pnTemplateItemDock"));
  pnTemplateItemDock->setMinimumHeight(220);
  auto* dock = new QVBoxLayout(pnTemplateItemDock);
  dock->setContentsMargins(0, 0, 0, 0);
  lblDock = new QLabel;
  lblDock->setObjectName(QStringLiteral("lblDock"));
  lblDock->setAlignment(Qt::AlignCenter);
  dock->addWidget(lblDock);
  auto* outer = new QVBoxLayout(pnTemplate);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(pnTemplateItemDock);
  pnTemplate->setVisible(logic_.HasObject());
  return pnTemplate;
}

// Handlers follow one pattern: logic_ does the work, then the smallest refresh that covers its
// effect is run, from updateActions alone up to a rebuilt tree through afterGroupEdit.
void TfrmCodification::connectActions() {
  connect(TreeView, &QTreeWidget::currentItemChanged, this, [this] { treeChanged(); });
  // Open groups show the open picture.
  for (auto signal : {&QTreeWidget::itemExpanded, &QTreeWidget::itemCollapsed})
    connect(TreeView, signal, this, [](QTreeWidgetItem* node) { SetGroupNodeIcon(node, groupOf(node)); });
  // The row is an index into a freshly read GroupObjects(), so the grid must have been filled in
  // that same order. A row outside the list, such as -1 for no current cell, or 3 when there are 3
  // objects, clears the current object and its code.
  connect(bgObjects, &QTableWidget::currentCellChanged, this, [this](int row) {
    const auto objects = logic_.GroupObjects();
    logic_.SetCurrentObject(row >= 0 && row < int(objects.size()) ? objects[size_t(row)] : nullptr);
    beCodificationCode->setText(logic_.CurrentObject() ? logic_.CurrentObject()->Get_CodificationCode()
                                                       : QString());
    updateActions();
  });
  // Unlike the objects grid, a row outside the list leaves the current item as it was; the form
  // and the code are refreshed all the same.
  connect(bgItems, &QTableWidget::currentCellChanged, this, [this](int row) {
    const auto items = logic_.Items();
    if (row >= 0 && row < int(items.size())) logic_.SetItem(items[size_t(row)]);
    itemsClick();
  });
  connect(ActionCollapse, &QAction::triggered, this, [this] {
    // Clearing the selection does not change the current item, so this step by itself does not
    // make the window drop its group.
    TreeView->clearSelection();
    TreeView->collapseAll();
  });
  // Fires in both directions: choosing the order by name unchecks this action, and the handler
  // then passes false. The group is read before fillTree, because the rebuilt nodes are new and
  // the selection has to be found again by group.
  connect(ActionSortByCode, &QAction::toggled, this, [this] {
    logic_.SetSortByCode(ActionSortByCode->isChecked());
    auto* group = logic_.Group();
    fillTree();
    SelectGroupNode(group);
  });
  connect(ActionShowObjects, &QAction::toggled, pnGrid, &QWidget::setVisible);
  connect(ActionViewToolBar, &QAction::toggled, ToolBar, &QWidget::setVisible);
  // reject() ends in the overridden done(), so leaving this way also releases the forms and closes
  // logic_.
  connect(ActionExit, &QAction::triggered, this, &QDialog::reject);
  connect(ActionNew, &QAction::triggered, this, [this] { afterGroupEdit(logic_.NewGroup()); });
  connect(ActionUpdate, &QAction::triggered, this, [this] { afterGroupEdit(logic_.UpdateGroup()); });
  connect(ActionInform, &QAction::triggered, this, [this] { logic_.InformGroup(); });
  // The parent is read while the group still exists. Afterwards the group stays selected if it was
  // not deleted; otherwise its parent is selected, or nothing when it was a root.
  connect(ActionDelete, &QAction::triggered, this, [this] {
    auto* parent = logic_.Group() ? logic_.Group()->Get_partOf() : nullptr;
    logic_.DeleteGroup();
    afterGroupEdit(logic_.Group() && !logic_.Group()->isDeleted() ? logic_.Group() : parent);
  });
  connect(ActionCut, &QAction::triggered, this, [this] {
    logic_.Cut();
    updateActions();
  });
  // The tree is rebuilt only when the paste took place, but the commands are refreshed either way.
  connect(ActionPaste, &QAction::triggered, this, [this] {
    if (logic_.Paste()) afterGroupEdit(logic_.Group());
    updateActions();
  });
  connect(ActionSelectTemplate, &QAction::triggered, this, [this] {
    logic_.SelectTemplate();
    groupChanged();
  });
  connect(ActionUnSelectTemplate, &QAction::triggered, this, [this] {
    logic_.UnselectTemplate();
    groupChanged();
  });
  // The information window is reached by name through the window opener. When it is not available
  // the user is told and the codifier carries on; other exceptions are not handled here.
  connect(ActionInformObj, &QAction::triggered, this, [this] {
    if (auto* o = logic_.CurrentObject()) {
      try {
        uikit::windowOpener().call(kShowCodificationObjectInfo, static_cast<bo::BusinessObject*>(o));
      } catch (const uikit::WindowNotAvailable& e) {
        core::ShowError(veltrano::UserMessage(e));
      }
    }
  });
  connect(ActionDisConnect, &QAction::triggered, this, [this] {
    if (logic_.Disconnect()) fillObjects();
    updateActions();
  });
  // The objects list is read again only if a code was applied. recompose runs in both cases and
  // brings the object's stored code and the commands up to date.
  connect(ActionApplyCode, &QAction::triggered, this, [this] {
    if (!ActionApplyCode->isEnabled()) return;
    if (logic_.ApplyCode()) fillObjects();
    recompose();
  });
  connectItemActions();
}

void TfrmCodification::connectItemActions() {
  // Moving only changes the grid's current cell; the grid's own handler then sets the item in
  // logic_, so arrows and mouse clicks take the same path.
  connect(ActionMoveBack, &QAction::triggered, this, [this] { moveItem(logic_.PreviousItem()); });
  connect(ActionMoveForward, &QAction::triggered, this, [this] { moveItem(logic_.NextItem()); });
  connect(ActionAll, &QAction::triggered, this, [this] { logic_.ShowAll(); });
  connect(ActionATopic, &QAction::triggered, this, [this] { logic_.ShowNotes(CodifierNotes::Topic); });
  connect(ActionATable, &QAction::triggered, this, [this] { logic_.ShowNotes(CodifierNotes::Table); });
  connect(ActionATemplateItem, &QAction::triggered, this,
          [this] { logic_.ShowNotes(CodifierNotes::TemplateItem); });
  connect(ActionATemplate, &QAction::triggered, this, [this] { logic_.ShowNotes(CodifierNotes::Template); });
  connect(ActionSetup, &QAction::triggered, this, [this] {
    const bool changed = logic_.Setup();
    // A template deleted there is no longer shown.
    groupChanged();
    if (!changed) return;
    showCurrentCodeForm();
    // Only an object form has lists to refresh; for no form, or one that is not a
    // TfrmCodificationObject, the cast gives null and nothing is done.
    if (auto* form = dynamic_cast<TfrmCodificationObject*>(CodeFormOf(logic_.Item()))) form->RefreshLists();
  });
}

// Signals are blocked because clear() would report a lost current item, and treeChanged would then
// take away the group in logic_. The rebuilt tree has no current item, so callers follow up with
// SelectGroupNode.
void TfrmCodification::fillTree() {
  const QSignalBlocker quiet(TreeView);
  TreeView->clear();
  for (auto* group : logic_.Roots()) {
    auto* node = new QTreeWidgetItem(TreeView, {logic_.NodeText(group)});
    node->setData(0, kGroupRole, QVariant::fromValue<void*>(group));
    fillNode(node);
  }
}

// Adds the members and then, by recursion, their members, so the whole tree is built at once. The
// order is the one Children() returns. The icon is set here because the expand and collapse
// signals are blocked during filling.
void TfrmCodification::fillNode(QTreeWidgetItem* node) {
  auto* group = groupOf(node);
  for (auto* member : logic_.Children(group)) {
    auto* child = new QTreeWidgetItem(node, {logic_.NodeText(member)});
    child->setData(0, kGroupRole, QVariant::fromValue<void*>(member));
    fillNode(child);
  }
  SetGroupNodeIcon(node, group);
}

// Walks the nodes in turn and compares pointers, so the cost grows with the size of the tree.
QTreeWidgetItem* TfrmCodification::NodeOf(TCodificationGroup* group) const {
  for (QTreeWidgetItemIterator it(TreeView); *it; ++it)
    if (groupOf(*it) == group) return *it;
  return nullptr;
}

// A null group, or one without a node, leaves the tree's current item alone and just has it
// evaluated again.
void TfrmCodification::SelectGroupNode(TCodificationGroup* group) {
  auto* node = group ? NodeOf(group) : nullptr;
  if (!node) {
    treeChanged();
    return;
  }
  // Everything is closed first, and scrolling to the node then opens its parents, so only the path
  // to it is left open.
  TreeView->collapseAll();
  TreeView->setCurrentItem(node);
  TreeView->scrollToItem(node, QAbstractItemView::PositionAtTop);
  TreeView->setFocus();
  // Setting a node that is already current sends no signal, so the change is evaluated here as
  // well. If the signal did come, the group is already taken up and forceGroup_ is false, so this
  // call merely updates the commands.
  treeChanged();
}

// A deleted group counts as none. groupChanged runs only when the group differs from the one in
// logic_ or forceGroup_ asks for it; otherwise just the commands are refreshed. If any of it
// throws, the window falls back to no group.
void TfrmCodification::treeChanged() {
  const bool taken = guarded([this] {
    auto* group = groupOf(TreeView->currentItem());
    if (group && group->isDeleted()) group = nullptr;
    if (group != logic_.Group() || forceGroup_) groupChanged();
    updateActions();
  });
  if (!taken) dropGroup();
}

// A group that could not be taken up is not shown half-read: the window
// goes on without a current group, and the next click takes one up anew.
void TfrmCodification::dropGroup() {
  watcher_->unsubscribeAll();
  {
    // Without the blocker, clearing the current item would call treeChanged again in the middle of
    // the drop.
    const QSignalBlocker quiet(TreeView);
    TreeView->setCurrentItem(nullptr);
  }
  FreeCodificationForms();
  // Set before the refills below, which read their rows from logic_ and so must already see that
  // there is no group.
  logic_.SetGroup(nullptr);
  forceGroup_ = true;
  fillObjects();
  fillItems();
  beTemplate->clear();
  lblDock->setText(logic_.DockText());
  lblDock->show();
  edCurrentCode->clear();
  updateActions();
}

// Lets the code forms go only when SetGroup reports a change, so a refresh of the same group keeps
// them and what they hold. The flag is cleared at the start; if a later step throws, dropGroup
// sets it again.
void TfrmCodification::groupChanged() {
  forceGroup_ = false;
  auto* group = groupOf(TreeView->currentItem());
  const bool changed = logic_.SetGroup(group && !group->isDeleted() ? group : nullptr);
  if (changed) FreeCodificationForms();
  fillObjects();
  fillItems();
  beTemplate->setText(logic_.Template() ? logic_.Template()->Get_Name() : QString());
  lblDock->setText(logic_.DockText());
  if (changed && logic_.NeedsCodeForms())
    for (auto* item : logic_.Items()) ensureCodeForm(item);
  // fillItems fills its grid with signals blocked, so the form and the composed code have to be
  // refreshed by this call.
  itemsClick();
  watch();
}

void TfrmCodification::fillObjects() {
  const auto objects = logic_.GroupObjects();
  // Remembered now, because resetting the current cell below makes the handler set the current
  // object to null.
  auto* keep = logic_.CurrentObject();
  {
    const QSignalBlocker quiet(bgObjects);
    bgObjects->setRowCount(int(objects.size()));
    for (int r = 0; r < int(objects.size()); ++r)
      bgObjects->setItem(r, 0, new QTableWidgetItem(objects[size_t(r)]->Get_Name()));
  }
  const auto it = std::find(objects.begin(), objects.end(), keep);
  // The former object keeps its place if it is still listed, otherwise the first row is taken, and
  // -1 means an empty list. With three objects and the former one third, the row is 2; if it has
  // left the list, the row is 0.
  const int row = it != objects.end() ? int(it - objects.begin()) : (objects.empty() ? -1 : 0);
  // Goes through no cell first, so that the next call counts as a change. Otherwise row 0 staying
  // row 0 would send no signal, though another object may now stand there.
  bgObjects->setCurrentCell(-1, -1);
  if (row >= 0) bgObjects->setCurrentCell(row, 0);
  // If no cell was current before, the reset above sent no signal, so the object and its code are
  // cleared by hand.
  if (row < 0) {
    logic_.SetCurrentObject(nullptr);
    beCodificationCode->clear();
  }
}

void TfrmCodification::fillItems() {
  const auto items = logic_.Items();
  // Stays in force to the end, so restoring the current row does not call SetItem or itemsClick;
  // callers run itemsClick themselves once the window is ready.
  const QSignalBlocker quiet(bgItems);
  bgItems->setRowCount(int(items.size()));
  int current = -1;
  for (int r = 0; r < int(items.size()); ++r) {
    auto* item = items[size_t(r)];
    auto* picture = new QTableWidgetItem(TopicIcon(item->Get_Topic()), QString());
    bgItems->setItem(r, 0, picture);
    bgItems->setItem(r, 1, new QTableWidgetItem(item->Get_DisplayName()));
    bgItems->setItem(r, 2, new QTableWidgetItem(CodeSizeText(item)));
    if (item == logic_.Item()) current = r;
  }
  if (current >= 0) bgItems->setCurrentCell(current, 1);
}

void TfrmCodification::itemsClick() {
  if (logic_.HasObject()) showCurrentCodeForm();
  recompose();
}

// Does nothing if the item already has a form or no object is being coded, so it can be called
// freely. The new form is not kept here; CodeFormOf finds it by its item. If the constructor
// throws, the user is told, the item stays without a form, and a later call tries again.
void TfrmCodification::ensureCodeForm(TCodificationTemplateItem* item) {
  if (!item || CodeFormOf(item) || !logic_.HasObject()) return;
  guarded([&] {
    if (CodificationLogic::IsTypoSizeItem(item))
      new TfrmCodificationTSV(pnTemplateItemDock, item, logic_.Object());
    else
      new TfrmCodificationObject(pnTemplateItemDock, item, logic_.Object());
  });
}

// Creates the forms still lacking, hides them all and shows the current item's one, after giving
// it the object and item. With no form to show, the label takes its place.
void TfrmCodification::showCurrentCodeForm() {
  bool shown = false;
  if (logic_.NeedsCodeForms()) {
    for (auto* item : logic_.Items()) {
      ensureCodeForm(item);
      if (auto* form = CodeFormOf(item)) form->hide();
    }
    if (auto* form = CodeFormOf(logic_.Item())) {
      form->SetObject(logic_.Object(), logic_.Item());
      form->show();
      shown = true;
    }
  }
  lblDock->setVisible(!shown);
  recompose();
}

// A null item is ignored, so the callers can pass the neighbour on without a test of their own.
void TfrmCodification::moveItem(TCodificationTemplateItem* item) {
  if (!item) return;
  const auto items = logic_.Items();
  const auto it = std::find(items.begin(), items.end(), item);
  if (it != items.end()) bgItems->setCurrentCell(int(it - items.begin()), 1);
}

// Refreshes what depends on the chosen codes: the composed code, the red marking of items reported
// missing, the object's panel and the commands. An object that is not a TNameAbleObject leaves the
// panel's fields untouched.
void TfrmCodification::recompose() {
  edCurrentCode->setText(logic_.ComposeCurrentCode());
  const auto items = logic_.Items();
  // Bounded by both counts, as the list is read anew and may differ from the rows shown: with 4
  // rows and 3 items, rows 0 to 2 are coloured. An empty brush returns a cell to its normal
  // colour.
  for (int r = 0; r < bgItems->rowCount() && r < int(items.size()); ++r)
    if (auto* cell = bgItems->item(r, 1))
      cell->setForeground(logic_.ItemMissing(items[size_t(r)]) ? QBrush(Qt::red) : QBrush());
  if (auto* named = dynamic_cast<TNameAbleObject*>(logic_.Object())) {
    beObjectDesignation->setText(named->Get_DisplayName());
    beObjectCode->setText(named->Get_PersistentCodificationCode());
  }
  updateActions();
}

// Takes the state from a single Commands() answer, so the buttons agree with each other. Call it
// after any change in logic_ that may affect what is allowed; menus and toolbars share the actions
// and follow by themselves.
void TfrmCodification::updateActions() {
  const CodifierCommands c = logic_.Commands();
  ActionInformObj->setVisible(c.informObj);
  ActionInformObj->setEnabled(c.informObj);
  ActionDisConnect->setEnabled(c.disconnect);
  for (auto* a : {ActionUpdate, ActionDelete, ActionCut, ActionSelectTemplate}) a->setEnabled(c.update);
  ActionInform->setVisible(c.informGroupVisible);
  ActionUnSelectTemplate->setEnabled(c.unselectTemplate);
  ActionPaste->setEnabled(c.paste);
  ActionArticles->setEnabled(c.notes);
  ActionAll->setEnabled(c.notes);
  for (auto* a : {ActionATemplateItem, ActionATemplate}) a->setEnabled(c.notes);
  for (auto* a : {ActionATopic, ActionATable}) {
    a->setVisible(c.tableNotesVisible);
    a->setEnabled(c.notes);
  }
  ActionMoveForward->setEnabled(c.next);
  ActionMoveBack->setEnabled(c.prev);
  ActionApplyCode->setVisible(c.applyVisible);
  ActionApplyCode->setEnabled(c.applyEnabled);
}

// What the forms choose, the object's stored code and the group's full code
// change elsewhere; the window follows them once the change is over.
void TfrmCodification::watch() {
  // The old subscriptions go first, so repeated calls do not pile up and a group left behind no
  // longer causes refreshes.
  watcher_->unsubscribeAll();
  guarded([this] {
    if (auto* group = logic_.Group()) {
      watcher_->subscribeExpression(group, u"fullCode");
      watcher_->subscribeExpression(group, u"templateGroup.template.items.tagDerived");
    }
    if (auto* object = logic_.Object()) watcher_->subscribeExpression(object, u"persistentCodificationCode");
  });
}

// Joins a burst of notifications into one refresh: of three in one edit, the first sets the flag
// and starts the timer, and the other two return at once. The zero timer fires when control is
// back in the event loop, and Qt drops the call if the window has been destroyed by then.
void TfrmCodification::scheduleRefresh() {
  if (refreshPending_) return;
  refreshPending_ = true;
  QTimer::singleShot(0, this, [this] {
    // Cleared before the work, so a change that arrives during the refresh can schedule another
    // one.
    refreshPending_ = false;
    guarded([this] {
      // Subscribes anew before composing, since the change may have put other objects on the
      // watched paths.
      watch();
      recompose();
    });
  });
}

void TfrmCodification::afterGroupEdit(TCodificationGroup* select) {
  fillTree();
  // The selected group may be the one already current, yet its contents may have been edited, so
  // groupChanged is made to run regardless.
  forceGroup_ = true;
  SelectGroupNode(select && !select->isDeleted() ? select : nullptr);
}

void TfrmCodification::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Qt sends a show event each time the window is shown again; the filling below must run once, or
  // it would reset the user's selection.
  if (started_) return;
  started_ = true;
  FreeCodificationForms();
  fillTree();
  ActionShowObjects->setChecked(logic_.ObjectIsGrouped());
  pnGrid->setVisible(ActionShowObjects->isChecked());
  // The tree has to be filled by now, as the group that Open() gives is looked up among its nodes.
  SelectGroupNode(logic_.Open());
  // groupChanged has made some row current, the first one by default. When the coded object itself
  // belongs to the group, its row is chosen instead.
  if (auto* named = dynamic_cast<TNameAbleObject*>(logic_.Object()))
    if (logic_.Group() && named->Get_codificationGroup().Includes(logic_.Group())) {
      const auto objects = logic_.GroupObjects();
      const auto it = std::find(objects.begin(), objects.end(), named);
      if (it != objects.end()) bgObjects->setCurrentCell(int(it - objects.begin()), 0);
    }
  itemsClick();
}

// Subscriptions end first, so that changes made while closing schedule no refresh, and the forms
// go before logic_ closes. A failed Close() does not keep the window open.
void TfrmCodification::done(int result) {
  watcher_->unsubscribeAll();
  FreeCodificationForms();
  // A save that fails is told; the changes stay for the catalogue's next save.
  guarded([this] { logic_.Close(); });
  QDialog::done(result);
}

// The window lives on the stack: exec() blocks until it is closed, and the destructor then runs
// its release before control returns to the caller.
void ShowCodifier(const catalogue::Session& session, bo::BusinessObject* object) {
  TfrmCodification window(session, object, QApplication::activeWindow());
  window.exec();
}

}  // namespace codifier

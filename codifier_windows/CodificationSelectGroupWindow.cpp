/*
 * Lets the user pick a codification group from a tree in a modal dialog. Each tree item carries a
 * pointer to its group, and its children are asked of logic_ only as the tree is opened, one level
 * ahead. Each change of the current item goes through currentChanged, which tells logic_ and then
 * sets the actions by its answers. Sorting rebuilds the tree from the roots, and showing the
 * window walks down to the group given at the start. The choice is read from logic_ after the
 * dialog has closed.
 */
#include "codifier_windows/CodificationSelectGroupWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "codifier_windows/CodificationImages.h"
#include "model/MaterialClasses_classes.h"
#include "platform/ui/MenuTools.h"

namespace codifier {

namespace {
constexpr int kGroupRole = Qt::UserRole + 1;
// Marks an item whose children have been asked for, even when there were none, so a group without
// members is not asked again.
constexpr int kFilledRole = Qt::UserRole + 2;

// The pointer passes through void*, so it has to be stored as a TCodificationGroup* for this cast
// to hold. No item, as when nothing is current, gives null.
TCodificationGroup* groupOf(QTreeWidgetItem* item) {
  return item ? static_cast<TCodificationGroup*>(item->data(0, kGroupRole).value<void*>()) : nullptr;
}

// Groups show closed or open, each plain and selected.
void setImage(QTreeWidgetItem* item) { SetGroupNodeIcon(item, groupOf(item)); }
}  // namespace

TfrmCodificationSelectGroup::TfrmCodificationSelectGroup(const catalogue::Session& session,
                                                         TCodificationGroup* preselect, QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      logic_(session, preselect) {
  setObjectName(QStringLiteral("frmCodificationSelectGroup"));
  setWindowTitle(QStringLiteral("Выбор группы кодификации"));
  // Has to precede fillRoots, which needs the tree and both actions that currentChanged sets.
  buildControls();
  fillRoots();
}

void TfrmCodificationSelectGroup::buildActions() {
  ActionCollapse =
      uikit::MakeAction(this, "ActionCollapse", QStringLiteral("Свернуть дерево"), Qt::Key_F5, nullptr);
  ActionInform = uikit::MakeAction(this, "ActionInform", QStringLiteral("Подробнее о группе..."), Qt::Key_F3,
                                   "dialog-information");
  ActionSelect = uikit::MakeAction(this, "ActionSelect", QStringLiteral("Вы&брать"),
                                   QKeySequence(Qt::CTRL | Qt::Key_Return), nullptr);
  ActionSortByName = uikit::MakeAction(this, "ActionSortByName", QStringLiteral("По имени"),
                                       QKeySequence(Qt::ALT | Qt::Key_N), nullptr);
  ActionSortByCode = uikit::MakeAction(this, "ActionSortByCode", QStringLiteral("По коду"),
                                       QKeySequence(Qt::ALT | Qt::Key_C), nullptr);
  ActionExit = uikit::MakeAction(this, "ActionExit", QStringLiteral("Выход"),
                                 QKeySequence(Qt::ALT | Qt::Key_X), nullptr);
  auto* sorting = new QActionGroup(this);
  for (auto* a : {ActionSortByName, ActionSortByCode}) {
    a->setCheckable(true);
    sorting->addAction(a);
  }
  // Checking an action by code sends no triggered, so logic_ is not told here; its own starting
  // order has to be by code.
  ActionSortByCode->setChecked(true);
  // The group is exclusive, so one action's state tells which order is meant. The rebuilt tree
  // starts collapsed and without a current item.
  connect(sorting, &QActionGroup::triggered, this, [this] {
    logic_.SetSortByCode(ActionSortByCode->isChecked());
    fillRoots();
  });
  // Collapsing also drops the current group. The last call sets the actions even if no item was
  // current before and the tree sent no signal.
  connect(ActionCollapse, &QAction::triggered, this, [this] {
    TreeView->clearSelection();
    TreeView->setCurrentItem(nullptr);
    TreeView->collapseAll();
    currentChanged();
  });
  connect(ActionInform, &QAction::triggered, this, [this] { logic_.Inform(); });
  // The dialog closes only if logic_ takes the choice; otherwise it stays open.
  connect(ActionSelect, &QAction::triggered, this, [this] {
    if (logic_.Select()) accept();
  });
  connect(ActionExit, &QAction::triggered, this, &QDialog::reject);
}

void TfrmCodificationSelectGroup::buildControls() {
  // Comes first, since the menus, bars and buttons below are made from these actions.
  buildActions();
  auto* sortMenu = new QMenu(QStringLiteral("Сортировка"), this);
  sortMenu->setObjectName(QStringLiteral("ActionSort"));
  sortMenu->addActions({ActionSortByName, ActionSortByCode});
  const auto bars = uikit::MakeCommandBars(this, {ActionSelect, ActionInform, ActionCollapse});
  // "Вы&брать" has its button below; the bar keeps to what fits.
  bars.toolBar->removeAction(ActionSelect);
  bars.toolBar->addAction(sortMenu->menuAction());
  bars.popup->addMenu(sortMenu);
  TreeView = new QTreeWidget;
  TreeView->setObjectName(QStringLiteral("TreeView"));
  TreeView->setHeaderHidden(true);
  TreeView->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(TreeView, &QWidget::customContextMenuRequested, this, [this, popup = bars.popup](const QPoint& p) {
    popup->popup(TreeView->viewport()->mapToGlobal(p));
  });
  // The children are there already, so opening an item fills the level below them, which gives
  // each child with members its expander. The icon is set again to show the group open.
  connect(TreeView, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
    for (int i = 0; i < item->childCount(); ++i) fillChildren(item->child(i));
    setImage(item);
  });
  connect(TreeView, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem* item) { setImage(item); });
  connect(TreeView, &QTreeWidget::currentItemChanged, this, [this] { currentChanged(); });

  auto* btnExit = new QPushButton(QStringLiteral("В&ыход"));
  btnExit->setObjectName(QStringLiteral("btnExit"));
  connect(btnExit, &QPushButton::clicked, ActionExit, &QAction::trigger);
  auto* btnSelect = new QPushButton(ActionSelect->text());
  btnSelect->setObjectName(QStringLiteral("btnSelect"));
  connect(btnSelect, &QPushButton::clicked, ActionSelect, &QAction::trigger);
  // Sent only on a change. Action and button both start enabled, and the connection is made before
  // currentChanged first runs, so the two stay in step.
  connect(ActionSelect, &QAction::enabledChanged, btnSelect, &QPushButton::setEnabled);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnSelect);
  buttons->addWidget(btnExit);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(bars.toolBar);
  layout->addWidget(TreeView, 1);
  layout->addLayout(buttons);
  resize(420, 460);
}

// Makes the roots and their children. Clearing also drops the filled marks, so after a change of
// order the children are asked for anew.
void TfrmCodificationSelectGroup::fillRoots() {
  TreeView->clear();
  for (auto* group : logic_.Roots()) {
    auto* item = new QTreeWidgetItem(TreeView, {logic_.NodeText(group)});
    item->setData(0, kGroupRole, QVariant::fromValue<void*>(group));
    fillChildren(item);
    setImage(item);
  }
  // Needed on the first fill, when clear has no current item to drop and so sends no signal.
  currentChanged();
}

void TfrmCodificationSelectGroup::fillChildren(QTreeWidgetItem* item) {
  // Nodes are made one level ahead of what shows, so each has its expander.
  if (item->data(0, kFilledRole).toBool()) return;
  item->setData(0, kFilledRole, true);
  for (auto* group : logic_.Children(groupOf(item))) {
    auto* child = new QTreeWidgetItem(item, {logic_.NodeText(group)});
    child->setData(0, kGroupRole, QVariant::fromValue<void*>(group));
    setImage(child);
  }
}

// Walks the path from the root down. For A, B, C it finds A among the top items, finds B under A
// and expands A, which makes B's children, so that C can be found next. C becomes current but is
// not expanded itself.
void TfrmCodificationSelectGroup::showPreselected() {
  QTreeWidgetItem* item = nullptr;
  for (auto* group : logic_.PreselectPath()) {
    const int count = item ? item->childCount() : TreeView->topLevelItemCount();
    QTreeWidgetItem* next = nullptr;
    for (int i = 0; i < count && !next; ++i) {
      auto* candidate = item ? item->child(i) : TreeView->topLevelItem(i);
      if (groupOf(candidate) == group) next = candidate;
    }
    // A group that is not in the tree ends the walk: the items expanded so far stay open, and the
    // current item is left as it was.
    if (!next) return;
    // Done only after the next item is found; the expansion fills that item's children for the
    // next round.
    if (item) item->setExpanded(true);
    item = next;
  }
  if (!item) return;
  TreeView->setCurrentItem(item);
  TreeView->scrollToItem(item);
}

// logic_ must know the current group before it is asked what is enabled, so SetCurrent comes
// first. No current item is passed on as null.
void TfrmCodificationSelectGroup::currentChanged() {
  logic_.SetCurrent(groupOf(TreeView->currentItem()));
  ActionSelect->setEnabled(logic_.SelectEnabled());
  ActionInform->setEnabled(logic_.InformEnabled());
}

void TfrmCodificationSelectGroup::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  showPreselected();
  TreeView->setFocus();
}

// The dialog's result is not looked at: the answer is whatever Chosen gives, so leaving without a
// choice has to show there.
TCodificationGroup* SelectCodificationGroup(const catalogue::Session& session, TCodificationGroup* group) {
  TfrmCodificationSelectGroup window(session, group, QApplication::activeWindow());
  window.exec();
  return window.Logic().Chosen();
}

}  // namespace codifier

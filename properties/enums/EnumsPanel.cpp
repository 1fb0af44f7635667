/*
 * Shows a list of values in a grid with a tool bar and a filter bar, and passes the user's
 * commands to the logic object that holds the rules. The grid is fed by a chain: the system and
 * root object, then the expression, the list and the model; a filter is applied by replacing the
 * expression text. UpdateActions copies the current row into the logic and sets the buttons from
 * its answers, so it must run after the row or the list changes. An item just added or changed is
 * held in pending_ until the grid has caught up.
 */
#include "properties/enums/EnumsPanel.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/Messages.h"
#include "core/widgets/GridHelpers.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/views/BoldListModel.h"
#include "platform/objsys/views/Handles.h"
#include "platform/ui/IconTable.h"
#include "platform/ui/Locator.h"
#include "properties/enums/StrInput.h"

namespace properties {

namespace {

QAction* makeAction(QWidget* owner, const char* name, const QString& text, const QKeySequence& key) {
  auto* a = new QAction(text, owner);
  a->setObjectName(QString::fromLatin1(name));
  if (!key.isEmpty()) a->setShortcut(key);
  // The shortcut works only while the focus is inside the panel, so Insert or Delete pressed in
  // another field of the host does not reach the list. The action must also be added to the widget
  // for the shortcut to be live.
  a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  owner->addAction(a);
  return a;
}

}  // namespace

TfrmEnums::TfrmEnums(int operations, bool sortByValue, bool showFilterAction, EnumsCreateItem create,
                     EnumsNotify notify, QWidget* parent)
    : QWidget(parent),
      logic_(operations, sortByValue, std::move(create), std::move(notify)),
      system_(std::make_unique<boviews::TBoldSystemHandle>()) {
  setObjectName(QStringLiteral("frmEnums"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  toolBar_ = new QToolBar(this);
  toolBar_->setObjectName(QStringLiteral("ToolBar"));
  toolBar_->setVisible(operations != 0);
  layout->addWidget(toolBar_);
  qvLocator_ = new uikit::TqvLocator(this);
  qvLocator_->setVisible(false);
  // The locator works on the same attribute the list is sorted by; SetItemList sets it again
  // because the role can change it.
  qvLocator_->SetAttribute(logic_.sortAttribute());
  layout->addWidget(qvLocator_);
  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("grdEnums"));
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->verticalHeader()->setDefaultSectionSize(20);
  layout->addWidget(grid_, 1);
  root_ = new boviews::TBoldReferenceHandle(this);
  expression_ = new boviews::TBoldExpressionHandle(system_.get(), this);
  expression_->SetRoot(root_);
  list_ = new boviews::TBoldListHandle(expression_, this);
  model_ =
      new boviews::TBoldListModel(list_, {{QStringLiteral("Значение"), QStringLiteral("itemValue")}}, this);
  grid_->setModel(model_);
  buildActions(showFilterAction);
  connect(grid_, &QTableView::doubleClicked, this, &TfrmEnums::doubleClicked);
  // setModel gives the view a new selection model, so this connection has to come after it.
  connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this, &TfrmEnums::UpdateActions);
  connect(qvLocator_, &uikit::TqvLocator::search, this, &TfrmEnums::applyFilter);
  connect(qvLocator_, &uikit::TqvLocator::valueChanged, this,
          [this] { ActionApplyFilter->setEnabled(!qvLocator_->Value().isEmpty()); });
  connect(qvLocator_, &uikit::TqvLocator::methodChanged, this, [this] {
    // Keeps the tool bar in step when the method is changed in the locator. setChecked does not
    // emit triggered, so this does not call SetMethod back.
    if (auto* a = methodActions_.value(int(qvLocator_->Method()))) a->setChecked(true);
  });
  // This already sends enActions to the owner, before the creator has the panel's pointer, so the
  // callback must not depend on that pointer yet.
  UpdateActions();
}

TfrmEnums::~TfrmEnums() = default;

void TfrmEnums::buildActions(bool showFilterAction) {
  ActionNew = makeAction(this, "ActionNew", QStringLiteral("Новое значение"), Qt::Key_Insert);
  ActionChange = makeAction(this, "ActionChange", QStringLiteral("Изменить"), Qt::Key_F4);
  ActionDelete = makeAction(this, "ActionDelete", QStringLiteral("Удалить"), Qt::Key_Delete);
  ActionSelect =
      makeAction(this, "ActionSelect", QStringLiteral("Выбрать"), QKeySequence(Qt::CTRL | Qt::Key_Return));
  ActionShowFilter = makeAction(this, "ActionShowFilter", QStringLiteral("Показать фильтр"),
                                QKeySequence(Qt::ALT | Qt::Key_F));
  ActionShowFilter->setCheckable(true);
  ActionShowFilter->setVisible(showFilterAction);
  ActionApplyFilter = makeAction(this, "ActionApplyFilter", QStringLiteral("Применить фильтр"),
                                 QKeySequence(Qt::CTRL | Qt::Key_S));
  ActionApplyFilter->setVisible(false);
  ActionApplyFilter->setEnabled(false);
  ActionNew->setIcon(uikit::ImageIcon(uikit::ImageList::Actions, 115));
  ActionChange->setIcon(uikit::ImageIcon(uikit::ImageList::Actions, 117));
  ActionDelete->setIcon(uikit::ImageIcon(uikit::ImageList::Actions, 124));
  for (QAction* a :
       {ActionNew, ActionChange, ActionDelete, ActionSelect, ActionShowFilter, ActionApplyFilter})
    toolBar_->addAction(a);
  buildFilterActions();
  grid_->addActions({ActionNew, ActionChange, ActionDelete, ActionSelect, ActionShowFilter});
  grid_->setContextMenuPolicy(Qt::ActionsContextMenu);
  connect(ActionNew, &QAction::triggered, this, [this] { openInput(false); });
  connect(ActionChange, &QAction::triggered, this, [this] { openInput(true); });
  connect(ActionDelete, &QAction::triggered, this, [this] {
    // Dropped before the deletion so that neither UpdateActions nor the waiting timer of
    // MakeCurrent goes on using an item that is gone.
    pending_ = nullptr;
    if (logic_.deleteCurrent()) UpdateActions();
  });
  connect(ActionSelect, &QAction::triggered, this, [this] {
    // The panel does not close itself; whoever listens to the signal does that.
    if (logic_.select()) emit closeRequested();
  });
  connect(ActionShowFilter, &QAction::toggled, this, &TfrmEnums::toggleFilter);
  connect(ActionApplyFilter, &QAction::triggered, this, &TfrmEnums::applyFilter);
}

void TfrmEnums::buildFilterActions() {
  auto* group = new QActionGroup(this);
  const char* names[] = {"ActionBeginFrom", "ActionContain", "ActionFullHit", "ActionSQLLike"};
  const QString texts[] = {QStringLiteral("Начинается с..."), QStringLiteral("...содержится..."),
                           QStringLiteral("Полностью совпадает"), QStringLiteral("SQL Like")};
  // The index is also the locator's method number, so names and texts must keep the order of that
  // enumeration; methodActions_ is looked up by the same number.
  for (int m = 0; m < 4; ++m) {
    QAction* a = makeAction(this, names[m], texts[m], {});
    a->setCheckable(true);
    a->setVisible(false);
    a->setChecked(m == int(uikit::lmContain));
    group->addAction(a);
    toolBar_->addAction(a);
    methodActions_.push_back(a);
    connect(a, &QAction::triggered, this, [this, m] { qvLocator_->SetMethod(uikit::TqvLocatorMethod(m)); });
  }
  // The constructor connects methodChanged only after this call, which is why the loop ticks the
  // matching action itself.
  qvLocator_->SetMethod(uikit::lmContain);
}

void TfrmEnums::SetItemList(bo::BusinessObject* owner, const QString& role) {
  // A pending item belongs to the former list and would otherwise become current in the new one.
  pending_ = nullptr;
  logic_.SetItemList(owner, role);
  qvLocator_->SetAttribute(logic_.sortAttribute());
  // The system and the root are set before the expression, which is evaluated on them. The new
  // list starts unfiltered.
  system_->SetSystem(owner ? &owner->system() : nullptr);
  root_->SetValue(owner);
  expression_->SetExpression(logic_.listExpression(QString()));
  UpdateActions();
}

void TfrmEnums::UpdateActions() {
  const QModelIndex at = grid_->currentIndex();
  // A pending item outranks the grid's row, which may still be the old one. Without it the logic
  // would take the previously selected item as current.
  if (pending_)
    logic_.setCurrent(pending_);
  else
    logic_.setCurrent(at.isValid() ? dynamic_cast<TOrderedItem*>(model_->objectAt(at.row())) : nullptr);
  const bool editing = logic_.editingVisible();
  ActionNew->setVisible(editing);
  ActionChange->setVisible(editing);
  ActionDelete->setVisible(editing);
  ActionNew->setEnabled(logic_.newEnabled());
  ActionChange->setEnabled(logic_.changeEnabled());
  ActionDelete->setEnabled(logic_.deleteEnabled());
  ActionSelect->setVisible(logic_.selectVisible());
  ActionSelect->setEnabled(logic_.selectEnabled());
  ActionShowFilter->setEnabled(true);
  // Comes last, so the owner is told after the current item and the buttons are settled.
  logic_.actionsRefreshed();
}

void TfrmEnums::MakeCurrent(TOrderedItem* item) {
  // A new item reaches the grid once the list has followed the change.
  pending_ = item;
  UpdateActions();
  QTimer::singleShot(0, this, [this, item] {
    // Another MakeCurrent, a deletion or a new list has replaced the pending item, so this call is
    // stale. If A and B are made current in one go, only B gets selected.
    if (pending_ != item) return;
    pending_ = nullptr;
    const int row = model_->rowOf(item);
    // An item with no row, such as one the filter hides, leaves the grid where it is; the
    // UpdateActions below then returns the logic to the grid's row.
    if (row >= 0) grid_->setCurrentIndex(model_->index(row, 0));
    UpdateActions();
  });
}

void TfrmEnums::openInput(bool change) {
  // A double click comes here without passing through the action, so its enabled state is checked
  // here as well.
  if (change ? !ActionChange->isEnabled() : !ActionNew->isEnabled()) return;
  logic_.beginInput(change);
  const QString text = change && logic_.current() ? logic_.current()->Get_ItemValue() : QString();
  ShowStrInput(
      !change, text, ItemValueLength(),
      [this](int code, const QString& value) {
        // Only OK matters here; reports of typing are just acknowledged. Returning false keeps the
        // dialog open with the refused text, and with continued input this runs once for each OK.
        if (code != siAccepted) return true;
        if (!logic_.AcceptValue(value)) return false;
        MakeCurrent(logic_.current());
        return true;
      },
      this);
}

void TfrmEnums::applyFilter() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // A hidden locator means no filter, which is how toggleFilter gets the whole list back.
  const QString filter = qvLocator_->isVisible() ? qvLocator_->Expression() : QString();
  expression_->SetExpression(logic_.listExpression(filter));
  QApplication::restoreOverrideCursor();
  UpdateActions();
}

void TfrmEnums::toggleFilter(bool on) {
  qvLocator_->setVisible(on);
  for (QAction* a : methodActions_) a->setVisible(on);
  ActionApplyFilter->setVisible(on);
  ActionApplyFilter->setEnabled(on && !qvLocator_->Value().isEmpty());
  if (!on) {
    // The locator is already hidden at this point, so applyFilter builds the expression without a
    // filter. Clearing the value makes the next opening start empty.
    qvLocator_->SetValue(QString());
    applyFilter();
    grid_->setFocus(Qt::OtherFocusReason);
  }
}

void TfrmEnums::doubleClicked() {
  // Where changing is visible a double click never chooses, even if the change action is disabled
  // at that moment.
  if (ActionChange->isVisible())
    openInput(true);
  else if (ActionSelect->isEnabled())
    ActionSelect->trigger();
}

// Leaves 40 pixels of the grid's width free, with a floor of 40: a width of 300 gives 260, and a
// width of 60 gives 40.
void TfrmEnums::fitColumn() { grid_->setColumnWidth(0, qMax(40, grid_->width() - 40)); }

void TfrmEnums::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitColumn();
}

void TfrmEnums::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  fitColumn();
  // The editing mode is read only on a refresh, so a panel shown again picks up its present state
  // here.
  UpdateActions();
}

TfrmEnums* CreateEnumsPanel(int operations, bool sortByValue, QWidget* host, bool showFilterAction,
                            EnumsCreateItem create, EnumsNotify notify) {
  auto* panel =
      new TfrmEnums(operations, sortByValue, showFilterAction, std::move(create), std::move(notify), host);
  // The host becomes the parent and so owns the panel. A host without a layout gets one with no
  // margins; an existing layout has the panel appended.
  if (host) {
    if (!host->layout()) {
      auto* layout = new QVBoxLayout(host);
      layout->setContentsMargins(0, 0, 0, 0);
    }
    host->layout()->addWidget(panel);
  }
  panel->show();
  return panel;
}

}  // namespace properties

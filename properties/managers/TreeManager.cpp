/*
 * Builds the tree window around a TreeManagerLogic and provides the functions that open it,
 * modally or docked. The logic supplies the OCL, says which commands are available and carries
 * them out; the window turns keys, clicks and double clicks into calls on it. After a command,
 * selectionChanged hands the current node back to the logic and refreshes the description and the
 * actions. Actions are looked up by object name, so the names in buildCommands, connectCommands
 * and UpdateActions must match. Options that shape the tree must be set on the logic before the
 * window is constructed, because the constructor reads them.
 */
#include "properties/managers/TreeManager.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include "catalogue/ClipBoard.h"
#include "catalogue/LookUps.h"
#include "core/widgets/Help.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/views/BoldTreeModel.h"
#include "platform/objsys/views/Handles.h"
#include "platform/ui/DialogList.h"
#include "platform/ui/IconTable.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/MainWindowEntries.h"

namespace properties {

namespace {

QIcon nodeIcon(bo::BusinessObject* o, bool expanded, bool) {
  return uikit::ImageIcon(uikit::ImageList::Tree, catalogue::ObjectNodeImages(o, expanded).image);
}

// Null and elements of other classes fail the cast and give an empty description.
QString descriptionOf(bo::BusinessObject* element) {
  auto* named = dynamic_cast<TNameAbleObject*>(element);
  return named ? QString::fromUtf8(named->Get_Description()) : QString();
}

}  // namespace

// The closing true adds the copy and clipboard commands and subscribes the window to clipboard
// changes; the contexts manager passes false and has neither.
TreeManagerTexts PropDefManagerTexts() {
  return {QStringLiteral("frmPropDefManager"),
          QStringLiteral("Свойства"),
          27,
          QStringLiteral("Новое свойство..."),
          QStringLiteral("Объекты с указанным свойством"),
          QStringLiteral("В&ыход"),
          true};
}

TreeManagerTexts ContextManagerTexts() {
  return {QStringLiteral("frmContextManager"),
          QStringLiteral("Контексты"),
          15,
          QStringLiteral("Новый контекст..."),
          QStringLiteral("Объекты с указанным контекстом"),
          QStringLiteral("О&тмена"),
          false};
}

TfrmTreeManager::TfrmTreeManager(std::unique_ptr<TreeManagerLogic> logic, const TreeManagerTexts& texts,
                                 QWidget* host)
    : QDialog(host),
      logic_(std::move(logic)),
      system_(std::make_unique<boviews::TBoldSystemHandle>()),
      docked_(host != nullptr) {
  logic_->setDocked(docked_);
  uikit::UseIconTheme();
  setObjectName(texts.objectName);
  setWindowTitle(texts.caption);
  setProperty("helpContext", texts.helpContext);
  auto* layout = new QVBoxLayout(this);
  toolBar_ = new QToolBar(this);
  toolBar_->setObjectName(QStringLiteral("ToolBar"));
  toolBar_->setIconSize(QSize(16, 16));
  layout->addWidget(toolBar_);
  // Must precede the splitter and the commands, which both use tvTree_.
  buildTree();
  splitter_ = new QSplitter(Qt::Vertical, this);
  splitter_->addWidget(tvTree_);
  description_ = new QPlainTextEdit(this);
  description_->setObjectName(QStringLiteral("memoDescription"));
  description_->setReadOnly(true);
  splitter_->addWidget(description_);
  splitter_->setStretchFactor(0, 3);
  splitter_->setStretchFactor(1, 1);
  layout->addWidget(splitter_, 1);
  // Needs toolBar_, tvTree_ and description_ to exist already. connectCommands follows it because
  // it looks up the actions created here and uses most of them without a null check.
  buildCommands(texts);
  buildButtons(texts);
  connectCommands();
  if (docked_) {
    description_->setVisible(false);
    buttons_->setVisible(false);
    // A QDialog is a top-level window even when it has a parent; this flag turns it into an
    // ordinary child that the host's layout can hold.
    setWindowFlags(Qt::Widget);
    // A host that already has a layout keeps it, and the manager is appended there.
    if (!host->layout()) new QVBoxLayout(host);
    host->layout()->addWidget(this);
  }
  if (texts.clipboard) logic_->session().context->clipBoard().AddClient<&TfrmTreeManager::clipChanged>(this);
  resize(420, 520);
}

TfrmTreeManager::~TfrmTreeManager() {
  // Without this the clipboard would go on notifying a destroyed window. It also runs for windows
  // that never subscribed.
  logic_->session().context->clipBoard().RemoveClient<&TfrmTreeManager::clipChanged>(this);
}

void TfrmTreeManager::buildTree() {
  // The data flows along a chain: system handle, root expression, list of roots, tree model, view.
  // Each link is built on the one before it, so the order is fixed.
  system_->SetSystem(logic_->session().system, logic_->session().mapper);
  auto* handle = new boviews::TBoldExpressionHandle(system_.get(), this);
  handle->SetExpression(logic_->rootsExpression());
  roots_ = new boviews::TBoldListHandle(handle, this);
  boviews::TreeDescription d = logic_->tree();
  // The logic's description leaves the icons out; they are added here, before the description is
  // moved into the model.
  d.image = nodeIcon;
  model_ = new boviews::TBoldTreeModel(roots_, std::move(d), this);
  tvTree_ = new QTreeView(this);
  tvTree_->setObjectName(QStringLiteral("tvTree"));
  tvTree_->setHeaderHidden(true);
  tvTree_->setUniformRowHeights(true);
  tvTree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tvTree_->setSelectionMode(QAbstractItemView::SingleSelection);
  tvTree_->setModel(model_);
  // Expansion is state of the view, so the model has to be told about it.
  connect(tvTree_, &QTreeView::expanded, model_,
          [this](const QModelIndex& i) { model_->setExpanded(i, true); });
  connect(tvTree_, &QTreeView::collapsed, model_,
          [this](const QModelIndex& i) { model_->setExpanded(i, false); });
  // Has to come after setModel, which gives the view a new selection model; a connection made
  // earlier would be to the old one.
  connect(tvTree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &TfrmTreeManager::selectionChanged);
  connect(tvTree_, &QTreeView::doubleClicked, this, &TfrmTreeManager::doubleClicked);
  // With this policy the pop-up menu is simply the tree's own list of actions, which addCommand
  // and buildCommands fill.
  tvTree_->setContextMenuPolicy(Qt::ActionsContextMenu);
  // Hidden rows are recorded in the view, not in the model, so rows that arrive later and rows
  // rebuilt by a reset must be tested again.
  connect(model_, &QAbstractItemModel::rowsInserted, this, &TfrmTreeManager::hideLeftOut);
  connect(model_, &QAbstractItemModel::modelReset, this,
          [this] { hideLeftOut({}, 0, model_->rowCount() - 1); });
  // Rows present before the connections were made sent no signal. Three roots give the range 0 to
  // 2; an empty model gives 0 to -1, and the loop does not run.
  hideLeftOut({}, 0, model_->rowCount() - 1);
}

void TfrmTreeManager::hideLeftOut(const QModelIndex& parent, int first, int last) {
  // Both ends are inclusive, as in rowsInserted. Visible rows are set explicitly too, so a row
  // hidden earlier can reappear.
  for (int row = first; row <= last; ++row)
    tvTree_->setRowHidden(row, parent, logic_->hidesNode(model_->objectAt(model_->index(row, 0, parent))));
}

QAction* TfrmTreeManager::addCommand(const char* name, const QString& text, const QKeySequence& key,
                                     int image) {
  auto* a = new QAction(text, this);
  a->setObjectName(QString::fromLatin1(name));
  if (!key.isEmpty()) a->setShortcut(key);
  // Docked, its keys must not take the host window's.
  if (docked_) a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  // The default of -1 means no icon; 0 is a valid image number.
  if (image >= 0) a->setIcon(uikit::ImageIcon(uikit::ImageList::Actions, image));
  // The window needs the action for its shortcut, the tree for the pop-up menu and the tool bar
  // for its button. The order of the addCommand calls is therefore the order in both menu and bar.
  addAction(a);
  tvTree_->addAction(a);
  toolBar_->addAction(a);
  return a;
}

QAction* TfrmTreeManager::action(const char* name) const {
  // Finds actions created with the window as their parent. The answer is null for a command that
  // was not built, such as ActionCopy in the contexts manager.
  return findChild<QAction*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

void TfrmTreeManager::buildCommands(const TreeManagerTexts& texts) {
  addCommand("ActionSelect", QStringLiteral("Выбрать"), QKeySequence(Qt::CTRL | Qt::Key_Return), 73);
  addCommand("ActionNewGroup", QStringLiteral("Новая группа..."), QKeySequence(Qt::CTRL | Qt::Key_Insert),
             169);
  addCommand("ActionNew", texts.newLeaf, Qt::Key_Insert, 115);
  addCommand("ActionChange", QStringLiteral("Изменить..."), Qt::Key_F4, 117);
  addCommand("ActionDelete", QStringLiteral("Удалить"), Qt::Key_Delete, 124);
  addCommand("ActionInfo", QStringLiteral("Подробнее..."), Qt::Key_F3, 200);
  addCommand("ActionValues", texts.values, QKeySequence(Qt::ALT | Qt::Key_F3));
  if (texts.clipboard) addCommand("ActionCopy", QStringLiteral("Копировать"), QKeySequence::Copy);
  addCommand("ActionCut", QStringLiteral("Вырезать"), QKeySequence::Cut, 179);
  addCommand("ActionPaste", QStringLiteral("Вставить"), QKeySequence::Paste, 180);
  if (texts.clipboard)
    addCommand("ActionClipBoard", QStringLiteral("Буфер обмена..."), QKeySequence(Qt::SHIFT | Qt::Key_F3),
               154);
  addCommand("ActionCollapse", QStringLiteral("Свернуть дерево"), Qt::Key_F5, 48);
  auto* description = new QAction(QStringLiteral("Описание"), this);
  description->setObjectName(QStringLiteral("ActionDescription"));
  description->setCheckable(true);
  // Checked before connecting, so this first change does not reach the pane.
  description->setChecked(true);
  connect(description, &QAction::toggled, description_, &QWidget::setVisible);
  auto* bar = new QAction(QStringLiteral("Панель инструментов"), this);
  bar->setObjectName(QStringLiteral("ActionToolBar"));
  bar->setCheckable(true);
  bar->setChecked(true);
  connect(bar, &QAction::toggled, toolBar_, &QWidget::setVisible);
  // These two go into the pop-up menu only. A switch placed on the tool bar would vanish together
  // with the bar and could not bring it back.
  tvTree_->addActions({description, bar});
}

void TfrmTreeManager::buildButtons(const TreeManagerTexts& texts) {
  buttons_ = new QWidget(this);
  auto* row = new QHBoxLayout(buttons_);
  row->setContentsMargins(0, 0, 0, 0);
  row->addStretch(1);
  btnOK_ = new QPushButton(QStringLiteral("O&K"), buttons_);
  btnOK_->setObjectName(QStringLiteral("btnOK"));
  btnExit_ = new QPushButton(texts.cancelButton, buttons_);
  btnExit_->setObjectName(QStringLiteral("btnExit"));
  // As the default button it answers Enter, unless another button has the focus.
  btnExit_->setDefault(true);
  btnHelp_ = new QPushButton(QStringLiteral("С&правка"), buttons_);
  btnHelp_->setObjectName(QStringLiteral("btnHelp"));
  for (QPushButton* b : {btnOK_, btnExit_, btnHelp_}) row->addWidget(b);
  layout()->addWidget(buttons_);
  // The number is copied because texts is a reference that may be gone by the time the button is
  // clicked.
  const int help = texts.helpContext;
  connect(btnOK_, &QPushButton::clicked, this, &TfrmTreeManager::onOk);
  // QDialog::reject calls the virtual done, so leaving this way still passes through closeQuery.
  connect(btnExit_, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnHelp_, &QPushButton::clicked, this, [help] { core::ShowHelpContext(help); });
}

void TfrmTreeManager::connectCommands() {
  connect(action("ActionSelect"), &QAction::triggered, this, [this] {
    // A docked manager stays open after a choice; only the modal window closes.
    if (logic_->select() && !docked_) done(QDialog::Accepted);
  });
  connect(action("ActionNewGroup"), &QAction::triggered, this,
          [this] { runAndShow([this] { return logic_->newGroup(); }); });
  connect(action("ActionNew"), &QAction::triggered, this,
          [this] { runAndShow([this] { return logic_->newLeaf(); }); });
  connect(action("ActionChange"), &QAction::triggered, this, [this] {
    // The element stays where it is, so null is returned and nothing is located; runAndShow still
    // refreshes the description and the actions.
    runAndShow([this] {
      logic_->change();
      return nullptr;
    });
  });
  connect(action("ActionInfo"), &QAction::triggered, this, [this] {
    runAndShow([this] {
      logic_->info();
      return nullptr;
    });
  });
  connect(action("ActionDelete"), &QAction::triggered, this, [this] {
    runAndShow([this] {
      logic_->remove();
      return nullptr;
    });
  });
  connect(action("ActionValues"), &QAction::triggered, this, [this] {
    runAndShow([this] {
      logic_->showValues();
      return nullptr;
    });
  });
  connect(action("ActionCut"), &QAction::triggered, this, [this] {
    runAndShow([this] {
      logic_->cutSelected();
      return nullptr;
    });
  });
  connect(action("ActionPaste"), &QAction::triggered, this, [this] {
    // Remembered before pasting, since paste may clear it. If the cut is still pending afterwards,
    // nothing was moved and the selection stays; otherwise the moved element is located in its new
    // group. With no cut at the start this is null, and nothing is located.
    bo::BusinessObject* moved = logic_->pendingCut();
    runAndShow([this, moved] {
      logic_->paste();
      return logic_->pendingCut() ? nullptr : moved;
    });
  });
  // This action and ActionClipBoard exist only when the texts ask for the clipboard, hence the
  // checks.
  if (QAction* copy = action("ActionCopy"))
    connect(copy, &QAction::triggered, this, [this] {
      runAndShow([this] {
        logic_->copy();
        return nullptr;
      });
    });
  if (QAction* clip = action("ActionClipBoard"))
    connect(clip, &QAction::triggered, this,
            [this] { uikit::windowOpener().call(mainwindow::kShowClipBoard, *logic_->session().context); });
  connect(action("ActionCollapse"), &QAction::triggered, this, &TfrmTreeManager::collapse);
}

void TfrmTreeManager::runAndShow(const std::function<bo::BusinessObject*()>& command) {
  bo::BusinessObject* shown = command();
  if (shown) Locate(shown);  // a new element may not be listed: nothing to show then
  // Called explicitly because a command can rename or delete the current element without changing
  // the current index, in which case the view sends no signal.
  selectionChanged();
}

bool TfrmTreeManager::Locate(bo::BusinessObject* element) {
  if (!element) return false;
  // The path is walked from the root down, beginning with the invalid index that stands for the
  // root. For an element in group B inside A it is A, B, element: A is found among the roots, B
  // under A, then the element under B.
  std::vector<bo::BusinessObject*> path = GroupsAbove(element);
  path.push_back(element);
  QModelIndex at;
  for (bo::BusinessObject* o : path) {
    // Children are read on demand, so they must be fetched before childOf can find one.
    model_->fetch(at);
    const QModelIndex next = model_->childOf(at, o);
    // The current node is left alone on failure, but groups expanded on the way stay open.
    if (!next.isValid()) return false;
    // Expands the parent only once the child is found in it; the element itself is not expanded.
    if (at.isValid()) tvTree_->expand(at);
    at = next;
  }
  tvTree_->setCurrentIndex(at);
  tvTree_->scrollTo(at);
  return true;
}

void TfrmTreeManager::selectionChanged() {
  bo::BusinessObject* current = model_->objectAt(tvTree_->currentIndex());
  // The tree may still hold a node whose object was deleted; it counts as no selection, so the
  // description is not read from it.
  if (current && current->isDeleted()) current = nullptr;
  logic_->setSelected(current);
  description_->setPlainText(descriptionOf(current));
  UpdateActions();
}

void TfrmTreeManager::UpdateActions() {
  const TreeManagerLogic& l = *logic_;
  // Actions that were not built are skipped, which lets one list serve both managers. A hidden
  // command is disabled as well: visible false with enabled true gives disabled.
  auto set = [this](const char* name, bool visible, bool enabled) {
    if (QAction* a = action(name)) {
      a->setVisible(visible);
      a->setEnabled(visible && enabled);
    }
  };
  set("ActionSelect", l.selectVisible(), l.selectEnabled());
  set("ActionNewGroup", l.newGroupVisible(), true);
  set("ActionNew", l.newGroupVisible(), l.newLeafEnabled());
  set("ActionChange", l.changeVisible(), l.changeEnabled());
  set("ActionDelete", l.deleteVisible(), l.deleteEnabled());
  set("ActionInfo", true, l.infoEnabled());
  set("ActionValues", true, l.valuesEnabled());
  set("ActionCopy", l.copyVisible(), l.copyEnabled());
  set("ActionCut", l.cutVisible(), l.cutEnabled());
  set("ActionPaste", l.cutVisible(), l.pasteEnabled());
  set("ActionClipBoard", true, logic_->session().context->clipBoard().Count() > 0);
}

// The count passed in is not needed, since UpdateActions asks the clipboard itself.
void TfrmTreeManager::clipChanged(int) { UpdateActions(); }

void TfrmTreeManager::doubleClicked() {
  // Triggering the action keeps a double click on the same path as the menu and the keys.
  switch (logic_->doubleClickAction()) {
    case DoubleClickAction::Select:
      action("ActionSelect")->trigger();
      break;
    case DoubleClickAction::Change:
      action("ActionChange")->trigger();
      break;
    case DoubleClickAction::Info:
      action("ActionInfo")->trigger();
      break;
    case DoubleClickAction::None:
      break;
  }
}

void TfrmTreeManager::collapse() {
  // Cleared first, so that no current node is left inside a closed group.
  tvTree_->setCurrentIndex({});
  tvTree_->collapseAll();
  // Needed when nothing was current, because clearing the index then sends no signal.
  selectionChanged();
}

void TfrmTreeManager::onOk() {
  // A refusal from ok() leaves the window open.
  if (logic_->ok()) done(QDialog::Accepted);
}

void TfrmTreeManager::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A window can be shown again after being hidden; the loading and positioning below belong to
  // the first time only.
  if (shownOnce_) return;
  shownOnce_ = true;
  // Loads the groups before Locate walks down through them.
  catalogue::FetchGroupTree(*logic_->session().system, logic_->treeKind());
  // Setting the index normally reports the selection already; the explicit call covers the case
  // where the index was current before.
  if (logic_->start() && Locate(logic_->start())) selectionChanged();
  logic_->open();
  tvTree_->setFocus(Qt::OtherFocusReason);
  UpdateActions();
  if (!logic_->start())
    QTimer::singleShot(0, this, [this] {
      // The timer runs once control is back in the event loop, and a node made current by then is
      // kept. Otherwise the first row not hidden is taken: with rows 0 and 1 hidden, row 2 becomes
      // current.
      if (tvTree_->currentIndex().isValid()) return;
      for (int row = 0; row < model_->rowCount(); ++row)
        if (!tvTree_->isRowHidden(row, {})) {
          tvTree_->setCurrentIndex(model_->index(row, 0));
          break;
        }
    });
}

void TfrmTreeManager::done(int result) {
  // Accepted alone is not enough, the logic's okFlag must be set too. Accepted without the flag is
  // handled and reported as Rejected.
  const bool withOk = result == QDialog::Accepted && logic_->okFlag();
  // A refusal keeps the window open, whichever way it was asked to close.
  if (!logic_->closeQuery(withOk)) return;
  // The logic finishes before QDialog::done ends the modal loop, so its result is settled when run
  // returns.
  logic_->close(withOk);
  QDialog::done(withOk ? QDialog::Accepted : QDialog::Rejected);
}

bool TfrmTreeManager::run(quintptr client) {
  uikit::SetClientWindow(WId(client));
  // A named local, so that the registration lasts until exec returns.
  uikit::DialogRegistration registration(this);
  return exec() == QDialog::Accepted;
}

namespace {

// The pickers (topmost) answer the start element when nothing was chosen;
// the managers answer none then.
bo::BusinessObject* runManager(std::unique_ptr<TreeManagerLogic> logic, const TreeManagerTexts& texts,
                               quintptr client, bool picker) {
  // Taken before the move. The pointer stays valid to the end of the function because the window,
  // which owns the logic, is a local here.
  TreeManagerLogic* l = logic.get();
  TfrmTreeManager manager(std::move(logic), texts);
  if (picker) manager.setWindowFlag(Qt::WindowStaysOnTopHint);
  const bool ok = manager.run(client);
  // Reads as (ok || picker) ? result : null.
  return ok || picker ? l->result() : nullptr;
}

}  // namespace

bo::BusinessObject* ShowPropDefManager(const catalogue::Session& session, int operations,
                                       bo::BusinessObject* start) {
  auto logic = std::make_unique<PropDefManagerLogic>(session, operations, start, ManagerCallback{});
  // One entry serves both browsing and choosing. Without moSelect the logic is no picker, and the
  // answer below is null even after OK.
  if (operations & moSelect) logic->setPicker(true);
  bo::BusinessObject* chosen = runManager(std::move(logic), PropDefManagerTexts(), 0, false);
  return (operations & moSelect) ? chosen : nullptr;
}

bo::BusinessObject* ShowContextManager(const catalogue::Session& session, int operations,
                                       bo::BusinessObject* start) {
  auto logic = std::make_unique<ContextManagerLogic>(session, operations, start, ManagerCallback{});
  if (operations & moSelect) logic->setPicker(true);
  bo::BusinessObject* chosen = runManager(std::move(logic), ContextManagerTexts(), 0, false);
  return (operations & moSelect) ? chosen : nullptr;
}

TPropDef* SelectPropDef(const catalogue::Session& session, TPropDef* current, quintptr client) {
  auto logic = std::make_unique<PropDefManagerLogic>(session, moSelect, current, ManagerCallback{});
  logic->setPicker(true);
  // The current definition may itself be invisible, and this lets the tree list it.
  logic->setListInvisible(true);
  // The cast turns a group, like an empty result, into null.
  return dynamic_cast<TPropDef*>(runManager(std::move(logic), PropDefManagerTexts(), client, true));
}

TPropDef* PickPropDef(const catalogue::Session& session, int operations, TPropDef* current,
                      const QString& condition, const bo::ocl::Variables& variables, bool hideEmptyGroups) {
  auto logic =
      std::make_unique<PropDefManagerLogic>(session, operations, current, ManagerCallback{}, condition);
  // Must be set before runManager: the window's constructor calls tree(), which picks the callback
  // form only if variables are already there. The option to hide empty groups is read during
  // construction as well.
  logic->setVariables(variables);
  logic->setHideEmptyGroups(hideEmptyGroups);
  logic->setPicker(true);
  // Passing false makes a cancel answer null, where SelectPropDef answers the logic's result.
  return dynamic_cast<TPropDef*>(runManager(std::move(logic), PropDefManagerTexts(), 0, false));
}

TfrmTreeManager* DockPropDefManager(const catalogue::Session& session, int operations,
                                    bo::BusinessObject* start, const QString& condition, QWidget* host,
                                    bool hideEmptyGroups, ManagerCallback callback) {
  // No variable values are passed on here, so the condition must be complete in itself. Choices
  // reach the host through the callback, as there is no modal result.
  auto logic =
      std::make_unique<PropDefManagerLogic>(session, operations, start, std::move(callback), condition);
  logic->setHideEmptyGroups(hideEmptyGroups);
  auto* manager = new TfrmTreeManager(std::move(logic), PropDefManagerTexts(), host);
  manager->show();
  return manager;
}

TContext* SelectContext(const catalogue::Session& session, TContext* current, quintptr client) {
  auto logic = std::make_unique<ContextManagerLogic>(session, moSelect, current, ManagerCallback{});
  logic->setPicker(true);
  // The final true keeps the window on top and returns the logic's result even after a cancel.
  return dynamic_cast<TContext*>(runManager(std::move(logic), ContextManagerTexts(), client, true));
}

}  // namespace properties

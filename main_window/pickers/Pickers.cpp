/*
 * Builds the modal picker windows and the functions that run them. TPickerDialog supplies the
 * common frame of buttons and actions; each derived window fills body_ and, apart from the
 * instance picker, which hands Select to its panel, sets the state of ActionSelect and acts on it.
 * Tree pickers pass the choice through the caller's callbacks, while the document, group and
 * instance pickers keep it for Result() after exec. The material and document windows are kept
 * between calls, so Start must reset them before each exec; the other windows live on the stack
 * for one call.
 */
#include "main_window/pickers/Pickers.h"

#include <QAction>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <utility>

#include "catalogue/BoldDataModule.h"
#include "catalogue/LookUps.h"
#include "catalogue/SavedObject.h"
#include "core/Trace.h"
#include "core/widgets/GridHelpers.h"
#include "core/widgets/Help.h"
#include "main_window/panels/ObjectRows.h"
#include "main_window/panels/TypoSizesPanel.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/views/BoldListModel.h"
#include "platform/objsys/views/BoldTreeModel.h"
#include "platform/objsys/views/Handles.h"
#include "platform/ui/DialogList.h"
#include "platform/ui/IconTable.h"
#include "platform/ui/IdleService.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/MainWindowEntries.h"

namespace mainwindow {

namespace {

// Serves as the image callback of the tree descriptions; the third argument is part of that
// signature and has no effect here.
QIcon nodeIcon(bo::BusinessObject* o, bool expanded, bool) {
  return uikit::ImageIcon(uikit::ImageList::Tree, catalogue::ObjectNodeImages(o, expanded).image);
}

QTreeView* pickerTree(QWidget* parent) {
  auto* view = new QTreeView(parent);
  view->setObjectName(QStringLiteral("tvTree"));
  view->setHeaderHidden(true);
  // With equal row heights the view can measure one row instead of all, which matters for long
  // trees.
  view->setUniformRowHeights(true);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  return view;
}

// Mirrors the view's open and closed nodes into the model. nodeIcon picks its picture by an
// expanded flag, so the viewport is repainted after each change to show the matching icon.
void keepModelExpanded(QTreeView* view, boviews::TBoldTreeModel* model) {
  QObject::connect(view, &QTreeView::expanded, model, [model, view](const QModelIndex& i) {
    model->setExpanded(i, true);
    view->viewport()->update();
  });
  QObject::connect(view, &QTreeView::collapsed, model, [model, view](const QModelIndex& i) {
    model->setExpanded(i, false);
    view->viewport()->update();
  });
}

QAction* collapseAction(QWidget* owner) {
  auto* a =
      new QAction(uikit::ImageIcon(uikit::ImageList::Actions, 48), QStringLiteral("Свернуть дерево"), owner);
  a->setObjectName(QStringLiteral("ActionCollapse"));
  a->setShortcut(Qt::Key_F5);
  // Adding the action to the window itself lets F5 work whichever child has the focus.
  owner->addAction(a);
  return a;
}

// Tool bar and pop-up menu of a tree picker: Select, Collapse, Exit.
void treeCommands(QWidget* owner, QTreeView* tree, QAction* select, QAction* collapse, QAction* exit,
                  QVBoxLayout* body) {
  auto* bar = new QToolBar(owner);
  bar->setObjectName(QStringLiteral("tbTree"));
  bar->setIconSize(QSize(16, 16));
  bar->addAction(select);
  bar->addAction(collapse);
  // Position 0 puts the bar above whatever the caller has already added to the body, so the tree
  // may be added first.
  body->insertWidget(0, bar);
  auto* separator = new QAction(owner);
  separator->setSeparator(true);
  // The tree's own action list is what ActionsContextMenu shows as the pop-up, so the order here
  // is the menu's order. Exit goes into the menu but not onto the bar.
  tree->addActions({select, collapse, separator, exit});
  tree->setContextMenuPolicy(Qt::ActionsContextMenu);
}

}  // namespace

// Wires the buttons to the actions rather than to slots, so that button, shortcut, tool bar and
// menu share one path and one enabled state. Exit ends in reject here; what Select does is left to
// the derived window, which connects ActionSelect itself.
TPickerDialog::TPickerDialog(const QString& name, const QString& caption, int help, QWidget* parent)
    : QDialog(parent), help_(help) {
  uikit::UseIconTheme();
  setObjectName(name);
  setWindowTitle(caption);
  setModal(true);
  auto* box = new QVBoxLayout(this);
  body_ = new QVBoxLayout;
  // The stretch factor gives spare height to the body, and the button row keeps its own height
  // below it.
  box->addLayout(body_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btSelect = new QPushButton(QStringLiteral("Вы&брать"), this);
  btSelect->setObjectName(QStringLiteral("btSelect"));
  btSelect->setDefault(true);
  btExit = new QPushButton(QStringLiteral("В&ыход"), this);
  btExit->setObjectName(QStringLiteral("btExit"));
  btHelp = new QPushButton(QStringLiteral("С&правка"), this);
  btHelp->setObjectName(QStringLiteral("btHelp"));
  buttons->addWidget(btSelect);
  buttons->addWidget(btExit);
  buttons->addWidget(btHelp);
  box->addLayout(buttons);
  ActionSelect =
      new QAction(uikit::ImageIcon(uikit::ImageList::Actions, 73), QStringLiteral("Вы&брать"), this);
  ActionSelect->setObjectName(QStringLiteral("ActionSelect"));
  // Return is the main key and Enter the one on the number pad; Qt tells them apart, so both need
  // a shortcut.
  ActionSelect->setShortcuts(
      {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
  ActionExit = new QAction(QStringLiteral("В&ыход"), this);
  ActionExit->setObjectName(QStringLiteral("ActionExit"));
  addAction(ActionSelect);
  addAction(ActionExit);
  connect(btSelect, &QPushButton::clicked, ActionSelect, &QAction::trigger);
  // Carries the action's state to the button, so derived windows switch ActionSelect and leave
  // btSelect alone.
  connect(ActionSelect, &QAction::enabledChanged, btSelect, &QPushButton::setEnabled);
  connect(btExit, &QPushButton::clicked, ActionExit, &QAction::trigger);
  connect(ActionExit, &QAction::triggered, this, &QDialog::reject);
  connect(btHelp, &QPushButton::clicked, this, [this] { core::ShowHelpContext(help_); });
}

// Open pickers keep automation selections out.
void TPickerDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  uikit::RegisterDialog(this);
}

// Unregisters on hiding, not on destruction, because the kept windows are merely hidden between
// calls and would otherwise stay registered.
void TPickerDialog::hideEvent(QHideEvent* event) {
  uikit::UnregisterDialog(this);
  QDialog::hideEvent(event);
}

// --- tree pickers ---------------------------------------------------------

TfrmTreeSelect::TfrmTreeSelect(TreePickerKind kind, const catalogue::Session& session, QWidget* parent)
    : TPickerDialog(TreePicker(kind).name, TreePicker(kind).caption, TreePicker(kind).help, parent),
      kind_(kind),
      session_(session),
      system_(std::make_unique<boviews::TBoldSystemHandle>()) {
  system_->SetSystem(session.system, session.mapper);
  // A copy of the description for this window: the image callback is set in it and its tree part
  // is then moved into the model.
  TreePickerSpec spec = TreePicker(kind);
  auto* handle = new boviews::TBoldExpressionHandle(system_.get(), this);
  handle->SetExpression(spec.roots);
  roots_ = new boviews::TBoldListHandle(handle, this);
  spec.tree.image = nodeIcon;
  model_ = new boviews::TBoldTreeModel(roots_, std::move(spec.tree), this);
  tvTree = pickerTree(this);
  tvTree->setModel(model_);
  keepModelExpanded(tvTree, model_);
  body_->addWidget(tvTree, 1);
  ActionCollapse = collapseAction(this);
  treeCommands(this, tvTree, ActionSelect, ActionCollapse, ActionExit, body_);
  connect(ActionSelect, &QAction::triggered, this, &TfrmTreeSelect::select);
  connect(ActionCollapse, &QAction::triggered, this, &TfrmTreeSelect::Collapse);
  // A view gets its selection model for a model in setModel, so this connection has to come after
  // that call.
  connect(tvTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &TfrmTreeSelect::currentChanged);
  connect(tvTree, &QTreeView::doubleClicked, this, &TfrmTreeSelect::doubleClicked);
  resize(360, 480);
  // Nothing is current yet; Start works out the real state once the caller's callbacks are known.
  ActionSelect->setEnabled(false);
}

TfrmTreeSelect::~TfrmTreeSelect() = default;

// Prepares the window for one run and must come before exec, since showEvent uses start_. The old
// current node is cleared under quiet_ while the previous notify_ is still in place, so an earlier
// caller hears nothing of it. Resetting closeSent_ lets this run report its closing once.
void TfrmTreeSelect::Start(bo::BusinessObject* start, TPickerCallback canSelect, TPickerCallback notify) {
  quiet_ = true;
  tvTree->setCurrentIndex({});
  quiet_ = false;
  start_ = start;
  canSelect_ = std::move(canSelect);
  notify_ = std::move(notify);
  closeSent_ = false;
  RefreshSelectAction();
}

bo::BusinessObject* TfrmTreeSelect::Current() const { return model_->objectAt(tvTree->currentIndex()); }

void TfrmTreeSelect::RefreshSelectAction() { ActionSelect->setEnabled(PickerAllows(Current(), canSelect_)); }

// Walks from the root to the object, so ParentGroups has to give the outermost group first. For
// groups A and B and object M the path is A, B, M: A is found at the root, B under A, which opens
// A, then M under B, which opens B. M becomes current but is not opened itself. If a step is
// missing the result is false and the current node stays, though groups opened on the way remain
// open.
bool TfrmTreeSelect::Locate(bo::BusinessObject* object) {
  if (!object) return false;
  std::vector<bo::BusinessObject*> path = ParentGroups(object);
  path.push_back(object);
  QModelIndex at;
  for (bo::BusinessObject* o : path) {
    // Children are fetched before childOf looks for the next step among them; the invalid index of
    // the first round stands for the root.
    model_->fetch(at);
    const QModelIndex next = model_->childOf(at, o);
    if (!next.isValid()) return false;
    if (at.isValid()) tvTree->expand(at);
    at = next;
  }
  tvTree->setCurrentIndex(at);
  tvTree->scrollTo(at, QAbstractItemView::PositionAtTop);
  return true;
}

void TfrmTreeSelect::showEvent(QShowEvent* event) {
  // The exchange sets the flag and yields its old value, so the prefetch runs at the first showing
  // and is skipped at later ones of the same window.
  if (!std::exchange(prefetched_, true)) PrefetchPickerTree(kind_, session_);
  TPickerDialog::showEvent(event);
  // Locating reports the start object once, not each step down to it.
  quiet_ = true;
  const bool found = start_ && Locate(start_);
  quiet_ = false;
  // When there is no start object or it is not in the tree, no PickerChange is sent.
  if (found) PickerNotify(notify_, PickerChange, Current());
  RefreshSelectAction();
}

// Select follows the current node even while quiet_ is set; the flag holds back just the caller's
// notification.
void TfrmTreeSelect::currentChanged() {
  RefreshSelectAction();
  if (!quiet_) PickerNotify(notify_, PickerChange, Current());
}

// Without a notify callback nothing happens, because the callback is the way the choice leaves
// this window. The caller may answer 0 to PickerSelect to keep the picker open, for instance to
// take several objects in turn. The state is asked again afterwards, since handling the choice may
// change what can be selected.
void TfrmTreeSelect::select() {
  if (!ActionSelect->isEnabled() || !notify_) return;
  const bool close = PickerRunSelect(Current(), notify_);
  RefreshSelectAction();
  if (close) accept();
}

void TfrmTreeSelect::doubleClicked() {
  // Only a leaf: a double click on a group opens or closes it.
  if (PickerLeafSelectable(Current(), canSelect_)) select();
}

// Clearing the current node goes through currentChanged without quiet_, so the caller gets a
// PickerChange if a node was current.
void TfrmTreeSelect::Collapse() {
  try {
    tvTree->setCurrentIndex({});
    tvTree->collapseAll();
  } catch (const std::exception& e) {
    // A node that fails to read while the tree closes leaves it half
    // closed; Select follows what is current all the same.
    core::Trace(QStringLiteral("collapsing the tree: ") + QString::fromUtf8(e.what()));
  }
  RefreshSelectAction();
}

// QDialog answers a close request with reject, which leads to done; the closing is therefore
// reported there and needs nothing here.
void TfrmTreeSelect::closeEvent(QCloseEvent* event) { TPickerDialog::closeEvent(event); }

// Both accept and reject end here, which makes it the one place to report closing. The notice goes
// out before the base hides the window, while the current node can still be read. The flag is set
// before the call, so a callback that closes the window again does not cause a second notice.
void TfrmTreeSelect::done(int result) {
  if (!closeSent_) {
    closeSent_ = true;
    PickerNotify(notify_, PickerClose, PickerCloseObject(kind_, Current()));
  }
  TPickerDialog::done(result);
}

TfrmMaterialSelect::TfrmMaterialSelect(const catalogue::Session& session, QWidget* parent)
    : TfrmTreeSelect(TreePickerKind::Material, session, parent) {
  pnBottom = new QWidget(this);
  pnBottom->setObjectName(QStringLiteral("pnBottom"));
  (new QVBoxLayout(pnBottom))->setContentsMargins(0, 0, 0, 0);
  // The strip stays hidden, and takes no room, until SetBottomPanel docks something in it.
  pnBottom->hide();
  body_->addWidget(pnBottom);
}

// The window is reused for both modes, so caption and help topic are set again for each call.
void TfrmMaterialSelect::SetMode(int mode) {
  setWindowTitle(MaterialPickerCaption(mode));
  SetHelp(MaterialPickerHelp(mode));
}

// Docks the caller's panel, or with none empties and hides the strip. Removing a widget from a
// layout does not change its parent: an undocked panel is still a child of pnBottom until someone
// reparents it, as ShowMaterialSelect does.
void TfrmMaterialSelect::SetBottomPanel(QWidget* panel) {
  if (docked_ && docked_ != panel) {
    pnBottom->layout()->removeWidget(docked_);
    docked_ = nullptr;
  }
  if (panel) {
    // The height is read before the layout takes the panel and can resize it: a panel 120 pixels
    // high gives a strip fixed at 120.
    pnBottom->setFixedHeight(panel->height());
    pnBottom->layout()->addWidget(panel);
    panel->show();
    docked_ = panel;
  }
  pnBottom->setVisible(panel != nullptr);
}

// --- document picker -------------------------------------------------------

TfrmDocumSelect::TfrmDocumSelect(const catalogue::Session& session, QWidget* parent)
    : TPickerDialog(QStringLiteral("frmDocumSelect"), QStringLiteral("Выбор документа"), 19, parent),
      system_(std::make_unique<boviews::TBoldSystemHandle>()) {
  system_->SetSystem(session.system, session.mapper);
  // The search text reaches the list expression as the variable varSearch, so Rebuild can change
  // the pattern without putting the typed text into the expression.
  search_ = new boviews::TBoldVariableHandle(QStringLiteral("varSearch"), this);
  variables_ = new boviews::TBoldOclVariables(this);
  variables_->Add(search_);
  expr_ = new boviews::TBoldExpressionHandle(system_.get(), this);
  expr_->SetVariables(variables_);
  model_ = new ObjectRowsModel(
      {QStringLiteral("Наименование")},
      [](bo::BusinessObject* o, int) -> QVariant { return DocumentName(o); }, this);
  // Documents added or renamed elsewhere are listed again.
  connect(expr_, &boviews::TBoldHandle::changed, this, [this] { model_->setRows(sortedDocuments()); });
  auto* form = new QFormLayout;
  edSearch = new QLineEdit(this);
  edSearch->setObjectName(QStringLiteral("edSearch"));
  form->addRow(QStringLiteral("Поиск"), edSearch);
  body_->addLayout(form);
  dbgDocuments = new QTableView(this);
  dbgDocuments->setObjectName(QStringLiteral("dbgDocuments"));
  dbgDocuments->setModel(model_);
  dbgDocuments->setEditTriggers(QAbstractItemView::NoEditTriggers);
  dbgDocuments->setSelectionBehavior(QAbstractItemView::SelectRows);
  dbgDocuments->setSelectionMode(QAbstractItemView::SingleSelection);
  dbgDocuments->verticalHeader()->hide();
  dbgDocuments->horizontalHeader()->setStretchLastSection(true);
  body_->addWidget(dbgDocuments, 1);
  pnDescription = new QWidget(this);
  pnDescription->setObjectName(QStringLiteral("pnDescription"));
  auto* dbox = new QVBoxLayout(pnDescription);
  dbox->setContentsMargins(0, 0, 0, 0);
  frmDesc = new QPlainTextEdit(pnDescription);
  frmDesc->setObjectName(QStringLiteral("frmDesc"));
  frmDesc->setReadOnly(true);
  dbox->addWidget(frmDesc);
  pnDescription->hide();
  body_->addWidget(pnDescription);
  ActionDescription = new QAction(QStringLiteral("Описание"), this);
  ActionDescription->setObjectName(QStringLiteral("ActionDescription"));
  ActionDescription->setCheckable(true);
  dbgDocuments->addAction(ActionDescription);
  dbgDocuments->setContextMenuPolicy(Qt::ActionsContextMenu);
  connect(ActionDescription, &QAction::toggled, pnDescription, &QWidget::setVisible);
  // Each edit of the text lists the documents anew, including edits made by code such as the clear
  // in Start.
  connect(edSearch, &QLineEdit::textChanged, this, &TfrmDocumSelect::Rebuild);
  connect(ActionSelect, &QAction::triggered, this, &TfrmDocumSelect::select);
  // Rebuild turns Select off for an empty list, and the double click honours the same state.
  connect(dbgDocuments, &QTableView::doubleClicked, this, [this] {
    if (ActionSelect->isEnabled()) select();
  });
  // The description is kept up to date even while its pane is hidden, so switching it on shows the
  // right text at once.
  connect(dbgDocuments->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
    frmDesc->setPlainText(DocumentDescription(model_->objectAt(dbgDocuments->currentIndex().row())));
  });
  resize(480, 420);
}

TfrmDocumSelect::~TfrmDocumSelect() = default;

// Readies the kept window for a new request. An unknown class name gives false before any state is
// touched, and SelectDocument then returns the caller's document without opening the window.
bool TfrmDocumSelect::Start(bo::BusinessObject* current, const QString& className) {
  const auto cls = DocumentClass(className);
  if (!cls) return false;
  class_ = *cls;
  given_ = current;
  preselect_ = current;
  chosen_ = nullptr;
  edSearch->setReadOnly(false);
  // With a given document the filter is emptied so that it cannot hide that document; without one
  // the text of the last call stays and filters again. Clearing a non-empty field runs Rebuild at
  // once through textChanged, which is why class_, given_ and preselect_ are set first.
  if (current) edSearch->clear();
  Rebuild();
  return true;
}

// Leaving by Exit keeps chosen_ empty from Start, so the caller gets back the document it passed
// in.
bo::BusinessObject* TfrmDocumSelect::Result() const { return chosen_ ? chosen_ : given_; }

std::vector<bo::BusinessObject*> TfrmDocumSelect::Documents() const { return model_->rows(); }

std::vector<bo::BusinessObject*> TfrmDocumSelect::sortedDocuments() const {
  std::vector<bo::BusinessObject*> documents = expr_->Objects();
  SortDocumentsByName(documents);
  return documents;
}

// Lists the documents of class_ that match the search text and places the cursor. Before the first
// Start there is no class, and the call does nothing.
void TfrmDocumSelect::Rebuild() {
  if (class_.isEmpty()) return;
  // Text of blanks alone trims to empty and so counts as no search.
  const QString text = edSearch->text().trimmed();
  // The pattern is set before the expression that refers to it, so the list is not evaluated with
  // the previous text.
  search_->SetValue(bo::ocl::Element::fromValue(DocumentSearchPattern(text)));
  expr_->SetExpression(DocumentListExpression(class_, !text.isEmpty()));
  model_->setRows(sortedDocuments());
  const auto& listed = model_->rows();
  // A given document stays the one to preselect through all filtering, so it is found again when
  // the filter lets it back in. With none given, a new candidate is worked out from each list.
  if (!given_) preselect_ = DocumentPreselect(given_, listed);
  const int row = model_->rowOf(preselect_);
  // A negative row means the document is filtered out; no row is then made current here.
  if (row >= 0) dbgDocuments->setCurrentIndex(model_->index(row, 0));
  ActionSelect->setEnabled(!listed.empty());
}

void TfrmDocumSelect::showEvent(QShowEvent* event) {
  TPickerDialog::showEvent(event);
  // The focus goes to the search field after the base has shown the window, so typing filters
  // straight away.
  edSearch->setFocus();
  Rebuild();
}

void TfrmDocumSelect::resizeEvent(QResizeEvent* event) {
  TPickerDialog::resizeEvent(event);
  core::DistributeColumnWidths(dbgDocuments, {1});
}

void TfrmDocumSelect::select() {
  // Takes the row that is current now, which may differ from the preselected one.
  chosen_ = model_->objectAt(dbgDocuments->currentIndex().row());
  accept();
}

// --- group picker ------------------------------------------------------------

TfrmSelectGroup::TfrmSelectGroup(int tab, bool allGroups, const catalogue::Session& session, QWidget* parent)
    : TPickerDialog(QStringLiteral("frmSelectGroup"), QStringLiteral("Выбор группы"), 0, parent),
      system_(std::make_unique<boviews::TBoldSystemHandle>()) {
  // Builds the window around a single group tree. The caller must pass a valid tab number;
  // SelectGroup checks it beforehand.
  system_->SetSystem(session.system, session.mapper);
  ActionSelect->setText(QStringLiteral("Выб&рать"));
  btSelect->setText(QStringLiteral("Выб&рать"));
  pcGroups = new QTabWidget(this);
  pcGroups->setObjectName(QStringLiteral("pcGroups"));
  // Only the tab asked for is made: the others would never be evaluated.
  const GroupTreeSpec spec = GroupTree(tab, allGroups);
  auto* handle = new boviews::TBoldExpressionHandle(system_.get(), this);
  handle->SetExpression(spec.roots);
  auto* roots = new boviews::TBoldListHandle(handle, this);
  boviews::TreeDescription d;
  d.levels = {{spec.groupClass, QStringLiteral("name"), {spec.children}, {}}};
  d.image = nodeIcon;
  model_ = new boviews::TBoldTreeModel(roots, std::move(d), this);
  tvTree = pickerTree(pcGroups);
  tvTree->setModel(model_);
  keepModelExpanded(tvTree, model_);
  pcGroups->addTab(tvTree, spec.caption);
  body_->addWidget(pcGroups, 1);
  ActionCollapse = collapseAction(this);
  treeCommands(this, tvTree, ActionSelect, ActionCollapse, ActionExit, body_);
  connect(tvTree->selectionModel(), &QItemSelectionModel::currentChanged, this, &TfrmSelectGroup::refresh);
  // The group is stored before accept closes the window. Exit bypasses this handler, so result_ is
  // left as it was.
  connect(ActionSelect, &QAction::triggered, this, [this] {
    if (!ActionSelect->isEnabled()) return;
    result_ = Current();
    accept();
  });
  connect(ActionCollapse, &QAction::triggered, this, &TfrmSelectGroup::Collapse);
  // A double click on a group with subgroups just opens or closes it. Such a group can still be
  // chosen with the Select button or from the menu.
  connect(tvTree, &QTreeView::doubleClicked, this, [this](const QModelIndex& i) {
    if (!model_->hasChildren(i) && ActionSelect->isEnabled()) ActionSelect->trigger();
  });
  resize(360, 480);
  refresh();
}

TfrmSelectGroup::~TfrmSelectGroup() = default;

bo::BusinessObject* TfrmSelectGroup::Current() const { return model_->objectAt(tvTree->currentIndex()); }

// Unlike the tree pickers, no callback is asked: having a current group is enough.
void TfrmSelectGroup::refresh() { ActionSelect->setEnabled(Current() != nullptr); }

void TfrmSelectGroup::Collapse() {
  tvTree->setCurrentIndex({});
  tvTree->collapseAll();
  refresh();
}

// --- instance picker -------------------------------------------------------

TfrmSelectSE::TfrmSelectSE(bo::BusinessObject* link, int treeKind, const TSelectionEntry* selection,
                           bo::BusinessObject* current, QWidget* parent)
    : TPickerDialog(QStringLiteral("frmSelectSE"), QStringLiteral("Выбор экземпляра сортамента"), 310,
                    parent),
      current_(current) {
  setMinimumSize(500, 300);
  auto* form = new QFormLayout;
  edMaterial = new QLineEdit(this);
  edMaterial->setObjectName(QStringLiteral("edMaterial"));
  edSortament = new QLineEdit(this);
  edSortament->setObjectName(QStringLiteral("edSortament"));
  for (QLineEdit* e : {edMaterial, edSortament}) e->setReadOnly(true);
  // The material and sortament are shown for orientation and cannot be edited; both texts come
  // from the link.
  const InstancePickerTexts texts = InstancePickerTextsOf(link);
  edMaterial->setText(texts.material);
  edSortament->setText(texts.sortament);
  form->addRow(QStringLiteral("Материал"), edMaterial);
  form->addRow(QStringLiteral("Сортамент"), edSortament);
  body_->addLayout(form);
  // The picker's one selection serves every tree kind.
  if (selection) table_.fill(*selection);
  // The picker takes no session of its own: it works in the one the link belongs to. No host is
  // given, so nobody is told of the panel's current object.
  panel_ = new TfrmTypoSizes(catalogue::SessionOf(link), nullptr, this);
  panel_->SetAbilityOnShow(true);
  panel_->SetSortamentMaterial(link);
  panel_->SetTreeView(treeKind);
  panel_->SetSelectionTable(&table_);
  panel_->SetEditable(false);
  // The display font is looked up through the window opener; if no such entry is registered the
  // panel keeps its own fonts.
  if (auto font = uikit::windowOpener().get(kDisplayFont)) {
    panel_->SetInstanceFont(font(QStringLiteral("Экземпляры сортаментов"), nullptr));
    panel_->SetTypoSizeFont(font(QStringLiteral("Типоразмеры"), nullptr));
    panel_->SetSizeFont(font(QStringLiteral("Определяемые размеры"), nullptr));
  }
  body_->addWidget(panel_, 1);
  // The panel also hands over a reference it has built. The picker has no use for it, and it is
  // freed when the callback returns; the instance alone is the result.
  panel_->SetSelectCallback([this](std::unique_ptr<catalogue::TSavedObject>, bo::BusinessObject* instance) {
    result_ = instance;
    accept();
  });
  // The window's Select is the panel's.
  disconnect(btSelect, nullptr, nullptr, nullptr);
  connect(btSelect, &QPushButton::clicked, panel_->ActionSelectSE, &QAction::trigger);
  auto follow = [this] { btSelect->setEnabled(panel_->ActionSelectSE->isEnabled()); };
  connect(panel_->ActionSelectSE, &QAction::changed, this, follow);
  // The signal reports later changes only, so the button takes the initial state by a direct call.
  follow();
  resize(760, 460);
  // Centres the window by its own middle, so it must follow resize. On a free area of 1920 by 1040
  // at the origin the middle is (959, 519), that of a 760 by 460 window is (379, 229), and the
  // window moves to (580, 290).
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

// Brings up the typo-size of the instance the caller already has. This waits for showing because
// the panel turns applicability on when first shown, which affects the list. With no instance, or
// an object of another class, the cast gives null and nothing is located.
void TfrmSelectSE::showEvent(QShowEvent* event) {
  TPickerDialog::showEvent(event);
  if (auto* instance = dynamic_cast<TSortamentEx*>(current_))
    panel_->LocateTypoSize(instance->Get_typoSizeValue());
}

// --- entries -------------------------------------------------------------------

namespace {
// The QPointer turns null if the window is destroyed elsewhere, and frmMaterialSelect then makes a
// new one instead of using a dangling pointer.
QPointer<TfrmMaterialSelect> materialSelect;
}  // namespace

// The pickers kept between calls are made on first use over the session of
// that call.
TfrmMaterialSelect* frmMaterialSelect(const catalogue::Session& session) {
  if (!materialSelect) materialSelect = new TfrmMaterialSelect(session);
  return materialSelect;
}

// Does not create the window: with no material picker made yet there is no state to refresh.
void RefreshMaterialSelect() {
  if (materialSelect) materialSelect->RefreshSelectAction();
}

TfrmDocumSelect* frmDocumSelect(const catalogue::Session& session) {
  static QPointer<TfrmDocumSelect> window;
  if (!window) window = new TfrmDocumSelect(session);
  return window;
}

// Runs the kept window for one caller. Mode, panel and Start come before exec because showing the
// window already uses them, and exec returns once the user has closed it.
void ShowMaterialSelect(const catalogue::Session& session, int mode, bo::BusinessObject* start,
                        QWidget* panel, TPickerCallback canSelect, TPickerCallback notify) {
  TfrmMaterialSelect* w = frmMaterialSelect(session);
  w->SetMode(mode);
  w->SetBottomPanel(panel);
  w->Start(start, std::move(canSelect), std::move(notify));
  w->exec();
  // The caller's panel goes back to the caller.
  w->SetBottomPanel(nullptr);
  // Without this the panel would remain a child of pnBottom and be destroyed along with the
  // window.
  if (panel) panel->setParent(nullptr);
  // Drops the caller's callbacks and start object, so the kept window does not call into something
  // that ended with this call.
  w->Start(nullptr, {}, {});
}

namespace {
// The result is QDialog's code, 1 when accepted and 0 when rejected. The chosen object itself
// arrives through notify, and PickerClose has been sent by the time exec returns.
int runTreePicker(TreePickerKind kind, const catalogue::Session& session, bo::BusinessObject* start,
                  TPickerCallback canSelect, TPickerCallback notify) {
  TfrmTreeSelect w(kind, session);
  w.Start(start, std::move(canSelect), std::move(notify));
  return w.exec();
}
}  // namespace

int SelectShape(const catalogue::Session& session, bo::BusinessObject* start, TPickerCallback canSelect,
                TPickerCallback notify) {
  return runTreePicker(TreePickerKind::Shape, session, start, std::move(canSelect), std::move(notify));
}

int SelectProcessing(const catalogue::Session& session, bo::BusinessObject* start, TPickerCallback canSelect,
                     TPickerCallback notify) {
  return runTreePicker(TreePickerKind::Processing, session, start, std::move(canSelect), std::move(notify));
}

bo::BusinessObject* SelectDocument(const catalogue::Session& session, bo::BusinessObject* current,
                                   const QString& className) {
  TfrmDocumSelect* w = frmDocumSelect(session);
  if (!w->Start(current, className)) return current;
  w->exec();
  return w->Result();
}

bo::BusinessObject* SelectGroup(const catalogue::Session& session, const QString& className, bool allGroups,
                                WId client) {
  const int tab = GroupTab(className);
  // A name that has no tab ends the call before any window is made.
  if (tab < 0) return nullptr;
  TfrmSelectGroup w(tab, allGroups, session);
  // The requesting client's window is painted while the picker waits.
  QObject::connect(&uikit::IdleService::instance(), &uikit::IdleService::idle, &w, [client] {
    if (QWidget* c = QWidget::find(client)) c->update();
  });
  // Shown ahead of exec so that it can be raised and activated before exec starts to wait.
  w.show();
  w.raise();
  w.activateWindow();
  w.exec();
  return w.Result();
}

bo::BusinessObject* SelectSortamentEx(bo::BusinessObject* link, int treeKind,
                                      const TSelectionEntry* selection, bo::BusinessObject* current) {
  TfrmSelectSE w(link, treeKind, selection, current);
  w.exec();
  // The exec code is not needed: result_ is set by the panel's select callback, so leaving by Exit
  // does not change it.
  return w.Result();
}

}  // namespace mainwindow

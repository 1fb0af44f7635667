/*
 * Builds the catalogue's main window and keeps its trees, panels, path line and saved layout in
 * step. A tree kind is the index under which handles_, lists_, models_, trees_ and selection_ hold
 * the parts of one tree, and a tree stays empty until bindTree enables its handle. A selection
 * runs from treeSelectionChanged through updateTree, which fills selection_ and the panels, to
 * updatePathLine, which also refreshes the commands. Locating goes the other way: a reference or
 * object becomes a route, locateInTree walks it and then sets header, selection and panels. The
 * constructor makes widgets before commands and reads the layout after both; splitter sizes wait
 * for the first show, and closeEvent writes the layout back.
 */
#include "main_window/window/MainWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include "catalogue/BoldDataModule.h"
#include "catalogue/CatalogueServices.h"
#include "catalogue/ClipBoard.h"
#include "catalogue/LegacyDispatcher.h"
#include "catalogue/LookUps.h"
#include "catalogue/PropertyValues.h"
#include "catalogue/SavedObject.h"
#include "core/BORegistry.h"
#include "core/Messages.h"
#include "core/Trace.h"
#include "core/widgets/ObjPath.h"
#include "core/widgets/WindowHelpers.h"
#include "main_window/panels/ObjectsPanel.h"
#include "main_window/panels/TypoSizesPanel.h"
#include "main_window/window/MainWindowPanels.h"
#include "model/MaterialClasses_classes.h"
#include "model/Visibility.h"
#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/views/BoldTreeModel.h"
#include "platform/objsys/views/Handles.h"
#include "platform/ui/Commands.h"
#include "platform/ui/IconTable.h"
#include "platform/ui/OutlookBar.h"
#include "platform/ui/PanelStatusBar.h"
#include "platform/ui/UiService.h"
#include "platform/ui/WindowOpener.h"
#include "platform/ui/WindowPlacement.h"
#include "window_entries/MainWindowEntries.h"

namespace mainwindow {

namespace {
// A QPointer turns null by itself when the window is destroyed, so frmMain() gives null afterwards
// and not a dangling pointer.
QPointer<TfrmMain> theWindow;

// The hourglass while a search runs, restored also when it throws.
struct WaitCursor {
  // Qt keeps override cursors on a stack, so this may nest with the busy callback below as long as
  // each set is matched by one restore.
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The catalogue's services that run inside saves and deletions ask and show
// the wait cursor through the window while it is open.
void reachUserThroughWindow(bool open) {
  // The callbacks live in a shared services object that can outlast the window, so the destructor
  // calls this with false to empty them.
  catalogue::CatalogueServices& services = catalogue::catalogueServices();
  if (!open) {
    services.askWarning = nullptr;
    services.busy = nullptr;
    return;
  }
  services.askWarning = [](const QString& question) { return core::AskWarningYesNo(question); };
  // Calls must come in pairs: each true pushes a cursor that only a later false takes off again.
  services.busy = [](bool on) {
    if (on)
      QApplication::setOverrideCursor(Qt::WaitCursor);
    else
      QApplication::restoreOverrideCursor();
  };
}

// A context without a dispatcher counts as not loaded.
bool legacyLoaded(const catalogue::WindowContext& context) {
  const catalogue::TMaterialsLegacyDataDispatcher* d = context.legacyDispatcher();
  return d && d->IsLoaded();
}

}  // namespace

TfrmMain* frmMain() { return theWindow; }

TfrmMain::TfrmMain(const catalogue::Session& session, QWidget* parent)
    : QMainWindow(parent),
      session_(session),
      logic_(std::make_unique<MainCommandsLogic>(static_cast<MainCommandsHost&>(*this), session)) {
  setObjectName(QStringLiteral("frmMain"));
  // Set before anything is built, so frmMain() already answers to code that runs during the rest
  // of the construction.
  theWindow = this;
  reachUserThroughWindow(true);
  uikit::UseIconTheme();
  setWindowTitle(core::FixLineBreaks(core::Msg(core::rs::ApplicationTitle)));
  PrepareStart(session_);
  // Has to exist before buildWidgets, because buildTree passes it to the expression handle of each
  // tree.
  systemHandle_ = std::make_unique<boviews::TBoldSystemHandle>();
  systemHandle_->SetSystem(session_.system, session_.mapper);
  // Only the document trees get the mark: firstActivation selects the top row on the first visit
  // to each of them and to no other tree.
  firstActivation_.fill(false);
  for (int k = KindDocMat; k <= KindDocProc; ++k) firstActivation_[size_t(k)] = true;
  buildWidgets();
  buildCommands();
  giveHelpTopics();
  uikit::SetCommandRefresh(true);
  // Trees are bound on first use: only the materials tree at start, by the
  // applicability switch below.
  deferred_.fill(true);
  // Header and tree are set by hand as well, so they are right whether or not the bar sends a
  // change signal for the next call.
  currentHeader_ = HeaderMaterial;
  currentTree_ = KindMaterial;
  outlook_->setCurrentIndex(HeaderMaterial);
  status_->setPanelText(0, QStringLiteral("Режим"));
  status_->setPanelText(1, ModeText(uikit::EditingMode()));
  status_->setPanelIcon(1, uikit::ImageIcon(uikit::ImageList::Actions, ModeImage(uikit::EditingMode())));
  clipBoardChanged(session_.context->clipBoard().Count());
  SetDockedPanelsEditable(this, uikit::EditingMode());
  // A click on the mode panels switches the mode while the command may.
  connect(status_, &uikit::TPanelStatusBar::panelClicked, this, [this](int panel) {
    if ((panel == 0 || panel == 1) && Command(ActionEditor)->isEnabled()) Command(ActionEditor)->trigger();
  });
  // A double click on the clipboard panels opens the clipboard as Shift+F3 does.
  connect(status_, &uikit::TPanelStatusBar::panelDoubleClicked, this, [this](int panel) {
    QAction* clipBoard = Command(ActionClipBoardInfo);
    if ((panel == 2 || panel == 3) && clipBoard->isEnabled()) clipBoard->trigger();
  });
  // Needs the finished widgets, since it shows and hides them, and must precede the lines below
  // that use toolBarVisible_, onlySE_ and ability_.
  loadLayout();
  ApplyFonts();
  showToolBars(toolBarVisible_);
  // The switch runs from the mark the layout gave back (off when none), so
  // the trees show what the user may see from the first one drawn.
  onlySE_ = !onlySE_;
  SwitchApplicability(ActionOnlySE);
  // Without the panel the loaded value just stays in ability_, and saveLayout writes it back
  // unchanged.
  if (auto* panel = findChild<TfrmTypoSizes*>()) panel->SetAbility(ability_);
  UpdateCommands();
  core::ShowDeferredMessagesWhenIdle(this);
}

TfrmMain::~TfrmMain() {
  // Focus changes while the widgets go must not update the commands.
  focusWatch_ = {};
  commands_.fill(nullptr);
  // The clipboard is reached through the session's context and is no part of the window, so the
  // callback has to go while this object is still whole.
  session_.context->clipBoard().RemoveClient<&TfrmMain::clipBoardChanged>(this);
  // The handles hold subscriptions into the catalogue; cut them first.
  for (auto* h : handles_)
    if (h) h->Detach();
  reachUserThroughWindow(false);
}

// The outlook bar with its trees comes first, then the right side, and the splitter's stretch and
// sizes last, since these go by the index of parts that must already be there.
void TfrmMain::buildWidgets() {
  resize(1000, 700);
  cxSplitter2_ = new QSplitter(Qt::Horizontal, this);
  cxSplitter2_->setObjectName(QStringLiteral("cxSplitter2"));
  setCentralWidget(cxSplitter2_);

  outlook_ = new uikit::TOutlookBar(cxSplitter2_);
  outlook_->setObjectName(QStringLiteral("mxOutlookBar"));
  outlook_->setHeaderHeight(20);
  for (int h = 0; h < HeaderCount; ++h) {
    // The document header gets one page with four trees, any other header a single tree. buildTree
    // uses the kind as an array index, so TreeOfHeader must give a valid kind for each of these
    // other headers.
    QWidget* page = h == HeaderDoc ? buildDocumentPage() : buildTree(TreeOfHeader(h, 0), nullptr);
    outlook_->addHeader(Headers()[size_t(h)].name, Headers()[size_t(h)].caption, page);
  }
  // Visibility is decided once, here; canChangeHeader asks again at each change, so the header is
  // also refused if the legacy data is not loaded at that moment.
  outlook_->setHeaderVisible(HeaderClassify, legacyLoaded(*session_.context));
  outlook_->setCanChange([this](int h) { return canChangeHeader(h); });
  connect(outlook_, &uikit::TOutlookBar::currentChanged, this, &TfrmMain::headerChanged);

  buildRightSide();
  cxSplitter2_->setStretchFactor(1, 1);
  cxSplitter2_->setSizes({280, 720});
  buildStatusBar();
}

// The four document trees on one page, with the vertical tool bar that
// switches between them.
QWidget* TfrmMain::buildDocumentPage() {
  auto* page = new QWidget;
  auto* row = new QHBoxLayout(page);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  docTrees_ = new QStackedWidget(page);
  // Pages are added in the order of the kinds, which therefore have to be consecutive numbers from
  // KindDocMat to KindDocProc.
  for (int k = KindDocMat; k <= KindDocProc; ++k) docTrees_->addWidget(buildTree(k, docTrees_));
  tbDocType_ = new QToolBar(page);
  tbDocType_->setObjectName(QStringLiteral("tbDocType"));
  tbDocType_->setOrientation(Qt::Vertical);
  tbDocType_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // Position i in both lists stands for kind KindDocMat + i, and documentKind_ is the same offset.
  // A reordered entry would open the wrong tree.
  const QStringList names{QStringLiteral("tbDocMat"), QStringLiteral("tbDocSort"), QStringLiteral("tbDocTU"),
                          QStringLiteral("tbDocProc")};
  const QStringList texts{QStringLiteral("Мат"), QStringLiteral("Сорт"), QStringLiteral("ТУ"),
                          QStringLiteral("Обр")};
  auto* group = new QActionGroup(tbDocType_);
  for (int i = 0; i < 4; ++i) {
    QAction* a = tbDocType_->addAction(texts[i]);
    a->setObjectName(names[i]);
    a->setToolTip(DocHeaderCaption(KindDocMat + i));
    a->setCheckable(true);
    a->setChecked(i == 0);
    group->addAction(a);
    // Connected to triggered and not to toggled: ShowDocumentTree checks the button itself, and
    // setChecked does not send triggered, so it is not called again from there.
    connect(a, &QAction::triggered, this, [this, i] { ShowDocumentTree(KindDocMat + i); });
  }
  row->addWidget(docTrees_, 1);
  row->addWidget(tbDocType_);
  return page;
}

// The path line, the properties over the docked panels, the external
// object's panel.
void TfrmMain::buildRightSide() {
  auto* right = new QWidget(cxSplitter2_);
  right->setObjectName(QStringLiteral("pnRight"));
  auto* column = new QVBoxLayout(right);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  pnCurrentObject_ = new QWidget(right);
  pnCurrentObject_->setObjectName(QStringLiteral("pnCurrentObject"));
  auto* pathRow = new QHBoxLayout(pnCurrentObject_);
  pathRow->setContentsMargins(2, 2, 2, 2);
  auto* pbCurrentObject = new QLabel(pnCurrentObject_);
  pbCurrentObject->setObjectName(QStringLiteral("pbCurrentObject"));
  pbCurrentObject->setPixmap(uikit::ImageIcon(uikit::ImageList::Tree, 0).pixmap(16, 16));
  edCurrentObject_ = new QLineEdit(pnCurrentObject_);
  edCurrentObject_->setObjectName(QStringLiteral("edCurrentObject"));
  edCurrentObject_->setReadOnly(true);
  pathRow->addWidget(pbCurrentObject);
  pathRow->addWidget(edCurrentObject_, 1);
  path_ = std::make_unique<core::TObjPath>(edCurrentObject_);
  column->addWidget(pnCurrentObject_);

  // Creates srProperties_, so it must run before the next line puts that splitter into the column.
  buildPropertiesPanel(right);
  column->addWidget(srProperties_, 1);
  auto* pnExternal = CreateStandInPanel(QStringLiteral("pnExternalObjectInfo"), right, session_, this);
  pnExternal->setToolTip(QStringLiteral("Сопоставленный объект"));
  pnExternal->hide();
  column->addWidget(pnExternal);
  // Both widgets were created as children of the splitter; adding them again fixes the order, bar
  // at index 0 and right side at 1, on which the stretch factor, the sizes and the layout code
  // rely.
  cxSplitter2_->addWidget(outlook_);
  cxSplitter2_->addWidget(right);
}

// Two vertical splitters, one in the other: srProperties_ holds the properties at index 0 and
// srObjects_ at 1, and srObjects_ holds pnSortamentEx_ at 0 and pnObjects_ at 1. Creation order
// gives these indexes, and saveLayout and placeSplitters count on them.
void TfrmMain::buildPropertiesPanel(QWidget* right) {
  srProperties_ = new QSplitter(Qt::Vertical, right);
  srProperties_->setObjectName(QStringLiteral("srProperties"));
  pnProperties_ = new QWidget(srProperties_);
  pnProperties_->setObjectName(QStringLiteral("pnProperties"));
  auto* propBox = new QVBoxLayout(pnProperties_);
  propBox->setContentsMargins(0, 0, 0, 0);
  pcProperties_ = new QTabWidget(pnProperties_);
  pcProperties_->setObjectName(QStringLiteral("pcProperties"));
  tsProperties_ = new QWidget(pcProperties_);
  tsProperties_->setObjectName(QStringLiteral("tsProperties"));
  properties_ = CreatePropertiesTab(session_, tsProperties_);
  pcProperties_->addTab(tsProperties_, QStringLiteral("Свойства"));
  // A tab only while the current entry has a material (added in updateTree).
  tsInfoMat_ = CreateStandInPanel(QStringLiteral("tsInfoMat"), this, session_, this);
  // Until it becomes a tab it is a plain child of the window outside any layout, and would be
  // drawn over the other widgets if it were not hidden.
  tsInfoMat_->hide();
  auto* pnMaterialApp = CreateStandInPanel(QStringLiteral("pnMaterialApp"), tsInfoMat_, session_, this);
  (new QVBoxLayout(tsInfoMat_))->addWidget(pnMaterialApp);
  propBox->addWidget(pcProperties_);
  srObjects_ = new QSplitter(Qt::Vertical, srProperties_);
  srObjects_->setObjectName(QStringLiteral("srObjects"));
  pnSortamentEx_ = CreateStandInPanel(QStringLiteral("pnSortamentEx"), srObjects_, session_, this);
  pnObjects_ = CreateStandInPanel(QStringLiteral("pnObjects"), srObjects_, session_, this);
  srProperties_->setSizes({169, 400});
  srObjects_->setSizes({280, 120});
}

// The order of the entries gives the panel numbers used elsewhere: 0 and 1 show the mode, and a
// double click on 2 or 3 opens the clipboard.
void TfrmMain::buildStatusBar() {
  status_ = new uikit::TPanelStatusBar(this);
  status_->setObjectName(QStringLiteral("StatusBar"));
  for (auto [width, align] :
       std::initializer_list<std::pair<int, Qt::Alignment>>{{60, Qt::AlignCenter},
                                                            {150, Qt::AlignLeft | Qt::AlignVCenter},
                                                            {100, Qt::AlignLeft | Qt::AlignVCenter},
                                                            {60, Qt::AlignLeft | Qt::AlignVCenter},
                                                            {200, Qt::AlignLeft | Qt::AlignVCenter},
                                                            {50, Qt::AlignLeft | Qt::AlignVCenter}})
    status_->addPanel(width, align);
  setStatusBar(status_);
}

// Chains an expression handle, a list handle, a model and a view for one kind and stores each
// under that kind. Nothing is read from the catalogue yet; bindTree starts that.
QTreeView* TfrmMain::buildTree(int kind, QWidget* parent) {
  const TreeSpec& spec = Trees()[size_t(kind)];
  auto* handle = new boviews::TBoldExpressionHandle(systemHandle_.get(), this);
  handle->setObjectName(spec.handleName);
  // Disabled before the expression is set, so that building all the trees does not evaluate the
  // roots of each one at start.
  handle->SetEnabled(false);
  handle->SetExpression(SwitchRoots(kind, onlySE_));
  auto* list = new boviews::TBoldListHandle(handle, this);
  boviews::TreeDescription d = SwitchTreeDescription(kind, onlySE_);
  // The icon depends on whether the node is open, which is why the expanded and collapsed signals
  // below are passed on to the model.
  d.image = [](bo::BusinessObject* o, bool expanded, bool) {
    return uikit::ImageIcon(uikit::ImageList::Tree, catalogue::ObjectNodeImages(o, expanded).image);
  };
  auto* model = new boviews::TBoldTreeModel(list, std::move(d), this);
  auto* view = new QTreeView(parent);
  view->setObjectName(spec.name);
  view->setProperty("tag", kind);
  view->setHeaderHidden(true);
  // Lets the view measure one row for all, which spares it asking for each row in a long tree;
  // every row must then really have the same height.
  view->setUniformRowHeights(true);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setModel(model);
  connect(view, &QTreeView::expanded, model, [model](const QModelIndex& i) { model->setExpanded(i, true); });
  connect(view, &QTreeView::collapsed, model,
          [model](const QModelIndex& i) { model->setExpanded(i, false); });
  // setModel gives the view a new selection model, so this connection has to come after it.
  connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this, kind] { treeSelectionChanged(kind); });
  handles_[size_t(kind)] = handle;
  lists_[size_t(kind)] = list;
  models_[size_t(kind)] = model;
  trees_[size_t(kind)] = view;
  return view;
}

// May be called before each use of a tree: once the handle is enabled it returns at once and
// leaves rows and selection alone.
void TfrmMain::bindTree(int kind) {
  deferred_[size_t(kind)] = false;
  boviews::TBoldExpressionHandle* handle = handles_[size_t(kind)];
  if (handle->Enabled()) return;
  handle->SetEnabled(true);
  // What the tree read while unbound (nothing) goes now, not when the queued
  // change arrives: locating reads the roots at once.
  lists_[size_t(kind)]->SetFilter(QString());
  // The model gets its own description back unchanged; the call is made for its effect, which is
  // to drop what was read while the handle was off.
  boviews::TreeDescription d = models_[size_t(kind)]->Description();
  models_[size_t(kind)]->SetDescription(std::move(d));
}

// Puts the descriptions and roots that fit onlySE_ into the trees from KindMaterial to
// KindDocProc. Handles keep their enabled state, so an unbound tree stays unbound.
void TfrmMain::installTreeSet() {
  for (int k = KindMaterial; k <= KindDocProc; ++k) {
    boviews::TreeDescription d = SwitchTreeDescription(k, onlySE_);
    // The image function is set in buildTree and is not part of what SwitchTreeDescription
    // supplies, so it is carried over; otherwise the nodes would lose their icons.
    d.image = models_[size_t(k)]->Description().image;
    models_[size_t(k)]->SetDescription(std::move(d));
    handles_[size_t(k)]->SetExpression(SwitchRoots(k, onlySE_));
  }
}

// Leaves only the current tree enabled. Since the others are switched off, bindTree does its full
// work at their next use and they are read anew. With currentTree_ at -1 all of them are switched
// off.
void TfrmMain::ActivateCurrentTree() {
  for (int k = 0; k < KindCount; ++k) {
    if (k == currentTree_) {
      bindTree(k);
    } else {
      handles_[size_t(k)]->SetEnabled(false);
      deferred_[size_t(k)] = true;
    }
  }
  updateObjectPanels();
}

// Asked before the bar changes header. Binding the tree here means headerChanged already finds its
// rows, which firstActivation needs to select the top one.
bool TfrmMain::canChangeHeader(int header) {
  if (header == HeaderClassify && !legacyLoaded(*session_.context)) return false;
  const int tree = TreeOfHeader(header, documentKind_);
  if (tree >= 0) bindTree(tree);
  return true;
}

void TfrmMain::headerChanged(int header) {
  currentHeader_ = header;
  if (objectHelp_) setObjectHelp(false);
  const int tree = TreeOfHeader(header, documentKind_);
  // A header without a tree gives a negative number, and the tree used last then stays current.
  if (tree >= 0) currentTree_ = tree;
  // The document header names the chosen document kind while it is open and shows its general
  // caption otherwise. This comes before updatePathLine, which starts the path with the header's
  // caption.
  outlook_->setHeaderCaption(HeaderDoc, header == HeaderDoc ? DocHeaderCaption(KindDocMat + documentKind_)
                                                            : Headers()[HeaderDoc].caption);
  if (QTreeView* t = Tree(currentTree_)) t->setFocus();
  if (header == HeaderDoc) firstActivation(currentTree_);
  // The panels show the object of the tree now current, not the last one's.
  if (currentTree_ >= 0) updateTree(currentTree_);
  updatePathLine();
}

// Selects the top row once for each document tree. The mark is used up even if the tree has no
// rows at that moment, so rows that appear later are not selected from here.
void TfrmMain::firstActivation(int kind) {
  if (kind < KindDocMat || kind > KindDocProc || !firstActivation_[size_t(kind)]) return;
  firstActivation_[size_t(kind)] = false;
  QTreeView* view = Tree(kind);
  if (view->model()->rowCount() == 0) return;
  const QModelIndex top = view->model()->index(0, 0);
  view->setCurrentIndex(top);
  view->scrollTo(top, QAbstractItemView::PositionAtTop);
}

// While another header is open, this only remembers the kind and turns the page; canChangeHeader
// and headerChanged use documentKind_ when the user comes to the documents.
void TfrmMain::ShowDocumentTree(int kind) {
  if (kind < KindDocMat || kind > KindDocProc) return;
  documentKind_ = kind - KindDocMat;
  docTrees_->setCurrentWidget(Tree(kind));
  const auto actions = tbDocType_->actions();
  if (documentKind_ < actions.size()) actions[documentKind_]->setChecked(true);
  if (currentHeader_ == HeaderDoc) {
    bindTree(kind);
    // Called directly because the bar stays on the same header and sends no signal, though the
    // tree, caption and panels have changed.
    headerChanged(HeaderDoc);
  }
}

// Objects from the selected node up to its root: the front is the selection, the back the top
// node. Empty when nothing is selected.
std::vector<bo::BusinessObject*> TfrmMain::nodeChain(int kind) const {
  std::vector<bo::BusinessObject*> chain;
  const QTreeView* view = Tree(kind);
  if (!view) return chain;
  for (QModelIndex i = view->currentIndex(); i.isValid(); i = i.parent())
    chain.push_back(models_[size_t(kind)]->objectAt(i));
  return chain;
}

void TfrmMain::treeSelectionChanged(int kind) {
  const int header = Trees()[size_t(kind)].header;
  // A selection that moves in a tree of another header must not replace the object shown in the
  // panels.
  if (header == currentHeader_) updateTree(kind);
  updatePathLine();
}

void TfrmMain::updateTree(int kind) {
  if (kind >= KindDocMat && kind <= KindDocProc) documentKind_ = kind - KindDocMat;
  // selection_ has to be filled first: the tab below and updateObjectPanels both read it.
  UpdateEntry(kind, nodeChain(kind), selection_[size_t(kind)]);
  const bool material = selection_[size_t(kind)].Material != nullptr;
  const int tab = pcProperties_->indexOf(tsInfoMat_);
  if (material && tab < 0) {
    pcProperties_->addTab(tsInfoMat_, QStringLiteral("Дополнительно для материала"));
  } else if (!material && tab >= 0) {
    pcProperties_->removeTab(tab);
    // removeTab does not delete the page or give it a new parent, so the window takes it back and
    // hides it until a material is selected again.
    tsInfoMat_->setParent(this);
    tsInfoMat_->hide();
  }
  updateObjectPanels();
}

void TfrmMain::updateObjectPanels() {
  bo::BusinessObject* current =
      currentTree_ >= 0 ? CurrentObject(currentTree_, selection_[size_t(currentTree_)]) : nullptr;
  const bool shown = pnProperties_->isVisible() && pcProperties_->currentWidget() == tsProperties_;
  // Skips the properties while another tab covers them. A child is never visible in a hidden
  // window, so the second test still fills them before the first show and after closeEvent has
  // only hidden the window.
  if (shown || !isVisible()) properties_->SetObject(current);
  UpdateDockedPanels(this, currentTree_, selection_, current);
}

// Shows the open header followed by the nodes from root to selection. Render and UpdateCommands
// run even if reading a node's text throws.
void TfrmMain::updatePathLine() {
  path_->Clear();
  try {
    QTreeView* view = Tree(currentTree_);
    if (view && view->currentIndex().isValid()) {
      QStringList names;
      // Climbs from the selection to the root, so names go in at the front: for C under B under A
      // the list becomes A, B, C.
      for (QModelIndex i = view->currentIndex(); i.isValid(); i = i.parent())
        names.prepend(catalogue::StripSortMarker(i.data().toString()));
      path_->AddSegment(outlook_->headerCaption(currentHeader_));
      path_->AddList(names);
    }
  } catch (const std::exception&) {
    // the path line never stops the window
  }
  path_->Render();
  UpdateCommands();
}

QString TfrmMain::PathText() const { return edCurrentObject_->text(); }
const QStringList& TfrmMain::PathSegments() const { return path_->Segments(); }

// Without an object the selected node is used, but only if it is of one of the two classes below;
// otherwise ReferencePath gets null. The kind is reported even when the result is empty.
std::vector<bo::BusinessObject*> TfrmMain::MakeReference(bo::BusinessObject* object, int* kind) {
  if (kind) *kind = currentTree_;
  if (currentTree_ < 0) return {};
  if (!object) {
    const auto chain = nodeChain(currentTree_);
    bo::BusinessObject* sel = chain.empty() ? nullptr : chain.front();
    if (IsOf(sel, QStringLiteral("IDAbleObject")) || IsOf(sel, QStringLiteral("ClassificationObject")))
      object = sel;
  }
  return ReferencePath(currentTree_, object, selection_[size_t(currentTree_)]);
}

QString TfrmMain::MakeReferenceText(bo::BusinessObject* object) {
  int kind = -1;
  const auto path = MakeReference(object, &kind);
  if (path.empty()) return {};
  // Starts from the last object and adds the others backwards: for a path A, B, C it is made with
  // C and then takes B and A. The check for an empty path must stay ahead of this.
  catalogue::TSavedObject ref(path.back());
  for (auto it = path.rbegin() + 1; it != path.rend(); ++it) ref.InsertObject(*it);
  ref.Kind = kind;
  return ref.GetReference();
}

// Walks the route down from the root. Header and selection are changed only after the walk, so a
// search that fails in here leaves them as they were, though nodes passed on the way stay open.
bool TfrmMain::locateInTree(int kind, std::vector<bo::BusinessObject*> path, bool expandLast) {
  const TreeRoute route = RouteInTree(kind, std::move(path));
  if (route.nodes.empty()) return false;
  boviews::TBoldTreeModel* model = models_[size_t(kind)];
  QTreeView* view = trees_[size_t(kind)];
  QModelIndex node;
  for (size_t i = 0; i < route.nodes.size(); ++i) {
    // Children are loaded on demand, so they must be fetched before childOf can find one. The
    // invalid index at the start stands for the root level.
    model->fetch(node);
    const QModelIndex next = model->childOf(node, route.nodes[i]);
    if (!next.isValid()) {
      // With four nodes of which two are required, a miss at index 1 fails the search, while a
      // miss at index 3 ends it with the third node selected.
      if (i < route.required) return false;
      break;  // the objects found so far stay selected
    }
    node = next;
    if (i + 1 < route.nodes.size() || expandLast) view->expand(node);
  }
  // The header goes first because treeSelectionChanged updates the panels only for a tree of the
  // current header.
  outlook_->setCurrentIndex(Trees()[size_t(kind)].header);
  if (kind >= KindDocMat && kind <= KindDocProc) ShowDocumentTree(kind);
  view->setCurrentIndex(node);
  view->scrollTo(node, QAbstractItemView::PositionAtTop);
  view->setFocus();
  // Called explicitly because setCurrentIndex sends no signal when the node was already the
  // current one.
  updateTree(kind);
  updatePathLine();
  return true;
}

// Unlike LocateObject, this neither binds the tree first nor shows a message; a miss is only
// reported as false.
bool TfrmMain::LocateInTree(int kind, bo::BusinessObject* object) {
  return locateInTree(kind, {object}, true);
}

// Runs an edit and then selects the object again under the parent that was current before. An
// exception from the edit itself goes to the caller; only one from selecting again is held back.
void TfrmMain::KeepNode(bo::BusinessObject* object, const std::function<void()>& edit) {
  QTreeView* tree = Tree(currentTree_);
  // Persistent, because the edit may insert, remove or move rows and a plain index would then
  // point at the wrong place. An invalid parent means the object is looked for at the top level.
  const QPersistentModelIndex parent = tree ? tree->currentIndex().parent() : QModelIndex();
  edit();
  try {
    if (tree && !object->isDeleted()) {
      auto* model = models_[size_t(currentTree_)];
      model->fetch(parent);
      const QModelIndex node = model->childOf(parent, object);
      if (node.isValid()) {
        tree->setCurrentIndex(node);
        tree->scrollTo(node, QAbstractItemView::PositionAtTop);
      }
      tree->setFocus();
    }
  } catch (const std::exception& e) {
    // The change is made; only the node is not selected again.
    core::Trace(QStringLiteral("Changed object not selected again: ") + QString::fromUtf8(e.what()));
  }
}

void TfrmMain::ClearSelection() {
  if (QTreeView* tree = Tree(currentTree_)) tree->setCurrentIndex(QModelIndex());
}

void TfrmMain::CollapseTree(int kind) {
  if (QTreeView* tree = Tree(kind)) tree->collapseAll();
}

bool TfrmMain::LocateObject(const catalogue::TSavedObject& reference, bool expandLast) {
  if (reference.Objects.empty()) return false;
  bool found = false;
  const int kind = reference.Kind;
  {
    // The inner block ends the wait cursor before the message box for a miss opens.
    WaitCursor wait;
    try {
      if (kind >= KindMaterial && kind < KindCount) {
        bindTree(kind);
        if (kind >= KindDocMat && kind <= KindDocProc) {
          ShowDocumentTree(kind);
          // Uses up the jump to the top row before the search, so that it cannot later move the
          // selection away from the located node.
          firstActivation(kind);
        }
        std::vector<bo::BusinessObject*> path = reference.Objects;
        // In this tree the last object alone is passed on as the path.
        if (kind == KindClassify) path = {reference.Objects.back()};
        found = locateInTree(kind, path, expandLast);
        // The tree stops at the sortament; the typo-sizes panel shows the instance.
        if (found && kind != KindClassify && path.size() > 1 &&
            IsOf(path.back(), QStringLiteral("SortamentEx")))
          found = locateInstance(path.back());
      }
    } catch (const std::exception&) {
      found = false;
    }
  }
  if (!found) core::ShowMessageBox(NotFoundText(kind, reference.GetCaption()), uikit::BoxIconWarning);
  return found;
}

void TfrmMain::RefreshInstanceGrid() {
  // Only repaints the visible cells; nothing is read again and the grid's selection stays.
  if (auto* typoSizes = findChild<TfrmTypoSizes*>()) typoSizes->dbgSortamentEx->viewport()->update();
}

bool TfrmMain::locateInstance(bo::BusinessObject* instance) {
  auto* typoSizes = findChild<TfrmTypoSizes*>();
  return typoSizes && typoSizes->LocateSortamentEx(instance);
}

// Shows an object without moving the tree's selection, so it lasts only until updateObjectPanels
// puts the current tree's object back.
void TfrmMain::ShowPanelObject(bo::BusinessObject* object) {
  properties_->SetObject(object);
  if (auto* objects = findChild<TfrmObjects*>()) objects->SetObject(object);
}

// Returns true on every path, so the result does not say whether the object was found. Empty text,
// a closed session and a negative kind are passed over without a message.
bool TfrmMain::LocateReference(const QString& text) {
  if (text.isEmpty() || !session_.isOpen()) return true;
  try {
    const catalogue::TSavedObject ref = catalogue::TSavedObject::CreateFromText(*session_.system, text);
    if (ref.Kind >= 0) LocateObject(ref, true);
  } catch (const veltrano::Error& e) {
    core::ShowMessageBox(e.message(), uikit::BoxIconWarning);
  }
  return true;
}

void TfrmMain::loadLayout() {
  core::ReadGuarded(session_.context->settings(), kLayoutKey, [this](core::TBORegistry& r) {
    auto integer = [&](const char* n) { return r.ReadInteger(QString::fromLatin1(n), false, 0); };
    auto flag = [&](const char* n) { return r.ReadBool(QString::fromLatin1(n), false, false); };
    const QRect bounds(integer("Left"), integer("Top"), integer("Width"), integer("Height"));
    // A saved width or height of zero or less is ignored, and the window keeps the size from
    // buildWidgets.
    if (bounds.width() > 0 && bounds.height() > 0) uikit::PlaceSavedBounds(this, bounds);
    toolBarVisible_ = flag("ToolBar");
    status_->setVisible(flag("StatusBar"));
    pnProperties_->setVisible(flag("Properties"));
    pnObjects_->setVisible(flag("Params"));
    pnCurrentObject_->setVisible(flag("ViewCO"));
    // Index 0 is the bar's width, 1 the properties' height, 2 the parameters' height, the same in
    // saveLayout and placeSplitters. They are only remembered here and applied at the first show.
    splits_ = {integer("OutLookBar.Width"), integer("pnProperties.Height"), integer("pnParams.Height")};
    sizeFullWidth_ = integer("pnSizeFull.Width");
    appMatTopHeight_ = integer("pnAppMatTop.Height");
    subsWidth_ = integer("bgSubs.Width");
    onlySE_ = flag("ActionOnlySE.Checked");
    ability_ = flag("ActionAbility.Checked");
    properties_->SelectFilter(r.ReadString(QStringLiteral("pnProperties.Filter"), false, QString()));
  });
}

QAction* TfrmMain::typoSizesAbility() const {
  const auto* panel = findChild<TfrmTypoSizes*>();
  return panel ? panel->ActionAbility : nullptr;
}

void TfrmMain::saveLayout() {
  core::TBORegistry& r = session_.context->settings();
  r.OpenKey(kLayoutKey, true);
  const QRect g = geometry();
  r.WriteInteger(QStringLiteral("Left"), g.left());
  r.WriteInteger(QStringLiteral("Top"), g.top());
  r.WriteInteger(QStringLiteral("Width"), g.width());
  r.WriteInteger(QStringLiteral("Height"), g.height());
  r.WriteBool(QStringLiteral("ToolBar"), toolBarVisible_);
  // isHidden rather than isVisible: in a window that is itself not shown each part reports not
  // visible, and all of them would be saved as switched off.
  r.WriteBool(QStringLiteral("StatusBar"), !status_->isHidden());
  r.WriteBool(QStringLiteral("Properties"), !pnProperties_->isHidden());
  r.WriteBool(QStringLiteral("Params"), !pnObjects_->isHidden());
  r.WriteBool(QStringLiteral("ViewCO"), !pnCurrentObject_->isHidden());
  // A window never laid out (an automation start) or a hidden part keeps the
  // size it was given.
  auto size = [this](QSplitter* splitter, int index, QWidget* part, int split) {
    const int now = splitter->sizes().value(index);
    // If 300 was loaded for the properties and the panel is now hidden, 300 is written again; if
    // it is shown and was dragged to 350, 350 is written.
    return splitsPlaced_ && !part->isHidden() && now > 0 ? now : splits_[size_t(split)];
  };
  r.WriteInteger(QStringLiteral("OutLookBar.Width"), size(cxSplitter2_, 0, outlook_, 0));
  r.WriteInteger(QStringLiteral("pnProperties.Height"), size(srProperties_, 0, pnProperties_, 1));
  r.WriteInteger(QStringLiteral("pnParams.Height"), size(srObjects_, 1, pnObjects_, 2));
  r.WriteInteger(QStringLiteral("pnSizeFull.Width"), sizeFullWidth_);
  r.WriteInteger(QStringLiteral("pnAppMatTop.Height"), appMatTopHeight_);
  r.WriteInteger(QStringLiteral("bgSubs.Width"), subsWidth_);
  r.WriteBool(QStringLiteral("ActionOnlySE.Checked"), onlySE_);
  // The user may have switched the action in the panel since the start, so its state wins over the
  // loaded one.
  if (QAction* ability = typoSizesAbility()) ability_ = ability->isChecked();
  r.WriteBool(QStringLiteral("ActionAbility.Checked"), ability_);
  r.WriteString(QStringLiteral("pnProperties.Filter"), properties_->SelectedFilter());
  r.SaveToFile();
}

// Sizes given to a splitter before it is laid out are only shares of the
// space it gets later, so each start would scale the saved sizes anew: they
// are placed once the window has its size, the rest going to the other part.
void TfrmMain::placeSplitters() {
  if (splitsPlaced_) return;
  splitsPlaced_ = true;
  auto place = [](QSplitter* splitter, int size, bool first) {
    const QList<int> now = splitter->sizes();
    if (size <= 0 || now.size() != 2) return;
    // With parts of 280 and 720 and a saved 300 for the first, the result is 300 and 700. A saved
    // 1200 would leave less than nothing, so the other part gets at least 1.
    const int rest = std::max(1, now[0] + now[1] - size);
    splitter->setSizes(first ? QList<int>{size, rest} : QList<int>{rest, size});
  };
  // Outer first: the inner splitter's space follows from the outer one's.
  place(cxSplitter2_, splits_[0], true);
  place(srProperties_, splits_[1], true);
  place(srObjects_, splits_[2], false);
}

void TfrmMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  placeSplitters();
  UpdateCommands();
  // The window can be hidden by closeEvent and shown again; the tools menu must be filled only
  // once.
  if (!firstShow_) return;
  firstShow_ = false;
  if (auto tools = uikit::windowOpener().get(kShowTools)) tools(toolsMenu_);
  updatePathLine();
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // buildWidgets sets the window's size before path_ is made, hence the test.
  if (path_) path_->Refresh();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
  // Closing always ends the waiting pick: without a choice it gets nothing.
  endPick(false, QString());
  // Without an automation callback no objects count as held.
  const int held = automationObjects_ ? automationObjects_() : 0;
  if (!CloseAllowed(held)) {
    // Clients still hold objects: the window only hides.
    event->ignore();
    hide();
    return;
  }
  // Past this point the window really closes, so the refresh is stopped before the saves. The
  // branch that only hides leaves it running and saves nothing.
  uikit::SetCommandRefresh(false);
  logic_->SaveAtClose();
  try {
    saveLayout();
  } catch (const veltrano::Error& e) {
    // A layout that cannot be written is reported but does not keep the window open.
    core::ShowError(e.message());
  }
  event->accept();
  // Sent last, when the saves are done and the event is accepted; a window that only hides does
  // not send it.
  emit closed();
}

}  // namespace mainwindow

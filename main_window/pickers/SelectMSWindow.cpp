/*
 * Runs a modal dialog in which the user picks the prototype of a classification leaf from the
 * catalogue's trees. A change of current node, tree or leaf leads to refreshSelect, which turns
 * the path of the current node into state_; select then acts on that stored state. The document
 * trees share one header, so headerChanged and ShowTree call into each other to keep current_, the
 * header and the document page in step. SelectForClassificationLeaf keeps one window between
 * calls, so each use has to pass through SetLeaf and SetAbility before exec.
 */
#include "main_window/pickers/SelectMSWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include "catalogue/BoldDataModule.h"
#include "catalogue/Categories.h"
#include "catalogue/LegacyDispatcher.h"
#include "catalogue/LookUps.h"
#include "catalogue/SavedObject.h"
#include "core/Messages.h"
#include "core/Trace.h"
#include "core/widgets/Help.h"
#include "main_window/pickers/Pickers.h"
#include "model/MaterialClasses_classes.h"
#include "model/Visibility.h"
#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/views/BoldTreeModel.h"
#include "platform/objsys/views/Handles.h"
#include "platform/ui/DialogList.h"
#include "platform/ui/IconTable.h"
#include "platform/ui/OutlookBar.h"
#include "platform/ui/UiService.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/MainWindowEntries.h"

namespace mainwindow {

namespace {

// Adds the action to the owner as well, because a Qt shortcut works only for an action that some
// widget holds; ActionExit gets its key this way, being on no toolbar.
QAction* makeAction(QWidget* owner, const char* name, const QString& caption, const QKeySequence& key = {}) {
  auto* a = new QAction(caption, owner);
  a->setObjectName(QString::fromLatin1(name));
  if (!key.isEmpty()) a->setShortcut(key);
  owner->addAction(a);
  return a;
}

}  // namespace

// The order of the steps matters: the toolbar and the document page take actions made by
// buildActions, and buildTree needs system_ already set. connectCommands comes after the pages are
// built, so adding headers cannot reach headerChanged while trees_ and roots_ still hold null
// pointers.
TfrmSelectMS::TfrmSelectMS(const catalogue::Session& session, QWidget* parent)
    : QDialog(parent), session_(session), system_(std::make_unique<boviews::TBoldSystemHandle>()) {
  setObjectName(QStringLiteral("frmSelectMS"));
  setWindowTitle(QStringLiteral("Материалы / сортаменты"));
  setModal(true);
  system_->SetSystem(session.system, session.mapper);
  buildActions();
  auto* box = new QVBoxLayout(this);
  auto* bar = new QToolBar(this);
  bar->setObjectName(QStringLiteral("tbMain"));
  bar->setIconSize(QSize(16, 16));
  bar->addActions({ActionSelect, ActionCollapse, ActionSelected, ActionOnlySE});
  box->addWidget(bar);
  buildOutlookBar();
  box->addWidget(OutlookBar, 1);
  box->addLayout(buildButtons());
  connectCommands();
  // Only the materials tree reads its roots until another is shown; the
  // technical-conditions tree is bound a second after it comes up.
  for (int kind = 0; kind < TreeCount; ++kind) roots_[size_t(kind)]->SetEnabled(kind == KindMaterial);
  tuTimer_ = new QTimer(this);
  tuTimer_->setObjectName(QStringLiteral("Timer1"));
  tuTimer_->setSingleShot(true);
  tuTimer_->setInterval(1000);
  // The tree is checked again when the second is over, so that roots are not read for a tree the
  // user has already left.
  connect(tuTimer_, &QTimer::timeout, this, [this] {
    if (current_ == KindDocTU) roots_[KindDocTU]->SetEnabled(true);
  });
  SelectMSPrefetch(session);
  resize(420, 560);
  // Has to follow buildButtons: btSelect starts enabled and learns that Select is disabled only
  // through the action's enabledChanged signal.
  refreshSelect();
}

void TfrmSelectMS::buildActions() {
  ActionSelect =
      makeAction(this, "ActionSelect", QStringLiteral("Вы&брать"), QKeySequence(Qt::CTRL | Qt::Key_Return));
  ActionSelect->setIcon(uikit::ImageIcon(uikit::ImageList::Actions, 73));
  ActionCollapse = makeAction(this, "ActionCollapse", QStringLiteral("Свернуть дерево"), Qt::Key_F5);
  ActionExit = makeAction(this, "ActionExit", QStringLiteral("В&ыход"), Qt::Key_Escape);
  ActionSelected = makeAction(this, "ActionSelected", QStringLiteral("Избранное..."), Qt::Key_F6);
  ActionOnlySE =
      makeAction(this, "ActionOnlySE", QStringLiteral("Показать материалы с учетом применяемости"));
  ActionOnlySE->setCheckable(true);
  ActionDocMat =
      makeAction(this, "ActionDocMat", QStringLiteral("Материалы"), QKeySequence(Qt::SHIFT | Qt::Key_M));
  ActionDocSort =
      makeAction(this, "ActionDocSort", QStringLiteral("Сортамент"), QKeySequence(Qt::SHIFT | Qt::Key_S));
  ActionDocTU = makeAction(this, "ActionDocTU", QStringLiteral("Технические условия"),
                           QKeySequence(Qt::SHIFT | Qt::Key_T));
  ActionDocProc =
      makeAction(this, "ActionDocProc", QStringLiteral("Обработки"), QKeySequence(Qt::SHIFT | Qt::Key_P));
  docGroup_ = new QActionGroup(this);
  QAction* docs[] = {ActionDocMat, ActionDocSort, ActionDocTU, ActionDocProc};
  for (int i = 0; i < 4; ++i) {
    docs[i]->setCheckable(true);
    docGroup_->addAction(docs[i]);
    // triggered comes from the user's click or key and not from setChecked, so ShowTree can check
    // the matching action without being called again. The index i is added to KindDocMat, which
    // ties the order of docs to the order of the document kinds.
    connect(docs[i], &QAction::triggered, this, [this, i] { ShowTree(KindDocMat + i); });
  }
  ActionDocMat->setChecked(true);
}

void TfrmSelectMS::buildOutlookBar() {
  OutlookBar = new uikit::TOutlookBar(this);
  OutlookBar->setObjectName(QStringLiteral("obMain"));
  // headerChanged and ShowTree take a header's index as the kind of its tree, so these pages have
  // to be added in the order of their kinds, with the document page after them at HeaderDoc.
  const int kinds[] = {KindMaterial, KindProcessing, KindShape};
  for (int kind : kinds) {
    auto* page = new QWidget;
    (new QVBoxLayout(page))->setContentsMargins(0, 0, 0, 0);
    buildTree(kind, page);
    OutlookBar->addHeader(Headers()[size_t(kind)].name, Headers()[size_t(kind)].caption, page);
  }
  auto* docPage = new QWidget;
  auto* docBox = new QVBoxLayout(docPage);
  docBox->setContentsMargins(0, 0, 0, 0);
  auto* docBar = new QToolBar(docPage);
  docBar->setObjectName(QStringLiteral("tbDocType"));
  docBar->addActions(docGroup_->actions());
  docBox->addWidget(docBar);
  docTrees_ = new QStackedWidget(docPage);
  docBox->addWidget(docTrees_, 1);
  // The pages go into the stack in the order of their kinds, so a tree's page is at kind -
  // KindDocMat: KindDocMat is page 0 and the next kind page 1. ShowTree relies on this.
  for (int kind = KindDocMat; kind <= KindDocProc; ++kind) {
    auto* page = new QWidget;
    (new QVBoxLayout(page))->setContentsMargins(0, 0, 0, 0);
    buildTree(kind, page);
    docTrees_->addWidget(page);
    firstShowing_[size_t(kind)] = true;
  }
  OutlookBar->addHeader(Headers()[HeaderDoc].name, Headers()[HeaderDoc].caption, docPage);
}

QLayout* TfrmSelectMS::buildButtons() {
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* btSelect = new QPushButton(QStringLiteral("Вы&брать"), this);
  btSelect->setObjectName(QStringLiteral("btSelect"));
  auto* btExit = new QPushButton(QStringLiteral("В&ыход"), this);
  btExit->setObjectName(QStringLiteral("btExit"));
  auto* btHelp = new QPushButton(QStringLiteral("С&правка"), this);
  btHelp->setObjectName(QStringLiteral("btHelp"));
  buttons->addWidget(btSelect);
  buttons->addWidget(btExit);
  buttons->addWidget(btHelp);
  // The button goes through the action, so click, toolbar and shortcut share one path, and a
  // disabled action blocks all three.
  connect(btSelect, &QPushButton::clicked, ActionSelect, &QAction::trigger);
  connect(ActionSelect, &QAction::enabledChanged, btSelect, &QPushButton::setEnabled);
  connect(btExit, &QPushButton::clicked, ActionExit, &QAction::trigger);
  connect(btHelp, &QPushButton::clicked, this, [] { core::ShowHelpContext(309); });
  return buttons;
}

void TfrmSelectMS::connectCommands() {
  connect(ActionExit, &QAction::triggered, this, &QDialog::reject);
  connect(ActionSelect, &QAction::triggered, this, &TfrmSelectMS::select);
  connect(ActionCollapse, &QAction::triggered, this, [this] {
    try {
      // Without a current node chain returns an empty path, so the refreshSelect below no longer
      // judges Select by a node that is now hidden.
      trees_[size_t(current_)]->setCurrentIndex({});
      trees_[size_t(current_)]->collapseAll();
    } catch (const std::exception& e) {
      // A node that fails to read while the tree closes leaves it half
      // closed; Select follows what is current all the same.
      core::Trace(QStringLiteral("collapsing the tree: ") + QString::fromUtf8(e.what()));
    }
    refreshSelect();
  });
  connect(ActionOnlySE, &QAction::triggered, this, [this](bool on) {
    ability_ = on;
    applyAbility();
  });
  connect(ActionSelected, &QAction::triggered, this, [this] {
    // When no favourites entry has been registered under this key, the command does nothing.
    if (auto show = uikit::windowOpener().get(kShowFavourites)) show(session_, this);
  });
  connect(OutlookBar, &uikit::TOutlookBar::currentChanged, this, &TfrmSelectMS::headerChanged);
}

TfrmSelectMS::~TfrmSelectMS() = default;

// Builds one tree as a line of handle, list, model and view, and files the parts under the kind
// for later rebinding. The parent must already have a layout, as the view is put into it.
void TfrmSelectMS::buildTree(int kind, QWidget* parent) {
  auto* handle = new boviews::TBoldExpressionHandle(system_.get(), this);
  handle->SetExpression(SwitchRoots(kind, ability_));
  auto* list = new boviews::TBoldListHandle(handle, this);
  boviews::TreeDescription d = SwitchTreeDescription(kind, ability_);
  // Node images are set here and not by SwitchTreeDescription, which is why applyAbility has to
  // carry this function over when it replaces a description.
  d.image = [](bo::BusinessObject* o, bool expanded, bool) {
    return uikit::ImageIcon(uikit::ImageList::Tree, catalogue::ObjectNodeImages(o, expanded).image);
  };
  auto* model = new boviews::TBoldTreeModel(list, std::move(d), this);
  auto* view = new QTreeView(parent);
  view->setObjectName(Trees()[size_t(kind)].name);
  view->setHeaderHidden(true);
  view->setUniformRowHeights(true);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setModel(model);
  parent->layout()->addWidget(view);
  // The model is told of the expanded state because the image function depends on it; the repaint
  // then shows the other image.
  connect(view, &QTreeView::expanded, this, [model, view](const QModelIndex& i) {
    model->setExpanded(i, true);
    view->viewport()->update();
  });
  connect(view, &QTreeView::collapsed, this, [model, view](const QModelIndex& i) {
    model->setExpanded(i, false);
    view->viewport()->update();
  });
  // Must come after setModel, which gives the view a new selection model; a connection made
  // earlier would be to one no longer used.
  connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, &TfrmSelectMS::refreshSelect);
  roots_[size_t(kind)] = handle;
  models_[size_t(kind)] = model;
  trees_[size_t(kind)] = view;
}

// Clears result_ because the window outlives a single use, and recomputes state_ because the same
// node may be a valid choice in one mode and not in the other. The leaf is kept as a plain pointer
// and is not owned.
void TfrmSelectMS::SetLeaf(bo::BusinessObject* leaf) {
  leaf_ = leaf;
  result_ = false;
  materialMode_ = IsMaterialLeaf(leaf);
  refreshSelect();
}

void TfrmSelectMS::SetAbility(bool on) {
  // setChecked does not emit triggered, so the handler of ActionOnlySE stays silent and the mode
  // is applied explicitly below.
  ActionOnlySE->setChecked(on);
  ability_ = on;
  applyAbility();
}

// Rebinds every tree to the roots and levels of the present ability_. Just the current tree stays
// enabled meanwhile, and the technical-conditions tree not even then: its timer is started again,
// so it is bound a full second later.
void TfrmSelectMS::applyAbility() {
  for (int kind = 0; kind < TreeCount; ++kind) {
    roots_[size_t(kind)]->SetEnabled(kind == current_ && kind != KindDocTU);
    if (kind >= KindDocMat) trees_[size_t(kind)]->collapseAll();
  }
  if (current_ == KindDocTU) tuTimer_->start();
  catalogue::RefreshUserCategories();
  for (int kind = 0; kind < TreeCount; ++kind) {
    boviews::TreeDescription d = SwitchTreeDescription(kind, ability_);
    // SetDescription replaces the whole description, so the image function from buildTree is
    // copied first; without it the nodes would lose their icons.
    d.image = models_[size_t(kind)]->Description().image;
    models_[size_t(kind)]->SetDescription(std::move(d));
    roots_[size_t(kind)]->SetExpression(SwitchRoots(kind, ability_));
  }
  refreshSelect();
}

// Trees other than the technical-conditions one stay enabled once visited, until applyAbility
// narrows them to the current one. For example, going from KindDocTU to KindDocMat stops a pending
// timer, disables the former's roots and enables the latter's, while coming back starts the second
// anew.
void TfrmSelectMS::enableRoot(int kind, bool now) {
  // The technical-conditions tree holds its roots only while it is shown:
  // bound by the timer, or at once for locating in it.
  if (kind != KindDocTU) {
    tuTimer_->stop();
    roots_[KindDocTU]->SetEnabled(false);
  } else if (!now) {
    tuTimer_->start();
    return;
  }
  roots_[size_t(kind)]->SetEnabled(true);
}

// Reacts to the outlook bar, whether the user or ShowTree moved it. For the document header the
// tree is the one last remembered in documentKind_, and ShowTree finishes the work; leaving that
// header gives it back its general caption.
void TfrmSelectMS::headerChanged(int header) {
  current_ = header == HeaderDoc ? documentKind_ : header;
  enableRoot(current_);
  OutlookBar->setHeaderCaption(
      HeaderDoc, header == HeaderDoc ? DocHeaderCaption(current_) : Headers()[HeaderDoc].caption);
  if (header == HeaderDoc) ShowTree(current_);
  trees_[size_t(current_)]->setFocus();
  refreshSelect();
}

void TfrmSelectMS::ShowTree(int kind) {
  if (kind < KindDocMat) {
    OutlookBar->setCurrentIndex(kind);
    return;
  }
  // Must be stored before the header is switched: setCurrentIndex leads to headerChanged, which
  // reads documentKind_ and calls ShowTree again. That inner call finds HeaderDoc current and does
  // the rest, so the outer one just returns.
  documentKind_ = kind;
  QAction* docs[] = {ActionDocMat, ActionDocSort, ActionDocTU, ActionDocProc};
  docs[kind - KindDocMat]->setChecked(true);
  docTrees_->setCurrentIndex(kind - KindDocMat);
  if (OutlookBar->currentIndex() != HeaderDoc) {
    OutlookBar->setCurrentIndex(HeaderDoc);
    return;
  }
  current_ = kind;
  enableRoot(kind);
  OutlookBar->setHeaderCaption(HeaderDoc, DocHeaderCaption(kind));
  QTreeView* tree = trees_[size_t(kind)];
  // The first root becomes current only on the first showing; later the user's place is kept.
  // LocateReference clears the flag beforehand so that the node it found is not replaced by the
  // first one.
  if (firstShowing_[size_t(kind)]) {
    firstShowing_[size_t(kind)] = false;
    if (tree->model()->rowCount() > 0) {
      tree->setCurrentIndex(tree->model()->index(0, 0));
      tree->scrollToTop();
    }
  }
  tree->setFocus();
  refreshSelect();
}

// Walks from the current node up to its root, giving the order SelectMSRefresh expects: for a
// material in group B inside group A the result is material, B, A. No current node gives an empty
// vector.
std::vector<bo::BusinessObject*> TfrmSelectMS::chain(int kind) const {
  std::vector<bo::BusinessObject*> out;
  for (QModelIndex i = trees_[size_t(kind)]->currentIndex(); i.isValid(); i = i.parent())
    out.push_back(models_[size_t(kind)]->objectAt(i));
  return out;
}

void TfrmSelectMS::refreshSelect() {
  state_ = SelectMSRefresh(chain(current_), materialMode_);
  ActionSelect->setEnabled(state_.enabled);
}

// Acts on the state_ computed by the last refreshSelect, so whatever changes the path or the mode
// has to call that first. Replacing an existing prototype may close the window, yet leaves result_
// false; that flag tells only of a first prototype.
void TfrmSelectMS::select() {
  const SelectMSOutcome outcome = SelectMSApply(
      leaf_, state_, materialMode_,
      [this](bo::BusinessObject* link, const TSelectionEntry& selection, bo::BusinessObject* current) {
        return SelectSortamentEx(link, current_, &selection, current);
      });
  if (outcome.firstPrototype) result_ = true;
  if (outcome.close) accept();
}

// Makes the object at path[0] current, then goes down the rest as far as it can. The path must not
// be empty. With a path of A, B, C where B is missing under A, A stays current and the result is
// still true; false means that A itself was not reached.
bool TfrmSelectMS::followPath(int kind, const std::vector<bo::BusinessObject*>& path, bool top) {
  auto* model = models_[size_t(kind)];
  QTreeView* tree = trees_[size_t(kind)];
  QModelIndex at;
  size_t next = 0;
  if (top) {
    // A document is sought among the roots; a group object along its groups.
    model->fetch({});
    at = model->childOf({}, path[0]);
  } else {
    // The descent starts at the invisible root, so ParentGroups has to give the outermost group
    // first. Each level is fetched before its child is looked up, and a missing group resets the
    // index, which makes the method return false without moving the current node.
    std::vector<bo::BusinessObject*> groups = ParentGroups(path[0]);
    groups.push_back(path[0]);
    for (bo::BusinessObject* g : groups) {
      model->fetch(at);
      const QModelIndex child = model->childOf(at, g);
      if (!child.isValid()) {
        at = {};
        break;
      }
      if (at.isValid()) tree->expand(at);
      at = child;
    }
  }
  if (!at.isValid()) return false;
  tree->setCurrentIndex(at);
  for (next = 1; next < path.size(); ++next) {
    model->fetch(at);
    tree->expand(at);
    const QModelIndex child = model->childOf(at, path[next]);
    if (!child.isValid()) break;
    at = child;
    tree->setCurrentIndex(at);
    tree->scrollTo(at, QAbstractItemView::PositionAtTop);
  }
  return true;
}

void TfrmSelectMS::openInstance(bo::BusinessObject* instance) {
  if (!IsOf(instance, QStringLiteral("SortamentEx"))) return;
  const TSelectionEntry entry = InstanceSelection(instance);
  // Shown for the user to see where it stands; its choice is not taken.
  SelectSortamentEx(InstanceLink(instance), current_, &entry, instance);
}

bool TfrmSelectMS::LocateReference(const catalogue::TSavedObject& reference, bool expand) {
  Q_UNUSED(expand);
  // Works on a copy, because SplitInstance takes a trailing instance off the path and the caller's
  // reference must stay whole.
  std::vector<bo::BusinessObject*> path = reference.Objects;
  if (path.empty() || !path.front()) return false;
  bo::BusinessObject* instance = SplitInstance(path);
  const int kind = reference.Kind;
  bool found = false;
  // The roots are enabled before the search, as a disabled tree has nothing to search, and the
  // tree is shown only after a hit, so a failed search leaves the user where he was. A kind
  // outside both ranges ends in the warning box.
  if (kind >= KindMaterial && kind <= KindShape) {
    enableRoot(kind);
    found = followPath(kind, path, false);
    if (found) OutlookBar->setCurrentIndex(kind);
  } else if (kind >= KindDocMat && kind <= KindDocProc) {
    enableRoot(kind, true);
    firstShowing_[size_t(kind)] = false;
    found = followPath(kind, path, true);
    if (found) ShowTree(kind);
  }
  if (!found) {
    core::ShowMessageBox(NotFoundText(kind, reference.GetCaption()), uikit::BoxIconWarning);
    return false;
  }
  if (instance) openInstance(instance);
  refreshSelect();
  return true;
}

void TfrmSelectMS::showEvent(QShowEvent* event) {
  // Registration lasts as long as the dialog is shown: it follows the base class's show here and
  // is undone before the base class's hide in hideEvent.
  QDialog::showEvent(event);
  uikit::RegisterDialog(this);
}

void TfrmSelectMS::hideEvent(QHideEvent* event) {
  uikit::UnregisterDialog(this);
  QDialog::hideEvent(event);
}

bool SelectForClassificationLeaf(bo::BusinessObject* leaf) {
  static QPointer<TfrmSelectMS> window;
  // A window kept from a catalogue opened before is not reused.
  const catalogue::Session session = catalogue::SessionOf(leaf);
  // QPointer turns null when its window is deleted, so the next line then creates one for the new
  // session.
  if (window && window->session().system != session.system) delete window.data();
  if (!window) window = new TfrmSelectMS(session);
  window->SetLeaf(leaf);
  window->OutlookBar->setCurrentIndex(HeaderMaterial);
  // Runs after the leaf and the header are set and before locating, since it rebinds the trees and
  // collapses the document ones; done later, it would undo the place LocateReference had found.
  window->SetAbility(model::ApplicabilityDisplayMode());
  try {
    if (const auto reference = PrototypeReference(leaf)) window->LocateReference(*reference, true);
  } catch (const std::exception&) {
    // a prototype that cannot be followed leaves the trees as they are
  }
  // Blocks until the dialog closes. If the prototype is a sortament instance, its picker has
  // already been called by LocateReference before this point.
  window->exec();
  return window->Result();
}

}  // namespace mainwindow

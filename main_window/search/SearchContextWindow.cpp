/*
 * Shows the search-area window and the external property picker as dialogs over shared state. In
 * the area window, clicks in a tree go through nodeChosen into SearchContextLogic, and refresh
 * carries the logic's tabs back to the tab widget; closing runs the logic's callback so that the
 * search dialog reads the result. The trees get their roots from expression handles bound to one
 * system handle, which SetSession points at the open catalogue. The picker copies the property
 * definitions into a grid and hands back the pointer stored in the chosen row.
 */
#include "main_window/search/SearchContextWindow.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

#include "catalogue/BoldDataModule.h"
#include "catalogue/LegacyDispatcher.h"
#include "catalogue/LookUps.h"
#include "core/widgets/GridHelpers.h"
#include "core/widgets/Help.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/views/BoldTreeModel.h"
#include "platform/objsys/views/Handles.h"
#include "platform/ui/DialogList.h"
#include "platform/ui/IconTable.h"

namespace mainwindow {

namespace {
QString u(const char* t) { return QString::fromUtf8(t); }
constexpr int kDocumentClassRole = Qt::UserRole + 20;
// None before the first session.
bool classifierAvailable(const catalogue::WindowContext* context) {
  // Without a context there is no dispatcher to ask, and the classifier counts as unavailable.
  const catalogue::TMaterialsLegacyDataDispatcher* d = context ? context->legacyDispatcher() : nullptr;
  return d && d->IsLoaded();
}
}  // namespace

// The system handle is made before the tabs because buildTab binds the expression handles to it.
// The currentChanged signal is connected after the tabs are built, and the closing refresh puts
// the visible pages into the tab widget.
TfrmSearchContext::TfrmSearchContext(QWidget* parent) : QDialog(parent) {
  setObjectName("frmSearchContext");
  setWindowTitle(u("Область поиска"));
  resize(420, 480);
  system_ = std::make_unique<boviews::TBoldSystemHandle>();
  auto* layout = new QVBoxLayout(this);
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName("PageControl");
  layout->addWidget(tabs_);
  for (int tag = 0; tag < kSearchTabs; ++tag) buildTab(tag);
  layout->addLayout(buildButtons());
  connect(tabs_, &QTabWidget::currentChanged, this, &TfrmSearchContext::tabChanged);
  refresh();
}

// A tab's tree: the documents' four nodes, else the catalogue's tree.
void TfrmSearchContext::buildTab(int tag) {
  static const char* const names[kSearchTabs] = {"tsMaterials", "tsProcessings", "tsShapes", "tsDocuments",
                                                 "tsClassifier"};
  auto* view = new QTreeView(this);
  // Drops the "ts" prefix, so "tsShapes" names its tree "tvShapes".
  view->setObjectName(QString("tv%1").arg(QString::fromLatin1(names[tag]).mid(2)));
  view->setProperty("tag", tag);
  view->setHeaderHidden(true);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setDragEnabled(true);
  if (tag == 3) {
    documents_ = new QStandardItemModel(this);
    for (int i = 0; i < 4; ++i) {
      auto* item = new QStandardItem(DocumentNodeCaptions()[i]);
      // The node's number is stored as its document class; nodeChosen reads it back through the
      // same role.
      item->setData(i, kDocumentClassRole);
      documents_->appendRow(item);
    }
    view->setModel(documents_);
  } else {
    auto* handle = new boviews::TBoldExpressionHandle(system_.get(), this);
    // Roots of the other trees stay unread until refresh or tabChanged enables their handle, which
    // saves evaluating trees that are not on show.
    handle->SetEnabled(tag == 0);
    handle->SetExpression(SearchTreeRoots(tag));
    roots_[size_t(tag)] = handle;
    auto* list = new boviews::TBoldListHandle(handle, this);
    boviews::TreeDescription d;
    d.levels.push_back(
        {tag == 4 ? "ClassificationNode" : "AbsTreeNode", "name", {SearchTreeChildren(tag)}, {}});
    d.image = [](bo::BusinessObject* o, bool expanded, bool) {
      return uikit::ImageIcon(uikit::ImageList::Tree, catalogue::ObjectNodeImages(o, expanded).image);
    };
    auto* model = new boviews::TBoldTreeModel(list, std::move(d), this);
    view->setModel(model);
    // The view keeps the open state of a node to itself, so it is passed on to the model here.
    connect(view, &QTreeView::expanded, model,
            [model](const QModelIndex& i) { model->setExpanded(i, true); });
    connect(view, &QTreeView::collapsed, model,
            [model](const QModelIndex& i) { model->setExpanded(i, false); });
  }
  // Both signals may arrive for one action; nodeChosen just stores the same node again. Setting
  // the current index from code emits neither, so selectInTree does not write back into the logic.
  connect(view, &QTreeView::clicked, this, [this, tag](const QModelIndex& i) { nodeChosen(tag, i); });
  connect(view, &QTreeView::activated, this, [this, tag](const QModelIndex& i) { nodeChosen(tag, i); });
  connect(view, &QTreeView::doubleClicked, this, [this, view](const QModelIndex& i) {
    // A node without children closes the window.
    if (!view->model()->hasChildren(i)) accept();
  });
  auto* page = new QWidget(this);
  page->setObjectName(QString::fromLatin1(names[tag]));
  // Tab positions shift when tabs are hidden, so the page carries its tag. With the classification
  // tab alone visible, position 0 holds tag 4.
  page->setProperty("tag", tag);
  auto* pl = new QVBoxLayout(page);
  pl->setContentsMargins(0, 0, 0, 0);
  pl->addWidget(view);
  trees_[size_t(tag)] = view;
  pages_[size_t(tag)] = page;
}

// The returned layout has no parent yet; the constructor's addLayout takes it over. Both choosing
// and leaving end in done, which runs the callback.
QLayout* TfrmSearchContext::buildButtons() {
  auto* buttons = new QHBoxLayout;
  auto* choose = new QPushButton(u("Вы&брать"), this);
  choose->setObjectName("btnSelect");
  choose->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
  auto* collapse = new QPushButton(u("Свернуть дерево"), this);
  collapse->setObjectName("btnCollapse");
  collapse->setShortcut(QKeySequence(Qt::Key_F5));
  auto* exit = new QPushButton(u("В&ыход"), this);
  exit->setObjectName("btnExit");
  auto* help = new QPushButton(u("С&правка"), this);
  help->setObjectName("btnHelp");
  buttons->addWidget(choose);
  buttons->addWidget(collapse);
  buttons->addStretch();
  buttons->addWidget(help);
  buttons->addWidget(exit);
  connect(choose, &QPushButton::clicked, this, &QDialog::accept);
  connect(exit, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, [] { core::ShowHelpContext(303); });
  connect(collapse, &QPushButton::clicked, this, [this] {
    // The logic is cleared as well as the view, because clearSelection emits no click and
    // nodeChosen would not hear of it.
    logic_.collapse();
    QTreeView* view = trees_[size_t(logic_.currentTab())];
    view->clearSelection();
    view->collapseAll();
  });
  return buttons;
}

// Defined here, where Handles.h is included, because the unique_ptr must see the full type of the
// system handle to delete it and the header merely names that type.
TfrmSearchContext::~TfrmSearchContext() = default;

void TfrmSearchContext::SetSession(const catalogue::Session& session) {
  // Stored even when the catalogue is the same, as the classifier's availability is asked through
  // this context.
  context_ = session.context;
  // The window outlives a catalogue; a new one starts without selections.
  if (system_->System() == session.system) return;
  system_->SetSystem(session.system, session.mapper);
  logic_.catalogueChanged();
}

void TfrmSearchContext::refresh() {
  // Removing and adding tabs emits currentChanged. Without this flag tabChanged would overwrite
  // the logic's current tab with whichever tab happens to be in front in between.
  refreshing_ = true;
  // Tabs in tag order, only the visible ones.
  while (tabs_->count() > 0) tabs_->removeTab(0);
  for (int tag = 0; tag < kSearchTabs; ++tag) {
    if (logic_.visible[size_t(tag)])
      tabs_->addTab(pages_[size_t(tag)], SearchContextTabCaptions()[tag]);
    else
      pages_[size_t(tag)]->hide();  // a page outside the tabs must not show over them
  }
  // If the logic's current tab is hidden, no position matches and the logic keeps its tab. That
  // happens when documents are searched while a group tab is current.
  for (int i = 0; i < tabs_->count(); ++i)
    if (tabs_->widget(i)->property("tag").toInt() == logic_.currentTab()) tabs_->setCurrentIndex(i);
  refreshing_ = false;
  // Tag 0 is enabled from the start and tag 3 has no handle, its array entry being null.
  for (int tag : {1, 2, 4}) roots_[size_t(tag)]->SetEnabled(logic_.rootEnabled(tag));
}

// The index is -1 when the last tab goes. The classification handle is left out, because its state
// depends on visibility and the classifier and not on the current tab.
void TfrmSearchContext::tabChanged(int index) {
  if (refreshing_ || index < 0) return;
  logic_.setCurrentTab(tabs_->widget(index)->property("tag").toInt());
  for (int tag : {1, 2}) roots_[size_t(tag)]->SetEnabled(logic_.rootEnabled(tag));
}

void TfrmSearchContext::nodeChosen(int tag, const QModelIndex& index) {
  if (tag == 3) {
    logic_.documentNode = index.data(kDocumentClassRole).toInt();
    return;
  }
  // The cast holds because buildTab gives a TBoldTreeModel to each tab but the documents one,
  // which has returned above.
  auto* model = static_cast<boviews::TBoldTreeModel*>(trees_[size_t(tag)]->model());
  logic_.selection[size_t(tag)] = model->objectAt(index);
}

// Follows the chain from the root down and stops at the first element the tree does not hold. For
// a chain of A, B and C where C is missing, B becomes current, while the logic still keeps C as
// its selection.
void TfrmSearchContext::selectInTree(int tag, bo::BusinessObject* object) {
  QTreeView* view = trees_[size_t(tag)];
  if (tag == 3) {
    view->setCurrentIndex(documents_->index(logic_.documentNode, 0));
    return;
  }
  auto* model = static_cast<boviews::TBoldTreeModel*>(view->model());
  roots_[size_t(tag)]->SetEnabled(true);
  QModelIndex at;
  for (bo::BusinessObject* o : ContextChain(object)) {
    // Children are fetched before they are looked up; an invalid index stands for the top level.
    model->fetch(at);
    const QModelIndex next = model->childOf(at, o);
    if (!next.isValid()) break;
    // A node is opened once its child has been found, so the last node reached stays closed.
    if (at.isValid()) view->expand(at);
    at = next;
  }
  if (at.isValid()) view->setCurrentIndex(at);
}

// The refresh comes between the two steps so that the tab is in place and its roots are enabled
// before the tree is searched. A null object outside the documents tab leaves the tree as it is.
void TfrmSearchContext::SetContext(bo::BusinessObject* object, int documentClass) {
  logic_.SetContext(object, documentClass);
  refresh();
  if (object || logic_.currentTab() == 3) selectInTree(logic_.currentTab(), object);
}

// Ends by running the callback, so the caller must have set it before if the search dialog is to
// read the area again.
void TfrmSearchContext::RefreshClassifierTab() {
  logic_.showing(classifierAvailable(context_));
  refresh();
  logic_.closed();
}

void TfrmSearchContext::showEvent(QShowEvent* event) {
  // Done before the base class handles the event, so the tabs already fit the classifier's current
  // availability when the window appears.
  logic_.showing(classifierAvailable(context_));
  refresh();
  QDialog::showEvent(event);
}

void TfrmSearchContext::done(int result) {
  QDialog::done(result);
  // However it was closed, the search dialog reads the selection.
  logic_.closed();
}

TfrmSearchContext* frmSearchContext() {
  // ShowSearchContext may give the window a parent that deletes it. The QPointer then turns null
  // and the next call makes a new window.
  static QPointer<TfrmSearchContext> window;
  if (!window) window = new TfrmSearchContext;
  return window;
}

void ShowSearchContext(std::function<void()> callback, QWidget* dialog) {
  TfrmSearchContext* w = frmSearchContext();
  // Replaced even when the window is already open, so the latest caller is the one told of the
  // closing.
  w->logic().callback = std::move(callback);
  if (w->isVisible()) return;
  // The flag must be passed along, since setParent without it would turn the window into a plain
  // child inside the dialog.
  if (dialog && w->parentWidget() != dialog) w->setParent(dialog, Qt::Dialog);
  // Lives until exec returns, which keeps the window registered just as long as it is modal.
  uikit::DialogRegistration registration(w);
  w->exec();
}

// --- external property picker ---

TfrmSelectExternalPropDef::TfrmSelectExternalPropDef(QWidget* parent) : QDialog(parent) {
  setObjectName("frmSelectExternalPropDef");
  setWindowTitle(u("Выбор типа свойства"));
  resize(560, 360);
  auto* layout = new QVBoxLayout(this);
  model_ = new QStandardItemModel(0, 4, this);
  model_->setHorizontalHeaderLabels({u("Наименование"), u("Ед.изм."), u("Тип"), u("Категория")});
  grid_ = new QTableView(this);
  grid_->setObjectName("grdPropDefs");
  grid_->setModel(model_);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->verticalHeader()->hide();
  layout->addWidget(grid_);
  auto* buttons = new QHBoxLayout;
  select_ = new QPushButton(u("Вы&брать"), this);
  select_->setObjectName("btnSelect");
  select_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
  auto* exit = new QPushButton(u("В&ыход"), this);
  exit->setObjectName("btnExit");
  buttons->addStretch();
  buttons->addWidget(select_);
  buttons->addWidget(exit);
  layout->addLayout(buttons);
  connect(select_, &QPushButton::clicked, this, &TfrmSelectExternalPropDef::choose);
  connect(exit, &QPushButton::clicked, this, &QDialog::reject);
  connect(grid_, &QTableView::doubleClicked, this, [this] {
    // Goes by the button's state, which showEvent sets, so both ways of choosing obey the same
    // condition.
    if (select_->isEnabled()) choose();
  });
}

// Old rows go first, so without an open catalogue the grid ends up empty. Otherwise the first row
// becomes current and can be chosen at once.
void TfrmSelectExternalPropDef::fill(const catalogue::Session& session) {
  model_->removeRows(0, model_->rowCount());
  bo::ObjectSystem* system = session.system;
  if (!system) return;
  for (const ExternalPropDefRow& r : ExternalPropDefRows(*system)) {
    QList<QStandardItem*> row = {new QStandardItem(r.name), new QStandardItem(r.unit),
                                 new QStandardItem(r.type), new QStandardItem(r.category)};
    // The definition travels as void* in the first column and must be cast back to exactly
    // TExternalPropDef*, as choose does.
    row[0]->setData(QVariant::fromValue(static_cast<void*>(r.def)), Qt::UserRole);
    model_->appendRow(row);
  }
  if (model_->rowCount() > 0) grid_->setCurrentIndex(model_->index(0, 0));
}

void TfrmSelectExternalPropDef::choose() {
  const QModelIndex current = grid_->currentIndex();
  if (!current.isValid()) return;
  // The current cell may lie in another column, so the pointer is read from column 0 of its row.
  chosen_ = static_cast<TExternalPropDef*>(model_->index(current.row(), 0).data(Qt::UserRole).value<void*>());
  accept();
}

void TfrmSelectExternalPropDef::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  grid_->setFocus();
  // Checked on each showing; an empty grid has no current row and disables the button.
  select_->setEnabled(grid_->currentIndex().isValid());
}

void TfrmSelectExternalPropDef::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  core::SetGridColumnWidths(grid_, {2.6, 0.7, 1.1, 2.0});
}

TExternalPropDef* SelectExternalPropDef(const catalogue::Session& session, QWidget* parent) {
  static QPointer<TfrmSelectExternalPropDef> picker;
  if (!picker) {
    picker = new TfrmSelectExternalPropDef(parent);
    picker->fill(session);
  }
  // The picker is kept between uses, so the former choice is cleared first; otherwise leaving with
  // "Выход" would return it again.
  picker->clearChoice();
  uikit::DialogRegistration registration(picker);
  picker->exec();
  return picker->chosen();
}

}  // namespace mainwindow

/*
 * Shows what a deletion would affect and returns the user's decision. DeleteWithConfirmation picks
 * the kind and hands ShowDeleteConfirmDialog to RunDeleteConfirmation as the window to run; the
 * dialog itself deletes nothing. It hangs handles on the object, evaluates one expression per list
 * and shows the rows in a tree or in grids, with sorting and marking layered on top as proxy
 * models. grids_, details_ and lists_ run in parallel and are indexed by the list's number in the
 * kind, so the lists must be built in table order.
 */
#include "editors/delete/DeleteConfirmDialog.h"

#include <QAction>
#include <QApplication>
#include <QCollator>
#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <exception>

#include "catalogue/Designation.h"
#include "catalogue/LookUps.h"
#include "catalogue/PropertyValues.h"
#include "core/widgets/GridHelpers.h"
#include "core/widgets/Help.h"
#include "core/widgets/ValueNumberMark.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/Meta.h"
#include "platform/objsys/views/BoldListModel.h"
#include "platform/objsys/views/BoldTreeModel.h"
#include "platform/objsys/views/Handles.h"
#include "platform/ui/DialogList.h"
#include "platform/ui/IconTable.h"
#include "window_entries/EditorsEntries.h"

namespace editors {

namespace {

// The designation of each row's sortament instance in the first column,
// built once per instance: the sort asks for it at every comparison, and
// building one translates its whole text.
class DesignationColumn : public QIdentityProxyModel {
 public:
  // The builder is borrowed and is first used when a row's text is asked for, so it must live as
  // long as this proxy can be asked for data.
  DesignationColumn(boviews::TBoldListModel* source, catalogue::TSortamentExDesignation* designation,
                    QObject* parent)
      : QIdentityProxyModel(parent), source_(source), designation_(designation) {
    // Connected before the proxy's own, so the texts are dropped before
    // anything re-sorts on the change.
    const auto forget = [this] { texts_.clear(); };
    connect(source, &QAbstractItemModel::modelReset, this, forget);
    connect(source, &QAbstractItemModel::dataChanged, this, forget);
    connect(source, &QAbstractItemModel::layoutChanged, this, forget);
    // The cache is keyed by address. Entries of removed rows must go, because a later object could
    // get the same address and would then show the old text.
    connect(source, &QAbstractItemModel::rowsRemoved, this, forget);
    setSourceModel(source);
  }
  QVariant data(const QModelIndex& index, int role) const override {
    // Only the display text of column 0 is replaced; everything else comes from the list model. An
    // identity proxy keeps the row numbers, so index.row() is also the row in source_.
    if (role != Qt::DisplayRole || index.column() != 0) return QIdentityProxyModel::data(index, role);
    bo::BusinessObject* instance = source_->objectAt(index.row());
    auto it = texts_.constFind(instance);
    // An empty text is stored too, so an instance whose designation cannot be built is not tried
    // again at the next comparison.
    if (it == texts_.constEnd()) it = texts_.insert(instance, DeleteRowDesignation(designation_, instance));
    return *it;
  }

 private:
  boviews::TBoldListModel* source_;
  catalogue::TSortamentExDesignation* designation_;
  // Mutable because data() is const but fills the cache as it goes.
  mutable QHash<const bo::BusinessObject*, QString> texts_;
};

// The instances in the order of their designations, the numbers in them
// read as numbers.
class ByDesignation : public QSortFilterProxyModel {
 public:
  ByDesignation(QAbstractItemModel* source, QObject* parent) : QSortFilterProxyModel(parent) {
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
    // With numeric mode "9" sorts before "10"; compared character by character, "10" would come
    // first because "1" is less than "9".
    collator_.setNumericMode(true);
    setSourceModel(source);
    // Dynamic sorting is on by default in this proxy, so one call also keeps the order when the
    // source changes later.
    sort(0);
  }

 protected:
  bool lessThan(const QModelIndex& a, const QModelIndex& b) const override {
    // Both indexes belong to the source model, so the texts compared are the cached designations
    // from DesignationColumn.
    return collator_.compare(a.data().toString(), b.data().toString()) < 0;
  }

 private:
  QCollator collator_{QLocale(QLocale::Russian, QLocale::Russia)};
};

// The row of the list behind a grid's row.
int sourceRow(QModelIndex index) {
  // Peels off one proxy per step until the model is no longer a proxy. A designation grid has two
  // layers: if sorting put list row 2 at the top, grid row 0 maps to row 2 in DesignationColumn
  // and stays 2 in the list model.
  while (auto* proxy = qobject_cast<const QAbstractProxyModel*>(index.model()))
    index = proxy->mapToSource(index);
  return index.row();
}

QList<double> shares(const std::vector<double>& widths) {
  return QList<double>(widths.begin(), widths.end());
}

// Every level open: the children of a node are read when it is expanded.
void expandAll(QTreeView* view, const QModelIndex& parent) {
  QAbstractItemModel* m = view->model();
  // The fetch must come before rowCount(), since a model that loads on demand does not count
  // children it has not read yet.
  if (m->canFetchMore(parent)) m->fetchMore(parent);
  for (int r = 0; r < m->rowCount(parent); ++r) {
    const QModelIndex child = m->index(r, 0, parent);
    if (!m->hasChildren(child)) continue;
    view->expand(child);
    expandAll(view, child);
  }
}

}  // namespace

DeleteConfirmDialog::DeleteConfirmDialog(DeleteConfirmLogic& logic,
                                         catalogue::TSortamentExDesignation* designation, QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      logic_(logic),
      system_(new boviews::TBoldSystemHandle(this)),
      reference_(new boviews::TBoldReferenceHandle(this)) {
  const DeleteKind& kind = logic.Kind();
  // The object name is the window's class name without its first letter: "TfrmCDelMaterial" gives
  // "frmCDelMaterial".
  setObjectName(kind.window.mid(1));
  setWindowTitle(QStringLiteral("Удаление объекта"));
  system_->SetSystem(&logic.Object()->system());
  // The reference is the root of the list expressions, so it gets its value before makeList
  // attaches anything to it.
  reference_->SetValue(logic.Object());

  auto* layout = new QVBoxLayout(this);
  if (kind.tree) {
    // A tree kind shows list 0 only.
    layout->addWidget(makeList(0, designation));
  } else if (!kind.lists.front().pageName.isEmpty()) {
    // The material: one page per list; a page whose list is empty is left out.
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("pc"));
    // A page that is left out is still built, which keeps the indexes aligned. If list 0 is empty
    // and list 1 is not, list 1 becomes the first tab but is still reached as Grid(1).
    for (int i = 0; i < int(kind.lists.size()); ++i) {
      QWidget* page = makeList(i, designation);
      page->setObjectName(kind.lists[size_t(i)].pageName);
      // addTab moves the page into the tab widget. A page left out stays a direct child of the
      // dialog, outside any layout, and without hide() it would appear on top of the other
      // controls.
      if (logic.ListVisible(i))
        pages_->addTab(page, kind.lists[size_t(i)].caption);
      else
        page->hide();
    }
    layout->addWidget(pages_);
  } else {
    for (int i = 0; i < int(kind.lists.size()); ++i) layout->addWidget(makeList(i, designation));
  }

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* ok = new QPushButton(QStringLiteral("O&K"), this);
  ok->setObjectName(QStringLiteral("btnOK"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("О&тмена"), this);
  cancel->setObjectName(QStringLiteral("btnExit"));
  auto* help = new QPushButton(QStringLiteral("С&правка"), this);
  help->setObjectName(QStringLiteral("btnHelp"));
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addWidget(help);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  const int topic = kind.helpContext;
  connect(help, &QPushButton::clicked, this, [topic] { core::ShowHelpContext(topic); });
  resize(560, 340);
}

DeleteConfirmDialog::~DeleteConfirmDialog() = default;

QWidget* DeleteConfirmDialog::makeList(int index, catalogue::TSortamentExDesignation* designation) {
  const DeleteList& list = logic_.Kind().lists.at(size_t(index));
  auto* box = new QWidget(this);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  // On a page the tab already carries the caption, so no header is made.
  if (list.pageName.isEmpty()) layout->addWidget(makeHeader(list.caption, box));
  // The rows come through a chain: the object's reference is the root, the expression is evaluated
  // on it, and the list handle exposes the result to the models. Both new handles belong to the
  // box and go with it.
  auto* expression = new boviews::TBoldExpressionHandle(system_, box);
  expression->SetRoot(reference_);
  expression->SetExpression(logic_.ListExpression(index));
  auto* handle = new boviews::TBoldListHandle(expression, box);
  lists_.push_back(handle);
  if (logic_.Kind().tree)
    layout->addWidget(makeTree(handle, box));
  else
    makeGrid(index, handle, designation, box, layout);
  return box;
}

QWidget* DeleteConfirmDialog::makeHeader(const QString& text, QWidget* box) {
  auto* header = new QWidget(box);
  header->setObjectName(QStringLiteral("pnHeader"));
  auto* row = new QHBoxLayout(header);
  auto* picture = new QLabel(header);
  picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(24, 24));
  auto* caption = new QLabel(text, header);
  caption->setObjectName(QStringLiteral("lbHeader"));
  // Plain text keeps the label from interpreting a caption as markup.
  caption->setTextFormat(Qt::PlainText);
  row->addWidget(picture);
  row->addWidget(caption, 1);
  return header;
}

QWidget* DeleteConfirmDialog::makeTree(boviews::TBoldListHandle* handle, QWidget* box) {
  tree_ = new QTreeView(box);
  tree_->setObjectName(QStringLiteral("tvGroup"));
  tree_->setHeaderHidden(true);
  boviews::TreeDescription d;
  // A group takes its children from two expressions, subgroups first and leaves after them. The
  // second description has no child expressions, so its nodes end a branch.
  d.levels.push_back(
      {QStringLiteral("AbsTreeNode"), QStringLiteral("name"), {kGroupSubgroups, kGroupLeaves}, {}});
  d.levels.push_back({QStringLiteral("AbsTreeElement"), QStringLiteral("name"), {}, {}});
  d.image = [](bo::BusinessObject* o, bool expanded, bool) {
    return uikit::ImageIcon(uikit::ImageList::Tree, catalogue::ObjectNodeImages(o, expanded).image);
  };
  tree_->setModel(new boviews::TBoldTreeModel(handle, std::move(d), box));
  expandAll(tree_, {});
  // Null placeholders keep grids_ and details_ as long as lists_; code that walks grids_ has to
  // allow for null.
  grids_.push_back(nullptr);
  details_.push_back(nullptr);
  return tree_;
}

void DeleteConfirmDialog::makeGrid(int index, boviews::TBoldListHandle* handle,
                                   catalogue::TSortamentExDesignation* designation, QWidget* box,
                                   QVBoxLayout* layout) {
  const DeleteList& list = logic_.Kind().lists.at(size_t(index));
  auto* bar = new QToolBar(box);
  bar->setObjectName(QStringLiteral("ToolBar"));
  auto* details = new QAction(QStringLiteral("Подробнее..."), box);
  details->setObjectName(QStringLiteral("ActionInfo"));
  details->setShortcut(Qt::Key_F3);
  // A window can hold several lists, each with its own F3 action. Limiting the shortcut to the
  // list's box makes F3 act on the list that has the focus; a window-wide shortcut would be
  // ambiguous.
  details->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  if (!list.navigatorOnly) bar->addAction(details);
  details_.push_back(details);

  auto* grid = new QTableView(box);
  grid->setObjectName(QStringLiteral("grid"));
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  std::vector<boviews::ListColumn> columns;
  int valueColumn = -1;
  for (const DeleteColumn& c : list.columns) {
    // The size before push_back is the index the column is about to get: with "format" as the
    // second column, valueColumn becomes 1. It stays -1 when no column has that expression.
    if (c.expression == QLatin1String("format")) valueColumn = int(columns.size());
    columns.push_back({c.title, c.expression});
  }
  auto* model = new boviews::TBoldListModel(handle, columns, box);
  // The grid gets one of three models: designations built and sorted through two proxies, values
  // with number marks, or the bare list. In each case the rows start from the same list model,
  // which is what sourceRow relies on.
  if (list.designation())
    grid->setModel(new ByDesignation(new DesignationColumn(model, designation, box), box));
  else if (valueColumn >= 0)
    grid->setModel(new core::ValueNumberMarks(
        model, valueColumn, [model](int row) { return catalogue::ValueNumberProblem(model->objectAt(row)); },
        box));
  else
    grid->setModel(model);
  grids_.push_back(grid);
  // Installed after the grid is in grids_, where eventFilter looks it up, and before the layout
  // gives the grid its width.
  grid->installEventFilter(this);
  // The shortcut works through the widget that holds the action, so the box needs it even when the
  // tool bar does not show it.
  box->addAction(details);

  AddGridNavigator(bar, grid);
  details->setEnabled(logic_.DetailsEnabled(index));
  connect(details, &QAction::triggered, this, [this, index] { showDetails(index); });
  if (list.designation())
    connect(grid, &QTableView::doubleClicked, this, [this, index] {
      if (details_.at(size_t(index))->isEnabled()) showDetails(index);
    });
  // Starting on the first row lets the details action work at once; an empty list has no current
  // row, and showDetails then returns without doing anything.
  if (grid->model()->rowCount() > 0) grid->setCurrentIndex(grid->model()->index(0, 0));
  layout->addWidget(bar);
  layout->addWidget(grid);
}

void DeleteConfirmDialog::showDetails(int list) {
  QTableView* grid = grids_.at(size_t(list));
  const QModelIndex current = grid->currentIndex();
  if (!current.isValid()) return;
  // The grid's row is a position in the sorted view, so it is mapped back before it indexes the
  // handle's list.
  logic_.ShowDetails(list, lists_.at(size_t(list))->List().at(size_t(sourceRow(current))));
  grid->setFocus();
}

void DeleteConfirmDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Centres the window on its screen's usable area: for 560 by 340 on a free 1920 by 1080 area
  // this is (959, 539) minus (279, 169), that is (680, 370).
  if (const QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
  // The focus goes to the first grid in list order that can be seen; grids on a hidden or
  // unselected page report themselves as not visible.
  for (QTableView* grid : grids_)
    if (grid && grid->isVisible()) {
      grid->setFocus();
      break;
    }
  if (tree_) tree_->setFocus();
}

bool DeleteConfirmDialog::eventFilter(QObject* watched, QEvent* event) {
  // The shares apply to the grid's own width, known once it is laid out.
  if (event->type() == QEvent::Resize) {
    // The widths are reapplied at every resize of a grid, so the columns keep their shares. The
    // event is only observed and still reaches the grid.
    const auto& lists = logic_.Kind().lists;
    for (size_t i = 0; i < grids_.size(); ++i)
      if (grids_[i] == watched) core::SetGridColumnWidths(grids_[i], shares(lists[i].widths));
  }
  return QDialog::eventFilter(watched, event);
}

void AddGridNavigator(QToolBar* bar, QTableView* grid) {
  const QStyle::StandardPixmap icons[] = {QStyle::SP_MediaSkipBackward, QStyle::SP_MediaSeekBackward,
                                          QStyle::SP_MediaSeekForward, QStyle::SP_MediaSkipForward};
  const char* names[] = {"First", "Prior", "Next", "Last"};
  for (int i = 0; i < 4; ++i) {
    QAction* a = bar->addAction(bar->style()->standardIcon(icons[i]), QString());
    a->setObjectName(QStringLiteral("Navigator") + QLatin1String(names[i]));
    // The model and the current row are read at the click, so changes to the list are taken into
    // account. The grid is the connection's context, which ends the connection when the grid is
    // destroyed.
    QObject::connect(a, &QAction::triggered, grid, [grid, i] {
      const int rows = grid->model() ? grid->model()->rowCount() : 0;
      if (rows == 0) return;
      const int now = grid->currentIndex().isValid() ? grid->currentIndex().row() : 0;
      // Steps stop at the ends: with 5 rows, Next on row 4 gives min(4, 5) = 4 and Prior on row 0
      // gives max(0, -1) = 0. Rows are those of the view, so the buttons follow the sorted order.
      const int to = i == 0 ? 0 : i == 1 ? qMax(0, now - 1) : i == 2 ? qMin(rows - 1, now + 1) : rows - 1;
      grid->setCurrentIndex(grid->model()->index(to, 0));
    });
  }
}

bool ShowDeleteConfirmDialog(DeleteConfirmLogic& logic) {
  // The lists of sortament instances show designations.
  std::unique_ptr<catalogue::TSortamentExDesignation> designation;
  for (const DeleteList& list : logic.Kind().lists)
    if (list.designation()) designation = std::make_unique<catalogue::TSortamentExDesignation>();
  // The dialog keeps using the raw pointer, so the builder is declared first and destroyed after
  // it. The pointer is null when no list shows designations.
  DeleteConfirmDialog dialog(logic, designation.get());
  dialog.setWindowModality(Qt::ApplicationModal);
  const uikit::DialogRegistration registered(&dialog);
  return dialog.exec() == QDialog::Accepted;
}

bool DeleteWithConfirmation(DeleteEntry entry, bo::BusinessObject* object) {
  // A null object answers false before a kind is looked up, so nothing is asked.
  if (!object) return false;
  return RunDeleteConfirmation(DeleteKindForEntry(entry, object), object, ShowDeleteConfirmDialog);
}

}  // namespace editors

/*
 * Builds a two-part panel: a filterable list of typo-sizes on the left, and on the right tabs with
 * the current typo-size's instances for one link and its sizes. Control runs downward.
 * SetSortamentMaterial sets the root of the typo-size expression, a new current row sets the
 * variable and root of the instance and size expressions, and reloadInstances keeps the rows that
 * belong to the link. Command states are computed by the free Refresh functions into the shared
 * states_ and pushed to the actions by apply. Direct enabling on focus or click bypasses states_,
 * so it must come after a refresh and lasts only until the next one.
 */
#include "main_window/panels/TypoSizesPanel.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "catalogue/BoldDataModule.h"
#include "catalogue/ClipBoard.h"
#include "catalogue/Designation.h"
#include "catalogue/PropertyValues.h"
#include "catalogue/SavedObject.h"
#include "core/Messages.h"
#include "core/SharedServices.h"
#include "core/Trace.h"
#include "core/widgets/GridHelpers.h"
#include "core/widgets/ValueNumberMark.h"
#include "main_window/panels/ObjectDrag.h"
#include "main_window/panels/ObjectRows.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/Subscription.h"
#include "platform/objsys/views/BoldListModel.h"
#include "platform/objsys/views/Handles.h"
#include "platform/ui/IconTable.h"
#include "platform/ui/Locator.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/EditorsEntries.h"
#include "window_entries/MainWindowEntries.h"

namespace mainwindow {

namespace {

// Shared by every panel of the process: typo-size clicks raised while the
// grids settle after locating an instance must not reset the other panels.
bool clickSuppressed = false;

// Pictures of the instance status: allowed, restricted, forbidden.
QPixmap statusPicture(int status) {
  // Indexed by the status number: 0 is green, 1 amber, 2 red. A new status needs an entry here and
  // a wider range check below.
  static const QColor colours[] = {QColor(0x2e, 0x9d, 0x3a), QColor(0xe0, 0xa8, 0x00),
                                   QColor(0xc8, 0x20, 0x20)};
  // A status outside 0 to 2 gives a null pixmap, so the cell stays blank instead of reading past
  // the colour array.
  if (status < 0 || status > 2) return {};
  QPixmap p(14, 14);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(colours[status].darker(140));
  g.setBrush(colours[status]);
  g.drawEllipse(QRectF(1, 1, 12, 12));
  return p;
}

// Writes both flags without comparing them with the action's present state, so whatever was set
// directly on the action before is overwritten.
void setState(QAction* a, const PanelCommandState& s) {
  a->setVisible(s.visible);
  a->setEnabled(s.enabled);
}

// The caption is shown to the user, while the object name is a fixed identifier. The shortcut is
// limited to the widget holding the action and its children, which lets F4 mean "change the
// instance" in one grid and "edit the typo-sizes" in the other. An action with a key therefore has
// to be added to the right grid, as placeActions does.
QAction* action(QObject* owner, const char* name, const QString& caption, const QKeySequence& key = {}) {
  auto* a = new QAction(caption, owner);
  a->setObjectName(QString::fromLatin1(name));
  if (!key.isEmpty()) {
    a->setShortcut(key);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  }
  return a;
}

// Common set-up for the three grids: read-only, whole-row selection, no row numbers. The last
// column stretches by default; the instance grid turns that off again because its zoom changes the
// column width.
QTableView* grid(const char* name, QWidget* parent) {
  auto* g = new QTableView(parent);
  g->setObjectName(QString::fromLatin1(name));
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->verticalHeader()->hide();
  g->horizontalHeader()->setStretchLastSection(true);
  return g;
}

// First, previous, next, last: the list's navigator.
void addNavigator(QToolBar* bar, QTableView* view, QWidget* focusAfter) {
  struct Step {
    const char* icon;
    const char* hint;
    int which;
  };
  const Step steps[] = {{"go-first", "Первая запись", 0},
                        {"go-previous", "Предыдущая запись", 1},
                        {"go-next", "Следующая запись", 2},
                        {"go-last", "Последняя запись", 3}};
  for (const Step& s : steps) {
    QAction* a = bar->addAction(QIcon::fromTheme(QString::fromLatin1(s.icon)), QString::fromUtf8(s.hint));
    // The view is the connection's context, so the handler goes away with it. The row count is
    // read on each click, since the rows change after the bar is built.
    QObject::connect(a, &QAction::triggered, view, [view, focusAfter, which = s.which] {
      const int n = view->model() ? view->model()->rowCount() : 0;
      if (n == 0) return;
      int row = view->currentIndex().row();
      // Steps stop at the ends instead of wrapping. With 5 rows and row 4 current, next gives
      // min(4, 5) = 4. With no current row the index is -1, so both previous, max(0, -2), and
      // next, min(4, 0), land on row 0.
      row = which == 0 ? 0 : which == 1 ? qMax(0, row - 1) : which == 2 ? qMin(n - 1, row + 1) : n - 1;
      view->setCurrentIndex(view->model()->index(row, 0));
      // Focus matters for the instance grid: its FocusIn, seen in eventFilter, turns the instance
      // commands on again.
      if (focusAfter) focusAfter->setFocus();
    });
  }
}

}  // namespace

namespace {

// Paints the instance grid itself: the designation in column 1, a status picture in the other
// column. One designation object, owned by the panel, is refilled for each cell, so nothing may
// rely on its contents between two paints.
class InstanceDelegate : public QStyledItemDelegate {
 public:
  InstanceDelegate(catalogue::TSortamentExDesignation* designation, QObject* parent)
      : QStyledItemDelegate(parent), designation_(designation) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem o(option);
    initStyleOption(&o, index);
    // Draws only the item's background, including the selection; the content is painted below on
    // top of it.
    o.widget->style()->drawPrimitive(QStyle::PE_PanelItemViewItem, &o, painter, o.widget);
    // The role carries a void pointer, so it must first be cast back to BusinessObject and only
    // then narrowed by dynamic_cast. A row object of another class leaves just the background.
    auto* instance = dynamic_cast<TSortamentEx*>(
        static_cast<bo::BusinessObject*>(index.data(ObjectRowsModel::ObjectRole).value<void*>()));
    if (!instance) return;
    // Paired with the restore after the catch. As exceptions from drawing are caught in between,
    // the pen and other painter settings cannot leak into the next cell.
    painter->save();
    try {
      if (index.column() == 1) {
        // The designation is drawn by custom code, so the highlighted text colour has to be put on
        // the painter by hand for selected rows.
        if (option.state & QStyle::State_Selected) painter->setPen(option.palette.highlightedText().color());
        // The instance and the canvas must both be set before the blocks are built, and the blocks
        // must exist before they are drawn.
        designation_->SetSortamentEx(instance);
        designation_->SetCanvas(painter);
        designation_->BuildBlocks();
        designation_->Draw(option.rect);
      } else {
        const QPixmap p = statusPicture(instance->Get_Status());
        const QRect r = option.rect;
        // Centres the picture, or aligns it to the left edge when the cell is narrower. With the
        // 24 pixel column and the 14 pixel picture, the offset is (24 - 14) / 2 = 5.
        const int dx = p.width() < r.width() ? (r.width() - p.width()) / 2 : 0;
        const int dy = p.height() < r.height() ? (r.height() - p.height()) / 2 : 0;
        painter->drawPixmap(r.left() + dx, r.top() + dy, p);
      }
    } catch (const std::exception&) {
      // a cell that cannot be drawn stays empty
    }
    // The painter is valid only for this call, so the shared designation must not keep it. This
    // line also runs after a drawing error.
    designation_->SetCanvas(nullptr);
    painter->restore();
  }

 private:
  catalogue::TSortamentExDesignation* designation_;
};

}  // namespace

// The set-up order matters: handles first, then the actions, then the widgets that use both, and
// only then the change connections and the first refresh. logic_ stores a reference to the
// session's context, so that context must outlive the panel.
TfrmTypoSizes::TfrmTypoSizes(const catalogue::Session& session, PanelHost* host, QWidget* parent)
    : QFrame(parent),
      session_(session),
      host_(host),
      system_(std::make_unique<boviews::TBoldSystemHandle>()),
      designation_(std::make_unique<catalogue::TSortamentExDesignation>()),
      logic_(*session.context) {
  setObjectName(QStringLiteral("frmTypoSizes"));
  uikit::UseIconTheme();
  system_->SetSystem(session.system, session.mapper);
  link_ = new boviews::TBoldReferenceHandle(this);
  typoSize_ = new boviews::TBoldReferenceHandle(this);
  // The name must match the varTSV used inside kTypoSizeInstances, otherwise the expression cannot
  // find its variable.
  varTSV_ = new boviews::TBoldVariableHandle(QStringLiteral("varTSV"), this);
  variables_ = new boviews::TBoldOclVariables(this);
  variables_->Add(varTSV_);
  typoSizesExpr_ = new boviews::TBoldExpressionHandle(system_.get(), this);
  typoSizesExpr_->SetRoot(link_);
  // Starts with the full list and no filter clause, matching the unchecked ability and filter
  // actions.
  typoSizesExpr_->SetExpression(TypoSizeListExpression(false, {}));
  instancesExpr_ = new boviews::TBoldExpressionHandle(system_.get(), this);
  // The instance and size lists hang on typoSize_ and not on the link. The same typo-size carries
  // instances of other links too, hence the extra filtering in reloadInstances.
  instancesExpr_->SetRoot(typoSize_);
  instancesExpr_->SetVariables(variables_);
  instancesExpr_->SetExpression(kTypoSizeInstances);
  sizesExpr_ = new boviews::TBoldExpressionHandle(system_.get(), this);
  sizesExpr_->SetRoot(typoSize_);
  sizesExpr_->SetExpression(kTypoSizeSizes);
  sizes_ = new boviews::TBoldListHandle(sizesExpr_, this);
  // Actions come before widgets because placeActions and connectWidgets use the action pointers.
  buildActions();
  buildWidgets();
  // A change of what a list read (visibility, categories, new instances)
  // lists again.
  connect(instancesExpr_, &boviews::TBoldHandle::changed, this, [this] {
    reloadInstances();
    RefreshInstanceActions();
  });
  connect(typoSizesExpr_, &boviews::TBoldHandle::changed, this, &TfrmTypoSizes::reloadTypoSizes);
  auto& clip = session_.context->clipBoard();
  // The clipboard calls back into this object through the registered method, so the destructor has
  // to remove exactly the same registration.
  clip.AddClient<&TfrmTypoSizes::clipBoardChanged>(this);
  RefreshInstanceActions();
  RefreshTypoSizeActions();
}

TfrmTypoSizes::~TfrmTypoSizes() {
  // Without this the clipboard would keep a client pointing at a destroyed panel.
  session_.context->clipBoard().RemoveClient<&TfrmTypoSizes::clipBoardChanged>(this);
}

void TfrmTypoSizes::buildActions() {
  ActionSelectSE = action(this, "ActionSelectSE", QStringLiteral("Выбрать"));
  ActionNewSE =
      action(this, "ActionNewSE", QStringLiteral("Создать экземпляр сортамента..."), Qt::Key_Insert);
  ActionUpdateSE =
      action(this, "ActionUpdateSE", QStringLiteral("Изменить экземпляр сортамента..."), Qt::Key_F4);
  ActionDeleteSE =
      action(this, "ActionDeleteSE", QStringLiteral("Удалить экземпляр сортамента"), Qt::Key_Delete);
  ActionInformSE = action(this, "ActionInformSE", QStringLiteral("Подробнее..."), Qt::Key_F3);
  ActionInsertToSelectedSE = action(this, "ActionInsertToSelectedSE", QStringLiteral("Включить в избранное"),
                                    QKeySequence(Qt::SHIFT | Qt::Key_Insert));
  ActionZoomPlus =
      action(this, "ActionZoomPlus", QStringLiteral("Увеличить"), QKeySequence(Qt::ALT | Qt::Key_Up));
  ActionZoomMinus =
      action(this, "ActionZoomMinus", QStringLiteral("Уменьшить"), QKeySequence(Qt::ALT | Qt::Key_Down));
  ActionCopySE =
      action(this, "ActionCopySE", QStringLiteral("Копировать"), QKeySequence(Qt::CTRL | Qt::Key_C));
  ActionPasteSE =
      action(this, "ActionPasteSE", QStringLiteral("Вставить"), QKeySequence(Qt::CTRL | Qt::Key_V));
  ActionAbility = action(this, "ActionAbility", QStringLiteral("Показать применяемость сортамента"));
  ActionAbility->setCheckable(true);
  ActionEdit = action(this, "ActionEdit", QStringLiteral("Редактор типоразмеров..."), Qt::Key_F4);
  ActionLocator =
      action(this, "ActionLocator", QStringLiteral("Показать фильтр"), QKeySequence(Qt::ALT | Qt::Key_F));
  ActionLocator->setCheckable(true);
  ActionSearch =
      action(this, "ActionSearch", QStringLiteral("Применить фильтр"), QKeySequence(Qt::CTRL | Qt::Key_S));
  ActionLocatorBeginFrom = action(this, "ActionLocatorBeginFrom", QStringLiteral("Начинается с..."));
  ActionLocatorContain = action(this, "ActionLocatorContain", QStringLiteral("...содержится..."));
  ActionLocatorFullHit = action(this, "ActionLocatorFullHit", QStringLiteral("Полностью совпадает"));
  ActionLocatorSQLLike = action(this, "ActionLocatorSQLLike", QStringLiteral("SQL Like"));
  auto* methods = new QActionGroup(this);
  // Numbers the four match methods in list order and casts that number to TqvLocatorMethod. The
  // list here, the enumeration and the array in connectWidgets must therefore keep the same order.
  // The lambda copies m, so each action keeps its own number: 0 for "begins from" up to 3 for "SQL
  // Like".
  int m = 0;
  for (QAction* a :
       {ActionLocatorBeginFrom, ActionLocatorContain, ActionLocatorFullHit, ActionLocatorSQLLike}) {
    a->setCheckable(true);
    a->setVisible(false);
    methods->addAction(a);
    // Uses triggered, which a user's choice emits but setChecked does not. That way the
    // methodChanged handler can check the matching action without calling SetMethod again.
    connect(a, &QAction::triggered, this, [this, m] { qvLocator->SetMethod(uikit::TqvLocatorMethod(m)); });
    ++m;
  }
  // The default method of the exclusive group. Checking it here does not emit triggered, so the
  // locator's own method is not touched by this line.
  ActionLocatorContain->setChecked(true);
  ActionSearch->setVisible(false);
  ActionSelectSE->setToolTip(core::FixLineBreaks(QStringLiteral("Выбрать")));
  ActionZoomPlus->setIcon(QIcon::fromTheme(QStringLiteral("zoom-in")));
  ActionZoomMinus->setIcon(QIcon::fromTheme(QStringLiteral("zoom-out")));
  ActionNewSE->setIcon(QIcon::fromTheme(QStringLiteral("document-new")));
  ActionUpdateSE->setIcon(QIcon::fromTheme(QStringLiteral("document-properties")));
  ActionDeleteSE->setIcon(QIcon::fromTheme(QStringLiteral("edit-delete")));
  ActionInformSE->setIcon(QIcon::fromTheme(QStringLiteral("dialog-information")));
  ActionCopySE->setIcon(QIcon::fromTheme(QStringLiteral("edit-copy")));
  ActionPasteSE->setIcon(QIcon::fromTheme(QStringLiteral("edit-paste")));
  ActionLocator->setIcon(QIcon::fromTheme(QStringLiteral("edit-find")));
  ActionInsertToSelectedSE->setIcon(QIcon::fromTheme(QStringLiteral("bookmark-new")));

  connect(ActionSelectSE, &QAction::triggered, this, &TfrmTypoSizes::selectInstance);
  connect(ActionNewSE, &QAction::triggered, this, &TfrmTypoSizes::newInstance);
  connect(ActionUpdateSE, &QAction::triggered, this, &TfrmTypoSizes::updateInstance);
  connect(ActionDeleteSE, &QAction::triggered, this, &TfrmTypoSizes::deleteInstance);
  connect(ActionInformSE, &QAction::triggered, this, &TfrmTypoSizes::informInstance);
  connect(ActionInsertToSelectedSE, &QAction::triggered, this, &TfrmTypoSizes::addToFavourites);
  connect(ActionZoomPlus, &QAction::triggered, this, [this] { zoom(1); });
  connect(ActionZoomMinus, &QAction::triggered, this, [this] { zoom(-1); });
  connect(ActionCopySE, &QAction::triggered, this, &TfrmTypoSizes::copyInstance);
  connect(ActionPasteSE, &QAction::triggered, this, &TfrmTypoSizes::paste);
  connect(ActionAbility, &QAction::triggered, this, &TfrmTypoSizes::abilityToggled);
  connect(ActionEdit, &QAction::triggered, this, &TfrmTypoSizes::editTypoSizes);
  // Being checkable, the action passes its new checked state, so ActionLocator is already checked
  // or unchecked when showLocator runs.
  connect(ActionLocator, &QAction::triggered, this, [this](bool on) { showLocator(on); });
  connect(ActionSearch, &QAction::triggered, this, &TfrmTypoSizes::applyFilter);
}

void TfrmTypoSizes::buildWidgets() {
  auto* box = new QHBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  QWidget* left = buildTypoSizeList();
  QWidget* right = buildInstancePages();
  box->addWidget(left, 1);
  box->addWidget(right, 3);
  // The tool bars are found by object name, so the names given in the two build methods must stay
  // in step with these.
  placeActions(left->findChild<QToolBar*>(QStringLiteral("tbTypoSizes")),
               right->findChild<QToolBar*>(QStringLiteral("tbSortamentEx")));
  // Must follow the building of the lists: the selection models it connects to are created when a
  // model is set on a view.
  connectWidgets();
  ActionZoomMinus->setEnabled(false);
}

// The typo-sizes of the sortament with their tool bar and filter.
QWidget* TfrmTypoSizes::buildTypoSizeList() {
  auto* left = new QWidget(this);
  left->setObjectName(QStringLiteral("pnTypoSizes"));
  auto* lbox = new QVBoxLayout(left);
  lbox->setContentsMargins(0, 0, 0, 0);
  lbox->setSpacing(1);
  auto* tbTypoSizes = new QToolBar(left);
  tbTypoSizes->setObjectName(QStringLiteral("tbTypoSizes"));
  tbTypoSizes->setIconSize(QSize(16, 16));
  qvLocator = new uikit::TqvLocator(left);
  qvLocator->SetAttribute(QStringLiteral("itemValue"));
  // Passes each caption of the locator through the same line-break handling as the panel's own
  // texts.
  qvLocator->SetLocalize([](QString& caption) { caption = core::FixLineBreaks(caption); });
  qvLocator->hide();
  dbgTypoSizes = grid("dbgTypoSizes", left);
  dbgTypoSizes->setSelectionMode(QAbstractItemView::ExtendedSelection);
  dbgTypoSizes->verticalHeader()->setDefaultSectionSize(17);
  typoSizesModel_ = new ObjectRowsModel(
      {QStringLiteral("Типоразмеры")},
      [](bo::BusinessObject* o, int) -> QVariant {
        auto* t = dynamic_cast<TTypoSizeValue*>(o);
        // An object of another class shows as empty text; the cast result is checked before use.
        return t ? t->Get_ItemValue() : QString();
      },
      this);
  dbgTypoSizes->setModel(typoSizesModel_);
  lbox->addWidget(tbTypoSizes);
  lbox->addWidget(qvLocator);
  lbox->addWidget(dbgTypoSizes, 1);
  return left;
}

// The pages of the current typo-size: its instances of the link, its sizes.
QWidget* TfrmTypoSizes::buildInstancePages() {
  pcSortamentEx = new QTabWidget(this);
  pcSortamentEx->setObjectName(QStringLiteral("pcSortamentEx"));
  // Created without a parent because addTab below hands it to the tab widget, which then owns it.
  // The same holds for the sizes page.
  auto* tsSortamentEx = new QWidget;
  tsSortamentEx->setObjectName(QStringLiteral("tsSortamentEx"));
  auto* ibox = new QVBoxLayout(tsSortamentEx);
  ibox->setContentsMargins(0, 0, 0, 0);
  ibox->setSpacing(1);
  auto* tbSortamentEx = new QToolBar(tsSortamentEx);
  tbSortamentEx->setObjectName(QStringLiteral("tbSortamentEx"));
  tbSortamentEx->setIconSize(QSize(16, 16));
  dbgSortamentEx = grid("dbgSortamentEx", tsSortamentEx);
  dbgSortamentEx->horizontalHeader()->hide();
  dbgSortamentEx->setSelectionMode(QAbstractItemView::SingleSelection);
  dbgSortamentEx->setDragEnabled(true);
  dbgSortamentEx->setDragDropMode(QAbstractItemView::DragOnly);
  // No text function is given, since InstanceDelegate paints both columns from the row's object.
  instancesModel_ = new ObjectRowsModel({QString(), QString()}, {}, this);
  dbgSortamentEx->setModel(instancesModel_);
  dbgSortamentEx->setItemDelegate(new InstanceDelegate(designation_.get(), this));
  dbgSortamentEx->verticalHeader()->setDefaultSectionSize(rowHeight_);
  // Undoes the stretching set by grid(): zoom reads and sets the width of column 1, which a
  // stretched last section would override.
  dbgSortamentEx->horizontalHeader()->setStretchLastSection(false);
  dbgSortamentEx->setColumnWidth(0, 24);
  dbgSortamentEx->setColumnWidth(1, 400);
  ibox->addWidget(tbSortamentEx);
  ibox->addWidget(dbgSortamentEx, 1);
  auto* tsSizes = new QWidget;
  tsSizes->setObjectName(QStringLiteral("tsSizes"));
  auto* sbox = new QVBoxLayout(tsSizes);
  sbox->setContentsMargins(0, 0, 0, 0);
  dbgSizes = grid("dbgSizes", tsSizes);
  dbgSizes->verticalHeader()->setDefaultSectionSize(17);
  sizesModel_ =
      new boviews::TBoldListModel(sizes_,
                                  {{QStringLiteral("Размер"), QStringLiteral("definedSizeDef.name")},
                                   {QStringLiteral("Значение"), QStringLiteral("format")},
                                   {QStringLiteral("Ед.изм."), QStringLiteral("mUnitDesignation")}},
                                  this);
  // The grid shows the marking model wrapped around sizesModel_, with column 1, the value, as the
  // checked one. unitClick passes grid row numbers straight to sizesModel_, so the wrapper must
  // keep rows in the same order.
  dbgSizes->setModel(new core::ValueNumberMarks(
      sizesModel_, 1, [this](int row) { return catalogue::ValueNumberProblem(sizesModel_->objectAt(row)); },
      this));
  sbox->addWidget(dbgSizes);
  pcSortamentEx->addTab(tsSortamentEx, QStringLiteral("Сортамент"));
  pcSortamentEx->addTab(tsSizes, QStringLiteral("Размеры"));
  return pcSortamentEx;
}

// The tool bars and pop-up menus: the instance commands on the instance
// grid, the typo-size commands on the typo-size grid.
void TfrmTypoSizes::placeActions(QToolBar* typoSizeBar, QToolBar* instanceBar) {
  typoSizeBar->addAction(ActionLocator);
  typoSizeBar->addAction(ActionSearch);
  typoSizeBar->addAction(ActionPasteSE);
  addNavigator(typoSizeBar, dbgTypoSizes, nullptr);
  for (QAction* a : {ActionSelectSE, ActionNewSE, ActionUpdateSE, ActionDeleteSE, ActionInformSE,
                     ActionCopySE, ActionInsertToSelectedSE, ActionZoomPlus, ActionZoomMinus})
    instanceBar->addAction(a);
  addNavigator(instanceBar, dbgSortamentEx, dbgSortamentEx);
  // Adding the actions to the grid as well does two jobs: it gives the shortcuts their scope and
  // fills the context menu, which ActionsContextMenu builds from the widget's own action list in
  // this order.
  for (QAction* a : {ActionSelectSE, ActionNewSE, ActionUpdateSE, ActionDeleteSE, ActionInformSE,
                     ActionInsertToSelectedSE, ActionZoomPlus, ActionZoomMinus, ActionCopySE})
    dbgSortamentEx->addAction(a);
  for (QAction* a :
       {ActionPasteSE, ActionAbility, ActionEdit, ActionLocator, ActionSearch, ActionLocatorBeginFrom,
        ActionLocatorContain, ActionLocatorFullHit, ActionLocatorSQLLike})
    dbgTypoSizes->addAction(a);
  dbgSortamentEx->setContextMenuPolicy(Qt::ActionsContextMenu);
  dbgTypoSizes->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void TfrmTypoSizes::connectWidgets() {
  // Selection by keyboard, navigator or code comes through currentRowChanged and reloads the
  // instances. The clicked signal below it covers the mouse only and also informs the host.
  connect(dbgTypoSizes->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { typoSizeChanged(); });
  connect(dbgTypoSizes, &QTableView::clicked, this, [this] { typoSizeClick(); });
  connect(dbgSortamentEx->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { RefreshInstanceActions(); });
  connect(dbgSortamentEx, &QTableView::clicked, this, [this] { instanceClick(); });
  // Opens the editor for changing when that is allowed, otherwise the read-only details. Testing
  // isEnabled keeps the double click in line with the command states.
  connect(dbgSortamentEx, &QTableView::doubleClicked, this, [this] {
    if (ActionUpdateSE->isEnabled())
      ActionUpdateSE->trigger();
    else if (ActionInformSE->isEnabled())
      ActionInformSE->trigger();
  });
  connect(qvLocator, &uikit::TqvLocator::search, this, &TfrmTypoSizes::applyFilter);
  connect(qvLocator, &uikit::TqvLocator::valueChanged, this,
          [this] { ActionSearch->setEnabled(!qvLocator->Value().isEmpty() && ActionLocator->isChecked()); });
  connect(qvLocator, &uikit::TqvLocator::methodChanged, this, [this] {
    // Indexed by the method's number, so it must list the actions in the order used in
    // buildActions.
    QAction* m[] = {ActionLocatorBeginFrom, ActionLocatorContain, ActionLocatorFullHit, ActionLocatorSQLLike};
    m[qvLocator->Method()]->setChecked(true);
  });
  for (QWidget* w : {static_cast<QWidget*>(dbgSortamentEx), static_cast<QWidget*>(dbgTypoSizes),
                     static_cast<QWidget*>(qvLocator)})
    w->installEventFilter(this);
  // Mouse events of an item view arrive at its viewport, while focus, show and resize are watched
  // on the view itself. This is why the sizes grid and the instance grid each have two filters.
  dbgSizes->viewport()->installEventFilter(this);
  // The sizes share their widths 1 : 1 : 0.5 whenever the page is shown or resized.
  dbgSizes->installEventFilter(this);
  connect(pcSortamentEx, &QTabWidget::currentChanged, this, [this] {
    core::DistributeColumnWidths(dbgSizes, {1, 1, 0.5});
  });
  dbgSortamentEx->viewport()->installEventFilter(this);
}

// Ties the commands to the focused list. It watches without consuming events, except when
// DragObjectReference reports that it handled one on the instance grid.
bool TfrmTypoSizes::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  if (watched == dbgSortamentEx && (type == QEvent::FocusIn || type == QEvent::FocusOut)) {
    // Switches the commands as a block first. On gaining focus the refresh then corrects them to
    // what the current instance allows; on losing it they simply stay off.
    setInstanceCommands(type == QEvent::FocusIn);
    if (type == QEvent::FocusIn) RefreshInstanceActions();
  } else if ((watched == dbgTypoSizes || watched == qvLocator) &&
             (type == QEvent::FocusIn || type == QEvent::FocusOut)) {
    if (type == QEvent::FocusIn) {
      RefreshTypoSizeActions();
    } else {
      // Changes the actions but not states_, so the next apply restores whatever was last computed
      // for them.
      ActionPasteSE->setEnabled(false);
      ActionEdit->setEnabled(false);
      ActionLocator->setEnabled(false);
    }
  } else if (watched == dbgSizes && (type == QEvent::Resize || type == QEvent::Show)) {
    core::DistributeColumnWidths(dbgSizes, {1, 1, 0.5});
  } else if (watched == dbgSizes->viewport() && type == QEvent::MouseButtonDblClick) {
    unitClick(static_cast<QMouseEvent*>(event)->position().toPoint());
  } else if (watched == dbgSortamentEx->viewport() &&
             DragObjectReference(dbgSortamentEx, event, CurrentInstance())) {
    return true;
  }
  return QFrame::eventFilter(watched, event);
}

void TfrmTypoSizes::showEvent(QShowEvent* event) {
  QFrame::showEvent(event);
  if (abilityOnShow_) {
    // Cleared before triggering so that the request runs once, on the first show. trigger() flips
    // the check mark and goes through abilityToggled, just as a click would.
    abilityOnShow_ = false;
    ActionAbility->trigger();
  }
  core::DistributeColumnWidths(dbgSizes, {1, 1, 0.5});
}

// Switches the panel to another link, or to none when null. The handle and logic_ each hold the
// link and must be set together, before the lists are reloaded and the commands refreshed. Setting
// the same link again does nothing, so the current rows are kept.
void TfrmTypoSizes::SetSortamentMaterial(bo::BusinessObject* link) {
  if (link == link_->Value()) return;
  link_->SetValue(link);
  logic_.SetLink(link);
  // A change of the link's visibility refreshes both command sets.
  linkWatch_ = std::make_unique<bo::FunctionSubscriber<std::function<void()>>>([this] {
    // Waits for the event loop, so the refresh runs after the model change has been completed and
    // not in the middle of it. With the panel as context, a pending call is dropped if the panel
    // is destroyed first.
    QTimer::singleShot(0, this, [this] {
      try {
        RefreshInstanceActions();
        RefreshTypoSizeActions();
      } catch (const std::exception& e) {
        // The commands stay as they were until the next refresh.
        core::Trace(QStringLiteral("Typo-size commands not refreshed: ") + QString::fromUtf8(e.what()));
      }
    });
  });
  // A null link, or one of another class, leaves the new watcher without a subscription.
  if (auto* l = dynamic_cast<TSortamentMaterial*>(link))
    linkWatch_->subscribeMember(l, TCategoryObject::kVisible);
  reloadTypoSizes();
  RefreshInstanceActions();
  RefreshTypoSizeActions();
}

bo::BusinessObject* TfrmTypoSizes::SortamentMaterial() const { return link_->Value(); }

void TfrmTypoSizes::SetSelectionTable(const TSelectionTable* table) {
  // Keeps the pointer and copies nothing, so the table must stay alive while it is set. Null means
  // no selection table, which also changes what typoSizeClick and InstanceReference do.
  selection_ = table;
  RefreshInstanceActions();
}

bool TfrmTypoSizes::Ability() const { return ActionAbility->isChecked(); }

bo::BusinessObject* TfrmTypoSizes::CurrentTypoSize() const {
  const QModelIndex i = dbgTypoSizes->currentIndex();
  return i.isValid() ? typoSizesModel_->objectAt(i.row()) : nullptr;
}

// An exception while reading the row counts as "no current instance", so callers need to test only
// for null.
bo::BusinessObject* TfrmTypoSizes::CurrentInstance() const {
  try {
    const QModelIndex i = dbgSortamentEx->currentIndex();
    return i.isValid() ? instancesModel_->objectAt(i.row()) : nullptr;
  } catch (const std::exception&) {
    return nullptr;
  }
}

std::vector<bo::BusinessObject*> TfrmTypoSizes::TypoSizes() const { return typoSizesModel_->rows(); }

void TfrmTypoSizes::reloadTypoSizes() {
  // Taken before the rows are replaced, because afterwards the current index may be gone or point
  // at another object. Only the pointer is compared in rowOf.
  bo::BusinessObject* keep = CurrentTypoSize();
  std::vector<bo::BusinessObject*> rows;
  for (bo::BusinessObject* o : typoSizesExpr_->Objects())
    if (o && !o->isDeleted()) rows.push_back(o);
  typoSizesModel_->setRows(std::move(rows));
  const int row = typoSizesModel_->rowOf(keep);
  if (row >= 0 && dbgTypoSizes->currentIndex().row() != row)
    dbgTypoSizes->setCurrentIndex(typoSizesModel_->index(row, 0));
  // Called even when the current row did not move, since the instances must follow the new list.
  // If setCurrentIndex above did change the row, the signal has already run it once; repeating it
  // gives the same result.
  typoSizeChanged();
}

std::vector<bo::BusinessObject*> TfrmTypoSizes::Instances() const { return instancesModel_->rows(); }

int TfrmTypoSizes::DesignationWidth() const { return dbgSortamentEx->columnWidth(1); }

void TfrmTypoSizes::typoSizeChanged() {
  // Falls back to the first row when nothing is current. This raises currentRowChanged and so
  // re-enters this method; the nested call finds a valid index, and the outer one then continues
  // with the same row.
  if (!dbgTypoSizes->currentIndex().isValid() && typoSizesModel_->rowCount() > 0)
    dbgTypoSizes->setCurrentIndex(typoSizesModel_->index(0, 0));
  bo::BusinessObject* ts = CurrentTypoSize();
  // The variable and the root both feed the instance expression, so both must hold the new
  // typo-size before reloadInstances reads it. With an empty list both receive null.
  varTSV_->SetValue(bo::ocl::Element::fromObject(ts));
  typoSize_->SetValue(ts);
  reloadInstances();
  RefreshInstanceActions();
}

void TfrmTypoSizes::reloadInstances() {
  // Only the instances of the link shown: the typo-size has those of every
  // material of the sortament.
  std::vector<bo::BusinessObject*> rows;
  bo::BusinessObject* link = link_->Value();
  // Without a link or a typo-size the expression is not evaluated and the list becomes empty.
  if (link && typoSize_->Value()) {
    for (bo::BusinessObject* o : instancesExpr_->Objects()) {
      auto* instance = dynamic_cast<TSortamentEx*>(o);
      if (instance && instance->Get_sortamentMaterial() == link) rows.push_back(o);
    }
  }
  // Must be read before setRows, for the same reason as in reloadTypoSizes. If the instance is no
  // longer listed, no row is selected here.
  bo::BusinessObject* keep = CurrentInstance();
  instancesModel_->setRows(std::move(rows));
  const auto& now = instancesModel_->rows();
  const auto it = std::find(now.begin(), now.end(), keep);
  if (it != now.end()) dbgSortamentEx->setCurrentIndex(instancesModel_->index(int(it - now.begin()), 1));
}

// Gathers a snapshot of the panel for RefreshInstanceCommands, which lets the rules work without
// widgets. Anything that changes one of these values should be followed by RefreshInstanceActions.
InstanceRefreshInput TfrmTypoSizes::instanceInput() const {
  InstanceRefreshInput in;
  in.callback = bool(callback_);
  in.acceptedClasses = session_.context->selectableClasses();
  in.instanceCurrent = CurrentInstance() != nullptr;
  in.editing = editing_;
  in.linkCurrent = link_->Value() != nullptr;
  in.typoSizeCurrent = CurrentTypoSize() != nullptr;
  in.selectionTable = selection_ != nullptr;
  in.rowHeight = rowHeight_;
  in.minRowHeight = minRowHeight_;
  return in;
}

TypoSizeRefreshInput TfrmTypoSizes::typoSizeInput() const { return logic_.TypoSizeInput(editing_); }

// Pushes the whole of states_, including the half the caller did not recompute. It therefore ends
// any temporary enabling or disabling made directly on the actions.
void TfrmTypoSizes::apply(const TypoSizeCommandStates& s) {
  setState(ActionSelectSE, s.select);
  setState(ActionNewSE, s.newSE);
  setState(ActionUpdateSE, s.updateSE);
  setState(ActionDeleteSE, s.deleteSE);
  setState(ActionInformSE, s.inform);
  setState(ActionInsertToSelectedSE, s.favourites);
  setState(ActionZoomPlus, s.zoomPlus);
  setState(ActionZoomMinus, s.zoomMinus);
  setState(ActionCopySE, s.copy);
  setState(ActionPasteSE, s.paste);
  setState(ActionAbility, s.ability);
  setState(ActionEdit, s.edit);
  // Sets only whether the filter command is enabled; its visibility flag is not applied, unlike
  // for the commands above.
  ActionLocator->setEnabled(s.locator.enabled);
  ActionSelectSE->setIcon(s.select.enabled ? uikit::ImageIcon(uikit::ImageList::Actions, 73) : QIcon());
  ActionSelectSE->setToolTip(s.select.enabled ? core::FixLineBreaks(QStringLiteral("Выбрать")) : QString());
  // Its menu entry shows only when it can be used.
  ActionSelectSE->setVisible(s.select.enabled);
}

// Recomputes the instance commands within the shared states_ and leaves it to apply to show them.
// Code that wants to override single actions has to do so after this call.
void TfrmTypoSizes::RefreshInstanceActions() {
  RefreshInstanceCommands(instanceInput(), states_);
  apply(states_);
}

void TfrmTypoSizes::RefreshTypoSizeActions() {
  RefreshTypoSizeCommands(typoSizeInput(), states_);
  apply(states_);
}

void TfrmTypoSizes::SetEditable(bool on) {
  // Set before the inputs are collected, because instanceInput and typoSizeInput both read
  // editing_.
  editing_ = on;
  ApplyEditable(on, instanceInput(), typoSizeInput(), states_);
  apply(states_);
}

void TfrmTypoSizes::SetSelectCallback(SelectCallback callback) {
  callback_ = std::move(callback);
  RefreshInstanceActions();
}

// Acts on the actions directly and leaves states_ alone. Select and new are not in the list, so
// they keep the state given by the last refresh.
void TfrmTypoSizes::setInstanceCommands(bool enabled) {
  for (QAction* a : {ActionUpdateSE, ActionDeleteSE, ActionCopySE, ActionInformSE, ActionInsertToSelectedSE,
                     ActionZoomPlus, ActionZoomMinus})
    a->setEnabled(enabled);
}

void TfrmTypoSizes::typoSizeClick() {
  // Set for a short time by LocateSortamentEx, possibly in another panel, because the flag is
  // shared by the process.
  if (clickSuppressed) return;
  if (selection_) {
    if (host_) host_->ShowPanelObject(link_->Value());
  }
  RefreshInstanceActions();
  // After a click on a typo-size the instance commands go off. It has to follow the refresh, which
  // would otherwise turn them on again.
  setInstanceCommands(false);
}

void TfrmTypoSizes::instanceClick() {
  if (bo::BusinessObject* instance = CurrentInstance()) {
    if (host_) host_->ShowPanelObject(instance);
  }
  RefreshInstanceActions();
}

void TfrmTypoSizes::LocateTypoSize(bo::BusinessObject* typoSize) {
  const int row = typoSizesModel_->rowOf(typoSize);
  // An unlisted typo-size leaves the current row as it is, but the click handling below still
  // runs.
  if (row >= 0) dbgTypoSizes->setCurrentIndex(typoSizesModel_->index(row, 0));
  typoSizeClick();
}

bool TfrmTypoSizes::LocateSortamentEx(bo::BusinessObject* instance) {
  // setChecked does not emit triggered, so showLocator is called explicitly. Closing the filter
  // first matters: a filtered list might not contain the instance's typo-size.
  ActionLocator->setChecked(false);
  showLocator(false);
  try {
    auto* se = dynamic_cast<TSortamentEx*>(instance);
    if (!se) return false;
    // Making the typo-size current refills instancesModel_ through the currentRowChanged signal
    // before this call returns, which is why the instance can be searched for straight afterwards.
    // If the typo-size is not listed, the instance is normally not found either and the result is
    // false.
    LocateTypoSize(se->Get_typoSizeValue());
    const auto& rows = instancesModel_->rows();
    const auto it = std::find(rows.begin(), rows.end(), instance);
    if (it == rows.end()) return false;
    dbgSortamentEx->setCurrentIndex(instancesModel_->index(int(it - rows.begin()), 1));
    RefreshInstanceActions();
    // Comes after the refresh on purpose, since typoSizeClick and apply may have left the commands
    // off.
    setInstanceCommands(true);
    pcSortamentEx->setCurrentIndex(0);
    dbgSortamentEx->setFocus();
    clickSuppressed = true;
    // Ends the suppression after 200 ms. The timer has no context object, so the shared flag is
    // cleared even if this panel is destroyed in the meantime.
    QTimer::singleShot(200, [] { clickSuppressed = false; });
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void TfrmTypoSizes::SetInstanceFont(const QFont& font) {
  core::ApplyGridFont(dbgSortamentEx, font, 2.2);
  // The row height resulting from the new font becomes both the current and the smallest height,
  // so a font change resets the vertical zoom. Zooming out is then impossible until the user zooms
  // in.
  rowHeight_ = minRowHeight_ = dbgSortamentEx->verticalHeader()->defaultSectionSize();
  ActionZoomPlus->setEnabled(CurrentInstance() != nullptr);
  ActionZoomMinus->setEnabled(false);
}

void TfrmTypoSizes::SetTypoSizeFont(const QFont& font) { core::ApplyGridFont(dbgTypoSizes, font, 1); }

void TfrmTypoSizes::SetSizeFont(const QFont& font) { core::ApplyGridFont(dbgSizes, font, 1); }

void TfrmTypoSizes::SetAbility(bool on) {
  // Does not emit triggered, so abilityToggled does not run; the expression is set here instead.
  // Unlike that method, this one leaves focus and the host alone.
  ActionAbility->setChecked(on);
  typoSizesExpr_->SetExpression(
      TypoSizeListExpression(on, ActionLocator->isChecked() ? qvLocator->Expression() : QString()));
  reloadTypoSizes();
}

void TfrmTypoSizes::abilityToggled() {
  typoSizesExpr_->SetExpression(
      TypoSizeListExpression(Ability(), ActionLocator->isChecked() ? qvLocator->Expression() : QString()));
  reloadTypoSizes();
  // Repeats the click handling for the row that is current after the reload, so the host is told
  // about the link when a selection table is set.
  LocateTypoSize(CurrentTypoSize());
  try {
    dbgTypoSizes->setFocus();
  } catch (const std::exception& e) {
    // The focus change refreshes the commands; a failure there leaves it to the refresh below.
    core::Trace(QStringLiteral("Typo-size list not focused: ") + QString::fromUtf8(e.what()));
  }
  RefreshTypoSizeActions();
  // Last, because both the focus change and the refresh before it can enable the instance
  // commands.
  setInstanceCommands(false);
}

void TfrmTypoSizes::showLocator(bool on) {
  qvLocator->setVisible(on);
  for (QAction* a : {ActionSearch, ActionLocatorBeginFrom, ActionLocatorContain, ActionLocatorFullHit,
                     ActionLocatorSQLLike})
    a->setVisible(on);
  ActionSearch->setEnabled(on && !qvLocator->Value().isEmpty());
  if (!on) {
    // Emptying the value and applying the filter restores the unfiltered list; merely hiding the
    // locator would leave the old clause in the expression.
    qvLocator->SetValue(QString());
    applyFilter();
  }
  core::DistributeColumnWidths(dbgTypoSizes, {1});
}

void TfrmTypoSizes::applyFilter() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // isVisibleTo asks whether the locator would show if the panel did, so the filter also works
  // while the panel itself is hidden. When the locator is closed and its action unchecked, the
  // clause is empty and the whole list returns.
  const QString clause =
      qvLocator->isVisibleTo(this) || ActionLocator->isChecked() ? qvLocator->Expression() : QString();
  typoSizesExpr_->SetExpression(TypoSizeListExpression(Ability(), clause));
  reloadTypoSizes();
  QApplication::restoreOverrideCursor();
  RefreshInstanceActions();
}

// Changes the row height and the designation column together. Height never steps down once it is
// at the minimum, while width can shrink to 0. For instance, with a minimum of 30 and a height
// step of 5, two steps up give 40, two down return to 30, and a third down only narrows the
// column.
void TfrmTypoSizes::zoom(int step) {
  const int width = dbgSortamentEx->columnWidth(1);
  if (step > 0) {
    rowHeight_ += zoomHeight_;
    dbgSortamentEx->setColumnWidth(1, width + zoomWidth_);
  } else {
    if (rowHeight_ > minRowHeight_) rowHeight_ -= zoomHeight_;
    if (width > 0) dbgSortamentEx->setColumnWidth(1, qMax(0, width - zoomWidth_));
  }
  dbgSortamentEx->verticalHeader()->setDefaultSectionSize(rowHeight_);
  // The zoom commands depend on the row height and its minimum, so their states are computed again
  // after each step.
  RefreshInstanceActions();
}

void TfrmTypoSizes::newInstance() {
  const bool made = logic_.NewInstance(CurrentTypoSize());
  RefreshInstanceActions();
  // A refusal keeps the command off until the next refresh. It must follow RefreshInstanceActions,
  // which would overwrite it.
  if (!made) ActionNewSE->setEnabled(false);
}

void TfrmTypoSizes::updateInstance() {
  bo::BusinessObject* instance = CurrentInstance();
  if (!instance) return;
  TypoSizesLogic::EditInstance(instance, int(core::EditChange));
  // Returns the focus to the grid after the editor call, so that FocusIn brings the instance
  // commands back.
  dbgSortamentEx->setFocus();
}

void TfrmTypoSizes::informInstance() {
  bo::BusinessObject* instance = CurrentInstance();
  if (!instance) return;
  TypoSizesLogic::EditInstance(instance, int(core::EditInfo));
  dbgSortamentEx->setFocus();
}

void TfrmTypoSizes::deleteInstance() {
  // Nothing is reloaded unless the instance was really deleted, for example when the user declines
  // the confirmation.
  if (!logic_.DeleteInstance(CurrentInstance())) return;
  reloadInstances();
  RefreshInstanceActions();
}

std::unique_ptr<catalogue::TSavedObject> TfrmTypoSizes::InstanceReference() const {
  bo::BusinessObject* instance = CurrentInstance();
  // A reference exists only while the instance page is in front; on the sizes page the result is
  // null even if an instance is current there.
  if (!instance || pcSortamentEx->currentIndex() != 0) return nullptr;
  // A negative treeKind_ means no tree kind is set, and the materials tree is used.
  int kind = treeKind_ < 0 ? KindMaterial : treeKind_;
  const TSelectionEntry* entry = selection_ && kind < KindCount ? &(*selection_)[size_t(kind)] : nullptr;
  auto reference = std::make_unique<catalogue::TSavedObject>(instance);
  // Takes kind by reference and may change it when the tree lacks an object the path needs. Kind
  // must therefore be stored after this call, or path and kind could disagree.
  reference->Objects = InstanceReferencePath(kind, instance, entry);
  reference->Kind = kind;
  return reference;
}

void TfrmTypoSizes::addToFavourites() {
  auto reference = InstanceReference();
  if (!reference) return;
  uikit::windowOpener().call(kAddToFavourites, session_, reference->GetReference());
}

void TfrmTypoSizes::copyInstance() { logic_.CopyInstance(CurrentInstance()); }

int TfrmTypoSizes::PasteInstances() {
  if (!logic_.Link()) return 0;
  std::vector<int> order;
  for (const QModelIndex& i : dbgTypoSizes->selectionModel()->selectedRows()) order.push_back(i.row());
  // The selection model gives rows in selection order, so they are sorted to paste from top to
  // bottom. Rows picked as 5, 2, 3 are handled as 2, 3, 5.
  std::sort(order.begin(), order.end());
  std::vector<bo::BusinessObject*> typoSizes;
  for (int r : order) typoSizes.push_back(typoSizesModel_->objectAt(r));
  const int copied = logic_.PasteInstances(typoSizes);
  // Shows the new copies at once if the current typo-size received any.
  reloadInstances();
  return copied;
}

void TfrmTypoSizes::paste() {
  if (link_->Value()) PasteInstances();
}

void TfrmTypoSizes::editTypoSizes() { logic_.EditTypoSizes(); }

void TfrmTypoSizes::selectInstance() {
  // Checks the command's state as well as the callback, so a call from elsewhere cannot select an
  // instance the rules do not accept.
  if (!callback_ || !ActionSelectSE->isEnabled()) return;
  bo::BusinessObject* instance = CurrentInstance();
  // The reference is newly made and handed over to the callback. It is null while the sizes page
  // is in front, although the instance may be set.
  callback_(InstanceReference(), instance);
}

void TfrmTypoSizes::unitClick(const QPoint& position) {
  const QModelIndex cell = dbgSizes->indexAt(position);
  // Only the unit column, number 2, reacts; a double click elsewhere falls through without effect.
  if (!cell.isValid() || cell.column() != 2) return;
  // Finds the measured entity of a row. It serves the clicked row here and is also handed to the
  // popup, which can ask about other rows with it.
  auto entityOf = [this](int row) -> QString {
    try {
      return TypoSizesLogic::UnitEntity(sizesModel_->objectAt(row));
    } catch (const std::exception&) {
      return {};  // a size whose definition cannot be read has no unit to bind
    }
  };
  const QString entity = entityOf(cell.row());
  auto open = uikit::windowOpener().get(editors::kPopupUnitSelect);
  // Gives up quietly when no unit popup is registered or the size has no entity to bind a unit to.
  if (!open || entity.isEmpty()) return;
  open(
      dbgSizes->viewport()->mapToGlobal(position), dbgSizes,
      [entity](const QString& unitID) { TypoSizesLogic::BindUnit(entity, unitID); }, 2, entityOf);
}

TfrmTypoSizes* CreateTypoSizesPanel(const catalogue::Session& session, PanelHost* host, QWidget* parent) {
  auto* panel = new TfrmTypoSizes(session, host, parent);
  // Puts the editing commands into a defined read-only state from the start; the owner turns
  // editing on with SetEditable(true).
  panel->SetEditable(false);
  return panel;
}

}  // namespace mainwindow

/*
 * Runs a modal window that lists the instances of a chosen sortament, with an optional panel for
 * giving them categories. Decisions sit in SortamentExAllLogic; the form pushes the sortament,
 * category and selection into it and reads back which actions are enabled, visible or checked.
 * Rows flow from the reference and variable handles through an expression and a list handle into a
 * list model, and a proxy adds colours and marks. Open binds a session and creates the logic, and
 * Release unbinds both, so slots test logic_ before they act. Handles announce changes through
 * posted events, which is why rebinding is followed by a flush before rows are read.
 */
#include "editors/sortamentexall/SortamentExAllDialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "admin_windows/AccessTabLogic.h"
#include "core/Messages.h"
#include "core/widgets/GridHelpers.h"
#include "core/widgets/Help.h"
#include "editors/base/CloseLogic.h"
#include "editors/base/EditorDialog.h"
#include "model/MaterialClasses_classes.h"
#include "platform/base/Error.h"
#include "platform/objsys/views/BoldListModel.h"
#include "platform/objsys/views/BoldTreeModel.h"
#include "platform/objsys/views/Handles.h"
#include "platform/ui/DialogList.h"
#include "platform/ui/IconTable.h"
#include "platform/ui/MenuTools.h"
#include "platform/ui/WindowOpener.h"

namespace editors {

namespace {

// These three numbers must match the order of the columns given to the list model in buildGrid, as
// the proxy colours cells by them.
constexpr int kNameColumn = 0;
constexpr int kCodeColumn = 1;
constexpr int kCodifierColumn = 2;
// Long enough to gather a mouse press and its release into one refresh of the actions.
constexpr int kTimerMs = 100;
constexpr int kPanelWidth = 210;
// One share per column, in column order. The name gets 4 parts of 6.2, a little under two thirds.
const QList<double> kShares{4, 1, 1.2};

// The marker of the indicator column: a small filled triangle, as a
// current-row pointer reads in a grid's margin.
QIcon markerPicture() {
  // Painted at the first call rather than at program start, because a QPixmap needs the running
  // application object. Later calls share the same icon.
  static const QIcon icon = [] {
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1f, 0x6f, 0xc0));
    painter.drawEllipse(QRectF(2, 2, 8, 8));
    return QIcon(pixmap);
  }();
  return icon;
}

QLineEdit* readOnlyField(QWidget* parent, const QString& name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setReadOnly(true);
  // A click still gives focus, so the text can be selected and copied, but the Tab key passes the
  // field by.
  edit->setFocusPolicy(Qt::ClickFocus);
  return edit;
}

}  // namespace

// The grid's rows as the list model gives them, with the code columns red
// where the logic says so and the indicator column (the vertical header)
// marking the rows that hold the selected category.
class SortamentExGridModel : public QIdentityProxyModel {
 public:
  // The source is kept with its own type as well, because instanceAt needs objectAt, which the
  // generic model interface does not offer.
  SortamentExGridModel(boviews::TBoldListModel* source, QObject* parent)
      : QIdentityProxyModel(parent), source_(source) {
    setSourceModel(source);
  }
  // The logic is borrowed, not owned. Release sets it to null before destroying the logic, since a
  // paint may still ask for data afterwards.
  void setLogic(SortamentExAllLogic* logic) { logic_ = logic; }
  TSortamentEx* instanceAt(int row) const {
    // An identity proxy keeps the row numbers, so a proxy row can be used on the source directly.
    // A row out of range or an object of another class gives null.
    return row >= 0 && row < rowCount() ? dynamic_cast<TSortamentEx*>(source_->objectAt(row)) : nullptr;
  }
  void repaintMarks() {
    // Marks depend on the logic, not on the source model, so the view must be told by hand. Five
    // rows announce sections 0 to 4; an empty grid would announce 0 to -1, hence the test.
    if (rowCount() > 0) emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
  }

  // Only the text colour of the two code columns is decided here. Other roles and columns, and
  // codes that are not red, pass through to the source.
  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::ForegroundRole && logic_ &&
        (index.column() == kCodeColumn || index.column() == kCodifierColumn)) {
      try {
        if (SortamentExAllLogic::codeRed(instanceAt(index.row()))) return QColor(Qt::red);
      } catch (const std::exception&) {
        // A code that cannot be read is drawn as the text says.
      }
    }
    return QIdentityProxyModel::data(index, role);
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Vertical) return QIdentityProxyModel::headerData(section, orientation, role);
    // The mark appears only while the category panel is open, as it tells about the category
    // selected there.
    if (role == Qt::DecorationRole && logic_ && logic_->categoryPanel()) {
      try {
        if (logic_->marked(instanceAt(section))) return markerPicture();
      } catch (const std::exception&) {
        // An unreadable row is simply not marked.
      }
    }
    // The empty text keeps row numbers out of the narrow indicator column.
    return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
  }

 private:
  boviews::TBoldListModel* source_;
  SortamentExAllLogic* logic_ = nullptr;
};

// The order of the steps matters. The layout must exist before buildTop adds to it, the actions
// before the tool bar looks them up, the system handle before the expressions built on it, and the
// views with their models before their selection models are connected. No session is bound yet;
// Open does that.
TfrmSortamentExAll::TfrmSortamentExAll(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmSortamentExAll"));
  setWindowTitle(QStringLiteral("Экземпляры сортаментов"));
  setProperty("helpContext", kHelpSortamentExAll);
  setMinimumSize(480, 320);
  auto* layout = new QVBoxLayout(this);
  system_ = new boviews::TBoldSystemHandle(this);
  buildActions();
  buildTop();
  splitter_ = new QSplitter(Qt::Horizontal, this);
  splitter_->setObjectName(QStringLiteral("Splitter"));
  layout->addWidget(splitter_, 1);
  buildGrid(splitter_);
  buildCategories(splitter_);
  buildButtons();
  connectCommands();
  connectCategoryCommands();
  timer_ = new QTimer(this);
  timer_->setSingleShot(true);
  timer_->setInterval(kTimerMs);
  connect(timer_, &QTimer::timeout, this, &TfrmSortamentExAll::UpdateActions);
  resize(820, 480);
}

// The handles and models are children of the form and die later, in the base destructor, so
// release can still use them here.
TfrmSortamentExAll::~TfrmSortamentExAll() { release(); }

// Each action is filed under its name, and the rest of the form finds it through action(name). A
// name changed here must be changed in those lookups too. The shortcut works anywhere in this
// window.
QAction* TfrmSortamentExAll::makeAction(const char* name, const QString& text, const QKeySequence& key,
                                        const char* icon) {
  QAction* a = uikit::MakeAction(this, name, text, key, icon, Qt::WindowShortcut);
  actions_.insert(QLatin1String(name), a);
  return a;
}

void TfrmSortamentExAll::buildActions() {
  makeAction("ActionCodification", QStringLiteral("Кодификатор..."), QKeySequence(Qt::Key_F2),
             "accessories-dictionary-symbolic");
  makeAction("ActionCategory", QStringLiteral("Категории..."), QKeySequence(), "security-low-symbolic")
      ->setCheckable(true);
  makeAction("ActionAssign", QStringLiteral("Назначить категорию"), QKeySequence(Qt::CTRL | Qt::Key_Insert),
             "list-add-symbolic");
  makeAction("ActionReassign", QStringLiteral("Удалить связь с категорией"),
             QKeySequence(Qt::CTRL | Qt::Key_Delete), "list-remove-symbolic");
  makeAction("ActionOnlyAssigned", QStringLiteral("Показать только назначенные"), QKeySequence(),
             "emblem-ok-symbolic")
      ->setCheckable(true);
  makeAction("ActionOnlyNotAssigned", QStringLiteral("Показать только неназначенные"), QKeySequence(),
             "window-close-symbolic")
      ->setCheckable(true);
  makeAction("ActionViewSE", QStringLiteral("Подробнее..."), QKeySequence(Qt::Key_F3),
             "document-properties-symbolic");
  makeAction("ActionUpdate", QStringLiteral("Изменить..."), QKeySequence(Qt::Key_F4),
             "document-edit-symbolic");
  makeAction("ActionDelete", QStringLiteral("Удалить"), QKeySequence(Qt::Key_Delete), "edit-delete-symbolic");
  makeAction("ActionShowObject", QStringLiteral("Показать объект в справочнике"),
             QKeySequence(Qt::ALT | Qt::Key_F), "go-jump-symbolic");
  makeAction("ActionFirst", QStringLiteral("Первая запись"), QKeySequence(), "go-first-symbolic");
  makeAction("ActionPrior", QStringLiteral("Предыдущая запись"), QKeySequence(), "go-previous-symbolic");
  makeAction("ActionNext", QStringLiteral("Следующая запись"), QKeySequence(), "go-next-symbolic");
  makeAction("ActionLast", QStringLiteral("Последняя запись"), QKeySequence(), "go-last-symbolic");
}

// The sortament combo, the count and the tool bar.
void TfrmSortamentExAll::buildTop() {
  auto* top = new QWidget(this);
  top->setObjectName(QStringLiteral("pnTop"));
  auto* row = new QHBoxLayout(top);
  row->setContentsMargins(0, 0, 0, 0);
  auto* label = new QLabel(QStringLiteral("Наименование сортамента"), top);
  bcbSortament_ = new QComboBox(top);
  bcbSortament_->setObjectName(QStringLiteral("bcbSortament"));
  bcbSortament_->setMaxVisibleItems(16);
  bcbSortament_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  bcbSortament_->setMinimumContentsLength(20);
  label->setBuddy(bcbSortament_);
  auto* countLabel = new QLabel(QStringLiteral("Количество"), top);
  edCount_ = readOnlyField(top, QStringLiteral("pnCount"));
  edCount_->setMaximumWidth(80);
  edCount_->setAlignment(Qt::AlignRight);
  row->addWidget(label);
  row->addWidget(bcbSortament_, 1);
  row->addWidget(countLabel);
  row->addWidget(edCount_);
  layout()->addWidget(top);
  auto* bar = new QToolBar(this);
  bar->setObjectName(QStringLiteral("ToolBar"));
  bar->setIconSize(QSize(16, 16));
  for (const char* name : {"ActionFirst", "ActionPrior", "ActionNext", "ActionLast"})
    bar->addAction(action(name));
  bar->addSeparator();
  for (const char* name :
       {"ActionCodification", "ActionCategory", "ActionAssign", "ActionReassign", "ActionOnlyAssigned",
        "ActionOnlyNotAssigned", "ActionViewSE", "ActionUpdate", "ActionDelete", "ActionShowObject"})
    bar->addAction(action(name));
  layout()->addWidget(bar);
  // activated fires only on the user's own choice, so filling the box from code does not rebind
  // the list.
  connect(bcbSortament_, &QComboBox::activated, this, &TfrmSortamentExAll::chooseSortament);
}

// Builds the chain that feeds the grid: the sortament reference is the root, the category variable
// is a parameter, the expression yields the instances, and the list handle and model turn them
// into rows. The view sees them through the proxy.
void TfrmSortamentExAll::buildGrid(QSplitter* splitter) {
  auto* panel = new QWidget(splitter);
  panel->setObjectName(QStringLiteral("pnGrid"));
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  sortamentRef_ = new boviews::TBoldReferenceHandle(this);
  categoryVar_ =
      new boviews::TBoldVariableHandle(QLatin1String(SortamentExAllLogic::categoryVariable()), this);
  variables_ = new boviews::TBoldOclVariables(this);
  variables_->Add(categoryVar_);
  instances_ = new boviews::TBoldExpressionHandle(system_, this);
  instances_->SetRoot(sortamentRef_);
  instances_->SetVariables(variables_);
  // Stays off until relist has a sortament to evaluate from.
  instances_->SetEnabled(false);
  list_ = new boviews::TBoldListHandle(instances_, this);
  listModel_ = new boviews::TBoldListModel(
      list_,
      {{QStringLiteral("Обозначение"), QStringLiteral("name")},
       {QStringLiteral("Код"), QStringLiteral("code")},
       {QStringLiteral("Код по кодификатору"), QStringLiteral("codificationCode")}},
      this);
  gridModel_ = new SortamentExGridModel(listModel_, this);
  bgSortamentEx_ = new QTableView(panel);
  bgSortamentEx_->setObjectName(QStringLiteral("bgSortamentEx"));
  // Setting a model gives the view a new selection model, so connections to the selection have to
  // be made after this line.
  bgSortamentEx_->setModel(gridModel_);
  bgSortamentEx_->setSelectionBehavior(QAbstractItemView::SelectRows);
  bgSortamentEx_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  bgSortamentEx_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  bgSortamentEx_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  bgSortamentEx_->verticalHeader()->setDefaultSectionSize(bgSortamentEx_->fontMetrics().height() + 6);
  bgSortamentEx_->verticalHeader()->setFixedWidth(18);
  // onCategory shows this header together with the category panel.
  bgSortamentEx_->verticalHeader()->hide();
  bgSortamentEx_->setContextMenuPolicy(Qt::CustomContextMenu);
  // Two filters, because a scroll area gets its mouse events on the viewport while its own resize
  // arrives at the view.
  bgSortamentEx_->installEventFilter(this);
  bgSortamentEx_->viewport()->installEventFilter(this);
  column->addWidget(bgSortamentEx_, 1);
  auto* fields = new QWidget(panel);
  auto* form = new QHBoxLayout(fields);
  form->setContentsMargins(0, 0, 0, 0);
  edMaterial_ = readOnlyField(fields, QStringLiteral("edMaterial"));
  edTypoSize_ = readOnlyField(fields, QStringLiteral("edTypoSize"));
  form->addWidget(new QLabel(QStringLiteral("Материал"), fields));
  form->addWidget(edMaterial_, 3);
  form->addWidget(new QLabel(QStringLiteral("Типоразмер"), fields));
  form->addWidget(edTypoSize_, 1);
  column->addWidget(fields);
  splitter->addWidget(panel);
}

void TfrmSortamentExAll::buildCategories(QSplitter* splitter) {
  pnCategory_ = new QWidget(splitter);
  pnCategory_->setObjectName(QStringLiteral("pnCategory"));
  auto* column = new QVBoxLayout(pnCategory_);
  column->setContentsMargins(0, 0, 0, 0);
  tvCategories_ = new QTreeView(pnCategory_);
  tvCategories_->setObjectName(QStringLiteral("tvCategories"));
  tvCategories_->setHeaderHidden(true);
  tvCategories_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tvCategories_->setContextMenuPolicy(Qt::CustomContextMenu);
  column->addWidget(tvCategories_);
  rootsExpression_ = new boviews::TBoldExpressionHandle(system_, this);
  rootsExpression_->SetExpression(admin::AccessTabLogic::rootsExpression());
  // No catalogue is bound yet; bindSession switches the roots on.
  rootsExpression_->SetEnabled(false);
  roots_ = new boviews::TBoldListHandle(rootsExpression_, this);
  boviews::TreeDescription tree;
  // A group lists its subgroups first and then its categories, each by name. Subgroups appear only
  // when they have parts, categories only when enabled. Categories are the last level and have no
  // children.
  tree.levels = {{QStringLiteral("AdmCategoryGroup"),
                  QStringLiteral("name"),
                  {QStringLiteral("parts->select(oclIsKindOf(AdmNode)).oclAsType(AdmCategoryGroup)"
                                  "->select(parts->notEmpty)->orderby(name)"),
                   QStringLiteral("parts->select(oclIsKindOf(AdmLeaf)).oclAsType(AdmCategory)"
                                  "->select(enabled)->orderby(name)")},
                  {}},
                 {QStringLiteral("AdmCategory"), QStringLiteral("name"), {}, {}}};
  tree.image = [](bo::BusinessObject* o, bool expanded, bool selected) {
    if (dynamic_cast<TAdmCategory*>(o)) return uikit::ImageIcon(uikit::ImageList::Tree, 22);
    // Groups use pictures 0 to 3: expanded adds 2 and selected adds 1, so an expanded, unselected
    // group takes 2 and an expanded, selected one takes 3.
    return uikit::ImageIcon(uikit::ImageList::Tree, (expanded ? 2 : 0) + (selected ? 1 : 0));
  };
  categoriesModel_ = new boviews::TBoldTreeModel(roots_, std::move(tree), this);
  tvCategories_->setModel(categoriesModel_);
  splitter->addWidget(pnCategory_);
  // When the window grows, the grid is favoured three to one over the category tree.
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 1);
  pnCategory_->hide();
  connect(tvCategories_, &QTreeView::expanded, this, [this](const QModelIndex& i) {
    // The tree model keeps its own record of open nodes to choose the group picture, so the view
    // has to report expanding and collapsing and repaint.
    categoriesModel_->setExpanded(i, true);
    tvCategories_->viewport()->update();
  });
  connect(tvCategories_, &QTreeView::collapsed, this, [this](const QModelIndex& i) {
    categoriesModel_->setExpanded(i, false);
    tvCategories_->viewport()->update();
  });
}

void TfrmSortamentExAll::buildButtons() {
  const EditorButtons buttons = AddEditorButtons(this, static_cast<QBoxLayout*>(layout()));
  btnOK_ = buttons.ok;
  btnExit_ = buttons.exit;
  btnHelp_ = buttons.help;
  // OK and exit give up their default roles so that Enter pressed in the grid does not close the
  // window.
  btnOK_->setDefault(false);
  btnOK_->setAutoDefault(false);
  btnExit_->setAutoDefault(false);
  connect(btnOK_, &QPushButton::clicked, this, [this] {
    // The flag is set before done, because done runs the closing logic, and that has to know
    // whether this is an OK.
    if (logic_) logic_->ok();
    done(QDialog::Accepted);
  });
  // The logic gets no OK on this way, so closing here counts as leaving without one.
  connect(btnExit_, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
  connect(btnHelp_, &QPushButton::clicked, this, [] { core::ShowHelpContext(kHelpSortamentExAll); });
}

void TfrmSortamentExAll::connectCommands() {
  connect(action("ActionCodification"), &QAction::triggered, this, [this] {
    if (!logic_) return;
    logic_->codifier();
    afterEditor();
  });
  connect(action("ActionUpdate"), &QAction::triggered, this, [this] {
    if (!logic_) return;
    logic_->update();
    afterEditor();
  });
  connect(action("ActionViewSE"), &QAction::triggered, this, [this] {
    if (!logic_) return;
    logic_->view();
    afterEditor();
  });
  connect(action("ActionDelete"), &QAction::triggered, this, &TfrmSortamentExAll::onDelete);
  connect(action("ActionShowObject"), &QAction::triggered, this, &TfrmSortamentExAll::onShowObject);
  connect(action("ActionCategory"), &QAction::toggled, this, &TfrmSortamentExAll::onCategory);
  // Moves the current row and stays inside the list. With no current row the index is -1, so
  // "previous" asks for -2 and "next" for 0, and both land on the first row. On the last of 10
  // rows "next" asks for 10 and stays at 9.
  auto step = [this](int to) {
    const int rows = gridModel_->rowCount();
    if (rows == 0) return;
    const int at = std::clamp(to, 0, rows - 1);
    bgSortamentEx_->setCurrentIndex(gridModel_->index(at, 0));
    syncSelection();
  };
  connect(action("ActionFirst"), &QAction::triggered, this, [step] { step(0); });
  connect(action("ActionPrior"), &QAction::triggered, this,
          [this, step] { step(bgSortamentEx_->currentIndex().row() - 1); });
  connect(action("ActionNext"), &QAction::triggered, this,
          [this, step] { step(bgSortamentEx_->currentIndex().row() + 1); });
  connect(action("ActionLast"), &QAction::triggered, this,
          [this, step] { step(gridModel_->rowCount() - 1); });
  // Both signals are needed: the current row can move without a change of selection, and the
  // selection can change while the current row stays.
  connect(bgSortamentEx_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TfrmSortamentExAll::syncSelection);
  connect(bgSortamentEx_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          &TfrmSortamentExAll::syncSelection);
  // Editing is preferred and viewing is the fallback. Going through the actions keeps the double
  // click under the same rules as the menu and the keys.
  connect(bgSortamentEx_, &QTableView::doubleClicked, this, [this] {
    if (action("ActionUpdate")->isEnabled() && action("ActionUpdate")->isVisible())
      action("ActionUpdate")->trigger();
    else if (action("ActionViewSE")->isEnabled() && action("ActionViewSE")->isVisible())
      action("ActionViewSE")->trigger();
  });
  connect(bgSortamentEx_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(this);
    menu.addActions({action("ActionCodification"), action("ActionCategory")});
    menu.addSeparator();
    menu.addActions(
        {action("ActionViewSE"), action("ActionUpdate"), action("ActionDelete"), action("ActionShowObject")});
    menu.exec(bgSortamentEx_->viewport()->mapToGlobal(at));
  });
  // The list follows the catalogue (deletions, visibility): count and states.
  connect(list_, &boviews::TBoldHandle::changed, this, [this] {
    // The models must take the new rows first, since syncSelection reads objects by row number.
    flushModels();
    showCount();
    syncSelection();
  });
}

void TfrmSortamentExAll::connectCategoryCommands() {
  connect(action("ActionAssign"), &QAction::triggered, this, &TfrmSortamentExAll::onAssign);
  connect(action("ActionReassign"), &QAction::triggered, this, &TfrmSortamentExAll::onRemove);
  // Connected to triggered, not toggled: UpdateActions sets the check marks from code, and toggled
  // would call onFilter again from there.
  connect(action("ActionOnlyAssigned"), &QAction::triggered, this, [this] { onFilter(true); });
  connect(action("ActionOnlyNotAssigned"), &QAction::triggered, this, [this] { onFilter(false); });
  connect(tvCategories_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &TfrmSortamentExAll::onCategoryNode);
  connect(tvCategories_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(this);
    menu.addActions({action("ActionAssign"), action("ActionReassign"), action("ActionOnlyAssigned"),
                     action("ActionOnlyNotAssigned")});
    menu.exec(tvCategories_->viewport()->mapToGlobal(at));
  });
}

// Opens, runs and releases in one call. The registration lasts only as long as the modal run, so
// the form is off the dialog list before its objects are let go.
void TfrmSortamentExAll::Show(const catalogue::Session& session, TSortament* sortament) {
  Open(session, sortament);
  {
    uikit::DialogRegistration registration(this);
    exec();
  }
  Release();
}

void TfrmSortamentExAll::Open(const catalogue::Session& session, TSortament* sortament) {
  // The logic lives from here to Release, and its presence is also how ShowSortamentExAll sees
  // that the form is in use.
  logic_ = std::make_unique<SortamentExAllLogic>(session);
  gridModel_->setLogic(logic_.get());
  logic_->show();
  btnOK_->setVisible(logic_->editing());
  btnExit_->setText(logic_->exitCaption());
  // The system has to be bound before the sortaments are filled in, because that step evaluates
  // the list.
  bindSession();
  fillSortaments(sortament);
  {
    // The signal is blocked and onCategory called directly, because toggled would stay silent if
    // the action was already unchecked, and the panel must be reset in either case.
    const QSignalBlocker block(action("ActionCategory"));
    action("ActionCategory")->setChecked(false);
  }
  onCategory(false);
  for (const char* name : {"ActionOnlyAssigned", "ActionOnlyNotAssigned"}) action(name)->setChecked(false);
}

void TfrmSortamentExAll::Release() { release(); }

// Takes the form back to its unbound state. It can run twice, as Show calls it and the destructor
// calls it again; the second time there is no logic to close and the handles are simply cleared
// once more.
void TfrmSortamentExAll::release() {
  timer_->stop();
  // Not closed by the window (a picture taken, a form torn down): the level goes back.
  if (logic_ && isVisible()) {
    try {
      logic_->close();
    } catch (const veltrano::Error&) {
      // Nothing was OK'd here; a rollback raises nothing worth a box now.
    }
    hide();
  }
  // The proxy lets go of the logic before it is destroyed below, as the grid may repaint in
  // between.
  if (gridModel_) gridModel_->setLogic(nullptr);
  // The expressions are switched off before their inputs are cleared, so none is evaluated with
  // half of its inputs gone.
  instances_->SetEnabled(false);
  rootsExpression_->SetEnabled(false);
  sortamentRef_->SetValue(nullptr);
  categoryVar_->SetValue({});
  system_->SetSystem(nullptr);
  // The views let go of this catalogue's objects while they still live.
  flushHandles();
  sortaments_.clear();
  logic_.reset();
}

// The views take a handle's news at once rather than after its queued notice.
void TfrmSortamentExAll::flushHandles() {
  QCoreApplication::sendPostedEvents(rootsExpression_, QEvent::MetaCall);
  QCoreApplication::sendPostedEvents(instances_, QEvent::MetaCall);
  flushModels();
}

// The models apply the rows they were told of, so no view reads a row gone.
void TfrmSortamentExAll::flushModels() {
  QCoreApplication::sendPostedEvents(listModel_, QEvent::MetaCall);
  QCoreApplication::sendPostedEvents(categoriesModel_, QEvent::MetaCall);
}

// Points the handles at the session of the current logic. The flush lets the tree have its roots
// before the first level is expanded; otherwise there would be nothing to open.
void TfrmSortamentExAll::bindSession() {
  const catalogue::Session& s = logic_->session();
  system_->SetSystem(s.system, s.mapper);
  instances_->SetExpression(logic_->listExpression());
  rootsExpression_->SetEnabled(true);
  flushHandles();
  tvCategories_->expandToDepth(0);
}

// The combo box and sortaments_ are filled in the same order, so an index in one is an index in
// the other. A preselected sortament that is missing from the list, or null, leaves the box empty
// and the list off.
void TfrmSortamentExAll::fillSortaments(TSortament* preselect) {
  sortaments_ = logic_->sortaments();
  const QSignalBlocker block(bcbSortament_);
  bcbSortament_->clear();
  for (TSortament* s : sortaments_) bcbSortament_->addItem(s->Get_DisplayName());
  const auto at = std::find(sortaments_.begin(), sortaments_.end(), preselect);
  if (preselect && at != sortaments_.end()) {
    bcbSortament_->setCurrentIndex(int(at - sortaments_.begin()));
    logic_->setSortament(preselect);
  } else {
    bcbSortament_->setCurrentIndex(-1);
    logic_->setSortament(nullptr);
  }
  relist();
}

void TfrmSortamentExAll::chooseSortament(int index) {
  if (!logic_) return;
  // An index outside the list clears the sortament, which makes relist switch the expression off.
  logic_->setSortament(index >= 0 && index < int(sortaments_.size()) ? sortaments_[size_t(index)] : nullptr);
  relist();
  // The first row becomes current, so the fields and actions have an instance to work on straight
  // away.
  if (gridModel_->rowCount() > 0) bgSortamentEx_->setCurrentIndex(gridModel_->index(0, 0));
  bgSortamentEx_->setFocus(Qt::OtherFocusReason);
  syncSelection();
}

// The list bound anew: the sortament, the filter and its category.
void TfrmSortamentExAll::relist() {
  sortamentRef_->SetValue(logic_->sortament());
  categoryVar_->SetValue(bo::ocl::Element::fromObject(logic_->category()));
  instances_->SetExpression(logic_->listExpression());
  instances_->SetEnabled(logic_->sortament() != nullptr);
  flushHandles();
  showCount();
}

void TfrmSortamentExAll::showCount() { edCount_->setText(QString::number(list_->Count())); }

// Tells the logic what is selected: the current row as the single instance, and the selected rows
// as the set. Both are read anew each time, so nothing of an older list lingers. The text fields
// and actions then follow from it.
void TfrmSortamentExAll::syncSelection() {
  if (!logic_) return;
  std::vector<TSortamentEx*> selected;
  for (const QModelIndex& i : bgSortamentEx_->selectionModel()->selectedRows())
    if (TSortamentEx* s = gridModel_->instanceAt(i.row())) selected.push_back(s);
  const QModelIndex current = bgSortamentEx_->currentIndex();
  TSortamentEx* instance = current.isValid() ? gridModel_->instanceAt(current.row()) : nullptr;
  // A row may outlive its object for a moment after a deletion, so a deleted instance counts as no
  // current one.
  if (instance && instance->isDeleted()) instance = nullptr;
  logic_->select(instance, std::move(selected));
  try {
    edMaterial_->setText(SortamentExAllLogic::materialText(instance));
    edTypoSize_->setText(SortamentExAllLogic::typoSizeText(instance));
  } catch (const std::exception&) {
    // Both fields are cleared, so a failure on the second cannot leave a material beside another
    // instance's typo-size.
    edMaterial_->clear();
    edTypoSize_->clear();
  }
  UpdateActions();
}

// Copies the logic's answers onto the actions and changes nothing in the logic, so it may be
// called at any time between Open and Release.
void TfrmSortamentExAll::UpdateActions() {
  if (!logic_) return;
  const SortamentExAllLogic& l = *logic_;
  action("ActionDelete")->setEnabled(l.deleteEnabled());
  action("ActionCodification")->setEnabled(l.codificationEnabled());
  action("ActionUpdate")->setEnabled(l.updateEnabled());
  // An open panel keeps its action enabled even when the logic would refuse to open it, so that it
  // can still be closed.
  action("ActionCategory")->setEnabled(l.categoryEnabled() || action("ActionCategory")->isChecked());
  action("ActionShowObject")->setEnabled(l.showObjectEnabled());
  action("ActionDelete")->setVisible(l.deleteVisible());
  action("ActionCategory")->setVisible(l.categoryVisible());
  action("ActionUpdate")->setVisible(l.updateVisible());
  action("ActionViewSE")->setVisible(l.viewVisible());
  action("ActionViewSE")->setEnabled(l.viewEnabled());
  const bool panel = l.categoryPanel();
  for (const char* name : {"ActionAssign", "ActionReassign", "ActionOnlyAssigned", "ActionOnlyNotAssigned"})
    action(name)->setVisible(panel);
  action("ActionAssign")->setEnabled(l.assignEnabled());
  action("ActionReassign")->setEnabled(l.reassignEnabled());
  action("ActionOnlyAssigned")->setEnabled(l.filtersEnabled());
  action("ActionOnlyNotAssigned")->setEnabled(l.filtersEnabled());
  // Qt has already flipped the clicked action by itself. Setting both from the logic makes its
  // state the one that counts, whatever the click did.
  action("ActionOnlyAssigned")->setChecked(l.onlyAssigned());
  action("ActionOnlyNotAssigned")->setChecked(l.onlyNotAssigned());
  repaintGrid();
}

void TfrmSortamentExAll::repaintGrid() {
  // Header and cells are refreshed separately, as repainting the viewport does not touch the
  // header with the marks.
  gridModel_->repaintMarks();
  bgSortamentEx_->viewport()->update();
}

void TfrmSortamentExAll::onCategory(bool on) {
  if (!logic_) return;
  logic_->setCategoryPanel(on);
  pnCategory_->setVisible(on);
  // The panel opens wide enough for the category names.
  if (on) splitter_->setSizes({std::max(1, splitter_->width() - kPanelWidth), kPanelWidth});
  bgSortamentEx_->verticalHeader()->setVisible(on);
  if (on) tvCategories_->expandToDepth(0);
  // The indicator column has just appeared or gone, which changes the room left for the others.
  columnWidths();
  UpdateActions();
}

void TfrmSortamentExAll::onCategoryNode() {
  if (!logic_) return;
  // A group node is not a category, so the cast gives null, and the logic is told that no category
  // is selected.
  auto* category = dynamic_cast<TAdmCategory*>(categoriesModel_->objectAt(tvCategories_->currentIndex()));
  // The list is bound anew only when the logic answers that it must be; otherwise just the marks
  // and actions change.
  if (logic_->selectCategory(category)) relist();
  UpdateActions();
}

void TfrmSortamentExAll::onDelete() {
  // A false answer means there is nothing to refresh, and the grid keeps its place.
  if (!logic_ || !logic_->deleteSelected()) return;
  // The list drops the rows once the deletion is complete.
  flushHandles();
  showCount();
  syncSelection();
}

void TfrmSortamentExAll::onAssign() {
  if (!logic_) return;
  // The callback repaints the marks and starts the timer, so the actions are brought up to date
  // shortly after as well as at the end of this method.
  logic_->assign([this] {
    repaintGrid();
    startTimer();
  });
  UpdateActions();
}

void TfrmSortamentExAll::onRemove() {
  if (!logic_) return;
  logic_->remove([this] {
    repaintGrid();
    startTimer();
  });
  UpdateActions();
}

void TfrmSortamentExAll::onFilter(bool assigned) {
  if (!logic_) return;
  if (assigned)
    logic_->toggleOnlyAssigned();
  else
    logic_->toggleOnlyNotAssigned();
  // A filter changes which rows exist, so the list is rebuilt before the selection is read from
  // it.
  relist();
  syncSelection();
}

void TfrmSortamentExAll::onShowObject() {
  if (!logic_) return;
  // Stays false when the search fails with an error, so the message is shown and the window
  // remains open.
  bool found = false;
  try {
    found = logic_->showObject();
  } catch (const veltrano::Error& e) {
    core::ShowError(e.message());
  }
  // The window leaves the way the exit button does, without an OK.
  if (found) done(QDialog::Rejected);
}

void TfrmSortamentExAll::afterEditor() {
  // The editor may have changed the instance or removed it, so the focus goes back to the grid and
  // the selection is read again.
  bgSortamentEx_->setFocus(Qt::OtherFocusReason);
  syncSelection();
}

void TfrmSortamentExAll::columnWidths() { core::SetGridColumnWidths(bgSortamentEx_, kShares); }

// Starting a running timer restarts it, so a burst of calls ends in one update. A press at 0 ms
// and a release at 80 ms give a single refresh at about 180 ms.
void TfrmSortamentExAll::startTimer() { timer_->start(); }

void TfrmSortamentExAll::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The grid gets its real width only once the window is laid out for showing, so the columns are
  // divided again here.
  columnWidths();
  bgSortamentEx_->setFocus(Qt::OtherFocusReason);
  syncSelection();
}

void TfrmSortamentExAll::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  columnWidths();
}

bool TfrmSortamentExAll::eventFilter(QObject* watched, QEvent* event) {
  // Moving the splitter resizes the grid but not the dialog, so resizeEvent alone would miss it.
  if (watched == bgSortamentEx_ && event->type() == QEvent::Resize) columnWidths();
  if (watched == bgSortamentEx_->viewport() &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease))
    startTimer();
  // The filter only watches: the event goes on to the view, which still selects rows and opens its
  // menu.
  return QDialog::eventFilter(watched, event);
}

// The one gate for closing: both buttons, the Escape key and the window's own box come through
// here. When CloseLogic answers false, the base method is not called and the modal run goes on.
void TfrmSortamentExAll::done(int result) {
  if (logic_ && !CloseLogic(*logic_)) return;
  QDialog::done(result);
}

// Makes the form at the first call and hands the same one out afterwards. QPointer turns null if
// the form is destroyed, so a later call would make a new one instead of using a dead pointer.
TfrmSortamentExAll& SortamentExAllForm() {
  static QPointer<TfrmSortamentExAll> form;
  if (!form) {
    form = new TfrmSortamentExAll;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, form, [f = form.data()] { f->deleteLater(); });
  }
  return *form;
}

void ShowSortamentExAll(const catalogue::Session& session, TSortament* sortament) {
  TfrmSortamentExAll& form = SortamentExAllForm();
  // Opened again from inside itself (an editor's details): a form of its own.
  if (form.logic()) {
    TfrmSortamentExAll nested;
    nested.Show(session, sortament);
    return;
  }
  form.Show(session, sortament);
}

}  // namespace editors

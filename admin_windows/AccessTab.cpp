/*
 * Shows the access categories of an object in a tree and, for a tree group, its members in a
 * second one. The widget holds no rules itself: selections go to AccessTabLogic, which answers the
 * command states, the marks and the tree descriptions. Commands change the logic, then applyFilter
 * gives the models new descriptions and refresh updates the actions. Outside group mode the member
 * tree and its model stay null, and the code tests for that.
 */
#include "admin_windows/AccessTab.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QProgressBar>
#include <QSplitter>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include "catalogue/BoldDataModule.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/views/BoldTreeModel.h"
#include "platform/objsys/views/Handles.h"
#include "platform/ui/MenuTools.h"

namespace admin {

namespace {

// The context menu policy is custom so that both trees can open the one popup shared with the tool
// bar; names cannot be edited in place.
QTreeView* makeTree(QWidget* parent, const char* name) {
  auto* tree = new QTreeView(parent);
  tree->setObjectName(QString::fromLatin1(name));
  tree->setHeaderHidden(true);
  tree->setContextMenuPolicy(Qt::CustomContextMenu);
  tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  return tree;
}

QIcon folder(bool expanded) {
  return QIcon::fromTheme(expanded ? QStringLiteral("folder-open") : QStringLiteral("folder"));
}
QIcon assignedPicture() { return QIcon::fromTheme(QStringLiteral("emblem-ok-symbolic")); }
QIcon categoryPicture() { return QIcon::fromTheme(QStringLiteral("security-low-symbolic")); }

}  // namespace

// The order of the steps matters. The actions must exist before the bars are made from them,
// buildMembers uses the system handle that buildCategories creates, and both models start with an
// empty description that applyFilter fills. refresh comes last, when everything it reads is there.
TfrmCategory::TfrmCategory(TCategoryObject* object, bool editable, QWidget* parent)
    : QWidget(parent), logic_(object, editable) {
  setObjectName(QStringLiteral("frmCategory"));
  setWindowTitle(QStringLiteral("Категории объектов"));
  buildActions();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The tool bar and the popup are made from the same actions, so a state set in refresh shows in
  // both.
  const uikit::CommandBars bars = uikit::MakeCommandBars(
      this, {actionCollapse_, actionAssign_, actionReassign_, actionOnlyAssigned_, actionOnlyNotAssigned_});
  toolBar_ = bars.toolBar;
  popup_ = bars.popup;
  layout->addWidget(toolBar_);
  splitter_ = new QSplitter(Qt::Horizontal, this);
  splitter_->setObjectName(QStringLiteral("Splitter"));
  layout->addWidget(splitter_, 1);
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("ProgressBar"));
  progress_->hide();
  layout->addWidget(progress_);
  buildCategories(catalogue::SessionOf(object));
  buildMembers(object);
  applyFilter();
  connectCommands();
  refresh();
}

void TfrmCategory::buildActions() {
  actionCollapse_ = uikit::MakeAction(this, "ActionCollapse", QStringLiteral("Свернуть дерево"),
                                      QKeySequence(Qt::Key_F5), "view-restore-symbolic");
  actionAssign_ = uikit::MakeAction(this, "ActionAssignCategory", QStringLiteral("Назначить категорию"),
                                    QKeySequence(Qt::CTRL | Qt::Key_Insert), "list-add-symbolic");
  actionReassign_ =
      uikit::MakeAction(this, "ActionReassignCategory", QStringLiteral("Удалить связь с категорией"),
                        QKeySequence(Qt::CTRL | Qt::Key_Delete), "list-remove-symbolic");
  actionOnlyAssigned_ =
      uikit::MakeAction(this, "ActionOnlyAssigned", QStringLiteral("Показать только назначенные"),
                        QKeySequence(), "emblem-ok-symbolic");
  actionOnlyNotAssigned_ =
      uikit::MakeAction(this, "ActionOnlyNotAssigned", QStringLiteral("Показать только неназначенные"),
                        QKeySequence(), "window-close-symbolic");
  actionOnlyAssigned_->setCheckable(true);
  actionOnlyNotAssigned_->setCheckable(true);
  // Disabled from the start, as no category is selected yet; refresh decides from then on.
  actionAssign_->setEnabled(false);
  actionReassign_->setEnabled(false);
}

// The categories tree on the left.
void TfrmCategory::buildCategories(const catalogue::Session& session) {
  pnAdmin_ = new QWidget(splitter_);
  pnAdmin_->setObjectName(QStringLiteral("pnAdmin"));
  auto* admin = new QVBoxLayout(pnAdmin_);
  admin->setContentsMargins(0, 0, 0, 0);
  tvCategories_ = makeTree(pnAdmin_, "tvCategories");
  admin->addWidget(tvCategories_);
  splitter_->addWidget(pnAdmin_);
  // This handle carries the session's object system and mapper; the expressions of both trees are
  // built on it.
  system_ = new boviews::TBoldSystemHandle(this);
  system_->SetSystem(session.system, session.mapper);
  // The chain runs from system to expression to list to model: the expression finds the root
  // objects, and the model below shows them.
  rootsExpression_ = new boviews::TBoldExpressionHandle(system_, this);
  rootsExpression_->SetExpression(AccessTabLogic::rootsExpression());
  roots_ = new boviews::TBoldListHandle(rootsExpression_, this);
  categoriesModel_ = new boviews::TBoldTreeModel(roots_, {}, this);
  tvCategories_->setModel(categoriesModel_);
}

// The group's members on the right, in group mode only.
void TfrmCategory::buildMembers(TCategoryObject* object) {
  pnMembers_ = new QWidget(splitter_);
  pnMembers_->setObjectName(QStringLiteral("pnMembers"));
  splitter_->addWidget(pnMembers_);
  // Leaving here keeps tvMembers_ and membersModel_ null, which later methods read as the sign
  // that there is no member tree.
  if (!logic_.groupMode()) {
    // Outside group mode the categories fill the tab.
    pnMembers_->hide();
    return;
  }
  auto* members = new QVBoxLayout(pnMembers_);
  members->setContentsMargins(0, 0, 0, 0);
  tvMembers_ = makeTree(pnMembers_, "tvMembers");
  tvMembers_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  members->addWidget(tvMembers_);
  groupRef_ = new boviews::TBoldReferenceHandle(this);
  groupRef_->SetValue(object);
  groupExpression_ = new boviews::TBoldExpressionHandle(system_, this);
  groupExpression_->SetRoot(groupRef_);
  // The expression answers the group itself, so the tree has the group as its single root and its
  // members below.
  groupExpression_->SetExpression(QStringLiteral("self"));
  groupList_ = new boviews::TBoldListHandle(groupExpression_, this);
  membersModel_ = new boviews::TBoldTreeModel(groupList_, {}, this);
  tvMembers_->setModel(membersModel_);
  // Connected after setModel, because setting a model gives the view a new selection model.
  connect(tvMembers_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TfrmCategory::selectionChanged);
  // The model is told about opened and closed rows because the folder picture depends on that
  // state.
  connect(tvMembers_, &QTreeView::expanded, this,
          [this](const QModelIndex& i) { membersModel_->setExpanded(i, true); });
  connect(tvMembers_, &QTreeView::collapsed, this,
          [this](const QModelIndex& i) { membersModel_->setExpanded(i, false); });
  connect(tvMembers_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { popup_->popup(tvMembers_->viewport()->mapToGlobal(at)); });
  splitter_->setStretchFactor(0, 1);
  splitter_->setStretchFactor(1, 1);
}

void TfrmCategory::connectCommands() {
  connect(tvCategories_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &TfrmCategory::selectionChanged);
  connect(tvCategories_, &QTreeView::expanded, this,
          [this](const QModelIndex& i) { categoriesModel_->setExpanded(i, true); });
  connect(tvCategories_, &QTreeView::collapsed, this,
          [this](const QModelIndex& i) { categoriesModel_->setExpanded(i, false); });
  connect(tvCategories_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { popup_->popup(tvCategories_->viewport()->mapToGlobal(at)); });
  // The collapse command acts on the tree that has the focus, so its state has to be worked out
  // again at each focus change.
  focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this] { refresh(); });
  connect(actionCollapse_, &QAction::triggered, this, [this] {
    QWidget* f = QApplication::focusWidget();
    if (f == tvCategories_) tvCategories_->collapseAll();
    if (tvMembers_ && f == tvMembers_) tvMembers_->collapseAll();
  });
  // The filter is applied again because its expression lists the codes assigned at the time it was
  // built. With only unassigned categories shown, the one just assigned drops out.
  connect(actionAssign_, &QAction::triggered, this, [this] {
    logic_.assign();
    applyFilter();
    refresh();
  });
  connect(actionReassign_, &QAction::triggered, this, [this] {
    // remove answers false when the command is not allowed or the user says no; the trees then
    // stay as they are.
    if (logic_.remove()) applyFilter();
    refresh();
  });
  // The logic holds the filter state, and switching one filter on switches the other off. refresh
  // copies the result back into both check marks.
  connect(actionOnlyAssigned_, &QAction::triggered, this, [this] {
    logic_.toggleOnlyAssigned();
    applyFilter();
    refresh();
  });
  connect(actionOnlyNotAssigned_, &QAction::triggered, this, [this] {
    logic_.toggleOnlyNotAssigned();
    applyFilter();
    refresh();
  });
}

// In group mode categoryMarked answers false, so the categories there show the plain picture; the
// marks are on the members instead.
QIcon TfrmCategory::categoryImage(bo::BusinessObject* object, bool expanded) const {
  if (auto* category = dynamic_cast<TAdmCategory*>(object))
    return logic_.categoryMarked(category) ? assignedPicture() : categoryPicture();
  return folder(expanded);
}

QIcon TfrmCategory::memberImage(bo::BusinessObject* object, bool expanded) const {
  if (dynamic_cast<TAbsTreeNode*>(object)) return folder(expanded);
  // A failed cast gives null, which memberMarked answers with false, so such a row gets an empty
  // icon.
  return logic_.memberMarked(dynamic_cast<TCategoryObject*>(object)) ? assignedPicture() : QIcon();
}

// Rebuilds both trees from the current state of the logic. Call it after a change of filter or
// assignment, as the expressions are fixed when the description is made.
void TfrmCategory::applyFilter() {
  boviews::TreeDescription categories = logic_.categoriesTree();
  categories.image = [this](bo::BusinessObject* o, bool expanded, bool) {
    return categoryImage(o, expanded);
  };
  // Remembered as an object, not as an index, because indexes of the old tree cannot be relied on
  // once the description is replaced.
  bo::BusinessObject* current = categoriesModel_->objectAt(tvCategories_->currentIndex());
  categoriesModel_->SetDescription(std::move(categories));
  expandAll(tvCategories_);
  // The category stays selected where it is still listed.
  if (current) {
    // indexBelow steps through visible rows only, so the groups must have been expanded before
    // this search.
    for (QModelIndex i = categoriesModel_->index(0, 0); i.isValid(); i = tvCategories_->indexBelow(i))
      if (categoriesModel_->objectAt(i) == current) {
        tvCategories_->setCurrentIndex(i);
        break;
      }
  }
  if (membersModel_) {
    boviews::TreeDescription members = logic_.membersTree();
    members.image = [this](bo::BusinessObject* o, bool expanded, bool) { return memberImage(o, expanded); };
    membersModel_->SetDescription(std::move(members));
    // Only the root group is opened; groups below it stay closed until the user opens them.
    tvMembers_->expand(membersModel_->index(0, 0));
  }
  tvCategories_->viewport()->update();
}

void TfrmCategory::expandAll(QTreeView* tree) {
  // Category groups are few; they are shown open.
  auto* model = tree->model();
  // Starts at the invisible root, which is the invalid index. Only rows with children are put on
  // the list, so the walk ends at the leaves.
  std::vector<QModelIndex> pending{QModelIndex()};
  while (!pending.empty()) {
    QModelIndex parent = pending.back();
    pending.pop_back();
    // rowCount covers just the rows already fetched, so fetching has to come before the loop.
    if (model->canFetchMore(parent)) model->fetchMore(parent);
    for (int r = 0; r < model->rowCount(parent); ++r) {
      QModelIndex child = model->index(r, 0, parent);
      if (model->hasChildren(child)) {
        tree->expand(child);
        pending.push_back(child);
      }
    }
  }
}

void TfrmCategory::selectionChanged() {
  // When the current row is a category group, the cast gives null and the logic has no category,
  // which disables both commands.
  const bool filterDropped = logic_.selectCategory(
      dynamic_cast<TAdmCategory*>(categoriesModel_->objectAt(tvCategories_->currentIndex())));
  if (tvMembers_) {
    std::vector<TCategoryObject*> selected;
    for (const QModelIndex& i : tvMembers_->selectionModel()->selectedIndexes())
      if (auto* o = dynamic_cast<TCategoryObject*>(membersModel_->objectAt(i))) selected.push_back(o);
    logic_.selectMembers(std::move(selected));
    // The marks of the members depend on the chosen category, so they are painted again even if no
    // row changed.
    tvMembers_->viewport()->update();
    // A filter can only be dropped in group mode, where the member tree exists. Both flags are
    // already cleared by now, so a selection change caused by applyFilter gets false and does not
    // rebuild again.
    if (filterDropped) applyFilter();
  }
  refresh();
}

void TfrmCategory::refresh() {
  QWidget* f = QApplication::focusWidget();
  actionCollapse_->setEnabled(f && (f == tvCategories_ || (tvMembers_ && f == tvMembers_)));
  actionAssign_->setVisible(logic_.assignVisible());
  actionAssign_->setEnabled(logic_.assignEnabled());
  actionReassign_->setVisible(logic_.removeVisible());
  actionReassign_->setEnabled(logic_.removeEnabled());
  actionOnlyAssigned_->setEnabled(logic_.filtersEnabled());
  actionOnlyNotAssigned_->setEnabled(logic_.filtersEnabled());
  // setChecked does not emit triggered, so copying the state here does not run the toggle commands
  // again.
  actionOnlyAssigned_->setChecked(logic_.onlyAssigned());
  actionOnlyNotAssigned_->setChecked(logic_.onlyNotAssigned());
}

void TfrmCategory::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Gives the collapse command a tree to act on as soon as the tab appears.
  tvCategories_->setFocus(Qt::OtherFocusReason);
  refresh();
}

// The panel must not be null. It becomes the parent of the form and so deletes it; a layout the
// panel already has is kept and the form is added to it.
TfrmCategory* CreateCategoryPanel(QWidget* panel, TCategoryObject* object, bool editable) {
  auto* form = new TfrmCategory(object, editable, panel);
  if (!panel->layout()) {
    auto* l = new QVBoxLayout(panel);
    l->setContentsMargins(0, 0, 0, 0);
  }
  panel->layout()->addWidget(form);
  // A child added to a panel that is already visible stays hidden until it is shown explicitly.
  form->show();
  return form;
}

}  // namespace admin

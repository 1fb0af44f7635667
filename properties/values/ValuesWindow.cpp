/*
 * Shows a list of property values in a modal window with commands on the current or selected ones,
 * in two variants: the values of one definition and those tied to one context. Rows pass from an
 * expression list through a marking proxy and a sorting proxy to the grid, so a grid row must be
 * mapped back before its object is fetched. UpdateActions() hands the current row and the
 * selection to the logic and then asks it which commands to show and enable. Closing goes through
 * done(), where the logic may refuse.
 */
#include "properties/values/ValuesWindow.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include "catalogue/PropertyValues.h"
#include "catalogue/Session.h"
#include "core/widgets/GridHelpers.h"
#include "core/widgets/Help.h"
#include "core/widgets/ValueNumberMark.h"
#include "core/widgets/WindowHelpers.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/views/BoldListModel.h"
#include "platform/objsys/views/Handles.h"
#include "platform/ui/DialogList.h"
#include "platform/ui/WindowOpener.h"
#include "properties/managers/TreeManager.h"
#include "window_entries/EditorsEntries.h"

namespace properties {

TfrmValuesWindow::TfrmValuesWindow(std::unique_ptr<ValuesWindowLogic> logic, const QString& objectName,
                                   const QString& caption, int helpContext, QWidget* parent)
    : QDialog(parent), logic_(std::move(logic)), system_(std::make_unique<boviews::TBoldSystemHandle>()) {
  setObjectName(objectName);
  setWindowTitle(caption);
  setProperty("helpContext", helpContext);
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout();
  edField_ = new QLineEdit(logic_->fieldText(), this);
  edField_->setObjectName(QStringLiteral("edField"));
  core::SetEditEnabled(edField_, false);
  form->addRow(logic_->fieldCaption(), edField_);
  layout->addLayout(form);
  toolBar_ = new QToolBar(this);
  toolBar_->setObjectName(QStringLiteral("ToolBar"));
  layout->addWidget(toolBar_);
  // Must come after the toolbar and before the first addCommand(), which adds its action to both
  // toolBar_ and grid_.
  buildGrid();
  layout->addWidget(grid_, 1);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  btnOK_ = new QPushButton(QStringLiteral("O&K"), this);
  btnOK_->setObjectName(QStringLiteral("btnOK"));
  btnExit_ = new QPushButton(QStringLiteral("О&тмена"), this);
  btnExit_->setObjectName(QStringLiteral("btnExit"));
  auto* help = new QPushButton(QStringLiteral("С&правка"), this);
  help->setObjectName(QStringLiteral("btnHelp"));
  for (QPushButton* b : {btnOK_, btnExit_, help}) buttons->addWidget(b);
  layout->addLayout(buttons);
  connect(btnOK_, &QPushButton::clicked, this, [this] {
    // Tells done() that the acceptance came from this button; without the flag it treats the
    // result as a cancel.
    okPressed_ = true;
    done(QDialog::Accepted);
  });
  connect(btnExit_, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, [helpContext] { core::ShowHelpContext(helpContext); });
  ActionChange = addCommand("ActionChange", QStringLiteral("Изменить..."), Qt::Key_F4);
  connect(ActionChange, &QAction::triggered, this, [this] {
    // The selection is passed as a function, so it is read at the moment the logic asks for it,
    // not when the command starts. The commands are refreshed afterwards because the change may
    // alter what is allowed.
    logic_->change([this] { return selectedValues(); });
    UpdateActions();
  });
  resize(640, 420);
}

TfrmValuesWindow::~TfrmValuesWindow() = default;

// Builds the chain from back to front: root object, expression, list, model_, marks_, sorted_,
// grid_. The root also supplies the object system and the session's mapper, so logic_->root() must
// not be null here.
void TfrmValuesWindow::buildGrid() {
  bo::BusinessObject* root = logic_->root();
  system_->SetSystem(&root->system(), catalogue::SessionOf(root).mapper);
  root_ = new boviews::TBoldReferenceHandle(this);
  root_->SetValue(root);
  auto* expression = new boviews::TBoldExpressionHandle(system_.get(), this);
  expression->SetRoot(root_);
  expression->SetExpression(logic_->listExpression());
  auto* list = new boviews::TBoldListHandle(expression, this);
  const std::vector<boviews::ListColumn> columns = logic_->columns();
  model_ = new boviews::TBoldListModel(list, columns, this);
  // Finds the column whose expression is "format", the one that gets the marks; it stays -1 when
  // the list has no such column.
  int valueColumn = -1;
  for (size_t i = 0; i < columns.size(); ++i)
    if (columns[i].expression == QLatin1String("format")) valueColumn = int(i);
  marks_ = new core::ValueNumberMarks(
      model_, valueColumn,
      [model = model_](int row) { return catalogue::ValueNumberProblem(model->objectAt(row)); }, this);
  sorted_ = new QSortFilterProxyModel(this);
  sorted_->setSourceModel(marks_);
  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("grdValues"));
  grid_->setModel(sorted_);
  // No sort column before sorting is on: sorting 20,000 rows by a column
  // would compute every row's cells before the first is shown.
  grid_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  grid_->setSortingEnabled(true);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->verticalHeader()->setDefaultSectionSize(20);
  grid_->setContextMenuPolicy(Qt::ActionsContextMenu);
  // Connected after setModel(), which gives the view a new selection model. Both signals are
  // needed: the current row can move without the selection changing, and the selection can change
  // while the current row stays.
  connect(grid_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TfrmValuesWindow::UpdateActions);
  connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &TfrmValuesWindow::UpdateActions);
  connect(grid_, &QTableView::doubleClicked, this, [this] {
    // A double click obeys the same rules as the command itself, so it does nothing in a window
    // where changing is hidden or disabled.
    if (ActionChange->isVisible() && ActionChange->isEnabled()) ActionChange->trigger();
  });
}

// Adds the action in three places: to the window for its shortcut, to the grid for the context
// menu, which is built from the grid's actions, and to the toolbar as a button.
QAction* TfrmValuesWindow::addCommand(const char* name, const QString& text, const QKeySequence& key) {
  auto* a = new QAction(text, this);
  a->setObjectName(QString::fromLatin1(name));
  a->setShortcut(key);
  addAction(a);
  grid_->addAction(a);
  toolBar_->addAction(a);
  return a;
}

// The logic gets the current value and the selection first, since the visibility and enable rules
// are asked of it right after. Without a current row the mapped index is invalid and the current
// value is null. The derived windows call this before setting their own commands.
void TfrmValuesWindow::UpdateActions() {
  const QModelIndex at = sorted_->mapToSource(grid_->currentIndex());
  logic_->setCurrent(at.isValid() ? dynamic_cast<TPropValue*>(model_->objectAt(at.row())) : nullptr);
  logic_->setSelection(selectedValues());
  ActionChange->setVisible(logic_->changeVisible());
  ActionChange->setEnabled(logic_->changeEnabled());
}

// Maps each selected row back through the sorting before fetching its object; rows whose object is
// not a TPropValue are left out.
std::vector<TPropValue*> TfrmValuesWindow::selectedValues() const {
  std::vector<TPropValue*> selected;
  for (const QModelIndex& row : grid_->selectionModel()->selectedRows())
    if (auto* v = dynamic_cast<TPropValue*>(model_->objectAt(sorted_->mapToSource(row).row())))
      selected.push_back(v);
  return selected;
}

void TfrmValuesWindow::fitColumns() { core::SetGridColumnWidths(grid_, logic_->shares()); }

void TfrmValuesWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A show event also arrives when a minimized window is restored, so the flag keeps
  // logic_->open() and the first focus to a single run.
  if (shownOnce_) return;
  shownOnce_ = true;
  logic_->open();
  grid_->setFocus(Qt::OtherFocusReason);
  fitColumns();
  UpdateActions();
}

void TfrmValuesWindow::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  fitColumns();
}

// OK, Cancel, Esc and the close box all end here. The result counts as OK only when the button set
// okPressed_. The flag is cleared before the query: if closeQuery() refuses, the window stays open
// and a later close is not mistaken for that earlier OK. close() runs after the query agreed and
// before the dialog ends.
void TfrmValuesWindow::done(int result) {
  const bool withOk = okPressed_ && result == QDialog::Accepted;
  okPressed_ = false;
  if (!logic_->closeQuery(withOk)) return;
  logic_->close(withOk);
  QDialog::done(withOk ? QDialog::Accepted : QDialog::Rejected);
}

bool TfrmValuesWindow::run() {
  // A named local, so the registration lasts for the whole modal loop started by exec().
  uikit::DialogRegistration registration(this);
  return exec() == QDialog::Accepted;
}

// ---- the values of one definition

TfrmPropDefProperties::TfrmPropDefProperties(bool editable, TPropDef* definition, bool designationMode,
                                             QWidget* parent)
    : TfrmValuesWindow(std::make_unique<PropDefPropertiesLogic>(editable, definition, designationMode),
                       QStringLiteral("frmPropDefProperties"),
                       QStringLiteral("Объекты с указанным свойством"), 28, parent) {
  // Commands can be added here because the base constructor has already built the grid and the
  // toolbar.
  ActionReassign = addCommand("ActionReassign", QStringLiteral("Назначить другой тип свойства..."),
                              QKeySequence(Qt::CTRL | Qt::Key_F4));
  ActionDesignation =
      addCommand("ActionDesignation", QStringLiteral("Обозначение экземпляра сортамента..."), Qt::Key_F3);
  connect(ActionReassign, &QAction::triggered, this, &TfrmPropDefProperties::reassign);
  connect(ActionDesignation, &QAction::triggered, this, [this] {
    // Taken from the current value at the moment of the click; when there is no sortament instance
    // behind it, nothing is opened.
    auto* instance = dynamic_cast<TSortamentEx*>(ValuesWindowLogic::OwnerOf(logic().current()));
    if (instance) uikit::windowOpener().call(editors::kShowSortamentExDesignation, instance);
  });
}

void TfrmPropDefProperties::UpdateActions() {
  // The base goes first, so the logic knows the current row and the selection before the rules
  // below are asked.
  TfrmValuesWindow::UpdateActions();
  const PropDefPropertiesLogic& l = propLogic();
  ActionReassign->setVisible(l.changeVisible());
  ActionReassign->setEnabled(l.reassignEnabled());
  ActionDesignation->setVisible(l.designationVisible());
  // One rule serves both: the command is either shown and usable or not shown at all.
  ActionDesignation->setEnabled(l.designationVisible());
}

// Lets the user pick another definition in a tree manager opened for selection and hands the
// choice to ReassignValues(). The manager is local to this method and the logic belongs to the
// window, so the reference captured by the callback stays valid while the manager exists.
void TfrmPropDefProperties::reassign() {
  if (!ActionReassign->isEnabled()) return;
  PropDefPropertiesLogic& l = propLogic();
  auto pick = [&l](int code, bo::BusinessObject* element, int& answer) {
    // Other codes leave `answer` as the manager set it. For a selection the cast gives null when
    // the element is not a definition, and ReassignValues() receives that null.
    if (code != mnSelect) return;
    l.ReassignValues(dynamic_cast<TPropDef*>(element));
    answer = 0;
  };
  auto logic = std::make_unique<PropDefManagerLogic>(catalogue::SessionOf(l.definition()), moSelect,
                                                     l.definition(), pick, l.reassignCondition());
  // Set before the logic is moved into the manager, as the local pointer is empty afterwards.
  logic->setHideEmptyGroups(true);
  TfrmTreeManager manager(std::move(logic), PropDefManagerTexts(), nullptr);
  manager.run();
  // Run whether or not something was picked, as the reassignment may have changed the values
  // listed.
  UpdateActions();
}

// ---- the values tied to one context

TfrmContextProperties::TfrmContextProperties(bool editable, TContext* context, QWidget* parent)
    : TfrmValuesWindow(std::make_unique<ContextPropertiesLogic>(editable, context),
                       QStringLiteral("frmContextProperties"),
                       QStringLiteral("Объекты и свойства с указанным контекстом"), 16, parent) {
  ActionChangeContext = addCommand("ActionChangeContext", QStringLiteral("Сменить контекст..."),
                                   QKeySequence(Qt::CTRL | Qt::Key_F4));
  connect(ActionChangeContext, &QAction::triggered, this, &TfrmContextProperties::changeContext);
}

void TfrmContextProperties::UpdateActions() {
  TfrmValuesWindow::UpdateActions();
  // Showing follows the general change rule, while enabling has a rule of its own, so the command
  // can be visible but greyed.
  ActionChangeContext->setVisible(contextLogic().changeVisible());
  ActionChangeContext->setEnabled(contextLogic().changeContextEnabled());
}

// The counterpart of reassign() for contexts: a selection made in the tree manager goes to the
// logic through the callback.
void TfrmContextProperties::changeContext() {
  if (!ActionChangeContext->isEnabled()) return;
  ContextPropertiesLogic& l = contextLogic();
  // The manager is given the context of the current value to start from, or null when no row is
  // current or the value has no context.
  TContext* start = l.current() ? l.current()->Get_context() : nullptr;
  auto pick = [&l](int code, bo::BusinessObject* element, int& answer) {
    if (code != mnSelect) return;
    answer = 0;
    l.changeContext(dynamic_cast<TContext*>(element));
  };
  TfrmTreeManager manager(
      std::make_unique<ContextManagerLogic>(catalogue::SessionOf(l.context()), moSelect, start, pick),
      ContextManagerTexts(), nullptr);
  manager.run();
  UpdateActions();
}

// Does nothing without a definition. The window lives on the stack, which works because run() is
// modal and returns after it has closed; whether it was closed with OK is not passed on.
void ShowPropDefProperties(bool editable, TPropDef* definition, bool designationMode) {
  if (!definition) return;
  TfrmPropDefProperties window(editable, definition, designationMode);
  window.run();
}

// As above, for a context: null opens no window, and the call blocks until the window is closed.
void ShowContextProperties(bool editable, TContext* context) {
  if (!context) return;
  TfrmContextProperties window(editable, context);
  window.run();
}

}  // namespace properties

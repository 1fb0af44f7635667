/*
 * Builds the size panel with its grids and actions, and the modal window that can host it.
 * Selection and focus changes go to SortamentTSVLogic, and UpdateActions then copies the logic's
 * answers onto the actions. After an edit the Reload methods read the lists again and restore the
 * current row where its object is still listed. The vectors definitions_ and values_ run parallel
 * to the grid rows, so a row number has meaning only against the latest reload. Construction order
 * matters: the layout makes the grids that the actions and signal connections then use.
 */
#include "sortament_editor/SortamentTSV.h"

#include <QAction>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "catalogue/PropertyValues.h"
#include "catalogue/Session.h"
#include "core/widgets/GridHelpers.h"
#include "core/widgets/Help.h"
#include "core/widgets/ValueNumberMark.h"
#include "editors/base/EditorDialog.h"
#include "editors/units/MeasurementUnitPopup.h"
#include "model/MaterialClasses_classes.h"
#include "platform/ui/DialogList.h"
#include "platform/ui/IconTable.h"
#include "platform/ui/MenuTools.h"
#include "properties/enums/EnumsPanel.h"
#include "sortament_editor/DSVEditor.h"

namespace editors {

namespace {

// Zero-based index of the "Ед.изм." header in buildValues; the two have to change together.
constexpr int kUnitColumn = 2;

// The grid takes ownership of each item and deletes the one it replaces, so refilling a row needs
// no clean-up.
void setRow(QTableWidget* grid, int row, const QStringList& texts) {
  for (int c = 0; c < texts.size(); ++c) grid->setItem(row, c, new QTableWidgetItem(texts.at(c)));
}

}  // namespace

namespace {

// Gives a grid's columns their shares of its width at every resize (also
// the first, when a page it sits on is shown).
class ColumnShares : public QObject {
 public:
  // The grid is the parent, so the filter is destroyed together with the grid it serves.
  ColumnShares(QList<double> shares, QTableView* grid) : QObject(grid), shares_(std::move(shares)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The cast holds because MakeRowGrid installs this filter on a table and nothing else.
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
      core::SetGridColumnWidths(static_cast<QTableView*>(watched), shares_);
    // The event is only observed; returning true would keep the grid from handling its own resize.
    return false;
  }

 private:
  QList<double> shares_;
};

}  // namespace

// The grid starts with no rows, and its column count comes from the headers.
QTableWidget* MakeRowGrid(QWidget* parent, const char* name, const QStringList& headers,
                          const QList<double>& shares) {
  auto* grid = new QTableWidget(0, int(headers.size()), parent);
  grid->setObjectName(QString::fromLatin1(name));
  grid->setHorizontalHeaderLabels(headers);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->verticalHeader()->setDefaultSectionSize(20);
  grid->verticalHeader()->hide();
  // With this policy Qt builds the popup menu from the widget's own actions, so an action appears
  // there only if it has been added to the grid itself.
  grid->setContextMenuPolicy(Qt::ActionsContextMenu);
  grid->installEventFilter(new ColumnShares(shares, grid));
  return grid;
}

// context_ is a reference into the sortament's session, so that context must outlive the panel.
// The grids have to exist before buildActions and connectGrids run, and the actions before their
// visibility is set.
TfrmSortamentTSV::TfrmSortamentTSV(int mode, TSortament* sortament, QWidget* parent)
    : QWidget(parent), logic_(mode, sortament), context_(*catalogue::SessionOf(sortament).context) {
  setObjectName(QStringLiteral("frmSortamentTSV"));
  setWindowTitle(QStringLiteral("Сортамент"));
  buildLayout();
  buildActions();
  connectGrids();
  // Both callbacks capture the panel: one makes a new typo-size on request, the other passes the
  // list's events to typoSizeNotify.
  enums_ = properties::CreateEnumsPanel(
      logic_.typoSizeOperations(), false, pnTSValue_, true, [this] { return logic_.NewTypoSizeValue(); },
      [this](int code, TOrderedItem* item, int& answer) { typoSizeNotify(code, item, answer); });
  enums_->ActionShowFilter->setVisible(true);
  // Bound at once: the panel may sit on a page not shown yet while its
  // host works on the list.
  if (sortament) enums_->SetItemList(sortament, QStringLiteral("typoSizeValue"));
  // ActionInformDSD is left out because viewing a definition remains possible when changes are not
  // offered.
  for (QAction* a : {ActionAddDSD, ActionUpdateDSD, ActionDeleteDSD, ActionUpdateDSV})
    a->setVisible(logic_.changingVisible());
  ToolBarDSV_->setVisible(logic_.changingVisible());
  UpdateActions();
}

TfrmSortamentTSV::~TfrmSortamentTSV() = default;

void TfrmSortamentTSV::buildLayout() {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  horizontal_ = new QSplitter(Qt::Horizontal, this);
  pnTSValue_ = new QWidget(horizontal_);
  pnTSValue_->setObjectName(QStringLiteral("pnTSValue"));
  vertical_ = new QSplitter(Qt::Vertical, horizontal_);
  vertical_->addWidget(buildDefinitions());
  vertical_->addWidget(buildValues());
  horizontal_->addWidget(pnTSValue_);
  horizontal_->addWidget(vertical_);
  // Index 1 is the right-hand splitter, so extra width goes to the two grids while the typo-size
  // list keeps its own.
  horizontal_->setStretchFactor(1, 1);
  horizontal_->setSizes({234, 400});
  layout->addWidget(horizontal_);
}

// The tool bar stays empty until buildActions, which needs the grid made here to attach the
// actions to.
QWidget* TfrmSortamentTSV::buildDefinitions() {
  auto* box = new QWidget(vertical_);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  toolBarDSD_ = new QToolBar(box);
  toolBarDSD_->setObjectName(QStringLiteral("ToolBarDSD"));
  toolBarDSD_->setIconSize(QSize(16, 16));
  bgDSD_ = MakeRowGrid(box, "bgDSD", {QStringLiteral("Определяемый размер")}, {1.0});
  layout->addWidget(toolBarDSD_);
  layout->addWidget(bgDSD_, 1);
  return box;
}

QWidget* TfrmSortamentTSV::buildValues() {
  auto* box = new QWidget(vertical_);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  ToolBarDSV_ = new QToolBar(box);
  ToolBarDSV_->setObjectName(QStringLiteral("ToolBarDSV"));
  ToolBarDSV_->setIconSize(QSize(16, 16));
  // ReloadValues fills the columns by position in this order: name at 0, number at 1, unit at 2.
  bgDSV_ = MakeRowGrid(box, "bgDSV",
                       {QStringLiteral("Размер"), QStringLiteral("Значение"), QStringLiteral("Ед.изм.")},
                       {1.0, 1.0, 1.0});
  layout->addWidget(ToolBarDSV_);
  layout->addWidget(bgDSV_, 1);
  return box;
}

// F4 is assigned twice, once to an action of each grid. Deleting has no shortcut, so it is reached
// by button or menu.
void TfrmSortamentTSV::buildActions() {
  ActionInformDSD =
      uikit::MakeAction(bgDSD_, "ActionInformDSD", QStringLiteral("Подробнее..."), Qt::Key_F3, nullptr);
  ActionAddDSD = uikit::MakeAction(bgDSD_, "ActionAddDSD", QStringLiteral("Новый определяемый размер..."),
                                   Qt::Key_Insert, nullptr);
  ActionUpdateDSD = uikit::MakeAction(bgDSD_, "ActionUpdateDSD",
                                      QStringLiteral("Изменить определяемый размер..."), Qt::Key_F4, nullptr);
  ActionDeleteDSD = uikit::MakeAction(bgDSD_, "ActionDeleteDSD",
                                      QStringLiteral("Удалить определяемый размер"), {}, nullptr);
  ActionUpdateDSV = uikit::MakeAction(bgDSV_, "ActionUpdateDSV", QStringLiteral("Изменить значение размера"),
                                      Qt::Key_F4, nullptr);
  ActionInformDSD->setIcon(uikit::ImageIcon(uikit::ImageList::Actions, 116));
  ActionAddDSD->setIcon(uikit::ImageIcon(uikit::ImageList::Actions, 115));
  ActionUpdateDSD->setIcon(uikit::ImageIcon(uikit::ImageList::Actions, 117));
  ActionDeleteDSD->setIcon(uikit::ImageIcon(uikit::ImageList::Actions, 124));
  ActionUpdateDSV->setIcon(uikit::ImageIcon(uikit::ImageList::Actions, 117));
  // The tool bars show the same action objects the grids use, so enabling or hiding an action
  // changes its button too.
  for (QAction* a : {ActionInformDSD, ActionAddDSD, ActionUpdateDSD, ActionDeleteDSD})
    toolBarDSD_->addAction(a);
  ToolBarDSV_->addAction(ActionUpdateDSV);
  // The number is the edit mode passed to the logic: 2 only shows the definition, 1 changes it.
  connect(ActionInformDSD, &QAction::triggered, this, [this] { editDefinition(2); });
  connect(ActionAddDSD, &QAction::triggered, this, &TfrmSortamentTSV::addDefinition);
  connect(ActionUpdateDSD, &QAction::triggered, this, [this] { editDefinition(1); });
  connect(ActionDeleteDSD, &QAction::triggered, this, &TfrmSortamentTSV::deleteDefinition);
  connect(ActionUpdateDSV, &QAction::triggered, this, &TfrmSortamentTSV::editValue);
}

// This panel becomes a second event filter on both grids, next to the one that sets column widths.
void TfrmSortamentTSV::connectGrids() {
  bgDSD_->installEventFilter(this);
  bgDSV_->installEventFilter(this);
  // The signal gives row -1 when no cell is current. With three definitions, row 2 selects the
  // last one, while -1 or 3 sets the current definition to null.
  connect(bgDSD_, &QTableWidget::currentCellChanged, this, [this](int row) {
    logic_.setCurrentDefinition(row >= 0 && row < int(definitions_.size()) ? definitions_[size_t(row)]
                                                                           : nullptr);
    UpdateActions();
  });
  connect(bgDSV_, &QTableWidget::currentCellChanged, this, [this](int row) {
    logic_.setCurrentValue(row >= 0 && row < int(values_.size()) ? values_[size_t(row)] : nullptr);
    UpdateActions();
  });
  connect(bgDSD_, &QTableWidget::cellDoubleClicked, this, &TfrmSortamentTSV::definitionDoubleClicked);
  connect(bgDSV_, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
    // valueDoubleClicked works from a point, so the cell is turned into the centre of its
    // rectangle in the grid's viewport.
    const QRect cell = bgDSV_->visualRect(bgDSV_->model()->index(row, column));
    valueDoubleClicked(cell.center());
  });
}

// Apart from a handled Enter key, events are passed on, so they still reach the ColumnShares
// filter and the grid.
bool TfrmSortamentTSV::eventFilter(QObject* watched, QEvent* event) {
  using Grid = SortamentTSVLogic::Grid;
  if (event->type() == QEvent::FocusIn) {
    // Only the two grids carry this filter, so whatever is not bgDSD_ must be bgDSV_.
    logic_.setFocusGrid(watched == bgDSD_ ? Grid::Definitions : Grid::Values);
    UpdateActions();
  } else if (event->type() == QEvent::FocusOut) {
    // A popup menu of the grid keeps its actions live.
    if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
      logic_.setFocusGrid(Grid::None);
      UpdateActions();
    }
  } else if (event->type() == QEvent::KeyPress && watched == bgDSV_) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Qt reports the main and the keypad Enter as different keys. While the action is disabled,
    // the key goes on to the grid.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && ActionUpdateDSV->isEnabled()) {
      editValue();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// The visibility test keeps actions hidden by the constructor disabled as well, whatever the logic
// answers. Several handlers check isEnabled before acting, so this state guards them too and has
// to be refreshed after each change.
void TfrmSortamentTSV::UpdateActions() {
  ActionInformDSD->setEnabled(logic_.informDefinitionEnabled());
  ActionAddDSD->setEnabled(logic_.addDefinitionEnabled() && ActionAddDSD->isVisible());
  ActionUpdateDSD->setEnabled(logic_.changeDefinitionEnabled() && ActionUpdateDSD->isVisible());
  ActionDeleteDSD->setEnabled(logic_.deleteDefinitionEnabled() && ActionDeleteDSD->isVisible());
  ActionUpdateDSV->setEnabled(logic_.changeValueEnabled() && ActionUpdateDSV->isVisible());
}

// The former current definition is only compared by address, so one that has been deleted is
// simply not found, and the logic's current definition becomes null.
void TfrmSortamentTSV::ReloadDefinitions() {
  TDefinedSizeDef* keep = logic_.currentDefinition();
  definitions_ = logic_.definitions();
  // Without the block, resizing the grid and moving the current cell would fire currentCellChanged
  // and change the logic's current definition halfway through. That is why it is set by hand at
  // the end.
  const QSignalBlocker block(bgDSD_);
  bgDSD_->setRowCount(int(definitions_.size()));
  int current = -1;
  for (size_t i = 0; i < definitions_.size(); ++i) {
    setRow(bgDSD_, int(i), {definitions_[i]->Get_Name()});
    if (definitions_[i] == keep) current = int(i);
  }
  bgDSD_->setCurrentCell(current, 0);
  logic_.setCurrentDefinition(current >= 0 ? keep : nullptr);
}

// Lists the values of the logic's current typo-size, so the logic must have switched typo-size
// before this is called.
void TfrmSortamentTSV::ReloadValues() {
  TDefinedSizeValue* keep = logic_.currentValue();
  try {
    values_ = logic_.values();
  } catch (const std::exception&) {
    values_.clear();  // a list that cannot be read shows empty
  }
  const QSignalBlocker block(bgDSV_);
  bgDSV_->setRowCount(int(values_.size()));
  int current = -1;
  for (size_t i = 0; i < values_.size(); ++i) {
    TDefinedSizeValue* v = values_[i];
    TDefinedSizeDef* def = v->Get_definedSizeDef();
    setRow(bgDSV_, int(i), {def ? def->Get_Name() : QString(), QString(), v->Get_MUnitDesignation()});
    // Replaces the blank text put into column 1 by setRow with a cell made from the formatted
    // value and the problem found for it, if there is one.
    bgDSV_->setItem(int(i), 1, core::ValueNumberCell(v->Get_Format(), catalogue::ValueNumberProblem(v)));
    if (v == keep) current = int(i);
  }
  // Row -1 leaves the grid without a current cell.
  bgDSV_->setCurrentCell(current, 0);
  logic_.setCurrentValue(current >= 0 ? keep : nullptr);
}

// The two grids are filled here and not in the constructor, so they are read again each time the
// panel is shown.
void TfrmSortamentTSV::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  ReloadDefinitions();
  ReloadValues();
  UpdateActions();
  enums_->grid()->setFocus(Qt::OtherFocusReason);
}

// The logic goes first because codes 2 and 4 switch its current typo-size; reloading earlier would
// list the values of the previous one.
void TfrmSortamentTSV::typoSizeNotify(int code, TOrderedItem* item, int& answer) {
  logic_.TypoSizeNotify(code, item, answer);
  if (code == 2 || code == 4) ReloadValues();
  UpdateActions();
}

// Both grids are read again whatever came of the call, since a new definition is linked to the
// typo-sizes and so affects their values as well.
void TfrmSortamentTSV::addDefinition() {
  if (!ActionAddDSD->isEnabled()) return;
  logic_.AddDefinedSize();
  ReloadDefinitions();
  ReloadValues();
  UpdateActions();
}

// No check of the action is needed here, because EditDefinedSize tests the permission for the
// given mode itself.
void TfrmSortamentTSV::editDefinition(int mode) {
  logic_.EditDefinedSize(mode);
  ReloadDefinitions();
  ReloadValues();
  UpdateActions();
}

// The values are reloaded too, as the current typo-size may have held one for the deleted
// definition.
void TfrmSortamentTSV::deleteDefinition() {
  if (!ActionDeleteDSD->isEnabled()) return;
  logic_.DeleteDefinedSize();
  ReloadDefinitions();
  ReloadValues();
  UpdateActions();
}

// The logic answers -1 when there is nothing to open, and otherwise the mode to open it in.
void TfrmSortamentTSV::definitionDoubleClicked() {
  const int mode = logic_.definitionDoubleClickMode();
  if (mode >= 0) editDefinition(mode);
}

// Reached from the action, the Enter key and a double click. The double click does not look at the
// action, so its state is checked here.
void TfrmSortamentTSV::editValue() {
  TDefinedSizeValue* value = logic_.currentValue();
  if (!value || !ActionUpdateDSV->isEnabled()) return;
  EditDefinedSizeValue(context_, value, value->Get_definedSizeDef());
  ReloadValues();
  UpdateActions();
}

// A double click that the unit list does not take falls through to the value editor.
void TfrmSortamentTSV::valueDoubleClicked(const QPoint& position) {
  // The unit column offers its units first, also when nothing may be changed.
  const bool popped = PopupUnitSelect(
      context_, position.x(), position.y(), bgDSV_,
      [this](const QString& unitID) {
        // The unit goes to the logic's current value, and the reload then shows the new
        // designation.
        logic_.BindValueUnit(unitID);
        ReloadValues();
      },
      kUnitColumn,
      [this](int row) {
        // Gives the entity whose units are offered for a row. A row outside the list, a value
        // without a definition or a definition without a reference gives an empty string.
        return row >= 0 && row < int(values_.size()) && values_[size_t(row)]->Get_definedSizeDef() &&
                       values_[size_t(row)]->Get_definedSizeDef()->Get_mEntityReference()
                   ? values_[size_t(row)]->Get_definedSizeDef()->Get_mEntityReference()->Get_ObjectID()
                   : QString();
      });
  if (!popped) editValue();
}

TfrmSortamentTSV* CreateSortamentTSVForm(int mode, TSortament* sortament, QWidget* parent) {
  return new TfrmSortamentTSV(mode, sortament, parent);
}

TfrmTSVEditor::TfrmTSVEditor(int mode, TSortament* sortament, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmTSVEditor"));
  setWindowTitle(QStringLiteral("Редактор типоразмеров"));
  setProperty("helpContext", core::help::TSVEditor);
  resize(760, 480);
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout();
  auto* label = new QLabel(QStringLiteral("Сортамент"), this);
  edSortament_ = new QLineEdit(this);
  edSortament_->setObjectName(QStringLiteral("edSortament"));
  edSortament_->setReadOnly(true);
  edSortament_->setText(sortament ? sortament->Get_DisplayName() : QString());
  label->setBuddy(edSortament_);
  top->addWidget(label);
  top->addWidget(edSortament_, 1);
  layout->addLayout(top);
  auto* pnDock = new QWidget(this);
  pnDock->setObjectName(QStringLiteral("pnDock"));
  (new QVBoxLayout(pnDock))->setContentsMargins(0, 0, 0, 0);
  // The panel is created as a child of pnDock and then placed in the layout that was given to
  // pnDock just before.
  panel_ = CreateSortamentTSVForm(mode, sortament, pnDock);
  pnDock->layout()->addWidget(panel_);
  layout->addWidget(pnDock, 1);
  // Added after the dock so that the buttons stand below the panel.
  const EditorButtons buttons = AddEditorButtons(this, layout);
  btnOK_ = buttons.ok;
  btnExit_ = buttons.exit;
  connect(btnOK_, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnExit_, &QPushButton::clicked, this, &QDialog::reject);
  connect(buttons.help, &QPushButton::clicked, this, [] { core::ShowHelpContext(core::help::TSVEditor); });
}

// Blocks until the window closes, then saves, whichever button closed it.
void EditTypoSizes(int mode, TSortament* sortament) {
  TfrmTSVEditor form(mode, sortament);
  {
    // The inner scope ends the registration as soon as exec returns, before the save runs.
    uikit::DialogRegistration registration(&form);
    form.exec();
  }
  SortamentTSVLogic::TypoSizesClosed();
}

}  // namespace editors

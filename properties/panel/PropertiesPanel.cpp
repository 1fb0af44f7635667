/*
 * Shows the property values of one object in a grid, with a tool bar, a filter box and the context
 * path of the current row. Data flows one way: the logic object holds the rows, fillGrid() copies
 * them into the table, and gridClicked() reports the current row and the selection back to the
 * logic. UpdateActions() then reads from the logic which commands are visible and enabled.
 * Commands that change data go through run(), which loads the object again when they succeed. Grid
 * rows are matched to logic rows by index alone, so the two must stay in the same order.
 */
#include "properties/panel/PropertiesPanel.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "catalogue/LookUps.h"
#include "catalogue/PropertyValues.h"
#include "core/BORegistry.h"
#include "core/widgets/GridHelpers.h"
#include "core/widgets/ObjPath.h"
#include "core/widgets/ValueNumberMark.h"
#include "core/widgets/WindowHelpers.h"
#include "model/MaterialClasses_classes.h"
#include "platform/ui/Commands.h"
#include "platform/ui/IconTable.h"
#include "platform/ui/WindowOpener.h"
#include "properties/filters/PropDefFilters.h"
#include "window_entries/EditorsEntries.h"

namespace properties {

namespace {
constexpr int kUnitColumn = 3;
// The picture column keeps 22 pixels; the others share the rest.
const QList<double> kShares{-22, 2.5, 1, 0.7, 1.6};

std::unique_ptr<TPropDefFilters> filtersOf(const catalogue::Session& session) {
  // A session without a system has no filters, so the pointer stays null and its users have to
  // test it.
  if (!session.system) return nullptr;
  return std::make_unique<TPropDefFilters>(session.context->settings(), GroupsOf(*session.system));
}
}  // namespace

// The logic keeps a plain pointer to the filters, so filters_ has to be declared before logic_: it
// is then built first and destroyed last. The session must have a context, which is dereferenced
// here.
TfrmProperties::TfrmProperties(const catalogue::Session& session, int options, QWidget* parent)
    : QFrame(parent),
      filters_(filtersOf(session)),
      logic_(*session.context, options, filters_.get()),
      session_(session) {
  setObjectName(QStringLiteral("frmProperties"));
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(2, 2, 2, 2);
  box->setSpacing(2);
  auto* top = new QHBoxLayout();
  toolBar_ = new QToolBar(this);
  toolBar_->setObjectName(QStringLiteral("ToolBar"));
  toolBar_->setIconSize(QSize(16, 16));
  cbFilters = new QComboBox(this);
  cbFilters->setObjectName(QStringLiteral("cbFilters"));
  cbFilters->setMinimumWidth(140);
  top->addWidget(toolBar_, 1);
  top->addWidget(cbFilters);
  box->addLayout(top);
  // Needs the filter box to exist already, because buildGrid() also installs the event filter on
  // it.
  buildGrid();
  box->addWidget(bgProperties, 1);
  auto* bottom = new QHBoxLayout();
  bottom->addWidget(new QLabel(QStringLiteral("Контекст"), this));
  edContext = new QLineEdit(this);
  edContext->setObjectName(QStringLiteral("edContext"));
  core::SetEditEnabled(edContext, false);
  edContext->setReadOnly(true);
  bottom->addWidget(edContext, 1);
  box->addLayout(bottom);
  // The path writes into edContext, and gridClicked() uses it, so it has to exist before the grid
  // is first filled.
  contextPath_ = std::make_unique<core::TObjPath>(edContext);
  buildActions();
  fillFilters();
  // The signal activated comes only from a choice by the user; code that sets the index has to
  // call cbFiltersChange() itself, as SelectFilter() does.
  connect(cbFilters, &QComboBox::activated, this, [this] { cbFiltersChange(); });
  focus_ =
      connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusMoved(now); });
  // Comes last because it touches the grid and all the actions.
  UpdateActions();
}

TfrmProperties::~TfrmProperties() = default;

QAction* TfrmProperties::addCommand(const char* name, const QString& text, const QKeySequence& key,
                                    const QString& icon) {
  auto* a = new QAction(QIcon::fromTheme(icon), text, this);
  a->setObjectName(QString::fromLatin1(name));
  a->setShortcut(key);
  // Only while the focus is in the panel: the catalogue window has its own
  // commands on some of these keys.
  a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  // Adding the action to the panel itself makes its shortcut work and puts it into actions(), the
  // list eventFilter() searches for a key. The tool bar alone would only give it a button.
  addAction(a);
  toolBar_->addAction(a);
  return a;
}

void TfrmProperties::buildActions() {
  uikit::UseIconTheme();
  ActionNew = addCommand("ActionNew", QStringLiteral("Добавить свойство..."), Qt::Key_Insert,
                         QStringLiteral("list-add-symbolic"));
  ActionUpdate = addCommand("ActionUpdate", QStringLiteral("Изменить значение..."), Qt::Key_F4,
                            QStringLiteral("document-properties-symbolic"));
  ActionDelete = addCommand("ActionDelete", QStringLiteral("Удалить"), Qt::Key_Delete,
                            QStringLiteral("edit-delete-symbolic"));
  ActionCopy = addCommand("ActionCopy", QStringLiteral("Копировать"), QKeySequence(Qt::CTRL | Qt::Key_C),
                          QStringLiteral("edit-copy-symbolic"));
  ActionPaste = addCommand("ActionPaste", QStringLiteral("Вставить"), QKeySequence(Qt::CTRL | Qt::Key_V),
                           QStringLiteral("edit-paste-symbolic"));
  ActionClipBoardInfo =
      addCommand("ActionClipBoardInfo", QStringLiteral("Буфер обмена..."),
                 QKeySequence(Qt::SHIFT | Qt::Key_F3), QStringLiteral("edit-find-symbolic"));
  ActionInhInfo = addCommand("ActionInhInfo", QStringLiteral("Информация об источнике свойства"), Qt::Key_F3,
                             QStringLiteral("dialog-information-symbolic"));
  ActionFilter = addCommand("ActionFilter", QStringLiteral("Изменить фильтр"),
                            QKeySequence(Qt::ALT | Qt::Key_F), QStringLiteral("edit-find-replace-symbolic"));
  ActionInherited = addCommand("ActionInherited", QStringLiteral("Унаследованные свойства"),
                               QKeySequence(Qt::ALT | Qt::Key_I), QString());
  // The same picture marks inherited rows in fillGrid().
  ActionInherited->setIcon(uikit::ImageIcon(uikit::ImageList::Actions, 35));
  ActionInherited->setCheckable(true);
  // Checked before toggled is connected below, so building the panel does not fill the grid.
  ActionInherited->setChecked(true);
  connect(ActionNew, &QAction::triggered, this, [this] { run(&PropertiesPanelLogic::add); });
  connect(ActionUpdate, &QAction::triggered, this, [this] { run(&PropertiesPanelLogic::change); });
  connect(ActionDelete, &QAction::triggered, this, [this] { run(&PropertiesPanelLogic::remove); });
  connect(ActionPaste, &QAction::triggered, this, [this] { run(&PropertiesPanelLogic::paste); });
  // Copying leaves the rows as they are, so nothing is loaded again; only the commands are
  // refreshed, since the clipboard may now allow pasting.
  connect(ActionCopy, &QAction::triggered, this, [this] {
    logic_.copy();
    UpdateActions();
  });
  connect(ActionClipBoardInfo, &QAction::triggered, this, [this] {
    logic_.clipBoardInfo();
    UpdateActions();
  });
  connect(ActionInhInfo, &QAction::triggered, this, [this] { logic_.inhInfo(); });
  buildNavigator();
  connect(ActionFilter, &QAction::triggered, this, &TfrmProperties::editFilters);
  connect(ActionInherited, &QAction::toggled, this, [this](bool on) {
    logic_.setInherited(on);
    fillGrid();
  });
}

void TfrmProperties::buildNavigator() {
  toolBar_->addSeparator();
  const struct {
    const char* name;
    const char* text;
    const char* icon;
    int step;  // 0 first, -1 prior, 1 next, 2 last
  } moves[] = {{"btnFirst", "Первая запись", "go-top-symbolic", 0},
               {"btnPrior", "Предыдущая запись", "go-up-symbolic", -1},
               {"btnNext", "Следующая запись", "go-down-symbolic", 1},
               {"btnLast", "Последняя запись", "go-bottom-symbolic", 2}};
  for (const auto& m : moves) {
    // These actions belong to the tool bar only and have no keys, so eventFilter() never meets
    // them.
    auto* a = toolBar_->addAction(QIcon::fromTheme(QString::fromLatin1(m.icon)), QString::fromUtf8(m.text));
    a->setObjectName(QString::fromLatin1(m.name));
    // The step is copied into the handler because the loop variable is gone by the time the button
    // is pressed.
    connect(a, &QAction::triggered, this, [this, step = m.step] {
      const int rows = bgProperties->rowCount();
      if (rows == 0) return;
      const int now = bgProperties->currentRow();
      // The bounds stop a step at either end: with 5 rows, next on row 4 stays on 4. With no
      // current row (-1), both prior and next lead to row 0.
      const int to = step == 0 ? 0 : step == 2 ? rows - 1 : qBound(0, now + step, rows - 1);
      bgProperties->setCurrentCell(to, 1);
      bgProperties->setFocus(Qt::OtherFocusReason);
    });
  }
}

void TfrmProperties::showEvent(QShowEvent* event) {
  QFrame::showEvent(event);
  // The editing mode may have changed while the panel was hidden, and nothing here listens for
  // that.
  UpdateActions();
}

void TfrmProperties::buildGrid() {
  bgProperties = new QTableWidget(0, 5, this);
  bgProperties->setObjectName(QStringLiteral("bgProperties"));
  bgProperties->setHorizontalHeaderLabels({QString(), QStringLiteral("Наименование"),
                                           QStringLiteral("Значение"), QStringLiteral("Ед.изм."),
                                           QStringLiteral("Контекст")});
  bgProperties->verticalHeader()->hide();
  bgProperties->verticalHeader()->setDefaultSectionSize(20);
  bgProperties->setEditTriggers(QAbstractItemView::NoEditTriggers);
  bgProperties->setSelectionBehavior(QAbstractItemView::SelectRows);
  bgProperties->setSelectionMode(QAbstractItemView::SingleSelection);
  bgProperties->setColumnWidth(0, 22);
  bgProperties->setIconSize(QSize(16, 16));
  // The grid is watched for its size and for keys, the filter box for keys only in effect.
  bgProperties->installEventFilter(this);
  cbFilters->installEventFilter(this);
  // Both signals are needed: Ctrl+click can change the selection, while the keyboard can move the
  // current cell. One click may raise both, so gridClicked() has to be harmless when repeated.
  connect(bgProperties, &QTableWidget::itemSelectionChanged, this, &TfrmProperties::gridClicked);
  connect(bgProperties, &QTableWidget::currentCellChanged, this, &TfrmProperties::gridClicked);
  connect(bgProperties, &QTableWidget::cellDoubleClicked, this, &TfrmProperties::doubleClicked);
}

void TfrmProperties::fillGrid() {
  // Without the blocker, emptying the table would call gridClicked() halfway and overwrite the
  // logic's current value, which is looked up below to restore the position.
  const QSignalBlocker quiet(bgProperties);
  const std::vector<TPropValue*>& rows = logic_.rows();
  bgProperties->clearContents();
  bgProperties->setRowCount(int(rows.size()));
  const QIcon inherited = uikit::ImageIcon(uikit::ImageList::Actions, 35);
  for (size_t i = 0; i < rows.size(); ++i) {
    TPropValue* v = rows[i];
    TProperties* link = v->Get_properties();
    // A value without a link or a definition still gets its row, with an empty name, so that the
    // row numbers keep matching.
    TPropDef* def = link ? link->Get_propDef() : nullptr;
    auto* mark = new QTableWidgetItem();
    if (!logic_.isOwn(v)) mark->setIcon(inherited);
    auto* unit = new QTableWidgetItem(v->Get_MUnitDesignation());
    unit->setTextAlignment(Qt::AlignCenter);
    TContext* context = v->Get_context();
    const int row = int(i);
    bgProperties->setItem(row, 0, mark);
    bgProperties->setItem(row, 1, new QTableWidgetItem(def ? def->Get_DisplayName() : QString()));
    bgProperties->setItem(row, 2, core::ValueNumberCell(v->Get_Format(), catalogue::ValueNumberProblem(v)));
    bgProperties->setItem(row, kUnitColumn, unit);
    bgProperties->setItem(row, 4, new QTableWidgetItem(context ? context->Get_DisplayName() : QString()));
  }
  const auto& keep = logic_.current();
  const auto at = std::find(rows.begin(), rows.end(), keep);
  // If the former current value is gone, for instance deleted or filtered out, the first row
  // becomes current; with no rows, -1 means none.
  bgProperties->setCurrentCell(at == rows.end() ? (rows.empty() ? -1 : 0) : int(at - rows.begin()), 1);
  // Called by hand because the signals are still blocked; the logic gets its current value and
  // selection from the refilled grid.
  gridClicked();
}

void TfrmProperties::gridClicked() {
  const std::vector<TPropValue*>& rows = logic_.rows();
  const int row = bgProperties->currentRow();
  // Row n of the grid stands for rows()[n], so the table must not be sorted on its own. An index
  // outside the rows counts as no current value.
  TPropValue* current = row >= 0 && row < int(rows.size()) ? rows[size_t(row)] : nullptr;
  logic_.setCurrent(current);
  std::vector<TPropValue*> selected;
  for (const QModelIndex& index : bgProperties->selectionModel()->selectedRows())
    if (index.row() < int(rows.size())) selected.push_back(rows[size_t(index.row())]);
  logic_.setSelection(std::move(selected));
  contextPath_->Clear();
  if (current && current->Get_context())
    contextPath_->AddList(catalogue::GetObjectPath(current->Get_context()));
  contextPath_->Render();
  // The delay lets the selection settle after a burst of signals. Each call starts its own timer,
  // and all of them read the state at the time they fire; a destroyed panel cancels them.
  QTimer::singleShot(100, this, &TfrmProperties::UpdateActions);
}

void TfrmProperties::doubleClicked(int row, int column) {
  const std::vector<TPropValue*>& rows = logic_.rows();
  // The grid may hold an index the logic no longer has.
  if (row < 0 || row >= int(rows.size())) return;
  TPropValue* value = rows[size_t(row)];
  if (column == kUnitColumn) {
    auto popup = uikit::windowOpener().get(editors::kPopupUnitSelect);
    const QRect cell = bgProperties->visualItemRect(bgProperties->item(row, kUnitColumn));
    const auto entityOf = [this](int r) {
      const auto& all = logic_.rows();
      return r >= 0 && r < int(all.size()) ? PropertiesPanelLogic::entityOf(all[size_t(r)]) : QString();
    };
    // Holds the value, not its row number, because refiltering can move rows. Binding a unit needs
    // no new load of the object: the rows are filtered again and redrawn.
    const auto chosen = [this, value](const QString& unitID) {
      logic_.bindUnit(value, unitID);
      logic_.refilter();
      fillGrid();
    };
    // If there is no popup, or it reports false, the double click goes on to the change command as
    // in the other columns.
    if (popup && popup(bgProperties->viewport()->mapToGlobal(cell.center()), bgProperties, chosen,
                       kUnitColumn, entityOf))
      return;
  }
  // Goes through the action, so a double click can do no more than the button and the key.
  if (ActionUpdate->isVisible() && ActionUpdate->isEnabled()) ActionUpdate->trigger();
}

void TfrmProperties::run(bool (PropertiesPanelLogic::*command)()) {
  // A command answers true when the rows have to be read again; setting the same object once more
  // does that. On false the grid keeps its contents and its position.
  if ((logic_.*command)()) {
    logic_.setObject(logic_.object());
    fillGrid();
  }
  // A command's dialog may have taken the focus; giving it back to the grid keeps the panel's keys
  // working.
  bgProperties->setFocus(Qt::OtherFocusReason);
  UpdateActions();
}

void TfrmProperties::SetObject(bo::BusinessObject* object) {
  logic_.setObject(object);
  fillGrid();
  UpdateActions();
}

void TfrmProperties::UpdateActions() {
  const PanelCommands c = logic_.commands();
  // Paired with the logic's commands by index, so this array has to follow the order of the
  // entries in commands() and hold at least kPanelActionCount actions.
  QAction* actions[] = {ActionNew,           ActionUpdate,  ActionDelete, ActionCopy,     ActionPaste,
                        ActionClipBoardInfo, ActionInhInfo, ActionFilter, ActionInherited};
  for (int i = 0; i < kPanelActionCount; ++i) {
    actions[i]->setVisible(c[size_t(i)].visible);
    actions[i]->setEnabled(c[size_t(i)].enabled);
  }
  // Several rows can be selected only in the editing mode.
  bgProperties->setSelectionMode(uikit::EditingMode() ? QAbstractItemView::ExtendedSelection
                                                      : QAbstractItemView::SingleSelection);
}

void TfrmProperties::fillFilters() {
  // Refilling moves the current index several times; blocked signals keep that from looking like a
  // choice.
  const QSignalBlocker quiet(cbFilters);
  cbFilters->clear();
  // Entry 0 stands for no filter, which SelectFilter() and cbFiltersChange() rely on.
  cbFilters->addItem(kAllPropertiesName);
  if (filters_) cbFilters->addItems(filters_->Names());
}

void TfrmProperties::SelectFilter(const QString& name) {
  const int i = name.isEmpty() ? 0 : cbFilters->findText(name);
  // An unknown name, such as that of a deleted filter, falls back to all properties.
  cbFilters->setCurrentIndex(i < 0 ? 0 : i);
  cbFiltersChange();
}

QString TfrmProperties::SelectedFilter() const { return cbFilters->currentText(); }

QTableView* TfrmProperties::Grid() { return bgProperties; }

void TfrmProperties::cbFiltersChange() {
  // The first entry is passed on as an empty name, not as its caption.
  logic_.setFilter(cbFilters->currentIndex() > 0 ? cbFilters->currentText() : QString());
  fillGrid();
  UpdateActions();
}

void TfrmProperties::editFilters() {
  if (!filters_) return;
  const QString name = uikit::windowOpener().call(kShowPropDefFilter, session_, filters_.get());
  // Into the settings now, so the next save of them keeps the changes.
  filters_->Save();
  fillFilters();
  // Has to follow fillFilters(), which resets the box. It applies the filter even if its name is
  // unchanged, since its contents may have been edited.
  SelectFilter(name);
}

void TfrmProperties::focusMoved(QWidget* now) {
  // Only the grid and the filter box count as inside; the focus on another widget of the same
  // window makes the panel inactive.
  const bool inside = now && (now == bgProperties || now == cbFilters);
  if (inside == logic_.active()) return;
  // A dialog opened from here takes the focus for a while, and the focus is
  // nowhere while the window is inactive: the panel stays active until the
  // focus lands elsewhere in its window.
  if (!inside && (!now || now->window() != window())) return;
  logic_.setActive(inside);
  UpdateActions();
}

bool TfrmProperties::eventFilter(QObject* watched, QEvent* event) {
  // The event is not consumed, so the table still handles its own resizing.
  if (event->type() == QEvent::Resize && watched == bgProperties) fitColumns();
  if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
    // The panel's enabled command takes its key before the catalogue
    // window's command on the same key ("Ins", "F4", "Ctrl+V", ...), which
    // would otherwise make the key ambiguous; a disabled one leaves it.
    const QKeySequence key(static_cast<QKeyEvent*>(event)->keyCombination());
    for (QAction* a : actions())
      if (a->isEnabled() && a->shortcut() == key) {
        // Accepting the override makes Qt send the key as an ordinary press instead of a shortcut.
        // The command runs only on that press, so one key stroke triggers it once.
        event->accept();
        if (event->type() == QEvent::KeyPress) a->trigger();
        return true;
      }
  }
  return QFrame::eventFilter(watched, event);
}

void TfrmProperties::fitColumns() { core::SetGridColumnWidths(bgProperties, kShares); }

void TfrmProperties::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  // The edit has changed its width along with the frame, so the path is drawn again.
  contextPath_->Render();
}

PropertiesPanel* CreatePropertiesPanel(const catalogue::Session& session, int options, QWidget* tabSheet) {
  // With a tab sheet the panel is its child and is deleted with it; without one it has no parent
  // and the caller has to delete it.
  auto* panel = new TfrmProperties(session, options, tabSheet);
  if (tabSheet) {
    // A widget can have only one layout, so a box layout already on the sheet is reused and the
    // panel is added at its end.
    auto* box = qobject_cast<QBoxLayout*>(tabSheet->layout());
    if (!box) {
      box = new QVBoxLayout(tabSheet);
      box->setContentsMargins(0, 0, 0, 0);
    }
    box->addWidget(panel);
  }
  // A child added to a parent that is already visible stays hidden until it is shown.
  panel->show();
  return panel;
}

}  // namespace properties

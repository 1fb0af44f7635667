/*
 * Shows one codification table's codes in a modal grid and edits them in place. The rules and the
 * current code live in logic_, the model keeps a copy of its rows, and the window carries events
 * between the two. Reaching a code cell starts a short timer, the timer opens the editor over the
 * cell, and the closing editor hands its text and key back, so that logic_ takes the result, the
 * grid reloads and the cursor moves on. Deleting and filtering likewise change logic_ first and
 * reload the model after, because the model's rows follow only a reload.
 */
#include "codifier_windows/CodificationObjectAllWindow.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include "codifier_windows/CodeEditor.h"
#include "core/widgets/Help.h"
#include "model/MaterialClasses_classes.h"
#include "platform/ui/MenuTools.h"

namespace codifier {

using Column = CodificationObjectAllLogic::Column;

// The grid's rows: the logic's rows as they pass the filter.
class TableCodesModel : public QAbstractTableModel {
 public:
  // The columns are read once and stay for the model's life, while the rows are read again on each
  // reload. Text, bold and red are not stored here but asked of logic_ whenever the view wants
  // them.
  explicit TableCodesModel(CodificationObjectAllLogic& logic, QObject* parent)
      : QAbstractTableModel(parent), logic_(logic), columns_(logic.Columns()) {
    reload();
  }
  // A full reset, after which the view has no current cell and no selection. The selection model
  // sends no currentChanged for this, so cellChanged does not run by itself.
  void reload() {
    beginResetModel();
    rows_ = logic_.Rows();
    endResetModel();
  }
  // Null for a row out of range, such as the -1 of an invalid index. The pointer leads into rows_
  // and is stale after the next reload.
  const CodificationObjectAllLogic::Row* rowAt(int row) const {
    return row >= 0 && row < int(rows_.size()) ? &rows_[size_t(row)] : nullptr;
  }
  // Answers -1 for a code that is not among the rows shown. A null code gives -1 too: there can be
  // rows without a code, and a plain comparison would match the first of them.
  int rowOf(TCodificationCode* code) const {
    for (size_t i = 0; i < rows_.size(); ++i)
      if (code && rows_[i].code == code) return int(i);
    return -1;
  }
  // The code column has to be the last one logic_ names; the editor's place, the moves after it
  // and the limit in moveTo go by this.
  int codeColumn() const { return int(columns_.size()) - 1; }
  const std::vector<Column>& columns() const { return columns_; }

  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(rows_.size()); }
  int columnCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : int(columns_.size());
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section < int(columns_.size()))
      return logic_.ColumnTitle(columns_[size_t(section)]);
    return {};
  }
  QVariant data(const QModelIndex& index, int role) const override {
    const auto* row = rowAt(index.row());
    if (!row) return {};
    const Column column = columns_[size_t(index.column())];
    if (role == Qt::DisplayRole) return logic_.Text(*row, column);
    if (role == Qt::FontRole && logic_.Bold(*row)) {
      QFont bold;
      bold.setBold(true);
      return bold;
    }
    // Red marks the code cell alone, while bold takes the whole row.
    if (role == Qt::ForegroundRole && column == Column::Code && logic_.Red(*row)) return QColor(Qt::red);
    return {};
  }

 private:
  CodificationObjectAllLogic& logic_;
  std::vector<Column> columns_;
  std::vector<CodificationObjectAllLogic::Row> rows_;
};

// Giving an object switches logic_ to select mode. The table must not be null, as buildHeader
// reads its name at once.
TfrmCodificationObjectAll::TfrmCodificationObjectAll(TCodificationTable* table, bo::BusinessObject* object,
                                                     TCodificationCode* code, bool newCode, QWidget* parent)
    : QDialog(parent), logic_(table, object, code, newCode, object != nullptr) {
  setObjectName(QStringLiteral("frmCodificationObjectAll"));
  setWindowTitle(logic_.Caption());
  buildControls();
  // Each start begins the 200 ms anew, so running quickly down the code column opens one editor
  // where the movement stops, not one per row.
  Timer.setSingleShot(true);
  Timer.setInterval(200);
  connect(&Timer, &QTimer::timeout, this, [this] { openEditor(); });
  const int row = model_->rowOf(code);
  if (row >= 0) bgObjects->setCurrentIndex(model_->index(row, 0));
  updateActions();
}

void TfrmCodificationObjectAll::buildHeader(QVBoxLayout* layout) {
  auto* header = new QFormLayout;
  auto edit = [](const char* name, const QString& text) {
    auto* e = new QLineEdit(text);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    return e;
  };
  auto* table = logic_.Table();
  header->addRow(logic_.TableTitle(), edit("edTable", table->Get_Name()));
  header->addRow(QStringLiteral("Размерность"), edit("edCodeSize", QString::number(logic_.CodeSize())));
  // A table may have no attribute; the field then stays empty.
  auto* attribute = table->Get_attribute();
  header->addRow(QStringLiteral("Атрибут"),
                 edit("edAttribute", attribute ? attribute->Get_FullName() : QString()));
  layout->addLayout(header);
}

void TfrmCodificationObjectAll::buildControls() {
  auto* layout = new QVBoxLayout(this);
  buildHeader(layout);
  ActionSelect = uikit::MakeAction(this, "ActionSelect", QStringLiteral("Вы&брать"),
                                   QKeySequence(Qt::CTRL | Qt::Key_Return), "dialog-ok");
  ActionDelete =
      uikit::MakeAction(this, "ActionDelete", QStringLiteral("Удалить код"), Qt::Key_Delete, "edit-delete");
  ActionSections = uikit::MakeAction(this, "ActionSections", QStringLiteral("Фильтр по разделам"),
                                     QKeySequence(Qt::CTRL | Qt::Key_F), "view-filter");
  ActionSections->setCheckable(true);
  ActionSelect->setVisible(logic_.SelectMode());
  auto* bar = new QToolBar;
  bar->setObjectName(QStringLiteral("ToolBar"));
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  bar->addActions({ActionSelect, ActionDelete, ActionSections});
  bcbGrouping = new QComboBox;
  bcbGrouping->setObjectName(QStringLiteral("bcbGrouping"));
  for (auto* s : logic_.Sections()) bcbGrouping->addItem(logic_.SectionCaption(s));
  // The box would otherwise stand on its first section; -1 means no section to filterChanged. It
  // is set before the signal is connected, so no filter runs yet.
  bcbGrouping->setCurrentIndex(-1);
  bcbGrouping->setMinimumWidth(160);
  // A tool bar shows and hides an added widget through the action that addWidget returns, so the
  // action is hidden and not the box itself.
  bar->addWidget(bcbGrouping)->setVisible(false);
  layout->addWidget(bar);

  model_ = new TableCodesModel(logic_, this);
  bgObjects = new QTableView;
  bgObjects->setObjectName(QStringLiteral("bgObjects"));
  bgObjects->setModel(model_);
  // The view's own editors stay off, because openEditor lays a separate one over the cell.
  bgObjects->setEditTriggers(QAbstractItemView::NoEditTriggers);
  bgObjects->setSelectionMode(QAbstractItemView::SingleSelection);
  bgObjects->verticalHeader()->setDefaultSectionSize(18);
  layout->addWidget(bgObjects, 1);
  // Has to follow setModel: the view has no selection model before it, and a new model would bring
  // a new one.
  connect(bgObjects->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { cellChanged(); });
  connect(bgObjects, &QTableView::doubleClicked, this, [this] {
    if (ActionSelect->isVisible() && ActionSelect->isEnabled()) choose();
  });
  connect(ActionSelect, &QAction::triggered, this, [this] { choose(); });
  connect(ActionDelete, &QAction::triggered, this, [this] {
    logic_.DeleteCurrent();
    refresh();
  });
  connect(ActionSections, &QAction::toggled, this, [this, bar](bool on) {
    // No member keeps the action made for the box, so it is found again by its widget.
    for (auto* a : bar->actions())
      if (bar->widgetForAction(a) == bcbGrouping) a->setVisible(on);
    filterChanged();
  });
  connect(bcbGrouping, &QComboBox::currentIndexChanged, this, [this] { filterChanged(); });

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* exit = new QPushButton(QStringLiteral("В&ыход"));
  exit->setObjectName(QStringLiteral("btnExit"));
  connect(exit, &QPushButton::clicked, this, &QDialog::reject);
  auto* select = new QPushButton(QStringLiteral("Вы&брать"));
  select->setObjectName(QStringLiteral("btnSelect"));
  select->setVisible(logic_.SelectMode());
  connect(select, &QPushButton::clicked, ActionSelect, &QAction::trigger);
  // The button copies the action's enabled state on each change; updateActions, called at the end
  // of the constructor, gives the first one.
  connect(ActionSelect, &QAction::changed, select,
          [this, select] { select->setEnabled(ActionSelect->isEnabled()); });
  auto* help = new QPushButton(QStringLiteral("С&правка"));
  help->setObjectName(QStringLiteral("btnHelp"));
  connect(help, &QPushButton::clicked, this, [this] { core::ShowHelpContext(logic_.HelpContext()); });
  for (auto* b : {select, exit, help}) buttons->addWidget(b);
  layout->addLayout(buttons);
  resize(640, 480);
}

// The widths are shared out here because the viewport gets its real width only when the window is
// laid out. Shares of 1, 1 and 2 in 400 pixels give 100, 100 and 200, with fractions cut off.
void TfrmCodificationObjectAll::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  const auto& columns = model_->columns();
  double total = 0;
  for (Column c : columns) total += logic_.ColumnShare(c);
  const int width = bgObjects->viewport()->width();
  for (size_t i = 0; i < columns.size(); ++i)
    bgObjects->setColumnWidth(int(i), int(width * logic_.ColumnShare(columns[i]) / total));
  bgObjects->setFocus();
  // Later shows only share out the widths again and leave the current cell alone.
  if (!firstMove_) return;
  firstMove_ = false;
  // A new code pending: straight into its code cell, which opens the editor.
  const int row = bgObjects->currentIndex().row();
  moveTo(row < 0 ? 0 : row, logic_.NewCodePending() ? model_->codeColumn() : 0);
}

// To be called after a change in logic_ that can alter the rows. The actions are asked again at
// the end, since the reset itself does not lead to cellChanged.
void TfrmCodificationObjectAll::refresh() {
  auto* current = logic_.Current();
  model_->reload();
  const int row = model_->rowOf(current);
  if (row >= 0) bgObjects->setCurrentIndex(model_->index(row, bgObjects->currentIndex().column()));
  updateActions();
}

void TfrmCodificationObjectAll::updateActions() {
  ActionDelete->setEnabled(logic_.DeleteEnabled());
  ActionSelect->setEnabled(logic_.SelectEnabled());
}

// Keeps the current code of logic_ in step with the grid. A row without a code changes nothing
// there, so the last code stays current while the cursor passes over such a row. On the code
// column the row is noted for openEditor, which runs when the timer ends.
void TfrmCodificationObjectAll::cellChanged() {
  const QModelIndex index = bgObjects->currentIndex();
  const auto* row = model_->rowAt(index.row());
  if (row && row->code) logic_.SetCurrent(row->code);
  updateActions();
  if (row && row->code && index.column() == model_->codeColumn()) {
    editRow_ = index.row();
    Timer.start();
  }
}

void TfrmCodificationObjectAll::openEditor() {
  const auto* row = model_->rowAt(editRow_);
  // Time has passed since the row was noted: a reload may have removed it or the cursor may stand
  // on another row, and the editor must not open over a row already left.
  if (!row || !row->code || bgObjects->currentIndex().row() != editRow_) return;
  const QRect cell = GetGridCellRect(bgObjects, editRow_, model_->codeColumn());
  ShowCodeEditor(
      bgObjects, cell, logic_.CodeSize(), row->code->Get_Code(),
      [this](const QString& text, int key) { editorClosed(text, key); },
      [this](const QString& text) { return logic_.Check(text); });
}

// Result comes before refresh so that the reloaded rows show the edit; Esc is passed on as a
// cancel. Down from row 4 goes to row 5 in the same column, where cellChanged starts the timer
// again, so codes can be typed one below the other.
void TfrmCodificationObjectAll::editorClosed(const QString& text, int key) {
  logic_.Result(text, key == Qt::Key_Escape);
  const int column = model_->codeColumn();
  int row = editRow_;
  refresh();
  // The row is looked up again, as the reloaded rows may stand differently. A current code that is
  // not shown gives -1, which moveTo turns into row 0.
  if (logic_.Current()) row = model_->rowOf(logic_.Current());
  switch (key) {
    case Qt::Key_Up:
      moveTo(row - 1, column);
      break;
    case Qt::Key_Down:
      moveTo(row + 1, column);
      break;
    case Qt::Key_Right:
      moveTo(row, column);
      break;
    default:  // Esc, Enter, Left: one column left
      moveTo(row, column - 1);
  }
}

// Takes positions outside the grid: with 10 rows, row 10 becomes 9 and row -1 becomes 0, so Down
// on the last row stays there. An empty grid returns first, because clamp needs an upper bound not
// below the lower one.
void TfrmCodificationObjectAll::moveTo(int row, int column) {
  if (model_->rowCount({}) == 0) return;
  row = std::clamp(row, 0, model_->rowCount({}) - 1);
  bgObjects->setCurrentIndex(model_->index(row, std::clamp(column, 0, model_->codeColumn())));
}

// The timer is stopped after cellChanged, which can start it; the other way round the editor could
// still open after the choice. SelectEnabled comes last, so it is asked about the code cellChanged
// made current.
void TfrmCodificationObjectAll::choose() {
  if (CodeEditCancelled()) cellChanged();
  Timer.stop();
  if (logic_.SelectEnabled()) accept();
}

void TfrmCodificationObjectAll::filterChanged() {
  logic_.SetFilter(ActionSections->isChecked());
  // The box was filled from Sections in the same order, so its index picks the section; -1 or an
  // index past the end gives null. The section is passed with the filter off as well.
  const int i = bcbGrouping->currentIndex();
  const auto sections = logic_.Sections();
  logic_.SetFilterSection(i >= 0 && i < int(sections.size()) ? sections[size_t(i)] : nullptr);
  refresh();
}

// How the window was closed is not asked, so leaving by "В&ыход" also answers the current code. A
// code deleted meanwhile gives null, and a null table gives null without opening the window.
TCodificationCode* ShowTableCodes(TCodificationTable* table, bo::BusinessObject* object,
                                  TCodificationCode* code, bool newCode) {
  if (!table) return nullptr;
  TfrmCodificationObjectAll window(table, object, code, newCode, QApplication::activeWindow());
  window.exec();
  auto* current = window.Logic().Current();
  return current && !current->isDeleted() ? current : nullptr;
}

}  // namespace codifier

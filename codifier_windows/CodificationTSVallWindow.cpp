/*
 * Lists the typo-sizes of a chosen sortament with their codes and lets the codes be edited in
 * place, one row after another. The choice, the filters and the code size live in the logic; the
 * table model keeps a copy of the value list the logic returns, so each filter change is set in
 * the logic first and then followed by a reload. Moving to a code cell starts a short timer that
 * opens the editor, and the key that closes the editor decides which cell comes next. The same
 * dialog class serves as a docked page or as a modal window.
 */
#include "codifier_windows/CodificationTSVallWindow.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include "codifier_windows/CodeEditor.h"
#include "core/widgets/Help.h"
#include "model/MaterialClasses_classes.h"
#include "platform/ui/MenuTools.h"

namespace codifier {

namespace {
constexpr int kCodeColumn = 1;
constexpr int kHelpTypoSizeCodes = 322;
}  // namespace

// A flat two-column table over a snapshot of logic_.Values(). The pointers are not owned. Edits
// and deletions only repaint rows, so a row that no longer matches a filter stays listed until the
// next reload.
class TypoSizeCodesModel : public QAbstractTableModel {
 public:
  TypoSizeCodesModel(CodificationTSVallLogic& logic, QObject* parent)
      : QAbstractTableModel(parent), logic_(logic) {}
  void reload() {
    beginResetModel();
    values_ = logic_.Values();
    endResetModel();
  }
  // Gives null for a row out of range, including the -1 of an invalid index, so callers may pass
  // currentIndex().row() without checking it.
  TTypoSizeValue* valueAt(int row) const {
    return row >= 0 && row < int(values_.size()) ? values_[size_t(row)] : nullptr;
  }
  // Returns -1 for null and for a value that is not in the current list, for instance one hidden
  // by a filter.
  int rowOf(TTypoSizeValue* value) const {
    const auto it = std::find(values_.begin(), values_.end(), value);
    return value && it != values_.end() ? int(it - values_.begin()) : -1;
  }
  void changed(int row) { emit dataChanged(index(row, 0), index(row, 1)); }
  void changedAll() { emit dataChanged(index(0, 0), index(rowCount({}) - 1, 1)); }
  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : int(values_.size());
  }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 2; }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return section == 0 ? QStringLiteral("Типоразмер") : QStringLiteral("Код типоразмера");
  }
  QVariant data(const QModelIndex& index, int role) const override {
    auto* value = valueAt(index.row());
    if (!value) return {};
    if (role == Qt::DisplayRole)
      return index.column() == 0 ? value->Get_ItemValue() : CodificationTSVallLogic::CodeText(value);
    // Only the code cell turns red, and the logic decides when; the typo-size name keeps its
    // normal colour.
    if (role == Qt::ForegroundRole && index.column() == kCodeColumn && logic_.Red(value))
      return QColor(Qt::red);
    return {};
  }

 private:
  CodificationTSVallLogic& logic_;
  std::vector<TTypoSizeValue*> values_;
};

TfrmCodificationTSVall::TfrmCodificationTSVall(const catalogue::Session& session, bool docked,
                                               QWidget* parent)
    : QDialog(parent, docked ? Qt::Widget : Qt::Dialog), logic_(session) {
  setObjectName(QStringLiteral("frmCodificationTSVall"));
  setWindowTitle(QStringLiteral("Кодификация типоразмеров"));
  buildControls();
  pnButtons->setVisible(!docked);
  // Each start() restarts the wait, so running quickly over several code cells opens one editor,
  // not many. With moves at 0, 40 and 80 ms it opens at about 180 ms.
  Timer.setSingleShot(true);
  Timer.setInterval(100);
  connect(&Timer, &QTimer::timeout, this, [this] { openEditor(); });
  // This runs through to updateActions, which touches the size box, the grid and the actions, so
  // buildControls must be finished by now.
  fillSortaments();
  updateActions();
}

QToolBar* TfrmCodificationTSVall::buildToolBar() {
  ActionOnlyAssigned = uikit::MakeAction(this, "ActionOnlyAssigned",
                                         QStringLiteral("Показать только типоразмеры с назначеными кодами"),
                                         QKeySequence(Qt::ALT | Qt::Key_F), "view-filter");
  ActionAbilitySortament =
      uikit::MakeAction(this, "ActionAbilitySortament",
                        QStringLiteral("Показать сортаменты с учетом применяемости"), {}, "view-list-tree");
  ActionAbilityTSV = uikit::MakeAction(this, "ActionAbilityTSV",
                                       QStringLiteral("Показать типоразмеры с учетом применямости"), {},
                                       "view-list-details");
  ActionDelete =
      uikit::MakeAction(this, "ActionDelete", QStringLiteral("Удалить код"), Qt::Key_Delete, "edit-delete");
  ActionFilter = uikit::MakeAction(this, "ActionFilter", QStringLiteral("Показать фильтр"),
                                   QKeySequence(Qt::CTRL | Qt::Key_F), "edit-find");
  for (auto* a : {ActionOnlyAssigned, ActionAbilitySortament, ActionAbilityTSV, ActionFilter})
    a->setCheckable(true);
  // Short texts on the bar, the full ones in the tips, so the bar fits the window.
  const std::pair<QAction*, const char*> shortTexts[] = {{ActionOnlyAssigned, "С кодами"},
                                                         {ActionAbilitySortament, "Применяемые сортаменты"},
                                                         {ActionAbilityTSV, "Применяемые типоразмеры"},
                                                         {ActionFilter, "Фильтр"}};
  for (const auto& [action, text] : shortTexts) {
    action->setToolTip(action->text());
    action->setIconText(QString::fromUtf8(text));
  }
  auto* bar = new QToolBar;
  bar->setObjectName(QStringLiteral("ToolBar"));
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  bar->addActions({ActionOnlyAssigned, ActionAbilitySortament, ActionAbilityTSV, ActionDelete, ActionFilter});
  lcLocator = new QLineEdit;
  lcLocator->setObjectName(QStringLiteral("lcLocator"));
  lcLocator->setPlaceholderText(QStringLiteral("Типоразмер содержит..."));
  locatorAction_ = bar->addWidget(lcLocator);
  // The edit is shown and hidden through the action returned by addWidget, because the tool bar
  // controls the visibility of the widgets it holds.
  locatorAction_->setVisible(false);
  connect(ActionOnlyAssigned, &QAction::toggled, this, [this](bool on) {
    logic_.SetOnlyAssigned(on);
    reloadValues();
  });
  connect(ActionAbilityTSV, &QAction::toggled, this, [this](bool on) {
    logic_.SetValueApplicability(on);
    reloadValues();
  });
  // This filter changes the list of sortaments, so the combo box is refilled; that reloads the
  // values as well.
  connect(ActionAbilitySortament, &QAction::toggled, this, [this](bool on) {
    logic_.SetSortamentApplicability(on);
    fillSortaments();
  });
  connect(ActionFilter, &QAction::toggled, this, [this](bool on) {
    locatorAction_->setVisible(on);
    // Switching the filter off clears the locator in the logic but leaves the text in the edit, so
    // switching it on again applies the same text.
    logic_.SetLocator(on ? lcLocator->text() : QString());
    reloadValues();
  });
  connect(lcLocator, &QLineEdit::textChanged, this, [this](const QString& text) {
    logic_.SetLocator(text);
    reloadValues();
  });
  connect(ActionDelete, &QAction::triggered, this, [this] {
    logic_.DeleteCode(model_->valueAt(bgTSV->currentIndex().row()));
    // Only the row is repainted, without a reload, so the current cell is kept.
    model_->changed(bgTSV->currentIndex().row());
    updateActions();
  });
  return bar;
}

void TfrmCodificationTSVall::buildControls() {
  auto* header = new QGridLayout;
  bcbSortament = new QComboBox;
  bcbSortament->setObjectName(QStringLiteral("bcbSortament"));
  bcbSortament->setMaxVisibleItems(15);
  seCodeSize = new QSpinBox;
  seCodeSize->setObjectName(QStringLiteral("seCodeSize"));
  seCodeSize->setRange(1, 50);
  seCodeSize->findChild<QLineEdit*>()->setReadOnly(true);  // changed with its arrows only
  pnCount = new QLabel(QStringLiteral("0"));
  pnCount->setObjectName(QStringLiteral("pnCount"));
  header->addWidget(new QLabel(QStringLiteral("Наименование сортамента")), 0, 0);
  header->addWidget(bcbSortament, 0, 1, 1, 5);
  header->addWidget(new QLabel(QStringLiteral("Размерность")), 1, 0);
  header->addWidget(seCodeSize, 1, 1);
  header->addWidget(new QLabel(QStringLiteral("Типоразмеров")), 1, 2);
  header->addWidget(pnCount, 1, 3);
  header->setColumnStretch(5, 1);
  // The model must be set before the selection model is connected below, since setModel gives the
  // view a new selection model.
  model_ = new TypoSizeCodesModel(logic_, this);
  bgTSV = new QTableView;
  bgTSV->setObjectName(QStringLiteral("bgTSV"));
  bgTSV->setModel(model_);
  bgTSV->setEditTriggers(QAbstractItemView::NoEditTriggers);
  bgTSV->setSelectionMode(QAbstractItemView::SingleSelection);
  bgTSV->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  bgTSV->verticalHeader()->setDefaultSectionSize(18);
  connect(bgTSV->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { cellChanged(); });
  connect(bcbSortament, &QComboBox::currentIndexChanged, this, [this] { sortamentChosen(); });
  connect(seCodeSize, &QSpinBox::valueChanged, this, [this](int size) {
    logic_.SetCodeSize(size);
    // A new size leaves the set of rows alone, so the cells are redrawn without fetching the
    // values again.
    model_->changedAll();
  });
  pnButtons = new QWidget;
  pnButtons->setObjectName(QStringLiteral("pnButtons"));
  auto* buttons = new QHBoxLayout(pnButtons);
  buttons->addStretch();
  auto* exit = new QPushButton(QStringLiteral("В&ыход"));
  exit->setObjectName(QStringLiteral("btnExit"));
  connect(exit, &QPushButton::clicked, this, &QDialog::reject);
  auto* help = new QPushButton(QStringLiteral("С&правка"));
  help->setObjectName(QStringLiteral("btnHelp"));
  connect(help, &QPushButton::clicked, this, [] { core::ShowHelpContext(kHelpTypoSizeCodes); });
  buttons->addWidget(exit);
  buttons->addWidget(help);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(header);
  layout->addWidget(buildToolBar());
  layout->addWidget(bgTSV, 1);
  layout->addWidget(pnButtons);
  setMinimumWidth(510);
  resize(660, 460);
}

// Refills the combo box and tries to keep the chosen sortament. If it is no longer listed,
// findData gives -1, the box has no current item, and sortamentChosen clears the choice in the
// logic.
void TfrmCodificationTSVall::fillSortaments() {
  auto* chosen = logic_.Sortament();
  // Without the blocker, clear() and the first addItem would each signal a change and make the
  // logic switch sortament midway; the one explicit call at the end replaces those signals.
  const QSignalBlocker block(bcbSortament);
  bcbSortament->clear();
  for (auto* s : logic_.Sortaments())
    bcbSortament->addItem(s->Get_DisplayName(),
                          QVariant::fromValue<void*>(static_cast<bo::BusinessObject*>(s)));
  bcbSortament->setCurrentIndex(
      bcbSortament->findData(QVariant::fromValue<void*>(static_cast<bo::BusinessObject*>(chosen))));
  sortamentChosen();
}

// Changing the combo index runs sortamentChosen at once, so the model already holds the new
// sortament's values when the row is looked up. A null sortament keeps the present choice, and a
// value not in the list selects nothing.
void TfrmCodificationTSVall::Preselect(TSortament* sortament, TTypoSizeValue* value, bool lockSortament) {
  if (sortament) {
    bcbSortament->setCurrentIndex(
        bcbSortament->findData(QVariant::fromValue<void*>(static_cast<bo::BusinessObject*>(sortament))));
  }
  bcbSortament->setEnabled(!lockSortament);
  const int row = model_->rowOf(value);
  if (row >= 0) {
    // Column 0 is chosen on purpose: cellChanged starts the editor only for the code column.
    bgTSV->setCurrentIndex(model_->index(row, 0));
    bgTSV->setFocus();
  }
}

void TfrmCodificationTSVall::sortamentChosen() {
  // With no current item the data is empty, the pointer is null, and the logic is given a null
  // sortament.
  auto* object = static_cast<bo::BusinessObject*>(bcbSortament->currentData().value<void*>());
  logic_.SetSortament(dynamic_cast<TSortament*>(object));
  {
    // The size is only being displayed here; unblocked, valueChanged would write it back through
    // SetCodeSize. Without a sortament the box shows 1, its minimum.
    const QSignalBlocker block(seCodeSize);
    seCodeSize->setValue(logic_.Sortament() ? logic_.CodeSize() : 1);
  }
  reloadValues();
}

void TfrmCodificationTSVall::reloadValues() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The model reset clears the view's current index without emitting currentChanged, so the count
  // and the actions are brought up to date explicitly afterwards.
  model_->reload();
  QApplication::restoreOverrideCursor();
  pnCount->setText(QString::number(model_->rowCount({})));
  updateActions();
}

void TfrmCodificationTSVall::updateActions() {
  const bool chosen = logic_.Sortament() != nullptr;
  seCodeSize->setEnabled(chosen);
  ActionFilter->setEnabled(chosen);
  ActionAbilityTSV->setEnabled(chosen);
  ActionOnlyAssigned->setEnabled(chosen);
  // Delete is the shortcut of this action, so it is disabled if the size box has the focus at this
  // point. With no current row the logic is asked about null.
  ActionDelete->setEnabled(!seCodeSize->hasFocus() &&
                           logic_.DeleteEnabled(model_->valueAt(bgTSV->currentIndex().row())));
}

void TfrmCodificationTSVall::cellChanged() {
  updateActions();
  const QModelIndex index = bgTSV->currentIndex();
  if (index.column() != kCodeColumn || !model_->valueAt(index.row())) return;
  // The row is remembered for both the timer and the closing editor, which work on editRow_ and
  // not on the view's current row.
  editRow_ = index.row();
  Timer.start();
}

void TfrmCodificationTSVall::openEditor() {
  auto* value = model_->valueAt(editRow_);
  // The current row may have changed or the list been reloaded during the delay, so both are
  // checked again before the editor opens.
  if (!value || bgTSV->currentIndex().row() != editRow_) return;
  ShowCodeEditor(
      bgTSV, GetGridCellRect(bgTSV, editRow_, kCodeColumn), logic_.CodeSize(),
      CodificationTSVallLogic::CodeText(value),
      [this](const QString& text, int key) { editorClosed(text, key); },
      [this, value](const QString& text) { return logic_.Check(value, text); });
}

// Hands the text to the logic, with a flag for Escape, then moves on. Up and Down stay in the code
// column, so the new current cell starts the timer and the next editor opens; this lets codes be
// typed down the list. Right stays on the same cell, which is no change of current cell and opens
// nothing. Other keys go to column 0.
void TfrmCodificationTSVall::editorClosed(const QString& text, int key) {
  logic_.Result(model_->valueAt(editRow_), text, key == Qt::Key_Escape);
  model_->changed(editRow_);
  int row = editRow_;
  int column = kCodeColumn;
  if (key == Qt::Key_Up)
    --row;
  else if (key == Qt::Key_Down)
    ++row;
  else if (key != Qt::Key_Right)
    column = 0;
  // Keeps the row inside the list: with 5 rows, Down on row 4 gives 5, which is clamped back to 4,
  // so the cell does not change and no editor follows. The inner max keeps the upper bound at 0
  // for an empty list, as std::clamp needs a range that is not reversed.
  row = std::clamp(row, 0, std::max(0, model_->rowCount({}) - 1));
  bgTSV->setCurrentIndex(model_->index(row, column));
  updateActions();
}

void ShowTypoSizeCodes(const catalogue::Session& session, bo::BusinessObject* sortament,
                       bo::BusinessObject* typoSizeValue, bool lockSortament) {
  // The window lives on the stack and exec() blocks until it is closed. Arguments that are null or
  // of another class become null in the casts below, and Preselect then skips them.
  TfrmCodificationTSVall window(session, false, QApplication::activeWindow());
  window.Preselect(dynamic_cast<TSortament*>(sortament), dynamic_cast<TTypoSizeValue*>(typoSizeValue),
                   lockSortament);
  window.exec();
}

}  // namespace codifier

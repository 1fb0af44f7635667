/*
 * Builds the friction grids and the dialogs that add, change, delete and search their rows. The
 * three grid functions share one layout: text in three columns, with the row's id kept as user
 * data on the first cell, so it survives editing of the text. The section dialog gathers edits and
 * saves them only through its onSave callback, called from done(). The delete dialog just shows
 * what would go, and the search dialog moves the selection in a grid that belongs to its caller.
 */
#include "satellites/dorvale/DorvaleDialogs.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "satellites/dorvale/DorvaleLogic.h"

namespace satellites::dorvale {
namespace {
constexpr int kGridRows = 999;   // data rows of an empty editing grid
constexpr int kSpareRows = 100;  // free rows below a section's own

}  // namespace

void SetUpFricGrid(QTableWidget* grid, int dataRows, bool editable) {
  grid->setObjectName("ctl1004");
  grid->setColumnCount(3);
  grid->setHorizontalHeaderLabels({"Материалы", "Поверхность", "Коэффициент трения"});
  grid->setRowCount(dataRows);
  grid->setEditTriggers(editable ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
  grid->setSelectionBehavior(editable ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
  grid->verticalHeader()->setVisible(false);
  grid->horizontalHeader()->setStretchLastSection(true);
}

// The grid takes ownership of each new item and deletes the one it replaces. Columns must already
// be set up, as SetUpFricGrid does.
void PutFricRow(QTableWidget* grid, int row, const FricRow& data) {
  const QString texts[3] = {data.material, data.surface, data.coefficient};
  for (int c = 0; c < 3; ++c) {
    auto* item = new QTableWidgetItem(texts[c]);
    if (c == 0) item->setData(Qt::UserRole, data.id);
    grid->setItem(row, c, item);
  }
}

// Cells nobody filled have no item and read as empty text. A first cell typed by the user has an
// item but no stored id, which converts to 0; without a first item the id keeps the default of
// FricRow.
FricRow FricRowAt(const QTableWidget* grid, int row) {
  FricRow r;
  auto text = [&](int c) { return grid->item(row, c) ? grid->item(row, c)->text() : QString(); };
  r.material = text(0);
  r.surface = text(1);
  r.coefficient = text(2);
  if (grid->item(row, 0)) r.id = grid->item(row, 0)->data(Qt::UserRole).toLongLong();
  return r;
}

CSectionGridDlg::CSectionGridDlg(int dialogId, const QString& section, const QList<FricRow>& rows,
                                 QWidget* parent)
    : SatelliteDialog(dialogId, dialogId == 155 ? "Добавление" : "Изменение", parent) {
  const bool adding = dialogId == 155;
  auto* layout = new QVBoxLayout(this);
  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(new QLabel("Раздел:", this));
  name_ = new QLineEdit(section, this);
  name_->setObjectName("ctl1044");
  name_->setReadOnly(!adding);
  nameRow->addWidget(name_);
  layout->addLayout(nameRow);
  grid_ = new QTableWidget(this);
  // Rows are added nowhere else, so the size must leave room for typing: 20 rows give max(999,
  // 120) = 999, and 950 give max(999, 1050) = 1050.
  SetUpFricGrid(grid_, std::max<int>(kGridRows, int(rows.size()) + kSpareRows), true);
  for (int i = 0; i < rows.size(); ++i) PutFricRow(grid_, i, rows[i]);
  grid_->resizeColumnsToContents();
  layout->addWidget(grid_);
  if (!adding) {
    // Kept hidden: deleting a section is the delete command's work.
    auto* remove = makeButton(this, "&Удалить раздел", 1046);
    remove->hide();
  }
  ok_ = addButtonRow(layout, adding ? "O&K" : "&OK", adding ? "С&правка" : "&Справка");
  // Connected only after the grid is filled; otherwise putting in the given rows would already
  // count as a change.
  connect(grid_, &QTableWidget::cellClicked, this, [this] { modified_ = true; });
  // Typing without a click also changes the rows; it must not be lost.
  connect(grid_, &QTableWidget::itemChanged, this, [this] { modified_ = true; });
  connect(name_, &QLineEdit::textEdited, this, [this] { OnChangeName(); });
  // A new section starts without OK until a name is typed. When changing one, the name is
  // read-only, so OnChangeName never runs and OK stays enabled.
  ok_->setEnabled(!adding);
  resize(520, 420);
}

void CSectionGridDlg::OnChangeName() {
  modified_ = true;
  ok_->setEnabled(!name_->text().isEmpty());
}

QString CSectionGridDlg::sectionName() const { return name_->text(); }

// Returns every grid row, blank spare ones included, so the code that saves has to sort those out.
// Positions match the grid.
QList<FricRow> CSectionGridDlg::rows() const {
  QList<FricRow> result;
  for (int r = 0; r < grid_->rowCount(); ++r) result << FricRowAt(grid_, r);
  return result;
}

// OK, Cancel, Escape and the window's close button all end here, so both questions are asked in
// one place. Returning without calling QDialog::done keeps the dialog open with its contents.
void CSectionGridDlg::done(int result) {
  if (result == QDialog::Accepted) {
    // OK without changes closes as Rejected, so the caller sees that nothing was saved and no
    // question is asked.
    if (!modified_) return QDialog::done(QDialog::Rejected);
    if (!askYes("Сохранить изменения?")) return;
    // Runs while the dialog is still open, so a failed save loses nothing that was typed.
    if (onSave && !onSave()) return;
    return QDialog::done(QDialog::Accepted);
  }
  if (modified_ && !askYes("Выйти без сохранения?")) return;
  QDialog::done(result);
}

// Deletes nothing itself: accepting it only tells the caller to go ahead. The grid has exactly the
// given rows and cannot be edited.
CDeleteSectionDlg::CDeleteSectionDlg(const QString& section, const QList<FricRow>& rows, QWidget* parent)
    : SatelliteDialog(156, "Удаление объекта", parent) {
  auto* layout = new QVBoxLayout(this);
  addWarningRow(layout, "Компоненты группы будут удалены!");
  auto* name = new QLineEdit(section, this);
  name->setObjectName("ctl1044");
  name->setReadOnly(true);
  layout->addWidget(name);
  grid_ = new QTableWidget(this);
  SetUpFricGrid(grid_, int(rows.size()), false);
  for (int i = 0; i < rows.size(); ++i) PutFricRow(grid_, i, rows[i]);
  grid_->resizeColumnsToContents();
  layout->addWidget(grid_);
  addButtonRow(layout, "&OK", "С&правка");
  resize(480, 360);
}

// Keeps a plain pointer to the caller's grid, which must outlive the dialog.
CSearchDlg::CSearchDlg(QTableWidget* grid, QWidget* parent)
    : SatelliteDialog(153, "Поиск", parent), grid_(grid) {
  auto* layout = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel("Материал", this));
  text_ = new QLineEdit(this);
  text_->setObjectName("ctl1042");
  left->addWidget(text_);
  left->addStretch();
  layout->addLayout(left, 1);
  find_ = addSearchButtons(layout, 1043, "&Отмена", "С&правка");
  find_->setEnabled(false);
  connect(text_, &QLineEdit::textChanged, this, [this] { find_->setEnabled(!text_->text().isEmpty()); });
  connect(find_, &QPushButton::clicked, this, &CSearchDlg::OnFindNext);
}

// Cells without an item go in as empty text, so an index in the list is also a grid row. A match
// in row 4 sets start_ to 5, and the next search goes on below it instead of finding the same row
// again.
void CSearchDlg::OnFindNext() {
  QStringList materials;
  for (int r = 0; r < grid_->rowCount(); ++r)
    materials << (grid_->item(r, 0) ? grid_->item(r, 0)->text() : QString());
  const int row = FindNextMaterial(materials, text_->text(), start_);
  if (row < 0) return;  // past the last match nothing changes
  grid_->clearSelection();
  grid_->selectRow(row);
  grid_->scrollToItem(grid_->item(row, 0));
  start_ = row + 1;
}

}  // namespace satellites::dorvale

/*
 * Shows the object clipboard in a modal window, one group at a time. fill rebuilds the class list
 * and calls showClass, which loads the group into the logic and then the grid, so that grid rows
 * and the logic's object list match. Deleting goes through the logic and then fills everything
 * again. updateActions follows each of these steps and closes the visible window once the
 * clipboard is empty.
 */
#include "main_window/favourites/ClipBoardWindow.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <set>

#include "catalogue/PropertyValues.h"
#include "core/widgets/Help.h"
#include "core/widgets/ValueNumberMark.h"
#include "platform/ui/DialogList.h"

namespace mainwindow {

ClipBoardWindow::ClipBoardWindow(const catalogue::WindowContext& context, QWidget* parent)
    : QDialog(parent), logic_(context) {
  setObjectName(QStringLiteral("frmClipBoardInfo"));
  setWindowTitle(QStringLiteral("Содержимое буфера обмена"));
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QToolBar(this);
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  actDelete_ =
      new QAction(style()->standardIcon(QStyle::SP_TrashIcon), QStringLiteral("Удалить из буфера"), this);
  actDelete_->setObjectName(QStringLiteral("ActionDelete"));
  actDelete_->setShortcut(QKeySequence(Qt::Key_Delete));
  actInform_ =
      new QAction(style()->standardIcon(QStyle::SP_FileDialogInfoView), QStringLiteral("Подробнее..."), this);
  actInform_->setObjectName(QStringLiteral("ActionInform"));
  actInform_->setShortcut(QKeySequence(Qt::Key_F3));
  for (QAction* a : {actDelete_, actInform_}) {
    // The shortcuts work while the focus is in the window or one of its children. For that the
    // actions must be added to the dialog itself as well as to the toolbar.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    bar->addAction(a);
    addAction(a);
  }
  layout->addWidget(bar);
  cbClassID_ = new QComboBox(this);
  cbClassID_->setObjectName(QStringLiteral("cbClassID"));
  layout->addWidget(cbClassID_);
  grid_ = new QTableWidget(0, 1, this);
  grid_->setObjectName(QStringLiteral("grid"));
  grid_->horizontalHeader()->hide();
  grid_->verticalHeader()->hide();
  grid_->horizontalHeader()->setStretchLastSection(true);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(grid_, 1);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("В&ыход"), QDialogButtonBox::RejectRole)->setObjectName("btnExit");
  QPushButton* help = buttons->addButton(QStringLiteral("С&правка"), QDialogButtonBox::HelpRole);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, [] { core::ShowHelpContext(13); });
  // The activated signal comes from a choice by the user, not from setCurrentIndex, so code that
  // sets the index must call showClass itself.
  connect(cbClassID_, &QComboBox::activated, this, [this](int i) { showClass(i); });
  connect(actDelete_, &QAction::triggered, this, [this] { deleteSelected(); });
  connect(actInform_, &QAction::triggered, this, [this] { inform(); });
  connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { inform(); });
  connect(grid_, &QTableWidget::currentCellChanged, this, [this] { updateActions(); });
  resize(460, 320);
}

void ClipBoardWindow::fill() {
  cbClassID_->clear();
  for (const QString& group : logic_.Groups())
    cbClassID_->addItem(ClipBoardLogic::ClassCaption(group), group);
  // An empty list gives index -1, which showClass turns into an empty group and an empty grid.
  cbClassID_->setCurrentIndex(cbClassID_->count() > 0 ? 0 : -1);
  showClass(cbClassID_->currentIndex());
}

void ClipBoardWindow::showClass(int index) {
  logic_.ShowGroup(index >= 0 ? cbClassID_->itemData(index).toString() : QString());
  const auto& objects = logic_.Objects();
  grid_->setRowCount(int(objects.size()));
  for (size_t i = 0; i < objects.size(); ++i) {
    auto* cell = new QTableWidgetItem(ClipBoardLogic::ObjectText(objects[i]));
    core::MarkValueNumber(cell, catalogue::ValueNumberProblem(objects[i]));
    // The table takes ownership of the cell and deletes the one it replaces.
    grid_->setItem(int(i), 0, cell);
  }
  if (!objects.empty()) grid_->setCurrentCell(0, 0);
  // Needed even after setCurrentCell, which sends no signal when the current cell stays the same.
  updateActions();
}

void ClipBoardWindow::updateActions() {
  const bool current = logic_.RowCurrent(grid_->currentRow());
  actDelete_->setEnabled(current);
  actInform_->setEnabled(current);
  // The visibility test keeps fill, which runs before exec, from rejecting a dialog that is not
  // yet open.
  if (isVisible() && logic_.ClipBoardEmpty()) reject();
}

void ClipBoardWindow::deleteSelected() {
  std::set<int> rows;
  for (const QModelIndex& i : grid_->selectionModel()->selectedRows()) rows.insert(i.row());
  // With no selected row the current one is deleted; the set holds each row once.
  if (rows.empty() && grid_->currentRow() >= 0) rows.insert(grid_->currentRow());
  logic_.Remove(rows);
  // Must be a copy, because fill shows the first group and so changes the logic's own value.
  const QString group = logic_.Group();
  fill();
  // Returns to the group shown before. If its last object was deleted, findData gives -1 and the
  // first group stays.
  const int again = cbClassID_->findData(group);
  if (again >= 0) {
    cbClassID_->setCurrentIndex(again);
    showClass(again);
  }
  updateActions();
}

void ClipBoardWindow::inform() {
  if (!logic_.RowCurrent(grid_->currentRow())) return;
  logic_.Inform(grid_->currentRow());
  grid_->setFocus();
  // The clipboard may have changed while the editor was open, so the actions are checked again.
  updateActions();
}

void ShowClipBoardInfo(const catalogue::WindowContext& context) {
  if (ClipBoardLogic(context).ClipBoardEmpty()) return;
  ClipBoardWindow window(context);
  // Fills the window before it opens, so it appears with the first group loaded.
  window.fill();
  uikit::DialogRegistration registration(&window);
  window.exec();
}

}  // namespace mainwindow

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

#include "catalogue/ClipBoard.h"
#include "catalogue/Designation.h"
#include "core/Messages.h"
#include "core/widgets/Help.h"
#include "model/MaterialClasses_classes.h"
#include "platform/ui/DialogList.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/EditorsEntries.h"

namespace mainwindow {

ClipBoardWindow::ClipBoardWindow(QWidget* parent) : QDialog(parent) {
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
  connect(cbClassID_, &QComboBox::activated, this, [this](int i) { showClass(i); });
  connect(actDelete_, &QAction::triggered, this, [this] { deleteSelected(); });
  connect(actInform_, &QAction::triggered, this, [this] { inform(); });
  connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { inform(); });
  connect(grid_, &QTableWidget::currentCellChanged, this, [this] { updateActions(); });
  resize(460, 320);
}

QString ClipBoardWindow::ClassCaption(const QString& group) {
  if (group == QLatin1String("SORTAMENTEX")) return QStringLiteral("Экземпляры сортаментов");
  if (group == QLatin1String("PROPVALUE")) return QStringLiteral("Значения свойств");
  if (group == QLatin1String("PROPDEF")) return QStringLiteral("Определения свойств");
  return {};
}

QString ClipBoardWindow::ObjectText(bo::BusinessObject* object) {
  if (auto* value = dynamic_cast<TPropValue*>(object)) {
    TProperties* links = value->Get_properties();
    TPropDef* def = links ? links->Get_propDef() : nullptr;
    return core::FormatMsg(
        QStringLiteral("%s = %s %s"),
        {def ? def->Get_DisplayName() : QString(), value->Get_Format(), value->Get_MUnitDesignation()});
  }
  // An instance as the other windows show it, saying so when no pattern is set.
  if (auto* instance = dynamic_cast<TSortamentEx*>(object))
    return catalogue::GetSortamentExDesignation(instance);
  if (auto* named = dynamic_cast<TIDAbleObject*>(object)) return named->Get_DisplayName();
  return {};
}

void ClipBoardWindow::fill() {
  cbClassID_->clear();
  for (const QString& group : catalogue::GetClipBoard().ClassNames())
    cbClassID_->addItem(ClassCaption(group), group);
  cbClassID_->setCurrentIndex(cbClassID_->count() > 0 ? 0 : -1);
  showClass(cbClassID_->currentIndex());
}

void ClipBoardWindow::showClass(int index) {
  objects_ = index >= 0 ? catalogue::GetClipBoard().GetObjects(cbClassID_->itemData(index).toString())
                        : std::vector<bo::BusinessObject*>{};
  grid_->setRowCount(int(objects_.size()));
  for (size_t i = 0; i < objects_.size(); ++i) {
    auto* item = new QTableWidgetItem(ObjectText(objects_[i]));
    grid_->setItem(int(i), 0, item);
  }
  if (!objects_.empty()) grid_->setCurrentCell(0, 0);
  updateActions();
}

void ClipBoardWindow::updateActions() {
  const bool current = grid_->currentRow() >= 0 && grid_->currentRow() < int(objects_.size());
  actDelete_->setEnabled(current);
  actInform_->setEnabled(current);
  if (isVisible() && catalogue::GetClipBoard().Count() == 0) reject();
}

void ClipBoardWindow::deleteSelected() {
  std::set<int> rows;
  for (const QModelIndex& i : grid_->selectionModel()->selectedRows()) rows.insert(i.row());
  if (rows.empty() && grid_->currentRow() >= 0) rows.insert(grid_->currentRow());
  for (int row : rows)
    if (row < int(objects_.size())) catalogue::GetClipBoard().Remove(objects_[row]);
  const QString group = cbClassID_->currentData().toString();
  fill();
  const int again = cbClassID_->findData(group);
  if (again >= 0) {
    cbClassID_->setCurrentIndex(again);
    showClass(again);
  }
  updateActions();
}

void ClipBoardWindow::inform() {
  const int row = grid_->currentRow();
  if (row < 0 || row >= int(objects_.size())) return;
  bo::BusinessObject* object = objects_[row];
  const QString group = cbClassID_->currentData().toString();
  auto& opener = uikit::windowOpener();
  try {
    if (group == QLatin1String("SORTAMENTEX")) {
      if (auto* instance = dynamic_cast<TSortamentEx*>(object))
        opener.call(editors::kEditSortamentEx, instance, 2, 0);
    } else if (group == QLatin1String("PROPVALUE")) {
      opener.call(editors::kEditPropValue, 2, object, nullptr);
    } else {
      opener.call(editors::kEditPropDef, 2, object);
    }
  } catch (const std::exception& e) {
    core::ShowError(QString::fromUtf8(e.what()));
  }
  grid_->setFocus();
  updateActions();
}

void ShowClipBoardInfo() {
  if (catalogue::GetClipBoard().Count() == 0) return;
  ClipBoardWindow window;
  window.fill();
  uikit::DialogRegistration registration(&window);
  window.exec();
}

}  // namespace mainwindow

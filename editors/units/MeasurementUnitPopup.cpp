/*
 * Turns a point in a grid into a small frameless list of units and hands the pick back through a
 * callback. PopupUnitSelect goes from the cell to the row's entity and on to the server's units,
 * and shows nothing when one of these steps fails. The popup keeps the IDs in a list parallel to
 * the shown designations, so the row number links the two. A click, Enter and the context menu all
 * end in Choose, which answers at most once.
 */
#include "editors/units/MeasurementUnitPopup.h"

#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "editors/units/MeasurementUnitPopupLogic.h"

namespace editors {

namespace {
constexpr int kPopupWidth = 107;
constexpr int kPopupHeight = 179;
}  // namespace

TfrmUnitSelect::TfrmUnitSelect(QStringList designations, QStringList unitIDs, int current,
                               UnitSelectCallback select, QWidget* parent)
    // A popup closes itself when the user clicks elsewhere.
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      list_(new QListWidget(this)),
      ids_(std::move(unitIDs)),
      select_(std::move(select)) {
  setObjectName(QStringLiteral("frmUnitSelect"));
  // close() also leads to deletion, so PopupUnitSelect can let go of the pointer after showing the
  // popup.
  setAttribute(Qt::WA_DeleteOnClose);
  list_->setObjectName(QStringLiteral("ListBox"));
  list_->addItems(designations);
  if (current >= 0) list_->setCurrentRow(current);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(list_);
  setFixedSize(kPopupWidth, kPopupHeight);

  auto* choose = new QAction(QStringLiteral("Выбрать"), this);
  choose->setObjectName(QStringLiteral("ActionSelect"));
  connect(choose, &QAction::triggered, this, &TfrmUnitSelect::Choose);
  auto* leave = new QAction(QStringLiteral("Выход"), this);
  leave->setObjectName(QStringLiteral("ActionExit"));
  connect(leave, &QAction::triggered, this, &QWidget::close);
  list_->setContextMenuPolicy(Qt::ActionsContextMenu);
  list_->addAction(choose);
  list_->addAction(leave);
  connect(list_, &QListWidget::itemClicked, this, [this] { Choose(); });
  // The list has the focus and gets the key presses, so the popup must filter them to see Enter
  // and Escape first.
  list_->installEventFilter(this);
}

void TfrmUnitSelect::Choose() {
  // done_ is never reset: a second trigger before the popup is gone hands nothing on.
  if (done_) return;
  done_ = true;
  const int row = list_->currentRow();
  // Close first: the callback may open windows of its own.
  const QString id = ChosenUnitID(ids_, row);
  // Copied, like the ID, before close(), so the call below uses no member of an object that is on
  // its way to deletion.
  const UnitSelectCallback select = select_;
  close();
  if (!id.isEmpty() && select) select(id);
}

bool TfrmUnitSelect::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      Choose();
      return true;
    }
    if (key == Qt::Key_Escape) {
      close();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

bool PopupUnitSelect(const catalogue::WindowContext& context, int x, int y, QTableView* grid,
                     const UnitSelectCallback& select, int unitColumn, const RowEntityCallback& rowEntity,
                     const orvando::IOrvando* server) {
  if (!grid || !grid->model()) return false;
  const QModelIndex cell = grid->indexAt(QPoint(x, y));
  // Only data rows of the unit column; the header row lies outside the
  // viewport and maps to no cell.
  if (!cell.isValid() || cell.column() != unitColumn) return false;
  // A missing rowEntity callback counts as a row without an entity.
  const QString entityID = rowEntity ? rowEntity(cell.row()) : QString();
  if (entityID.isEmpty()) return false;
  server = UnitPopupServer(server, context);
  if (!server) return false;
  const std::optional<UnitChoices> choices = UnitChoicesFor(*server, entityID, context);
  if (!choices) return false;

  auto* popup = new TfrmUnitSelect(choices->designations, choices->unitIDs, choices->current, select, grid);
  // Right-aligned to the unit column, top at the cell's top.
  const QRect rect = grid->visualRect(cell);
  // The popup is a top-level window and is moved in global coordinates, while visualRect answers
  // in those of the viewport.
  const QPoint corner = grid->viewport()->mapToGlobal(rect.topLeft());
  // With the cell's left edge at global x 500 and a column 150 wide, x is 500 + 150 - 107 = 543,
  // so both right edges meet at 650.
  popup->move(corner.x() + grid->columnWidth(unitColumn) - popup->width(), corner.y());
  popup->show();
  popup->activateWindow();
  popup->ListBox()->setFocus();
  return true;
}

}  // namespace editors

#include "core/widgets/GridHelpers.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>
#include <algorithm>
#include <cmath>

namespace core {

QList<int> ColumnWidthsFor(int room, int columns, const QList<double>& shares, const QList<int>& least) {
  QList<int> widths;
  if (columns <= 0) return widths;
  const QList<double> parts = shares.isEmpty() ? QList<double>(columns, 1.0) : shares;
  // One entry per column; anything else is a caller's slip, left unchanged.
  if (parts.size() != columns || (!least.isEmpty() && least.size() != columns)) return widths;
  auto atLeast = [&least](int i) { return least.isEmpty() ? 0 : least[i]; };
  QList<bool> shared(columns, false);
  double s = 0;
  int free = room;
  widths.resize(columns);
  for (int i = 0; i < columns; ++i) {
    if (parts[i] > 0) {
      shared[i] = true;
      s += parts[i];
    } else {
      widths[i] = std::max(int(std::lround(-parts[i])), atLeast(i));
      free -= widths[i];
    }
  }
  if (s == 0) return {};
  // A shared column whose part is below its least keeps its least, and the
  // others share what is left; until every part is enough.
  for (bool held = true; held;) {
    held = false;
    for (int i = 0; i < columns; ++i)
      if (shared[i] && free * parts[i] / s < atLeast(i)) {
        shared[i] = false;
        widths[i] = atLeast(i);
        free -= widths[i];
        s -= parts[i];
        held = true;
      }
    if (s <= 0) return widths;
  }
  int last = -1;
  int given = 0;
  for (int i = 0; i < columns; ++i)
    if (shared[i]) {
      widths[i] = int(std::floor(free * parts[i] / s));
      given += widths[i];
      last = i;
    }
  widths[last] += free - given;
  return widths;
}

namespace {

void applyWidths(QTableView* grid, const QList<double>& shares) {
  const int columns = grid->model()->columnCount();
  QList<int> least;
  const QHeaderView* header = grid->horizontalHeader();
  // The header makes no section narrower than its minimum anyway; a titled
  // one gets its title's width too.
  const int minimum = header->minimumSectionSize();
  for (int i = 0; i < columns; ++i) {
    const bool titled =
        !header->isHidden() && !grid->model()->headerData(i, Qt::Horizontal).toString().isEmpty();
    least.append(std::max(minimum, titled ? header->sectionSizeHint(i) : 0));
  }
  const QList<int> widths = ColumnWidthsFor(grid->viewport()->width(), columns, shares, least);
  for (int i = 0; i < widths.size(); ++i) grid->setColumnWidth(i, widths[i]);
}

// The viewport also narrows without the grid being resized (its vertical
// scroll bar comes up as rows are added): the last shares are applied again.
class RefitOnViewportResize : public QObject {
 public:
  RefitOnViewportResize(QTableView* grid, QList<double> shares)
      : QObject(grid), grid_(grid), shares_(shares) {
    setObjectName(QStringLiteral("columnWidthsRefit"));
    grid->viewport()->installEventFilter(this);
  }
  void setShares(const QList<double>& shares) { shares_ = shares; }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize && watched == grid_->viewport() && grid_->model())
      applyWidths(grid_, shares_);
    return false;
  }

 private:
  QTableView* grid_;
  QList<double> shares_;
};

}  // namespace

void DistributeColumnWidths(QTableView* grid, const QList<double>& shares) {
  if (!grid || !grid->model()) return;
  // Its only object of that name (no meta-object of its own to cast by).
  auto* refit = static_cast<RefitOnViewportResize*>(
      grid->findChild<QObject*>(QStringLiteral("columnWidthsRefit"), Qt::FindDirectChildrenOnly));
  if (refit)
    refit->setShares(shares);
  else
    new RefitOnViewportResize(grid, shares);
  applyWidths(grid, shares);
}

void SetGridColumnWidths(QTableView* grid, const QList<double>& shares) {
  DistributeColumnWidths(grid, shares);
}

int GridRowHeight(int textHeight, double factor) { return int(std::trunc((textHeight + 2) * factor + 1e-9)); }

void ApplyGridFont(QTableView* grid, const QFont& font, double rowFactor) {
  if (!grid) return;
  grid->setFont(font);
  grid->verticalHeader()->setDefaultSectionSize(GridRowHeight(QFontMetrics(font).height(), rowFactor));
  grid->viewport()->update();
}

void SetGridFont(QTableView* grid, const QFont& font, double rowFactor) {
  ApplyGridFont(grid, font, rowFactor);
}

}  // namespace core

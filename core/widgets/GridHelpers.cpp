#include "core/widgets/GridHelpers.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>
#include <cmath>

namespace core {
namespace {
constexpr int kReserve = 40;  // indicator column and vertical scroll bar

int roundEven(double v) { return int(std::nearbyint(v)); }  // default rounding: halves to even
}  // namespace

QList<int> ColumnWidthsFor(int gridWidth, int columns, const QList<double>& shares) {
  QList<int> widths;
  if (columns <= 0) return widths;
  if (shares.isEmpty()) {
    const int w = (gridWidth - kReserve) / columns;
    for (int i = 0; i < columns; ++i) widths.append(w);
    return widths;
  }
  // One entry per column; anything else is a caller's slip, left unchanged.
  if (shares.size() != columns) return widths;
  double s = 0, f = 0;
  for (double e : shares) (e > 0 ? s += e : f -= e);
  if (s == 0) return widths;
  const int unit = roundEven((gridWidth - f - kReserve) / s);
  for (double e : shares) widths.append(e > 0 ? roundEven(unit * e) : roundEven(-e));
  return widths;
}

void DistributeColumnWidths(QTableView* grid, const QList<double>& shares) {
  if (!grid || !grid->model()) return;
  const QList<int> widths = ColumnWidthsFor(grid->width(), grid->model()->columnCount(), shares);
  for (int i = 0; i < widths.size(); ++i) grid->setColumnWidth(i, widths[i]);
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

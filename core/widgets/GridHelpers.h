#pragma once
// Column widths and fonts of data grids (table views). The view's columns
// are the data columns; they fill the room its viewport has (the frame, a
// shown vertical header and a shown vertical scroll bar left out), and no
// column is made narrower than its title needs.
#include <QList>

class QFont;
class QTableView;

namespace core {

// Widths for the room the columns have: positive shares split what the
// fixed widths (entries of 0 or less, negated) leave; an empty list gives
// every column an equal part. `least` (one entry per column, or none): no
// column gets less; a shared column held at its least leaves the rest to
// the others. The shared widths fill the room to the pixel, the last one
// taking what rounding leaves. Empty result: change nothing (no positive
// share, or a list that does not match the columns).
QList<int> ColumnWidthsFor(int room, int columns, const QList<double>& shares, const QList<int>& least = {});
// The widths for the grid's viewport, each at least its title's width.
void DistributeColumnWidths(QTableView* grid, const QList<double>& shares);
void SetGridColumnWidths(QTableView* grid, const QList<double>& shares);

// Row height for a text height: (text height + 2) × factor, cut to a whole number.
int GridRowHeight(int textHeight, double factor);
// Gives the grid the font and rows that fit it.
void ApplyGridFont(QTableView* grid, const QFont& font, double rowFactor = 1.0);
void SetGridFont(QTableView* grid, const QFont& font, double rowFactor = 1.0);

}  // namespace core

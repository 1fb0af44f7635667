#pragma once
// Column widths and fonts of data grids (table views). The view's columns
// are the data columns; its vertical header stands where the indicator
// column was, which is why 40 pixels of the width stay free.
#include <QList>

class QFont;
class QTableView;

namespace core {

// Widths for a grid of the given width: positive shares split what the fixed
// widths (entries of 0 or less, negated) and the 40-pixel reserve leave;
// an empty list gives every column an equal part. Empty result: change
// nothing (no positive share, or a list that does not match the columns).
QList<int> ColumnWidthsFor(int gridWidth, int columns, const QList<double>& shares);
void DistributeColumnWidths(QTableView* grid, const QList<double>& shares);
void SetGridColumnWidths(QTableView* grid, const QList<double>& shares);

// Row height for a text height: (text height + 2) × factor, cut to a whole number.
int GridRowHeight(int textHeight, double factor);
// Gives the grid the font and rows that fit it.
void ApplyGridFont(QTableView* grid, const QFont& font, double rowFactor = 1.0);
void SetGridFont(QTableView* grid, const QFont& font, double rowFactor = 1.0);

}  // namespace core

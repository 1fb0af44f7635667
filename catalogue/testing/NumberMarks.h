#pragma once
// What a list shows of a number value whose numbers cannot be shown: the
// tests of every list that shows values check the cells through these.
#include <QList>
#include <QModelIndex>
#include <QString>
#include <QStringList>

class QAbstractItemModel;
class TPropValueNumeric;

namespace cattest {

// Sets the value's nominal and bounds in the basic unit, as a value read
// back with those numbers.
void SetBasicNumbers(TPropValueNumeric* value, double number);
// As a value stored with NULL numbers reads back in the session that stored it.
void ForgetNumbers(TPropValueNumeric* value);

// A cell as the user sees it: its text, its tip and whether it has a picture.
struct ShownCell {
  QString text;
  QString tip;
  bool mark = false;
};
ShownCell Shown(const QModelIndex& cell);
// The cells of `column` in the rows whose first cell reads `name`.
QList<ShownCell> ShownIn(const QAbstractItemModel& model, const QString& name, int column);

// "row:column" of each cell of the model whose text reads "NAN".
QStringList NanCells(const QAbstractItemModel& model);

}  // namespace cattest

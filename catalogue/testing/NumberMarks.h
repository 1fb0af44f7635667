#pragma once
// What a list shows of a number value whose numbers cannot be shown: the
// tests of every list that shows values check the cells through these.
#include <QModelIndex>
#include <QString>
#include <QStringList>

class QAbstractItemModel;
class TPropValueNumeric;

namespace cattest {

// As a value stored with NULL numbers reads back in the session that stored it.
void ForgetNumbers(TPropValueNumeric* value);

// A cell as the user sees it: its text, its tip and whether it has a picture.
struct ShownCell {
  QString text;
  QString tip;
  bool mark = false;
};
ShownCell Shown(const QModelIndex& cell);

// "row:column" of each cell of the model whose text reads "NAN".
QStringList NanCells(const QAbstractItemModel& model);

}  // namespace cattest

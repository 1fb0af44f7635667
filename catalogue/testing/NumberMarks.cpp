/*
 * Writes one number into a value's nominal and both bounds, and reads back through the model's
 * roles, with no view needed, what the cells of its top-level rows show.
 */
#include "catalogue/testing/NumberMarks.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <limits>

#include "model/MaterialClasses_classes.h"

namespace cattest {

void SetBasicNumbers(TPropValueNumeric* value, double number) {
  value->Set_BU_Origin(number);
  value->Set_BU_Min(number);
  value->Set_BU_Max(number);
}

void ForgetNumbers(TPropValueNumeric* value) {
  SetBasicNumbers(value, std::numeric_limits<double>::quiet_NaN());
}

ShownCell Shown(const QModelIndex& cell) {
  return {cell.data().toString(), cell.data(Qt::ToolTipRole).toString(),
          !cell.data(Qt::DecorationRole).value<QIcon>().isNull()};
}

QList<ShownCell> ShownIn(const QAbstractItemModel& model, const QString& name, int column) {
  QList<ShownCell> out;
  // Each matching row adds an entry in row order, so a repeated name gives several and an unknown
  // one an empty list.
  for (int row = 0; row < model.rowCount(); ++row)
    if (model.index(row, 0).data().toString() == name) out << Shown(model.index(row, column));
  return out;
}

QStringList NanCells(const QAbstractItemModel& model) {
  QStringList out;
  // Rows and columns count from 0: "NAN" in the third cell of the first row gives "0:2".
  for (int row = 0; row < model.rowCount(); ++row)
    for (int column = 0; column < model.columnCount(); ++column)
      if (model.index(row, column).data().toString().contains(QLatin1String("NAN"), Qt::CaseInsensitive))
        out << QStringLiteral("%1:%2").arg(row).arg(column);
  return out;
}

}  // namespace cattest

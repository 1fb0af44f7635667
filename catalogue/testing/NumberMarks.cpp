#include "catalogue/testing/NumberMarks.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <limits>

#include "model/MaterialClasses_classes.h"

namespace cattest {

void ForgetNumbers(TPropValueNumeric* value) {
  const double none = std::numeric_limits<double>::quiet_NaN();
  value->Set_BU_Origin(none);
  value->Set_BU_Min(none);
  value->Set_BU_Max(none);
}

ShownCell Shown(const QModelIndex& cell) {
  return {cell.data().toString(), cell.data(Qt::ToolTipRole).toString(),
          !cell.data(Qt::DecorationRole).value<QIcon>().isNull()};
}

QStringList NanCells(const QAbstractItemModel& model) {
  QStringList out;
  for (int row = 0; row < model.rowCount(); ++row)
    for (int column = 0; column < model.columnCount(); ++column)
      if (model.index(row, column).data().toString().contains(QLatin1String("NAN"), Qt::CaseInsensitive))
        out << QStringLiteral("%1:%2").arg(row).arg(column);
  return out;
}

}  // namespace cattest

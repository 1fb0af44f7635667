/*
 * Detects number values that cannot be shown and replaces their cell in a list.
 * ValueNumberProblem() gives the reason, and the proxy's data() turns it into an empty text, an
 * icon and a tip, leaving other cells and roles to the source model.
 */
#include "properties/values/ValueNumberMark.h"

#include <QApplication>
#include <QStyle>
#include <cmath>

#include "model/MaterialClasses_classes.h"
#include "platform/objsys/views/BoldListModel.h"

namespace properties {

QString ValueNumberProblem(TPropValue* value) {
  if (!value || value->Get_FormatType() < 1 || value->Get_FormatType() > 3) return {};
  // Basic numbers are tested first, so the unit is blamed only when all three of them are finite.
  for (double v : {value->Get_BU_Origin(), value->Get_BU_Min(), value->Get_BU_Max()})
    if (!std::isfinite(v)) return QStringLiteral("Число значения не записано");
  for (double v : {value->Get_DU_Origin(), value->Get_DU_Min(), value->Get_DU_Max()})
    if (!std::isfinite(v))
      return QStringLiteral("Число не переводится в единицу измерения «%1»")
          .arg(value->Get_MUnitDesignation());
  return {};
}

QIcon ValueNumberMark() { return QApplication::style()->standardIcon(QStyle::SP_MessageBoxCritical); }

ValueNumberMarks::ValueNumberMarks(boviews::TBoldListModel* values, int column, QObject* parent)
    : QIdentityProxyModel(parent), values_(values), column_(column) {
  setSourceModel(values);
}

QVariant ValueNumberMarks::data(const QModelIndex& index, int role) const {
  const bool marked = index.column() == column_ &&
                      (role == Qt::DisplayRole || role == Qt::DecorationRole || role == Qt::ToolTipRole);
  if (!marked) return QIdentityProxyModel::data(index, role);
  // Evaluated anew for each of the three roles, with nothing cached, so a corrected value loses
  // its mark at the next repaint.
  const QString problem =
      ValueNumberProblem(dynamic_cast<TPropValue*>(values_->objectAt(mapToSource(index).row())));
  if (problem.isEmpty()) return QIdentityProxyModel::data(index, role);
  if (role == Qt::DisplayRole) return QString();
  if (role == Qt::DecorationRole) return ValueNumberMark();
  return problem;
}

}  // namespace properties

/*
 * Puts a critical-message icon, with the problem text as its tooltip, in place of a number that
 * cannot be shown. Item-based grids get it when the cell is filled; model-based views get it from
 * a proxy that asks the problem callback during each read of a marked role. An empty problem means
 * the usual display.
 */
#include "core/widgets/ValueNumberMark.h"

#include <QApplication>
#include <QStyle>
#include <QTableWidgetItem>

namespace core {

QIcon ValueNumberMark() { return QApplication::style()->standardIcon(QStyle::SP_MessageBoxCritical); }

QTableWidgetItem* ValueNumberCell(const QString& text, const QString& problem) {
  auto* cell = new QTableWidgetItem(problem.isEmpty() ? text : QString());
  MarkValueNumber(cell, problem);
  return cell;
}

// Leaves the text alone, and an empty problem does not remove an earlier mark.
void MarkValueNumber(QTableWidgetItem* cell, const QString& problem) {
  if (problem.isEmpty()) return;
  cell->setIcon(ValueNumberMark());
  cell->setToolTip(problem);
}

ValueNumberMarks::ValueNumberMarks(QAbstractItemModel* source, int column, Problem problem, QObject* parent)
    : QIdentityProxyModel(parent), column_(column), problem_(std::move(problem)) {
  setSourceModel(source);
}

QVariant ValueNumberMarks::data(const QModelIndex& index, int role) const {
  const bool marked = index.column() == column_ &&
                      (role == Qt::DisplayRole || role == Qt::DecorationRole || role == Qt::ToolTipRole);
  // Roles such as Qt::EditRole still give the source's value.
  if (!marked) return QIdentityProxyModel::data(index, role);
  const QString problem = problem_(mapToSource(index).row());
  if (problem.isEmpty()) return QIdentityProxyModel::data(index, role);
  if (role == Qt::DisplayRole) return QString();
  if (role == Qt::DecorationRole) return ValueNumberMark();
  return problem;
}

}  // namespace core

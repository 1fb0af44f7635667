#pragma once
// A number a list cannot show (its value gives the reason, see
// catalogue::ValueNumberProblem) is shown as a mark with that reason as its
// tip and no text, never as the "NAN" its format text reads.
#include <QIdentityProxyModel>
#include <functional>

class QTableWidgetItem;

namespace core {

// The mark shown instead of such a number.
QIcon ValueNumberMark();

// A grid cell of `text`, or, with a problem, of no text, the mark and the
// problem as its tip.
QTableWidgetItem* ValueNumberCell(const QString& text, const QString& problem);
// Gives a cell that says more than the number the mark and the problem as
// its tip; none for no problem.
void MarkValueNumber(QTableWidgetItem* cell, const QString& problem);

// Over a list: the cells of `column` whose row has a problem (`problem` of
// the source row, empty for none) hold no text, the mark and its tip.
class ValueNumberMarks : public QIdentityProxyModel {
  Q_OBJECT
 public:
  using Problem = std::function<QString(int sourceRow)>;
  ValueNumberMarks(QAbstractItemModel* source, int column, Problem problem, QObject* parent = nullptr);
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  int column_;
  Problem problem_;
};

}  // namespace core

#pragma once
// A number value that cannot be shown (its numbers were stored as NULL, or
// do not convert into its display unit) is shown as a mark with a Russian
// tip, never as the "NAN" its format text would read.
#include <QIdentityProxyModel>

class TPropValue;
namespace boviews {
class TBoldListModel;
}

namespace properties {

// Why a number value cannot be shown (Russian, the tip of the mark shown
// instead of a number); empty when it can.
QString ValueNumberProblem(TPropValue* value);

// The mark shown instead of such a number.
QIcon ValueNumberMark();

// Over a list of values: the cells of `column` whose value cannot be shown
// hold no text, the mark and its tip.
class ValueNumberMarks : public QIdentityProxyModel {
  Q_OBJECT
 public:
  ValueNumberMarks(boviews::TBoldListModel* values, int column, QObject* parent = nullptr);
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  boviews::TBoldListModel* values_;
  int column_;
};

}  // namespace properties

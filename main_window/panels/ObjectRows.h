#pragma once
// A table over a list of objects the owning panel sets itself, so that its
// rows are current the moment the panel changes them (locating a row right
// after a new list must find it). Cells come from a function of the object.
#include <QAbstractTableModel>
#include <QStringList>
#include <functional>
#include <vector>

namespace bo {
class BusinessObject;
}

namespace mainwindow {

class ObjectRowsModel : public QAbstractTableModel {
 public:
  static constexpr int ObjectRole = Qt::UserRole + 1;
  using Cell = std::function<QVariant(bo::BusinessObject*, int column)>;

  ObjectRowsModel(QStringList titles, Cell cell, QObject* parent = nullptr)
      : QAbstractTableModel(parent), titles_(std::move(titles)), cell_(std::move(cell)) {}

  // Resets the view only when the list differs.
  void setRows(std::vector<bo::BusinessObject*> rows) {
    if (rows == rows_) return;
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
  }
  const std::vector<bo::BusinessObject*>& rows() const { return rows_; }
  bo::BusinessObject* objectAt(int row) const {
    return row >= 0 && row < int(rows_.size()) ? rows_[size_t(row)] : nullptr;
  }
  int rowOf(bo::BusinessObject* object) const {
    for (size_t i = 0; object && i < rows_.size(); ++i)
      if (rows_[i] == object) return int(i);
    return -1;
  }

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : int(rows_.size());
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : int(titles_.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    bo::BusinessObject* o = objectAt(index.row());
    if (role == ObjectRole) return QVariant::fromValue(static_cast<void*>(o));
    if (role != Qt::DisplayRole || !o || !cell_) return {};
    return cell_(o, index.column());
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < titles_.size())
      return titles_[section];
    return {};
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return QAbstractTableModel::flags(index) | Qt::ItemIsDragEnabled;
  }

 private:
  QStringList titles_;
  Cell cell_;
  std::vector<bo::BusinessObject*> rows_;
};

}  // namespace mainwindow

#pragma once
// A read-only table over the list of a list handle: one row per object,
// one column per OCL text. Cells are computed when first shown; a row
// whose members changed is signalled alone, and list changes insert,
// remove or move only the rows concerned. A failing text shows its message
// in the cell.
#include <QAbstractTableModel>
#include <QPointer>
#include <memory>
#include <vector>

#include "platform/objsys/views/Handles.h"

namespace boviews {

struct ListColumn {
  QString title;
  QString expression;
};

class TBoldListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  static constexpr int ObjectRole = Qt::UserRole + 1;
  static constexpr int ErrorRole = Qt::UserRole + 2;

  TBoldListModel(TBoldListHandle* list, std::vector<ListColumn> columns, QObject* parent = nullptr);
  ~TBoldListModel() override;

  bo::BusinessObject* objectAt(int row) const;
  int rowOf(bo::BusinessObject* object) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  struct Row;
  void ensureRows() const;
  void ensureCells(Row& row) const;
  void sync();
  void scheduleFlush();
  void flush();
  std::unique_ptr<Row> makeRow(bo::BusinessObject* object);

  QPointer<TBoldListHandle> list_;
  std::vector<ListColumn> columns_;
  mutable std::vector<std::unique_ptr<Row>> rows_;
  mutable bool read_ = false;
  bool listDirty_ = false;
  std::vector<Row*> dirtyRows_;
  bool flushPending_ = false;
};

}  // namespace boviews

#include "platform/objsys/views/BoldListModel.h"

#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/Subscription.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/views/RowSync.h"

namespace boviews {

struct TBoldListModel::Row {
  bo::BusinessObject* object = nullptr;
  bool current = false;
  QStringList cells;
  std::vector<bool> errors;
  std::unique_ptr<bo::Subscriber> watch;
};

TBoldListModel::TBoldListModel(TBoldListHandle* list, std::vector<ListColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), list_(list), columns_(std::move(columns)) {
  if (list)
    connect(list, &TBoldHandle::changed, this, [this] {
      if (!read_) return;
      listDirty_ = true;
      scheduleFlush();
    });
}

TBoldListModel::~TBoldListModel() = default;

std::unique_ptr<TBoldListModel::Row> TBoldListModel::makeRow(bo::BusinessObject* object) {
  auto r = std::make_unique<Row>();
  r->object = object;
  return r;
}

void TBoldListModel::ensureRows() const {
  if (read_) return;
  read_ = true;
  auto* self = const_cast<TBoldListModel*>(this);
  if (list_)
    for (bo::BusinessObject* o : list_->List()) rows_.push_back(self->makeRow(o));
}

bo::BusinessObject* TBoldListModel::objectAt(int row) const {
  ensureRows();
  return row >= 0 && row < int(rows_.size()) ? rows_[size_t(row)]->object : nullptr;
}

int TBoldListModel::rowOf(bo::BusinessObject* object) const {
  ensureRows();
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i]->object == object) return int(i);
  return -1;
}

int TBoldListModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  ensureRows();
  return int(rows_.size());
}

int TBoldListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(columns_.size());
}

void TBoldListModel::ensureCells(Row& row) const {
  if (row.current) return;
  row.current = true;
  auto* self = const_cast<TBoldListModel*>(this);
  Row* r = &row;
  auto watch = std::make_unique<bo::FunctionSubscriber<std::function<void()>>>([self, r] {
    r->current = false;
    self->dirtyRows_.push_back(r);
    self->scheduleFlush();
  });
  row.cells.clear();
  row.errors.assign(columns_.size(), false);
  for (size_t c = 0; c < columns_.size(); ++c) {
    try {
      const bo::ocl::Element e =
          bo::ocl::evaluate(row.object->system(), row.object, columns_[c].expression, nullptr, watch.get());
      row.cells << (e.kind == bo::ocl::Element::Kind::Value ? e.value.toString() : QString());
    } catch (const veltrano::Error& e) {
      row.cells << e.message();
      row.errors[c] = true;
    }
  }
  row.watch = std::move(watch);
}

QVariant TBoldListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= int(columns_.size())) return {};
  Row& row = *rows_[size_t(index.row())];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      ensureCells(row);
      return row.cells.value(index.column());
    case ObjectRole:
      return QVariant::fromValue(static_cast<void*>(row.object));
    case ErrorRole:
      ensureCells(row);
      return bool(row.errors[size_t(index.column())]);
    default:
      return {};
  }
}

QVariant TBoldListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
      section < int(columns_.size()))
    return columns_[size_t(section)].title;
  return QAbstractTableModel::headerData(section, orientation, role);
}

void TBoldListModel::scheduleFlush() {
  if (flushPending_) return;
  flushPending_ = true;
  QMetaObject::invokeMethod(this, &TBoldListModel::flush, Qt::QueuedConnection);
}

void TBoldListModel::flush() {
  flushPending_ = false;
  if (listDirty_) {
    listDirty_ = false;
    sync();
  }
  std::vector<Row*> dirty;
  dirty.swap(dirtyRows_);
  for (Row* r : dirty)
    for (size_t i = 0; i < rows_.size(); ++i)
      if (rows_[i].get() == r) emit dataChanged(index(int(i), 0), index(int(i), int(columns_.size()) - 1));
}

void TBoldListModel::sync() {
  const std::vector<bo::BusinessObject*> want = list_ ? list_->List() : std::vector<bo::BusinessObject*>();
  auto forget = [this](Row* r) { std::erase(dirtyRows_, r); };
  SyncRows(
      want, [&](int i) { return rows_[size_t(i)]->object; }, [&] { return int(rows_.size()); },
      [&](int i) {
        beginRemoveRows({}, i, i);
        forget(rows_[size_t(i)].get());
        rows_.erase(rows_.begin() + i);
        endRemoveRows();
      },
      [&](int from, int to) {
        beginMoveRows({}, from, from, {}, to);
        auto moved = std::move(rows_[size_t(from)]);
        rows_.erase(rows_.begin() + from);
        rows_.insert(rows_.begin() + to, std::move(moved));
        endMoveRows();
      },
      [&](int i, bo::BusinessObject* o) {
        beginInsertRows({}, i, i);
        rows_.insert(rows_.begin() + i, makeRow(o));
        endInsertRows();
      });
}

}  // namespace boviews

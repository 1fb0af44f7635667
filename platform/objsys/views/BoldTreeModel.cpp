/*
 * Gives Qt item views a lazily filled, one-column tree of business objects, with a heap node
 * behind each index. Nodes come into being when a view asks: roots through rowCount, deeper levels
 * through fetchMore, texts through data. Reads below the root leave a subscriber on the node; when
 * it fires, the node joins a dirty list and one queued flush re-reads child lists, then signals
 * texts. Indexes and dirty lists hold raw node pointers, so a node must be forgotten before it is
 * destroyed, and siblings renumbered after each structural change.
 */
#include "platform/objsys/views/BoldTreeModel.h"

#include <algorithm>

#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/Subscription.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/views/RowSync.h"

namespace boviews {

namespace {
using Callback = std::function<void()>;
using CallbackSubscriber = bo::FunctionSubscriber<Callback>;

QString messageOf(const std::exception& e) {
  if (const auto* v = dynamic_cast<const veltrano::Error*>(&e)) return v->message();
  return QString::fromLocal8Bit(e.what());
}
}  // namespace

// Ownership runs downward through `children`; `parent` is a plain back pointer. `row` must equal
// the node's place among its parent's children, because indexes are built from it. A null `object`
// marks the hidden root or an error row.
struct TBoldTreeModel::Node {
  Node* parent = nullptr;
  int row = 0;
  bo::BusinessObject* object = nullptr;
  QString error;  // a failed child expression: the node shows the message
  std::vector<std::unique_ptr<Node>> children;
  bool fetched = false;
  bool expanded = false;
  bool textCurrent = false;
  bool textError = false;
  QString text;
  std::unique_ptr<bo::Subscriber> textWatch;
  std::unique_ptr<bo::Subscriber> childWatch;
};

TBoldTreeModel::TBoldTreeModel(TBoldListHandle* roots, TreeDescription description, QObject* parent)
    : QAbstractItemModel(parent), roots_(roots), description_(std::move(description)) {
  root_ = std::make_unique<Node>();
  if (roots)
    connect(roots, &TBoldHandle::changed, this, [this] {
      // Before the first read there are no rows to bring up to date, and rowCount will take the
      // list fresh. root_ is looked up at each signal because SetDescription replaces it.
      if (!root_->fetched) return;
      dirtyLists_.push_back(root_.get());
      scheduleFlush();
    });
}

TBoldTreeModel::~TBoldTreeModel() = default;

void TBoldTreeModel::SetDescription(TreeDescription description) {
  beginResetModel();
  description_ = std::move(description);
  // Dropping the old root destroys the whole tree, so both dirty lists must be emptied too: a
  // flush still queued would otherwise follow pointers to freed nodes. The new root is unfetched,
  // so the next rowCount reads the roots again.
  root_ = std::make_unique<Node>();
  dirtyLists_.clear();
  dirtyTexts_.clear();
  nodeCount_ = 0;
  endResetModel();
}

TBoldTreeModel::Node* TBoldTreeModel::nodeOf(const QModelIndex& index) const {
  return index.isValid() ? static_cast<Node*>(index.internalPointer()) : root_.get();
}

QModelIndex TBoldTreeModel::indexOfNode(Node* node) const {
  return !node || node == root_.get() ? QModelIndex() : createIndex(node->row, 0, node);
}

bo::BusinessObject* TBoldTreeModel::objectAt(const QModelIndex& index) const {
  return index.isValid() ? nodeOf(index)->object : nullptr;
}

QModelIndex TBoldTreeModel::childOf(const QModelIndex& parent, bo::BusinessObject* object) const {
  if (!object) return {};
  Node* p = nodeOf(parent);
  if (p == root_.get()) rowCount({});  // roots are read on first request
  for (const auto& c : p->children)
    if (c->object == object) return indexOfNode(c.get());
  return {};
}

const TreeLevel* TBoldTreeModel::levelOf(bo::BusinessObject* object) const {
  if (!object) return nullptr;
  for (const TreeLevel& l : description_.levels) {
    // An empty class name fits any object, so levels placed after it are not reached. A class name
    // the model does not know makes the level fit nothing.
    if (l.className.isEmpty()) return &l;
    const bo::ClassInfo* cls = object->system().model().findClass(l.className);
    if (cls && object->classInfo().isA(*cls)) return &l;
  }
  return nullptr;
}

// Judged from the description alone, so showing an expander costs no evaluation. The answer may be
// yes for a node that later proves empty; fetch settles that. An error node has no object, hence
// no level and no children.
bool TBoldTreeModel::mayHaveChildren(Node* node) const {
  if (node == root_.get()) return true;
  const TreeLevel* l = levelOf(node->object);
  return l && (!l->children.isEmpty() || l->computed);
}

std::vector<bo::BusinessObject*> TBoldTreeModel::readChildren(Node* node, QString* error) {
  auto watch = std::make_unique<CallbackSubscriber>([this, node] {
    dirtyLists_.push_back(node);
    scheduleFlush();
  });
  std::vector<bo::BusinessObject*> out;
  if (node == root_.get()) {
    // The root returns before its watch is stored, since it follows the list handle's signal
    // instead. List() must run before Error() is read, because it brings the evaluation up to
    // date.
    if (roots_) {
      out = roots_->List();
      if (!roots_->Source()->Error().isEmpty()) *error = roots_->Source()->Error();
    }
    return out;
  }
  const TreeLevel* l = levelOf(node->object);
  try {
    // Code wins over expressions when a level has both. For a top node the parent is the hidden
    // root, whose object is null.
    if (l && l->computed) {
      out = l->computed(node->object, node->parent ? node->parent->object : nullptr, *watch);
    } else if (l) {
      for (const QString& text : l->children) {
        const bo::ocl::Element e =
            bo::ocl::evaluate(node->object->system(), node->object, text, nullptr, watch.get());
        if (e.kind == bo::ocl::Element::Kind::ObjectList)
          out.insert(out.end(), e.objects.begin(), e.objects.end());
        else if (e.kind == bo::ocl::Element::Kind::Object)
          out.push_back(e.object);
      }
    }
  } catch (const std::exception& e) {
    // One failing text discards the results before it: if the first gives three objects and the
    // second throws, only the error row remains.
    out.clear();
    *error = messageOf(e);
  }
  // A null object is reserved for error rows, so null results must not become children.
  std::erase_if(out, [](bo::BusinessObject* o) { return !o || o->isDeleted(); });
  // Stored after a failure too, so that a change in something read before the throw can bring a
  // new attempt.
  node->childWatch = std::move(watch);
  return out;
}

std::unique_ptr<TBoldTreeModel::Node> TBoldTreeModel::makeNode(Node* parent, bo::BusinessObject* object,
                                                               const QString& error) {
  auto n = std::make_unique<Node>();
  n->parent = parent;
  n->object = object;
  n->error = error;
  ++nodeCount_;
  return n;
}

void TBoldTreeModel::renumber(Node* parent) {
  for (size_t i = 0; i < parent->children.size(); ++i) parent->children[i]->row = int(i);
}

// Has to run before the node is destroyed. It covers the subtree as well, since the children die
// with their owner. nodeCount_ stays as it is: it counts nodes made, not nodes alive.
void TBoldTreeModel::forget(Node* node) {
  std::erase(dirtyLists_, node);
  std::erase(dirtyTexts_, node);
  for (const auto& c : node->children) forget(c.get());
}

QModelIndex TBoldTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (column != 0 || row < 0) return {};
  Node* p = nodeOf(parent);
  if (row >= rowCount(parent)) return {};
  return createIndex(row, 0, p->children[size_t(row)].get());
}

QModelIndex TBoldTreeModel::parent(const QModelIndex& index) const {
  if (!index.isValid()) return {};
  return indexOfNode(nodeOf(index)->parent);
}

int TBoldTreeModel::rowCount(const QModelIndex& parent) const {
  if (parent.column() > 0) return 0;
  Node* p = nodeOf(parent);
  if (p == root_.get() && !p->fetched) {
    // The roots are read when first asked for, before any view saw a row.
    auto* self = const_cast<TBoldTreeModel*>(this);
    QString error;
    const auto roots = self->readChildren(p, &error);
    p->fetched = true;
    if (!error.isEmpty()) p->children.push_back(self->makeNode(p, nullptr, error));
    for (bo::BusinessObject* o : roots) p->children.push_back(self->makeNode(p, o));
    self->renumber(p);
  }
  return int(p->children.size());
}

int TBoldTreeModel::columnCount(const QModelIndex&) const { return 1; }

bool TBoldTreeModel::hasChildren(const QModelIndex& parent) const {
  if (parent.column() > 0) return false;
  Node* p = nodeOf(parent);
  if (p == root_.get()) return rowCount(parent) > 0;
  // An unread node goes by its description, a read one by its real children, so the expander can
  // vanish after an empty fetch.
  return p->fetched ? !p->children.empty() : mayHaveChildren(p);
}

bool TBoldTreeModel::canFetchMore(const QModelIndex& parent) const {
  Node* p = nodeOf(parent);
  return parent.isValid() && !p->fetched && mayHaveChildren(p);
}

void TBoldTreeModel::fetchMore(const QModelIndex& parent) {
  if (!canFetchMore(parent)) return;
  fetch(parent);
}

void TBoldTreeModel::fetch(const QModelIndex& parent) {
  Node* p = nodeOf(parent);
  if (p == root_.get()) {
    rowCount(parent);
    return;
  }
  if (p->fetched) return;
  p->fetched = true;
  QString error;
  const auto objects = readChildren(p, &error);
  // The read comes before beginInsertRows because Qt wants the exact range first: three objects
  // announce rows 0 to 2, while a failure leaves no objects and announces the error row alone, 0
  // to 0.
  const int n = int(objects.size()) + (error.isEmpty() ? 0 : 1);
  if (n == 0) {
    // The view showed an expander; now it knows there is nothing.
    emit dataChanged(parent, parent);
    return;
  }
  beginInsertRows(parent, 0, n - 1);
  if (!error.isEmpty()) p->children.push_back(makeNode(p, nullptr, error));
  for (bo::BusinessObject* o : objects) p->children.push_back(makeNode(p, o));
  renumber(p);
  endInsertRows();
}

void TBoldTreeModel::setExpanded(const QModelIndex& index, bool expanded) {
  if (!index.isValid()) return;
  Node* n = nodeOf(index);
  if (n->expanded == expanded) return;
  n->expanded = expanded;
  emit dataChanged(index, index, {Qt::DecorationRole});
}

void TBoldTreeModel::ensureText(Node* node) const {
  if (node->textCurrent) return;
  // Set before evaluating, so a failed text is kept as well and is not tried again at each
  // repaint, only after a change.
  node->textCurrent = true;
  node->textError = false;
  if (!node->object) {
    node->text = node->error;
    node->textError = true;
    return;
  }
  auto* self = const_cast<TBoldTreeModel*>(this);
  auto watch = std::make_unique<CallbackSubscriber>([self, node] {
    node->textCurrent = false;
    self->dirtyTexts_.push_back(node);
    self->scheduleFlush();
  });
  const TreeLevel* l = levelOf(node->object);
  try {
    const QString text = l ? l->text : QStringLiteral("self.asString");
    const bo::ocl::Element e =
        bo::ocl::evaluate(node->object->system(), node->object, text, nullptr, watch.get());
    // A result that is an object or a list, not a plain value, shows as empty text and does not
    // count as an error.
    node->text = e.kind == bo::ocl::Element::Kind::Value ? e.value.toString() : QString();
  } catch (const std::exception& e) {
    node->text = messageOf(e);
    node->textError = true;
  }
  node->textWatch = std::move(watch);
}

QVariant TBoldTreeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  Node* n = nodeOf(index);
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      ensureText(n);
      return n->text;
    case Qt::DecorationRole:
      if (n->object && description_.image) return description_.image(n->object, n->expanded, false);
      return {};
    case ObjectRole:
      // The pointer travels as void*, so a reader must take it out as void* and cast it back; an
      // error row gives null.
      return QVariant::fromValue(static_cast<void*>(n->object));
    case ErrorRole:
      ensureText(n);
      return n->textError;
    default:
      return {};
  }
}

Qt::ItemFlags TBoldTreeModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void TBoldTreeModel::scheduleFlush() {
  if (flushPending_) return;
  flushPending_ = true;
  // Applied after the change that fired has finished, never inside it.
  QMetaObject::invokeMethod(this, &TBoldTreeModel::flush, Qt::QueuedConnection);
}

void TBoldTreeModel::flush() {
  flushPending_ = false;
  while (!dirtyLists_.empty()) {
    // Nodes are taken from the live list one at a time, since syncChildren may destroy others that
    // wait here, and forget then removes them. Iterating over a copy would reach freed nodes.
    // Erasing the duplicates means a node that fired five times is read once.
    Node* n = dirtyLists_.back();
    dirtyLists_.pop_back();
    std::erase(dirtyLists_, n);
    syncChildren(n);
  }
  // Texts follow the lists: by now forget has dropped the entries of destroyed nodes, and the row
  // numbers used for the indexes are current.
  std::vector<Node*> texts;
  texts.swap(dirtyTexts_);
  for (Node* n : texts) {
    const QModelIndex i = indexOfNode(n);
    emit dataChanged(i, i, {Qt::DisplayRole, Qt::ToolTipRole});
  }
}

void TBoldTreeModel::syncChildren(Node* node) {
  if (!node->fetched) return;
  QString error;
  const auto want = readChildren(node, &error);
  const QModelIndex parent = indexOfNode(node);
  // An error row stands first and goes when the error does.
  if (!node->children.empty() && !node->children.front()->object) {
    beginRemoveRows(parent, 0, 0);
    forget(node->children.front().get());
    node->children.erase(node->children.begin());
    renumber(node);
    endRemoveRows();
  }
  auto& rows = node->children;
  SyncRows(
      want, [&](int i) { return rows[size_t(i)]->object; }, [&] { return int(rows.size()); },
      [&](int i) {
        beginRemoveRows(parent, i, i);
        forget(rows[size_t(i)].get());
        rows.erase(rows.begin() + i);
        renumber(node);
        endRemoveRows();
      },
      [&](int from, int to) {
        // Qt counts the destination in the rows as they stand before the move, so passing `to`
        // unchanged fits the erase and insert below only when a row moves up. With A B C D, from 3
        // to 1 gives A D B C both ways.
        beginMoveRows(parent, from, from, parent, to);
        auto moved = std::move(rows[size_t(from)]);
        rows.erase(rows.begin() + from);
        rows.insert(rows.begin() + to, std::move(moved));
        renumber(node);
        endMoveRows();
      },
      [&](int i, bo::BusinessObject* o) {
        beginInsertRows(parent, i, i);
        rows.insert(rows.begin() + i, makeNode(node, o));
        renumber(node);
        endInsertRows();
      });
  // Put back only after the sync, so the positions SyncRows used were those of objects alone.
  if (!error.isEmpty()) {
    beginInsertRows(parent, 0, 0);
    rows.insert(rows.begin(), makeNode(node, nullptr, error));
    renumber(node);
    endInsertRows();
  }
}

}  // namespace boviews

#pragma once
// A read-only tree over catalogue objects, driven by node descriptions:
// per class, the node text (an OCL text) and the children (element
// expressions whose results follow one another, or one level computed in
// code). A node's children are read only when the view expands it
// (canFetchMore/fetchMore). Texts and child lists follow object changes
// through subscriptions, and only changed rows are signalled. A failing
// expression shows its message in the node instead of ending the view.
#include <QAbstractItemModel>
#include <QIcon>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

#include "platform/objsys/views/Handles.h"

namespace bo {
class BusinessObject;
class Subscriber;
struct ClassInfo;
}  // namespace bo

namespace boviews {

struct TreeLevel {
  QString className;     // objects of this class or its subclasses
  QString text;          // OCL text on the node's object
  QStringList children;  // element expressions, results one after the other
  // One level computed in code instead: the node's object, its parent
  // node's object (none for a root) and a subscriber that must be told
  // everything it reads.
  std::function<std::vector<bo::BusinessObject*>(bo::BusinessObject*, bo::BusinessObject*, bo::Subscriber&)>
      computed;
};

struct TreeDescription {
  std::vector<TreeLevel> levels;  // the first that fits a node's class wins
  std::function<QIcon(bo::BusinessObject*, bool expanded, bool selected)> image;
};

class TBoldTreeModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  static constexpr int ObjectRole = Qt::UserRole + 1;
  static constexpr int ErrorRole = Qt::UserRole + 2;

  // The roots are the list of `roots`.
  TBoldTreeModel(TBoldListHandle* roots, TreeDescription description, QObject* parent = nullptr);
  ~TBoldTreeModel() override;

  void SetDescription(TreeDescription description);
  const TreeDescription& Description() const { return description_; }

  bo::BusinessObject* objectAt(const QModelIndex& index) const;
  // The child of `parent` showing `object` among the children read so far.
  QModelIndex childOf(const QModelIndex& parent, bo::BusinessObject* object) const;
  // Reads the children of `parent` when not read yet.
  void fetch(const QModelIndex& parent);
  // The view tells expansion so that the node shows its open picture.
  void setExpanded(const QModelIndex& index, bool expanded);
  // How many nodes were made so far (tests and benchmarks).
  int nodeCount() const { return nodeCount_; }

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& index) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  struct Node;
  Node* nodeOf(const QModelIndex& index) const;
  QModelIndex indexOfNode(Node* node) const;
  const TreeLevel* levelOf(bo::BusinessObject* object) const;
  bool mayHaveChildren(Node* node) const;
  std::vector<bo::BusinessObject*> readChildren(Node* node, QString* error);
  std::unique_ptr<Node> makeNode(Node* parent, bo::BusinessObject* object, const QString& error = {});
  void ensureText(Node* node) const;
  void syncChildren(Node* node);
  void scheduleFlush();
  void flush();
  void forget(Node* node);
  void renumber(Node* parent);

  QPointer<TBoldListHandle> roots_;
  TreeDescription description_;
  std::unique_ptr<Node> root_;
  std::vector<Node*> dirtyLists_;
  std::vector<Node*> dirtyTexts_;
  bool flushPending_ = false;
  int nodeCount_ = 0;
};

}  // namespace boviews

// The trees of natures and measured entities the unit windows show. Apart
// from the units client, so that code that links the client alone (the
// request plug-in) does not bring in the GUI library.
#include "catalogue/UnitsPresentation.h"

#include <QStandardItemModel>

namespace catalogue {

namespace {

QStandardItem* entityItem(const orvando::IMeasurementItem& from, int kind) {
  auto* item = new QStandardItem(from.Name());
  item->setEditable(false);
  item->setData(from.ID(), ItemIDRole);
  item->setData(kind, ItemKindRole);
  return item;
}

void addEntities(QStandardItem* parent, const orvando::IMEntityCol& entities) {
  for (int i = 0; i < entities.Count(); ++i) {
    const orvando::IMEntity entity = entities.Item(i);
    QStandardItem* item = entityItem(entity, 1);
    parent->appendRow(item);
    addEntities(item, entity.MEntityCol());
  }
}

QStandardItem* findIn(QStandardItem* parent, const QString& id) {
  for (int i = 0; i < parent->rowCount(); ++i) {
    QStandardItem* child = parent->child(i);
    if (child->data(ItemIDRole).toString() == id) return child;
    if (QStandardItem* found = findIn(child, id)) return found;
  }
  return nullptr;
}

}  // namespace

QStandardItem* FillEntityTree(const orvando::IOrvando& server, QStandardItemModel& tree,
                              const QString& idToSelect) {
  tree.clear();
  if (server.isNull()) return nullptr;
  const orvando::IMNatureCol natures = server.MNatureCol();
  for (int i = 0; i < natures.Count(); ++i) {
    const orvando::IMNature nature = natures.Item(i);
    QStandardItem* item = entityItem(nature, 0);
    tree.appendRow(item);
    addEntities(item, nature.MEntityCol());
  }
  return SelectItemNode(tree, idToSelect);
}

QStandardItem* SelectItemNode(const QStandardItemModel& tree, const QString& id) {
  return findIn(tree.invisibleRootItem(), id);
}

}  // namespace catalogue

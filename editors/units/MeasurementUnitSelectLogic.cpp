/*
 * Copies the server's natures, entities and units into the ObjectSystem and answers the picker's
 * questions about the copy. MirrorUnitTree has to run first; the lookups then scan the objects by
 * class and find children through their partOf link. Natures and entities both become TMEntity
 * objects, so a unit is told from them by its class alone. CanBindEntity stands apart and serves
 * the entity tree.
 */
#include "editors/units/MeasurementUnitSelectLogic.h"

#include <algorithm>

#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ObjectSystem.h"
#include "units_server/client/OrvandoClient.h"

namespace editors {
namespace {

// Returns a vector of its own, so MirrorUnitTree can delete objects while walking it. Null entries
// of the extent are left out.
template <class T>
std::vector<T*> all(bo::ObjectSystem& system) {
  std::vector<T*> out;
  for (bo::BusinessObject* o : system.extentObjects(T::staticClassInfo()))
    if (o) out.push_back(static_cast<T*>(o));
  return out;
}

template <class T>
T* mirror(bo::ObjectSystem& system, const orvando::IMeasurementItem& item, TAbsTreeNode* parent) {
  T* o = system.create<T>();
  o->Set_Name(item.Name());
  o->Set_ObjectID(item.ID());
  o->Set_partOf(parent);
  return o;
}

// Works depth first: the node mirror returns becomes the parent of the entity's own sub-entities,
// and an empty collection ends the recursion.
void mirrorEntities(bo::ObjectSystem& system, const orvando::IMEntityCol& entities, TAbsTreeNode* parent) {
  for (int i = 0; i < entities.Count(); ++i) {
    const orvando::IMEntity entity = entities.Item(i);
    mirrorEntities(system, entity.MEntityCol(), mirror<TMEntity>(system, entity, parent));
  }
}

void byName(std::vector<TAbsTreeElement*>& list) {
  std::stable_sort(list.begin(), list.end(), [](TAbsTreeElement* a, TAbsTreeElement* b) {
    return a->Get_Name().localeAwareCompare(b->Get_Name()) < 0;
  });
}

}  // namespace

void MirrorUnitTree(bo::ObjectSystem& system, const orvando::IOrvando& server) {
  // Units first: the nodes take their parts with them.
  for (TMUnit* u : all<TMUnit>(system)) u->Delete();
  // The list is taken before the first deletion. Deleting a node can take its sub-entities along,
  // and these still come up later in the list, hence the isDeleted test.
  for (TMEntity* e : all<TMEntity>(system))
    if (!e->isDeleted()) e->Delete();
  const orvando::IMNatureCol natures = server.MNatureCol();
  for (int i = 0; i < natures.Count(); ++i) {
    const orvando::IMNature nature = natures.Item(i);
    auto* node = mirror<TMEntity>(system, nature, nullptr);
    const orvando::IMUnitCol units = nature.MUnitCol();
    for (int j = 0; j < units.Count(); ++j) mirror<TMUnit>(system, units.Item(j), node);
    mirrorEntities(system, nature.MEntityCol(), node);
  }
}

std::vector<TAbsTreeElement*> UnitTreeChildren(bo::ObjectSystem& system, TAbsTreeNode* parent) {
  std::vector<TAbsTreeElement*> nodes, units;
  for (TMEntity* e : all<TMEntity>(system))
    if (e->Get_partOf() == parent) nodes.push_back(e);
  // With a null parent only entities count, so a unit without a parent never shows up as a root.
  if (parent)
    for (TMUnit* u : all<TMUnit>(system))
      if (u->Get_partOf() == parent) units.push_back(u);
  byName(nodes);
  byName(units);
  nodes.insert(nodes.end(), units.begin(), units.end());
  return nodes;
}

TMUnit* FindMirroredUnit(bo::ObjectSystem& system, const QString& unitID) {
  // An empty ID means no unit; without this test it would match a unit whose own ID is empty.
  if (unitID.isEmpty()) return nullptr;
  for (TMUnit* u : all<TMUnit>(system))
    if (u->Get_ObjectID() == unitID) return u;
  return nullptr;
}

bool IsUnitNode(TAbsTreeElement* node) { return node && node->classInfo().isA(TMUnit::staticClassInfo()); }

QString PickedUnitID(const QString& given, TAbsTreeElement* chosen) {
  return IsUnitNode(chosen) ? chosen->Get_ObjectID() : given;
}

}  // namespace editors

namespace editors {
// With "A" bound, selecting "B" in mode 0 gives true, while selecting "A" again, selecting
// nothing, or mode 2 gives false.
bool CanBindEntity(int mode, const QString& selectedID, const QString& boundID) {
  return mode != 2 && !selectedID.isEmpty() && selectedID != boundID;
}
}  // namespace editors

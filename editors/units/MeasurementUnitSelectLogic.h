#pragma once
// The modal unit picker without widgets: the units server's natures,
// measured entities and units mirrored as transient objects of the
// catalogue (MEntity nodes, MUnit leaves), the order the tree shows them in,
// and what a choice answers.
#include <QString>
#include <vector>

class TAbsTreeElement;
class TAbsTreeNode;
class TMUnit;
namespace bo {
class ObjectSystem;
}
namespace orvando {
class IOrvando;
}

namespace editors {

// Removes the mirror of an earlier opening (other objects and their unsaved
// changes stay), then mirrors the server: a node per nature with its units
// and its entities, entities recursing into their sub-entities. Units hang
// only under natures. Throws what the server throws.
void MirrorUnitTree(bo::ObjectSystem& system, const orvando::IOrvando& server);
// What the tree shows under a node (null: the roots): sub-entities by name,
// then units by name.
std::vector<TAbsTreeElement*> UnitTreeChildren(bo::ObjectSystem& system, TAbsTreeNode* parent);
// The mirrored unit of that ID; null when none.
TMUnit* FindMirroredUnit(bo::ObjectSystem& system, const QString& unitID);
// The answer of the picker: the chosen unit's ID, the given one without a choice.
QString PickedUnitID(const QString& given, TAbsTreeElement* chosen);
// Whether "Выбрать" may be used on the node.
bool IsUnitNode(TAbsTreeElement* node);

}  // namespace editors

namespace editors {
// "Связать" of the entity tree: not in the information mode (2), and only on
// a node other than the bound one.
bool CanBindEntity(int mode, const QString& selectedID, const QString& boundID);
}  // namespace editors

#pragma once
// A material group's VisibleM answered by the database: whether a material
// at any depth below the group passes the material rule for the current
// user, in one statement (a recursive walk of the groups by their partOf
// column), so that a restricted user's tree reads no material to decide
// which groups it shows.
#include <optional>

class TAbsTreeNode;

namespace model {
struct MaterialRuleInputs;
struct ModelServices;
}  // namespace model

namespace catalogue {

// No answer (the model then walks the tree in memory) for a group that is
// not stored, a catalogue without a database, or while materials, groups,
// links or instances of it wait unsaved in memory: the database would not
// know them.
std::optional<bool> GroupHasVisibleMaterial(TAbsTreeNode* group, const model::MaterialRuleInputs& inputs);

void InstallGroupVisibility(model::ModelServices& services);

}  // namespace catalogue

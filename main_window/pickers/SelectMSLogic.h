#pragma once
// Rules of the materials and sortaments window without widgets: its trees
// with and without the applicability switch, the mode of a classification
// leaf, what Select may do for the path of the current node and what it
// does to the leaf.
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "catalogue/Session.h"
#include "platform/objsys/views/BoldTreeModel.h"

namespace bo {
class BusinessObject;
}

namespace catalogue {
class TSavedObject;
}

namespace mainwindow {

struct TSelectionEntry;

// The trees are those of the catalogue window's kinds 0 to 6, with the same
// roots and levels (SwitchRoots, SwitchTreeDescription of MainWindowLogic.h).

// A leaf that classifies materials gets a material, any other an instance.
bool IsMaterialLeaf(bo::BusinessObject* leaf);

struct SelectMSState {
  bool enabled = false;
  bo::BusinessObject* material = nullptr;
  bo::BusinessObject* sortament = nullptr;
};
// `chain`: the current node's object first, then its parents' up to the root.
SelectMSState SelectMSRefresh(const std::vector<bo::BusinessObject*>& chain, bool materialMode);

// Every group of the three trees with its parts, read at once.
void SelectMSPrefetch(const catalogue::Session& session);

// The instance picker Select opens in instance mode: the pair's link, the
// selection shown, the leaf's present instance; the instance chosen or null.
using InstancePicker = std::function<bo::BusinessObject*(
    bo::BusinessObject* link, const TSelectionEntry& selection, bo::BusinessObject* current)>;
struct SelectMSOutcome {
  bool close = false;           // a prototype was set: the window closes
  bool firstPrototype = false;  // the leaf had none before
};
// Select: the leaf's prototype becomes the chosen material (material mode)
// or the instance picked among the pair's; the changes are saved either way.
SelectMSOutcome SelectMSApply(bo::BusinessObject* leaf, const SelectMSState& state, bool materialMode,
                              const InstancePicker& pick);

// A sortament instance's link and the selection of its material and
// sortament (for showing where it stands).
bo::BusinessObject* InstanceLink(bo::BusinessObject* instance);
TSelectionEntry InstanceSelection(bo::BusinessObject* instance);
// Splits a trailing sortament instance off a reference's path (one of more
// objects); the instance, or null.
bo::BusinessObject* SplitInstance(std::vector<bo::BusinessObject*>& path);
// The reference of the leaf's prototype, none when it has none.
std::optional<catalogue::TSavedObject> PrototypeReference(bo::BusinessObject* leaf);

}  // namespace mainwindow

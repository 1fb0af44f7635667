/*
 * Assigns a prototype to a classification leaf from what is selected in a tree. SelectMSRefresh
 * reduces the selected chain to a material and a sortament and decides whether applying is
 * possible; SelectMSApply takes that state, sets the prototype and saves. In material mode the
 * material itself becomes the prototype, otherwise the pair leads to a link from which the pick
 * callback chooses an instance. The remaining helpers work backwards, from an existing instance or
 * prototype to its link, pair or reference.
 */
#include "main_window/pickers/SelectMSLogic.h"

#include "catalogue/BoldDataModule.h"
#include "catalogue/Categories.h"
#include "catalogue/LegacyDispatcher.h"
#include "catalogue/LookUps.h"
#include "catalogue/SavedObject.h"
#include "main_window/window/MainWindowLogic.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/ocl/Ocl.h"

namespace mainwindow {

bool IsMaterialLeaf(bo::BusinessObject* leaf) {
  if (!leaf) return false;
  try {
    return bo::ocl::evaluate(leaf->system(), leaf, u"extClassID")
               .value.toString()
               .compare(QLatin1String("MATERIAL"), Qt::CaseInsensitive) == 0;
  } catch (const std::exception&) {
    // A class ID that cannot be read counts as not a material.
    return false;
  }
}

// An empty chain, or one starting with null, gives a disabled state. The first match from the
// front wins for each class, so the chain's order matters.
SelectMSState SelectMSRefresh(const std::vector<bo::BusinessObject*>& chain, bool materialMode) {
  SelectMSState s;
  if (chain.empty() || !chain.front()) return s;
  for (bo::BusinessObject* o : chain) {
    if (!s.material && IsOf(o, QStringLiteral("Material"))) s.material = o;
    if (!s.sortament && IsOf(o, QStringLiteral("Sortament"))) s.sortament = o;
  }
  s.enabled = materialMode ? s.material != nullptr : s.material && s.sortament;
  return s;
}

// The session must hold a system, and a failed read goes to the caller; PrefetchPickerTree, by
// contrast, checks the session and traces failures.
void SelectMSPrefetch(const catalogue::Session& session) {
  catalogue::FetchGroupTree(*session.system, QStringLiteral("Material"));
  catalogue::FetchGroupTree(*session.system, QStringLiteral("Shape"));
  catalogue::FetchGroupTree(*session.system, QStringLiteral("Processing"));
}

// The state must come from SelectMSRefresh with the same materialMode: one enabled for a material
// alone may have no sortament, which the other branch needs. The casts below are unchecked and
// rely on the IsOf tests made there.
SelectMSOutcome SelectMSApply(bo::BusinessObject* leafObject, const SelectMSState& state, bool materialMode,
                              const InstancePicker& pick) {
  SelectMSOutcome outcome;
  auto* leaf = dynamic_cast<TClassificationLeaf*>(leafObject);
  if (!leaf || !state.enabled) return outcome;
  // Read before the prototype is set; afterwards it could no longer tell a first assignment from a
  // replacement.
  const bool hadPrototype = leaf->Get_protoType() != nullptr;
  if (materialMode) {
    catalogue::TPrototypeCounter::SetPrototype(
        leaf, static_cast<TPropHavingObject*>(static_cast<TMaterial*>(state.material)));
    outcome.close = true;
  } else {
    TSortamentMaterial* link = catalogue::FindSortamentMaterial(static_cast<TMaterial*>(state.material),
                                                                static_cast<TSortament*>(state.sortament));
    TSelectionEntry entry;
    entry.Material = state.material;
    entry.Sortament = state.sortament;
    // Null when the leaf has no prototype or one of another class, such as a material.
    bo::BusinessObject* current = dynamic_cast<TSortamentEx*>(leaf->Get_protoType());
    // With no callback, a null answer or an object of another class, the prototype is left alone
    // and close stays false.
    if (auto* chosen = dynamic_cast<TSortamentEx*>(pick ? pick(link, entry, current) : nullptr)) {
      catalogue::TPrototypeCounter::SetPrototype(leaf, chosen);
      outcome.close = true;
    }
  }
  outcome.firstPrototype = outcome.close && !hadPrototype;
  // Also reached when nothing was picked; the early return above skips it.
  catalogue::SaveChanges();
  return outcome;
}

bo::BusinessObject* InstanceLink(bo::BusinessObject* instance) {
  auto* e = dynamic_cast<TSortamentEx*>(instance);
  return e ? e->Get_sortamentMaterial() : nullptr;
}

// For anything but an instance with a link, the entry is returned as constructed.
TSelectionEntry InstanceSelection(bo::BusinessObject* instance) {
  TSelectionEntry entry;
  if (auto* link = dynamic_cast<TSortamentMaterial*>(InstanceLink(instance))) {
    entry.Material = link->Get_material();
    entry.Sortament = link->Get_sortament();
  }
  return entry;
}

// The instance must be last in the path. A path of three ending in one is cut to two; a path of
// one is left whole, so the caller never gets an emptied path.
bo::BusinessObject* SplitInstance(std::vector<bo::BusinessObject*>& path) {
  if (path.size() <= 1 || !IsOf(path.back(), QStringLiteral("SortamentEx"))) return nullptr;
  bo::BusinessObject* instance = path.back();
  path.pop_back();
  return instance;
}

// Goes through the textual reference, which is parsed back into a saved object. A null, another
// class or a leaf without a prototype gives none.
std::optional<catalogue::TSavedObject> PrototypeReference(bo::BusinessObject* leafObject) {
  auto* leaf = dynamic_cast<TClassificationLeaf*>(leafObject);
  if (!leaf || !leaf->Get_protoType()) return std::nullopt;
  const QString text = catalogue::GetObjectReference(leaf->Get_protoType());
  return catalogue::TSavedObject::CreateFromText(leaf->system(), text);
}

}  // namespace mainwindow

/*
 * Applies the edits behind the sortament editor to the sortament object, with no widgets of its
 * own. Shape and processing share one code path chosen by a Part value, while material links are
 * made, redirected and removed against a chosen document. Pickers run through the window opener
 * and report back through callbacks, which end in selected for a part and in materialSelected for
 * materials. Since choices are written at once, the constructor captures the starting shape and
 * processing, and afterOk compares against them to decide which usage flags and categories need
 * work.
 */
#include "sortament_editor/SortamentEditorLogic.h"

#include "catalogue/Categories.h"
#include "catalogue/Session.h"
#include "core/Messages.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/ui/Commands.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/EditorsEntries.h"
#include "window_entries/MainWindowEntries.h"

namespace editors {

namespace rs {
inline constexpr char NewSortament[] = "<Новый сортамент>";
// The %s is filled in deleteLink with the material's name and document.
inline constexpr char AskDeleteLink[] = "Удалить связь с материалом \"%s\" ?";
}  // namespace rs

using mainwindow::PickerCanSelect;
using mainwindow::PickerClose;
using mainwindow::PickerSelect;

// The shape and processing read here are the baseline for afterOk, so they must be captured before
// a picker can replace them. A null sortament leaves both captures null and both boxes unticked.
SortamentEditorLogic::SortamentEditorLogic(int mode, TSortament* sortament, TGOST_TU* chosenTU)
    : EditorLogic(mode, sortament, EditorTransaction::Caller), chosenTU_(chosenTU) {
  if (!sortament) return;
  capturedShape_ = sortament->Get_shape();
  capturedProcessing_ = sortament->Get_processing();
  // A sortament with a shape but no processing starts with the first box ticked and the second
  // clear.
  ticked_[ShapePart] = capturedShape_ != nullptr;
  ticked_[ProcessingPart] = capturedProcessing_ != nullptr;
}

// The static cast rests on the constructor, which hands the base class a TSortament.
TSortament* SortamentEditorLogic::sortament() const { return static_cast<TSortament*>(object()); }

// The object is created in the standard's own object system, so without a standard there is
// nowhere to make it and the result is null.
TSortament* SortamentEditorLogic::NewSortament(TGOST_SORT* standard) {
  if (!standard) return nullptr;
  auto* s = standard->system().create<TSortament>();
  s->Set_Name(core::FixLineBreaks(core::Msg(rs::NewSortament)));
  s->Set_gost_SORT(standard);
  return s;
}

namespace {

// Both branches are cast to the common base because the conditional operator needs one type for
// its two results.
bo::BusinessObject* linked(TSortament* s, SortamentEditorLogic::Part part) {
  if (!s) return nullptr;
  return part == SortamentEditorLogic::ShapePart ? static_cast<bo::BusinessObject*>(s->Get_shape())
                                                 : static_cast<bo::BusinessObject*>(s->Get_processing());
}

// A null object clears the link, which setTicked relies on. An object of the other kind also
// becomes null through the cast, so callers check the kind first.
void link(TSortament* s, SortamentEditorLogic::Part part, bo::BusinessObject* object) {
  if (part == SortamentEditorLogic::ShapePart)
    s->Set_shape(dynamic_cast<TShape*>(object));
  else
    s->Set_processing(dynamic_cast<TProcessing*>(object));
}

}  // namespace

// Ticking only sets the flag, and the link follows later from browse. Unticking takes effect on
// the sortament immediately.
void SortamentEditorLogic::setTicked(Part part, bool on) {
  if (!tickEnabled()) return;
  ticked_[part] = on;
  // Testing the link first avoids writing null over null, and also keeps link from being reached
  // with a null sortament.
  if (!on && linked(sortament(), part)) link(sortament(), part, nullptr);
}

// The kind is found by casting the linked object, so a missing link fails both casts and falls
// through to the empty string.
QString SortamentEditorLogic::path(Part part) const {
  bo::BusinessObject* o = linked(sortament(), part);
  if (auto* shape = dynamic_cast<TShape*>(o)) return shape->Get_Path();
  if (auto* processing = dynamic_cast<TProcessing*>(o)) return processing->Get_Path();
  return {};
}

void SortamentEditorLogic::canSelect(Part part, bo::BusinessObject* object, int& result) const {
  const bool fits = part == ShapePart ? dynamic_cast<TShape*>(object) != nullptr
                                      : dynamic_cast<TProcessing*>(object) != nullptr;
  result = fits ? 1 : 0;
}

// The notify callback passes on whatever event the picker sends, so the kind is tested again
// before linking. A result of 0 lets the picker close; a wrong kind or another event leaves result
// as it came in.
void SortamentEditorLogic::selected(Part part, int event, bo::BusinessObject* object, int& result) {
  int fits = 0;
  canSelect(part, object, fits);
  if (event == PickerSelect && fits) {
    link(sortament(), part, object);
    result = 0;
  } else if (event == PickerClose && !linked(sortament(), part)) {
    ticked_[part] = false;
  }
}

// Both callbacks capture this object and the part, so the logic must stay alive for as long as the
// picker may call them.
void SortamentEditorLogic::browse(Part part) {
  if (!browseEnabled(part)) return;
  const mainwindow::TPickerCallback can = [this, part](int event, bo::BusinessObject* o, int& result) {
    if (event == PickerCanSelect) canSelect(part, o, result);
  };
  const mainwindow::TPickerCallback notify = [this, part](int event, bo::BusinessObject* o, int& result) {
    selected(part, event, o, result);
  };
  const auto entry = part == ShapePart ? mainwindow::kSelectShape : mainwindow::kSelectProcessing;
  uikit::windowOpener().call(entry, catalogue::SessionOf(sortament()), linked(sortament(), part), can,
                             notify);
}

// Evaluated afresh on each call, in the order given by the expression. Without a sortament the
// list is empty.
std::vector<TSortamentMaterial*> SortamentEditorLogic::links() const {
  std::vector<TSortamentMaterial*> out;
  if (!sortament()) return out;
  for (bo::BusinessObject* o :
       bo::ocl::evaluate(sortament()->system(), sortament(), linksExpression()).objects)
    if (auto* l = dynamic_cast<TSortamentMaterial*>(o)) out.push_back(l);
  return out;
}

bool SortamentEditorLogic::addMakeEnabled() const { return uikit::EditingMode() && !infoMode(); }

bool SortamentEditorLogic::deleteMakeEnabled(TSortamentMaterial* link) const {
  return addMakeEnabled() && link != nullptr;
}

// A picker result that is not a TGOST_TU, null included, keeps the earlier document. The refresh
// is sent in both cases, but only if that window entry is registered.
void SortamentEditorLogic::selectTU() {
  bo::BusinessObject* chosen = uikit::windowOpener().call(
      mainwindow::kSelectDocument, catalogue::SessionOf(sortament()), chosenTU_, QStringLiteral("GOST_TU"));
  if (auto* document = dynamic_cast<TGOST_TU*>(chosen)) chosenTU_ = document;
  if (uikit::windowOpener().has(mainwindow::kRefreshMaterialSelect))
    uikit::windowOpener().call(mainwindow::kRefreshMaterialSelect);
}

void SortamentEditorLogic::addMaterials(QWidget* panel) {
  if (!addMakeEnabled()) return;
  // The object offered is ignored: whether anything can be selected depends only on a document
  // having been chosen.
  const mainwindow::TPickerCallback can = [this](int event, bo::BusinessObject*, int& result) {
    if (event == PickerCanSelect) result = canSelectMaterial() ? 1 : 0;
  };
  const mainwindow::TPickerCallback notify = [this](int event, bo::BusinessObject* o, int& result) {
    materialSelected(event, o, result);
  };
  uikit::windowOpener().call(mainwindow::kShowMaterialSelect, catalogue::SessionOf(sortament()), 1, nullptr,
                             panel, can, notify);
}

// Counts new links, not objects looked at: a group of five materials, two of them linked already,
// gives 3.
int SortamentEditorLogic::materialSelected(int event, bo::BusinessObject* object, int& result) {
  if (event != PickerSelect || !chosenTU_) return 0;
  result = 1;  // the picker stays open for more
  int made = 0;
  if (auto* material = dynamic_cast<TMaterial*>(object)) {
    made += addMaterialLink(material) ? 1 : 0;
  } else if (auto* group = dynamic_cast<TMaterialGroup*>(object)) {
    for (bo::BusinessObject* member :
         bo::ocl::evaluate(group->system(), group, QStringLiteral("members")).objects)
      if (auto* m = dynamic_cast<TMaterial*>(member)) made += addMaterialLink(m) ? 1 : 0;
  }
  catalogue::UnmarkGostTUApplicable(chosenTU_);
  return made;
}

// False also when there is no material or no sortament.
bool SortamentEditorLogic::addMaterialLink(TMaterial* material) {
  if (!material || !sortament()) return false;
  // A material linked already keeps its link and its document.
  if (sortament()->Get_material().Includes(material)) return false;
  // The list takes a material but no document, so the link object joining the two is looked up
  // afterwards by its material and given the document there.
  sortament()->Get_material().Add(material);
  for (bo::BusinessObject* o : sortament()->Get_SortamentMaterial())
    if (auto* l = static_cast<TSortamentMaterial*>(o); l->Get_material() == material) {
      l->Set_gost_TU(chosenTU_);
      return true;
    }
  return false;
}

bool SortamentEditorLogic::deleteLink(TSortamentMaterial* link) {
  if (!deleteMakeEnabled(link)) return false;
  bool yes = false;
  // A link that has instances is confirmed in its own window; one without gets a plain question,
  // with an empty name if the link has no material.
  if (link->Get_sortamentEx().Count() > 0) {
    yes = uikit::windowOpener().call(kDeleteSortamentMaterial, static_cast<bo::BusinessObject*>(link));
  } else {
    const QString name = link->Get_material() ? link->Get_material()->Get_NameAndDoc() : QString();
    yes = core::AskYesNo(core::FormatMsg(core::Msg(rs::AskDeleteLink), {name}));
  }
  if (yes) link->Delete();
  return yes;
}

bool SortamentEditorLogic::updateTU(TSortamentMaterial* link) {
  if (!updateTUEnabled(link)) return false;
  TGOST_TU* old = link->Get_gost_TU();
  auto* chosen = dynamic_cast<TGOST_TU*>(uikit::windowOpener().call(
      mainwindow::kSelectDocument, catalogue::SessionOf(sortament()), old, QStringLiteral("GOST_TU")));
  // No document, or the same one again, returns before anything is written, so the flags stay
  // untouched.
  if (!chosen || chosen == old) return false;
  link->Set_gost_TU(chosen);
  if (sortament()->Get_AbilityVisible())
    catalogue::MarkApplicable(chosen);
  else
    catalogue::UnmarkGostTUApplicable(chosen);
  // Handled last, when this link no longer points to the old document.
  if (old) catalogue::UnmarkGostTUApplicable(old);
  return true;
}

void SortamentEditorLogic::informMaterial(TSortamentMaterial* link) const {
  if (!informEnabled(link) || !link->Get_material()) return;
  uikit::windowOpener().call(kEditMaterial, int(core::EditInfo), link->Get_material(), quintptr(0));
}

// Unchanged parts are skipped by pointer comparison. If shape A was captured and B is linked now
// with status 1, B is marked, then A is unmarked and its unused categories are dropped. If the
// shape was removed, only the steps for A run.
void SortamentEditorLogic::afterOk() {
  TSortament* s = sortament();
  TShape* shape = s->Get_shape();
  if (shape != capturedShape_) {
    if (shape && s->Get_Status() > 0)
      catalogue::MarkTreeElementApplicable(shape);
    else if (shape)
      catalogue::UnmarkShapeApplicable(shape);
    if (capturedShape_) {
      catalogue::UnmarkShapeApplicable(capturedShape_);
      catalogue::DropUnusedShapeCategories(capturedShape_);
    }
  }
  TProcessing* processing = s->Get_processing();
  if (processing != capturedProcessing_) {
    if (processing && s->Get_Status() > 0)
      catalogue::MarkProcessingApplicable(processing);
    else if (processing)
      catalogue::UnmarkProcessingApplicable(processing);
    if (capturedProcessing_) {
      catalogue::UnmarkProcessingApplicable(capturedProcessing_);
      catalogue::DropUnusedProcessingCategories(capturedProcessing_);
    }
  }
  // Runs on each OK, even when neither shape nor processing changed.
  catalogue::PropagateSortamentCategories(s);
}

}  // namespace editors

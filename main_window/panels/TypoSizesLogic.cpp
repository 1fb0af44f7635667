/*
 * Holds the command rules and the actions for typo sizes and their sortament instances, without
 * widgets. Free functions fill a TypoSizeCommandStates from plain input structs, build the path
 * that refers to an instance and word the paste result. The methods of TypoSizesLogic work on the
 * current link, link_, and on the clipboard of context_: copying fills it, pasting reads it and
 * deleting takes the object out. Editors are called by key through the window opener with the
 * command refresh suspended, and creating, deleting and pasting save their changes afterwards.
 */
#include "main_window/panels/TypoSizesLogic.h"

#include "catalogue/Categories.h"
#include "catalogue/ClipBoard.h"
#include "catalogue/Designation.h"
#include "catalogue/Session.h"
#include "catalogue/UndoManager.h"
#include "catalogue/UnitsPresentation.h"
#include "core/Messages.h"
#include "main_window/panels/TreeSelection.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/ui/Commands.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/EditorsEntries.h"
#include "window_entries/MainWindowEntries.h"

namespace mainwindow {

namespace {

const QString kNoTU = QStringLiteral("Невозможно создать экземпляр сортамента !||Отсутствует ГОСТ на ТУ.");

// Follows a single role by name. A null object, an unknown name and a member of another kind all
// give null, so calls can be chained unchecked, as InstanceReferencePath does.
bo::BusinessObject* role(bo::BusinessObject* o, const char16_t* name) {
  if (!o) return nullptr;
  const bo::MemberInfo* m = o->classInfo().findMember(name);
  return m && m->kind == bo::MemberKind::SingleRole ? o->single(m->index) : nullptr;
}

}  // namespace

// Sets the commands that hang on the current instance, and newSE. The locator, ability, edit and
// paste states are left as they were; RefreshTypoSizeCommands fills those, so a full refresh needs
// both.
void RefreshInstanceCommands(const InstanceRefreshInput& in, TypoSizeCommandStates& s) {
  const bool current = in.instanceCurrent;
  // An empty list of accepted classes accepts instances too; a filled one must name SortamentEx,
  // in upper or lower case. Without a callback there is nobody to select for.
  s.select.enabled = in.callback &&
                     (in.acceptedClasses.isEmpty() ||
                      in.acceptedClasses.contains(QStringLiteral("SortamentEx"), Qt::CaseInsensitive)) &&
                     current;
  s.copy.enabled = in.editing && current;
  s.favourites.enabled = current && in.selectionTable;
  s.inform.enabled = current;
  s.updateSE.visible = s.deleteSE.visible = s.newSE.visible = true;
  s.updateSE.enabled = s.deleteSE.enabled = in.editing && current;
  s.newSE.enabled = in.editing && in.linkCurrent && in.typoSizeCurrent;
  s.zoomPlus.enabled = current;
  // With a minimum of 17 a row height of 18 can still shrink, while 17 cannot.
  s.zoomMinus.enabled = s.zoomPlus.enabled && in.rowHeight > in.minRowHeight;
}

void RefreshTypoSizeCommands(const TypoSizeRefreshInput& in, TypoSizeCommandStates& s) {
  s.ability.visible = s.ability.enabled = true;
  s.locator.enabled = true;
  s.edit.visible = in.editing;
  // Needs a visible link, whereas pasting below asks only for a current one and something on the
  // clipboard to paste.
  s.edit.enabled = s.edit.visible && in.linkCurrent && in.linkVisible;
  s.paste.visible = true;
  // Pasting changes the catalogue: only in the editing mode.
  s.paste.enabled = in.editing && in.linkCurrent && in.clipboardInstances > 0;
}

// Sets the states of both refresh functions in one go when editing is switched, by coarser
// conditions: newSE asks for no typo size, edit for no visible link and zoomMinus for no row
// height. A later refresh replaces these values by its own.
void ApplyEditable(bool on, const InstanceRefreshInput& instance, const TypoSizeRefreshInput& typoSize,
                   TypoSizeCommandStates& s) {
  for (PanelCommandState* c : {&s.newSE, &s.updateSE, &s.deleteSE, &s.copy, &s.paste, &s.edit})
    c->visible = on;
  const bool current = instance.instanceCurrent;
  s.newSE.enabled = on && typoSize.linkCurrent;
  s.edit.enabled = on && typoSize.linkCurrent;
  s.updateSE.enabled = s.deleteSE.enabled = s.copy.enabled = on && current;
  s.paste.enabled = on && typoSize.linkCurrent && typoSize.clipboardInstances > 0;
  s.locator.enabled = s.ability.enabled = typoSize.linkCurrent;
  s.inform.enabled = s.favourites.enabled = s.zoomPlus.enabled = s.zoomMinus.enabled = current;
}

// The path leads from the object at the top of the given tree down to the instance. kind goes in
// and out: it is set to KindMaterial when the wanted path cannot be built, so the caller has to
// read it together with the result. The selection matters only for the document kinds, whose GOST
// cannot be reached from the instance here.
std::vector<bo::BusinessObject*> InstanceReferencePath(int& kind, bo::BusinessObject* instance,
                                                       const TSelectionEntry* selection) {
  if (!instance) return {};
  bo::BusinessObject* link = role(instance, u"sortamentMaterial");
  bo::BusinessObject* material = role(link, u"material");
  bo::BusinessObject* sortament = role(link, u"sortament");
  // Stands in for a missing selection: its GOST is null, so the document kinds then end in the
  // material path.
  const TSelectionEntry none;
  const TSelectionEntry& e = selection ? *selection : none;
  std::vector<bo::BusinessObject*> path;
  switch (kind) {
    case KindMaterial:
      path = {material, sortament, instance};
      break;
    case KindProcessing:
      path = {role(sortament, u"processing"), sortament, material, instance};
      break;
    case KindShape:
      path = {role(sortament, u"shape"), sortament, material, instance};
      break;
    case KindDocMat:
      path = {e.GOST, material, sortament, instance};
      break;
    case KindDocSort:
    case KindDocTU:
      path = {e.GOST, sortament, material, instance};
      break;
    case KindDocProc:
      path = {e.GOST, e.Processing, sortament, material, instance};
      break;
    case KindClassify:
      // Returned at once, as the instance is the whole path and was checked for null above.
      return {instance};
    default:
      kind = KindMaterial;
      path = {material, sortament, instance};
      break;
  }
  // A reference with a hole in it could never be followed back.
  for (auto* o : path) {
    // For example, KindShape with a sortament that has no shape starts with a null, so kind
    // becomes KindMaterial and the path material, sortament, instance.
    if (!o) {
      kind = KindMaterial;
      return {material, sortament, instance};
    }
  }
  return path;
}

// The product is the number of pairs tried, typo sizes by instances. With 3 and 2, a count of 6
// gives the short text, while 4 reports 4 copied and 2 refused.
QString PasteMessage(int copied, int n, int m) {
  if (copied == n * m)
    return core::FormatMsg(QStringLiteral("Скопировано объектов : %d"), {QString::number(copied)});
  return core::FormatMsg(
      core::FixLineBreaks(QStringLiteral(
          "Скопировано объектов : %d||Отменено копирование : %d||Причина: объекты уже существуют !")),
      {QString::number(copied), QString::number(n * m - copied)});
}

bool TypoSizesLogic::LinkHasTU() const {
  auto* link = dynamic_cast<TSortamentMaterial*>(link_);
  return link && link->Get_gost_TU();
}

TypoSizeRefreshInput TypoSizesLogic::TypoSizeInput(bool editing) const {
  TypoSizeRefreshInput in;
  in.editing = editing;
  auto* link = dynamic_cast<TSortamentMaterial*>(link_);
  in.linkCurrent = link != nullptr;
  // Covers both reads: when counting the clipboard fails, linkVisible goes back to false even if
  // it had been read. The editing and linkCurrent values set above remain.
  try {
    in.linkVisible = link && link->Get_Visible();
    in.clipboardInstances = link ? context_.clipBoard().CountOfSameSortament(link) : 0;
  } catch (const std::exception&) {
    // A link whose visibility cannot be read offers no typo-size editor.
    in.linkVisible = false;
  }
  return in;
}

// False means only that the link or its TU is missing, which the user has been told. An editor
// that gives back no instance still ends in true, with nothing saved here.
bool TypoSizesLogic::NewInstance(bo::BusinessObject* typoSize) {
  auto* link = dynamic_cast<TSortamentMaterial*>(link_);
  if (!link || !LinkHasTU()) {
    core::ShowError(core::FixLineBreaks(kNoTU));
    return false;
  }
  TSortamentEx* created = nullptr;
  {
    // The block ends the suspension as soon as the editor returns, before the name is set and the
    // changes are saved.
    uikit::SuspendCommandRefresh suspended;
    created = dynamic_cast<TSortamentEx*>(uikit::windowOpener().call(editors::kAddSortamentEx, typoSize,
                                                                     static_cast<bo::BusinessObject*>(link)));
  }
  if (created) {
    // The name is worked out from the created instance, so it can be set only once the editor has
    // returned one.
    created->Set_Name(catalogue::InstanceNameToStore(created));
    catalogue::MarkSortamentExApplicable(created);
    // The editor's level is closed: name and applicability are saved here.
    catalogue::SaveChanges();
  }
  return true;
}

namespace {

// Whether the favourites beside the catalogue window refer to the object.
bool favouritesHold(bo::BusinessObject* object) {
  // The entry is optional: when get finds none, the answer is no and the callers skip the refresh.
  auto hold = uikit::windowOpener().get(kFavouritesHold);
  return hold && hold(object);
}

void refreshFavourites() {
  if (auto refresh = uikit::windowOpener().get(kRefreshFavourites)) refresh();
}

}  // namespace

// Anything but a TSortamentEx is ignored. The editor's result is not looked at, so after a change
// call a held favourite is refreshed even if nothing was altered; in information mode the
// favourites are not asked.
void TypoSizesLogic::EditInstance(bo::BusinessObject* instance, int mode) {
  auto* ex = dynamic_cast<TSortamentEx*>(instance);
  if (!ex) return;
  // A change may rename the instance its favourite is shown by.
  const bool favourite = mode == int(core::EditChange) && favouritesHold(ex);
  {
    uikit::SuspendCommandRefresh suspended;
    uikit::windowOpener().call(editors::kEditSortamentEx, ex, mode, 0);
  }
  if (favourite) refreshFavourites();
}

bool TypoSizesLogic::DeleteInstance(bo::BusinessObject* instance) const {
  auto* ex = dynamic_cast<TSortamentEx*>(instance);
  if (!ex) return false;
  // Asked before the deletion, since afterwards the favourite has no object left to be matched
  // with.
  const bool favourite = favouritesHold(ex);
  {
    uikit::SuspendCommandRefresh suspended;
    // On false the clipboard, the favourites and the saved state stay untouched.
    if (!uikit::windowOpener().call(editors::kDeleteSortamentEx, ex)) return false;
  }
  // Otherwise a later paste would take a deleted instance as its source.
  context_.clipBoard().Remove(ex);
  // Its favourite refers to nothing now and goes.
  if (favourite) refreshFavourites();
  catalogue::SaveChanges();
  return true;
}

// Asks for the TU at copying already, with the same message as NewInstance. A null instance is
// passed over silently, but only after that check.
void TypoSizesLogic::CopyInstance(bo::BusinessObject* instance) const {
  if (!LinkHasTU()) {
    core::ShowError(core::FixLineBreaks(kNoTU));
    return;
  }
  if (instance) context_.clipBoard().Add(instance);
}

// Tries each instance on the clipboard with the chosen typo sizes under the current link and
// returns the sum of the copies made. Without a link it returns 0 and shows no message.
int TypoSizesLogic::PasteInstances(const std::vector<bo::BusinessObject*>& typoSizes) {
  auto* link = dynamic_cast<TSortamentMaterial*>(link_);
  if (!link) return 0;
  // Objects of other classes are dropped here and so do not count in the message, where they would
  // pass for refused copies.
  std::vector<TTypoSizeValue*> values;
  for (bo::BusinessObject* o : typoSizes)
    if (auto* v = dynamic_cast<TTypoSizeValue*>(o)) values.push_back(v);
  const auto instances = context_.clipBoard().GetObjects(QStringLiteral("SortamentEx"));
  int copied = 0;
  for (bo::BusinessObject* o : instances)
    if (auto* source = dynamic_cast<TSortamentEx*>(o))
      copied += catalogue::PasteSortamentEx(source, link, values);
  // Nothing is saved when no copy was made, but the message below is shown either way.
  if (copied > 0) catalogue::SaveChanges();
  core::ShowInfo(PasteMessage(copied, int(values.size()), int(instances.size())));
  return copied;
}

void TypoSizesLogic::EditTypoSizes() const {
  auto* link = dynamic_cast<TSortamentMaterial*>(link_);
  if (!link) return;
  // Lasts to the end of the method and so covers the whole editor call.
  uikit::SuspendCommandRefresh suspended;
  uikit::windowOpener().call(editors::kEditTypoSizes, int(core::EditAdd),
                             static_cast<bo::BusinessObject*>(link->Get_sortament()));
}

// The entity's objectID is reached from the size over its definedSizeDef in one OCL path; a null
// size gives an empty text.
QString TypoSizesLogic::UnitEntity(bo::BusinessObject* size) {
  if (!size) return {};
  return bo::ocl::evaluate(size->system(), size, u"definedSizeDef.mEntityReference.objectID")
      .value.toString();
}

void TypoSizesLogic::BindUnit(const QString& entity, const QString& unitID) {
  catalogue::BindEntityUnit(entity, unitID);
}

}  // namespace mainwindow

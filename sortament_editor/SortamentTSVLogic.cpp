/*
 * Decides what may be done with a sortament's typo-sizes, defined sizes and values, and does it on
 * the catalogue objects. It remembers the current typo-size, definition and value as plain
 * pointers; the lists and permission checks depend on them, so they are cleared when their object
 * is about to go. Changes to definitions end in SaveChanges. Adding a definition also runs in an
 * undo transaction, so that an exception, or a cancel inside an open level, takes back the whole
 * step.
 */
#include "sortament_editor/SortamentTSVLogic.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "catalogue/Session.h"
#include "catalogue/UndoManager.h"
#include "catalogue/UnitsPresentation.h"
#include "core/Messages.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/Undo.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/ui/Commands.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/EditorsEntries.h"
#include "window_entries/MainWindowEntries.h"
#include "window_entries/PropertiesEntries.h"

namespace editors {

namespace rs {
inline constexpr char NewDefinedSize[] = "<Новый определяемый размер>";
inline constexpr char CreatingDefinedSize[] = "Создание определяемого размера";
inline constexpr char AskDelete[] = "Удалить ?";
inline constexpr char AskDeleteItem[] = "Удалить \"%s\" ?";
}  // namespace rs

namespace {

// The wait window is the catalogue window's; without it the work runs unseen.
template <class Sig, class... A>
void wait(uikit::WindowEntry<Sig> entry, A&&... args) {
  if (uikit::windowOpener().has(entry)) uikit::windowOpener().call(entry, std::forward<A>(args)...);
}

}  // namespace

// changingVisible_ is fixed at construction, whereas the permission checks ask for the editing
// mode on each call.
SortamentTSVLogic::SortamentTSVLogic(int mode, TSortament* sortament)
    : mode_(mode), sortament_(sortament), changingVisible_(uikit::EditingMode()) {}

std::vector<TDefinedSizeDef*> SortamentTSVLogic::definitions() const {
  std::vector<TDefinedSizeDef*> out;
  if (!sortament_) return out;
  for (bo::BusinessObject* o :
       bo::ocl::evaluate(sortament_->system(), sortament_, definitionsExpression()).objects)
    if (auto* d = dynamic_cast<TDefinedSizeDef*>(o)) out.push_back(d);
  return out;
}

// Depends on the typo-size set by TypoSizeNotify; before one is chosen the list is empty.
std::vector<TDefinedSizeValue*> SortamentTSVLogic::values() const {
  std::vector<TDefinedSizeValue*> out;
  if (!typoSize_) return out;
  for (bo::BusinessObject* o : bo::ocl::evaluate(typoSize_->system(), typoSize_, valuesExpression()).objects)
    if (auto* v = dynamic_cast<TDefinedSizeValue*>(o)) out.push_back(v);
  return out;
}

// In mode 1 with editing on and a definition current the answer is 1. In mode 2, or with editing
// off, it is 2, and -1 means nothing can be opened.
int SortamentTSVLogic::definitionDoubleClickMode() const {
  if (!informDefinitionEnabled()) return -1;
  return mode_ == 2 || !changeDefinitionAllowed() ? 2 : 1;
}

bool SortamentTSVLogic::addDefinitionAllowed() const {
  return uikit::EditingMode() && mode_ != 2 && sortament_;
}

bool SortamentTSVLogic::changeDefinitionAllowed() const { return addDefinitionAllowed() && definition_; }

bool SortamentTSVLogic::changeValueAllowed() const { return uikit::EditingMode() && mode_ != 2 && value_; }

// Only the sortament is linked here; the definitions are added by TypoSizeNotify under code 4.
TOrderedItem* SortamentTSVLogic::NewTypoSizeValue() {
  if (!sortament_) return nullptr;
  auto* size = sortament_->system().create<TTypoSizeValue>();
  size->Set_sortament(sortament_);
  return size;
}

// Code 2 makes the item current, code 4 also links it to the sortament's definitions, and code 6
// asks whether it may be deleted. The current value is dropped with each switch, as it belonged to
// the previous typo-size.
void SortamentTSVLogic::TypoSizeNotify(int code, TOrderedItem* item, int& answer) {
  auto* size = dynamic_cast<TTypoSizeValue*>(item);
  switch (code) {
    case 2:
      typoSize_ = size;
      value_ = nullptr;
      break;
    case 4: {
      if (!size || !sortament_) break;
      TDefinedSizeDefList definitions = sortament_->Get_definedSizeDef();
      TDefinedSizeDefList linked = size->Get_definedSizeDef();
      // The counterpart of AddDefinedSize, which links a new definition to the existing
      // typo-sizes; together they cover both orders of creation.
      for (int i = 0; i < definitions.Count(); ++i) linked.Add(definitions.GetItem(i));
      typoSize_ = size;
      value_ = nullptr;
      break;
    }
    case 6: {
      // Refusal is the default, so an item that is not a typo-size is not released for deletion.
      answer = 0;
      if (!size) break;
      bool yes = false;
      if (size->Get_sortamentEx().Count() == 0)
        yes = core::AskYesNo(core::FormatMsg(core::Msg(rs::AskDeleteItem), {size->Get_ItemValue()}));
      else
        yes = uikit::windowOpener().call(kDeleteTypoSizeValue, static_cast<bo::BusinessObject*>(size));
      answer = yes ? 1 : 0;
      // The deletion itself is not done here, so the pointers are let go on consent, before
      // values() could use a removed object.
      if (yes && typoSize_ == size) {
        typoSize_ = nullptr;
        value_ = nullptr;
      }
      break;
    }
    default:
      break;
  }
}

TDefinedSizeDef* SortamentTSVLogic::AddDefinedSize() {
  if (!addDefinitionAllowed()) return nullptr;
  bo::ObjectSystem& system = sortament_->system();
  bo::UndoHandler& undo = system.undoHandler();
  // A copy taken before any change, so that a rollback can tell objects touched here from those
  // already dirty.
  const std::vector<bo::BusinessObject*> dirtyBefore = system.dirtyObjects();
  // Inside a window's level nothing is saved until it ends, so a cancel
  // can be taken back whole.
  catalogue::TUndoManager* levels = catalogue::GetUndoManager();
  // Level 0 already counts as an open level; a negative number means there is none.
  const bool inLevel = levels && levels->Level() >= 0;
  undo.startTransaction();
  TDefinedSizeDef* def = nullptr;
  // Tells the catch block whether the wait window is still up and has to be hidden.
  bool waiting = false;
  try {
    def = system.create<TDefinedSizeDef>();
    def->Set_sortament(sortament_);
    const QString name = core::FixLineBreaks(core::Msg(rs::NewDefinedSize));
    def->Set_Name(name);
    def->Set_Code(name);
    const TTypoSizeValueList sizes = sortament_->Get_typoSizeValue();
    const int count = sizes.Count();
    wait(mainwindow::kShowWait, core::Msg(rs::CreatingDefinedSize), count);
    waiting = true;
    TTypoSizeValueList values = def->Get_typoSizeValue();
    // Each typo-size's own values are read once for all of them, not one
    // request per typo-size as each is linked.
    std::optional<bo::PersistenceMapper::ReadAction> reading;
    // Stays unset when the session has no mapper; otherwise it lasts until the end of the try
    // block.
    if (bo::PersistenceMapper* mapper = catalogue::SessionOf(sortament_).mapper) reading.emplace(*mapper);
    for (int i = 0; i < count; ++i) {
      wait(mainwindow::kStepWait, i);
      values.Add(sizes.GetItem(i));
    }
    waiting = false;
    wait(mainwindow::kHideWait);
    uikit::windowOpener().call(properties::kEditPropDef, int(core::EditAdd),
                               static_cast<bo::BusinessObject*>(def));
    // A cancelled editor deleted the new definition: everything made for
    // it is taken back, and what it touched is as it was read, so closing
    // the sortament editor has nothing to ask about.
    if (inLevel && (def->isDeleted() || !sortament_->Get_definedSizeDef().Includes(def))) {
      undo.rollbackTransaction();
      // Runs over a copy, so marking objects clean cannot disturb the loop. If A was dirty before
      // and B became dirty here, only B is marked clean.
      for (bo::BusinessObject* o : std::vector<bo::BusinessObject*>(system.dirtyObjects()))
        if (o && !o->isNew() && !o->isDeleted() &&
            std::find(dirtyBefore.begin(), dirtyBefore.end(), o) == dirtyBefore.end())
          system.markClean(o);
      return nullptr;
    }
    undo.commitTransaction();
  } catch (...) {
    if (waiting) wait(mainwindow::kHideWait);
    undo.rollbackTransaction();
    throw;
  }
  catalogue::SaveChanges();
  // A cancelled editor deleted the new definition.
  if (!sortament_->Get_definedSizeDef().Includes(def)) return nullptr;
  // Made current only once the sortament is known to hold it; after a cancel the earlier
  // definition stays current.
  definition_ = def;
  return def;
}

void SortamentTSVLogic::EditDefinedSize(int editMode) {
  if (!definition_) return;
  // Showing needs only the inform permission, while any other mode needs the right to change.
  if (editMode == 2 ? !informDefinitionAllowed() : !changeDefinitionAllowed()) return;
  uikit::windowOpener().call(properties::kEditPropDef, editMode,
                             static_cast<bo::BusinessObject*>(definition_));
  catalogue::SaveChanges();
}

bool SortamentTSVLogic::DeleteDefinedSize() {
  if (!changeDefinitionAllowed()) return false;
  if (!core::AskYesNo(core::Msg(rs::AskDelete))) return false;
  // Must come before Delete, while the value's definition can still be compared with the one being
  // removed.
  if (value_ && value_->Get_definedSizeDef() == definition_) value_ = nullptr;
  definition_->Delete();
  definition_ = nullptr;
  catalogue::SaveChanges();
  return true;
}

// An empty result means no value, definition or reference, and BindValueUnit then does nothing.
QString SortamentTSVLogic::ValueEntity() const {
  if (!value_ || !value_->Get_definedSizeDef()) return {};
  TMEntityReference* reference = value_->Get_definedSizeDef()->Get_mEntityReference();
  return reference ? reference->Get_ObjectID() : QString();
}

void SortamentTSVLogic::TypoSizesClosed() { catalogue::SaveChanges(); }

// The unit is bound to the entity behind the current value, not to the value object itself.
void SortamentTSVLogic::BindValueUnit(const QString& unitID) const {
  const QString entity = ValueEntity();
  if (!entity.isEmpty()) catalogue::BindEntityUnit(entity, unitID);
}

}  // namespace editors

/*
 * Holds the state and rules of editing one sortament instance, with no widget in it. A caller
 * constructs the logic and runs open(), then passes edits through setStatus, setCode, assign and
 * removeValue. It ends with ok() or cancel(), closeQuery() and, once that agrees, close(). Status
 * and property values go into the instance at once, while the code stays in code_ until the checks
 * of OK pass. The undo level is what lets a cancel take the early writes back, so closeQuery,
 * close and the destructor share the flags okFlag_, ownLevel_ and closed_. AddSortamentExWith
 * wraps an editor run in a level holding a newly created instance.
 */
#include "editors/sortamentex/SortamentExEditorLogic.h"

#include <algorithm>
#include <exception>

#include "catalogue/Designation.h"
#include "catalogue/InstanceHash.h"
#include "catalogue/LookUps.h"
#include "catalogue/PropertyValues.h"
#include "catalogue/Session.h"
#include "catalogue/UndoManager.h"
#include "core/BORegistry.h"
#include "core/Messages.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/ui/Commands.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/CodifierEntries.h"

namespace editors {

namespace rs {
inline constexpr char SameSet[] = "Уже существует экземпляр сортамента с таким набором свойств !";
inline constexpr char CodeTaken[] = "Такой код уже назначен !";
}  // namespace rs

// The position in this list is the stored status, 0 to 2, so reordering the texts would change the
// meaning of saved instances.
const QStringList& SortamentExStatusTexts() {
  static const QStringList texts{QStringLiteral("Разрешен к применению"),
                                 QStringLiteral("Ограничено разрешен"),
                                 QStringLiteral("Запрещен к применению")};
  return texts;
}

// Runs parallel to values: names()[4] is the store key of values[4]. Reading and writing both go
// by this index, so a new entry needs its place in both arrays.
const std::array<const char*, 6>& SortamentExPlacement::names() {
  static const std::array<const char*, 6> n{"frmSortamentEx.Left",          "frmSortamentEx.Top",
                                            "frmSortamentEx.Width",         "frmSortamentEx.Height",
                                            "frmSortamentEx.pnMemo.Height", "frmSortamentEx.pnEnums.Height"};
  return n;
}

namespace {

// Evaluates the expression from root and keeps the results in their order. Objects of another
// class are dropped silently, and a null root gives an empty list.
template <class T>
std::vector<T*> objectsOf(bo::BusinessObject* root, const QString& ocl) {
  std::vector<T*> out;
  if (!root) return out;
  for (bo::BusinessObject* o : bo::ocl::evaluate(root->system(), root, ocl).objects)
    if (auto* t = dynamic_cast<T*>(o)) out.push_back(t);
  return out;
}

// The property link that holds the instance's values of the definition.
TProperties* propertiesOf(TSortamentEx* instance, TPropDef* definition) {
  if (!instance || !definition) return nullptr;
  // The two lists run in parallel: a definition found at position 2 of propDef has its link at
  // position 2 of propDefProperties. The count is checked too, so a shorter link list gives null.
  const int at = instance->Get_propDef().IndexOf(definition);
  if (at < 0) return nullptr;
  TPropertiesList links = instance->Get_propDefProperties();
  return at < links.Count() ? links.GetItem(at) : nullptr;
}

}  // namespace

SortamentExEditorLogic::SortamentExEditorLogic(TSortamentEx* instance, int mode)
    : instance_(instance), mode_(mode) {}

// Only a level begun by open() is rolled back here. In mode 0 ownLevel_ stays false, and the level
// belongs to the add flow.
SortamentExEditorLogic::~SortamentExEditorLogic() {
  // A dialog torn down without closing leaves no level of its own behind.
  if (ownLevel_ && !closed_ && hasLevel()) catalogue::RollbackTransaction();
}

bool SortamentExEditorLogic::infoMode() const { return mode_ == core::EditInfo; }

QString SortamentExEditorLogic::caption() const { return QStringLiteral("Экземпляр сортамента"); }

// Levels count from 0, so a negative Level() means that none is open. Without an undo manager
// there is none either.
bool SortamentExEditorLogic::hasLevel() const {
  const catalogue::TUndoManager* undo = catalogue::GetUndoManager();
  return undo && undo->Level() >= 0;
}

// The template is completed before mode 1 begins its level and the hash codes are recomputed after
// it, so rolling that level back concerns the hash codes and not the template.
void SortamentExEditorLogic::open() {
  okFlag_ = false;
  closed_ = false;
  catalogue::EnsureDesignationPattern(instance_->Get_designationPattern());
  // A stored status outside the list is only shown at its nearest end, so 7 reads as 2. The
  // instance keeps its own value until setStatus writes another.
  status_ = std::clamp(instance_->Get_Status(), 0, 2);
  code_ = instance_->Get_Code();
  if (mode_ == core::EditChange && catalogue::GetUndoManager()) {
    catalogue::BeginTransaction();
    ownLevel_ = true;
  }
  catalogue::RecomputeHashCodes(instance_->Get_sortamentMaterial(), instance_->Get_typoSizeValue());
}

bool SortamentExEditorLogic::statusEditable() const { return uikit::EditingMode() && !infoMode(); }

void SortamentExEditorLogic::setStatus(int status) {
  if (!statusEditable() || status < 0 || status > 2) return;
  status_ = status;
  // An equal status is not written again, so choosing the same entry makes no change to the
  // instance.
  if (instance_->Get_Status() != status) instance_->Set_Status(status);
}

// code_ is not read back here. If the codifier gives the instance a new code, setCode must follow,
// or checkCode would write the older text over it.
void SortamentExEditorLogic::assignCode() {
  if (codeButtonEnabled())
    uikit::windowOpener().call(codifier::kShowCodifier, catalogue::SessionOf(instance_), instance_);
}

std::vector<TPropDef*> SortamentExEditorLogic::definitions() const {
  // asSet makes a definition used by two fields of the template appear once.
  return objectsOf<TPropDef>(
      instance_, QStringLiteral("designationPattern.fieldDef.propDef->asSet->orderby(displayName)"));
}

QString SortamentExEditorLogic::definitionName(TPropDef* definition) {
  return definition ? definition->Get_DisplayName() : QString();
}

QString SortamentExEditorLogic::definitionDescription(TPropDef* definition) {
  return definition ? QString::fromUtf8(definition->Get_Description()) : QString();
}

QString SortamentExEditorLogic::valueOf(TPropDef* definition) const {
  TPropDefEnumItem* item = catalogue::GetSortamentExEnumItem(instance_, definition);
  return item ? item->Get_ItemValue() : QString();
}

std::vector<TPropDefEnumItem*> SortamentExEditorLogic::itemsOf(TPropDef* definition) {
  return objectsOf<TPropDefEnumItem>(definition, QStringLiteral("items->orderby(itemValue)"));
}

QString SortamentExEditorLogic::itemText(TPropDefEnumItem* item) {
  return item ? item->Get_ItemValue() : QString();
}

bool SortamentExEditorLogic::addEnabled(TPropDefEnumItem* item) const {
  return uikit::EditingMode() && item && !infoMode();
}

// A link that exists but holds no value leaves nothing to remove, so the count is asked as well as
// the link.
bool SortamentExEditorLogic::deleteEnabled(TPropDef* definition) const {
  if (!uikit::EditingMode() || infoMode()) return false;
  TProperties* link = propertiesOf(instance_, definition);
  return link && link->Get_propValue().Count() > 0;
}

bool SortamentExEditorLogic::assign(TPropDefEnumItem* item) {
  if (!addEnabled(item)) return false;
  catalogue::SetSortamentExEnumItem(instance_, item);
  instance_->Get_DerivedHC();  // keeps HashCode current, as the hidden edit did
  return true;
}

bool SortamentExEditorLogic::removeValue(TPropDef* definition) {
  if (!deleteEnabled(definition)) return false;
  // The link cannot be null here, as deleteEnabled has just found it with the same lookup.
  // Deleting the link takes the definition's values together, not one by one.
  propertiesOf(instance_, definition)->Delete();
  instance_->Get_DerivedHC();
  return true;
}

// The fresh hash is stored first, because the uniqueness test works on the instance itself.
// Without a mapper there is no store to ask, and the check passes.
bool SortamentExEditorLogic::checkHash() {
  instance_->Set_HashCode(catalogue::ComputeHashCode(instance_));
  bo::PersistenceMapper* mapper = catalogue::SessionOf(instance_).mapper;
  if (!mapper || catalogue::IsHashCodeUnique(*mapper, instance_)) return true;
  core::ShowError(core::Msg(rs::SameSet));
  return false;
}

// Accepts an empty code, a code nobody holds, or one held by this instance alone. With " A-1 "
// typed, "A-1" is looked up and stored. If two objects hold it, the code is refused even when this
// instance is one of them, and the message then names no holder. Name and code are written only on
// acceptance.
bool SortamentExEditorLogic::checkCode() {
  const QString code = code_.trimmed();
  int count = 0;
  bo::BusinessObject* holder =
      code.isEmpty() ? nullptr : catalogue::FindByCode(instance_->system(), code, count);
  if (code.isEmpty() || count == 0 || (count == 1 && holder == instance_)) {
    instance_->Set_Name(catalogue::InstanceNameToStore(instance_));
    if (instance_->Get_Code() != code) instance_->Set_Code(code);
    return true;
  }
  auto* named = count == 1 ? dynamic_cast<TIDAbleObject*>(holder) : nullptr;
  if (named)
    core::ShowError(
        core::FormatMsg(QStringLiteral("%s\n(%s)"), {core::Msg(rs::CodeTaken), named->Get_DisplayName()}));
  else
    core::ShowError(core::Msg(rs::CodeTaken));
  return false;
}

bool SortamentExEditorLogic::closeQuery() {
  if (!infoMode() && okFlag_) {
    // The hash goes first and a failure stops there, so the user sees one message at a time.
    if (checkHash() && checkCode()) return true;
    // The refusal stands: closing by the window's box is a cancel now.
    okFlag_ = false;
    return false;
  }
  if (infoMode()) return true;
  catalogue::TUndoManager* undo = catalogue::GetUndoManager();
  // With no undo manager there is nothing to roll back, so the dialog closes without a question.
  return !undo ||
         undo->ConfirmRollback([](const QString& question) { return core::AskWarningYesNo(question); });
}

// Ends the level once; a second call returns at closed_. Call it after closeQuery has agreed,
// since nothing is checked again here.
void SortamentExEditorLogic::close() {
  if (closed_) return;
  closed_ = true;
  if (infoMode() || !hasLevel()) return;
  // Mode 0 ends the add flow's level though it did not open it. Mode 1 ends one only if open()
  // began it, which keeps a caller's outer level untouched.
  if (mode_ != core::EditAdd && !ownLevel_) return;
  if (okFlag_) {
    try {
      catalogue::CommitTransaction();
    } catch (...) {
      // A failed save leaves the level open: the form stays, and a cancel
      // then rolls it back.
      closed_ = false;
      okFlag_ = false;
      throw;
    }
  } else {
    catalogue::RollbackTransaction();
  }
  ownLevel_ = false;
}

// A class that cannot be read counts as one without categories, so the tab is left out and the
// dialog still opens.
bool SortamentExEditorLogic::accessTabVisible() const {
  try {
    return instance_ && instance_->Get_CategoryClassCanAssign();
  } catch (const std::exception&) {
    return false;
  }
}

// A missing key or value leaves 0 in its place. A failure halfway resets the whole set, so old and
// default numbers never mix.
SortamentExPlacement SortamentExEditorLogic::readPlacement(const catalogue::WindowContext& context) {
  SortamentExPlacement p;
  try {
    core::TBORegistry& settings = context.settings();
    if (!settings.OpenKey(QStringLiteral("\\startup\\self"), false)) return p;
    for (size_t i = 0; i < p.values.size(); ++i) {
      const QString name = QLatin1String(SortamentExPlacement::names()[i]);
      p.values[i] = settings.ValueExists(name) ? settings.ReadInteger(name, false, 0) : 0;
    }
  } catch (const std::exception&) {
    // The placement is a convenience: an unreadable store keeps the design.
    p = SortamentExPlacement{};
  }
  return p;
}

void SortamentExEditorLogic::writePlacement(const catalogue::WindowContext& context,
                                            const SortamentExPlacement& placement) {
  try {
    core::TBORegistry& settings = context.settings();
    settings.OpenKey(QStringLiteral("\\startup\\self"), true);
    for (size_t i = 0; i < placement.values.size(); ++i)
      settings.WriteInteger(QLatin1String(SortamentExPlacement::names()[i]), placement.values[i]);
  } catch (const std::exception&) {
    // A store that cannot be written loses the placement, nothing else.
  }
}

TSortamentEx* AddSortamentExWith(bo::BusinessObject* typoSize, bo::BusinessObject* link,
                                 const SortamentExEditor& edit) {
  auto* size = dynamic_cast<TTypoSizeValue*>(typoSize);
  auto* owner = dynamic_cast<TSortamentMaterial*>(link);
  // The classes are tested before the level begins, so a wrong argument returns with no level left
  // open.
  if (!size || !owner) return nullptr;
  catalogue::BeginTransaction();
  TSortamentEx* instance = nullptr;
  bool ok = false;
  try {
    instance = owner->system().create<TSortamentEx>();
    instance->Set_typoSizeValue(size);
    instance->Set_sortamentMaterial(owner);
    ok = edit(instance);
  } catch (...) {
    // The editor never ran: nothing of the add may stay.
    if (catalogue::GetUndoManager() && catalogue::GetUndoManager()->Level() >= 0)
      catalogue::RollbackTransaction();
    throw;
  }
  // After a cancel the rollback has already removed the object, so the pointer must not be handed
  // out.
  return ok ? instance : nullptr;
}

}  // namespace editors

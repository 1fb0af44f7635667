/*
 * Holds the editable state of one property definition: the constructor copies it out, the form
 * changes the copy, and writeValues() puts it back. The definition is either a TPropDef or a
 * TDefinedSizeDef. A defined size is fixed to the number type and its options and status are not
 * touched, so each cast to TPropDef depends on definedSize_ being false. A measured definition
 * must have a bound entity before OK is enabled.
 */
#include "properties/definition/PropDefEditorLogic.h"

#include "catalogue/Session.h"
#include "catalogue/UnitsPresentation.h"
#include "core/Messages.h"
#include "model/MaterialClasses_classes.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/EditorsEntries.h"

namespace properties {

// Type 1 covers two radios, told apart by the status: 1 with status 3 is a designation, 1 with any
// other status an enumeration. Types outside 0 to 2 are shown as boolean.
TypeRadio RadioOf(int propType, int status) {
  switch (propType) {
    case 0:
      return TypeRadio::Number;
    case 1:
      return status == 3 ? TypeRadio::Designation : TypeRadio::Enumeration;
    case 2:
      return TypeRadio::Text;
    default:
      return TypeRadio::Boolean;
  }
}

// Enumeration and designation both give 1, so the type has to be stored together with StatusOf()
// for RadioOf() to find the same radio again.
int PropTypeOf(TypeRadio radio) {
  switch (radio) {
    case TypeRadio::Number:
      return 0;
    case TypeRadio::Enumeration:
    case TypeRadio::Designation:
      return 1;
    case TypeRadio::Text:
      return 2;
    case TypeRadio::Boolean:
      break;
  }
  return 3;
}

int StatusOf(TypeRadio radio) { return radio == TypeRadio::Designation ? 3 : 1; }

// The cast is repeated for the base class because bases are initialised before members, when
// definedSize_ has no value yet. The definition must not be null.
PropDefEditorLogic::PropDefEditorLogic(int mode, TPropDefAbs* definition,
                                       const catalogue::WindowContext& context)
    : editors::EditorLogic(mode, definition,
                           dynamic_cast<TDefinedSizeDef*>(definition) ? editors::EditorTransaction::None
                                                                      : editors::EditorTransaction::Caller),
      context_(context),
      definition_(definition),
      definedSize_(dynamic_cast<TDefinedSizeDef*>(definition) != nullptr) {
  code_ = definition->Get_Code();
  if (definedSize_) {
    radio_ = TypeRadio::Number;
  } else {
    auto* def = static_cast<TPropDef*>(definition);
    radio_ = RadioOf(def->Get_PropType(), def->Get_Status());
    forbidDeletion_ = (def->Get_Options() & kForbidDeletion) != 0;
  }
  if (TMEntityReference* ref = definition->Get_mEntityReference()) {
    measured_ = true;
    boundEntity_ = ref->Get_ObjectID();
  }
  // Only numbers can be measured. The bound entity is kept all the same, so selectRadio() can
  // restore the flag on a return to the number type.
  if (radio_ != TypeRadio::Number) measured_ = false;
}

bool PropDefEditorLogic::codeValid() const { return core::CheckEditLength(code_, kCodeMin, kCodeMax, false); }

// True means that focus has to go back to the code field; leaving towards Cancel or merely viewing
// never holds the user there.
bool PropDefEditorLogic::leaveCode(bool towardCancel) const {
  if (towardCancel || infoMode()) return false;
  return !core::CheckEditLength(code_, kCodeMin, kCodeMax, true);
}

void PropDefEditorLogic::selectRadio(TypeRadio radio) {
  if (!typeEnabled() && !definedSize_) return;
  // A defined size ends up as a number whichever radio was asked for.
  radio_ = definedSize_ ? TypeRadio::Number : radio;
  if (radio_ != TypeRadio::Number)
    measured_ = false;
  else
    measured_ = !boundEntity_.isEmpty();
}

QString PropDefEditorLogic::bindingHint() const {
  return definedSize_ ? QStringLiteral("Установите связь размера с измеряемой сущностью")
                      : QStringLiteral("Установите связь свойства с измеряемой сущностью");
}

bool PropDefEditorLogic::okEnabled() const {
  if (!editors::EditorLogic::okEnabled() || !codeValid()) return false;
  return !measured_ || !boundEntity_.isEmpty();
}

// Returns 1 to delete and 0 to keep. An item whose property values are in use is confirmed through
// the registered window entry, any other by a plain question.
int PropDefEditorLogic::enumDeleteAnswer(TOrderedItem* item) const {
  auto* enumItem = dynamic_cast<TPropDefEnumItem*>(item);
  if (enumItem && enumItem->Get_propValue().count() > 0)
    return uikit::windowOpener().call(editors::kConfirmDeleteEnumItem, item) ? 1 : 0;
  return core::AskYesNo(core::FormatMsg(QStringLiteral("Удалить \"%s\" ?"), {item->Get_ItemValue()})) ? 1 : 0;
}

TOrderedItem* PropDefEditorLogic::createEnumItem() const {
  auto* item = definition_->system().create<TPropDefEnumItem>();
  if (!definedSize_) item->Set_propDef(static_cast<TPropDef*>(definition_));
  return item;
}

void PropDefEditorLogic::writeValues() {
  TMEntityReference* ref = definition_->Get_mEntityReference();
  if (measured_) {
    // An existing reference is reused, so saving again changes its entity instead of creating a
    // second one.
    if (!ref) {
      ref = definition_->system().create<TMEntityReference>();
      definition_->Set_mEntityReference(ref);
      if (!definedSize_) ref->Set_owner(definition_);
    }
    ref->Set_ObjectID(boundEntity_);
    if (auto* units = context_.units()) units->ReloadUnitInfo(boundEntity_);
    definition_->Set_xUnit(QStringLiteral("XX"));
  } else if (ref) {
    // A definition that is no longer measured loses the reference it had.
    ref->Delete();
  }
  definition_->Set_Code(code_.trimmed());
  if (!definedSize_) {
    auto* def = static_cast<TPropDef*>(definition_);
    const int options = def->Get_Options();
    // Sets or clears the one flag edited here and leaves the other option bits as they were.
    def->Set_Options(forbidDeletion_ ? (options | kForbidDeletion) : (options & ~kForbidDeletion));
    def->Set_Status(StatusOf(radio_));
  }
  // For a defined size the radio is always the number, so 0 is written.
  definition_->Set_PropType(PropTypeOf(radio_));
}

void PropDefEditorLogic::afterCancel() {
  // Only a defined size that was being added is removed on cancel; one that existed before stays.
  if (definedSize_ && mode() == core::EditAdd) definition_->Delete();
}

bool PropDefEditorLogic::confirmCancelWithoutLevel() {
  return core::AskYesNo(QStringLiteral("Отказываетесь от внесенных изменений ?"));
}

}  // namespace properties

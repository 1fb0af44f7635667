/*
 * Narrows the base editor's OK rule and undoes a cancelled add by deletion, because the editor is
 * given no transaction of its own.
 */
#include "properties/managers/ContextEditorLogic.h"

#include "core/Messages.h"
#include "model/MaterialClasses_classes.h"
#include "platform/ui/Commands.h"

namespace properties {

ContextEditorLogic::ContextEditorLogic(int mode, TContext* context)
    : editors::EditorLogic(mode, context, editors::EditorTransaction::None) {}

bool ContextEditorLogic::okEnabled() const {
  return uikit::EditingMode() && editors::EditorLogic::okEnabled();
}

void ContextEditorLogic::afterCancel() {
  if (mode() == core::EditAdd && object()) object()->Delete();
}

}  // namespace properties

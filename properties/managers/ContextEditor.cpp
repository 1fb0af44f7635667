#include "properties/managers/ContextEditor.h"

#include "core/Messages.h"
#include "model/MaterialClasses_classes.h"
#include "platform/ui/Commands.h"

namespace properties {

namespace {
constexpr int kHelpContext = 14;
}

ContextEditorLogic::ContextEditorLogic(int mode, TContext* context)
    : editors::EditorLogic(mode, context, editors::EditorTransaction::None) {}

bool ContextEditorLogic::okEnabled() const {
  return uikit::EditingMode() && editors::EditorLogic::okEnabled();
}

void ContextEditorLogic::afterCancel() {
  if (mode() == core::EditAdd && object()) object()->Delete();
}

bool EditContext(int mode, TContext* context) {
  if (!context) return false;
  editors::EditorDialog dialog(std::make_unique<ContextEditorLogic>(mode, context),
                               QStringLiteral("frmContextEditor"), kHelpContext);
  dialog.fill();
  return dialog.run();
}

}  // namespace properties

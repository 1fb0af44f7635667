#include "properties/managers/ContextEditor.h"

#include "editors/base/EditorDialog.h"

namespace properties {

namespace {
constexpr int kHelpContext = 14;
}

bool EditContext(int mode, TContext* context) {
  if (!context) return false;
  editors::EditorDialog dialog(std::make_unique<ContextEditorLogic>(mode, context),
                               QStringLiteral("frmContextEditor"), kHelpContext);
  // Room for a name and a few lines of description.
  dialog.setMinimumSize(460, 360);
  dialog.fill();
  return dialog.run();
}

}  // namespace properties

/*
 * Opens the editor on one classification group: the entry takes the object system from the node,
 * else the parent, else the session, builds the logic and the window over it, and fills the fields
 * before running.
 */
#include "editors/classification/ClassNodeEditorDialog.h"

#include "core/Messages.h"
#include "model/MaterialClasses_classes.h"
#include "platform/base/Error.h"

namespace editors {

ClassNodeEditorDialog::ClassNodeEditorDialog(std::unique_ptr<ClassNodeEditorLogic> logic, QWidget* parent)
    : GroupEditorDialog(std::move(logic), parent) {
  setObjectName(QStringLiteral("frmClassNodeEditor"));
}

TClassificationNode* EditClassificationNode(const catalogue::Session& session, int mode,
                                            TClassificationNode* node, TClassificationNode* parent) {
  // A new group at the top has no object to take its catalogue from: the
  // opener's.
  bo::ObjectSystem* system = node ? &node->system() : parent ? &parent->system() : session.system;
  if (!system) throw veltrano::Error(QStringLiteral("the catalogue is not open"));
  ClassNodeEditorDialog dialog(
      std::make_unique<ClassNodeEditorLogic>(mode, node, parent, *system, *session.context));
  dialog.fill();
  const bool ok = dialog.run();
  // A cancelled add gives null; in other modes the caller's own node comes back whatever the user
  // pressed.
  if (mode == core::EditAdd) return ok ? dialog.nodeLogic().node() : nullptr;
  return node;
}

}  // namespace editors

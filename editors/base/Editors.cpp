/*
 * Entry points that open the processing, shape and group editors, on a given object or on one made
 * for the purpose. Each builds the kind's logic, moves it into the dialog, fills the dialog and
 * then runs it. The leaf add functions do this in a callback handed to AddLeaf, while AddGroup
 * makes its object first and reuses EditGroup.
 */
#include "editors/base/Editors.h"

#include "catalogue/BoldDataModule.h"
#include "core/Messages.h"
#include "editors/base/AddLogic.h"
#include "editors/group/GroupEditorDialog.h"
#include "editors/processing/ProcessingEditorDialog.h"
#include "model/MaterialClasses_classes.h"
#include "platform/base/Error.h"
#include "platform/objsys/ObjectSystem.h"

namespace editors {

namespace {

// Throws before the system pointer is dereferenced, so an add on a closed session ends before an
// object is made or a dialog opens.
bo::ObjectSystem& systemOf(const catalogue::Session& session) {
  if (!session.isOpen()) throw veltrano::Error(QStringLiteral("the catalogue is not open"));
  return *session.system;
}

}  // namespace

void EditProcessing(int mode, TProcessing* processing, WId client) {
  ProcessingEditorDialog dialog(std::make_unique<ProcessingEditorLogic>(mode, processing));
  dialog.fill();
  dialog.run(client);
}

void EditShape(int mode, TShape* shape, WId client) {
  ShapeEditorDialog dialog(std::make_unique<ShapeEditorLogic>(mode, shape));
  dialog.fill();
  dialog.run(client);
}

bool EditGroup(int mode, TAbsTreeNode* group, WId client) {
  GroupEditorDialog dialog(std::make_unique<GroupEditorLogic>(mode, group));
  dialog.fill();
  return dialog.run(client);
}

TProcessing* AddProcessing(const catalogue::Session& session, TAbsTreeNode* group, WId client) {
  // The static casts, here and in the callback, rely on the leaf kind passed alongside; change
  // them together.
  return static_cast<TProcessing*>(
      AddLeaf(systemOf(session), LeafKind::Processing, group, [client](TAbsTreeLeaf* p) {
        ProcessingEditorDialog dialog(
            std::make_unique<ProcessingEditorLogic>(core::EditAdd, static_cast<TProcessing*>(p)));
        dialog.fill();
        return dialog.run(client);
      }));
}

TShape* AddShape(const catalogue::Session& session, TAbsTreeNode* group, WId client) {
  return static_cast<TShape*>(AddLeaf(systemOf(session), LeafKind::Shape, group, [client](TAbsTreeLeaf* s) {
    ShapeEditorDialog dialog(std::make_unique<ShapeEditorLogic>(core::EditAdd, static_cast<TShape*>(s)));
    dialog.fill();
    return dialog.run(client);
  }));
}

TAbsTreeNode* AddGroup(const catalogue::Session& session, const QString& groupClass, TAbsTreeNode* parent,
                       WId client) {
  TAbsTreeNode* group = MakeGroup(systemOf(session), groupClass, parent);
  // A cancelled dialog answers null, although the group was made before it opened.
  return EditGroup(core::EditAdd, group, client) ? group : nullptr;
}

}  // namespace editors

#include "editors/base/Editors.h"

#include "catalogue/BoldDataModule.h"
#include "core/Messages.h"
#include "editors/base/AddLogic.h"
#include "editors/base/DescEditor.h"
#include "editors/base/EditorEntries.h"
#include "editors/designation/DesignationView.h"
#include "editors/group/GroupEditorDialog.h"
#include "editors/notes/ArticlesDialog.h"
#include "editors/processing/ProcessingEditorDialog.h"
#include "model/MaterialClasses_classes.h"
#include "platform/base/Error.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/ui/WindowOpener.h"

namespace editors {

namespace {

bo::ObjectSystem& catalogueSystem() {
  bo::ObjectSystem* system = catalogue::CatalogueSystem();
  if (!system) throw veltrano::Error(QStringLiteral("the catalogue is not open"));
  return *system;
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

TProcessing* AddProcessing(TAbsTreeNode* group, WId client) {
  return static_cast<TProcessing*>(
      AddLeaf(catalogueSystem(), LeafKind::Processing, group, [client](TAbsTreeLeaf* p) {
        ProcessingEditorDialog dialog(
            std::make_unique<ProcessingEditorLogic>(core::EditAdd, static_cast<TProcessing*>(p)));
        dialog.fill();
        return dialog.run(client);
      }));
}

TShape* AddShape(TAbsTreeNode* group, WId client) {
  return static_cast<TShape*>(AddLeaf(catalogueSystem(), LeafKind::Shape, group, [client](TAbsTreeLeaf* s) {
    ShapeEditorDialog dialog(std::make_unique<ShapeEditorLogic>(core::EditAdd, static_cast<TShape*>(s)));
    dialog.fill();
    return dialog.run(client);
  }));
}

TAbsTreeNode* AddGroup(const QString& groupClass, TAbsTreeNode* parent, WId client) {
  TAbsTreeNode* group = MakeGroup(catalogueSystem(), groupClass, parent);
  return EditGroup(core::EditAdd, group, client) ? group : nullptr;
}

void RegisterEditorEntries() {
  auto& opener = uikit::windowOpener();
  opener.set<EditProcessingEntry>(kEditProcessing, EditProcessing);
  opener.set<EditShapeEntry>(kEditShape, EditShape);
  opener.set<EditGroupEntry>(kEditGroup, EditGroup);
  opener.set<AddProcessingEntry>(kAddProcessing, AddProcessing);
  opener.set<AddShapeEntry>(kAddShape, AddShape);
  opener.set<AddGroupEntry>(kAddGroup, AddGroup);
  opener.set<EditDescModalEntry>(kEditDescModal, EditDescModal);
  opener.set<ShowArticlesEntry>(kShowArticles, ShowArticles);
  opener.set<ShowSortamentExDesignationEntry>(kShowSortamentExDesignation, ShowSortamentExDesignation);
  opener.set<GetDesignationTraceEntry>(kGetDesignationTrace, GetDesignationTrace);
}

}  // namespace editors

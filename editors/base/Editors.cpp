#include "editors/base/Editors.h"

#include "catalogue/BoldDataModule.h"
#include "catalogue/UndoManager.h"
#include "core/Messages.h"
#include "editors/group/GroupEditorDialog.h"
#include "editors/processing/ProcessingEditorDialog.h"
#include "model/MaterialClasses_classes.h"
#include "platform/base/Error.h"
#include "platform/objsys/ObjectSystem.h"

namespace editors {

namespace rs {
inline constexpr char NewProcessing[] = "<Новая обработка>";
inline constexpr char NewShape[] = "<Новая форма>";
inline constexpr char NewMaterialGroup[] = "<Новая группа материалов>";
inline constexpr char NewProcessingGroup[] = "<Новая группа обработок>";
inline constexpr char NewShapeGroup[] = "<Новая группа форм>";
inline constexpr char NewPropDefGroup[] = "<Новая группа свойств>";
inline constexpr char NewContextGroup[] = "<Новая группа контекстов>";
}  // namespace rs

namespace {

bo::ObjectSystem& systemOf(const catalogue::Session& session) {
  if (!session.isOpen()) throw veltrano::Error(QStringLiteral("the catalogue is not open"));
  return *session.system;
}

// Add flow: the object is made inside the level the editor closes, so a
// cancel removes it again.
template <class T, class Edit>
T* addLeaf(const catalogue::Session& session, TAbsTreeNode* group, const char* placeholder, Edit edit) {
  catalogue::BeginTransaction();
  T* object = nullptr;
  bool ok = false;
  try {
    object = systemOf(session).create<T>();
    object->Set_partOf(group);
    object->Set_Name(core::Msg(placeholder));
    ok = edit(object);
  } catch (...) {
    // The editor never ran: nothing of the add may stay.
    if (catalogue::GetUndoManager() && catalogue::GetUndoManager()->Level() >= 0)
      catalogue::RollbackTransaction();
    throw;
  }
  return ok ? object : nullptr;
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
  return addLeaf<TProcessing>(session, group, rs::NewProcessing, [client](TProcessing* p) {
    ProcessingEditorDialog dialog(std::make_unique<ProcessingEditorLogic>(core::EditAdd, p));
    dialog.fill();
    return dialog.run(client);
  });
}

TShape* AddShape(const catalogue::Session& session, TAbsTreeNode* group, WId client) {
  return addLeaf<TShape>(session, group, rs::NewShape, [client](TShape* s) {
    ShapeEditorDialog dialog(std::make_unique<ShapeEditorLogic>(core::EditAdd, s));
    dialog.fill();
    return dialog.run(client);
  });
}

QString NewGroupName(const QString& groupClass) {
  const char* text = groupClass == u"MaterialGroup"     ? rs::NewMaterialGroup
                     : groupClass == u"ProcessingGroup" ? rs::NewProcessingGroup
                     : groupClass == u"ShapeGroup"      ? rs::NewShapeGroup
                     : groupClass == u"PropDefGroup"    ? rs::NewPropDefGroup
                     : groupClass == u"ContextGroup"    ? rs::NewContextGroup
                                                        : nullptr;
  return text ? core::Msg(text) : QString();
}

TAbsTreeNode* AddGroup(const catalogue::Session& session, const QString& groupClass, TAbsTreeNode* parent,
                       WId client) {
  bo::ObjectSystem& system = systemOf(session);
  TAbsTreeNode* group = nullptr;
  if (groupClass == u"MaterialGroup")
    group = system.create<TMaterialGroup>();
  else if (groupClass == u"ProcessingGroup")
    group = system.create<TProcessingGroup>();
  else if (groupClass == u"ShapeGroup")
    group = system.create<TShapeGroup>();
  else if (groupClass == u"PropDefGroup")
    group = system.create<TPropDefGroup>();
  else if (groupClass == u"ContextGroup")
    group = system.create<TContextGroup>();
  if (!group) throw veltrano::Error(QStringLiteral("no group class %1").arg(groupClass));
  group->Set_partOf(parent);
  group->Set_Name(NewGroupName(groupClass));
  return EditGroup(core::EditAdd, group, client) ? group : nullptr;
}

}  // namespace editors

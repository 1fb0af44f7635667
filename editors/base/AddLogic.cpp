/*
 * Makes the objects an add starts from, each linked to its parent and given a placeholder name.
 * AddLeaf opens a transaction level, prepares the leaf and hands it to the caller's edit function,
 * which has to close that level; this code rolls back only when an exception passes through.
 * MakeGroup opens no level, so its changes fall under whatever its caller has begun.
 */
#include "editors/base/AddLogic.h"

#include "catalogue/UndoManager.h"
#include "core/Messages.h"
#include "model/MaterialClasses_classes.h"
#include "platform/base/Error.h"
#include "platform/objsys/ObjectSystem.h"

namespace editors {

namespace rs {
inline constexpr char NewMaterial[] = "<Новый материал>";
inline constexpr char NewProcessing[] = "<Новая обработка>";
inline constexpr char NewShape[] = "<Новая форма>";
inline constexpr char NewMaterialGroup[] = "<Новая группа материалов>";
inline constexpr char NewProcessingGroup[] = "<Новая группа обработок>";
inline constexpr char NewShapeGroup[] = "<Новая группа форм>";
inline constexpr char NewPropDefGroup[] = "<Новая группа свойств>";
inline constexpr char NewContextGroup[] = "<Новая группа контекстов>";
}  // namespace rs

QString NewLeafName(LeafKind kind) {
  return core::Msg(kind == LeafKind::Material     ? rs::NewMaterial
                   : kind == LeafKind::Processing ? rs::NewProcessing
                                                  : rs::NewShape);
}

QString NewGroupName(const QString& groupClass) {
  const char* text = groupClass == u"MaterialGroup"     ? rs::NewMaterialGroup
                     : groupClass == u"ProcessingGroup" ? rs::NewProcessingGroup
                     : groupClass == u"ShapeGroup"      ? rs::NewShapeGroup
                     : groupClass == u"PropDefGroup"    ? rs::NewPropDefGroup
                     : groupClass == u"ContextGroup"    ? rs::NewContextGroup
                                                        : nullptr;
  // An unknown class gives an empty name here, while MakeGroup throws before it asks for one.
  return text ? core::Msg(text) : QString();
}

namespace {

TAbsTreeLeaf* makeLeaf(bo::ObjectSystem& system, LeafKind kind) {
  switch (kind) {
    case LeafKind::Material:
      return system.create<TMaterial>();
    case LeafKind::Processing:
      return system.create<TProcessing>();
    case LeafKind::Shape:
      return system.create<TShape>();
  }
  return nullptr;
}

}  // namespace

TAbsTreeLeaf* AddLeaf(bo::ObjectSystem& system, LeafKind kind, TAbsTreeNode* group, const LeafEditor& edit) {
  // Has to come before the leaf is created, so that a rollback covers its creation as well as its
  // group and name.
  catalogue::BeginTransaction();
  TAbsTreeLeaf* leaf = nullptr;
  bool ok = false;
  try {
    leaf = makeLeaf(system, kind);
    leaf->Set_partOf(group);
    leaf->Set_Name(NewLeafName(kind));
    // The edit function closes the level whether it answers true or false, so nothing is committed
    // or rolled back after a normal return.
    ok = edit(leaf);
  } catch (...) {
    // The editor never ran: nothing of the add may stay.
    if (catalogue::GetUndoManager() && catalogue::GetUndoManager()->Level() >= 0)
      catalogue::RollbackTransaction();
    throw;
  }
  // After a false answer the leaf has been rolled back, so its pointer must not reach the caller.
  return ok ? leaf : nullptr;
}

TAbsTreeNode* MakeGroup(bo::ObjectSystem& system, const QString& groupClass, TAbsTreeNode* parent) {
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
  // Checked before the first use of the pointer; for an unknown class nothing has been created
  // yet, so there is nothing to undo.
  if (!group) throw veltrano::Error(QStringLiteral("no group class %1").arg(groupClass));
  group->Set_partOf(parent);
  group->Set_Name(NewGroupName(groupClass));
  return group;
}

}  // namespace editors

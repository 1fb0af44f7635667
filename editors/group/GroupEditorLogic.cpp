/*
 * Remembers whether a group was a root at opening and what the box says now, and detaches a ticked
 * subgroup from its parent when values are written.
 */
#include "editors/group/GroupEditorLogic.h"

#include "catalogue/Categories.h"
#include "model/MaterialClasses_classes.h"

namespace editors {

GroupEditorLogic::GroupEditorLogic(int mode, TAbsTreeNode* group)
    : EditorLogic(mode, group, EditorTransaction::AccessTab),
      rootAtOpening_(group && !group->Get_partOf()),
      root_(rootAtOpening_) {}

GroupEditorLogic::GroupEditorLogic(int mode, bool rootAtOpening)
    : EditorLogic(mode, nullptr, EditorTransaction::None),
      rootAtOpening_(rootAtOpening),
      root_(rootAtOpening) {}

TAbsTreeNode* GroupEditorLogic::group() const { return static_cast<TAbsTreeNode*>(object()); }

void GroupEditorLogic::writeValues() {
  TAbsTreeNode* parent = group()->Get_partOf();
  // Unticking the box leaves the group where it is.
  if (!root_ || !parent) return;
  // The old parent is handled while the group is still attached; after the next line it could no
  // longer be reached through the group.
  catalogue::UnmarkGroupApplicable(parent);
  group()->Set_partOf(nullptr);
}

void GroupEditorLogic::afterCancel() {
  if (mode() == core::EditAdd && group()) group()->Delete();
}

}  // namespace editors

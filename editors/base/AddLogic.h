#pragma once
// The add flow of the editors without widgets: which object an add makes,
// under which group and with which placeholder name, inside the level the
// editor then closes.
#include <QString>
#include <functional>

class TAbsTreeLeaf;
class TAbsTreeNode;

namespace bo {
class ObjectSystem;
}

namespace editors {

enum class LeafKind { Material, Processing, Shape };

// The placeholder name of a new leaf of the kind.
QString NewLeafName(LeafKind kind);
// The placeholder name of a new group of the class; empty for another class.
QString NewGroupName(const QString& groupClass);

// Runs the editor on a new leaf: the leaf is made in the group with its
// placeholder name inside a new level, which the editor commits or rolls
// back, so a cancel removes it again. When the editor never runs (it
// throws), the level is rolled back and the failure passed on. The leaf on
// the editor's OK, else null.
using LeafEditor = std::function<bool(TAbsTreeLeaf* leaf)>;
TAbsTreeLeaf* AddLeaf(bo::ObjectSystem& system, LeafKind kind, TAbsTreeNode* group, const LeafEditor& edit);

// A new group of the class (MaterialGroup, ProcessingGroup, ShapeGroup,
// PropDefGroup, ContextGroup) under the parent, with its placeholder name;
// throws for another class.
TAbsTreeNode* MakeGroup(bo::ObjectSystem& system, const QString& groupClass, TAbsTreeNode* parent);

}  // namespace editors

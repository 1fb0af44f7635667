#pragma once
// Rules of the materials and sortaments window without widgets: its trees
// with and without the applicability switch, the mode of a classification
// leaf, and what Select may do for the path of the current node.
#include <QString>
#include <vector>

#include "platform/objsys/views/BoldTreeModel.h"

namespace bo {
class BusinessObject;
}

namespace mainwindow {

// The trees are those of the catalogue window's kinds 0 to 6.
QString SelectMSRoots(int treeKind, bool ability);
boviews::TreeDescription SelectMSTreeDescription(int treeKind, bool ability);

// A leaf that classifies materials gets a material, any other an instance.
bool IsMaterialLeaf(bo::BusinessObject* leaf);

struct SelectMSState {
  bool enabled = false;
  bo::BusinessObject* material = nullptr;
  bo::BusinessObject* sortament = nullptr;
};
// `chain`: the current node's object first, then its parents' up to the root.
SelectMSState SelectMSRefresh(const std::vector<bo::BusinessObject*>& chain, bool materialMode);

}  // namespace mainwindow

#pragma once
// The group editor's rules over the editor pattern: any group of a
// catalogue tree, no transaction of its own except around an editable access
// tab (so cancel undoes its category changes), OK in every mode,
// "Корне&вая группа" that makes a subgroup a root, and a cancelled add
// deleting the new group.
#include "editors/base/EditorLogic.h"

class TAbsTreeNode;

namespace editors {

class GroupEditorLogic : public EditorLogic {
 public:
  GroupEditorLogic(int mode, TAbsTreeNode* group);

  TAbsTreeNode* group() const;
  // The box as shown: ticked for a root group; live outside information mode.
  bool rootTickedAtOpening() const { return rootAtOpening_; }
  virtual bool rootEnabled() const { return editsEnabled(); }
  void setRoot(bool ticked) { root_ = ticked; }
  bool root() const { return root_; }

  // OK is live in every mode while the name is valid; in information mode
  // it only closes.
  bool okEnabled() const override { return nameValid(); }

 protected:
  // A group that is no catalogue tree group (none given), its box ticked
  // as given; no transaction.
  GroupEditorLogic(int mode, bool rootAtOpening);
  void writeValues() override;
  void afterCancel() override;

 private:
  bool rootAtOpening_;
  bool root_;
};

}  // namespace editors

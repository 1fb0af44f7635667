#pragma once
// The group editor over a group of an outside classification: the group is
// made only at OK (a cancelled add leaves nothing), "Корне&вая группа" is
// offered only in add mode and only when the outside classifier allows a
// group at the top, there is no access tab and no transaction (the main
// window saves after a new group).
#include "editors/group/GroupEditorLogic.h"

class TClassificationNode;
namespace bo {
class ObjectSystem;
}
namespace catalogue {
class WindowContext;
}

namespace editors {

class ClassNodeEditorLogic : public GroupEditorLogic {
 public:
  // `node` none: a new group under `parent` (none: at the top) in `system`;
  // the outside classifier asked is the context's dispatcher.
  ClassNodeEditorLogic(int mode, TClassificationNode* node, TClassificationNode* parent,
                       bo::ObjectSystem& system, const catalogue::WindowContext& context);

  // The group edited, or after an add's OK the group made; none before.
  TClassificationNode* node() const { return node_; }
  bool rootEnabled() const override;
  bool okEnabled() const override { return EditorLogic::okEnabled(); }
  bool kindHasAccessTab() const override { return false; }

 protected:
  void readNameAndDescription() override;
  void writeValues() override;
  void afterCancel() override {}

 private:
  TClassificationNode* node_;
  TClassificationNode* parent_;
  bo::ObjectSystem& system_;
  const catalogue::WindowContext& context_;
};

}  // namespace editors

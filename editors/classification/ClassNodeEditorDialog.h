#pragma once
// TfrmClassNodeEditor: the group editor's window over a group of an outside
// classification; the rules are ClassNodeEditorLogic's.
#include "catalogue/Session.h"
#include "editors/classification/ClassNodeEditorLogic.h"
#include "editors/group/GroupEditorDialog.h"

namespace editors {

class ClassNodeEditorDialog : public GroupEditorDialog {
  Q_OBJECT
 public:
  explicit ClassNodeEditorDialog(std::unique_ptr<ClassNodeEditorLogic> logic, QWidget* parent = nullptr);
  ClassNodeEditorLogic& nodeLogic() const { return static_cast<ClassNodeEditorLogic&>(logic()); }
};

// The entry: the group (in mode 0 the one made on OK, none after a cancel).
TClassificationNode* EditClassificationNode(const catalogue::Session& session, int mode,
                                            TClassificationNode* node, TClassificationNode* parent);

}  // namespace editors

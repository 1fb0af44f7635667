/*
 * Extends the base editor with one check box. groupLogic casts the base's logic without a check,
 * which holds because the constructor accepts nothing but a GroupEditorLogic.
 */
#pragma once
// TfrmGroupEditor: the editor pattern with "Корне&вая группа".
#include "editors/base/EditorDialog.h"
#include "editors/group/GroupEditorLogic.h"

class QCheckBox;

namespace editors {

class GroupEditorDialog : public EditorDialog {
  Q_OBJECT
 public:
  explicit GroupEditorDialog(std::unique_ptr<GroupEditorLogic> logic, QWidget* parent = nullptr);
  GroupEditorLogic& groupLogic() const { return static_cast<GroupEditorLogic&>(logic()); }
  QCheckBox* rootBox() const { return cbRoot_; }

 protected:
  void fillControls() override;
  void collectControls() override;

 private:
  QCheckBox* cbRoot_;
};

}  // namespace editors

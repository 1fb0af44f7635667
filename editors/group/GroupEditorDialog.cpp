/*
 * Adds the root group check box to the base editor's main page, loads it from GroupEditorLogic
 * when the dialog is filled, and hands its state back when the controls are collected. Ticking it
 * changes nothing in the group before then.
 */
#include "editors/group/GroupEditorDialog.h"

#include <QCheckBox>
#include <QFormLayout>

#include "core/widgets/Help.h"

namespace editors {

GroupEditorDialog::GroupEditorDialog(std::unique_ptr<GroupEditorLogic> logic, QWidget* parent)
    : EditorDialog(std::move(logic), QStringLiteral("frmGroupEditor"), core::help::GroupEditor, parent) {
  setMinimumSize(248, 185);
  cbRoot_ = new QCheckBox(QStringLiteral("Корне&вая группа"), mainPage());
  cbRoot_->setObjectName(QStringLiteral("cbRoot"));
  mainForm()->addRow(QString(), cbRoot_);
  resize(460, 340);
}

void GroupEditorDialog::fillControls() {
  cbRoot_->setChecked(groupLogic().rootTickedAtOpening());
  cbRoot_->setEnabled(groupLogic().rootEnabled());
}

void GroupEditorDialog::collectControls() { groupLogic().setRoot(cbRoot_->isChecked()); }

}  // namespace editors

/*
 * Adds the row of the linked standard to the common editor dialog and passes its buttons on to the
 * logic. After each click the name and the button states are read from the logic again, so the
 * widgets hold no state of their own. The shape editor needs only its form name, help topic and
 * sizes.
 */
#include "editors/processing/ProcessingEditorDialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "core/Messages.h"
#include "core/widgets/Help.h"
#include "core/widgets/WindowHelpers.h"
#include "platform/base/Error.h"

namespace editors {

ProcessingEditorDialog::ProcessingEditorDialog(std::unique_ptr<ProcessingEditorLogic> logic, QWidget* parent)
    : EditorDialog(std::move(logic), QStringLiteral("frmProcessingEditor"), core::help::ProcessingEditor,
                   parent) {
  setMinimumSize(250, 250);
  const DocumentRow document = addDocumentRow(QStringLiteral("У&брать"));
  edDocum_ = document.edit;
  btnDocumSelect_ = document.browse;
  btnDocumOpen_ = document.open;
  btnDocumDelete_ = document.remove;
  resize(480, 360);

  // The logic was moved into the base class, so it is fetched back from there for the button
  // handlers.
  ProcessingEditorLogic* l = &processingLogic();
  connect(btnDocumSelect_, &QToolButton::clicked, this, [this, l] { runGuarded([l] { l->browse(); }); });
  connect(btnDocumOpen_, &QPushButton::clicked, this,
          [this, l] { runGuarded([this, l] { l->openStandard(winId()); }); });
  connect(btnDocumDelete_, &QPushButton::clicked, this,
          [this, l] { runGuarded([l] { l->removeStandard(); }); });
}

// A veltrano::Error ends here as a message; other exceptions pass through. The row is refreshed
// after an error too, since the action may have changed the link before it failed.
void ProcessingEditorDialog::runGuarded(const std::function<void()>& action) {
  try {
    action();
  } catch (const veltrano::Error& e) {
    core::ShowError(e.message());
  }
  edDocum_->setText(processingLogic().standardName());
  refresh();
}

void ProcessingEditorDialog::fillControls() {
  edDocum_->setText(processingLogic().standardName());
  // It shows a linked object's name: never typed into.
  core::SetEditEnabled(edDocum_, false);
}

void ProcessingEditorDialog::refresh() {
  EditorDialog::refresh();
  const ProcessingEditorLogic& l = processingLogic();
  btnDocumSelect_->setEnabled(l.browseEnabled());
  btnDocumOpen_->setEnabled(l.openEnabled());
  btnDocumDelete_->setEnabled(l.removeEnabled());
}

ShapeEditorDialog::ShapeEditorDialog(std::unique_ptr<EditorLogic> logic, QWidget* parent)
    : EditorDialog(std::move(logic), QStringLiteral("frmShapeEditor"), core::help::ShapeEditor, parent) {
  setMinimumSize(250, 160);
  resize(420, 300);
}

}  // namespace editors

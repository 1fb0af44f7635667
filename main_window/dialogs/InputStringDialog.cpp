/*
 * Asks the user for one line of text in a modal dialog. InputString builds the dialog from a
 * prompt and a start value, runs it, and writes the text back only on acceptance, so a cancelled
 * prompt leaves the caller's value untouched.
 */
#include "main_window/dialogs/InputStringDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/widgets/Help.h"
#include "core/widgets/WindowHelpers.h"
#include "main_window/dialogs/InputStringLogic.h"
#include "main_window/settings/SetupDialogButtons.h"
#include "platform/ui/DialogList.h"

namespace mainwindow {

InputStringDialog::InputStringDialog(const QString& prompt, const QString& value, bool emptyAllowed,
                                     int maxLength, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("frmStrInput2"));
  QString caption, labelText;
  InputStringLogic::SplitPrompt(prompt, caption, labelText);
  setWindowTitle(caption);
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(labelText, this);
  label->setObjectName(QStringLiteral("LabelParam"));
  label->setTextFormat(Qt::PlainText);
  layout->addWidget(label);
  auto* edit = new QLineEdit(value, this);
  edit->setObjectName(QStringLiteral("edValue"));
  core::LimitEditLength(edit, maxLength);
  layout->addWidget(edit);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = AddOkExitHelp(this, buttons, 301);
  layout->addWidget(buttons);
  // Spaces alone count as empty but are not stripped from the result: "  " disables OK when empty
  // input is not allowed, while " a " comes back with its spaces.
  auto update = [=] { ok->setEnabled(InputStringLogic::OkEnabled(edit->text(), emptyAllowed)); };
  connect(edit, &QLineEdit::textChanged, this, update);
  // Sets the state for the start value, since textChanged fires only on later edits.
  update();
  edit->selectAll();
  edit->setFocus();
  setMinimumWidth(260);
  setFixedHeight(sizeHint().height());
}

// Finds the edit by the object name given in the constructor, so the two strings must stay equal.
QString InputStringDialog::value() const { return findChild<QLineEdit*>(QStringLiteral("edValue"))->text(); }

bool InputString(const QString& prompt, QString& value, bool emptyAllowed, int maxLength) {
  InputStringDialog dialog(prompt, value, emptyAllowed, maxLength);
  uikit::DialogRegistration registration(&dialog);
  if (dialog.exec() != QDialog::Accepted) return false;
  value = dialog.value();
  return true;
}

}  // namespace mainwindow

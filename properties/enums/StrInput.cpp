/*
 * Asks for a line of text in a modal dialog and hands it to the caller's callback instead of
 * returning it. Typing is reported as it happens, while OK asks the callback for a verdict, and
 * false keeps the dialog open. After an accepted value the tick box decides whether the dialog
 * closes or waits for the next one. The dialog is registered in the dialog list while it is shown.
 */
#include "properties/enums/StrInput.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/widgets/Help.h"
#include "core/widgets/WindowHelpers.h"
#include "platform/ui/DialogList.h"

namespace properties {

namespace {
constexpr int kHelpContext = 34;
}

TfrmStrInput::TfrmStrInput(bool showContinue, const QString& text, int maxLength, StrInputCallback callback,
                           QWidget* parent)
    : QDialog(parent), callback_(std::move(callback)) {
  setObjectName(QStringLiteral("frmStrInput"));
  setWindowTitle(QStringLiteral("Ввод значения"));
  setProperty("helpContext", kHelpContext);
  auto* layout = new QVBoxLayout(this);
  edValue_ = new QLineEdit(text, this);
  edValue_->setObjectName(QStringLiteral("edValue"));
  core::LimitEditLength(edValue_, maxLength);
  layout->addWidget(edValue_);
  auto* buttons = new QHBoxLayout();
  cbContinue_ = new QCheckBox(QStringLiteral("Продолжить ввод"), this);
  cbContinue_->setObjectName(QStringLiteral("cbContinue"));
  cbContinue_->setVisible(showContinue);
  buttons->addWidget(cbContinue_);
  buttons->addStretch(1);
  btnOK_ = new QPushButton(QStringLiteral("O&K"), this);
  btnOK_->setObjectName(QStringLiteral("btnOK"));
  btnOK_->setDefault(true);
  btnExit_ = new QPushButton(QStringLiteral("В&ыход"), this);
  btnExit_->setObjectName(QStringLiteral("btnExit"));
  btnHelp_ = new QPushButton(QStringLiteral("С&правка"), this);
  btnHelp_->setObjectName(QStringLiteral("btnHelp"));
  for (QPushButton* b : {btnOK_, btnExit_, btnHelp_}) buttons->addWidget(b);
  layout->addLayout(buttons);
  setMinimumWidth(385);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // Connected after the field has its initial text, so that text is not reported as a change. The
  // callback's answer is ignored here.
  connect(edValue_, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (callback_) callback_(siChanged, t);
  });
  connect(btnOK_, &QPushButton::clicked, this, &TfrmStrInput::ok);
  connect(btnExit_, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnHelp_, &QPushButton::clicked, this, [] { core::ShowHelpContext(kHelpContext); });
}

void TfrmStrInput::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  uikit::RegisterDialog(this);
  // With the old value selected, the first key typed replaces it.
  edValue_->selectAll();
  edValue_->setFocus(Qt::OtherFocusReason);
}

void TfrmStrInput::hideEvent(QHideEvent* event) {
  uikit::UnregisterDialog(this);
  QDialog::hideEvent(event);
}

void TfrmStrInput::ok() {
  // Without a callback any text is accepted.
  if (callback_ && !callback_(siAccepted, edValue_->text())) {
    edValue_->setFocus(Qt::OtherFocusReason);
    return;
  }
  // The accepted text stays but is selected, so typing "10", OK, "12", OK enters two values in one
  // opening.
  if (cbContinue_->isVisible() && cbContinue_->isChecked()) {
    edValue_->selectAll();
    edValue_->setFocus(Qt::OtherFocusReason);
    return;
  }
  accept();
}

void ShowStrInput(bool showContinue, const QString& text, int maxLength, StrInputCallback callback,
                  QWidget* parent) {
  TfrmStrInput dialog(showContinue, text, maxLength, std::move(callback), parent);
  // exec returns only when the dialog is closed, so whatever the callback refers to must live
  // until then.
  dialog.exec();
}

}  // namespace properties

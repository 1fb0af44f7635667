/*
 * Asks for a filter's name in a modal dialog and gives back the accepted text. Each change of the
 * text runs check, which takes the verdict of FilterNameError and leaves OK enabled only when
 * there is no error. EditFilterName wraps the dialog for callers and waits until it is closed.
 */
#include "properties/filters/FilterEditor.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Messages.h"
#include "platform/ui/DialogList.h"
#include "properties/filters/PropDefFilters.h"

namespace properties {

TfrmFilterEditor::TfrmFilterEditor(int mode, const QString& name, QWidget* parent)
    : QDialog(parent), mode_(mode) {
  setObjectName(QStringLiteral("frmFilterEditor"));
  setWindowTitle(core::EditModeCaption(mode));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Наименование фильтра"), this));
  edName_ = new QLineEdit(name, this);
  edName_->setObjectName(QStringLiteral("edName"));
  edName_->setMaxLength(1000);
  layout->addWidget(edName_);
  lblError_ = new QLabel(this);
  lblError_->setObjectName(QStringLiteral("lblError"));
  lblError_->setStyleSheet(QStringLiteral("color: #b00000"));
  layout->addWidget(lblError_);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  btnOK_ = new QPushButton(QStringLiteral("O&K"), this);
  btnOK_->setObjectName(QStringLiteral("btnOK"));
  btnOK_->setDefault(true);
  btnCancel_ = new QPushButton(QStringLiteral("О&тмена"), this);
  btnCancel_->setObjectName(QStringLiteral("btnCancel"));
  buttons->addWidget(btnOK_);
  buttons->addWidget(btnCancel_);
  layout->addLayout(buttons);
  setMinimumWidth(320);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  connect(edName_, &QLineEdit::textChanged, this, &TfrmFilterEditor::check);
  connect(btnOK_, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
  // The initial text was set before textChanged was connected, so the state of OK and the error
  // label must be worked out once by hand.
  check();
}

void TfrmFilterEditor::check() {
  const QString error = FilterNameError(edName_->text());
  btnOK_->setEnabled(error.isEmpty());
  // An empty name only keeps OK off; the other faults are said.
  lblError_->setText(edName_->text().trimmed().isEmpty() ? QString() : error);
}

void TfrmFilterEditor::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Each showing registers the dialog and hideEvent takes it off again; the two must stay paired.
  uikit::RegisterDialog(this);
  if (mode_ != core::EditInfo) edName_->setFocus(Qt::OtherFocusReason);
}

void TfrmFilterEditor::hideEvent(QHideEvent* event) {
  uikit::UnregisterDialog(this);
  QDialog::hideEvent(event);
}

// The name goes in as the initial text and is overwritten only on OK; after a cancel it is
// unchanged and the result is false.
bool EditFilterName(int mode, QString& name) {
  TfrmFilterEditor dialog(mode, name, QApplication::activeWindow());
  if (dialog.exec() != QDialog::Accepted) return false;
  // Taken exactly as typed, outer spaces included, which is the same text check passed to
  // FilterNameError.
  name = dialog.edit()->text();
  return true;
}

}  // namespace properties

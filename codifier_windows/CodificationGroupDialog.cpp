/*
 * Edits one code group in a modal dialog: fill() copies the values from logic_ into the widgets
 * and ok() hands them back. Accepting, cancelling and closing by the title bar all go through
 * done(), which can refuse to close after a declined question or a failed save. Only once
 * logic_.Close() has returned does the exec() loop in Run() end, and Run() then returns what
 * Close() gave.
 */
#include "codifier_windows/CodificationGroupDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "catalogue/TextLimits.h"
#include "core/Messages.h"
#include "core/widgets/Help.h"
#include "core/widgets/WindowHelpers.h"
#include "platform/base/Error.h"
#include "platform/ui/DialogList.h"

namespace codifier {

namespace {
constexpr int kHelpCodificationGroup = 331;

// Buttons in a dialog take Enter when focused unless autoDefault is off. Turning it off leaves
// Enter to btnOK, which is made the default button.
QPushButton* button(const char* name, const QString& text) {
  auto* b = new QPushButton(text);
  b->setObjectName(QLatin1String(name));
  b->setAutoDefault(false);
  return b;
}
}  // namespace

TfrmCodificationGroup::TfrmCodificationGroup(const catalogue::Session& session, int mode,
                                             TCodificationGroup* group, TCodificationGroup* parent,
                                             QWidget* parentWidget)
    : QDialog(parentWidget), logic_(session, mode, group, parent) {
  setObjectName(QStringLiteral("frmCodificationGroup"));
  setWindowTitle(logic_.Caption());
  buildControls();
  fill();
}

void TfrmCodificationGroup::buildControls() {
  auto* data = new QGroupBox;
  data->setObjectName(QStringLiteral("pnData"));
  auto* form = new QFormLayout(data);
  edName = new QLineEdit;
  edName->setObjectName(QStringLiteral("edName"));
  // The limits are looked up by class and attribute name given as text, so the compiler will not
  // notice a misspelt one.
  core::LimitEditLength(edName, catalogue::StoredTextLength(u"CodificationNamedObject", u"Name"));
  edCode = new QLineEdit;
  edCode->setObjectName(QStringLiteral("edCode"));
  core::LimitEditLength(edCode, catalogue::StoredTextLength(u"CodificationGroup", u"Code"));
  cbRootGroup = new QCheckBox(QStringLiteral("Корневая группа"));
  cbRootGroup->setObjectName(QStringLiteral("cbRootGroup"));
  form->addRow(QStringLiteral("Наименование"), edName);
  form->addRow(QStringLiteral("Код"), edCode);
  form->addRow(QString(), cbRootGroup);
  Description = new QPlainTextEdit;
  Description->setObjectName(QStringLiteral("Description"));
  btnOK = button("btnOK", QStringLiteral("O&K"));
  btnOK->setDefault(true);
  btnCancel = button("btnCancel", QStringLiteral("О&тмена"));
  btnArticle = button("btnArticle", QStringLiteral("&Заметки"));
  auto* help = button("btnHelp", QStringLiteral("С&правка"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnArticle);
  buttons->addStretch(1);
  for (auto* b : {btnOK, btnCancel, help}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(data);
  layout->addWidget(new QLabel(QStringLiteral("Описание")));
  layout->addWidget(Description, 1);
  layout->addLayout(buttons);
  connect(edName, &QLineEdit::textChanged, this, [this] { updateOk(); });
  connect(edCode, &QLineEdit::textChanged, this, [this] { updateOk(); });
  connect(btnOK, &QPushButton::clicked, this, [this] { ok(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnArticle, &QPushButton::clicked, this, [this] { logic_.ShowNotes(); });
  connect(help, &QPushButton::clicked, this, [] { core::ShowHelpContext(kHelpCodificationGroup); });
  resize(420, 320);
}

// setText raises textChanged when the text differs, so updateOk can run while edCode is still
// unfilled. The last call settles the button, and also covers two empty texts, which raise no
// signal.
void TfrmCodificationGroup::fill() {
  edName->setText(logic_.Name());
  edCode->setText(logic_.Code());
  Description->setPlainText(logic_.Description());
  cbRootGroup->setChecked(logic_.RootChecked());
  cbRootGroup->setEnabled(logic_.RootEnabled());
  btnArticle->setEnabled(logic_.NotesEnabled());
  const bool info = logic_.InfoMode();
  edName->setReadOnly(info);
  edCode->setReadOnly(info);
  Description->setReadOnly(info);
  // Disabling the box blocks the name, the code and the root check box together, whatever
  // RootEnabled() gave. Description lies outside it and is only read-only, so its text can still
  // be scrolled and copied.
  findChild<QGroupBox*>(QStringLiteral("pnData"))->setEnabled(!info);
  // The edits are disabled in this mode and cannot take the focus.
  if (info) btnCancel->setFocus();
  updateOk();
}

void TfrmCodificationGroup::updateOk() {
  btnOK->setEnabled(logic_.OkEnabled(edName->text(), edCode->text()));
}

// A refusal leaves the window open with the typed text in place. accept() does not close it
// outright either, as it leads to done().
void TfrmCodificationGroup::ok() {
  if (!logic_.Ok(edName->text(), edCode->text(), Description->toPlainText(), cbRootGroup->isChecked()))
    return;
  accept();
}

void TfrmCodificationGroup::done(int result) {
  // Leaving without OK asks before the changes go; a "no" keeps it open.
  if (result != QDialog::Accepted && !logic_.CloseQuery()) return;
  try {
    // Runs for a cancel as well as for OK, while the dialog is still open. If it throws, closed_
    // keeps its earlier value and exec() goes on.
    closed_ = logic_.Close();
  } catch (const veltrano::Error& e) {
    // The save failed: the level stays open, so the user may try again or cancel.
    core::ShowError(e.message());
    return;
  }
  QDialog::done(result);
}

// The registration object spans the exec() call and is destroyed when this returns. closed_ is
// null if Close() gave null or never completed.
TCodificationGroup* TfrmCodificationGroup::Run() {
  const uikit::DialogRegistration registered(this);
  exec();
  return closed_;
}

// The window lives on the stack and is gone on return; only the group pointer leaves.
TCodificationGroup* EditCodificationGroup(const catalogue::Session& session, int mode,
                                          TCodificationGroup* group, TCodificationGroup* parent) {
  TfrmCodificationGroup window(session, mode, group, parent, QApplication::activeWindow());
  return window.Run();
}

}  // namespace codifier

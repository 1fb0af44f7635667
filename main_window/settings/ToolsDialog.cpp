/*
 * Builds the form for one tool entry and hands the edited texts back through entry(). The line
 * edits are not kept as members: the constructor gives each an object name and entry() finds them
 * again by it. Changes to the title or program re-evaluate the OK button, including those made by
 * the file chooser. The dialog stores nothing itself, so the caller's entry stays as it was until
 * the result is read.
 */
#include "main_window/settings/ToolsDialog.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "core/widgets/Help.h"
#include "main_window/settings/SetupDialogButtons.h"
#include "platform/ui/FileDialogs.h"

namespace mainwindow {

namespace {
QLineEdit* field(QWidget* parent, const char* name, const QString& text) {
  auto* e = new QLineEdit(text, parent);
  e->setObjectName(QString::fromLatin1(name));
  return e;
}
}  // namespace

ToolsDialog::ToolsDialog(const TToolEntry& entry, bool adding, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmTools"));
  setWindowTitle(adding ? QStringLiteral("Инструменты.Добавление") : QStringLiteral("Инструменты.Изменение"));
  auto* form = new QFormLayout(this);
  auto* title = field(this, "edTitle", entry.title);
  auto* program = field(this, "edProgram", entry.program);
  auto* workDir = field(this, "edWorkDir", entry.workDir);
  auto* params = field(this, "edParams", entry.params);
  auto* browse = new QToolButton(this);
  browse->setObjectName(QStringLiteral("btnSearch"));
  browse->setText(QStringLiteral("..."));
  browse->setToolTip(QStringLiteral("Обзор"));
  auto* programRow = new QHBoxLayout;
  programRow->addWidget(program, 1);
  programRow->addWidget(browse);
  form->addRow(QStringLiteral("Заголовок"), title);
  form->addRow(QStringLiteral("Программа"), programRow);
  form->addRow(QStringLiteral("Рабочий каталог"), workDir);
  form->addRow(QStringLiteral("Параметры"), params);
  const int context = adding ? 41 : 42;
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = AddOkExitHelp(this, buttons, context);
  form->addRow(buttons);
  // Copies the widget pointers, because the connections outlive the constructor's local variables.
  auto update = [=] { ok->setEnabled(ToolsLogic::OkEnabled(title->text(), program->text())); };
  connect(title, &QLineEdit::textChanged, this, update);
  connect(program, &QLineEdit::textChanged, this, update);
  // The texts were set before the connections existed, so the first state of OK has to be worked
  // out by hand; a new, empty entry starts with it disabled.
  update();
  connect(browse, &QToolButton::clicked, this, [this, program, workDir] {
    const QString file = uikit::OpenFileName(this, program->text(), QStringLiteral("Все файлы (*)"));
    if (file.isEmpty()) return;
    program->setText(file);
    // Choosing a file also replaces a working folder typed earlier: /opt/calc/run gives /opt/calc.
    workDir->setText(QFileInfo(file).absolutePath());
  });
  setMinimumWidth(420);
}

TToolEntry ToolsDialog::entry() const {
  // The names must match those given in the constructor, as the result of findChild is used
  // without a null check.
  auto text = [this](const char* name) { return findChild<QLineEdit*>(QString::fromLatin1(name))->text(); };
  return {text("edTitle"), text("edProgram"), text("edWorkDir"), text("edParams")};
}

}  // namespace mainwindow

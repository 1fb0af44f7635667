/*
 * Fills a dialog's button box and wires it: the OK and exit buttons end the dialog through accept
 * and reject, and the help button opens the topic whose number the caller passes.
 */
#include "main_window/settings/SetupDialogButtons.h"

#include "core/widgets/Help.h"

namespace mainwindow {

QPushButton* AddOkExitHelp(QDialog* dialog, QDialogButtonBox* buttons, int helpContext) {
  QPushButton* ok = buttons->addButton(QStringLiteral("O&K"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("btnOK"));
  ok->setDefault(true);
  buttons->addButton(QStringLiteral("В&ыход"), QDialogButtonBox::RejectRole)->setObjectName("btnExit");
  QPushButton* help = buttons->addButton(QStringLiteral("С&правка"), QDialogButtonBox::HelpRole);
  help->setObjectName(QStringLiteral("btnHelp"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  // The topic number is captured by value, since the parameter is gone by the time of a click.
  QObject::connect(help, &QPushButton::clicked, dialog,
                   [helpContext] { core::ShowHelpContext(helpContext); });
  return ok;
}

}  // namespace mainwindow

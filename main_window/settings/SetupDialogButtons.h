#pragma once
// The button row of the settings dialog and its small dialogs: "O&K"
// (default), "В&ыход" and "С&правка" opening the help topic.
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

namespace mainwindow {

// Adds the three buttons to `buttons` and connects them; returns OK.
QPushButton* AddOkExitHelp(QDialog* dialog, QDialogButtonBox* buttons, int helpContext);

}  // namespace mainwindow

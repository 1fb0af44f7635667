#pragma once
// Program-wide command state shared by the main window, its panels and the
// editors: the editing mode (off: every window shows its objects for
// information only) and the command-refresh flag, which keeps the main
// window's commands still while a dialog it opened runs.
#include <QtCore/qcontainerfwd.h>

class QObject;

namespace uikit {

bool EditingMode();
void SetEditingMode(bool on);

// Whether a dialog of the program is open (the open-dialog list of ui_kit,
// whose registration installs the query; without widgets none is).
bool DialogsOpen();
void SetDialogsOpenQuery(bool (*query)());
// The open-dialog list, oldest first, and closing one of its dialogs as
// cancelled (ui_kit installs both; without widgets there are none).
QList<QObject*> OpenDialogList();
void CancelDialog(QObject* dialog);
void SetDialogListHooks(QList<QObject*> (*list)(), void (*cancel)(QObject*));

// True from start; false while a dialog opened from a command runs and for
// good once the main window closes.
bool CommandRefresh();
void SetCommandRefresh(bool on);

// Clears the refresh flag for a scope and restores what it was.
class SuspendCommandRefresh {
 public:
  SuspendCommandRefresh();
  ~SuspendCommandRefresh();
  SuspendCommandRefresh(const SuspendCommandRefresh&) = delete;
  SuspendCommandRefresh& operator=(const SuspendCommandRefresh&) = delete;

 private:
  bool was_;
};

}  // namespace uikit

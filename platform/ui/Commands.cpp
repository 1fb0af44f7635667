#include "platform/ui/Commands.h"

namespace uikit {
namespace {
bool editing = false;
bool refresh = true;
bool (*dialogsOpen)() = nullptr;
int (*dialogCount)() = nullptr;
void (*cancelDialogs)(int) = nullptr;
}  // namespace

bool EditingMode() { return editing; }
void SetEditingMode(bool on) { editing = on; }

bool DialogsOpen() { return dialogsOpen && dialogsOpen(); }
void SetDialogsOpenQuery(bool (*query)()) { dialogsOpen = query; }

int OpenDialogCount() { return dialogCount ? dialogCount() : 0; }
void CancelDialogsPast(int keep) {
  if (cancelDialogs) cancelDialogs(keep);
}
void SetDialogListHooks(int (*count)(), void (*cancel)(int)) {
  dialogCount = count;
  cancelDialogs = cancel;
}

bool CommandRefresh() { return refresh; }
void SetCommandRefresh(bool on) { refresh = on; }

SuspendCommandRefresh::SuspendCommandRefresh() : was_(refresh) { refresh = false; }
SuspendCommandRefresh::~SuspendCommandRefresh() { refresh = was_; }

}  // namespace uikit

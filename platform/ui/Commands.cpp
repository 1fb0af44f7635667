#include "platform/ui/Commands.h"

#include <QList>

namespace uikit {
namespace {
bool editing = false;
bool refresh = true;
bool (*dialogsOpen)() = nullptr;
QList<QObject*> (*dialogList)() = nullptr;
void (*cancelDialog)(QObject*) = nullptr;
}  // namespace

bool EditingMode() { return editing; }
void SetEditingMode(bool on) { editing = on; }

bool DialogsOpen() { return dialogsOpen && dialogsOpen(); }
void SetDialogsOpenQuery(bool (*query)()) { dialogsOpen = query; }

QList<QObject*> OpenDialogList() { return dialogList ? dialogList() : QList<QObject*>(); }
void CancelDialog(QObject* dialog) {
  if (cancelDialog && dialog) cancelDialog(dialog);
}
void SetDialogListHooks(QList<QObject*> (*list)(), void (*cancel)(QObject*)) {
  dialogList = list;
  cancelDialog = cancel;
}

bool CommandRefresh() { return refresh; }
void SetCommandRefresh(bool on) { refresh = on; }

SuspendCommandRefresh::SuspendCommandRefresh() : was_(refresh) { refresh = false; }
SuspendCommandRefresh::~SuspendCommandRefresh() { refresh = was_; }

}  // namespace uikit

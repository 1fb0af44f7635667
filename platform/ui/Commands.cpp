#include "platform/ui/Commands.h"

namespace uikit {
namespace {
bool editing = false;
bool refresh = true;
bool (*dialogsOpen)() = nullptr;
}  // namespace

bool EditingMode() { return editing; }
void SetEditingMode(bool on) { editing = on; }

bool DialogsOpen() { return dialogsOpen && dialogsOpen(); }
void SetDialogsOpenQuery(bool (*query)()) { dialogsOpen = query; }

bool CommandRefresh() { return refresh; }
void SetCommandRefresh(bool on) { refresh = on; }

SuspendCommandRefresh::SuspendCommandRefresh() : was_(refresh) { refresh = false; }
SuspendCommandRefresh::~SuspendCommandRefresh() { refresh = was_; }

}  // namespace uikit

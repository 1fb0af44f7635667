#pragma once
// Closing an editor window's logic as the window closes: the logic asks
// what becomes of the changes and closes its level. A save that fails shows
// its error and keeps the window, the level still open, so the user may try
// again or cancel.
#include "core/Messages.h"
#include "platform/base/Error.h"

namespace editors {

// False when the window stays open.
template <class Logic>
bool CloseLogic(Logic& logic) {
  if (!logic.closeQuery()) return false;
  try {
    logic.close();
  } catch (const veltrano::Error& e) {
    core::ShowError(e.message());
    return false;
  }
  return true;
}

}  // namespace editors

// Linked into every program that links ui_kit (see CMakeLists.txt), so each
// of them shows real boxes without a call of its own.
#include "platform/ui/MessageBox.h"

namespace {
const bool registered = (uikit::setDefaultUiService(&uikit::desktopUiService()), true);
}  // namespace

// Linked into every program that links ui_kit (see CMakeLists.txt), so each
// of them shows real boxes and Qt's own dialogs in Russian without a call of
// its own.
#include <QCoreApplication>

#include "platform/ui/Commands.h"
#include "platform/ui/DialogList.h"
#include "platform/ui/MessageBox.h"

namespace {
const bool registered = (uikit::setDefaultUiService(&uikit::desktopUiService()),
                         uikit::SetDialogsOpenQuery(&uikit::HasOpenDialogs),
                         uikit::SetDialogListHooks(&uikit::OpenDialogObjects, &uikit::RejectDialog), true);

// Runs as the application object is made: the translator needs it.
void loadTranslations() { uikit::LoadQtTranslations(); }
}  // namespace

Q_COREAPP_STARTUP_FUNCTION(loadTranslations)

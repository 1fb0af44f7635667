// Linked into every program that links main_window: puts the search
// dialog's entries into the window opener at program start.
#include "main_window/search/SearchContextWindow.h"
#include "main_window/search/SearchDialog.h"
#include "main_window/search/SearchEntries.h"
#include "model/MaterialClasses_classes.h"
#include "platform/ui/WindowOpener.h"

namespace {
using namespace mainwindow;

const bool registered = [] {
  auto& opener = uikit::windowOpener();
  opener.set<ShowSearchEntry>(kShowSearch, [](QWidget* mainWindow, bo::BusinessObject* context) {
    frmSearch(mainWindow)->ShowSearch(context);
  });
  opener.set<SelectExternalPropDefEntry>(kSelectExternalPropDef, [](QWidget* parent) -> bo::BusinessObject* {
    return SelectExternalPropDef(parent);
  });
  return true;
}();
}  // namespace

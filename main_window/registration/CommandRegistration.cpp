// Linked into every program that links main_window: the entries of the
// catalogue window's small windows and of its object selection.
#include "main_window/dialogs/AboutBoxDialog.h"
#include "main_window/dialogs/ClassifierFilterDialog.h"
#include "main_window/dialogs/WaitWindow.h"
#include "main_window/window/CommandEntries.h"
#include "main_window/window/MainWindow.h"
#include "platform/ui/WindowOpener.h"

namespace {
using namespace mainwindow;

const bool registered = [] {
  auto& opener = uikit::windowOpener();
  opener.set<ShowAboutEntry>(kShowAbout, [] { ShowAbout(); });
  opener.set<ShowWaitEntry>(kShowWait,
                            [](const QString& caption, int maximum) { ShowWait(caption, maximum); });
  opener.set<StepWaitEntry>(kStepWait, [](int position) { StepWait(position); });
  opener.set<HideWaitEntry>(kHideWait, [] { HideWait(); });
  opener.set<ShowLegacyFiltersEntry>(kShowLegacyFilters, [] { return ShowLegacyFilters(); });
  // Without a main window nothing can be chosen.
  opener.set<SelectExternalEntry>(
      kSelectExternal, [](bool select, quintptr client, const QString& reference) {
        return frmMain() ? frmMain()->SelectExternal(select, WId(client), reference) : QString();
      });
  return true;
}();
}  // namespace

/*
 * Runs the registered creators of the secondary windows once and remembers the names of those
 * created.
 */
#include "main_window/window/SecondaryForms.h"

#include "platform/ui/WindowOpener.h"
#include "window_entries/MainWindowEntries.h"

namespace mainwindow {

QStringList CreateSecondaryForms() {
  static QStringList created;
  static bool done = false;
  if (done) return created;
  // Set before the loop, so a creator that calls back here does not start a second round.
  done = true;
  for (const auto& form : kSecondaryForms)
    if (auto create = uikit::windowOpener().get(form)) {
      create();
      created << form.text();
    }
  return created;
}

}  // namespace mainwindow

#pragma once
// The secondary windows of the catalogue program (kSecondaryForms in
// window_entries/MainWindowEntries.h).
#include <QStringList>

namespace mainwindow {

// Creates the secondary windows whose libraries registered a creator, in
// their fixed order, once per process (user mode: at start; automation
// mode: when the first provider is made). The names of those created.
QStringList CreateSecondaryForms();

}  // namespace mainwindow

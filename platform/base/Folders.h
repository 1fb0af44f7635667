#pragma once
// Where the suite keeps its files on this machine.
#include <QString>

namespace veltrano {

// Settings folder: $VELTRANO_HOME when set, else $XDG_CONFIG_HOME/veltrano
// (~/.config/veltrano). Created on first use.
QString settingsFolder();

// Data folder (default databases): $XDG_DATA_HOME/veltrano
// (~/.local/share/veltrano). Created on first use.
QString dataFolder();

// Per-user runtime folder for locks: $XDG_RUNTIME_DIR, else a private folder
// under the temporary folder.
QString runtimeFolder();

// A file inside the settings folder.
QString settingsFile(const QString& name);

}  // namespace veltrano

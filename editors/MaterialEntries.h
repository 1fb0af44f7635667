#pragma once
// Entries of the material editor for other windows (header only: include
// without linking; see platform/ui/WindowOpener.h).
#include <QString>
#include <QtGui/qwindowdefs.h>

class TMaterial;

namespace editors {

// The material in its editor in mode 0 (add), 1 (change) or 2
// (information), for the automation client's window (0: none); answers
// true when the dialog ended with a successful OK. Runs in the caller's
// transaction.
inline const QString kEditMaterial = QStringLiteral("EditMaterial");
using EditMaterialEntry = bool(int mode, TMaterial* material, WId client);

}  // namespace editors

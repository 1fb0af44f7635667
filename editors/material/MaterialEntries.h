#pragma once
// Entries of the material editor for other windows (header only: include
// without linking; see platform/ui/WindowOpener.h).
#include <QString>
#include <QtGlobal>

class TAbsTreeNode;
class TMaterial;

namespace editors {

// The material in its editor in mode 0 (add), 1 (change) or 2
// (information), for the automation client's window (0: none); answers
// true when the dialog ended with a successful OK. Runs in the caller's
// transaction.
inline const QString kEditMaterial = QStringLiteral("EditMaterial");
using EditMaterialEntry = bool(int mode, TMaterial* material, quintptr client);
// The add flow up to the editor: a level opened, a material made in the
// group, named "<Новый материал>" and edited in mode 0. Answers the new
// material after OK, none after a cancel (it is gone then); the caller
// locates it in its tree.
inline const QString kAddMaterial = QStringLiteral("AddMaterial");
using AddMaterialEntry = TMaterial*(TAbsTreeNode* group, quintptr client);

}  // namespace editors

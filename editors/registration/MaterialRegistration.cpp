// Linked into every program that links editors: puts the material editor's
// entries into the window opener at program start.
#include "editors/material/MaterialEditorDialog.h"
#include "editors/material/MaterialEntries.h"
#include "platform/ui/WindowOpener.h"

namespace {
using namespace editors;

const bool registered = [] {
  auto& opener = uikit::windowOpener();
  opener.set<EditMaterialEntry>(kEditMaterial, EditMaterial);
  opener.set<AddMaterialEntry>(kAddMaterial, AddMaterial);
  return true;
}();
}  // namespace

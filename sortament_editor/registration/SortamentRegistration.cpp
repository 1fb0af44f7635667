// Linked into every program that links the sortament editor: puts its
// entries (window_entries/EditorsEntries.h) into the window opener at
// program start.
#include "model/MaterialClasses_classes.h"
#include "platform/ui/WindowOpener.h"
#include "sortament_editor/SortamentEditor.h"
#include "sortament_editor/SortamentTSV.h"
#include "window_entries/EditorsEntries.h"

namespace {
using namespace editors;

const bool registered = [] {
  auto& opener = uikit::windowOpener();
  opener.set(kEditSortament, EditSortament);
  opener.set(kAddSortament, AddSortament);
  opener.set(kEditTypoSizes, [](int mode, bo::BusinessObject* sortament) {
    EditTypoSizes(mode, dynamic_cast<TSortament*>(sortament));
  });
  return true;
}();
}  // namespace

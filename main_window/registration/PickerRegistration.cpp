// Linked into every program that links main_window: puts the pickers'
// entries into the window opener at program start.
#include "main_window/pickers/PickerEntries.h"
#include "main_window/pickers/Pickers.h"
#include "main_window/pickers/SelectMSWindow.h"
#include "platform/ui/WindowOpener.h"

namespace {
using namespace mainwindow;

// Runs before main, as a static initializer. The anonymous namespace keeps this constant apart
// from those of the same name in the other registration sources. Each entry's type is spelled out,
// so the function given must fit it.
const bool registered = [] {
  auto& opener = uikit::windowOpener();
  opener.set<ShowMaterialSelectEntry>(kShowMaterialSelect, &ShowMaterialSelect);
  // Takes the picker from frmMaterialSelect() at the time of the call, not at registration.
  opener.set<RefreshMaterialSelectEntry>(kRefreshMaterialSelect,
                                         [] { frmMaterialSelect()->RefreshSelectAction(); });
  opener.set<SelectShapeEntry>(kSelectShape, &SelectShape);
  opener.set<SelectProcessingEntry>(kSelectProcessing, &SelectProcessing);
  opener.set<SelectDocumentEntry>(kSelectDocument, &SelectDocument);
  opener.set<SelectGroupEntry>(kSelectGroup, &SelectGroup);
  opener.set<SelectSortamentExEntry>(kSelectSortamentEx, &SelectSortamentEx);
  opener.set<SelectForClassificationLeafEntry>(kSelectForClassificationLeaf, &SelectForClassificationLeaf);
  return true;
}();
}  // namespace

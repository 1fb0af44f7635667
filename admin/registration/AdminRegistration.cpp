// Linked into every program that links the access administration's
// windows: puts their entries (window_entries/AdminEntries.h) into the
// window opener at program start.
#include "admin/AccessTab.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/AdminEntries.h"

namespace {
using namespace admin;

const bool registered = [] {
  uikit::windowOpener().set(kCreateCategoryPanel,
                            [](QWidget* panel, TCategoryObject* object, bool editable) -> QWidget* {
                              return CreateCategoryPanel(panel, object, editable);
                            });
  return true;
}();
}  // namespace

// Linked into every program that links the editors: puts their entries
// into the window opener at program start. The entry names are included
// first, so they are initialised before the registration reads them.
#include "editors/base/EditorEntries.h"
#include "editors/base/Editors.h"

namespace {
const bool registered = [] {
  editors::RegisterEditorEntries();
  return true;
}();
}  // namespace

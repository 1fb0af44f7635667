// The glue editor's dialogs go into the window opener at program start.
#include "glue_editor/GlueDialogs.h"
#include "glue_editor/JointDialogs.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/GlueEditorEntries.h"

namespace {

const bool registered = [] {
  uikit::WindowOpener& opener = uikit::windowOpener();
  opener.set(glue::kShowAddClue, glue::ShowAddClue);
  opener.set(glue::kShowGlueInfo, glue::ShowGlueInfo);
  opener.set(glue::kShowAssignmentSource, glue::ShowAssignmentSource);
  opener.set(glue::kShowChooseProp, glue::ShowChooseProp);
  opener.set(glue::kShowBuffer, glue::ShowBuffer);
  opener.set(glue::kShowAboutProg, glue::ShowAboutProg);
  return true;
}();

}  // namespace

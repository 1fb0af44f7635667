// Linked into every program that links editors: puts the delete
// confirmations' entries into the window opener at program start.
#include "editors/delete/DeleteConfirm.h"
#include "editors/delete/DeleteConfirmDialog.h"
#include "editors/delete/DeleteConfirmEntries.h"
#include "platform/ui/WindowOpener.h"

namespace {
using namespace editors;

const bool registered = [] {
  auto& opener = uikit::windowOpener();
  opener.set<DeleteEntry>(kDeleteObject, [](bo::BusinessObject* object) {
    return DeleteWithConfirmation(kDeleteObject, object);
  });
  for (const DeleteKind& kind : DeleteKinds()) {
    const QString entry = kind.entry;
    opener.set<DeleteEntry>(
        entry, [entry](bo::BusinessObject* object) { return DeleteWithConfirmation(entry, object); });
  }
  return true;
}();
}  // namespace

/*
 * Runs the row of the one linked standard document: shows its name, replaces it from the picker,
 * opens it for reading and unlinks it. The link is read and written only through the kind's
 * linkedStandard and linkStandard, so no copy is kept here that could go stale.
 */
#include "editors/base/StandardEditorLogic.h"

#include "model/MaterialClasses_classes.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/EditorsEntries.h"
#include "window_entries/MainWindowEntries.h"

namespace editors {

StandardEditorLogic::StandardEditorLogic(int mode, TNameAbleObject* object, QString pickerClass)
    : EditorLogic(mode, object), pickerClass_(std::move(pickerClass)) {}

QString StandardEditorLogic::standardName() const {
  TGOST* document = linkedStandard();
  return document ? document->Get_Name() : QString();
}

void StandardEditorLogic::browse() {
  if (!browseEnabled() || !object()) return;
  auto* chosen = dynamic_cast<TGOST*>(
      uikit::windowOpener().call(mainwindow::kSelectDocument, catalogue::SessionOf(object()),
                                 static_cast<bo::BusinessObject*>(linkedStandard()), pickerClass_));
  // A null result, or the document already linked, leaves the link unwritten.
  if (chosen && chosen != linkedStandard()) linkStandard(chosen);
}

void StandardEditorLogic::openStandard(quintptr client) {
  if (!openEnabled()) return;
  uikit::windowOpener().call(kEditDocument, int(core::EditInfo), linkedStandard(), client);
}

void StandardEditorLogic::removeStandard() {
  if (removeEnabled()) linkStandard(nullptr);
}

}  // namespace editors

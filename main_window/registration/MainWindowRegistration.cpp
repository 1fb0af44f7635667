// Linked into every program that links main_window: puts the catalogue
// window's entries into the window opener at program start.
#include "catalogue/SavedObject.h"
#include "main_window/window/MainWindow.h"
#include "main_window/window/MainWindowEntries.h"
#include "platform/ui/WindowOpener.h"

namespace {
using namespace mainwindow;

const bool registered = [] {
  auto& opener = uikit::windowOpener();
  opener.set<LocateObjectEntry>(kLocateObject, [](const catalogue::TSavedObject& reference, bool expandLast) {
    return frmMain() && frmMain()->LocateObject(reference, expandLast);
  });
  opener.set<LocateReferenceEntry>(kLocateReference, [](const QString& text) {
    return frmMain() ? frmMain()->LocateReference(text) : true;
  });
  opener.set<MakeReferenceEntry>(kMakeReference, [](bo::BusinessObject* object) {
    return frmMain() ? frmMain()->MakeReferenceText(object) : QString();
  });
  opener.set<CurrentTreeKindEntry>(kCurrentTreeKind,
                                   [] { return frmMain() ? frmMain()->CurrentTreeKind() : -1; });
  return true;
}();
}  // namespace

// Linked into every program that links main_window: puts its entries
// (window_entries/MainWindowEntries.h) into the window opener at program
// start. The catalogue window's entries reach the one window of the process.
#include <QMenu>

#include "catalogue/SavedObject.h"
#include "main_window/dialogs/AboutBoxDialog.h"
#include "main_window/dialogs/ClassifierFilterDialog.h"
#include "main_window/dialogs/InputStringDialog.h"
#include "main_window/dialogs/WaitWindow.h"
#include "main_window/favourites/ClipBoardWindow.h"
#include "main_window/favourites/FavouritesWindows.h"
#include "main_window/pickers/Pickers.h"
#include "main_window/pickers/SelectMSWindow.h"
#include "main_window/search/SearchContextWindow.h"
#include "main_window/search/SearchDialog.h"
#include "main_window/settings/Fonts.h"
#include "main_window/settings/SetupDialog.h"
#include "main_window/window/MainWindow.h"
#include "main_window/window/SecondaryForms.h"
#include "model/MaterialClasses_classes.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/MainWindowEntries.h"

namespace {
using namespace mainwindow;

// The initializer runs during static initialization, before main, and the returned value merely
// gives the constant something to hold. No main window exists at that time, so the entries ask
// frmMain() on each call instead of keeping its result.
const bool registered = [] {
  auto& opener = uikit::windowOpener();
  // The catalogue window; without one nothing is found or chosen.
  opener.set(kLocateObject, [](const catalogue::TSavedObject& reference, bool expandLast) {
    return frmMain() && frmMain()->LocateObject(reference, expandLast);
  });
  opener.set(kRefreshInstanceGrid, [] {
    if (frmMain()) frmMain()->RefreshInstanceGrid();
  });
  // Without a main window this answers true, whereas kLocateObject answers false; callers cannot
  // take true as proof that something was located.
  opener.set(kLocateReference,
             [](const QString& text) { return frmMain() ? frmMain()->LocateReference(text) : true; });
  opener.set(kMakeReference, [](bo::BusinessObject* object) {
    return frmMain() ? frmMain()->MakeReferenceText(object) : QString();
  });
  // Kinds start at 0, so -1 cannot be mistaken for a tree.
  opener.set(kCurrentTreeKind, [] { return frmMain() ? frmMain()->CurrentTreeKind() : -1; });
  opener.set(kActivateCurrentTree, [] {
    if (frmMain()) frmMain()->ActivateCurrentTree();
  });
  // An empty string stands for no choice when there is no main window. The callback arrives by
  // value and is moved on, as it is not needed here afterwards.
  opener.set(kSelectExternal, [](bool select, quintptr client, const QString& reference,
                                 std::function<bool()> clientLeft) {
    return frmMain() ? frmMain()->SelectExternal(select, WId(client), reference, std::move(clientLeft))
                     : QString();
  });
  opener.set(kSelectionWaiting, [] { return frmMain() && frmMain()->SelectionWaiting(); });
  opener.set(kTakeSelection,
             [](const QString& reference) { return frmMain() && frmMain()->TakeSelection(reference); });
  opener.set(kCreateSecondaryForms, [] { CreateSecondaryForms(); });
  // The secondary windows this library keeps, made at start over the
  // catalogue window's session; without an open catalogue, on first use.
  const auto kept = [&opener](const char* form, void (*create)(const catalogue::Session&)) {
    // The stored function copies only the create pointer, so it stays valid after this initializer
    // has ended; opener is used just while registering. Whether a catalogue is open is tested at
    // the call: with none, calling the entry makes nothing and a later call can still succeed.
    opener.set(uikit::WindowEntry<void()>{form}, [create] {
      if (frmMain() && frmMain()->Session().isOpen()) create(frmMain()->Session());
    });
  };
  // These lambdas must capture nothing, because kept takes a plain function pointer. They may use
  // the session's context and frmMain() without checks, since the wrapper has tested both the
  // window and the open session.
  kept("TfrmSetup", [](const catalogue::Session& s) { SetupDialogInstance(*s.context); });
  kept("TfrmSearchContext", [](const catalogue::Session&) { frmSearchContext(); });
  kept("TfrmSearch", [](const catalogue::Session&) { frmSearch(frmMain()); });
  kept("TfrmMaterialSelect", [](const catalogue::Session& s) { frmMaterialSelect(s); });
  kept("TfrmSelected", [](const catalogue::Session& s) { FavouritesBeside(s, frmMain()); });
  kept("TfrmDocumSelect", [](const catalogue::Session& s) { frmDocumSelect(s); });

  // Small windows.
  opener.set(kShowAbout, [] { ShowAbout(); });
  // Registered directly, so the function's parameters and result have to fit the type of the entry
  // key; a changed signature shows up here when compiling.
  opener.set(kShowWait, ShowWait);
  opener.set(kStepWait, StepWait);
  opener.set(kHideWait, HideWait);
  opener.set(kShowLegacyFilters, ShowLegacyFilters);
  opener.set(kInputString, InputString);

  // Search.
  opener.set(kShowSearch,
             [](const catalogue::Session& session, QWidget* mainWindow, bo::BusinessObject* context) {
               // Goes through the same frmSearch as the "TfrmSearch" entry above, here with the
               // main window given by the caller.
               frmSearch(mainWindow)->ShowSearch(session, context);
             });
  opener.set(kSelectExternalPropDef,
             [](const catalogue::Session& session, QWidget* parent) -> bo::BusinessObject* {
               return SelectExternalPropDef(session, parent);
             });

  // Pickers.
  opener.set(kShowMaterialSelect, ShowMaterialSelect);
  opener.set(kRefreshMaterialSelect, RefreshMaterialSelect);
  opener.set(kSelectShape, SelectShape);
  opener.set(kSelectProcessing, SelectProcessing);
  opener.set(kSelectDocument, SelectDocument);
  opener.set(kSelectGroup, SelectGroup);
  opener.set(kSelectSortamentEx, SelectSortamentEx);
  // The way in to the materials and sortaments window for code that knows just the opener; it
  // returns true only if the leaf received its first prototype.
  opener.set(kSelectForClassificationLeaf, SelectForClassificationLeaf);

  // Favourites, clipboard, settings and tools.
  opener.set(kFavouritesWindow, FavouritesBeside);
  // The materials and sortaments window looks up this entry for its favourites command, passing
  // itself as the second argument.
  opener.set(kShowFavourites, ShowFavourites);
  opener.set(kSelectFromFavourites, SelectFromFavourites);
  opener.set(kAddToFavourites, AddToFavourites);
  opener.set(kFavouritesHandOver, FavouritesHandOver);
  opener.set(kFavouritesHold, FavouritesHold);
  opener.set(kRefreshFavourites, RefreshFavourites);
  opener.set(kShowClipBoard, ShowClipBoardInfo);
  // Dereferences the session's context, so the caller has to pass a session that has one.
  opener.set(kShowSetup, [](const catalogue::Session& session, std::function<void(bool)> accepted) {
    SetupDialogInstance(*session.context).ShowSetupDialog(session, std::move(accepted));
  });
  // The colour is an optional second result: a caller that wants just the font passes null. The
  // font is returned by value, because the lambda's deduced return type drops the reference, so it
  // does not depend on the dialog's later changes.
  opener.set(kDisplayFont, [](const QString& area, QColor* color) {
    const TTextFont& f = SetupDialogInstance(catalogue::ProgramContext()).Fonts().GetFont(area);
    if (color) *color = FontQColor(f.color);
    return f.font;
  });
  opener.set(kShowTools, [](QMenu* menu) {
    SetupDialog& d = SetupDialogInstance(catalogue::ProgramContext());
    // The tools are loaded anew on each call and before the menu is handed over, so the menu is
    // set with the list just read.
    d.LoadTools();
    d.SetToolsMenu(menu);
  });
  return true;
}();
}  // namespace

/*
 * Connects named window entries to the code that opens the favourites, clipboard, settings, tools
 * and value-input windows, so callers need just the entry's name and signature.
 * RegisterFavouritesEntries must run before those names are called. The window beside the main one
 * is created once and reused, while the modal and picker dialogs are built anew, each with its own
 * logic, on every call.
 */
#include "main_window/favourites/FavouritesEntries.h"

#include <QMenu>
#include <QPointer>

#include "catalogue/BoldDataModule.h"
#include "core/BORegistry.h"
#include "main_window/dialogs/InputStringDialog.h"
#include "main_window/favourites/ClipBoardWindow.h"
#include "main_window/favourites/FavouritesWindow.h"
#include "main_window/settings/SetupDialog.h"
#include "platform/base/Error.h"
#include "platform/ui/DialogList.h"
#include "platform/ui/WindowOpener.h"

namespace mainwindow {

namespace {

// Does not own the window. When its parent or other code deletes it, the pointer becomes null and
// besideWindow creates another.
QPointer<FavouritesWindow> beside;

// The open catalogue; the windows are reached only while one is open.
bo::ObjectSystem& catalogueSystem() {
  bo::ObjectSystem* system = catalogue::CatalogueSystem();
  // Raised before a window is built, so no favourites window exists without a catalogue.
  if (!system) throw veltrano::Error(QStringLiteral("the catalogue is not open"));
  return *system;
}

// The parent matters only when a window is created; an existing one keeps the parent it has.
FavouritesWindow* besideWindow(QWidget* parent) {
  if (!beside)
    beside = new FavouritesWindow(
        std::make_unique<FavouritesLogic>(core::GetConfigRegistry(), catalogueSystem()), parent);
  return beside;
}

}  // namespace

void RegisterFavouritesEntries() {
  auto& opener = uikit::windowOpener();
  opener.set<FavouritesWindowEntry>(kFavouritesWindow,
                                    [](QWidget* parent) -> QWidget* { return besideWindow(parent); });
  opener.set<ShowFavouritesEntry>(kShowFavourites, [](QWidget* owner) {
    FavouritesDialog dialog(std::make_unique<FavouritesLogic>(core::GetConfigRegistry(), catalogueSystem(),
                                                              FavouritesLogic::Use::Modal),
                            owner);
    uikit::DialogRegistration registration(&dialog);
    dialog.exec();
  });
  opener.set<SelectFromFavouritesEntry>(kSelectFromFavourites, [](WId client) {
    uikit::SetClientWindow(client);
    FavouritesDialog dialog(std::make_unique<FavouritesLogic>(core::GetConfigRegistry(), catalogueSystem(),
                                                              FavouritesLogic::Use::Picker));
    // Stays empty unless the dialog is accepted, which is how the caller learns that nothing was
    // chosen.
    QString result;
    {
      // The inner block ends the registration before the client window is reset to 0.
      uikit::DialogRegistration registration(&dialog);
      if (dialog.exec() == QDialog::Accepted) result = dialog.result();
    }
    uikit::SetClientWindow(0);
    return result;
  });
  opener.set<AddToFavouritesEntry>(kAddToFavourites, [](const QString& reference) {
    FavouritesWindow* w = besideWindow(nullptr);
    // A null result means the user declined a duplicate, so there is nothing new to show.
    if (w->logic().AddReferenceText(reference)) w->refresh();
  });
  opener.set<ShowSetupEntry>(kShowSetup, [](std::function<void(bool)> accepted) {
    SetupDialogInstance().ShowSetupDialog(std::move(accepted));
  });
  opener.set<DisplayFontEntry>(kDisplayFont, [](const QString& area, QColor* color) {
    const TTextFont& f = SetupDialogInstance().Fonts().GetFont(area);
    // The colour is optional: a caller that needs just the font passes null.
    if (color) *color = FontQColor(f.color);
    return f.font;
  });
  opener.set<ShowToolsEntry>(kShowTools, [](QMenu* menu) {
    SetupDialog& d = SetupDialogInstance();
    d.LoadTools();
    d.SetToolsMenu(menu);
  });
  opener.set<ShowClipBoardEntry>(kShowClipBoard, [] { ShowClipBoardInfo(); });
  opener.set<InputStringEntry>(kInputString, [](const QString& prompt, QString& value, bool emptyAllowed) {
    return InputString(prompt, value, emptyAllowed);
  });
}

}  // namespace mainwindow

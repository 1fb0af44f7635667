#include "main_window/favourites/FavouritesWindows.h"

#include <QPointer>
#include <optional>

#include "core/BORegistry.h"
#include "core/widgets/WindowHelpers.h"
#include "main_window/favourites/FavouritesWindow.h"
#include "platform/base/Error.h"
#include "platform/ui/DialogList.h"

namespace mainwindow {

namespace {

QPointer<FavouritesWindow> beside;
// The reference the window beside hands over to the catalogue window's
// "Выбрать", until that command takes it.
std::optional<QString> handedOver;

// The windows are reached only while a catalogue is open.
bo::ObjectSystem& systemOf(const catalogue::Session& session) {
  if (!session.isOpen()) throw veltrano::Error(QStringLiteral("Справочник не открыт."));
  return *session.system;
}

std::unique_ptr<FavouritesLogic> logicOver(const catalogue::Session& session, FavouritesLogic::Use use) {
  return std::make_unique<FavouritesLogic>(*session.context, session.context->settings(), systemOf(session),
                                           use);
}

// A window of its own over the catalogue window, which owns it: it goes with
// that window, saving what it holds.
FavouritesWindow* besideWindow(const catalogue::Session& session, QWidget* parent) {
  if (!beside) {
    if (!parent) parent = core::ApplicationWindow();
    beside = new FavouritesWindow(logicOver(session, FavouritesLogic::Use::Beside), parent);
    beside->setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
    beside->resize(360, 460);
    // Connected first: the catalogue window's own answer to the pick finds it.
    QObject::connect(beside, &FavouritesWindow::picked,
                     [](const QString& reference) { handedOver = reference; });
  }
  return beside;
}

}  // namespace

QWidget* FavouritesBeside(const catalogue::Session& session, QWidget* parent) {
  return besideWindow(session, parent);
}

bool FavouritesHold(bo::BusinessObject* object) {
  return beside && beside->logic().FindInstanceNode(object) != nullptr;
}

void RefreshFavourites() {
  if (!beside) return;
  beside->logic().RefreshNodes();
  beside->refresh();
}

bool FavouritesHandOver(QString* reference) {
  if (!handedOver) return false;
  if (reference) *reference = *handedOver;
  handedOver.reset();
  return true;
}

void ShowFavourites(const catalogue::Session& session, QWidget* owner) {
  FavouritesDialog dialog(logicOver(session, FavouritesLogic::Use::Modal), owner);
  uikit::DialogRegistration registration(&dialog);
  dialog.exec();
}

QString SelectFromFavourites(const catalogue::Session& session, WId client) {
  uikit::SetClientWindow(client);
  FavouritesDialog dialog(logicOver(session, FavouritesLogic::Use::Picker));
  QString result;
  {
    uikit::DialogRegistration registration(&dialog);
    if (dialog.exec() == QDialog::Accepted) result = dialog.result();
  }
  uikit::SetClientWindow(0);
  return result;
}

void AddToFavourites(const catalogue::Session& session, const QString& reference) {
  FavouritesWindow* w = besideWindow(session, nullptr);
  if (w->logic().AddReferenceText(reference)) w->refresh();
  // Kept at once: a session that ends in a crash loses no favourite.
  w->logic().SaveIfModified();
}

}  // namespace mainwindow

/*
 * Ties the editor's lifetime to one session object: connect, build store, logic and window in that
 * order, start and show the window, then run the event loop. Each part refers to the one before
 * it.
 */
#include "glue_editor/QuilletApp.h"

#include <QApplication>

#include "platform/ui/UiService.h"

namespace glue {

QuilletSession::QuilletSession(CatalogueLink link) : link_(std::move(link)) {
  store_ = std::make_unique<GlueStore>(link_.db);
  logic_ = std::make_unique<Form1Logic>(*store_);
  logic_->setUnits({link_.userUnits, link_.bus});
  // The window holds the provider from now on and lets it go at close.
  window_ = std::make_unique<TForm1>(*logic_, link_.provider, link_.mainExeFileName);
  link_.provider = automation::IPellundProvider();
}

QuilletSession::~QuilletSession() {
  // Taken down in reverse, as the window uses the logic and the logic the store. Our own database
  // handle is replaced before removeDatabase, because Qt requires that no handle to the connection
  // remains.
  window_.reset();
  logic_.reset();
  store_.reset();
  link_.db.close();
  link_.db = QSqlDatabase();
  QSqlDatabase::removeDatabase(QString::fromLatin1(kConnection));
}

std::unique_ptr<QuilletSession> StartQuillet(const QDBusConnection& bus) {
  auto session = std::make_unique<QuilletSession>(ConnectToMaterials(bus));
  session->window().Start();
  session->window().show();
  return session;
}

int RunQuillet(const QDBusConnection& bus) {
  std::unique_ptr<QuilletSession> session;
  try {
    session = StartQuillet(bus);
  } catch (const std::exception& e) {
    uikit::uiService().messageBox(QString::fromUtf8(kTitle), veltrano::UserMessage(e),
                                  uikit::BoxOk | uikit::BoxIconError);
    return 1;
  }
  return QApplication::exec();
}

}  // namespace glue

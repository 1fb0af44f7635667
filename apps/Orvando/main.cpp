// Orvando, the units-of-measure server of the suite.
#include <QApplication>

#include "platform/com/Activation.h"
#include "platform/com/Names.h"
#include "platform/dbalias/AliasStore.h"
#include "units_server/UOrvandoApp.h"
#include "units_server/client/OrvandoTypes.h"

int main(int argc, char** argv) {
  if (auto code = com::registerFromMain(argc, argv, com::busName(orvando::serverName()))) return *code;
  // A server without a window must also start where no display is (an
  // activation from a session without one); its one box then goes nowhere.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  const com::ServerSwitches switches = com::parseServerSwitches(app.arguments());
  if (auto code = com::handleRegistration(switches, com::busName(orvando::serverName()))) return *code;
  dbalias::AliasStore::setDefaultFile("MeasurementAccess", orvando::ShippedUnitsDatabase(VELTRANO_UNITS_DB));
  return orvando::RunOrvando(switches, QDBusConnection::sessionBus());
}

// Materials, the catalogue program of the suite.
#include "apps/Materials/ExceptionHandler.h"
#include "apps/Materials/MaterialsApp.h"
#include "platform/com/Activation.h"
#include "platform/com/Names.h"

int main(int argc, char** argv) {
  if (auto code = com::registerFromMain(argc, argv, com::busName(QString::fromLatin1(materials::ServerName))))
    return *code;
  materials::TMaterialsApplication app(argc, argv);
  materials::InstallCrashReport();
  // Comes after the application object, which becomes the parent of the socket notifier.
  materials::QuitOnTerminationSignals();
  const int code = materials::RunMaterials(app.arguments().mid(1), QDBusConnection::sessionBus());
  // RunMaterials installed the handler through StartUnits; whatever a later delivery throws goes
  // to standard error only.
  materials::RemoveExceptionHandler();
  return code;
}

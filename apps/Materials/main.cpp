// Materials, the catalogue program of the suite.
#include "apps/Materials/ExceptionHandler.h"
#include "apps/Materials/MaterialsApp.h"

int main(int argc, char** argv) {
  materials::TMaterialsApplication app(argc, argv);
  materials::InstallCrashReport();
  materials::QuitOnTerminationSignals();
  const int code = materials::RunMaterials(app.arguments().mid(1), QDBusConnection::sessionBus());
  materials::RemoveExceptionHandler();
  return code;
}

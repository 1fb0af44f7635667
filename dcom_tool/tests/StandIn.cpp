// Stands in for the Materials program: registers and unregisters through the
// same code as the real servers, and otherwise just ends.
#include <QCoreApplication>

#include "platform/com/Activation.h"
#include "platform/com/Names.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const com::ServerSwitches switches = com::parseServerSwitches(app.arguments());
  if (auto code = com::handleRegistration(switches, com::busName("Materials"))) return *code;
  return 0;
}

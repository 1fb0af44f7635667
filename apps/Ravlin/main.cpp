// Ravlin: points the bus activation of both automation servers at their
// installed programs. No window; the exit code is the answer (0, or -1).
#include <QCoreApplication>

#include "dcom_tool/ServerSetup.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  return dcomtool::RunRavlin(QCoreApplication::applicationDirPath());
}

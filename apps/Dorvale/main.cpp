// Dorvale, friction coefficients of materials against surfaces.
#include <QApplication>

#include "satellites/dorvale/DorvaleWindow.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setStyle("Fusion");
  return satellites::dorvale::RunDorvale();
}

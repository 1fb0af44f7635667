// Fennick, the catalogue of manufacturers and suppliers.
#include <QApplication>

#include "satellites/fennick/FennickWindow.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setStyle("Fusion");
  return satellites::fennick::RunFennick();
}

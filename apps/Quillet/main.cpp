// Quillet, the glue assignment editor.
#include <QApplication>

#include "glue_editor/QuilletApp.h"

// Sets the application name and the Fusion style before RunQuillet, whose result is the exit code.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quillet"));
  QApplication::setStyle("Fusion");
  return glue::RunQuillet();
}

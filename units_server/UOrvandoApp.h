#pragma once
// Start-up of the units server program: bus registration, the one-instance
// guard (the bus name), the data module, and the life of the process.
#include <QDBusConnection>
#include <QString>

#include "platform/com/Activation.h"

namespace orvando {

// Caption of every message box of the program.
inline constexpr char kBoxCaption[] = "КАРВЕН:Единицы измерения 1.1";
inline constexpr char kAlreadyRunning[] = "Приложение уже запущено !";

// Where the units database shipped with the program lies: beside the
// program's folder in an installation (../share/veltrano/), else the build
// tree's copy given.
QString ShippedUnitsDatabase(const QString& buildTreeCopy);

// Shows the box of a second copy.
void mxOneInstanceInstanceExists();

// Runs the server until it ends; returns the exit code. The switches are
// handled already as far as registration goes. The bus name alone admits
// one copy per bus; a copy started by the bus never waits on a box, and the
// program ends when its bus goes away, from the first moment on.
int RunOrvando(const com::ServerSwitches& switches, const QDBusConnection& bus);

}  // namespace orvando

#pragma once
// Start-up of the units server program: bus registration, the one-instance
// guard, the data module, and the life of the process.
#include <QDBusConnection>
#include <QLockFile>
#include <QString>
#include <memory>

#include "platform/com/Activation.h"

namespace orvando {

// Caption of every message box of the program.
inline constexpr char kBoxCaption[] = "КАРВЕН:Единицы измерения 1.1";
inline constexpr char kAlreadyRunning[] = "Приложение уже запущено !";

// The evaluator of conversion formulas (one per process).
double EvaluateFormula(const QString& formula, double value);

// Where the units database shipped with the program lies: beside the
// program's folder in an installation (../share/veltrano/), else the build
// tree's copy given.
QString ShippedUnitsDatabase(const QString& buildTreeCopy);

// The one-instance guard: a lock file in the user's runtime folder, held
// until the program ends.
class TOneInstance {
 public:
  TOneInstance();
  // False when another copy holds the lock.
  bool Acquire();

 private:
  std::unique_ptr<QLockFile> lock_;
};

// Shows the box of a second copy.
void mxOneInstanceInstanceExists();

// Runs the server until it ends; returns the exit code. The switches are
// handled already as far as registration goes.
int RunOrvando(const com::ServerSwitches& switches, const QDBusConnection& bus);

}  // namespace orvando

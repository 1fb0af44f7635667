#include "units_server/UOrvandoApp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>

#include "core/ValueTexts.h"
#include "platform/base/Folders.h"
#include "platform/com/Names.h"
#include "platform/com/ServerKit.h"
#include "platform/ui/UiService.h"
#include "units_server/UDataModule.h"
#include "units_server/UOrvando.h"

namespace orvando {

double EvaluateFormula(const QString& formula, double value) {
  // Set, then calculated, for every conversion; calls come one at a time.
  static core::TCalcExpression evaluator;
  evaluator.SetFormula(formula);
  return evaluator.Calc(value);
}

QString ShippedUnitsDatabase(const QString& buildTreeCopy) {
  const QString installed =
      QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/veltrano/MeasurementAccess.sqlite");
  return QFileInfo::exists(installed) ? installed : buildTreeCopy;
}

TOneInstance::TOneInstance() {}

bool TOneInstance::Acquire() {
  // The lock is named after the program, as the application title was.
  lock_ = std::make_unique<QLockFile>(veltrano::runtimeFolder() + "/Orvando.lock");
  lock_->setStaleLockTime(0);
  return lock_->tryLock(0);
}

void mxOneInstanceInstanceExists() {
  uikit::uiService().messageBox(QString::fromUtf8(kBoxCaption), QString::fromUtf8(kAlreadyRunning),
                                uikit::BoxIconError | uikit::BoxOk);
}

int RunOrvando(const com::ServerSwitches& switches, const QDBusConnection& bus) {
  if (!bus.isConnected()) {
    std::fprintf(stderr, "Orvando: no session bus\n");
    return 1;
  }
  com::ObjectTable table(bus, serverName());
  RegisterOrvandoClasses(table);
  TOneInstance guard;
  // The bus name and the lock both say whether a copy runs already.
  if (!table.publish() || !table.acquireName() || !guard.Acquire()) {
    table.stop();
    mxOneInstanceInstanceExists();
    return 0;
  }

  TBDM dm(EvaluateFormula);
  dm.DataModuleCreate(ReadOrvandoSettings());
  if (dm.State() != StateActive)
    std::fprintf(stderr, "Orvando: state %d: %s\n", dm.State(), dm.LastError().toLocal8Bit().constData());

  // A copy started for a client ends with the last object it made for one.
  QObject::connect(&table, &com::ObjectTable::lastReleased, &table, [&table, switches] {
    if (!switches.byAutomation()) return;
    table.stop();
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  });
  QObject::connect(&table, &com::ObjectTable::busLost, qApp, &QCoreApplication::quit);
  return QCoreApplication::exec();
}

}  // namespace orvando

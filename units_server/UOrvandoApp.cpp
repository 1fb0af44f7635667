#include "units_server/UOrvandoApp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>

#include "platform/com/Names.h"
#include "platform/com/ServerKit.h"
#include "platform/ui/UiService.h"
#include "units_server/UDataModule.h"
#include "units_server/UOrvando.h"

namespace orvando {

QString ShippedUnitsDatabase(const QString& buildTreeCopy) {
  const QString installed =
      QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/veltrano/MeasurementAccess.sqlite");
  return QFileInfo::exists(installed) ? installed : buildTreeCopy;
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
  // The data module outlives the table whose objects serve its model.
  TBDM dm;
  com::ObjectTable table(bus, serverName());
  // A lost bus ends every loop, a box's too: nothing could reach the program.
  QObject::connect(&table, &com::ObjectTable::busLost, qApp, [] { QCoreApplication::exit(0); });
  RegisterOrvandoClasses(table, dm);
  // The bus name says whether a copy serves this bus already.
  if (!table.publish() || !table.acquireName()) {
    if (switches.byAutomation()) {
      // Nobody could answer a box for a copy the bus started.
      std::fprintf(stderr, "Orvando: %s\n", kAlreadyRunning);
      return 1;
    }
    mxOneInstanceInstanceExists();
    return 0;
  }

  const OrvandoSettings settings = ReadOrvandoSettings();
  for (const QString& warning : settings.Warnings)
    std::fprintf(stderr, "Orvando: configOrvando.xml: %s\n", warning.toLocal8Bit().constData());
  dm.DataModuleCreate(settings);
  if (dm.State() != StateActive)
    std::fprintf(stderr, "Orvando: state %d: %s\n", dm.State(), dm.LastError().toLocal8Bit().constData());

  // A copy started for a client ends with the last object it made for one.
  QObject::connect(&table, &com::ObjectTable::lastReleased, &table, [&table, switches] {
    if (!switches.byAutomation()) return;
    table.stop();
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  });
  // A bus lost before its loss was watched sends no signal.
  if (!bus.isConnected()) return 0;
  return QCoreApplication::exec();
}

}  // namespace orvando

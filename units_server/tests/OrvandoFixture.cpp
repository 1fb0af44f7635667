#include "units_server/tests/OrvandoFixture.h"

#include "platform/com/Names.h"
#include "platform/dbalias/AliasStore.h"
#include "units_server/testing/OrvandoOnBus.h"

#include <QDBusConnectionInterface>

namespace orvandotest {

void OrvandoBus::SetUp() {
  ASSERT_TRUE(bus.ok()) << "dbus-daemon did not start";
  ASSERT_EQ(bus.run(ORVANDO_PROGRAM, {"/RegServer"}), 0);
  client = bus.connect("client");
  ASSERT_TRUE(client.isConnected());
}

void OrvandoBus::writeSettings(int measurement) { unitstest::WriteOrvandoSettings(bus, measurement); }

void OrvandoBus::defineAlias(const QString& alias, const QString& file) {
  dbalias::AliasStore(bus.settingsHome() + "/aliases.ini").define(alias, {"QSQLITE", file, {}, 0, {}, {}});
}

bool OrvandoBus::serverRuns() {
  return client.interface()->isServiceRegistered(com::busName("Orvando")).value();
}

bool OrvandoBus::waitServerGone() { return bus.waitForOwner(client, com::busName("Orvando"), false); }

QString OrvandoBus::unitNamed(const orvando::IOrvando& server, const QString& name) {
  const orvando::IMUnitCol units = server.MUnitCol();
  for (int i = 0; i < units.Count(); ++i)
    if (units.Item(i).Name() == name) return units.Item(i).ID();
  return {};
}

}  // namespace orvandotest

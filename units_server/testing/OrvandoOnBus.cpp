#include "units_server/testing/OrvandoOnBus.h"

#include "core/BORegistry.h"

namespace unitstest {

bool RegisterOrvando(comtest::PrivateBus& bus, int measurement) {
  if (bus.run(QString::fromUtf8(ORVANDO_PROGRAM), {QStringLiteral("/RegServer")}) != 0) return false;
  WriteOrvandoSettings(bus, measurement);
  return true;
}

void WriteOrvandoSettings(const comtest::PrivateBus& bus, int measurement) {
  core::TBORegistry settings;
  settings.LoadFromFile(bus.settingsHome() + QStringLiteral("/configOrvando.xml"));
  settings.OpenKey(QStringLiteral("\\aliases"), true);
  settings.WriteInteger(QStringLiteral("measurement"), measurement);
  settings.SaveToFile();
}

}  // namespace unitstest

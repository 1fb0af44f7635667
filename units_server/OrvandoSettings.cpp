#include "core/BORegistry.h"
#include "units_server/UDataModule.h"

namespace orvando {

OrvandoSettings ReadOrvandoSettings() {
  // The program's store; never saved, so missing values live in memory only.
  static core::TBORegistry store;
  static bool loaded = false;
  if (!loaded) {
    store.OpenFile("configOrvando.xml");
    loaded = true;
  }
  return ReadOrvandoSettings(store);
}

OrvandoSettings ReadOrvandoSettings(core::TBORegistry& store) {
  OrvandoSettings s;
  store.OpenKey("\\aliases", true);
  // A kind that cannot be read keeps its default, as a missing one does; the
  // server starts all the same (state -1: no such database).
  try {
    s.measurement = store.ReadInteger("measurement", true, 0);
  } catch (const core::EBOConvertError& e) {
    s.Warnings << QString("measurement: %1").arg(e.message());
  }
  s.UserName = store.ReadString("UserName", true, QString());
  s.Password = store.ReadString("Password", true, QString());
  return s;
}

}  // namespace orvando

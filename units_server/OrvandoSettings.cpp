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
  OrvandoSettings s;
  store.OpenKey("\\aliases", true);
  s.measurement = store.ReadInteger("measurement", true, 0);
  s.UserName = store.ReadString("UserName", true, QString());
  s.Password = store.ReadString("Password", true, QString());
  return s;
}

}  // namespace orvando

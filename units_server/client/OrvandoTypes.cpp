#include "units_server/client/OrvandoTypes.h"

#include <QDBusMetaType>

namespace orvando {

void registerOrvandoTypes() {
  static const bool done = [] {
    qDBusRegisterMetaType<ItemData>();
    qDBusRegisterMetaType<ItemDataList>();
    return true;
  }();
  (void)done;
}

}  // namespace orvando

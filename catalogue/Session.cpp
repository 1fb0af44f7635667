#include "catalogue/Session.h"

#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/persist/PersistenceMapper.h"

namespace catalogue {

Session SessionOf(bo::BusinessObject* object) {
  if (!object) return {};
  bo::ObjectSystem& system = object->system();
  // The mapper that reads the system's members is the one that stores it.
  return {&system, bo::PersistenceMapper::of(system), nullptr};
}

}  // namespace catalogue

#include "model/Install.h"

#include "model/MaterialClasses_classes.h"
#include "model/PersistenceInterfaces.h"

namespace model {

void Install() {
  RegisterBusinessClasses();
  RegisterPersistenceAdapters();
}

}  // namespace model

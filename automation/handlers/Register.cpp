// Every family of handlers into the action table.
#include "automation/handlers/Designation.h"
#include "automation/handlers/Handlers.h"
#include "automation/handlers/Search.h"

namespace automation {

void RegisterHandlers() {
  // The lambda runs while the static is first initialised, so later calls register nothing again.
  // If a registration throws, the static stays uninitialised and the next call starts over from
  // the first family.
  static const bool done = [] {
    handlers::RegisterServiceHandlers();
    handlers::RegisterObjectHandlers();
    handlers::RegisterEditingHandlers();
    handlers::RegisterObjectNewHandlers();
    handlers::RegisterPickerHandlers();
    handlers::RegisterPropertyHandlers();
    handlers::RegisterMeasurementHandlers();
    handlers::RegisterSearchHandlers();
    handlers::RegisterDesignationHandlers();
    return true;
  }();
  (void)done;
}

}  // namespace automation

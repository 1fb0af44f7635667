// Service requests.
#include "automation/Actions.h"
#include "automation/handlers/Handlers.h"
#include "core/Messages.h"

namespace automation::handlers {

void RegisterServiceHandlers() {
  // The queue of deferred messages is emptied without being shown.
  RegisterAction({"clearmessages"},
                 [](pellund::IBORequest&, pellund::IBOResponse&) { core::ClearDeferredMessages(); });
}

}  // namespace automation::handlers

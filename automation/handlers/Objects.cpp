// Object lists.
#include "automation/RequestCommon.h"
#include "automation/handlers/Handlers.h"
#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/Meta.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/pellund/Pellund.h"

namespace automation::handlers {

void RegisterObjectHandlers() {}

void AnswerGetObjects(const QString& classId, int options, pellund::IBOResponse& response) {
  bo::ObjectSystem& system = RequireCatalogue();
  const bo::ClassInfo* cls = system.model().findClass(classId);
  if (!cls) return;
  const QString text = cls->name + ".allInstances";
  // Stored objects come from the database when the system has one.
  auto* mapper = dynamic_cast<bo::PersistenceMapper*>(system.memberLoader());
  const bo::ocl::Element all =
      mapper ? bo::evaluateQuery(*mapper, text) : bo::ocl::evaluate(system, nullptr, text);
  for (bo::BusinessObject* object : all.objects)
    if (!object->isDeleted()) WriteObject(object, response, options);
}

}  // namespace automation::handlers

#pragma once
// Request handlers, one file per action family. Each family registers its
// action names in the action table.
#include <QString>

namespace bo {
class BusinessObject;
}
namespace pellund {
class IBOObjectCollection;
class IBOResponse;
}  // namespace pellund

namespace automation::handlers {

// Service requests: "clearmessages".
void RegisterServiceHandlers();
// Object lists.
void RegisterObjectHandlers();

// GetObjects of the provider, for a class id of ClassIdTable: one result
// object per object of the class, in the order the object system gives.
void AnswerGetObjects(const QString& classId, int options, pellund::IBOResponse& response);

// Writes a catalogue object as a result object into the target: class id,
// ObjectID and display name, with "Name" and "Description" of nameable
// objects.
void WriteObject(bo::BusinessObject* object, pellund::IBOObjectCollection& target, int options);

}  // namespace automation::handlers

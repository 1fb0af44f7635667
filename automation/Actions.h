#pragma once
// The action table: request names (lower case) to their handlers. Each
// family of handlers (automation/handlers/) registers its names at start
// (RegisterHandlers in handlers/Handlers.h);
// a name no handler registered goes to the shared dispatcher.
#include <QString>
#include <QStringList>
#include <functional>

namespace pellund {
class IBORequest;
class IBOResponse;
}  // namespace pellund

namespace automation {

// Answers into the response; expected failures are response errors.
using ActionHandler = std::function<void(pellund::IBORequest&, pellund::IBOResponse&)>;

// Registers a handler under names (compared in lower case); a later
// registration of a name replaces the earlier one.
void RegisterAction(const QStringList& names, ActionHandler handler);
void UnregisterAction(const QString& name);
// The handler of a lower-cased action name, or null.
const ActionHandler* FindAction(const QString& lowerName);

}  // namespace automation

/*
 * Supplies the program-wide window context, whose answers are fetched from the process's shared
 * services at each call, and builds a session from an object at hand.
 */
#include "catalogue/Session.h"

#include "catalogue/ClipBoard.h"
#include "catalogue/LegacyDispatcher.h"
#include "catalogue/UnitsPresentation.h"
#include "core/BORegistry.h"
#include "core/SharedServices.h"
#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/persist/PersistenceMapper.h"

#include <atomic>

namespace catalogue {

WindowContext::WindowContext() {
  static std::atomic<unsigned long long> made{0};
  // Counting up before the copy makes 1 the first serial, so 0 is never given out by the
  // constructor; the atomic keeps numbers distinct across threads.
  serial_ = ++made;
}

namespace {
class ProgramWindowContext final : public WindowContext {
 public:
  TBOClipBoard& clipBoard() const override { return GetClipBoard(); }
  core::TBORegistry& settings() const override { return core::GetConfigRegistry(); }
  TClientPropValuePresentation* units() const override { return PropValuePresentation(); }
  const QStringList& selectableClasses() const override { return core::SelectableClasses(); }
  TMaterialsLegacyDataDispatcher* legacyDispatcher() const override { return CurrentLegacyDispatcher(); }
};
}  // namespace

const WindowContext& ProgramContext() {
  static const ProgramWindowContext context;
  return context;
}

Session SessionOf(bo::BusinessObject* object) {
  // A default Session has a null system, so it is closed, yet its context is still the program's.
  if (!object) return {};
  bo::ObjectSystem& system = object->system();
  // The mapper that reads the system's members is the one that stores it.
  return {&system, bo::PersistenceMapper::of(system), nullptr};
}

}  // namespace catalogue

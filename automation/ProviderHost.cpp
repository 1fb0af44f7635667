/*
 * Holds the process's one host pointer and the defaults a host inherits: no external pick, and a
 * units server check that turns the exceptions of ReadyUnitsServer into false.
 */
#include "automation/ProviderHost.h"

#include "automation/RequestCommon.h"
#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/Meta.h"

namespace automation {
namespace {

ProviderHost*& currentHost() {
  static ProviderHost* host = nullptr;
  return host;
}

}  // namespace

ProviderHost* Host() { return currentHost(); }
void SetHost(ProviderHost* host) { currentHost() = host; }

QString MemberText(bo::BusinessObject* object, const char* member) {
  if (!object) return {};
  const bo::MemberInfo* m = object->classInfo().findMember(QString::fromLatin1(member));
  // A role found under this name gives the same empty text as an unknown member.
  if (!m || !m->isAttribute()) return {};
  return object->value(m->index).toString();
}

ProviderHost::~ProviderHost() {
  // Destroying a host that is not the registered one leaves the registration alone.
  if (Host() == this) SetHost(nullptr);
}

QString ProviderHost::SelectExternal(bool, int, const QString&, const std::function<bool()>&) { return {}; }

bool ProviderHost::UnitsServerReady() {
  try {
    ReadyUnitsServer();
    return true;
  } catch (const std::exception&) {
    // Missing, not ready, or gone from the bus while asked.
    return false;
  }
}

}  // namespace automation

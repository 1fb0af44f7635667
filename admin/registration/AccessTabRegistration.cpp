// Linked into every program that links the access administration's
// windows: puts the access tab's entry into the window opener. The entry
// name is included first, so it is initialised before the registration.
#include "admin/AccessTab.h"
#include "admin/AccessTabEntries.h"

namespace {
const bool registered = [] {
  admin::RegisterAccessTabEntries();
  return true;
}();
}  // namespace

#include "core/Install.h"

#include <QString>

#include "core/Trace.h"
#include "core/ValueTexts.h"

namespace core {

void Install() {
  static bool done = false;
  if (done) return;
  done = true;
  StartTrace();
  Trace(QStringLiteral("+initialization.MaterialClassesImplementation"));
  ValueWriter();
  Trace(QStringLiteral("-initialization.MaterialClassesImplementation"));
}

}  // namespace core

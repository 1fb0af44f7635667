/*
 * Tests an object against a class name looked up in its own system's model, subclasses included;
 * an unknown name gives false, just as a null object does.
 */
#include "main_window/panels/TreeSelection.h"

#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/ObjectSystem.h"

namespace mainwindow {

bool IsOf(const bo::BusinessObject* object, const QString& className) {
  if (!object) return false;
  const bo::ClassInfo* cls = object->system().model().findClass(className);
  return cls && object->classInfo().isA(*cls);
}

}  // namespace mainwindow

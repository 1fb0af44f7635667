#include "automation/ProviderHost.h"

#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/Meta.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/persist/OclQuery.h"

namespace automation {
namespace {

ProviderHost*& currentHost() {
  static ProviderHost* host = nullptr;
  return host;
}

}  // namespace

ProviderHost* Host() { return currentHost(); }
void SetHost(ProviderHost* host) { currentHost() = host; }

QString& SelectionResult() {
  static QString result;
  return result;
}

QString MemberText(bo::BusinessObject* object, const char* member) {
  if (!object) return {};
  const bo::MemberInfo* m = object->classInfo().findMember(QString::fromLatin1(member));
  if (!m || !m->isAttribute()) return {};
  return object->value(m->index).toString();
}

void ProviderHost::SelectExternal(bool, int, const QString&) { SelectionResult().clear(); }

bo::BusinessObject* ProviderHost::FindObjectByID(const QString& className, const QString& objectId) {
  bo::ObjectSystem* system = ObjectSystem();
  if (!system) return nullptr;
  // Only a class of the model enters the query text; the identifier is a
  // variable.
  const bo::ClassInfo* cls = system->model().findClass(className);
  if (!cls) return nullptr;
  const bool byKey = objectId.startsWith(QLatin1String("EK_"));
  const char* member = byKey ? "ExtKey" : "ObjectID";
  if (!cls->findMember(QString::fromLatin1(member))) return nullptr;
  bo::ocl::Variables vars;
  vars.set("varID", bo::ocl::Element::fromValue(byKey ? objectId.mid(3) : objectId));
  const QString text = QString("%1.allInstances->select(%2 = varID)").arg(cls->name, QLatin1String(member));
  const bo::ocl::Element found =
      Mapper() ? bo::evaluateQuery(*Mapper(), text, &vars) : bo::ocl::evaluate(*system, nullptr, text, &vars);
  return found.objects.empty() ? nullptr : found.objects.front();
}

int ProviderHost::ReadReference(const QString& text, bo::BusinessObject** object) {
  *object = nullptr;
  const int caret = text.indexOf('^');
  bool ok = false;
  const int tree = text.left(caret).toInt(&ok);
  if (caret <= 0 || !ok || tree < 0) return -1;
  const QString last = text.mid(text.lastIndexOf('^') + 1);
  const int colon = last.indexOf(':');
  if (colon <= 0) return -1;
  *object = FindObjectByID(last.left(colon), last.mid(colon + 1));
  return tree;
}

QString ProviderHost::GetObjectReference(bo::BusinessObject*) { return {}; }

}  // namespace automation

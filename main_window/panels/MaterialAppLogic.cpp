/*
 * Reads the panel's two texts and opens the substitute's editor, keeping no state between calls.
 * Description is looked up by name in the object's class information, so an object whose class has
 * no such member gives an empty text instead of an error.
 */
#include "main_window/panels/MaterialAppLogic.h"

#include <algorithm>

#include "core/Messages.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/ui/Commands.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/EditorsEntries.h"

namespace mainwindow {

QString MaterialAppLogic::DescriptionOf(bo::BusinessObject* o) {
  if (!o) return {};
  const bo::MemberInfo* m = o->classInfo().findMember(u"Description");
  if (!m) return {};
  const QVariant v = o->value(m->index);
  return v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
}

QString MaterialAppLogic::ConditionsText(bo::BusinessObject* substitution,
                                         const std::vector<bo::BusinessObject*>& listed) {
  // The pointer is only compared here and is followed only once found in the list, so a
  // substitution that has dropped out of it yields an empty text without being read.
  const bool shown = std::find(listed.begin(), listed.end(), substitution) != listed.end();
  return DescriptionOf(shown ? substitution : nullptr);
}

bool MaterialAppLogic::InformEnabled(bool listFocused, bo::BusinessObject* substitution) {
  return listFocused && substitution != nullptr;
}

void MaterialAppLogic::Inform(bo::BusinessObject* substitution) {
  if (!substitution) return;
  bo::BusinessObject* material =
      bo::ocl::evaluate(substitution->system(), substitution, u"substitutes").object;
  // A null result fails this cast just as another class does, so a substitution without a
  // substitute material opens nothing.
  if (auto* m = dynamic_cast<TMaterial*>(material)) {
    uikit::SuspendCommandRefresh suspended;
    uikit::windowOpener().call(editors::kEditMaterial, int(core::EditInfo), m, 0);
  }
}

}  // namespace mainwindow

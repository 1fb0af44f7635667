#include "codifier/Codification2Logic.h"

#include "catalogue/SavedObject.h"
#include "core/Messages.h"
#include "core/SharedServices.h"
#include "model/MaterialClasses_classes.h"
#include "platform/base/Error.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/CodifierEntries.h"
#include "window_entries/MainWindowEntries.h"

namespace codifier {

namespace {

template <class T>
std::vector<T*> objectsOf(const bo::ocl::Element& e) {
  std::vector<T*> out;
  if (e.kind == bo::ocl::Element::Kind::Object) out.push_back(static_cast<T*>(e.object));
  for (auto* o : e.objects) out.push_back(static_cast<T*>(o));
  return out;
}

}  // namespace

Codification2Logic::Codification2Logic(const catalogue::Session& session, bool selectionWaiting)
    : session_(session), waiting_(selectionWaiting) {}

std::vector<TCodificationGroup*> Codification2Logic::Roots() const {
  if (!session_.mapper) return {};
  return objectsOf<TCodificationGroup>(bo::evaluateQuery(
      *session_.mapper,
      byCode_ ? u"CodificationGroup.allInstances->select((partOf=nil)and(not hidden))->orderby(code)"
              : u"CodificationGroup.allInstances->select((partOf=nil)and(not hidden))->orderby(name)"));
}

std::vector<TCodificationGroup*> Codification2Logic::Children(TCodificationGroup* group) const {
  if (!group) return {};
  return objectsOf<TCodificationGroup>(bo::ocl::evaluate(
      group->system(), group, byCode_ ? u"members->orderby(code)" : u"members->orderby(name)"));
}

QString Codification2Logic::NodeText(TCodificationGroup* group) const {
  if (!group) return {};
  return byCode_ ? group->Get_Code() + QStringLiteral(" - ") + group->Get_Name()
                 : group->Get_Name() + QStringLiteral(" - ") + group->Get_Code();
}

void Codification2Logic::SetGroup(TCodificationGroup* group) {
  group_ = group;
  object_ = nullptr;
  objects_ = group ? objectsOf<TNameAbleObject>(bo::ocl::evaluate(
                         group->system(), group, u"objects->select(visibleFlat)->orderby(name)"))
                   : std::vector<TNameAbleObject*>{};
}

QString Codification2Logic::ObjectText(TNameAbleObject* object) {
  return object ? object->Get_Name() : QString();
}
QString Codification2Logic::CodeText(TNameAbleObject* object) {
  return object ? object->Get_CodificationCode() : QString();
}

QString Codification2Logic::Path() const {
  QStringList parts;
  for (auto* g = group_; g; g = g->Get_partOf()) parts.prepend(g->Get_Name());
  if (object_) parts.append(object_->Get_Name());
  return parts.join(QLatin1Char('\\'));
}

bool Codification2Logic::SelectEnabled() const {
  return waiting_ && object_ && core::IsSelectableClass(object_->classInfo().name);
}

QString Codification2Logic::Select() {
  if (!SelectEnabled()) return {};
  return catalogue::GetObjectReference(object_);
}

bool Codification2Logic::SelectionWaiting() {
  const auto waiting = uikit::windowOpener().get(mainwindow::kSelectionWaiting);
  return waiting && waiting();
}

bool Codification2Logic::HandOver(const QString& reference) {
  const auto take = uikit::windowOpener().get(mainwindow::kTakeSelection);
  return take && !reference.isEmpty() && take(reference);
}

bool Codification2Logic::ShowObject() const {
  if (!object_ || !session_.system) return false;
  const auto reference =
      catalogue::TSavedObject::CreateFromText(*session_.system, catalogue::GetObjectReference(object_));
  return uikit::windowOpener().call(mainwindow::kLocateObject, reference, true);
}

void Codification2Logic::Inform() const {
  if (!object_) return;
  try {
    uikit::windowOpener().call(kShowCodificationObjectInfo, static_cast<bo::BusinessObject*>(object_));
  } catch (const uikit::WindowNotAvailable& e) {
    core::ShowError(veltrano::UserMessage(e));
  }
}

}  // namespace codifier

/*
 * Keeps the state behind the code classifier window: the sort order, the current group with its
 * objects, and the current object. Choosing a group reloads the objects and drops the current
 * object; the path, the selection and the information window then work from that state. Other
 * windows are reached through functions registered with the window opener, so each such call copes
 * with a function that is not there.
 */
#include "codifier/Codification2Logic.h"

#include "catalogue/SavedObject.h"
#include "codifier/CodificationLogic.h"
#include "core/Messages.h"
#include "model/MaterialClasses_classes.h"
#include "platform/base/Error.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/CodifierEntries.h"
#include "window_entries/MainWindowEntries.h"

namespace codifier {

Codification2Logic::Codification2Logic(const catalogue::Session& session, bool selectionWaiting)
    : session_(session), waiting_(selectionWaiting) {}

std::vector<TCodificationGroup*> Codification2Logic::Roots() const {
  return CodificationRoots(session_, byCode_);
}

std::vector<TCodificationGroup*> Codification2Logic::Children(TCodificationGroup* group) const {
  return CodificationMembers(group, byCode_);
}

QString Codification2Logic::NodeText(TCodificationGroup* group) const {
  return CodificationNodeText(group, byCode_);
}

void Codification2Logic::SetGroup(TCodificationGroup* group) {
  group_ = group;
  // The old object belonged to the previous group's list; kept, it would still appear in Path()
  // and could be selected.
  object_ = nullptr;
  objects_ = group ? bo::ocl::objectsAs<TNameAbleObject>(bo::ocl::evaluate(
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
  // Walks upwards and prepends, so the root comes first: object X in group B under A gives A\B\X.
  for (auto* g = group_; g; g = g->Get_partOf()) parts.prepend(g->Get_Name());
  if (object_) parts.append(object_->Get_Name());
  return parts.join(QLatin1Char('\\'));
}

bool Codification2Logic::SelectEnabled() const {
  if (!waiting_ || !object_) return false;
  const QStringList& selectable = session_.context->selectableClasses();
  // An empty list accepts every class. Otherwise the object's own class name must be listed; a
  // listed base class does not admit its subclasses.
  return selectable.isEmpty() || selectable.contains(object_->classInfo().name);
}

QString Codification2Logic::Select() {
  if (!SelectEnabled()) return {};
  return catalogue::GetObjectReference(object_);
}

bool Codification2Logic::SelectionWaiting() {
  const auto waiting = uikit::windowOpener().get(mainwindow::kSelectionWaiting);
  // An unregistered function comes back empty and must not be called; it counts as nobody waiting.
  return waiting && waiting();
}

bool Codification2Logic::HandOver(const QString& reference) {
  const auto take = uikit::windowOpener().get(mainwindow::kTakeSelection);
  // The call stands last, so an empty reference never reaches the receiver.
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

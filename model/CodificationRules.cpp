// Codification flags and operations, and the rights of actions.
// These rules rest on services that are not part of the model; until they are
// written here the members keep their start value and the operations answer
// nothing.
#include "model/CodificationTopics.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ocl/Ocl.h"

void TCodificationAttributeItem::Derive_Hidden(bo::DerivedMember& /*member*/,
                                               bo::Subscriber& /*subscriber*/) {}
void TAdmAction::Derive_Enabled(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {}
bool TAdmUser::CanExecute(int /*Code*/) { return false; }
void TCodificationTemplateItem::Derive_Topic(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {}
void TCodificationAttribute::Derive_Hidden(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {}
void TCodificationAttribute::Derive_Grouping(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {}
void TCodificationAttribute::Derive_Details(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {}
TCodificationAttributeItem* TCodificationAttribute::GetHiddenItem() { return nullptr; }
// Bit 0 of the status marks the hidden group.
void TCodificationGroup::Derive_Hidden(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  subscriber.subscribeMember(this, kStatus);
  member.setValue((Get_Status() & 1) != 0);
}
void TCodificationGroup::Derive_templateGroup(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {
}
TCodificationGroup* TCodificationGroup::GetTemplateGroup() { return nullptr; }
TIDAbleObject* TCodificationTopic::GetCodificationObject(TIDAbleObject* /*Obj*/, QString& /*Expression*/) {
  return nullptr;
}
QString TCodificationTopic::GetText(int Action) { return model::GetTopicText(Action, Get_Topic()); }
TCodificationAttribute* TCodificationTopic::GetGroupingAttribute() { return nullptr; }

namespace model {

QString GetTopicText(int action, int topic) {
  static const char* const kTexts[6][3] = {
      {"Материал", "Профиль", "Типоразмер"},
      {"Код марки материала", "Код профиля", nullptr},
      {"Таблица кодификации, определяющая код материала", "Таблица кодификации, определяющая код профиля",
       nullptr},
      {"Материал", "Профиль", nullptr},
      {"Коды марок материалов", "Коды профилей", nullptr},
      {"Материал", "Профиль", "Типоразмер"},
  };
  if (action < 0 || action > 5 || topic < 0 || topic > 2 || !kTexts[action][topic]) return QString();
  return QString::fromUtf8(kTexts[action][topic]);
}

TCodificationGroup* GetHiddenCodificationGroup(bo::ObjectSystem& system) {
  const bo::ocl::Element e =
      bo::ocl::evaluate(system, nullptr, u"CodificationGroup.allInstances->select(hidden)->first");
  if (e.kind == bo::ocl::Element::Kind::Object) return static_cast<TCodificationGroup*>(e.object);
  auto* g = system.create<TCodificationGroup>();
  g->Set_Status(1);
  return g;
}

}  // namespace model

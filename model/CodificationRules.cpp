// Codification flags and operations, and the rights of actions.
// These rules rest on services that are not part of the model; until they are
// written here the members keep their start value and the operations answer
// nothing.
#include "model/MaterialClasses_classes.h"

void TCodificationAttributeItem::Derive_Hidden(bo::DerivedMember& /*member*/,
                                               bo::Subscriber& /*subscriber*/) {}
void TAdmAction::Derive_Enabled(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {}
bool TAdmUser::CanExecute(int /*Code*/) { return false; }
void TCodificationTemplateItem::Derive_Topic(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {}
void TCodificationAttribute::Derive_Hidden(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {}
void TCodificationAttribute::Derive_Grouping(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {}
void TCodificationAttribute::Derive_Details(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {}
TCodificationAttributeItem* TCodificationAttribute::GetHiddenItem() { return nullptr; }
void TCodificationGroup::Derive_Hidden(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {}
void TCodificationGroup::Derive_templateGroup(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {
}
TCodificationGroup* TCodificationGroup::GetTemplateGroup() { return nullptr; }
TIDAbleObject* TCodificationTopic::GetCodificationObject(TIDAbleObject* /*Obj*/, QString& /*Expression*/) {
  return nullptr;
}
QString TCodificationTopic::GetText(int /*Action*/) { return QString(); }
TCodificationAttribute* TCodificationTopic::GetGroupingAttribute() { return nullptr; }

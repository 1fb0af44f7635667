// Display names, paths and code texts.
// These rules rest on services that are not part of the model; until they are
// written here the members keep their start value and the operations answer
// nothing.
#include "model/MaterialClasses_classes.h"

void TFieldDef::Derive_DisplayName(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {}
void TAdmLeaf::Derive_QName(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {}
void TAdmNode::Derive_QName(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {}
void TIDAbleObject::Derive_DisplayName(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {}
void TCodificationTemplateItem::Derive_DisplayName(bo::DerivedMember& /*member*/,
                                                   bo::Subscriber& /*subscriber*/) {}
void TClassificationLeaf::Derive_Path(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {}
void TClassificationNode::Derive_Path(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {}
void TClassificationNode::Derive_Level(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {}
void TCodificationAttribute::Derive_FullName(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {}
void TCodificationGroup::Derive_FullCode(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {}
void TCodificationGroup::Derive_FullName(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {}
void TNameAbleObject::Derive_CodificationCode(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {
}
void TNameAbleObject::Derive_PersistentCodificationCode(bo::DerivedMember& /*member*/,
                                                        bo::Subscriber& /*subscriber*/) {}
void TNameAbleObject::Derive_DisplayName(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {}
void TGOST::Derive_DisplayName(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {}
void TSortament::Derive_DisplayName(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {}
void TAbsTreeElement::Derive_Path(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {}
void TSortamentEx::Derive_DisplayName(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {}

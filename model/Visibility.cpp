// Visibility of category objects and the category members read by the access windows.
// These rules rest on services that are not part of the model; until they are
// written here the members keep their start value and the operations answer
// nothing.
#include "model/MaterialClasses_classes.h"

void TCategoryObject::Derive_Visible(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {}
void TCategoryObject::Derive_AbilityVisible(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {}
void TCategoryObject::Derive_coDisplayName(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {}
void TCategoryObject::Derive_VisibleM(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {}
void TCategoryObject::Derive_VisibleP(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {}
void TCategoryObject::Derive_VisibleS(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {}
void TCategoryObject::Derive_VisibleDM(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {}
void TCategoryObject::Derive_VisibleDP(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {}
void TCategoryObject::Derive_VisibleDS(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {}
void TCategoryObject::Derive_VisibleDT(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {}
void TCategoryObject::Derive_VisibleFlat(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {}
void TCategoryObject::Derive_activeUser(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {}
QChar TCategoryObject::CategorySybmol(TAdmCategory* /*Category*/) { return QChar(); }
int TCategoryObject::MemberCount(TAdmCategory* /*Category*/) { return 0; }
int TCategoryObject::TransparentMemberCount(TAdmCategory* /*Category*/) { return 0; }
int TCategoryObject::AssignedMemberCount(TAdmCategory* /*Category*/) { return 0; }
void TAdmCategory::Derive_AssignedToCurrentUser(bo::DerivedMember& /*member*/,
                                                bo::Subscriber& /*subscriber*/) {}
void TSortamentMaterial::Derive_coDisplayName(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {
}

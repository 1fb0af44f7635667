// Sortament instances, typo-size keys and hidden parameters.
// These rules rest on services that are not part of the model; until they are
// written here the members keep their start value and the operations answer
// nothing.
#include "model/MaterialClasses_classes.h"

void TTypoSizeValue::Derive_DerivedItemKey(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {}
void TTypoSizeValue::ReverseDerive_DerivedItemKey(bo::DerivedMember& /*member*/) {}
QString TIDAbleObject::GetHiddenParam(const QString& /*Name*/, const QString& /*Default*/) {
  return QString();
}
void TIDAbleObject::SetHiddenParam(const QString& /*Name*/, const QString& /*Value*/) {}
void TSortament::Derive_CodeSize(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {}
void TSortament::ReverseDerive_CodeSize(bo::DerivedMember& /*member*/) {}
void TSortamentEx::Derive_DerivedHC(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {}
void TSortamentEx::Derive_VisibleForCurrentUser(bo::DerivedMember& /*member*/,
                                                bo::Subscriber& /*subscriber*/) {}

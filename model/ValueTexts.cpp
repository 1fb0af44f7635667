// Numbers in display units and value texts of property values and external properties.
// These rules rest on services that are not part of the model; until they are
// written here the members keep their start value and the operations answer
// nothing.
#include "model/MaterialClasses_classes.h"

void TPropValueNumeric::Derive_DU_Min(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {}
void TPropValueNumeric::Derive_DU_Max(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {}
void TPropValueNumeric::Derive_DU_Origin(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {}
void TPropValueNumeric::Derive_Format(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {}
void TPropValueNumeric::Derive_MUnitDesignation(bo::DerivedMember& /*member*/,
                                                bo::Subscriber& /*subscriber*/) {}
void TPropValueNumeric::Derive_MUnitID(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {}
void TExternalProp::Derive_NumberCurrent(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {}
void TExternalProp::Derive_Display(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {}
void TExternalProp::Derive_PropType(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {}
void TExternalPropDef::Derive_MUnitDesignation(bo::DerivedMember& /*member*/,
                                               bo::Subscriber& /*subscriber*/) {}
void TPropValue::Derive_Format(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {}
void TPropDefAbs::Derive_xUnit(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {}
void TPropDefAbs::ReverseDerive_xUnit(bo::DerivedMember& /*member*/) {}

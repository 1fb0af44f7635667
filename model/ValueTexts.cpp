// Numbers in display units and value texts of property values and external
// properties. Conversions and unit texts come from the units client through
// the units entries of model::modelServices(); without them values show in
// the basic unit.
#include <QLocale>

#include "core/Messages.h"
#include "core/ValueTexts.h"
#include "model/MaterialClasses_classes.h"
#include "model/ModelServices.h"

namespace {

// The unit key of a numeric value, subscribing to the members it reads and
// to the unit signal (xUnit of the value's definition).
QString unitKey(TPropValueNumeric* value, bo::Subscriber& s) {
  if (auto* size = dynamic_cast<TDefinedSizeValue*>(value)) {
    s.subscribeMember(size, TDefinedSizeValue::kdefinedSizeDef);
    TDefinedSizeDef* def = size->Get_definedSizeDef();
    if (!def) return {};
    s.subscribeMember(def, TPropDefAbs::kxUnit);
    TMEntityReference* entity = def->Get_mEntityReference();
    return entity ? entity->Get_ObjectID() : QString();
  }
  if (auto* pv = dynamic_cast<TPropValue*>(value)) {
    s.subscribeMember(pv, TPropValue::kproperties);
    TProperties* link = pv->Get_properties();
    if (!link) return {};
    s.subscribeMember(link, TProperties::kpropDef);
    TPropDef* def = link->Get_propDef();
    if (!def) return {};
    s.subscribeMember(def, TPropDefAbs::kxUnit);
    return def->Get_ObjectID();
  }
  return {};
}

double toDisplay(const QString& key, double value) {
  if (!key.isEmpty()) model::modelServices().convertValue(key, 1, value);
  return value;
}

// A unit text of a key from one of the entries; empty without a key.
QString unitText(const model::ServiceList<const QString&, QString&>& entry, const QString& key) {
  QString text;
  if (!key.isEmpty()) entry(key, text);
  return text;
}

QString numericFormat(TPropValueNumeric* v, bo::Subscriber& s) {
  const QString key = unitKey(v, s);
  for (int m : {TPropValueNumeric::kBU_Origin, TPropValueNumeric::kBU_Min, TPropValueNumeric::kBU_Max,
                TPropValueNumeric::kFormatType})
    s.subscribeMember(v, m);
  const core::TValueParser& writer = core::ValueWriter();
  switch (v->Get_FormatType()) {
    case 1:
      return writer.FormatValueText({}, {}, toDisplay(key, v->Get_BU_Origin()));
    case 2:
      return writer.FormatRange({}, {}, toDisplay(key, v->Get_BU_Min()), toDisplay(key, v->Get_BU_Max()));
    case 3:
      return writer.FormatTolerance({}, {}, toDisplay(key, v->Get_BU_Origin()),
                                    toDisplay(key, v->Get_BU_Min()), toDisplay(key, v->Get_BU_Max()));
    default:
      return {};
  }
}

}  // namespace

void TPropValueNumeric::Derive_DU_Min(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  const QString key = unitKey(this, subscriber);
  subscriber.subscribeMember(this, kBU_Min);
  member.setValue(toDisplay(key, Get_BU_Min()));
}

void TPropValueNumeric::Derive_DU_Max(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  const QString key = unitKey(this, subscriber);
  subscriber.subscribeMember(this, kBU_Max);
  member.setValue(toDisplay(key, Get_BU_Max()));
}

void TPropValueNumeric::Derive_DU_Origin(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  const QString key = unitKey(this, subscriber);
  subscriber.subscribeMember(this, kBU_Origin);
  member.setValue(toDisplay(key, Get_BU_Origin()));
}

void TPropValueNumeric::Derive_Format(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  member.setValue(numericFormat(this, subscriber));
}

void TPropValueNumeric::Derive_MUnitDesignation(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  member.setValue(unitText(model::modelServices().unitDesignationOfKey, unitKey(this, subscriber)));
}

void TPropValueNumeric::Derive_MUnitID(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  member.setValue(unitText(model::modelServices().unitIDOfKey, unitKey(this, subscriber)));
}

void TPropValue::Derive_Format(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  const QString numeric = numericFormat(this, subscriber);
  subscriber.subscribeMember(this, kTextValue);
  subscriber.subscribeMember(this, kenumItem);
  TPropDefEnumItem* item = Get_enumItem();
  if (item) subscriber.subscribeMember(item, TOrderedItem::kItemValue);
  switch (Get_FormatType()) {
    case 1:
    case 2:
    case 3:
      member.setValue(numeric);
      break;
    case 4:
      member.setValue(Get_TextValue());
      break;
    case 5:
      member.setValue(item ? item->Get_ItemValue() : QString());
      break;
    case 6:
      // The basic-unit number: a yes/no value has no unit.
      member.setValue(core::Msg(Get_BU_Origin() != 0 ? core::rs::Yes : core::rs::No));
      break;
    default:
      member.setValue(QString());
  }
}

// A change signal only: holds the value last written.
void TPropDefAbs::Derive_xUnit(bo::DerivedMember& /*member*/, bo::Subscriber& /*subscriber*/) {}

void TPropDefAbs::ReverseDerive_xUnit(bo::DerivedMember& /*member*/) {
  // The definition's entity may have changed: the client resolves it anew.
  model::modelServices().definitionTouched(Get_ObjectID());
}

void TExternalPropDef::Derive_MUnitDesignation(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  subscriber.subscribeMember(this, kMUnitCurrent);
  subscriber.subscribeMember(this, kMUnitOriginal);
  QString text;
  model::modelServices().unitDesignation(Get_MUnitCurrent(), text);
  member.setValue(text);
}

void TExternalProp::Derive_NumberCurrent(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  subscriber.subscribeMember(this, kNumberOriginal);
  subscriber.subscribeMember(this, kexternalPropDef);
  const double number = Get_NumberOriginal();
  TExternalPropDef* def = Get_externalPropDef();
  if (!def) {
    member.setValue(number);
    return;
  }
  subscriber.subscribeMember(def, TExternalPropDef::kMUnitCurrent);
  double value = number;
  model::modelServices().convertUnitToUnit(def->Get_MUnitOriginal(), def->Get_MUnitCurrent(), value);
  member.setValue(value);
}

void TExternalProp::Derive_Display(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  subscriber.subscribeMember(this, kValue);
  subscriber.subscribeMember(this, kNumberCurrent);
  subscriber.subscribeMember(this, kenumValue);
  switch (Get_PropType()) {
    case 3:
      member.setValue(core::Msg(Get_Value() == QLatin1String("0") ? core::rs::No : core::rs::Yes));
      break;
    case 0: {
      // The general text in the system's decimal separator, never grouped:
      // "6,000" would read back as six.
      QLocale locale = QLocale::system();
      locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
      member.setValue(locale.toString(Get_NumberCurrent(), 'g', 15));
      break;
    }
    case 1: {
      QString text;
      try {
        if (TExternalEnum* e = Get_enumValue()) text = e->Get_Value();
      } catch (const veltrano::Error&) {
        text.clear();
      }
      member.setValue(text);
      break;
    }
    default:
      member.setValue(Get_Value());
  }
}

void TExternalProp::Derive_PropType(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  subscriber.subscribeMember(this, kexternalPropDef);
  TExternalPropDef* def = Get_externalPropDef();
  if (def) subscriber.subscribeMember(def, TExternalPropDef::kPropType);
  member.setValue(def ? def->Get_PropType() : 0);
}

// Numbers in display units and value texts of property values and external
// properties. Conversions and unit texts come from the units client through
// the units entries of model::modelServices(); without them values show in
// the basic unit. The property values' derivations are shared with the
// plug-in's model (model/hooks).
#include <QLocale>

#include "core/Messages.h"
#include "core/ValueTexts.h"
#include "model/MaterialClasses_classes.h"
#include "model/ModelServices.h"
#include "model/hooks/SharedHooks.h"

namespace {

// The catalogue model's classes and services for the shared derivations.
struct Catalogue : modelhooks::ValueClasses<TPropValueNumeric, TPropValue, TDefinedSizeValue, TPropDefAbs,
                                            TProperties, TOrderedItem> {
  static double toDisplay(const QString& key, double value) {
    model::modelServices().convertValue(key, 1, value);
    return value;
  }
  static QString unitDesignation(const QString& key) {
    return text(model::modelServices().unitDesignationOfKey, key);
  }
  static QString unitID(const QString& key) { return text(model::modelServices().unitIDOfKey, key); }
  static QString numbers(int type, double origin, double min, double max) {
    const core::TValueParser& writer = core::ValueWriter();
    if (type == 1) return writer.FormatValueText({}, {}, origin);
    if (type == 2) return writer.FormatRange({}, {}, min, max);
    return writer.FormatTolerance({}, {}, origin, min, max);
  }
  static QString yesNo(bool yes) { return core::Msg(yes ? core::rs::Yes : core::rs::No); }

 private:
  static QString text(const model::ServiceList<const QString&, QString&>& entry, const QString& key) {
    QString text;
    entry(key, text);
    return text;
  }
};

}  // namespace

MODELHOOKS_DEFINE_VALUE_DERIVATIONS(Catalogue)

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

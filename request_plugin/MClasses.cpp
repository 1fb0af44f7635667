// Hooks and derivations of the plug-in's model. The model only reads the
// catalogue: it has creation hooks but no deletion hooks. What it shares
// with the catalogue's model is compiled from model/hooks.
#include "request_plugin/MClasses.h"

#include <QUuid>
#include <cmath>
#include <mutex>

#include "core/ValueTexts.h"
#include "model/hooks/SharedHooks.h"

namespace brellin {

// The entries start unset. Code in this file tests each one before calling it, so the model also
// works before anyone has filled them in.
ModelServices& modelServices() {
  static ModelServices services;
  return services;
}

const bo::ModelInfo& Model() {
  static std::once_flag once;
  // Concurrent first callers wait here until the registration is done. If it throws, the flag
  // stays unset and the next call registers again.
  std::call_once(once, [] { RegisterBrellinClasses(); });
  return BrellinClasses_model();
}

// Id128 writes the digits without braces or hyphens but in lower case, hence toUpper. The
// identifier is 33 characters long.
QString NewObjectID() { return QLatin1Char('V') + QUuid::createUuid().toString(QUuid::Id128).toUpper(); }

const QString kSortMarker = modelhooks::SortMarker();

namespace {

// Above it numbers are written with an exponent, as the catalogue does.
constexpr double kExponentThreshold = 1000000.0;

// The plug-in model's classes and services for the shared derivations. It
// writes no text for a yes/no value.
struct Plugin : modelhooks::ValueClasses<TPropValueNumeric, TPropValue, TDefinedSizeValue, TPropDefAbs,
                                         TProperties, TOrderedItem> {
  static double toDisplay(const QString& key, double value) {
    const auto& convert = modelServices().toDisplay;
    return convert ? convert(key, value) : value;
  }
  static QString unitDesignation(const QString& key) { return text(modelServices().unitDesignation, key); }
  static QString unitID(const QString& key) { return text(modelServices().unitID, key); }
  // Type 1 is a single number and type 2 a range, such as "1,5 .. 3". Any other type is a nominal
  // with its deviations, which are computed from the limits: origin 10, min 9.5 and max 10.25 give
  // "10<-0,5 +0,25>".
  static QString numbers(int type, double origin, double min, double max) {
    if (type == 1) return FormatNumber(origin);
    if (type == 2) return FormatNumber(min) + QStringLiteral(" .. ") + FormatNumber(max);
    return FormatNumber(origin) + QLatin1Char('<') + FormatDeviation(min - origin) + QLatin1Char(' ') +
           FormatDeviation(max - origin) + QLatin1Char('>');
  }
  static QString yesNo(bool) { return {}; }

 private:
  static QString text(const std::function<QString(const QString&)>& entry, const QString& key) {
    return entry ? entry(key) : QString();
  }
};

}  // namespace

// The text is built with "." throughout and the wanted decimal sign is put in at the very end, so
// the trimming steps need to know only one separator.
QString NumberText(double value, QChar decimal) {
  const double magnitude = qAbs(value);
  // Strictly above the threshold: 1000000 itself is still written in fixed form.
  if (magnitude > kExponentThreshold) return core::FormatNumber(decimal, kExponentThreshold, value);
  QString text;
  if (magnitude != 0 && magnitude < 0.00001) {
    text = QString::number(value, 'g', 15);
  } else {
    // Fixed form with 15 significant digits, trailing zeros cut.
    const int integerDigits = magnitude == 0 ? 1 : int(std::floor(std::log10(magnitude))) + 1;
    // Digits before the point are taken off the 15. 1234.5 has 4, so 11 decimals are written and
    // then cut back to "1234.5". For 0.002 the count is -2, which gives 17 decimals and keeps its
    // significant digits.
    text = QString::number(value, 'f', qMax(0, 15 - integerDigits));
    if (text.contains(QLatin1Char('.'))) {
      while (text.endsWith(QLatin1Char('0'))) text.chop(1);
      // The loop above stops at the point, so a whole number such as "10." still has it to lose.
      if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    }
    // A negative zero would otherwise keep its sign.
    if (text == QLatin1String("-0")) text = QStringLiteral("0");
  }
  return text.replace(QLatin1Char('.'), decimal);
}

QString SignedNumberText(double value, QChar decimal) {
  // Covers negative zero too. For a negative number NumberText supplies the minus itself, so 0.25
  // becomes "+0,25" and -0.5 becomes "-0,5" with a decimal comma.
  if (value == 0) return QStringLiteral("0");
  return (value > 0 ? QStringLiteral("+") : QString()) + NumberText(value, decimal);
}

// ---- creation

void TIDAbleObject::CompleteCreate() {
  // Each creation hook runs its base's hook first, so an object already has its identifier and
  // version when the shared hooks of the derived classes see it.
  TBusinessClassesRoot::CompleteCreate();
  Set_ObjectID(NewObjectID());
  Set_VersionID(QStringLiteral("v1.0"));
}

void TNameAbleObject::CompleteCreate() {
  TIDAbleObject::CompleteCreate();
  modelhooks::NewNamed(this);
}

MODELHOOKS_DEFINE_CREATION_HOOKS()

void TPropDef::CompleteCreate() {
  TPropDefAbs::CompleteCreate();
  modelhooks::NewDefinition(this);
}

void TSortamentEx::CompleteCreate() {
  TPropHavingObject::CompleteCreate();
  modelhooks::NewInstance(this);
}

void TDesignationPattern::CompleteCreate() {
  TNameAbleObject::CompleteCreate();
  modelhooks::NewPatternRoot<TFieldDef>(this);
}

void TFieldDef::CompleteCreate() {
  TNameAbleObject::CompleteCreate();
  modelhooks::NewField(this);
  // Set last, so the class identifier stands as the name whatever the hooks before it put there.
  Set_Name(Get_ClassID());
}

void TDefinedSizeValue::CompleteCreate() { TPropValueNumeric::CompleteCreate(); }

// ---- display names and paths

MODELHOOKS_DEFINE_NAME_DERIVATIONS()

void TSortamentEx::Derive_DisplayName(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  // Subscribing to the sources is what makes the name be derived again when one of them changes;
  // the value set below would otherwise go stale.
  modelhooks::SubscribeDesignationSources(this, subscriber);
  const auto& designation = modelServices().designation;
  member.setValue(designation ? designation(this) : Get_Name());
}

// ---- typo-sizes and units

void TTypoSizeValue::Derive_DerivedItemKey(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  // The key depends on ItemValue alone, so a change of that member is the only thing that makes it
  // be derived again.
  subscriber.subscribeMember(this, kItemValue);
  member.setValue(core::MakeTypoSizeKey(Get_ItemValue()));
}

// Empty on purpose of the derivation's direction: a key assigned from outside is not carried back
// into ItemValue.
void TTypoSizeValue::ReverseDerive_DerivedItemKey(bo::DerivedMember&) {}

// A change signal only.
void TPropDefAbs::Derive_xUnit(bo::DerivedMember&, bo::Subscriber&) {}
void TPropDefAbs::ReverseDerive_xUnit(bo::DerivedMember&) {}

// The shared derivations are instantiated with Plugin, which gives them this model's classes, its
// number texts and its unit services.
MODELHOOKS_DEFINE_VALUE_DERIVATIONS(Plugin)

}  // namespace brellin

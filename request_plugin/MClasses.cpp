// Hooks and derivations of the plug-in's model. The model only reads the
// catalogue: it has creation hooks but no deletion hooks.
#include "request_plugin/MClasses.h"

#include <QUuid>
#include <cmath>
#include <mutex>

#include "core/ValueTexts.h"

namespace brellin {

ModelServices& modelServices() {
  static ModelServices services;
  return services;
}

const bo::ModelInfo& Model() {
  static std::once_flag once;
  std::call_once(once, [] { RegisterBrellinClasses(); });
  return BrellinClasses_model();
}

QString NewObjectID() { return QLatin1Char('V') + QUuid::createUuid().toString(QUuid::Id128).toUpper(); }

const QString kSortMarker = QStringLiteral("яяяяяяяяяя");

namespace {

// Above it numbers are written with an exponent, as the catalogue does.
constexpr double kExponentThreshold = 1000000.0;

// A broken parent chain in the data must not hang a reader.
constexpr int kMaxDepth = 10000;

// The unit key of a numeric value, subscribing to what it reads and to the
// unit signal (xUnit of the definition).
QString unitKey(TPropValueNumeric* value, bo::Subscriber& s) {
  if (auto* size = dynamic_cast<TDefinedSizeValue*>(value)) {
    s.subscribeMember(size, TDefinedSizeValue::kdefinedSizeDef);
    TDefinedSizeDef* def = size->Get_definedSizeDef();
    if (!def) return {};
    s.subscribeMember(def, TPropDefAbs::kxUnit);
    s.subscribeMember(def, TPropDefAbs::kmEntityReference);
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
  const auto& convert = modelServices().toDisplay;
  return key.isEmpty() || !convert ? value : convert(key, value);
}

QString numericFormat(TPropValueNumeric* v, bo::Subscriber& s) {
  const QString key = unitKey(v, s);
  for (int m : {TPropValueNumeric::kBU_Origin, TPropValueNumeric::kBU_Min, TPropValueNumeric::kBU_Max,
                TPropValueNumeric::kFormatType})
    s.subscribeMember(v, m);
  const double origin = toDisplay(key, v->Get_BU_Origin());
  const double min = toDisplay(key, v->Get_BU_Min());
  const double max = toDisplay(key, v->Get_BU_Max());
  switch (v->Get_FormatType()) {
    case 1:
      return FormatNumber(origin);
    case 2:
      return FormatNumber(min) + QStringLiteral(" .. ") + FormatNumber(max);
    case 3:
      return FormatNumber(origin) + QLatin1Char('<') + FormatDeviation(min - origin) + QLatin1Char(' ') +
             FormatDeviation(max - origin) + QLatin1Char('>');
    default:
      return {};
  }
}

}  // namespace

QString NumberText(double value, QChar decimal) {
  const double magnitude = qAbs(value);
  if (magnitude > kExponentThreshold) return core::FormatNumber(decimal, kExponentThreshold, value);
  QString text;
  if (magnitude != 0 && magnitude < 0.00001) {
    text = QString::number(value, 'g', 15);
  } else {
    // Fixed form with 15 significant digits, trailing zeros cut.
    const int integerDigits = magnitude == 0 ? 1 : int(std::floor(std::log10(magnitude))) + 1;
    text = QString::number(value, 'f', qMax(0, 15 - integerDigits));
    if (text.contains(QLatin1Char('.'))) {
      while (text.endsWith(QLatin1Char('0'))) text.chop(1);
      if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    }
    if (text == QLatin1String("-0")) text = QStringLiteral("0");
  }
  return text.replace(QLatin1Char('.'), decimal);
}

QString SignedNumberText(double value, QChar decimal) {
  if (value == 0) return QStringLiteral("0");
  return (value > 0 ? QStringLiteral("+") : QString()) + NumberText(value, decimal);
}

// ---- creation

void TIDAbleObject::CompleteCreate() {
  TBusinessClassesRoot::CompleteCreate();
  Set_ObjectID(NewObjectID());
  Set_VersionID(QStringLiteral("v1.0"));
}

void TNameAbleObject::CompleteCreate() {
  TIDAbleObject::CompleteCreate();
  Set_Name(QString());
  Set_Description(QByteArray());
}

void TPropDefAbs::CompleteCreate() { TAbsTreeLeaf::CompleteCreate(); }

void TPropDef::CompleteCreate() {
  TPropDefAbs::CompleteCreate();
  Set_PropType(0);
  Set_Status(1);
}

void TDefinedSizeDef::CompleteCreate() {
  TPropDefAbs::CompleteCreate();
  Set_PropType(0);
  Set_Status(1);
}

void TPropDefGroup::CompleteCreate() {
  TAbsTreeNode::CompleteCreate();
  Set_Status(0);
}

void TSortament::CompleteCreate() { TNameAbleObject::CompleteCreate(); }

void TSortamentEx::CompleteCreate() {
  TPropHavingObject::CompleteCreate();
  Set_Status(0);
  Set_Code(QString());
}

void TGOST_TU::CompleteCreate() {
  TGOST::CompleteCreate();
  auto* pattern = system().create<TDesignationPattern>();
  Set_designationPattern(pattern);
  pattern->Set_gost_TU(this);
}

void TDesignationPattern::CompleteCreate() {
  TNameAbleObject::CompleteCreate();
  auto* field = system().create<TFieldDef>();
  Get_fieldDef().Add(field);
  field->Set_FieldType(3);
  field->Set_Alignment(0);
  field->Set_basedOn(nullptr);
}

void TFieldDef::CompleteCreate() {
  TNameAbleObject::CompleteCreate();
  Set_Expression(QString());
  Set_FieldType(3);
  Set_Alignment(1);
  Set_GroupIndex(0);
  Set_Name(Get_ClassID());
  Set_Status(0);
}

void TPropValueNumeric::CompleteCreate() {
  TBusinessClassesRoot::CompleteCreate();
  Set_FormatType(1);
}

void TPropValue::CompleteCreate() {
  TPropValueNumeric::CompleteCreate();
  Set_BU_Origin(0);
  Set_BU_Min(0);
  Set_BU_Max(0);
}

void TDefinedSizeValue::CompleteCreate() { TPropValueNumeric::CompleteCreate(); }

// ---- display names and paths

void TNameAbleObject::Derive_DisplayName(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  subscriber.subscribeMember(this, kName);
  member.setValue(Get_Name());
}

void TGOST::Derive_DisplayName(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  subscriber.subscribeMember(this, kName);
  member.setValue(Get_Name().remove(kSortMarker, Qt::CaseInsensitive));
}

void TSortamentEx::Derive_DisplayName(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  for (const char16_t* path :
       {u"name", u"typoSizeValue.itemValue", u"sortamentMaterial.gost_TU.name",
        u"sortamentMaterial.sortament.name", u"sortamentMaterial.sortament.gost_SORT.name",
        u"sortamentMaterial.sortament.shape.name", u"sortamentMaterial.material.name",
        u"sortamentMaterial.material.gost_Mat.name", u"propDefProperties.propValue"})
    subscriber.subscribeExpression(this, QStringView(path));
  const auto& designation = modelServices().designation;
  member.setValue(designation ? designation(this) : Get_Name());
}

void TFieldDef::Derive_DisplayName(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  subscriber.subscribeMember(this, kFieldType);
  static const char* const kTypes[] = {"Атрибут", "Свойство", "Спец.символ", "Текст"};
  const int type = Get_FieldType();
  member.setValue(type >= 0 && type < 4 ? QString::fromUtf8(kTypes[type]) : QString());
}

void TAbsTreeElement::Derive_Path(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  QStringList parts;
  TAbsTreeElement* e = this;
  for (int depth = 0; e && depth < kMaxDepth; ++depth) {
    subscriber.subscribeMember(e, kDisplayName);
    subscriber.subscribeMember(e, kpartOf);
    parts.prepend(e->Get_DisplayName());
    e = e->Get_partOf();
  }
  member.setValue(parts.join(QLatin1Char('\\')));
}

// ---- typo-sizes and units

void TTypoSizeValue::Derive_DerivedItemKey(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  subscriber.subscribeMember(this, kItemValue);
  member.setValue(core::MakeTypoSizeKey(Get_ItemValue()));
}

void TTypoSizeValue::ReverseDerive_DerivedItemKey(bo::DerivedMember&) {}

// A change signal only.
void TPropDefAbs::Derive_xUnit(bo::DerivedMember&, bo::Subscriber&) {}
void TPropDefAbs::ReverseDerive_xUnit(bo::DerivedMember&) {}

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
  const QString key = unitKey(this, subscriber);
  const auto& text = modelServices().unitDesignation;
  member.setValue(key.isEmpty() || !text ? QString() : text(key));
}

void TPropValueNumeric::Derive_MUnitID(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  const QString key = unitKey(this, subscriber);
  const auto& text = modelServices().unitID;
  member.setValue(key.isEmpty() || !text ? QString() : text(key));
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
    default:
      member.setValue(QString());
  }
}

}  // namespace brellin

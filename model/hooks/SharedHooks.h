#pragma once
// Hooks and derivations both generated models over the catalogue tables
// share: the catalogue's business model and the request plug-in's older,
// smaller one. The templates take a model's own classes; where the models
// differ (units and number texts come from different services, the plug-in
// writes no yes/no text) a traits struct M says how:
//
//   struct M : ValueClasses<the model's TPropValueNumeric, ...> {
//     static double toDisplay(const QString& key, double basic);
//     static QString unitDesignation(const QString& key);  // empty key: never asked
//     static QString unitID(const QString& key);
//     // The number text of a value: 1 number, 2 range, 3 tolerance.
//     static QString numbers(int formatType, double origin, double min, double max);
//     // The text of a yes/no value (FormatType 6); empty: none.
//     static QString yesNo(bool yes);
//   };
#include <QString>
#include <QStringList>
#include <pugixml.hpp>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/BOXMLUtils.h"
#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/Subscription.h"

namespace modelhooks {

// The classes of a model the value derivations read.
template <class Numeric, class Value, class SizeValue, class DefAbs, class Link, class Item>
struct ValueClasses {
  using PropValueNumeric = Numeric;
  using PropValue = Value;
  using DefinedSizeValue = SizeValue;
  using PropDefAbs = DefAbs;
  using Properties = Link;
  using OrderedItem = Item;
};

// Status of the system property definitions: the one whose items are the
// masks cut from designation attributes, and the one whose items are the
// catalogue's named settings ("Variables").
inline constexpr int kMaskedStatus = -1;
inline constexpr int kVariablesStatus = -2;

// A broken parent chain in the data must not hang a reader.
inline constexpr int kMaxDepth = 10000;

// Marks document names for sorting; never shown (the same text as the
// message catalogue's name marker).
const QString& SortMarker();
// The display name of a designation field by its FieldType; empty for an
// unknown type.
QString FieldTypeText(int type);
// What the display name of a sortament instance (its designation) reads.
void SubscribeDesignationSources(bo::BusinessObject* instance, bo::Subscriber& subscriber);

// The unit key of a numeric value: the measured entity of a size
// definition, the definition of a property value. It subscribes to every
// link it follows and to the unit signal (xUnit of the definition), so the
// key follows a changed entity reference.
template <class M>
QString UnitKey(typename M::PropValueNumeric* value, bo::Subscriber& s) {
  using Size = typename M::DefinedSizeValue;
  using Def = typename M::PropDefAbs;
  if (auto* size = dynamic_cast<Size*>(value)) {
    s.subscribeMember(size, Size::kdefinedSizeDef);
    auto* def = size->Get_definedSizeDef();
    if (!def) return {};
    s.subscribeMember(def, Def::kxUnit);
    s.subscribeMember(def, Def::kmEntityReference);
    auto* entity = def->Get_mEntityReference();
    if (!entity) return {};
    s.subscribeMember(entity, std::remove_pointer_t<decltype(entity)>::kObjectID);
    return entity->Get_ObjectID();
  }
  if (auto* pv = dynamic_cast<typename M::PropValue*>(value)) {
    s.subscribeMember(pv, M::PropValue::kproperties);
    auto* link = pv->Get_properties();
    if (!link) return {};
    s.subscribeMember(link, M::Properties::kpropDef);
    auto* def = link->Get_propDef();
    if (!def) return {};
    s.subscribeMember(def, Def::kxUnit);
    return def->Get_ObjectID();
  }
  return {};
}

template <class M>
double ToDisplay(const QString& key, double basic) {
  return key.isEmpty() ? basic : M::toDisplay(key, basic);
}

// DU_Origin, DU_Min, DU_Max: the basic number `basicMember` in the unit
// bound to the value's key.
template <class M>
void DeriveDisplayNumber(typename M::PropValueNumeric* value, int basicMember, double basic,
                         bo::DerivedMember& member, bo::Subscriber& subscriber) {
  const QString key = UnitKey<M>(value, subscriber);
  subscriber.subscribeMember(value, basicMember);
  member.setValue(ToDisplay<M>(key, basic));
}

// The number text of a numeric value in its display unit; empty for other
// kinds.
template <class M>
QString NumericFormat(typename M::PropValueNumeric* v, bo::Subscriber& s) {
  using Numeric = typename M::PropValueNumeric;
  const QString key = UnitKey<M>(v, s);
  for (int m : {Numeric::kBU_Origin, Numeric::kBU_Min, Numeric::kBU_Max, Numeric::kFormatType})
    s.subscribeMember(v, m);
  const int type = v->Get_FormatType();
  if (type < 1 || type > 3) return {};
  // Only the numbers the format shows: each conversion goes to the units client.
  const double origin = type == 2 ? 0.0 : ToDisplay<M>(key, v->Get_BU_Origin());
  const double min = type == 1 ? 0.0 : ToDisplay<M>(key, v->Get_BU_Min());
  const double max = type == 1 ? 0.0 : ToDisplay<M>(key, v->Get_BU_Max());
  return M::numbers(type, origin, min, max);
}

// MUnitDesignation and MUnitID: a text of the unit bound to the key.
template <class M, class Text>
void DeriveUnitText(typename M::PropValueNumeric* value, Text text, bo::DerivedMember& member,
                    bo::Subscriber& subscriber) {
  const QString key = UnitKey<M>(value, subscriber);
  member.setValue(key.isEmpty() ? QString() : text(key));
}

// Format of a property value: the number text, its text, its enumeration
// item's text or the model's yes/no text, by FormatType.
template <class M>
void DerivePropValueFormat(typename M::PropValue* v, bo::DerivedMember& member, bo::Subscriber& subscriber) {
  using Value = typename M::PropValue;
  const QString numeric = NumericFormat<M>(v, subscriber);
  subscriber.subscribeMember(v, Value::kTextValue);
  subscriber.subscribeMember(v, Value::kenumItem);
  auto* item = v->Get_enumItem();
  if (item) subscriber.subscribeMember(item, M::OrderedItem::kItemValue);
  switch (v->Get_FormatType()) {
    case 1:
    case 2:
    case 3:
      member.setValue(numeric);
      break;
    case 4:
      member.setValue(v->Get_TextValue());
      break;
    case 5:
      member.setValue(item ? item->Get_ItemValue() : QString());
      break;
    case 6:
      // The basic-unit number: a yes/no value has no unit.
      member.setValue(M::yesNo(v->Get_BU_Origin() != 0));
      break;
    default:
      member.setValue(QString());
  }
}

// ---- display names and paths

template <class Named>
void DeriveName(Named* o, bo::DerivedMember& member, bo::Subscriber& subscriber) {
  subscriber.subscribeMember(o, Named::kName);
  member.setValue(o->Get_Name());
}

// A document's name without the sort marker.
template <class Document>
void DeriveDocumentName(Document* o, bo::DerivedMember& member, bo::Subscriber& subscriber) {
  subscriber.subscribeMember(o, Document::kName);
  member.setValue(o->Get_Name().remove(SortMarker(), Qt::CaseInsensitive));
}

template <class Field>
void DeriveFieldName(Field* o, bo::DerivedMember& member, bo::Subscriber& subscriber) {
  subscriber.subscribeMember(o, Field::kFieldType);
  member.setValue(FieldTypeText(o->Get_FieldType()));
}

// The texts of the chain from the outermost element down to `e`, joined by
// "\"; each text and parent link read is subscribed, so the path follows
// renames and moves above it.
template <class T, class Text, class Parent>
QString ChainPath(T* e, int textIndex, int parentIndex, bo::Subscriber& subscriber, Text text,
                  Parent parent) {
  QStringList parts;
  for (int depth = 0; e && depth < kMaxDepth; ++depth) {
    subscriber.subscribeMember(e, textIndex);
    subscriber.subscribeMember(e, parentIndex);
    parts.prepend(text(e));
    e = parent(e);
  }
  return parts.join(QLatin1Char('\\'));
}

// ---- creation defaults

template <class Named>
void NewNamed(Named* o) {
  o->Set_Name(QString());
  o->Set_Description(QByteArray());
}

// A property or size definition: a number, status 1.
template <class Def>
void NewDefinition(Def* d) {
  d->Set_PropType(0);
  d->Set_Status(1);
}

template <class Instance>
void NewInstance(Instance* i) {
  i->Set_Status(0);
  i->Set_Code(QString());
}

// Technical conditions come with their designation pattern.
template <class Pattern, class Conditions>
void NewConditionsPattern(Conditions* tu) {
  auto* pattern = tu->system().template create<Pattern>();
  tu->Set_designationPattern(pattern);
  pattern->Set_gost_TU(tu);
}

template <class Value>
void NewPropValue(Value* v) {
  v->Set_BU_Origin(0);
  v->Set_BU_Min(0);
  v->Set_BU_Max(0);
}

// A designation field: a text field, left-aligned, first group.
template <class Field>
void NewField(Field* f) {
  f->Set_Expression(QString());
  f->Set_FieldType(3);
  f->Set_Alignment(1);
  f->Set_Status(0);
  f->Set_GroupIndex(0);
}

// A new pattern's root field: a text field, based on none.
template <class Field, class Pattern>
Field* NewPatternRoot(Pattern* pattern) {
  auto* field = pattern->system().template create<Field>();
  pattern->Get_fieldDef().Add(field);
  field->Set_FieldType(3);
  field->Set_Alignment(0);
  field->Set_basedOn(nullptr);
  return field;
}

// ---- designation description

// The element "FieldDef" of a field under `parent`, with the fields based
// on it below, to any depth; `valueOf` gives a field's value text. Walked
// without recursion, and a field met twice is written once, so neither a
// deep tree nor links that loop can exhaust the stack.
template <class Field, class ValueOf>
void AddFieldDefElement(pugi::xml_node parent, Field* root, ValueOf valueOf) {
  std::vector<std::pair<pugi::xml_node, Field*>> pending{{parent, root}};
  std::unordered_set<const Field*> written;
  while (!pending.empty()) {
    auto [under, field] = pending.back();
    pending.pop_back();
    if (!written.insert(field).second) continue;
    pugi::xml_node e = core::AddChildElement(under, QStringLiteral("FieldDef"));
    core::AddAttribute(e, QStringLiteral("FieldType"), QString::number(field->Get_FieldType()));
    core::AddAttribute(e, QStringLiteral("Alignment"), QString::number(field->Get_Alignment()));
    core::AddAttribute(e, QStringLiteral("Status"), QString::number(field->Get_Status()));
    core::AddAttribute(e, QStringLiteral("Prefix"), field->Get_Prefix());
    core::AddAttribute(e, QStringLiteral("Value"), valueOf(field));
    auto based = field->Get_baseTo();
    // Last pushed, first written: the based fields come out in list order.
    for (int i = based.Count() - 1; i >= 0; --i) pending.emplace_back(e, based.GetItem(i));
  }
}

}  // namespace modelhooks

// The generated classes of both models declare the same hooks; these define
// the ones both models give alike, in the namespace of the including file
// (where the model's classes are).

// Creation hooks of definitions, definition groups, sortaments, technical
// conditions and values.
#define MODELHOOKS_DEFINE_CREATION_HOOKS()                                 \
  void TPropDefAbs::CompleteCreate() { TAbsTreeLeaf::CompleteCreate(); }   \
  void TDefinedSizeDef::CompleteCreate() {                                 \
    TPropDefAbs::CompleteCreate();                                         \
    modelhooks::NewDefinition(this);                                       \
  }                                                                        \
  void TPropDefGroup::CompleteCreate() {                                   \
    TAbsTreeNode::CompleteCreate();                                        \
    Set_Status(0);                                                         \
  }                                                                        \
  void TSortament::CompleteCreate() { TNameAbleObject::CompleteCreate(); } \
  void TGOST_TU::CompleteCreate() {                                        \
    TGOST::CompleteCreate();                                               \
    modelhooks::NewConditionsPattern<TDesignationPattern>(this);           \
  }                                                                        \
  void TPropValueNumeric::CompleteCreate() {                               \
    TBusinessClassesRoot::CompleteCreate();                                \
    Set_FormatType(1);                                                     \
  }                                                                        \
  void TPropValue::CompleteCreate() {                                      \
    TPropValueNumeric::CompleteCreate();                                   \
    modelhooks::NewPropValue(this);                                        \
  }

// DU_Min, DU_Max, DU_Origin, Format, MUnitDesignation and MUnitID of numeric
// values and Format of property values, over the model's traits M.
#define MODELHOOKS_DEFINE_VALUE_DERIVATIONS(M)                                                             \
  void TPropValueNumeric::Derive_DU_Min(bo::DerivedMember& member, bo::Subscriber& subscriber) {           \
    modelhooks::DeriveDisplayNumber<M>(this, kBU_Min, Get_BU_Min(), member, subscriber);                   \
  }                                                                                                        \
  void TPropValueNumeric::Derive_DU_Max(bo::DerivedMember& member, bo::Subscriber& subscriber) {           \
    modelhooks::DeriveDisplayNumber<M>(this, kBU_Max, Get_BU_Max(), member, subscriber);                   \
  }                                                                                                        \
  void TPropValueNumeric::Derive_DU_Origin(bo::DerivedMember& member, bo::Subscriber& subscriber) {        \
    modelhooks::DeriveDisplayNumber<M>(this, kBU_Origin, Get_BU_Origin(), member, subscriber);             \
  }                                                                                                        \
  void TPropValueNumeric::Derive_Format(bo::DerivedMember& member, bo::Subscriber& subscriber) {           \
    member.setValue(modelhooks::NumericFormat<M>(this, subscriber));                                       \
  }                                                                                                        \
  void TPropValueNumeric::Derive_MUnitDesignation(bo::DerivedMember& member, bo::Subscriber& subscriber) { \
    modelhooks::DeriveUnitText<M>(this, M::unitDesignation, member, subscriber);                           \
  }                                                                                                        \
  void TPropValueNumeric::Derive_MUnitID(bo::DerivedMember& member, bo::Subscriber& subscriber) {          \
    modelhooks::DeriveUnitText<M>(this, M::unitID, member, subscriber);                                    \
  }                                                                                                        \
  void TPropValue::Derive_Format(bo::DerivedMember& member, bo::Subscriber& subscriber) {                  \
    modelhooks::DerivePropValueFormat<M>(this, member, subscriber);                                        \
  }

// Display names of named objects, documents and designation fields, and the
// path of a tree element.
#define MODELHOOKS_DEFINE_NAME_DERIVATIONS()                                                        \
  void TNameAbleObject::Derive_DisplayName(bo::DerivedMember& member, bo::Subscriber& subscriber) { \
    modelhooks::DeriveName(this, member, subscriber);                                               \
  }                                                                                                 \
  void TGOST::Derive_DisplayName(bo::DerivedMember& member, bo::Subscriber& subscriber) {           \
    modelhooks::DeriveDocumentName(this, member, subscriber);                                       \
  }                                                                                                 \
  void TFieldDef::Derive_DisplayName(bo::DerivedMember& member, bo::Subscriber& subscriber) {       \
    modelhooks::DeriveFieldName(this, member, subscriber);                                          \
  }                                                                                                 \
  void TAbsTreeElement::Derive_Path(bo::DerivedMember& member, bo::Subscriber& subscriber) {        \
    member.setValue(modelhooks::ChainPath(                                                          \
        static_cast<TAbsTreeElement*>(this), kDisplayName, kpartOf, subscriber,                     \
        [](TAbsTreeElement* e) { return e->Get_DisplayName(); },                                    \
        [](TAbsTreeElement* e) { return e->Get_partOf(); }));                                       \
  }

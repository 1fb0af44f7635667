/*
 * Stores and finds the values that catalogue objects hold for property definitions. A value hangs
 * on the link between an object and a definition, so storing one gets or makes that link, looks
 * there for a value to reuse, makes one if there is none and then fills it. Numbers pass through
 * one conversion into basic units before they are written, and pasting takes the same path with a
 * factor of 1. Searches by definition and context run as OCL over lists of links; the item list at
 * the end searches its own objects in a similar way.
 */
#include "catalogue/PropertyValues.h"

#include <cmath>

#include "catalogue/LookUps.h"
#include "catalogue/UnitsPresentation.h"
#include "model/MaterialClasses_classes.h"
#include "platform/base/Error.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/ocl/Ocl.h"

namespace catalogue {

namespace {

// "(properties.propDef.objectID = varDef) and <context>" with the values as
// variables.
QString valueCondition(TPropDefAbs* def, const QString& contextID, bo::ocl::Variables& vars) {
  // Fills `vars` as well as returning the text, so both must go into the same evaluation.
  // varContext is bound just when the condition uses it; an empty identifier selects values that
  // have no context, not values of any context.
  vars.set(QStringLiteral("varDef"), bo::ocl::Element::fromValue(def->Get_ObjectID()));
  if (contextID.isEmpty())
    return QStringLiteral("(properties.propDef.objectID = varDef) and (context = nil)");
  vars.set(QStringLiteral("varContext"), bo::ocl::Element::fromValue(contextID));
  return QStringLiteral("(properties.propDef.objectID = varDef) and (context.objectID = varContext)");
}

// `on` may be one link or a list of them. Definitions are compared by ObjectID, not by pointer,
// and the callers read a null result as "no such value".
TPropValue* firstValue(bo::ObjectSystem& system, const bo::ocl::Element& on, TPropDefAbs* def,
                       const QString& contextID) {
  bo::ocl::Variables vars;
  const QString condition = valueCondition(def, contextID, vars);
  const bo::ocl::Element e = bo::ocl::evaluateOnList(
      system, on, QStringLiteral("self.propValue->select(%1)->first").arg(condition), &vars);
  return static_cast<TPropValue*>(e.object);
}

// The property link of the definition on the object; made when missing.
TProperties* linkOf(TPropHavingObject* object, TPropDef* def) {
  // The definition is added before its index is asked for, so the index exists even for the first
  // value. The link objects run parallel to the definitions, hence the same index.
  object->Get_propDef().Add(def);
  const int i = object->Get_propDef().IndexOf(def);
  return object->Get_propDefProperties().GetItem(i);
}

// The value is created in the link's own system and attached at once, so later searches through
// the link find it.
TPropValue* newValue(TProperties* link) {
  auto* v = link->system().create<TPropValue>();
  link->Get_propValue().Add(v);
  return v;
}

}  // namespace

TPropValue* SetPropertyValue(TPropHavingObject* object, TPropDef* def, const QString& contextID,
                             const TPropValueRec& rec) {
  TProperties* link = linkOf(object, def);
  // The search is limited to this object's own link, so an inherited value is never overwritten
  // here; the object gets its own value instead.
  TPropValue* value = firstValue(object->system(), bo::ocl::Element::fromObject(link), def, contextID);
  if (!value) value = newValue(link);
  TContext* context = nullptr;
  // Searching with the database flag also finds a context that is new and not stored yet.
  if (!contextID.isEmpty())
    context =
        dynamic_cast<TContext*>(FindObjectByID(object->system(), QStringLiteral("Context"), contextID, true));
  value->Set_context(context);
  AssignValueRecord(value, def, rec);
  return value;
}

// Kinds 1 to 3 need unit conversion and go to AssignNumericValue. The other kinds write the format
// type and the one field that belongs to them; the fields of other kinds are not cleared here.
void AssignValueRecord(TPropValue* value, TPropDefAbs* def, const TPropValueRec& rec) {
  if (rec.ValueKind >= 1 && rec.ValueKind <= 3) {
    AssignNumericValue(value, def, rec);
    return;
  }
  value->Set_FormatType(rec.ValueKind);
  switch (rec.ValueKind) {
    case 4:
      value->Set_TextValue(rec.ValueText);
      break;
    case 5:
      value->Set_enumItem(rec.EnumItem);
      break;
    // A yes/no value shares the number field with numeric values but is stored as given, without
    // conversion.
    case 6:
      value->Set_BU_Origin(rec.Nominal);
      break;
    default:
      break;
  }
}

void AssignNumericValue(TPropValueNumeric* value, TPropDefAbs* def, const TPropValueRec& rec) {
  const QString key = def ? def->Get_ObjectID() : QString();
  TClientPropValuePresentation* units = PropValuePresentation();
  // A number without a finite basic value would be stored as no number; a
  // copy of a stored value that has none stays as it was.
  const auto basic = [&](double number) {
    // A factor other than 0 wins over the units client, and without a client the number is taken
    // as it is. With Factor 1000, a Nominal of 2 becomes 2000.
    const double r = rec.Factor != 0 ? number * rec.Factor
                     : units         ? units->ConvertValue(key, 0, number)
                                     : number;
    // With a factor, a number that was already not finite passes, which lets a copy keep it; a
    // finite number that overflows in the multiplication is refused. With Factor 0 each result
    // that is not finite is refused.
    if (!std::isfinite(r) && (rec.Factor == 0 || std::isfinite(number)))
      throw veltrano::Error(QStringLiteral("Число не переводится в основную единицу измерения."));
    return r;
  };
  // Every number is converted before any is written, so a refused one
  // leaves the value as it was.
  double origin = 0, low = 0, high = 0;
  switch (rec.ValueKind) {
    // A single number fills the limits too, so it can be read as a range of zero width.
    case 1:
      origin = low = high = basic(rec.Nominal);
      break;
    case 2:
      // A range has no nominal of its own, so its lower limit stands in as the origin and
      // rec.Nominal is not read.
      low = basic(rec.RangeMin);
      high = basic(rec.RangeMax);
      origin = low;
      break;
    case 3:
      // Deviations carry their sign and are added: Nominal 20, DeviationDown -0.5, DeviationUp 0.5
      // and Factor 10 give 200, 195 and 205.
      origin = basic(rec.Nominal);
      low = basic(rec.Nominal + rec.DeviationDown);
      high = basic(rec.Nominal + rec.DeviationUp);
      break;
    // Reached just by a direct call with another kind, because AssignValueRecord passes on 1 to 3
    // alone. No number is written then.
    default:
      value->Set_FormatType(rec.ValueKind);
      return;
  }
  value->Set_FormatType(rec.ValueKind);
  value->Set_BU_Origin(origin);
  value->Set_BU_Min(low);
  value->Set_BU_Max(high);
}

// Copies the stored basic numbers without conversion. The property link is left alone, so the
// target stays with its own object and definition, while the enumeration item and the context are
// shared with the source.
void CopyPropValue(TPropValue* source, TPropValue* target) {
  target->Set_FormatType(source->Get_FormatType());
  target->Set_BU_Origin(source->Get_BU_Origin());
  target->Set_BU_Min(source->Get_BU_Min());
  target->Set_BU_Max(source->Get_BU_Max());
  target->Set_TextValue(source->Get_TextValue());
  target->Set_enumItem(source->Get_enumItem());
  target->Set_context(source->Get_context());
}

// Carries text, enumeration and yes/no values as well, since the record is filled with all fields
// and its kind decides which are used. Nothing is pasted when the target is null or the value has
// no definition.
bool PasteNumericPropValue(TPropValue* value, TPropHavingObject* target) {
  TProperties* link = value ? value->Get_properties() : nullptr;
  TPropDef* def = link ? link->Get_propDef() : nullptr;
  if (!def || !target) return false;
  TPropValueRec rec;
  rec.ValueKind = value->Get_FormatType();
  rec.Nominal = value->Get_BU_Origin();
  rec.RangeMin = value->Get_BU_Min();
  rec.RangeMax = value->Get_BU_Max();
  // The limits are turned back into deviations because a tolerance is rebuilt as nominal plus
  // deviation: 200 with limits 195 and 205 gives -5 and +5.
  rec.DeviationUp = rec.RangeMax - rec.Nominal;
  rec.DeviationDown = rec.RangeMin - rec.Nominal;
  rec.EnumItem = value->Get_enumItem();
  rec.ValueText = value->Get_TextValue();
  // The numbers are already in the basic unit; a factor of 0 would have them converted a second
  // time.
  rec.Factor = 1.0;
  TContext* context = value->Get_context();
  // Pasting onto the object that already holds this value can find the value itself, and the
  // answer is then false.
  return SetPropertyValue(target, def, context ? context->Get_ObjectID() : QString(), rec) != value;
}

// Searches the object's own links and makes nothing, unlike SetPropertyValue.
TPropValue* FindContextPropValue(TPropHavingObject* object, TPropDef* def, const QString& contextID) {
  if (!object || !def) return nullptr;
  std::vector<bo::BusinessObject*> links(object->Get_propDefProperties().begin(),
                                         object->Get_propDefProperties().end());
  return firstValue(object->system(), bo::ocl::Element::fromObjects(links), def, contextID);
}

TPropValue* FindPropValue(TPropHavingObject* owner, const std::vector<bo::BusinessObject*>& element,
                          TPropDef* def, bool& foreign, const QString& contextID) {
  foreign = false;
  if (!def) return nullptr;
  // The system comes from the definition, so `owner` is needed just for the comparison below.
  // `foreign` stays false when nothing is found.
  TPropValue* value = firstValue(def->system(), bo::ocl::Element::fromObjects(element), def, contextID);
  if (value) {
    TProperties* link = value->Get_properties();
    foreign = !link || link->Get_propHavingObject() != owner;
  }
  return value;
}

// Takes the link's first value whatever its context; null when the instance lacks the definition
// or the link has no value.
TPropDefEnumItem* GetSortamentExEnumItem(TSortamentEx* instance, TPropDef* def) {
  if (!instance || !def) return nullptr;
  const int i = instance->Get_propDef().IndexOf(def);
  if (i < 0) return nullptr;
  auto values = instance->Get_propDefProperties().GetItem(i)->Get_propValue();
  return values.Count() ? values.GetItem(0)->Get_enumItem() : nullptr;
}

// Both arguments must be non-null and the item must belong to a definition, which decides the
// link. The first value is reused, so choosing another item replaces the earlier choice. The
// item's text is stored beside the reference.
TPropValue* SetSortamentExEnumItem(TSortamentEx* instance, TPropDefEnumItem* item) {
  TPropDef* def = item->Get_propDef();
  TProperties* link = linkOf(instance, def);
  auto values = link->Get_propValue();
  TPropValue* value = values.Count() ? values.GetItem(0) : newValue(link);
  value->Set_enumItem(item);
  value->Set_FormatType(5);
  value->Set_TextValue(item->Get_ItemValue());
  return value;
}

TEnumList::TEnumList(std::vector<TOrderedItem*> items, TCreateItem createItem, void* owner)
    : Items(std::move(items)), CreateItem(std::move(createItem)), Owner(owner) {}

bo::BusinessObject* InheritedPropertiesOf(bo::BusinessObject* object) {
  if (!object) return nullptr;
  try {
    // A list answer leaves the single object unset, and any standard exception from the evaluation
    // also ends as null.
    return bo::ocl::evaluate(object->system(), object, u"inhProp").object;
  } catch (const std::exception&) {
    // A class without the member (a property definition, a value) has none.
    return nullptr;
  }
}

TOrderedItem* TEnumList::Find(const QString& text) const {
  // The first item supplies the system for the query, so an empty list must leave here. The items
  // have to belong to one system.
  if (Items.empty()) return nullptr;
  bo::ocl::Variables vars;
  vars.set(QStringLiteral("varEnum"), bo::ocl::Element::fromValue(text));
  const std::vector<bo::BusinessObject*> list(Items.begin(), Items.end());
  const bo::ocl::Element e =
      bo::ocl::evaluateOnList(Items.front()->system(), bo::ocl::Element::fromObjects(list),
                              u"self->select(itemValue = varEnum)->first", &vars);
  return dynamic_cast<TOrderedItem*>(e.object);
}

// The new item gets its text before it joins Items, so a second call with the same text finds it.
// Null means there was no match and no item could be made.
TOrderedItem* TEnumList::FindOrAdd(const QString& text) {
  if (TOrderedItem* found = Find(text)) return found;
  if (!CreateItem) return nullptr;
  TOrderedItem* item = CreateItem(Owner);
  if (!item) return nullptr;
  item->Set_ItemValue(text);
  Items.push_back(item);
  return item;
}

void TEnumList::Delete(const QString& text) {
  TOrderedItem* item = Find(text);
  if (!item) return;
  // The pointer leaves the list before the item is deleted, so later searches do not meet a
  // deleted object. Of several items with the same text, one call removes the first.
  std::erase(Items, item);
  item->Delete();
}

QString ValueNumberProblem(bo::BusinessObject* object) {
  auto* value = dynamic_cast<TPropValueNumeric*>(object);
  const int type = value ? value->Get_FormatType() : 0;
  // Objects that are no numeric value have type 0 and leave here together with text, enumeration
  // and yes/no values.
  if (type < 1 || type > 3) return {};
  // The numbers its format shows, as NumericFormat reads them: a display
  // number is a conversion by the units client.
  const bool origin = type != 2, limits = type != 1;
  // Numbers the format does not show are replaced by 0.0 and pass: type 1 tests the origin, type 2
  // the limits, type 3 all three. Stored numbers are tested before display numbers, because a
  // missing stored number would otherwise be reported as a failed conversion.
  for (double v : {origin ? value->Get_BU_Origin() : 0.0, limits ? value->Get_BU_Min() : 0.0,
                   limits ? value->Get_BU_Max() : 0.0})
    if (!std::isfinite(v)) return QStringLiteral("Число значения не записано");
  for (double v : {origin ? value->Get_DU_Origin() : 0.0, limits ? value->Get_DU_Min() : 0.0,
                   limits ? value->Get_DU_Max() : 0.0})
    if (!std::isfinite(v))
      return QStringLiteral("Число не переводится в единицу измерения «%1»")
          .arg(value->Get_MUnitDesignation());
  return {};
}

}  // namespace catalogue

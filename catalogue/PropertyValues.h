#pragma once
// Setting, copying and finding property values of catalogue objects, and
// the value finder of enumeration and typo-size lists. Numbers arrive in
// the user's unit and are stored in the basic unit. An empty context
// identifier means "no context" wherever values are looked up.
#include <QString>
#include <functional>
#include <vector>

namespace bo {
class BusinessObject;
}
class TOrderedItem;
class TPropDef;
class TPropDefAbs;
class TPropDefEnumItem;
class TPropHavingObject;
class TPropValue;
class TPropValueNumeric;
class TSortamentEx;

namespace catalogue {

// One value to store, whatever its kind (ValueKind = FormatType: 1 number,
// 2 range, 3 tolerance, 4 text, 5 enumeration item, 6 yes/no).
struct TPropValueRec {
  qint32 ValueKind = 0;
  double Nominal = 0;
  double RangeMin = 0;
  double RangeMax = 0;
  double DeviationUp = 0;
  double DeviationDown = 0;
  TPropDefEnumItem* EnumItem = nullptr;
  QString ValueText;
  // Multiplies the numbers into the basic unit; 0: converted from the unit
  // bound to the definition's entity.
  double Factor = 0;
};

// The object's own value of the definition in that context (none: no
// context), made when missing; the record assigned to it.
TPropValue* SetPropertyValue(TPropHavingObject* object, TPropDef* def, const QString& contextID,
                             const TPropValueRec& rec);
void AssignValueRecord(TPropValue* value, TPropDefAbs* def, const TPropValueRec& rec);
// Kinds 1 to 3; a number without a finite basic value throws (Russian
// text). Tolerance limits are converted as nominal plus deviation, so a
// deviation in a unit with an offset (°C) keeps its size.
void AssignNumericValue(TPropValueNumeric* value, TPropDefAbs* def, const TPropValueRec& rec);
void CopyPropValue(TPropValue* source, TPropValue* target);
// Stores the value, in basic units, as the target's value of the same
// definition and context; true when that is another value object.
bool PasteNumericPropValue(TPropValue* value, TPropHavingObject* target);

TPropValue* FindContextPropValue(TPropHavingObject* object, TPropDef* def, const QString& contextID);
// The first value of the definition and context among the values of the
// property links `element`; `foreign` tells whether it belongs to another
// object than `owner` (an inherited value).
TPropValue* FindPropValue(TPropHavingObject* owner, const std::vector<bo::BusinessObject*>& element,
                          TPropDef* def, bool& foreign, const QString& contextID);

// What the properties panel takes as the owner of the object's inherited
// property links: the object OCL's "inhProp" of `object` gives. That member
// is a list in this model, so the answer is null as it is for no object and
// for an object without the member.
bo::BusinessObject* InheritedPropertiesOf(bo::BusinessObject* object);

// Why the numbers of a property or defined-size value cannot be shown
// (Russian, said instead of the "NAN" its format text reads): stored
// without a number, or not convertible into its display unit. Empty for a
// value that can be shown and for any other object.
QString ValueNumberProblem(bo::BusinessObject* object);

TPropDefEnumItem* GetSortamentExEnumItem(TSortamentEx* instance, TPropDef* def);
TPropValue* SetSortamentExEnumItem(TSortamentEx* instance, TPropDefEnumItem* item);

// Finds items of an ordered list by their text.
class TEnumList {
 public:
  using TCreateItem = std::function<TOrderedItem*(void* owner)>;
  TEnumList(std::vector<TOrderedItem*> items, TCreateItem createItem, void* owner);

  std::vector<TOrderedItem*> Items;  // not owned
  TCreateItem CreateItem;
  void* Owner = nullptr;

  TOrderedItem* Find(const QString& text) const;
  TOrderedItem* FindOrAdd(const QString& text);
  void Delete(const QString& text);
};

}  // namespace catalogue

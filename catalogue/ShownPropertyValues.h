#pragma once
// Which property values an object shows: the values of its property records
// with inheritance, where an own value hides the inherited one of the same
// definition and context, only definitions visible to the user, narrowed by
// the caller's definition filter. The properties panel and the "properties"
// answer both list what this gives.
#include <functional>
#include <vector>

namespace bo {
class BusinessObject;
}
class TPropDef;
class TPropHavingObject;
class TPropValue;

namespace catalogue {

struct ShownPropValue {
  TPropValue* value = nullptr;
  TPropDef* def = nullptr;
  TPropHavingObject* owner = nullptr;  // holds the value (null when its link has none)
  bool inherited = false;              // held by another object than the one shown
};

struct ShownPropValuesRule {
  // False: only the values the object holds itself.
  bool inherited = true;
  // Which definitions are listed (a named group filter, a list of codes);
  // unset: every visible one.
  std::function<bool(TPropDef*)> definition;
};

// The object's property records with inheritance ("inhProp"); none for an
// object of a class without them.
std::vector<bo::BusinessObject*> PropertyRecordsOf(bo::BusinessObject* object);

// The values the object shows, in the order of its records and of each
// record's values.
std::vector<ShownPropValue> ShownPropertyValues(bo::BusinessObject* object,
                                                const ShownPropValuesRule& rule = {});

}  // namespace catalogue

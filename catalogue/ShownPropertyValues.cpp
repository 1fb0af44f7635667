#include "catalogue/ShownPropertyValues.h"

#include <QSet>
#include <QString>

#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ocl/Ocl.h"

namespace catalogue {

namespace {

// A definition and a context (none: empty) as one key, by their ObjectIDs.
QString twinKey(TPropDef* def, TPropValue* value) {
  TContext* context = value->Get_context();
  return def->Get_ObjectID() + QLatin1Char('|') + (context ? context->Get_ObjectID() : QString());
}

// The definitions and contexts the object holds values of itself; read from
// its own links, so an own value hides an inherited one whether or not the
// records list its link.
QSet<QString> ownKeys(TPropHavingObject* holder) {
  QSet<QString> keys;
  for (bo::BusinessObject* l : holder->Get_propDefProperties()) {
    auto* link = static_cast<TProperties*>(l);
    TPropDef* def = link->Get_propDef();
    if (!def) continue;
    for (bo::BusinessObject* v : link->Get_propValue())
      keys.insert(twinKey(def, static_cast<TPropValue*>(v)));
  }
  return keys;
}

}  // namespace

std::vector<bo::BusinessObject*> PropertyRecordsOf(bo::BusinessObject* object) {
  if (!object || !object->classInfo().findMember(u"inhProp")) return {};
  return bo::ocl::evaluate(object->system(), object, u"inhProp").objects;
}

std::vector<ShownPropValue> ShownPropertyValues(bo::BusinessObject* object, const ShownPropValuesRule& rule) {
  std::vector<ShownPropValue> shown;
  auto* holder = dynamic_cast<TPropHavingObject*>(object);
  QSet<QString> own;
  bool ownRead = false;
  for (bo::BusinessObject* r : PropertyRecordsOf(object)) {
    auto* record = dynamic_cast<TProperties*>(r);
    TPropDef* def = record ? record->Get_propDef() : nullptr;
    if (!def || !def->Get_Visible()) continue;
    if (rule.definition && !rule.definition(def)) continue;
    TPropHavingObject* owner = record->Get_propHavingObject();
    const bool inherited = owner != object;
    if (inherited && !rule.inherited) continue;
    if (inherited && holder && !ownRead) {
      own = ownKeys(holder);
      ownRead = true;
    }
    for (bo::BusinessObject* v : record->Get_propValue()) {
      auto* value = static_cast<TPropValue*>(v);
      if (value->isDeleted()) continue;
      if (inherited && holder && own.contains(twinKey(def, value))) continue;
      shown.push_back({value, def, owner, inherited});
    }
  }
  return shown;
}

}  // namespace catalogue

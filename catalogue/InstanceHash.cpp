/*
 * Turns a sortament instance into a hash text and uses it to look for duplicates. ComputeHashCode
 * writes identifiers, status and property texts from HashValueText into a stream whose CRC-64
 * becomes the code. RecomputeHashCodes stores such codes for instances still marked as having
 * none, while IsHashCodeUnique compares an instance's code with the database. The order and form
 * of what is written decide the result, so changing either makes new codes differ from saved ones.
 */
#include "catalogue/InstanceHash.h"

#include <algorithm>

#include "catalogue/DataStream.h"
#include "core/ValueTexts.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/persist/OclQuery.h"

namespace catalogue {

namespace {

std::vector<bo::BusinessObject*> objectsOf(const bo::ocl::Element& e) {
  if (e.kind == bo::ocl::Element::Kind::ObjectList) return e.objects;
  if (e.kind == bo::ocl::Element::Kind::Object) return {e.object};
  return {};
}

}  // namespace

QString HashValueText(TPropValue* value) {
  const core::TValueParser& writer = core::ValueWriter();
  // The format type decides which stored fields count: type 3 takes origin, minimum and maximum,
  // type 2 just the two limits. An unknown type and a type 5 without an item give an empty text.
  switch (value->Get_FormatType()) {
    case 1:
      return writer.FormatValueText(QString(), QString(), value->Get_BU_Origin());
    case 2:
      return writer.FormatRange(QString(), QString(), value->Get_BU_Min(), value->Get_BU_Max());
    case 3:
      return writer.FormatTolerance(QString(), QString(), value->Get_BU_Origin(), value->Get_BU_Min(),
                                    value->Get_BU_Max());
    case 4:
      return value->Get_TextValue();
    case 5:
      return value->Get_enumItem() ? value->Get_enumItem()->Get_ItemValue() : QString();
    case 6:
      return value->Get_BU_Origin() != 0 ? QStringLiteral("Да") : QStringLiteral("Нет");
    default:
      return QString();
  }
}

QString ComputeHashCode(TSortamentEx* instance) {
  bo::ObjectSystem& system = instance->system();
  // Ordering by the definition's identifier keeps the CRC from depending on the order in which the
  // values were loaded.
  const auto values = objectsOf(bo::ocl::evaluate(
      system, instance, u"propDefProperties.propValue->orderby(properties.propDef.objectID)"));
  const auto patternDefs =
      objectsOf(bo::ocl::evaluate(system, instance, u"designationPattern.fieldDef.propDef"));

  TDataStream stream;
  TSortamentMaterial* link = instance->Get_sortamentMaterial();
  TSortament* sortament = link ? link->Get_sortament() : nullptr;
  TMaterial* material = link ? link->Get_material() : nullptr;
  TTypoSizeValue* typoSize = instance->Get_typoSizeValue();
  // A missing part enters as an empty text, so such instances still compare.
  stream.WriteString(sortament ? sortament->Get_ObjectID() : QString());
  stream.WriteString(material ? material->Get_ObjectID() : QString());
  stream.WriteString(typoSize ? typoSize->Get_ItemValue() : QString());
  stream.WriteInteger(instance->Get_Status());
  for (bo::BusinessObject* o : values) {
    auto* value = static_cast<TPropValue*>(o);
    TProperties* properties = value->Get_properties();
    TPropDef* def = properties ? properties->Get_propDef() : nullptr;
    // Values whose definition the designation pattern does not use are left out, so instances
    // differing just there get the same hash.
    if (!def || std::find(patternDefs.begin(), patternDefs.end(), def) == patternDefs.end()) continue;
    if (TContext* context = value->Get_context()) stream.WriteString(context->Get_ObjectID());
    stream.WriteString(def->Get_ObjectID());
    stream.WriteString(HashValueText(value));
  }
  return HashCodeText(stream.GetCRC64());
}

bool IsHashCodeUnique(bo::PersistenceMapper& mapper, TSortamentEx* instance) {
  bo::ocl::Variables vars;
  vars.set(QStringLiteral("varHash"), bo::ocl::Element::fromValue(instance->Get_HashCode()));
  const auto found = objectsOf(bo::evaluateQuery(
      mapper, u"SortamentEx.allInstances->select(hashCode = varHash)", &vars, bo::EvalMode::DatabaseOnly));
  // A single hit may be another object, which means a duplicate, so the count alone is not enough.
  return found.empty() || (found.size() == 1 && found.front() == instance);
}

void RecomputeHashCodes(TBusinessClassesRoot* object, TTypoSizeValue* typoSize) {
  if (!object || !typoSize) return;
  bo::ocl::Variables vars;
  vars.set(QStringLiteral("varHash"), bo::ocl::Element::fromValue(QString::fromLatin1(kNoHashCode)));
  vars.set(QStringLiteral("varTSV"), bo::ocl::Element::fromValue(typoSize->Get_ItemValue()));
  // The sizes are compared by their text, not as objects. The matches are collected before the
  // loop, which changes the hashCode the selection tests.
  const auto found = objectsOf(bo::ocl::evaluate(
      object->system(), object,
      u"sortamentEx->select((hashCode = varHash) and (typoSizeValue.itemValue = varTSV))", &vars));
  for (bo::BusinessObject* o : found) {
    auto* instance = static_cast<TSortamentEx*>(o);
    instance->Set_HashCode(ComputeHashCode(instance));
  }
}

}  // namespace catalogue

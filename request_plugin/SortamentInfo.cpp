// "SortamentInfo": one table of the attributes given picks the answer.
#include "request_plugin/SortamentInfo.h"

#include <QMap>
#include <QSet>

#include "platform/objsys/persist/OclQuery.h"

namespace brellin {

namespace {

// Answers one catalogue request according to which of three attributes it carries, stepping from a
// material to its sortaments, from a sortament to its size definitions and from a definition to
// its values. AnswerSortamentInfo makes the choice, loads the starting object with a query on the
// mapper and narrows further within that object's own lists. The write functions append what was
// found to the response as objects. An identifier that leads nowhere leaves the response without
// objects and with error 0, while a result that can't be added is thrown to the caller.
constexpr QChar kPoint = QLatin1Char('.');

// Takes over the string: its bytes are copied before it is freed, so the caller must not use the
// pointer afterwards.
QString takeText(char* text) {
  const QString out = text ? QString::fromUtf8(text) : QString();
  pellund_free_string(text);
  return out;
}

// The attribute's text; none when the request lacks it.
std::optional<QString> readInfoAttribute(PellundRequest* request, const char* name) {
  PellundAttribute* attribute = pellund_attributes_find(pellund_request_attributes(request), name);
  // An attribute present with an empty text still counts as given, and so still steers the choice
  // in AnswerSortamentInfo.
  if (!attribute) return std::nullopt;
  return takeText(pellund_attribute_value(attribute));
}

// The first object of the class with the identifier, looked up in the
// database; the identifier goes in as a variable, never into the text.
template <class T>
T* findByID(bo::PersistenceMapper& mapper, const QString& id) {
  bo::ocl::Variables variables;
  variables.set(QStringLiteral("varID"), bo::ocl::Element::fromValue(id));
  const QString text = T::staticClassInfo().name + QStringLiteral(".allInstances->select(objectID=varID)");
  const bo::ocl::Element found = bo::evaluateQuery(mapper, text, &variables);
  // The query may yield one object or a collection. A single object of another class gives null,
  // while in a collection such objects are passed over.
  if (found.kind == bo::ocl::Element::Kind::Object) return dynamic_cast<T*>(found.object);
  for (bo::BusinessObject* o : found.objects)
    if (auto* t = dynamic_cast<T*>(o)) return t;
  return nullptr;
}

// The member of the list with the identifier, in memory.
template <class T, class List>
T* memberByID(List list, const QString& id) {
  for (int i = 0; i < list.Count(); ++i)
    if (T* item = list.GetItem(i); item && item->Get_ObjectID() == id) return item;
  return nullptr;
}

PellundObject* addResult(PellundResponse* response, const char* classId, const QString& objectId,
                         const QString& name) {
  PellundObject* o = pellund_objects_add(pellund_response_objects(response), classId,
                                         objectId.toUtf8().constData(), name.toUtf8().constData());
  // Objects added before the failure are not taken back here.
  if (!o) throw veltrano::Error(QStringLiteral("Не удалось добавить объект ответа"));
  return o;
}

void writeSortaments(PellundResponse* response, TSortamentList sortaments, TMaterial* material) {
  for (int i = 0; i < sortaments.Count(); ++i) {
    TSortament* sortament = sortaments.GetItem(i);
    PellundObject* o = addResult(response, "Sortament", sortament->Get_ObjectID(), sortament->Get_Name());
    // Held in a variable because the pointer passed below is valid only while the byte array
    // lives.
    const QByteArray location = LocationOf(sortament, material).toUtf8();
    if (!pellund_attributes_add(pellund_object_attributes(o), "Location", location.constData()))
      throw veltrano::Error(QStringLiteral("Не удалось добавить атрибут ответа"));
  }
}

void writeDefinedSizeDefs(PellundResponse* response, TDefinedSizeDefList definitions) {
  for (int i = 0; i < definitions.Count(); ++i) {
    TDefinedSizeDef* def = definitions.GetItem(i);
    addResult(response, "DefinedSizeDef", def->Get_ObjectID(), def->Get_Code());
  }
}

void writeDefinedSizeValues(PellundResponse* response, TDefinedSizeDef* def) {
  TDefinedSizeValueList values = def->Get_DefinedSizeValue();
  QStringList texts;
  // Single numbers are compared as numbers and stay in list order: 10, 8, 10 leaves 10 and then 8.
  if (def->Get_PropType() == 1) {
    // The distinct single values, in the order first met.
    QList<double> seen;
    for (int i = 0; i < values.Count(); ++i)
      if (const double v = values.GetItem(i)->Get_BU_Origin(); !seen.contains(v)) seen << v;
    for (double v : seen) texts << NumberText(v, kPoint);
  } else {
    // Distinct texts without regard to case, the first form met kept, in
    // ascending order.
    QMap<QString, QString> byKey;
    // The map sorts by the folded text, not by the number, so "12 .. 16" comes before "8 .. 10".
    for (int i = 0; i < values.Count(); ++i) {
      const QString text = FormatSizeValue(values.GetItem(i));
      const QString key = text.toCaseFolded();
      if (!byKey.contains(key)) byKey.insert(key, text);
    }
    texts = byKey.values();
  }
  // A value has no identifier in the answer; its text stands in the name.
  for (const QString& text : texts) addResult(response, "DefinedSizeValue", QString(), text);
}

}  // namespace

QString LocationOf(TBusinessClassesRoot* object, TMaterial* material) {
  if (auto* m = dynamic_cast<TMaterial*>(object)) return QStringLiteral("0^Material:") + m->Get_ObjectID();
  if (auto* g = dynamic_cast<TMaterialGroup*>(object))
    return QStringLiteral("0^MaterialGroup:") + g->Get_ObjectID();
  // Both markers are filled in one call, so a "%2" inside the material's identifier is not
  // replaced in turn. Without a material its part stays empty: "0;Material:^Sortament:S1".
  if (auto* s = dynamic_cast<TSortament*>(object))
    return QStringLiteral("0;Material:%1^Sortament:%2")
        .arg(material ? material->Get_ObjectID() : QString(), s->Get_ObjectID());
  return {};
}

TSortamentMaterial* SortamentMaterialOf(TMaterial* material, TSortament* sortament) {
  const int place = material->Get_sortament().IndexOf(sortament);
  if (place < 0) return nullptr;
  TSortamentMaterialList links = material->Get_SortamentMaterial();
  // The link at the same index is taken only if it names this very sortament, since the lists may
  // differ in length or order.
  if (place < links.Count())
    if (TSortamentMaterial* link = links.GetItem(place); link && link->Get_sortament() == sortament)
      return link;
  // The two lists out of step: the link is found by its sortament.
  for (int i = 0; i < links.Count(); ++i)
    if (TSortamentMaterial* link = links.GetItem(i); link && link->Get_sortament() == sortament) return link;
  return nullptr;
}

QString FormatSizeValue(TPropValueNumeric* value) {
  const double origin = value->Get_BU_Origin();
  switch (value->Get_FormatType()) {
    case 1:
      return NumberText(origin, kPoint);
    case 2:
      return NumberText(value->Get_BU_Min(), kPoint) + QStringLiteral(" .. ") +
             NumberText(value->Get_BU_Max(), kPoint);
    case 3:
      // The limits are written as differences from the origin: 10 with limits 9.5 and 10.25 gives
      // -0.5 and 0.25.
      return QStringLiteral("%1<%2 %3>")
          .arg(NumberText(origin, kPoint), SignedNumberText(value->Get_BU_Min() - origin, kPoint),
               SignedNumberText(value->Get_BU_Max() - origin, kPoint));
    default:
      return QStringLiteral("0");
  }
}

void AnswerSortamentInfo(PellundRequest* request, PellundResponse* response, bo::PersistenceMapper& mapper) {
  pellund_response_set_error(response, 0, "");
  const auto m = readInfoAttribute(request, "Material");
  const auto s = readInfoAttribute(request, "Sortament");
  const auto d = readInfoAttribute(request, "DefinedSizeDef");
  // With a material alone a size definition in the request is ignored.
  if (m && !s) {
    if (TMaterial* material = findByID<TMaterial>(mapper, *m))
      writeSortaments(response, material->Get_sortament(), material);
    return;
  }
  TSortament* sortament = nullptr;
  if (m) {
    TMaterial* material = findByID<TMaterial>(mapper, *m);
    // The sortament must belong to the material given; one that exists elsewhere in the catalogue
    // counts as not found.
    sortament = material ? memberByID<TSortament>(material->Get_sortament(), *s) : nullptr;
  } else if (s) {
    sortament = findByID<TSortament>(mapper, *s);
  }
  TDefinedSizeDef* def = nullptr;
  if (s) {
    // An unknown sortament ends the answer, even when a size definition is given too.
    if (!sortament) return;
    if (!d) {
      writeDefinedSizeDefs(response, sortament->Get_definedSizeDef());
      return;
    }
    def = memberByID<TDefinedSizeDef>(sortament->Get_definedSizeDef(), *d);
  } else if (d) {
    def = findByID<TDefinedSizeDef>(mapper, *d);
  }
  // Also reached with no attribute at all, which leaves the response without objects.
  if (def) writeDefinedSizeValues(response, def);
}

}  // namespace brellin

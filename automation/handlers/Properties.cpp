// Property requests: an object with its property values, typo-size values,
// designation and related objects; the same values as XML; writing one value
// (refused, as the editing requests, while a dialog or a level is open).
#include <cmath>
#include <pugixml.hpp>
#include <sstream>
#include <typeinfo>
#include <unordered_map>
#include <utility>

#include <QHash>
#include <QLocale>

#include "automation/Actions.h"
#include "automation/BOMatConst.h"
#include "automation/ProviderHost.h"
#include "automation/RequestCommon.h"
#include "automation/handlers/Handlers.h"
#include "catalogue/Designation.h"
#include "catalogue/LegacyDispatcher.h"
#include "catalogue/PropertyValues.h"
#include "catalogue/ShownPropertyValues.h"
#include "catalogue/UnitsPresentation.h"
#include "core/ValueTexts.h"
#include "model/MaterialClasses_classes.h"
#include "platform/pellund/Pellund.h"
#include "units_server/client/OrvandoClient.h"

namespace automation::handlers {
namespace {

// The basic unit (ID, designation) of a definition's entity; the units
// client keeps what the server answered for the whole session. No answer
// from a server missing or not ready is error 11 (EBOException), as for
// the units requests, never an empty unit.
class BasicUnits {
 public:
  // A missing definition, a definition without an entity reference and an empty entity ID all give
  // an empty pair without asking the units server. Callers can therefore pass a null definition.
  std::pair<QString, QString> of(TPropDefAbs* def) {
    TMEntityReference* ref = def ? def->Get_mEntityReference() : nullptr;
    const QString entity = ref ? ref->Get_ObjectID() : QString();
    if (entity.isEmpty()) return {};
    catalogue::TClientPropValuePresentation* p = catalogue::PropValuePresentation();
    std::pair<QString, QString> unit = p ? p->BasicUnit(entity) : std::pair<QString, QString>();
    // The first try may be answered from what the client already keeps. If it yields no unit, the
    // server is made ready once and asked again; after that an empty unit is accepted as the
    // answer for the rest of this object's life.
    if (unit.first.isEmpty() && !serverReady_) {
      ReadyUnitsServer();
      serverReady_ = true;
      // The presentation is fetched again because it may have been null before the server was
      // ready.
      if ((p = catalogue::PropValuePresentation())) unit = p->BasicUnit(entity);
    }
    return unit;
  }

 private:
  bool serverReady_ = false;  // asked once per answer
};

// Which of the classes a writer asks about each C++ class of the written
// objects is, found once per class: a list writes thousands of objects of a
// few classes, and a failed dynamic_cast compares type names all the way up
// the hierarchy.
class KnownCasts {
 public:
  // Returns what dynamic_cast<T*> would return, but runs that cast once per pair of real class and
  // asked class. A list of 5000 objects of one class costs one dynamic_cast for each T asked
  // about, and hash look-ups after that.
  template <class T>
  T* as(bo::BusinessObject* o) {
    // This test must come before the key is built, because typeid(*o) throws std::bad_typeid for a
    // null pointer.
    if (!o) return nullptr;
    const Key key{&typeid(*o), &typeid(T)};
    auto it = known_.find(key);
    if (it == known_.end()) it = known_.emplace(key, dynamic_cast<T*>(o) != nullptr).first;
    // The static_cast is valid because the remembered result belongs to exactly this dynamic type.
    // Failed casts are remembered as well, and they are the costly ones.
    return it->second ? static_cast<T*>(o) : nullptr;
  }

 private:
  using Key = std::pair<const std::type_info*, const std::type_info*>;
  // The shift keeps the two halves apart: with a plain XOR, asking a class about itself would hash
  // to 0 for every class, and (A, B) would collide with (B, A).
  struct Hash {
    size_t operator()(const Key& k) const noexcept {
      return std::hash<const void*>()(k.first) ^ (std::hash<const void*>()(k.second) << 1);
    }
  };
  std::unordered_map<Key, bool, Hash> known_;
};

// Writes one answer: an object, its values and its related objects, recursively. Bits of
// `options`: 1 writes property values, 2 the defined sizes of a typo size, 4 the parents, and 16
// leaves out inherited values. Bit 8 is read outside, where leaves are resolved. The default 3 is
// 1 + 2. The caches in `units` and `casts` last as long as the Writer, so a list should share one.
struct Writer {
  int options = 3;
  // Property codes to write; an empty list means no filter.
  QStringList codes;
  BasicUnits units;
  KnownCasts casts;

  QString objectIdOf(bo::BusinessObject* object);
  bool findDocument(bo::BusinessObject* object, bo::BusinessObject*& doc);
  QString displayName(bo::BusinessObject* object);

  void object(bo::BusinessObject* object, pellund::IBOObjectCollection& target);
  void properties(bo::BusinessObject* object, pellund::IBOObject& result);
  void documentAndCode(bo::BusinessObject* object, pellund::IBOObject& result);
  void related(bo::BusinessObject* object, pellund::IBOObjectCollection& children);
  void numbers(TPropValueNumeric* value, pellund::IBOAttribute& entry);
};

// Lists write thousands of objects: the generated accessors and the class's
// own name spare a member look-up by name (and the derived ClassID) each.
QString docName(bo::BusinessObject* doc) {
  // The cast is unchecked, so `doc` must be null or a document delivered by findDocument.
  return doc ? static_cast<TNameAbleObject*>(doc)->Get_Name() : QString();
}

// The member look-up by name remains as the fallback for classes not derived from TIDAbleObject.
QString Writer::objectIdOf(bo::BusinessObject* object) {
  auto* identified = casts.as<TIDAbleObject>(object);
  return identified ? identified->Get_ObjectID() : MemberText(object, "ObjectID");
}

// The standards document of a material, sortament, processing or instance.
bool Writer::findDocument(bo::BusinessObject* object, bo::BusinessObject*& doc) {
  // The comma expression assigns `doc` first and then returns true. True means that the class can
  // have a document, not that this object has one: `doc` may still be null, and documentAndCode
  // then writes an empty Document.
  if (auto* m = casts.as<TMaterial>(object)) return doc = m->Get_gost_Mat(), true;
  if (auto* s = casts.as<TSortament>(object)) return doc = s->Get_gost_SORT(), true;
  if (auto* p = casts.as<TProcessing>(object)) return doc = p->Get_gost_PROC(), true;
  // An instance has no document of its own here; it takes the one of its link between sortament
  // and material, or null without a link.
  if (auto* i = casts.as<TSortamentEx>(object)) {
    TSortamentMaterial* link = i->Get_sortamentMaterial();
    return doc = link ? link->Get_gost_TU() : nullptr, true;
  }
  return false;
}

QString Writer::displayName(bo::BusinessObject* object) {
  bo::BusinessObject* doc = nullptr;
  // Instances are kept out although findDocument knows them, so they fall through to their own
  // DisplayName member. For the other documented classes the name is put together here: name "A"
  // with document "B" gives "A B", and without a document just "A".
  const bool documented = !casts.as<TSortamentEx>(object) && findDocument(object, doc);
  if (documented) {
    QString name = static_cast<TNameAbleObject*>(object)->Get_Name();
    if (doc) name += QLatin1Char(' ') + docName(doc);
    return name;
  }
  return casts.as<TNameAbleObject>(object) ? MemberText(object, "DisplayName") : QString();
}

// The entry is added to `target` first, and the related objects then go into that entry's own
// collection. As related() calls back into this method, they are written with the same detail and
// options, one level deeper.
void Writer::object(bo::BusinessObject* object, pellund::IBOObjectCollection& target) {
  pellund::IBOObject* o = target.Add(object->classInfo().name, objectIdOf(object), displayName(object));
  if (auto* named = casts.as<TNameAbleObject>(object)) {
    o->Attribute("Name")->SetAsString(named->Get_Name());
    o->Attribute("Description")->SetAsString(QString::fromUtf8(named->Get_Description()));
  }
  properties(object, *o);
  documentAndCode(object, *o);
  related(object, o->Objects());
}

// Format type 1 has a nominal value, 2 a range, and 3 both, so type 3 passes both tests. Other
// types write nothing. Property values and defined sizes share this method.
void Writer::numbers(TPropValueNumeric* value, pellund::IBOAttribute& entry) {
  const int type = value->Get_FormatType();
  if (type == 1 || type == 3) entry.Attribute("Value")->SetAsFloat(value->Get_BU_Origin());
  if (type == 2 || type == 3) {
    entry.Attribute("MinValue")->SetAsFloat(value->Get_BU_Min());
    entry.Attribute("MaxValue")->SetAsFloat(value->Get_BU_Max());
  }
}

void Writer::properties(bo::BusinessObject* object, pellund::IBOObject& result) {
  pellund::IBOAttribute* list = result.Attribute("Properties");
  if (!(options & 1)) return;
  catalogue::ShownPropValuesRule rule;
  // Options 3 therefore includes inherited values, while 19 (3 + 16) gives the object's own.
  rule.inherited = !(options & 16);
  // Codes are compared without regard to letter case. The rule holds a pointer to this Writer,
  // which is fine as it does not outlive the method.
  if (!codes.isEmpty())
    rule.definition = [this](TPropDef* def) { return codes.contains(def->Get_Code(), Qt::CaseInsensitive); };
  for (const catalogue::ShownPropValue& shown : catalogue::ShownPropertyValues(object, rule)) {
    TPropDef* def = shown.def;
    TPropValue* value = shown.value;
    // A value need not have a context; ContextID and ContextName are then written empty, so a
    // client finds both entries either way.
    TContext* context = value->Get_context();
    pellund::IBOAttribute* e = list->Attributes().Add("PropCode", def->Get_Code());
    e->Attributes().Add("PropName", def->Get_Name());
    e->Attributes().Add("PropID", def->Get_ObjectID());
    const auto unit = units.of(def);
    e->Attributes().Add("MUnitID", unit.first);
    e->Attributes().Add("MUnitDesignation", unit.second);
    e->Attributes().Add("ContextID", context ? context->Get_ObjectID() : QString());
    e->Attributes().Add("ContextName", context ? context->Get_Name() : QString());
    // An inherited value names its source as "ClassID:ObjectID": an owner of class Material with
    // ID 42 gives "Material:42". An empty text marks the object's own value.
    e->Attributes().Add("Inherited", shown.inherited && shown.owner
                                         ? MemberText(shown.owner, "ClassID") + QLatin1Char(':') +
                                               MemberText(shown.owner, "ObjectID")
                                         : QString());
    // The format type decides which entries follow: 1 to 3 numbers, 4 text, 5 the text of an
    // enumeration item, 6 a boolean held as a number. For other types a client gets ValueType
    // without a value. readValueRecord uses the same codes for the values it accepts.
    const int type = value->Get_FormatType();
    e->Attribute("ValueType")->SetAsInteger(type);
    if (type >= 1 && type <= 3) {
      numbers(value, *e);
    } else if (type == 4) {
      e->Attributes().Add("Value", value->Get_TextValue());
    } else if (type == 5) {
      TPropDefEnumItem* item = value->Get_enumItem();
      e->Attributes().Add("Value", item ? item->Get_ItemValue() : QString());
    } else if (type == 6) {
      e->Attribute("Value")->SetAsBoolean(value->Get_BU_Origin() != 0);
    }
  }
}

void Writer::documentAndCode(bo::BusinessObject* object, pellund::IBOObject& result) {
  bo::BusinessObject* doc = nullptr;
  // The result decides whether the entry is written, not `doc`: an object whose class can have a
  // document gets an empty entry when it has none.
  if (findDocument(object, doc)) result.Attribute("Document")->SetAsString(docName(doc));
  if (auto* instance = casts.as<TSortamentEx>(object)) {
    result.Attribute("Code")->SetAsString(instance->Get_Code());
    TTypoSizeValue* typoSize = instance->Get_typoSizeValue();
    pellund::IBOAttribute* t = result.Attribute("TypoSize");
    t->SetAsString(typoSize ? typoSize->Get_ItemValue() : QString());
    // The defined sizes hang below the TypoSize entry, whose own value is the size text. Without
    // bit 2 the text is still written, just without its parts.
    if (typoSize && (options & 2)) {
      for (auto* size : typoSize->Get_DefinedSizeValue()) {
        auto* value = static_cast<TDefinedSizeValue*>(size);
        TDefinedSizeDef* def = value->Get_definedSizeDef();
        // A size value may lack its definition. Code and name are then empty, and units.of()
        // answers an empty unit for null, so the numbers are still written.
        pellund::IBOAttribute* e = t->Attributes().Add("DefSize", def ? def->Get_Code() : QString());
        e->Attributes().Add("DefSizeName", def ? def->Get_Name() : QString());
        const auto unit = units.of(def);
        e->Attributes().Add("MUnitID", unit.first);
        e->Attributes().Add("MUnitDesignation", unit.second);
        e->Attribute("ValueType")->SetAsInteger(value->Get_FormatType());
        numbers(value, *e);
      }
    }
    // The designation is built from the instance as XML and then turned into the text written
    // here, in the same way as for substitutes.
    catalogue::TSortamentExDesignation designation;
    designation.SetSortamentEx(instance);
    result.Attribute("Designation")->SetAsString(catalogue::TranslateDesignation(designation.GetXML(), 0));
  }
  if (auto* standard = casts.as<TGOST>(object)) result.Attribute("URL")->SetAsString(standard->Get_URL());
}

void Writer::related(bo::BusinessObject* object, pellund::IBOObjectCollection& children) {
  auto* leaf = casts.as<TClassificationLeaf>(object);
  // An object that can hold properties brings along the classification leaf bound to it. Leaves
  // are excluded, so none is looked up for a leaf itself.
  if (auto* holder = casts.as<TPropHavingObject>(object); holder && !leaf)
    if (TClassificationLeaf* bound = catalogue::FindCurrentClassificationLeaf(holder))
      this->object(bound, children);
  const auto write = [&](bo::BusinessObject* child) {
    if (child) this->object(child, children);
  };
  // An instance brings its sortament and material whatever the options are, and a sortament its
  // shape and processing. With options 3 an instance therefore gets the sortament, with shape and
  // processing below it, and the material.
  if (auto* instance = casts.as<TSortamentEx>(object)) {
    TSortamentMaterial* link = instance->Get_sortamentMaterial();
    write(link ? link->Get_sortament() : nullptr);
    write(link ? link->Get_material() : nullptr);
  } else if (auto* sortament = casts.as<TSortament>(object)) {
    write(sortament->Get_shape());
    write(sortament->Get_processing());
  } else if (!(options & 4)) {
    // From here on parents are written, which needs bit 4. Instances and sortaments were handled
    // by the branches above, so their parents are not written even with that bit set.
    return;
  } else if (leaf) {
    // The parent passes through object() as well and writes its own parent in turn, so bit 4 gives
    // the whole chain up to the root, nested from the inside out.
    write(leaf->Get_partOfM());
  } else if (auto* node = casts.as<TClassificationNode>(object)) {
    write(node->Get_partOfG());
  } else if (auto* element = casts.as<TAbsTreeElement>(object)) {
    write(element->Get_partOf());
  }
}

// A classification leaf stands for the catalogue object bound to it.
bo::BusinessObject* resolveLeaf(bo::BusinessObject* object, int options) {
  auto* leaf = dynamic_cast<TClassificationLeaf*>(object);
  // Bit 8 asks for the leaf itself. Without the bit, a leaf that has no bound object still stands
  // for itself, so the result is null only if `object` was.
  if (!leaf || (options & 8)) return object;
  bo::BusinessObject* bound = leaf->Get_protoType();
  return bound ? bound : object;
}

// The object, its property links and their values as stored now: another
// program's rename or value is answered, not what this one read before.
void readValuesAgain(bo::BusinessObject* object) {
  std::vector<bo::BusinessObject*> rows{object};
  if (auto* holder = dynamic_cast<TPropHavingObject*>(object)) {
    // Called for its effect on the holder's property links; the returned list is not needed. It
    // has to come before the loop, which walks those links.
    CurrentObjects(holder, *holder->classInfo().members[TPropHavingObject::kpropDef]);
    for (bo::BusinessObject* link : holder->Get_propDefProperties()) {
      rows.push_back(link);
      for (bo::BusinessObject* value : static_cast<TProperties*>(link)->Get_propValue())
        rows.push_back(value);
    }
  }
  // The object, its links and their values are read again together in one call instead of row by
  // row.
  ReadStoredAgain(rows);
}

// "properties" get; false when the request was not answered.
bool answerProperties(pellund::IBORequest& request, pellund::IBOResponse& response) {
  RequireCatalogue();
  const QString action = ReadRequestAttribute(request, response, "Action", true).toLower();
  // The action was lower-cased when it was read, so the marker must be lower-cased too, or a
  // marker with capitals would not be recognised.
  if (action == QString::fromLatin1(AbsentMarker).toLower()) return false;
  if (!CheckAttributeValue(request, response, "Action", {"get", "set"})) return false;
  bo::BusinessObject* object = nullptr;
  if (!ReadRequestObject(request, response, ClassIdTable(), object)) return false;
  if (action == "set") {
    // Values are written one at a time through "setproperty"; answering
    // success here would claim a write that never happened.
    SetResponseError(response, ErrBadValue, rs::BadAttributeValue, {request.Name(), action, "Action"});
    return false;
  }
  // Options may be left out or empty, and 3 then applies. A text that is not an integer ends the
  // request instead of falling back to the default.
  int options = 3;
  if (!ReadRequestAttribute(request, response, "Options", false).isEmpty() &&
      !ReadIntegerAttribute(request, response, "Options", options))
    return false;
  Writer w;
  w.options = options;
  // The wanted codes are the values of the entries below "Properties"; the names of those entries
  // do not matter.
  if (const pellund::IBOAttribute* codes = request.Attributes().Find("Properties"))
    for (int i = 0; i < codes->Attributes().Count(); ++i) w.codes << codes->Attributes().Item(i)->Value();
  // The leaf is resolved before the second read, so the rows brought up to date are those of the
  // object that is written, not of the leaf.
  bo::BusinessObject* shown = resolveLeaf(object, options);
  readValuesAgain(shown);
  if (shown->isDeleted()) {
    // Another program deleted it a moment ago.
    SetResponseError(response, ErrObjectNotFound, rs::ObjectNotFound,
                     {QStringLiteral("ObjectID"), ReadRequestAttribute(request, response, "ClassID", false),
                      ReadRequestAttribute(request, response, "ObjectID", false)});
    return false;
  }
  // The response itself is the target collection, so the object becomes its top entry.
  // answerPropertiesAsXml relies on this when it takes Item(0).
  w.object(shown, response);
  return true;
}

void answerPropertiesAsXml(pellund::IBORequest& request, pellund::IBOResponse& response) {
  // Runs the plain request first and converts its result, so both actions apply the same checks,
  // options and errors. On failure the response stays as answerProperties left it.
  if (!answerProperties(request, response) || response.Count() == 0) return;
  pellund::IBOObject* first = response.Item(0);
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("Properties");
  // Tells the reader of the XML which decimal separator the system locale uses.
  root.append_child("Options")
      .append_attribute("DecimalSeparator")
      .set_value(QString(QLocale::system().decimalPoint()).toStdString().c_str());
  // The order here is the order of the XML attributes after PropCode.
  static const char* const names[] = {"PropName",  "PropID",      "MUnitID",   "MUnitDesignation",
                                      "ContextID", "ContextName", "Inherited", "ValueType",
                                      "Value",     "MinValue",    "MaxValue"};
  if (const pellund::IBOAttribute* list = first->Attributes().Find("Properties")) {
    for (int i = 0; i < list->Attributes().Count(); ++i) {
      const pellund::IBOAttribute* entry = list->Attributes().Item(i);
      pugi::xml_node p = root.append_child("Property");
      const auto add = [&](const char* name, const QString& value) {
        p.append_attribute(name).set_value(value.toStdString().c_str());
      };
      // An entry that was not written gives an empty text, so each Property element carries the
      // same twelve attributes. A value of type 1, for example, has empty MinValue and MaxValue.
      const auto sub = [&](const char* name) {
        const pellund::IBOAttribute* a = entry->Attributes().Find(QString::fromLatin1(name));
        return a ? a->Value() : QString();
      };
      // The code is the value of the entry itself, while the other texts are entries below it.
      add("PropCode", entry->Value());
      for (const char* name : names) add(name, sub(name));
    }
  }
  // Must come after the loop, as `list` and its entries belong to these attributes. The object and
  // its related objects stay in the response; the values are now in the "xml" attribute.
  first->Attributes().Clear();
  std::ostringstream text;
  doc.save(text, "  ");
  response.Attributes().Add("xml", QString::fromStdString(text.str()));
}

// The value record of the request for the definition; false with the
// response error set when the request holds no valid value.
bool readValueRecord(pellund::IBORequest& request, pellund::IBOResponse& response, TPropDef* def,
                     catalogue::TPropValueRec& rec) {
  // Reads one number and refuses infinities and NaN. NaN has to be stopped here, because each
  // comparison with it is false and it would pass the order checks below.
  const auto number = [&](const char* name, double& out) {
    if (!ReadFloatAttribute(request, response, name, out)) return false;
    if (std::isfinite(out)) return true;
    SetResponseError(response, ErrBadValue, rs::BadAttributeValue,
                     {request.Name(), request.Attributes().Find(name)->Value(), name});
    return false;
  };
  // Sets the error for a limit on the wrong side and returns false, so that the checks can return
  // its result directly.
  const auto outOfOrder = [&](const char* name) {
    SetResponseError(response, ErrBadValue, rs::BadAttributeValue,
                     {request.Name(), request.Attributes().Find(name)->Value(), name});
    return false;
  };
  // The definition's type, not the request, decides how Value is read: 0 numeric, 1 enumeration, 2
  // text, 3 boolean. ValueKind is set to the matching code that the "properties" answer reports as
  // ValueType.
  switch (def->Get_PropType()) {
    case 0: {
      // ValueType may be left out for numbers and then means 1, a single value.
      const QString typeText = ReadRequestAttribute(request, response, "ValueType", false).trimmed();
      rec.ValueKind = typeText.isEmpty() ? 1 : typeText.toInt();
      // The text itself is compared because toInt() is more lenient: "01" converts to 1 but is
      // refused here.
      if (!typeText.isEmpty() && typeText != "1" && typeText != "2" && typeText != "3") {
        SetResponseError(response, ErrBadValue, rs::BadAttributeValue,
                         {request.Name(), typeText, "ValueType"});
        return false;
      }
      if (rec.ValueKind == 1) return number("Value", rec.Nominal);
      if (rec.ValueKind == 2) {
        if (!number("MinValue", rec.RangeMin) || !number("MaxValue", rec.RangeMax)) return false;
        // Equal limits are accepted: 5 to 5 passes, while 5 to 3 is refused with MaxValue named in
        // the error.
        if (rec.RangeMin > rec.RangeMax) return outOfOrder("MaxValue");
        rec.Nominal = rec.RangeMin;
        return true;
      }
      // The request gives absolute limits, but the record holds deviations from the nominal value.
      // Value 10 with MinValue 9.5 and MaxValue 10.25 gives DeviationUp 0.25 and DeviationDown
      // -0.5. The order checks make sure that the upper deviation is not negative and the lower
      // one not positive.
      double low = 0, high = 0;
      if (!number("Value", rec.Nominal) || !number("MinValue", low) || !number("MaxValue", high))
        return false;
      if (low > rec.Nominal) return outOfOrder("MinValue");
      if (high < rec.Nominal) return outOfOrder("MaxValue");
      rec.DeviationUp = high - rec.Nominal;
      rec.DeviationDown = low - rec.Nominal;
      return true;
    }
    case 1: {
      const QString text = ReadRequestAttribute(request, response, "Value", true);
      if (text == QLatin1String(AbsentMarker)) return false;
      // The text must equal an item of the definition exactly, including letter case. The first
      // match is taken, and the record gets both the item and its text.
      for (bo::BusinessObject* i : def->Get_items())
        if (auto* item = static_cast<TPropDefEnumItem*>(i); item->Get_ItemValue() == text) {
          rec.ValueKind = 5;
          rec.EnumItem = item;
          rec.ValueText = text;
          return true;
        }
      SetResponseError(response, ErrBadValue, rs::BadAttributeValue, {request.Name(), text, "Value"});
      return false;
    }
    case 2: {
      // The attribute must be present, but it may be empty: an empty text is a valid value here.
      const QString text = ReadRequestAttribute(request, response, "Value", true);
      if (text == QLatin1String(AbsentMarker)) return false;
      rec.ValueKind = 4;
      rec.ValueText = text;
      return true;
    }
    case 3: {
      if (ReadRequestAttribute(request, response, "Value", true) == QLatin1String(AbsentMarker)) return false;
      if (!CheckAttributeValue(request, response, "Value", {"0", "1"})) return false;
      rec.ValueKind = 6;
      rec.Nominal = request.Attributes().Find("Value")->Value() == "1" ? 1 : 0;
      return true;
    }
    default:
      // The fault lies in the definition, not in an attribute of the request, so the error reports
      // the definition's own type number.
      SetResponseError(response, ErrBadValue, rs::BadAttributeValue,
                       {request.Name(), QString::number(def->Get_PropType()), "PropType"});
      return false;
  }
}

void answerSetProperty(pellund::IBORequest& request, pellund::IBOResponse& response) {
  RequireCatalogue();
  // A value written inside an open editor's level would be undone by its
  // Cancel after the client was told it is stored.
  if (RefuseWhileBusy(request, response)) return;
  bo::BusinessObject* object = nullptr;
  if (!ReadRequestObject(request, response, SetPropertyClassTable(), object)) return;
  if (auto* leaf = dynamic_cast<TClassificationLeaf*>(object)) {
    // A value set on a leaf goes to the catalogue object bound to it. Without a bound object there
    // is nothing to write to, and the request ends with an error.
    object = leaf->Get_protoType();
    if (!object) {
      SetResponseError(response, ErrNoMatchedObject, rs::NoMatchedObject);
      return;
    }
  }
  // The result may be null, also because the object bound to a leaf can be of another class than
  // the request named. It is tested further down, after PropID and ContextID, so errors in those
  // two are reported first.
  auto* holder = dynamic_cast<TPropHavingObject*>(object);
  const QString propID = ReadRequestAttribute(request, response, "PropID", true);
  if (propID == QLatin1String(AbsentMarker)) return;
  if (!CheckNonEmptyAttribute(request, response, "PropID")) return;
  auto* def = dynamic_cast<TPropDef*>(FindRequestObject(request, response, "PropID", "PropDef", propID));
  if (!def) return;
  // The context is optional, and an empty ID means none. Here the object is looked up just to
  // prove that it exists; the ID is what gets passed on.
  const QString contextID = ReadRequestAttribute(request, response, "ContextID", false).trimmed();
  if (!contextID.isEmpty() && !FindRequestObject(request, response, "ContextID", "Context", contextID))
    return;
  if (!holder) {
    SetResponseError(response, ErrUnknownClass, rs::UnknownClass,
                     {request.Name(), MemberText(object, "ClassID")});
    return;
  }
  catalogue::TPropValueRec rec;
  if (!readValueRecord(request, response, def, rec)) return;
  // Writing comes last: each failed check above returns before it and leaves the stored value as
  // it was.
  catalogue::SetPropertyValue(holder, def, contextID, rec);
}

}  // namespace

// Writes the object as given: a leaf is not resolved and nothing is read again, so the caller must
// do both beforehand if it needs them.
void WriteObject(bo::BusinessObject* object, pellund::IBOObjectCollection& target, int options,
                 const QStringList& codes) {
  Writer w;
  w.options = options;
  w.codes = codes;
  w.object(object, target);
}

void WriteObjectList(const std::vector<bo::BusinessObject*>& objects, pellund::IBOObjectCollection& target,
                     int options) {
  // One Writer for the whole list lets the objects share the remembered casts and the state of the
  // units server. Its codes stay empty, so the properties are not filtered by code.
  Writer w;
  w.options = options;
  for (bo::BusinessObject* object : objects) {
    auto* leaf = w.casts.as<TClassificationLeaf>(object);
    // The same rule as in resolveLeaf, but with the remembered cast, as it runs for each object of
    // a long list.
    bo::BusinessObject* bound = leaf && !(options & 8) ? leaf->Get_protoType() : nullptr;
    w.object(bound ? bound : object, target);
  }
}

void RegisterPropertyHandlers() {
  // The lambda drops the bool result, which matters to answerPropertiesAsXml but not to a handler.
  RegisterAction({"properties"}, [](pellund::IBORequest& request, pellund::IBOResponse& response) {
    answerProperties(request, response);
  });
  RegisterAction({"propertiesasxml"}, answerPropertiesAsXml);
  RegisterAction({"setproperty"}, answerSetProperty);
}

}  // namespace automation::handlers

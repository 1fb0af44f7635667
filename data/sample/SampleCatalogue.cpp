#include "data/sample/SampleCatalogue.h"

#include <QVariant>
#include <memory>

#include "model/Install.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ObjectSystem.h"

namespace sample {

using bo::BusinessObject;

const bo::ModelInfo& catalogueModel() {
  // Installed once for the process: the generated classes and their hooks.
  static const bool registered = (model::Install(), true);
  Q_UNUSED(registered);
  return BusinessClasses_model();
}

int memberIndex(BusinessObject* o, const char* member) {
  const bo::MemberInfo* m = o->classInfo().findMember(QString::fromLatin1(member));
  if (!m) throw bo::ObjectError(QStringLiteral("%1 has no member %2").arg(o->classInfo().name, member));
  return m->index;
}

void setValue(BusinessObject* o, const char* member, const QVariant& value) {
  o->setValue(memberIndex(o, member), value);
}

QVariant value(BusinessObject* o, const char* member) { return o->value(memberIndex(o, member)); }

void link(BusinessObject* o, const char* role, BusinessObject* target) {
  const int i = memberIndex(o, role);
  if (o->classInfo().members[i]->isMulti())
    o->addObject(i, target);
  else
    o->setSingle(i, target);
}

BusinessObject* single(BusinessObject* o, const char* role) { return o->single(memberIndex(o, role)); }

namespace {

class Builder {
 public:
  Builder(bo::ObjectSystem& s) : s_(s) {}

  BusinessObject* make(const char* cls) {
    BusinessObject* o = s_.create(QString::fromLatin1(cls));
    ++counts.objects;
    if (o->classInfo().findMember(u"ObjectID")) setValue(o, "ObjectID", objectId());
    return o;
  }
  // Link objects made by linking count too.
  void linked(int n = 1) { counts.objects += n; }

  QString objectId() {
    // Deterministic, in the shape of the catalogue's identifiers.
    return QStringLiteral("V%1").arg(++serial_, 32, 16, QLatin1Char('0')).toUpper();
  }

  CatalogueCounts counts;

 private:
  bo::ObjectSystem& s_;
  quint64 serial_ = 0;
};

const char* const kGrades[] = {"Сталь", "Чугун", "Бронза", "Латунь", "Алюминий", "Титан", "Медь", "Полиамид"};
const char* const kShapes[] = {"Круг",    "Лист",   "Труба",     "Уголок",
                               "Швеллер", "Полоса", "Проволока", "Шестигранник"};

}  // namespace

CatalogueCounts buildCatalogue(bo::ObjectSystem& system, int objects) {
  Builder b(system);
  auto& n = b.counts;
  // Fixed parts scale with the size: one group per ~400 objects, one
  // standard per ~150, one sortament per ~250.
  const int groupCount = std::max(2, objects / 400);
  const int standardCount = std::max(1, objects / 150);
  const int sortamentCount = std::max(1, objects / 250);

  BusinessObject* propGroup = b.make("PropDefGroup");
  setValue(propGroup, "Name", QStringLiteral("Механические свойства"));
  std::vector<BusinessObject*> propDefs;
  for (int i = 0; i < 4; ++i) {
    BusinessObject* d = b.make("PropDef");
    setValue(d, "Name", QStringLiteral("Свойство %1").arg(i + 1));
    setValue(d, "Code", QStringLiteral("P%1").arg(i + 1));
    setValue(d, "PropType", 0);
    link(d, "partOf", propGroup);
    propDefs.push_back(d);
  }

  std::vector<BusinessObject*> groups;
  for (int i = 0; i < groupCount; ++i) {
    BusinessObject* g = b.make("MaterialGroup");
    setValue(g, "Name", QStringLiteral("%1, группа %2").arg(QString::fromUtf8(kGrades[i % 8])).arg(i + 1));
    setValue(g, "Status", 1);
    if (i >= 2) link(g, "partOf", groups[i % 2]);  // two roots, the rest below them
    groups.push_back(g);
  }
  n.groups = groupCount;

  std::vector<BusinessObject*> gostMat, gostSort;
  for (int i = 0; i < standardCount; ++i) {
    BusinessObject* d = b.make(i % 2 ? "GOST_SORT" : "GOST_Mat");
    setValue(d, "Name", QStringLiteral("ГОСТ %1-%2").arg(1000 + i).arg(70 + i % 30));
    (i % 2 ? gostSort : gostMat).push_back(d);
  }
  if (gostSort.empty()) {
    gostSort.push_back(b.make("GOST_SORT"));
    setValue(gostSort.back(), "Name", QStringLiteral("ГОСТ 2590-2006"));
  }
  n.standards = int(gostMat.size() + gostSort.size());

  struct SortamentParts {
    BusinessObject* sortament;
    std::vector<BusinessObject*> sizes;
  };
  std::vector<SortamentParts> sortaments;
  for (int i = 0; i < sortamentCount; ++i) {
    SortamentParts p;
    p.sortament = b.make("Sortament");
    setValue(p.sortament, "Name", QStringLiteral("%1 %2").arg(QString::fromUtf8(kShapes[i % 8])).arg(i + 1));
    link(p.sortament, "gost_SORT", gostSort[i % gostSort.size()]);
    std::vector<BusinessObject*> defs;
    for (int d = 0; d < 2; ++d) {
      BusinessObject* def = b.make("DefinedSizeDef");
      setValue(def, "Name", d ? QStringLiteral("Толщина") : QStringLiteral("Диаметр"));
      setValue(def, "Code", d ? QStringLiteral("S") : QStringLiteral("D"));
      link(def, "sortament", p.sortament);
      defs.push_back(def);
      ++n.definedSizes;
    }
    for (int t = 0; t < 5; ++t) {
      BusinessObject* tsv = b.make("TypoSizeValue");
      setValue(tsv, "ItemValue", QStringLiteral("%1x%2").arg(10 + 2 * t).arg(1 + t));
      setValue(tsv, "ItemKey", QStringLiteral("K%1").arg(t));
      link(tsv, "sortament", p.sortament);
      for (BusinessObject* def : defs) {
        link(tsv, "definedSizeDef", def);  // makes the DefinedSizeValue
        b.linked();
      }
      p.sizes.push_back(tsv);
      ++n.typoSizes;
    }
    sortaments.push_back(std::move(p));
  }
  n.sortaments = sortamentCount;

  // Materials until the size is reached: each with two sortaments, two
  // instances per sortament and one property value.
  for (int i = 0; n.objects < objects; ++i) {
    BusinessObject* m = b.make("Material");
    setValue(m, "Name", QStringLiteral("%1 %2").arg(QString::fromUtf8(kGrades[i % 8])).arg(10 + i));
    setValue(m, "Code", QStringLiteral("M%1").arg(i + 1, 6, 10, QLatin1Char('0')));
    setValue(m, "Status", i % 5 ? 1 : 0);
    setValue(m, "Description", QStringLiteral("Материал %1: применение и свойства").arg(i + 1).toUtf8());
    link(m, "partOf", groups[groupCount > 2 ? 2 + i % (groupCount - 2) : i % groupCount]);
    if (!gostMat.empty()) link(m, "gost_Mat", gostMat[i % gostMat.size()]);
    ++n.materials;
    for (int k = 0; k < 2 && n.objects < objects; ++k) {
      const SortamentParts& sp = sortaments[(i + k * 7) % sortaments.size()];
      link(m, "sortament", sp.sortament);
      b.linked();
      const int smIndex = memberIndex(m, "SortamentMaterial");
      BusinessObject* sm = m->objects(smIndex).back();
      for (int e = 0; e < 2 && n.objects < objects; ++e) {
        BusinessObject* ex = b.make("SortamentEx");
        link(ex, "sortamentMaterial", sm);
        link(ex, "typoSizeValue", sp.sizes[(i + e) % sp.sizes.size()]);
        setValue(ex, "Code", QStringLiteral("E%1-%2-%3").arg(i + 1).arg(k).arg(e));
        setValue(ex, "HashCode",
                 QStringLiteral("%1").arg(quint64(i) * 7919 + k * 31 + e, 16, 16, QLatin1Char('0')));
        ++n.instances;
      }
    }
    if (n.objects < objects) {
      BusinessObject* def = propDefs[i % propDefs.size()];
      link(m, "propDef", def);  // makes the Properties link object
      b.linked();
      BusinessObject* props = m->objects(memberIndex(m, "propDefProperties")).back();
      BusinessObject* pv = b.make("PropValue");
      link(pv, "properties", props);
      setValue(pv, "FormatType", 1);
      setValue(pv, "BU_Origin", 100.0 + i);
      setValue(pv, "BU_Min", 100.0 + i);
      setValue(pv, "BU_Max", 100.0 + i);
      setValue(pv, "TextValue", QStringLiteral(" "));
      ++n.propertyValues;
    }
  }
  return n;
}

}  // namespace sample

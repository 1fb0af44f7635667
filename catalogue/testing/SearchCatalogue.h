#pragma once
// The searches' catalogue: the shipped sample opened as the program opens it
// (in SetUp, so a suite may put services in place before), with a few
// values of the property types the sample lacks (enumeration, yes/no, text),
// a code on one sortament instance, and on request a small external
// classification. Everything added is saved, so the database sees it.
#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "catalogue/PropertyValues.h"
#include "catalogue/testing/OpenCatalogue.h"
#include "model/Identity.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/testkit/TempHome.h"

class SearchCatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sampleCatalogue.emplace(home);
    ASSERT_TRUE(sampleCatalogue->opened());
    for (const bo::ClassInfo* c : {&TMaterial::staticClassInfo(), &TPropDef::staticClassInfo(),
                                   &TMaterialGroup::staticClassInfo(), &TSortamentEx::staticClassInfo()})
      mapper().loadExtent(*c);
    addValues();
    mapper().UpdateDatabase();
  }
  void TearDown() override { sampleCatalogue.reset(); }

  bo::ObjectSystem& system() { return sampleCatalogue->system(); }
  bo::PersistenceMapper& mapper() { return sampleCatalogue->mapper(); }

  bo::BusinessObject* find(const QString& text, const QString& value) {
    bo::ocl::Variables vars;
    vars.set("varV", bo::ocl::Element::fromValue(value));
    const auto e = bo::ocl::evaluate(system(), nullptr, text, &vars);
    return e.kind == bo::ocl::Element::Kind::Object ? e.object : nullptr;
  }
  TPropDef* propDef(const char* code) {
    return static_cast<TPropDef*>(
        find("PropDef.allInstances->select(code=varV)->first", QString::fromUtf8(code)));
  }
  TMaterial* material(const QString& name) {
    return static_cast<TMaterial*>(find("Material.allInstances->select(name=varV)->first", name));
  }
  TMaterialGroup* group(const QString& name) {
    return static_cast<TMaterialGroup*>(find("MaterialGroup.allInstances->select(name=varV)->first", name));
  }

  // `count` materials named `prefix` and a number of three digits, in the
  // group, saved: more than one range of a search reads.
  void addMaterials(const QString& groupName, const QString& prefix, int count) {
    for (int i = 0; i < count; ++i) {
      auto* m = system().create<TMaterial>();
      m->Set_Name(prefix + QString::number(i).rightJustified(3, QChar('0')));
      m->Set_partOf(group(groupName));
    }
    mapper().UpdateDatabase();
  }

  // Names of found objects; a sortament instance as "<material>/<typo-size>".
  static std::set<QString> names(const std::vector<bo::BusinessObject*>& objects) {
    std::set<QString> out;
    for (bo::BusinessObject* o : objects) {
      if (auto* ex = dynamic_cast<TSortamentEx*>(o))
        out.insert(ex->Get_sortamentMaterial()->Get_material()->Get_Name() + "/" +
                   ex->Get_typoSizeValue()->Get_ItemValue());
      else if (auto* leaf = dynamic_cast<TClassificationLeaf*>(o))
        out.insert(leaf->Get_Designation());
      else if (auto* named = dynamic_cast<TNameAbleObject*>(o))
        out.insert(named->Get_Name());
    }
    return out;
  }

  TPropDef* newDef(const char* name, const char* code, int type) {
    auto* def = system().create<TPropDef>();
    if (def->Get_ObjectID().isEmpty()) def->Set_ObjectID(model::NewObjectID());
    def->Set_Name(QString::fromUtf8(name));
    def->Set_Code(code);
    def->Set_PropType(type);
    def->Set_partOf(propDef("RO")->Get_partOf());
    return def;
  }
  void setValue(const char* materialName, TPropDef* def, catalogue::TPropValueRec rec) {
    TMaterial* m = material(QString::fromUtf8(materialName));
    ASSERT_NE(m, nullptr) << materialName;
    catalogue::SetPropertyValue(m, def, QString(), rec);
  }

  void addValues() {
    TPropDef* weld = newDef("Свариваемость", "WELD", 1);
    TPropDefEnumItem* items[2];
    const char* texts[2] = {"без ограничений", "ограниченно"};
    for (int i = 0; i < 2; ++i) {
      items[i] = system().create<TPropDefEnumItem>();
      items[i]->Set_ItemValue(QString::fromUtf8(texts[i]));
      items[i]->Set_propDef(weld);
    }
    catalogue::TPropValueRec rec;
    rec.ValueKind = 5;
    rec.EnumItem = items[0];
    setValue("Сталь 20", weld, rec);
    rec.EnumItem = items[1];
    setValue("40Х", weld, rec);

    TPropDef* magnetic = newDef("Магнитный", "MAGN", 3);
    rec = {};
    rec.ValueKind = 6;
    rec.Nominal = 1;
    setValue("Сталь 20", magnetic, rec);
    rec.Nominal = 0;
    setValue("12Х18Н10Т", magnetic, rec);

    TPropDef* note = newDef("Примечание", "NOTE", 2);
    rec = {};
    rec.ValueKind = 4;
    rec.ValueText = QString::fromUtf8("Валы (улучшаемые)");
    setValue("Сталь 45", note, rec);
    rec.ValueText = QString::fromUtf8("O'Hara сплав");
    setValue("Д16", note, rec);

    for (bo::BusinessObject* o : system().extentObjects(TSortamentEx::staticClassInfo())) {
      auto* ex = static_cast<TSortamentEx*>(o);
      if (names({ex}) == std::set<QString>{QString::fromUtf8("Сталь 45/20")} &&
          ex->Get_typoSizeValue()->Get_sortament()->Get_gost_SORT()->Get_Name() == u"ГОСТ 2590-2006")
        ex->Set_Code(QString::fromUtf8("К-45/20"));
    }
  }

  // A node with three leaves "Л-1" .. "Л-3" whose external numeric
  // property (key K'1, stored in its own unit) is 10, 12 and 15.
  TExternalPropDef* addExternalLeaves() {
    // The classification's members come from its library; here they are
    // written directly. The objects are saved, so the database lists them.
    auto* def = system().create<TExternalPropDef>();
    def->Set_ExtKey("K'1");
    def->setLoadedValue(TExternalPropDef::kName, QString::fromUtf8("Длина"));
    def->setLoadedValue(TExternalPropDef::kPropType, 0);
    auto* node = system().create<TClassificationNode>();
    node->Set_ExtKey("N1");
    node->setLoadedValue(TClassificationNode::kName, QString::fromUtf8("Узел"));
    const double numbers[3] = {10, 12, 15};
    for (int i = 0; i < 3; ++i) {
      auto* leaf = system().create<TClassificationLeaf>();
      leaf->setLoadedValue(TClassificationLeaf::kDesignation, QString::fromUtf8("Л-%1").arg(i + 1));
      leaf->Set_ExtKey(QString("L%1").arg(i + 1));
      leaf->Get_M_partOfM().setObject(node);
      auto* prop = system().create<TExternalProp>();
      prop->setLoadedValue(TExternalProp::kNumberOriginal, numbers[i]);
      prop->Get_M_externalPropDef().setObject(def);
      prop->Get_M_classificationLeaf().setObject(leaf);
    }
    mapper().UpdateDatabase();
    return def;
  }

  testkit::TempHome home;
  std::optional<cattest::OpenCatalogue> sampleCatalogue;
};

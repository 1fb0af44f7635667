#pragma once
// An object system over the catalogue model with the designation services
// installed, and a small catalogue of one sortament instance whose
// technical-conditions document carries a designation pattern.
#include "catalogue/Designation.h"
#include "model/Install.h"
#include "model/testing/CatalogueTest.h"
#include "model/testing/DesignationPattern.h"

class DesignationTest : public cattest::CatalogueTest {
 protected:
  void prepare() override {
    model::Install();
    model::modelServices() = model::ModelServices();
    catalogue::InstallDesignationServices(model::modelServices());
    catalogue::FreeDesignationTranslator();
  }
  void TearDown() override {
    catalogue::FreeDesignationTranslator();
    cattest::CatalogueTest::TearDown();
  }

  TFieldDef* field(TDesignationPattern* pattern, const cattest::FieldSpec& s) {
    return cattest::addField(*sys, pattern, s);
  }

  // A sortament-material link of a new material and sortament, under `tu`.
  TSortamentMaterial* linkOf(const QString& material, const QString& sortament, TGOST_TU* tu) {
    auto* m = named<TMaterial>(material);
    auto* s = named<TSortament>(sortament);
    auto* standard = named<TGOST_SORT>("ГОСТ 2590-2006");
    s->Set_gost_SORT(standard);
    m->Get_sortament().Add(s);
    auto links = m->Get_SortamentMaterial();
    TSortamentMaterial* link = links.GetItem(links.Count() - 1);
    if (tu) link->Set_gost_TU(tu);
    return link;
  }

  TSortamentEx* instanceOf(TSortamentMaterial* link, const QString& typoSize) {
    auto* size = sys->create<TTypoSizeValue>();
    size->Set_ItemValue(typoSize);
    size->Set_sortament(link->Get_sortament());
    auto* ex = sys->create<TSortamentEx>();
    ex->Set_sortamentMaterial(link);
    ex->Set_typoSizeValue(size);
    return ex;
  }

  // A property value of the instance.
  TPropValue* valueOf(TPropHavingObject* owner, TPropDef* def) {
    owner->Get_propDef().Add(def);
    auto links = owner->Get_propDefProperties();
    auto* value = sys->create<TPropValue>();
    value->Set_properties(links.GetItem(links.Count() - 1));
    return value;
  }

  // The document's pattern with its starting field removed.
  TDesignationPattern* emptyPattern(TGOST_TU* tu) {
    TDesignationPattern* pattern = tu->Get_designationPattern();
    while (pattern->Get_fieldDef().Count() > 0) pattern->Get_fieldDef().GetItem(0)->Delete();
    return pattern;
  }
};

#pragma once
// The document editor's tests over the sample: the technical conditions
// "ГОСТ 1050-2013" whose template gets a property field, a designation
// property with a value on every instance of the template, saved.
#include "catalogue/PropertyValues.h"
#include "catalogue/UndoManager.h"
#include "editors/tests/EditorCatalogue.h"
#include "model/MaterialClasses_classes.h"
#include "model/testing/DesignationPattern.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/ocl/Ocl.h"

namespace editors::testing {

class DocumentCatalogue : public EditorCatalogue {
 protected:
  DocumentCatalogue() {
    conditions = first<TGOST_TU>(QStringLiteral("GOST_TU.allInstances->select(name = varName)"),
                                 QStringLiteral("ГОСТ 1050-2013"));
    EXPECT_NE(conditions, nullptr);
    pattern = conditions->Get_designationPattern();
    EXPECT_NE(pattern, nullptr);
    condition = addProperty(QStringLiteral("Состояние поставки"));
    field = addPropertyField(condition);
    catalogue::SaveChanges();
  }
  TPropDef* addProperty(const QString& name) {
    auto* def = sys().create<TPropDef>();
    def->Set_Name(name);
    def->Set_PropType(1);
    def->Set_Status(3);
    auto* item = sys().create<TPropDefEnumItem>();
    item->Set_ItemValue(QStringLiteral("Горячекатаный"));
    def->Get_items().Add(item);
    catalogue::TPropValueRec rec;
    rec.ValueKind = 5;
    rec.EnumItem = item;
    for (auto* o : pattern->Get_sortamentEx())
      catalogue::SetPropertyValue(static_cast<TSortamentEx*>(o), def, {}, rec);
    return def;
  }
  // A property field right of the base field's last right neighbour.
  TFieldDef* addPropertyField(TPropDef* def) {
    cattest::FieldSpec spec;
    spec.type = 1;
    spec.propDef = def;
    spec.prefix = QStringLiteral(" ");
    spec.alignment = 1;
    for (auto* f : pattern->Get_fieldDef())
      if (static_cast<TFieldDef*>(f)->Get_Expression() == u"sortamentMaterial.gost_TU.name")
        spec.parent = static_cast<TFieldDef*>(f);
    EXPECT_NE(spec.parent, nullptr);
    return cattest::addField(sys(), pattern, spec);
  }
  int instances() const { return pattern->Get_sortamentEx().Count(); }
  // The values of the definition on the template's instances.
  int values(TPropDef* def) {
    bo::ocl::Variables variables;
    variables.set(QStringLiteral("varDef"), bo::ocl::Element::fromObject(def));
    return int(
        bo::ocl::evaluate(sys(), pattern,
                          u"sortamentEx.propDefProperties.propValue->select(properties.propDef = varDef)",
                          &variables)
            .objects.size());
  }

  TGOST_TU* conditions = nullptr;
  TDesignationPattern* pattern = nullptr;
  TPropDef* condition = nullptr;
  TFieldDef* field = nullptr;
};

}  // namespace editors::testing

/*
 * Builds designation patterns as trees of fields: one function turns a spec into a field tied to
 * its pattern and parent, the other finds one instance in the catalogue and uses the first to
 * write a new pattern for it.
 */
#include "model/testing/DesignationPattern.h"

#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/objsys/persist/PersistenceMapper.h"

namespace cattest {

TFieldDef* addField(bo::ObjectSystem& system, TDesignationPattern* pattern, const FieldSpec& spec) {
  auto* f = system.create<TFieldDef>();
  f->Set_FieldType(spec.type);
  f->Set_Expression(spec.expression);
  f->Set_Prefix(spec.prefix);
  f->Set_Alignment(spec.alignment);
  f->Set_Status(spec.status);
  if (spec.propDef) f->Set_propDef(spec.propDef);
  f->Set_designationPattern(pattern);
  if (spec.parent) f->Set_basedOn(spec.parent);
  return f;
}

TSortamentEx* addDesignationPattern(bo::ObjectSystem& system, bo::PersistenceMapper& mapper) {
  // The search goes on after a match, so with several matching instances the last one is returned.
  TSortamentEx* instance = nullptr;
  for (bo::BusinessObject* o : bo::evaluateQuery(mapper, u"SortamentEx.allInstances").objects) {
    auto* i = static_cast<TSortamentEx*>(o);
    TSortamentMaterial* link = i->Get_sortamentMaterial();
    if (link && link->Get_material()->Get_Name() == u"Сталь 20" &&
        link->Get_sortament()->Get_Name() == u"Круг горячекатаный" &&
        i->Get_typoSizeValue()->Get_ItemValue() == u"20")
      instance = i;
  }
  if (!instance) return nullptr;
  auto* tu = system.create<TGOST_TU>();
  tu->Set_Name("ТУ 14-1-5228-93");
  instance->Get_sortamentMaterial()->Set_gost_TU(tu);
  // Relies on the new document already having a pattern. The loop removes its first field until
  // none is left, so the five fields below are the whole pattern.
  TDesignationPattern* pattern = tu->Get_designationPattern();
  while (pattern->Get_fieldDef().Count() > 0) pattern->Get_fieldDef().GetItem(0)->Delete();
  // A parent has to exist before its children: size hangs under head, line under size, and the two
  // texts under line with alignments 2 and 3.
  TFieldDef* head = addField(system, pattern, {3, "Круг"});
  TFieldDef* size = addField(system, pattern, {0, "typoSizeValue.itemValue", " ", head, 1});
  TFieldDef* line = addField(system, pattern, {4, "", "", size, 1});
  addField(system, pattern, {3, "ГОСТ 2590-2006", "", line, 2});
  addField(system, pattern, {0, "sortamentMaterial.material.name", "", line, 3});
  mapper.UpdateDatabase();
  return instance;
}

}  // namespace cattest

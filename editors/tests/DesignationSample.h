#pragma once
// A designation pattern for a sample instance (Сталь 20, round bar 20): a
// technical-conditions document whose pattern writes "Круг 20" over a
// fraction bar with the sortament's standard above and the material below.
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/objsys/persist/PersistenceMapper.h"

namespace editors::testing {

inline TFieldDef* addField(bo::ObjectSystem& s, TDesignationPattern* pattern, int type,
                           const QString& expression, const QString& prefix = {}, TFieldDef* parent = nullptr,
                           int alignment = 0) {
  auto* f = s.create<TFieldDef>();
  f->Set_FieldType(type);
  f->Set_Expression(expression);
  f->Set_Prefix(prefix);
  f->Set_Alignment(alignment);
  f->Set_designationPattern(pattern);
  if (parent) f->Set_basedOn(parent);
  return f;
}

// The instance, its link now under the document with the pattern; saved.
inline TSortamentEx* addDesignationPattern(bo::ObjectSystem& s, bo::PersistenceMapper& mapper) {
  TSortamentEx* instance = nullptr;
  for (bo::BusinessObject* o : bo::evaluateQuery(mapper, u"SortamentEx.allInstances").objects) {
    auto* i = static_cast<TSortamentEx*>(o);
    TSortamentMaterial* link = i->Get_sortamentMaterial();
    if (link && link->Get_material()->Get_Name() == u"Сталь 20" &&
        link->Get_sortament()->Get_Name().startsWith(u"Круг горячекатаный") &&
        i->Get_typoSizeValue()->Get_ItemValue() == u"20")
      instance = i;
  }
  if (!instance) return nullptr;
  auto* tu = s.create<TGOST_TU>();
  tu->Set_Name("ТУ 14-1-5228-93");
  instance->Get_sortamentMaterial()->Set_gost_TU(tu);
  TDesignationPattern* pattern = tu->Get_designationPattern();
  while (pattern->Get_fieldDef().Count() > 0) pattern->Get_fieldDef().GetItem(0)->Delete();
  TFieldDef* head = addField(s, pattern, 3, "Круг");
  TFieldDef* size = addField(s, pattern, 0, "typoSizeValue.itemValue", " ", head, 1);
  TFieldDef* line = addField(s, pattern, 4, "", "", size, 1);
  addField(s, pattern, 3, "ГОСТ 2590-2006", "", line, 2);
  addField(s, pattern, 0, "sortamentMaterial.material.name", "", line, 3);
  mapper.UpdateDatabase();
  return instance;
}

}  // namespace editors::testing

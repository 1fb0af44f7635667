// Which parts go with their whole when it is deleted.
#include "model/testing/CatalogueTest.h"

using ModelDeletion = cattest::CatalogueTest;

TEST_F(ModelDeletion, DeletingAGroupDeletesItsPartsAtEveryDepth) {
  auto* top = named<TMaterialGroup>("top");
  auto* sub = named<TMaterialGroup>("sub");
  auto* deep = named<TMaterial>("deep");
  auto* near = named<TMaterial>("near");
  auto* outside = named<TMaterial>("outside");
  sub->Set_partOf(top);
  deep->Set_partOf(sub);
  top->Get_parts().Add(near);
  top->Delete();
  for (auto* o : {static_cast<bo::BusinessObject*>(top), static_cast<bo::BusinessObject*>(sub),
                  static_cast<bo::BusinessObject*>(deep), static_cast<bo::BusinessObject*>(near)})
    EXPECT_TRUE(o->isDeleted());
  EXPECT_FALSE(outside->isDeleted());
  EXPECT_EQ(count("MaterialGroup"), 0);
  EXPECT_EQ(count("Material"), 1);
}

TEST_F(ModelDeletion, DeletingAPropertyDefinitionDeletesItsItemsAndTheValuesThatChoseThem) {
  auto* pd = make<TPropDef>();
  auto* a = make<TPropDefEnumItem>();
  auto* b = make<TPropDefEnumItem>();
  a->Set_ItemValue("A");
  b->Set_ItemValue("B");
  pd->Get_items().Add(a);
  b->Set_propDef(pd);
  auto* v = make<TPropValue>();
  v->Set_enumItem(a);
  EXPECT_EQ(pd->GetItem("B"), b);
  EXPECT_EQ(pd->GetItem("C"), nullptr);
  pd->Delete();
  EXPECT_EQ(count("PropDefEnumItem"), 0);
  EXPECT_EQ(count("PropValue"), 0);
}

TEST_F(ModelDeletion, DeletingAFieldDeletesTheFieldsBasedOnItAtAnyDepth) {
  auto* p = make<TDesignationPattern>();  // comes with its first field
  auto* f1 = make<TFieldDef>();
  auto* f2 = make<TFieldDef>();
  auto* f3 = make<TFieldDef>();
  f2->Set_basedOn(f1);
  f3->Set_basedOn(f2);
  for (auto* f : {f1, f2, f3}) f->Set_designationPattern(p);
  f1->Delete();
  EXPECT_EQ(count("FieldDef"), 1);
  EXPECT_EQ(p->Get_fieldDef().Count(), 1);
}

TEST_F(ModelDeletion, DeletingAnAdministrationGroupDeletesEverythingBelow) {
  auto* top = make<TAdmUserGroup>();
  auto* sub = make<TAdmUserGroup>();
  auto* user = make<TAdmUser>();
  sub->Set_partOf(top);
  user->Set_partOf(sub);
  top->Delete();
  EXPECT_EQ(count("AdmElement"), 0);
}

TEST_F(ModelDeletion, CompositePartsListedAsGoingWithTheirOwner) {
  // a sortament material takes its instances, an instance's values go with
  // the property link, a note with its object
  auto* s = make<TSortament>();
  auto* m = make<TMaterial>();
  s->Get_material().Add(m);
  TSortamentMaterial* sm = s->Get_SortamentMaterial().GetItem(0);
  auto* ex = make<TSortamentEx>();
  ex->Set_sortamentMaterial(sm);
  auto* pd = make<TPropDef>();
  ex->Get_propDef().Add(pd);
  TProperties* link = ex->Get_propDefProperties().GetItem(0);
  auto* v = make<TPropValue>();
  v->Set_properties(link);
  auto* note = make<TArticle>();
  note->Set_articleAbleObject(m);

  sm->Delete();
  EXPECT_TRUE(ex->isDeleted());
  EXPECT_TRUE(v->isDeleted());  // the instance's property link and its values went too
  EXPECT_EQ(count("Properties"), 0);
  EXPECT_EQ(s->Get_material().Count(), 0);
  m->Delete();
  EXPECT_TRUE(note->isDeleted());
}

TEST_F(ModelDeletion, PlainLinksAreClearedNotFollowed) {
  auto* doc = make<TGOST_Mat>();
  auto* m = make<TMaterial>();
  m->Set_gost_Mat(doc);
  doc->Delete();
  EXPECT_FALSE(m->isDeleted());
  EXPECT_EQ(m->Get_gost_Mat(), nullptr);
}

TEST_F(ModelDeletion, CodificationOwnersTakeTheirParts) {
  auto* tmpl = make<TCodificationTemplate>();
  auto* item = make<TCodificationTemplateItem>();
  item->Set_template(tmpl);
  auto* code = make<TCodificationObjectCode>();
  code->Set_templateItem(item);
  auto* attr = make<TCodificationAttribute>();
  auto* value = make<TCodificationAttributeItem>();
  value->Set_attribute(attr);
  auto* top = make<TCodificationGroup>();
  auto* sub = make<TCodificationGroup>();
  sub->Set_partOf(top);

  tmpl->Delete();
  EXPECT_TRUE(item->isDeleted());
  // the object codes of an item are its parts, but only the listed owners
  // take their parts along; the code stays, unlinked
  EXPECT_FALSE(code->isDeleted());
  EXPECT_EQ(code->Get_templateItem(), nullptr);
  attr->Delete();
  EXPECT_TRUE(value->isDeleted());
  top->Delete();
  EXPECT_TRUE(sub->isDeleted());
}

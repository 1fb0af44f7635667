// Every member derived by OCL, evaluated on a small catalogue.
#include "model/testing/CatalogueTest.h"

using cattest::items;

namespace {

using Objs = std::vector<bo::BusinessObject*>;

class ModelDerivedMembers : public cattest::CatalogueTest {
 protected:
  void SetUp() override {
    cattest::CatalogueTest::SetUp();
    steels = named<TMaterialGroup>("Steels");
    carbon = named<TMaterialGroup>("Carbon");
    carbon->Set_partOf(steels);
    st3 = named<TMaterial>("St3");
    st3->Set_partOf(carbon);
    st10 = named<TMaterial>("St10");
    st10->Set_partOf(steels);
    gostMat = named<TGOST_Mat>("GOST 380");
    st3->Set_gost_Mat(gostMat);

    defs = named<TPropDefGroup>("Properties");
    density = named<TPropDef>("Density");
    density->Set_partOf(defs);
    grade = named<TPropDef>("Grade");
    grade->Set_PropType(1);
    grade->Set_partOf(defs);
    itemA = make<TPropDefEnumItem>();
    itemA->Set_ItemValue("A");
    itemA->Set_propDef(grade);

    pSteels = link(steels, density);
    pSt3 = link(st3, grade);
    value = make<TPropValue>();
    value->Set_enumItem(itemA);
    value->Set_properties(pSt3);

    hot = named<TProcessing>("Hot rolled");
    round = named<TShape>("Round");
    pHot = link(hot, density);
    pRound = link(round, grade);
    gostSort = named<TGOST_SORT>("GOST 2590");
    bar = named<TSortament>("Bar");
    bar->Set_gost_SORT(gostSort);
    bar->Set_processing(hot);
    bar->Set_shape(round);
    t10 = make<TTypoSizeValue>();
    t10->Set_ItemValue("10");
    t10->Set_sortament(bar);
    bar->Get_material().Add(st3);
    sm = bar->Get_SortamentMaterial().GetItem(0);
    tu = named<TGOST_TU>("TU 14");
    sm->Set_gost_TU(tu);
    instance = make<TSortamentEx>();
    instance->Set_sortamentMaterial(sm);
    instance->Set_typoSizeValue(t10);
    pInstance = link(instance, density);
  }
  TProperties* link(TPropHavingObject* owner, TPropDef* def) {
    owner->Get_propDef().Add(def);
    auto links = owner->Get_propDefProperties();
    return links.GetItem(links.Count() - 1);
  }

  TMaterialGroup *steels, *carbon;
  TMaterial *st3, *st10;
  TGOST_Mat* gostMat;
  TPropDefGroup* defs;
  TPropDef *density, *grade;
  TPropDefEnumItem* itemA;
  TProperties *pSteels, *pSt3, *pHot, *pRound, *pInstance;
  TPropValue* value;
  TProcessing* hot;
  TShape* round;
  TGOST_SORT* gostSort;
  TSortament* bar;
  TTypoSizeValue* t10;
  TSortamentMaterial* sm;
  TGOST_TU* tu;
  TSortamentEx* instance;
};

}  // namespace

TEST_F(ModelDerivedMembers, ClassID) {
  struct Case {
    bo::BusinessObject* o;
    const char* id;
  } cases[] = {{st3, "Material"},
               {instance, "SortamentEx"},
               {gostMat, "GOST_Mat"},
               {sm, "SortamentMaterial"},
               {make<TDummy>(), "Dummy"}};
  for (const Case& c : cases) EXPECT_EQ(static_cast<TBusinessClassesRoot*>(c.o)->Get_ClassID(), c.id);
}

TEST_F(ModelDerivedMembers, TreeMembers) {
  EXPECT_EQ(items(st3->Get_parents()), (Objs{steels, carbon}));  // outermost first
  EXPECT_TRUE(steels->Get_parents().isEmpty());
  EXPECT_EQ(items(steels->Get_parts()), (Objs{carbon, st10}));
  EXPECT_EQ(items(steels->Get_subNodes()), (Objs{carbon}));
  EXPECT_EQ(items(steels->Get_allNodes()), (Objs{steels, carbon}));
  EXPECT_EQ(items(carbon->Get_allNodes()), (Objs{carbon}));
  EXPECT_EQ(items(steels->Get_members()), (Objs{st10, st3}));  // leaves only
  EXPECT_EQ(items(steels->Get_allMembers()), (Objs{carbon, st10, st3}));
  // moving a leaf is seen at once
  st3->Set_partOf(steels);
  EXPECT_EQ(items(st3->Get_parents()), (Objs{steels}));
  EXPECT_TRUE(carbon->Get_members().isEmpty());
}

TEST_F(ModelDerivedMembers, InheritedProperties) {
  EXPECT_EQ(items(carbon->Get_inhProp()), (Objs{pSteels}));
  EXPECT_EQ(items(st3->Get_inhProp()), (Objs{pSteels, pSt3}));
  EXPECT_EQ(items(bar->Get_inhProp()), (Objs{pHot, pRound}));
  EXPECT_EQ(items(sm->Get_inhProp()), (Objs{pHot, pRound, pSteels, pSt3}));
  EXPECT_EQ(items(instance->Get_inhProp()), (Objs{pHot, pRound, pSteels, pSt3, pInstance}));
  EXPECT_TRUE(make<TSortament>()->Get_inhProp().isEmpty());
  // a new link on an ancestor reaches the descendants
  TProperties* more = link(carbon, grade);
  EXPECT_EQ(items(st3->Get_inhProp()), (Objs{pSteels, more, pSt3}));
  // a leaf shows its counterpart's set; without one it shows nothing
  auto* leaf = make<TClassificationLeaf>();
  EXPECT_TRUE(leaf->Get_inhProp().isEmpty());
  leaf->Set_protoType(instance);
  EXPECT_EQ(leaf->Get_inhProp().Count(), 6);  // the instance's five and the new one
  leaf->Set_protoType(st3);
  EXPECT_EQ(items(leaf->Get_inhProp()), (Objs{pSteels, more, pSt3}));
}

TEST_F(ModelDerivedMembers, BuiltFrom) {
  EXPECT_EQ(items(instance->Get_bCR()), (Objs{instance, st3, bar, hot, round, tu, t10}));
  EXPECT_EQ(items(bar->Get_bCR()), (Objs{bar, hot, round}));
  EXPECT_EQ(items(sm->Get_bCR()), (Objs{st3, bar, hot, round, tu}));
  EXPECT_EQ(items(st3->Get_bCR()), (Objs{st3}));
  EXPECT_EQ(items(steels->Get_bCR()), (Objs{steels}));
  EXPECT_TRUE(density->Get_bCR().isEmpty());
  auto* leaf = make<TClassificationLeaf>();
  leaf->Set_protoType(st3);
  EXPECT_EQ(items(leaf->Get_bCR()), (Objs{leaf, st3}));
}

TEST_F(ModelDerivedMembers, CategoryMembersOfObjects) {
  EXPECT_EQ(items(steels->Get_cMembers()), (Objs{carbon, st10}));
  EXPECT_EQ(items(st3->Get_cMembers()), (Objs{bar, instance}));
  EXPECT_EQ(items(bar->Get_cMembers()), (Objs{st3, instance}));
  EXPECT_EQ(items(sm->Get_cMembers()), (Objs{instance}));
  EXPECT_EQ(items(gostMat->Get_cMembers()), (Objs{st3, instance}));
  EXPECT_EQ(items(round->Get_cMembers()), (Objs{bar, instance}));
  EXPECT_EQ(items(tu->Get_cMembers()), (Objs{sm, instance}));
  EXPECT_EQ(items(hot->Get_cMembers()), (Objs{bar, instance}));
  EXPECT_EQ(items(gostSort->Get_cMembers()), (Objs{bar, instance}));
  auto* gostProc = make<TGost_Proc>();
  hot->Set_gost_PROC(gostProc);
  EXPECT_EQ(items(gostProc->Get_cMembers()), (Objs{hot, instance}));
  EXPECT_TRUE(instance->Get_cMembers().isEmpty());
  auto* a = make<TAdmCategory>();
  auto* b = make<TAdmCategory>();
  st3->Get_categoryObject().Add(a);
  EXPECT_EQ(items(st3->Get_allCategories()), (Objs{a, b}));
  EXPECT_EQ(items(st3->Get_notPresentCategories()), (Objs{b}));
}

TEST_F(ModelDerivedMembers, SortamentMembers) {
  EXPECT_EQ(items(round->Get_sortamentMaterial()), (Objs{sm}));
  EXPECT_EQ(items(hot->Get_sortamentMaterial()), (Objs{sm}));
  ASSERT_TRUE(tu->Get_designationPattern());
  EXPECT_EQ(instance->Get_designationPattern(), tu->Get_designationPattern());
  EXPECT_EQ(items(tu->Get_designationPattern()->Get_sortamentEx()), (Objs{instance}));
  sm->Set_gost_TU(nullptr);
  EXPECT_EQ(instance->Get_designationPattern(), nullptr);
  EXPECT_EQ(pInstance->Get_sortamentMaterial(), nullptr);
}

TEST_F(ModelDerivedMembers, NamesAndTypes) {
  EXPECT_EQ(st3->Get_NameAndDoc(), "St3 GOST 380");
  EXPECT_EQ(st10->Get_NameAndDoc(), "St10 ");
  gostMat->Set_Name("GOST 1050");
  EXPECT_EQ(st3->Get_NameAndDoc(), "St3 GOST 1050");
  EXPECT_EQ(value->Get_PropType(), 1);
  grade->Set_PropType(2);
  EXPECT_EQ(value->Get_PropType(), 2);
}

TEST_F(ModelDerivedMembers, CodificationMembers) {
  auto* topic = make<TCodificationTopic>();
  topic->Set_Topic(1);
  auto* attr = make<TCodificationAttribute>();
  attr->Set_codificationTopic(topic);
  auto* table = make<TCodificationTable>();
  table->Set_attribute(attr);
  EXPECT_EQ(attr->Get_Topic(), 1);
  EXPECT_EQ(table->Get_Topic(), 1);
  auto* tmpl = make<TCodificationTemplate>();
  tmpl->Set_Name("T");
  auto* item = make<TCodificationTemplateItem>();
  item->Set_template(tmpl);
  EXPECT_EQ(item->Get_FullName(), item->Get_DisplayName() + " (T)");

  auto* top = make<TCodificationGroup>();
  auto* mid = make<TCodificationGroup>();
  auto* low = make<TCodificationGroup>();
  mid->Set_partOf(top);
  low->Set_partOf(mid);
  EXPECT_EQ(items(low->Get_allParents()), (Objs{mid, top}));  // nearest first
  EXPECT_TRUE(top->Get_allParents().isEmpty());
}

TEST_F(ModelDerivedMembers, AdministrationMembers) {
  auto* top = make<TAdmRoleGroup>();
  auto* sub = make<TAdmRoleGroup>();
  auto* r1 = make<TAdmRole>();
  auto* r2 = make<TAdmRole>();
  sub->Set_partOf(top);
  r1->Set_partOf(sub);
  r2->Set_partOf(top);
  EXPECT_EQ(items(r1->Get_allParents()), (Objs{sub, top}));
  EXPECT_EQ(items(top->Get_allMembers()), (Objs{sub, r2, r1}));

  auto* user = make<TAdmUser>();
  auto* shared = make<TAdmCategory>();
  auto* own = make<TAdmCategory>();
  auto* act = make<TAdmAction>();
  user->Get_admRole().Add(r1);
  user->Get_admRole().Add(r2);
  r1->Get_admCategory().Add(shared);
  r2->Get_admCategory().Add(shared);
  r2->Get_admCategory().Add(own);
  r1->Get_admAction().Add(act);
  EXPECT_EQ(items(user->Get_categories()), (Objs{shared, own}));  // once each
  EXPECT_EQ(items(user->Get_actions()), (Objs{act}));
  shared->Set_Enabled(true);
  EXPECT_EQ(items(user->Get_enabledCategories()), (Objs{shared}));
  EXPECT_EQ(items(user->Get_disabledCategories()), (Objs{own}));
  EXPECT_EQ(r2->Get_RoleCategory().Count(), 2);
  r2->Get_admCategory().Remove(own);
  EXPECT_EQ(r2->Get_RoleCategory().Count(), 1);
  EXPECT_EQ(count("RoleCategory"), 2);
}

TEST_F(ModelDerivedMembers, ExternalClassificationTree) {
  auto* root = make<TClassificationNode>();
  auto* sub = make<TClassificationNode>();
  auto* deeper = make<TClassificationNode>();
  auto* l1 = make<TClassificationLeaf>();
  auto* l2 = make<TClassificationLeaf>();
  // external links: set through the lists, as the external data would
  root->Get_partsG().Add(sub);
  sub->Get_partsG().Add(deeper);
  root->Get_partsM().Add(l1);
  deeper->Get_partsM().Add(l2);
  EXPECT_EQ(items(root->Get_allLeafs()), (Objs{l1, l2}));
  EXPECT_EQ(items(root->Get_allNodes()), (Objs{deeper, sub}));
  EXPECT_EQ(l2->RootNode(), root);
  EXPECT_EQ(root->RootNode(), root);
}

TEST_F(ModelDerivedMembers, TypedListsAndLinks) {
  auto parts = steels->Get_parts();
  const int n = parts.Count();
  parts.Add(nullptr);
  EXPECT_EQ(parts.Count(), n);
  EXPECT_EQ(parts.IndexOf(st3), -1);
  EXPECT_TRUE(parts.Includes(st10));
  EXPECT_EQ(make<TMaterial>()->Get_gost_Mat(), nullptr);
  // a value linked to a property link is in its list at once
  auto* v = make<TPropValue>();
  v->Set_properties(pSteels);
  EXPECT_TRUE(pSteels->Get_propValue().Includes(v));
  // one definition on two objects: two link objects, each with its values
  EXPECT_EQ(density->Get_propHavingObjectProperties().Count(), 3);
  EXPECT_NE(pSteels, pHot);
  // substitutions: one link object in each direction
  auto* a = make<TMaterial>();
  auto* c = make<TMaterial>();
  st10->Get_substitutes().Add(a);
  c->Get_substitutes().Add(st10);
  EXPECT_EQ(st10->Get_substitutesSubstitution().Count(), 1);
  EXPECT_EQ(st10->Get_substitutedbySubstitution().Count(), 1);
  EXPECT_EQ(count("Substitution"), 2);
}

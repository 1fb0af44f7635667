// Access categories passed on between related objects, the usage flags that
// follow sortament instances, and the category-class descriptors.
#include "catalogue/Categories.h"
#include "catalogue/tests/CatalogueSystem.h"
#include "platform/objsys/Subscription.h"

namespace {

using namespace catalogue;

// A small catalogue: a material in a group below a group, with its standard;
// a sortament made of it, with standard, shape and processing in groups, and
// the processing's standard; the sortament-material link with its
// technical-conditions document; a second sortament of the same material.
class Categories : public CatalogueSystemTest {
 protected:
  // The base SetUp must come first, since make and named create their objects in the system it
  // builds.
  void SetUp() override {
    CatalogueSystemTest::SetUp();
    c5 = make<TAdmCategory>();
    // The code fixes the position in the category string: code 5 is the fifth letter, index 4,
    // which letter and the replace calls below rely on.
    c5->Set_Code(5);
    top = named<TMaterialGroup>("Metals");
    steels = named<TMaterialGroup>("Steels");
    steels->Set_partOf(top);
    material = named<TMaterial>("St3");
    material->Set_partOf(steels);
    gostMat = named<TGOST_Mat>("GOST 380");
    material->Set_gost_Mat(gostMat);
    shapes = named<TShapeGroup>("Profiles");
    shape = named<TShape>("Round");
    shape->Set_partOf(shapes);
    processings = named<TProcessingGroup>("Rolling");
    processing = named<TProcessing>("Hot rolled");
    processing->Set_partOf(processings);
    gostProc = named<TGost_Proc>("GOST 1050");
    processing->Set_gost_PROC(gostProc);
    gostSort = named<TGOST_SORT>("GOST 2590");
    bar = named<TSortament>("Bar");
    bar->Set_gost_SORT(gostSort);
    bar->Set_shape(shape);
    bar->Set_processing(processing);
    bar->Get_material().Add(material);
    // Adding a material to a sortament creates the link object between them, so it is fetched here
    // rather than made. The bar has one material, hence item 0.
    link = bar->Get_SortamentMaterial().GetItem(0);
    tu = named<TGOST_TU>("TU 14");
    link->Set_gost_TU(tu);
    sheet = named<TSortament>("Sheet");
    sheet->Set_gost_SORT(named<TGOST_SORT>("GOST 19903"));
    // The sheet shares only the material with the bar, so it shows whether a change spreads
    // through the material or stays on the bar's side.
    sheet->Get_material().Add(material);
  }
  TSortamentEx* newInstance(TSortamentMaterial* on) {
    auto* x = make<TSortamentEx>();
    x->Set_sortamentMaterial(on);
    return x;
  }
  // Reads the letter for code 5 only. In these tests A means assigned, T transparent, passed on
  // from a related object, and N none.
  static QChar letter(TCategoryObject* o) { return o->Get_Category().at(4); }
  // The lists categoryObject and Categories run in parallel, so the index of a category in the
  // first finds its link object in the second. The result is 3 for an assigned category, 2 for a
  // transparent one and 0 where there is no link.
  static int linkStatus(TCategoryObject* o, TAdmCategory* c) {
    const int i = o->Get_categoryObject().IndexOf(c);
    return i < 0 ? 0 : o->Get_Categories().GetItem(i)->Get_Status();
  }
  // Every object the material passes a category on to.
  std::vector<TCategoryObject*> related() {
    return {steels,     top,         gostMat,  bar,  gostSort, shape, shapes,
            processing, processings, gostProc, link, tu,       sheet};
  }

  TAdmCategory* c5;
  TMaterialGroup *top, *steels;
  TMaterial* material;
  TGOST_Mat* gostMat;
  TShapeGroup* shapes;
  TShape* shape;
  TProcessingGroup* processings;
  TProcessing* processing;
  TGost_Proc* gostProc;
  TGOST_SORT* gostSort;
  TSortament *bar, *sheet;
  TSortamentMaterial* link;
  TGOST_TU* tu;
};

TEST_F(Categories, AssigningToAMaterialPassesTransparentAndWithdrawingTakesItBack) {
  // Writes the letter by hand without a link object. ApplyCategory must respect it: the sheet
  // keeps A where its neighbours get T, and its new link has status 3 instead of 2.
  sheet->Set_Category(sheet->Get_Category().replace(4, 1, QLatin1Char('A')));
  ApplyCategory(material, c5, QLatin1Char('A'));

  EXPECT_EQ(letter(material), QLatin1Char('A'));
  EXPECT_EQ(linkStatus(material, c5), 3);
  for (auto* o : related()) {
    SCOPED_TRACE(o->classInfo().name.toStdString());
    if (o == sheet) {
      EXPECT_EQ(letter(o), QLatin1Char('A'));  // assigned stays assigned
      EXPECT_EQ(linkStatus(o, c5), 3);
      continue;
    }
    EXPECT_EQ(letter(o), QLatin1Char('T'));
    EXPECT_EQ(linkStatus(o, c5), 2);
  }
  // The string has 32 letters; with the A at index 4 the other 31 must still be N.
  EXPECT_EQ(material->Get_Category().count(QLatin1Char('N')), 31);

  RemoveCategory(material, c5);
  EXPECT_EQ(material->Get_Category(), model::NoCategory());
  EXPECT_FALSE(material->Get_categoryObject().Includes(c5));
  // The sheet is not skipped this time: withdrawing the category from the material clears its A as
  // well.
  for (auto* o : related()) {
    SCOPED_TRACE(o->classInfo().name.toStdString());
    EXPECT_EQ(letter(o), QLatin1Char('N'));
    EXPECT_EQ(linkStatus(o, c5), 0);
  }
  // The link objects themselves must be deleted, not just emptied, or they would pile up in the
  // catalogue.
  EXPECT_EQ(sys->extentObjects(TCategories::staticClassInfo()).size(), 0u);
}

TEST_F(Categories, AnInstanceCarriesItsCategoryUpAndTakesItBack) {
  auto* instance = newInstance(link);
  // Everything above the instance: its link, the sortament with standard, shape and processing,
  // and the material with its standard and groups.
  const std::vector<TCategoryObject*> reached = {link,        tu,       bar,    gostSort, processing,
                                                 processings, gostProc, shape,  shapes,   material,
                                                 steels,      top,      gostMat};
  ApplyCategoryToSortamentEx(instance, c5, QLatin1Char('A'));
  EXPECT_EQ(letter(instance), QLatin1Char('A'));
  for (auto* o : reached) EXPECT_EQ(letter(o), QLatin1Char('T')) << o->classInfo().name.toStdString();
  // The sheet hangs on the same material, but an instance passes its category upwards only and not
  // from the material down to other sortaments.
  EXPECT_EQ(letter(sheet), QLatin1Char('N'));

  RemoveCategory(instance, c5);
  EXPECT_EQ(letter(instance), QLatin1Char('N'));
  for (auto* o : reached) EXPECT_EQ(letter(o), QLatin1Char('N')) << o->classInfo().name.toStdString();
}

TEST_F(Categories, AnInstanceInTheCategoryKeepsItsMaterialTransparent) {
  auto* instance = newInstance(link);
  ApplyCategoryToSortamentEx(instance, c5, QLatin1Char('A'));
  ApplyCategory(material, c5, QLatin1Char('A'));
  ASSERT_EQ(letter(material), QLatin1Char('A'));
  // The material loses its own assignment but falls back to T instead of N, because an instance
  // made of it still holds the category and needs it passable.
  RemoveCategory(material, c5);
  EXPECT_EQ(letter(material), QLatin1Char('T'));
  EXPECT_EQ(linkStatus(material, c5), 2);
}

TEST_F(Categories, AGroupStoresNoCategoryFirst) {
  auto* c1 = make<TAdmCategory>();
  c1->Set_Code(1);
  // Gives the group a second category, so the recomputed string below differs from a plain reset
  // with one letter.
  LinkCategory(steels, c1, QLatin1Char('A'));
  std::vector<QString> seen;
  // Records the string at every change signal, which exposes intermediate values that a check
  // after the call would miss.
  bo::FunctionSubscriber watch([&] { seen.push_back(steels->Get_Category()); });
  watch.subscribeMember(steels, TCategoryObject::kCategory);
  LinkCategoryTransparent(steels, c5);
  // A group is written twice: first all N, then the full string. "ANNNT" is A for code 1 at index
  // 0 and T for code 5 at index 4. Subscribers therefore see the empty state in between.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], model::NoCategory());
  EXPECT_EQ(seen[1].left(5), "ANNNT");

  seen.clear();
  bo::FunctionSubscriber watchLeaf([&] { seen.push_back(material->Get_Category()); });
  watchLeaf.subscribeMember(material, TCategoryObject::kCategory);
  LinkCategory(material, c5, QLatin1Char('A'));
  // A material is not a group, so its string is written once, without the passing reset.
  EXPECT_EQ(seen.size(), 1u);
  // A null object is accepted and yields a null link.
  EXPECT_EQ(LinkCategory(nullptr, c5, QLatin1Char('A')), nullptr);
}

TEST_F(Categories, UnlinkWritesNoneEvenWithoutALink) {
  // Sets the letter with no link behind it. The string is rebuilt from the links, so unlinking
  // finds none and writes all N even though there was nothing to remove.
  material->Set_Category(material->Get_Category().replace(4, 1, QLatin1Char('A')));
  UnlinkCategory(material, c5);
  EXPECT_EQ(material->Get_Category(), model::NoCategory());
  // Passing null must simply return; the test has no check beyond getting past this call.
  UnlinkCategory(nullptr, c5);
}

TEST_F(Categories, DeletingAPropertyDefinitionWithdrawsItsCategories) {
  auto* defs = named<TPropDefGroup>("Mechanical");
  auto* def = named<TPropDef>("Strength");
  def->Set_partOf(defs);
  ApplyCategory(def, c5, QLatin1Char('A'));
  ASSERT_EQ(letter(defs), QLatin1Char('T'));
  // No explicit withdrawal is made: deleting the definition must by itself take the transparent
  // letter from its group.
  def->Delete();
  EXPECT_EQ(letter(defs), QLatin1Char('N'));
}

TEST_F(Categories, UsageFlagsFollowTheFirstAndTheLastInstance) {
  // The usage flag is the lowest bit of Status; masking leaves the other bits out of the check.
  auto bit = [](TCategoryObject* o) { return (o->Get_Status() & 1) != 0; };
  // What an instance on the link marks: the link and everything reached upwards from it, including
  // the material's groups. The sheet is not among them and is checked separately.
  const std::vector<TCategoryObject*> marked = {link,     tu,          bar,   gostSort, processing,
                                                gostProc, processings, shape, shapes,   material,
                                                gostMat,  steels,      top};
  auto* first = newInstance(link);
  MarkSortamentExApplicable(first);
  for (auto* o : marked) EXPECT_TRUE(bit(o)) << o->classInfo().name.toStdString();
  EXPECT_FALSE(bit(sheet));

  auto* second = newInstance(link);
  MarkSortamentExApplicable(second);
  // Deletion itself triggers the check whether the flags may go. The first instance still uses the
  // same objects, so they must all stay marked.
  second->Delete();  // one of two: nothing is cleared
  for (auto* o : marked) EXPECT_TRUE(bit(o)) << o->classInfo().name.toStdString();

  first->Delete();  // the last one
  for (auto* o : marked) EXPECT_FALSE(bit(o)) << o->classInfo().name.toStdString();
}

TEST_F(Categories, WhatStillKeepsItsUsageFlagWhenTheLastInstanceGoes) {
  auto bit = [](TCategoryObject* o) { return (o->Get_Status() & 1) != 0; };
  auto* applicable = named<TMaterial>("St10");  // applicable by itself, in the same group
  applicable->Set_partOf(steels);
  applicable->Set_Ability(1);
  // Marks the groups above St10 too, which gives steels and top a reason to stay marked that does
  // not depend on the instance.
  MarkMaterialApplicable(applicable);
  // The fixture's material gets a reason of its own as well, so after the delete only the link and
  // the sortament side have nothing left to keep them.
  material->Set_Ability(1);
  auto* only = newInstance(link);
  MarkSortamentExApplicable(only);
  only->Delete();
  EXPECT_TRUE(bit(material));  // its Ability keeps it
  EXPECT_TRUE(bit(steels));
  EXPECT_TRUE(bit(top));
  EXPECT_FALSE(bit(link));
  EXPECT_FALSE(bit(bar));
  EXPECT_FALSE(bit(shape));

  applicable->Set_Ability(0);
  // Recomputes the flag after the edit: with Ability 0 and no instance, nothing keeps St10 marked.
  UpdateMaterialApplicable(applicable);
  EXPECT_FALSE(bit(applicable));
}

TEST_F(Categories, CategoryClassDescriptors) {
  // The expected descriptor of one object's class. Groups can be assigned a category but are not
  // visible, and a class without a descriptor of its own, such as the bar's, answers "Dummy" with
  // every one of these flags false.
  struct Row {
    TCategoryObject* object;
    const char* name;
    bool canAssign, visible, isGroup;
  };
  auto* defs = named<TPropDefGroup>("Mechanical");
  auto* def = named<TPropDef>("Strength");
  auto* instance = newInstance(link);
  const Row rows[] = {
      {material, "Материалы", true, true, false},
      {steels, "Группы материалов", true, false, true},
      {defs, "Группы определений свойств", true, false, true},
      {def, "Определения свойств", true, true, false},
      {instance, "Экземпляры сортаментов", true, true, false},
      {bar, "Dummy", false, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.object->Get_CategoryClassName(), QString::fromUtf8(r.name));
    EXPECT_EQ(r.object->Get_CategoryClassCanAssign(), r.canAssign);
    EXPECT_EQ(r.object->Get_CategoryClassVisible(), r.visible);
    EXPECT_EQ(r.object->Get_CategoryClassIsGroup(), r.isGroup);
    // Enabled is expected for every row, the Dummy one included, so it says nothing about whether
    // a class can be assigned.
    EXPECT_TRUE(r.object->Get_CategoryClassEnabled());
  }
  // Changes the shared descriptor, which the derived attribute on the object does not notice by
  // itself; it keeps its earlier value until CategoryClassEvent changes.
  CategoryClasses().materials.SetEnabled(false);
  EXPECT_TRUE(material->Get_CategoryClassEnabled());  // until the change signal
  material->Set_CategoryClassEvent(true);
  EXPECT_FALSE(material->Get_CategoryClassEnabled());
  // The descriptors are shared beyond this test, so the setting has to be put back for the tests
  // that follow.
  CategoryClasses().materials.SetEnabled(true);
  // It is the change of the value that signals, not the value: going back to false triggers the
  // recomputation just as true did.
  material->Set_CategoryClassEvent(false);
  EXPECT_TRUE(material->Get_CategoryClassEnabled());
}

TEST_F(Categories, RefreshMakesVisibilityComputeAgain) {
  auto* user = make<TAdmUser>();
  auto* role = make<TAdmRole>();
  auto* c1 = make<TAdmCategory>();
  c1->Set_Code(1);
  // The user holds both categories through the role, so what differs is only which of them is
  // enabled.
  role->Get_admCategory().Add(c1);
  role->Get_admCategory().Add(c5);
  user->Get_admRole().Add(role);
  c1->Set_Enabled(true);
  c5->Set_Enabled(false);
  model::SetCurrentUser(user);
  // Public categories are switched off so that they cannot make the material visible and hide the
  // effect of c5.
  user->Set_EnabledPublicCategories(false);
  ApplyCategory(material, c5, QLatin1Char('A'));
  // The material's one category is disabled, so it is hidden. Reading it here also computes the
  // derived value that must go stale in the next step.
  ASSERT_FALSE(material->Get_VisibleFlat());
  c5->Set_Enabled(true);
  EXPECT_FALSE(material->Get_VisibleFlat());
  // Enabling c5 alone left the material hidden; this call makes the visibility be derived afresh.
  // It must also leave the user's own public setting unchanged, which the last line checks.
  RefreshUserCategories();
  EXPECT_TRUE(material->Get_VisibleFlat());
  EXPECT_FALSE(user->Get_EnabledPublicCategories());
}

TEST_F(Categories, EditedObjectsPassOnAndDropTheirCategories) {
  ApplyCategory(material, c5, QLatin1Char('A'));
  // The material moves to another standard and group.
  auto* otherStandard = named<TGOST_Mat>("GOST 1050");
  auto* otherGroup = named<TMaterialGroup>("Alloys");
  material->Set_gost_Mat(otherStandard);
  material->Set_partOf(otherGroup);
  // Passes the category on to the material's present standard and group. The former ones are no
  // longer reachable from it, so they are cleaned by the separate calls that follow.
  PropagateMaterialCategories(material);
  EXPECT_EQ(letter(otherStandard), QLatin1Char('T'));
  EXPECT_EQ(letter(otherGroup), QLatin1Char('T'));
  DropUnusedGostMatCategories(gostMat);
  EXPECT_EQ(letter(gostMat), QLatin1Char('N'));
  // Takes the category from the group and from those above it, so top loses it along with steels.
  UnlinkCategoryUpwards(steels, c5);
  EXPECT_EQ(letter(steels), QLatin1Char('N'));
  EXPECT_EQ(letter(top), QLatin1Char('N'));

  // A category the material no longer has leaves its standard and groups.
  RemoveAllCategories(material);
  // Propagation works both ways: what the material no longer holds is withdrawn from its standard
  // and groups, not just left alone.
  PropagateMaterialCategories(material);
  EXPECT_EQ(letter(otherStandard), QLatin1Char('N'));
  EXPECT_EQ(letter(otherGroup), QLatin1Char('N'));

  // A processing standard keeps exactly its processings' categories.
  auto* c7 = make<TAdmCategory>();
  c7->Set_Code(7);
  // Assigned directly to the standard although no processing holds it, so the rebuild has
  // something to drop; c5 is the opposite case, held by the processing and due to be added.
  LinkCategory(gostProc, c7, QLatin1Char('A'));
  LinkCategory(processing, c5, QLatin1Char('A'));
  RebuildGostProcCategories(gostProc);
  // The T at index 4 is code 5, and index 6, where code 7 had its A, is back to N. A directly
  // assigned letter does not survive the rebuild.
  EXPECT_EQ(gostProc->Get_Category(), QString("NNNNTNNNNNNNNNNNNNNNNNNNNNNNNNNN"));
  EXPECT_EQ(linkStatus(gostProc, c5), 2);

  // A shape none of whose sortaments holds the category loses it, with its groups.
  LinkCategoryTransparent(shape, c5);
  LinkCategoryUpwards(shapes, c5);
  // The letters were set by hand just above while the bar, the shape's only sortament, lacks the
  // category, so the shape and its group both lose it.
  DropUnusedShapeCategories(shape);
  EXPECT_EQ(letter(shape), QLatin1Char('N'));
  EXPECT_EQ(letter(shapes), QLatin1Char('N'));
}

TEST_F(Categories, GroupsNothingKeepsLoseTheirUsageFlag) {
  auto bit = [](TCategoryObject* o) { return (o->Get_Status() & 1) != 0; };
  auto* alloys = named<TMaterialGroup>("Alloys");
  alloys->Set_partOf(top);
  auto* applicable = named<TMaterial>("St10");
  // Placed directly in top, beside alloys, so that clearing alloys must stop at the parent.
  applicable->Set_partOf(top);
  MarkMaterialApplicable(applicable);
  MarkMaterialGroupApplicable(alloys);
  ASSERT_TRUE(bit(alloys));
  ASSERT_TRUE(bit(top));
  // Alloys has no members and is cleared. The walk upwards checks the parent again before clearing
  // it and finds St10.
  UnmarkGroupApplicable(alloys);
  EXPECT_FALSE(bit(alloys));
  EXPECT_TRUE(bit(top));  // its material St10 keeps it

  MarkProcessingGroupApplicable(processings);
  // The instance is not marked as applicable; its existence alone must be enough to protect the
  // group's flag.
  newInstance(link);
  UnmarkGroupApplicable(processings);
  EXPECT_TRUE(bit(processings));  // an instance is reached through its processing
  // Counts instances along an OCL path starting at the group. The path goes through its
  // processings and their sortaments to the links and ends with a dot, ready for the final step to
  // the instances. Here it is one processing, one bar, one link and one instance.
  EXPECT_EQ(CountSortamentEx(processings, "members.oclAsType(Processing).sortament.sortamentMaterial."), 1);
}

}  // namespace

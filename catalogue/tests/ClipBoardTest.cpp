// The object clipboard and its paste routines over the sample catalogue.
#include <gtest/gtest.h>

#include <optional>

#include "catalogue/BoldDataModule.h"
#include "catalogue/Categories.h"
#include "catalogue/ClipBoard.h"
#include "catalogue/Designation.h"
#include "catalogue/testing/OpenCatalogue.h"
#include "model/MaterialClasses_classes.h"
#include "model/ModelServices.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/persist/PersistenceMapper.h"

using catalogue::GetClipBoard;

namespace {

// Remembers how often it was told and the latest count. The -1 start cannot be a count, so a test
// can tell "told 0" from "not told", and calls shows a repeated notification that carries the same
// number.
struct Listener {
  int calls = 0;
  int last = -1;
  void changed(int count) {
    ++calls;
    last = count;
  }
};

class ClipBoard : public ::testing::Test {
 protected:
  // If opening fails, the assertion ends SetUp with sys still null. GoogleTest then skips the test
  // body but still runs TearDown.
  void SetUp() override {
    // Other suites may have replaced the services; the program's set.
    model::modelServices() = model::ModelServices();
    // The installers have to follow the assignment above, which discards whatever was installed
    // before. They also run before the catalogue opens, so its objects find the services in place.
    catalogue::InstallCategoryServices(model::modelServices());
    catalogue::InstallDesignationServices(model::modelServices());
    catalogue::InstallClipBoardServices(model::modelServices());
    sampleCatalogue.emplace();
    ASSERT_TRUE(sampleCatalogue->opened());
    sys = &sampleCatalogue->system();
    // The helpers and tests below walk these extents directly, so the four classes are loaded once
    // here.
    for (const bo::ClassInfo* c : {&TMaterial::staticClassInfo(), &TSortamentEx::staticClassInfo(),
                                   &TTypoSizeValue::staticClassInfo(), &TPropDefGroup::staticClassInfo()})
      sampleCatalogue->mapper().loadExtent(*c);
  }
  // The clipboard is reached through a global function and holds pointers to catalogue objects, so
  // it is emptied before the reset destroys them.
  void TearDown() override {
    GetClipBoard().Clear(false);
    sampleCatalogue.reset();
  }
  // Evaluates an OCL expression over the whole system, with no context object. The name is bound
  // to varName rather than pasted into the text, so it needs no quoting. A result that is not a
  // single object comes back as nullptr.
  bo::BusinessObject* first(const QString& text, const QString& name = {}) {
    bo::ocl::Variables vars;
    vars.set("varName", bo::ocl::Element::fromValue(name));
    const auto e = bo::ocl::evaluate(*sys, nullptr, text, &vars);
    return e.kind == bo::ocl::Element::Kind::Object ? e.object : nullptr;
  }
  // The instance of a material of that name with that typo-size.
  TSortamentEx* instance(const QString& material, const QString& size) {
    // Returns the first match in extent order. The chain from instance to link to material is
    // followed without tests, so the instances in the extent must have their link, material and
    // typo-size set.
    for (bo::BusinessObject* o : sys->extentObjects(TSortamentEx::staticClassInfo())) {
      auto* ex = static_cast<TSortamentEx*>(o);
      if (ex->Get_sortamentMaterial()->Get_material()->Get_Name() == material &&
          ex->Get_typoSizeValue()->Get_ItemValue() == size)
        return ex;
    }
    return nullptr;
  }
  // The sortament is compared as well as the text, because the same size text may stand under more
  // than one sortament.
  TTypoSizeValue* sizeOf(TSortament* sortament, const QString& text) {
    for (bo::BusinessObject* o : sys->extentObjects(TTypoSizeValue::staticClassInfo())) {
      auto* v = static_cast<TTypoSizeValue*>(o);
      if (v->Get_sortament() == sortament && v->Get_ItemValue() == text) return v;
    }
    return nullptr;
  }
  // Counts instead of looking for one, so a test can tell a missing instance (0) from a single one
  // (1) and from an unwanted duplicate (2).
  int instancesOf(TSortamentMaterial* link, TTypoSizeValue* size) {
    int n = 0;
    for (bo::BusinessObject* o : sys->extentObjects(TSortamentEx::staticClassInfo())) {
      auto* ex = static_cast<TSortamentEx*>(o);
      if (ex->Get_sortamentMaterial() == link && ex->Get_typoSizeValue() == size) ++n;
    }
    return n;
  }

  // Optional, so that SetUp can build it after the services and TearDown can destroy it after the
  // clipboard is emptied.
  std::optional<cattest::OpenCatalogue> sampleCatalogue;
  // Borrowed from sampleCatalogue; not valid once TearDown has reset it.
  bo::ObjectSystem* sys = nullptr;
};

}  // namespace

TEST_F(ClipBoard, AddsOnceFindsClassesInAnyCaseAndKeysListenersByObjectAndHandler) {
  auto& cb = GetClipBoard();
  TSortamentEx* a = instance("Сталь 45", "16");
  ASSERT_NE(a, nullptr);
  Listener one, two;
  cb.AddClient<&Listener::changed>(&one);
  cb.AddClient<&Listener::changed>(&one);  // the same pair again: nothing new
  EXPECT_EQ(one.calls, 1);                 // told the count at once
  EXPECT_EQ(one.last, 0);
  cb.AddClient<&Listener::changed>(&two);  // another window, same handler
  EXPECT_EQ(two.calls, 1);

  // The second Add of the same object changes neither the count nor the listeners' tallies.
  cb.Add(a);
  cb.Add(a);
  EXPECT_EQ(cb.Count(), 1);
  EXPECT_EQ(one.calls, 3);  // once at two's registration, once for the first Add
  EXPECT_EQ(two.calls, 2);
  // Classes are looked up by model name, without the leading T of the C++ type. The index is 0
  // because one class is on the clipboard.
  for (const QString name : {"SortamentEx", "SORTAMENTEX", "sortamentex"}) {
    EXPECT_EQ(cb.CountOf(name), 1) << name.toStdString();
    EXPECT_EQ(cb.GetObjects(name), std::vector<bo::BusinessObject*>{a}) << name.toStdString();
    EXPECT_EQ(cb.IndexOfClass(name), 0);
  }
  EXPECT_EQ(cb.CountOf("PropDef"), 0);

  // Removing one window's registration leaves the other's.
  cb.RemoveClient<&Listener::changed>(&two);
  // Brings one from 3 calls to 4 with a count of 0, while two, no longer registered, stays at 2.
  // With its last object gone the class leaves the list too, hence the index of -1 below.
  cb.Remove(a);
  EXPECT_EQ(one.last, 0);
  EXPECT_EQ(two.calls, 2);
  EXPECT_EQ(cb.IndexOfClass("SortamentEx"), -1);
  cb.Remove(a);  // not there: nobody told
  EXPECT_EQ(one.calls, 4);
  // The listeners are locals, so the last registration is taken back before they go out of scope.
  cb.RemoveClient<&Listener::changed>(&one);
}

TEST_F(ClipBoard, DeletingACatalogueObjectTakesItOffWithTheSmallerCount) {
  auto& cb = GetClipBoard();
  TSortamentEx* a = instance("Сталь 45", "16");
  TSortamentEx* b = instance("Сталь 45", "20");
  ASSERT_TRUE(a && b);
  cb.Add(a);
  cb.Add(b);
  Listener l;
  // Registered after both Adds, so the listener is told 2 at once and the 1 expected below can
  // come from the deletion alone.
  cb.AddClient<&Listener::changed>(&l);
  EXPECT_EQ(cb.CountOfSameSortament(a->Get_sortamentMaterial()), 2);
  // No Remove is called: the clipboard drops the object by itself and reports the count that is
  // left. The pointer a must not be used after this.
  a->Delete();
  EXPECT_EQ(l.last, 1);
  EXPECT_EQ(cb.GetObjects("SortamentEx"), std::vector<bo::BusinessObject*>{b});
  cb.RemoveClient<&Listener::changed>(&l);
}

TEST_F(ClipBoard, PastingSkipsTheOwnPlaceAndCountsADuplicateAsCancelled) {
  // The translator is needed for the readable name checked below; the next test shows the name
  // staying empty without it.
  ASSERT_TRUE(catalogue::LoadDesignationTranslator(TREVANT_FOLDER));
  TSortamentEx* source = instance("Сталь 45", "16");
  ASSERT_NE(source, nullptr);
  TSortamentMaterial* link = source->Get_sortamentMaterial();
  TTypoSizeValue* own = source->Get_typoSizeValue();
  TTypoSizeValue* free = sizeOf(link->Get_sortament(), "12");
  ASSERT_NE(free, nullptr);
  // Makes sure the place is empty beforehand, so an instance found there later was made by the
  // paste.
  ASSERT_EQ(instancesOf(link, free), 0);

  // The result is the number of instances made. Pasting onto the source's own typo-size makes none
  // and leaves the source alone there.
  EXPECT_EQ(catalogue::PasteSortamentEx(source, link, {own}), 0);
  EXPECT_EQ(instancesOf(link, own), 1);

  // The own place is skipped without stopping the rest of the list: of the two sizes given, one
  // gets a copy, so the result is 1.
  EXPECT_EQ(catalogue::PasteSortamentEx(source, link, {own, free}), 1);
  ASSERT_EQ(instancesOf(link, free), 1);
  TSortamentEx* made = nullptr;
  for (bo::BusinessObject* o : sys->extentObjects(TSortamentEx::staticClassInfo()))
    if (static_cast<TSortamentEx*>(o)->Get_typoSizeValue() == free) made = static_cast<TSortamentEx*>(o);
  EXPECT_EQ(made->Get_Status(), source->Get_Status());
  EXPECT_EQ(made->Get_Name(), "Круг 12 ГОСТ 2590-2006 / 45 ГОСТ 1050-2013");
  // The copy takes over the status but sits on another typo-size, so it must not share the
  // source's hash.
  EXPECT_NE(made->Get_HashCode(), source->Get_HashCode());
  // Saved before the repeat, so the next paste meets the first copy as a stored object.
  catalogue::SaveChanges();

  // The same properties on that size exist now: nothing is made.
  EXPECT_EQ(catalogue::PasteSortamentEx(source, link, {free}), 0);
  EXPECT_EQ(instancesOf(link, free), 1);
  catalogue::FreeDesignationTranslator();
}

TEST_F(ClipBoard, PastedInstanceWithoutTranslatorStoresNoDescriptionAndSaves) {
  // The translator is shared by the whole process, and a failed assertion in the preceding test
  // would leave it loaded, so it is freed here as well.
  catalogue::FreeDesignationTranslator();
  TSortamentEx* source = instance("Сталь 45", "16");
  ASSERT_NE(source, nullptr);
  TSortamentMaterial* link = source->Get_sortamentMaterial();
  TTypoSizeValue* free = sizeOf(link->Get_sortament(), "12");
  ASSERT_EQ(catalogue::PasteSortamentEx(source, link, {free}), 1);
  TSortamentEx* made = nullptr;
  for (bo::BusinessObject* o : sys->extentObjects(TSortamentEx::staticClassInfo()))
    if (static_cast<TSortamentEx*>(o)->Get_typoSizeValue() == free) made = static_cast<TSortamentEx*>(o);
  ASSERT_NE(made, nullptr);
  // Without a translator the display name falls back to the XML description, but that text must
  // not be stored as the name.
  EXPECT_TRUE(made->Get_DisplayName().startsWith("<FieldDefs"));
  EXPECT_EQ(made->Get_Name(), "");
  // An instance with an empty name must still pass the save and leave nothing waiting to be
  // written.
  EXPECT_NO_THROW(catalogue::SaveChanges());
  EXPECT_FALSE(sys->hasDirtyObjects());
}

TEST_F(ClipBoard, PastedValuesAndDefinitionsAreCopiesOfTheirOwn) {
  auto* steel =
      static_cast<TMaterial*>(first("Material.allInstances->select(name=varName)->first", "Сталь 45"));
  auto* other =
      static_cast<TMaterial*>(first("Material.allInstances->select(name=varName)->first", "Сталь 20"));
  ASSERT_TRUE(steel && other);
  // A material without values gets the source's, in basic units.
  auto* target = sys->create<TMaterial>();
  catalogue::CopyPropValues(steel, target);
  // The two lists run in parallel: links[i] joins target to defs[i] and holds the value. If the
  // code is not found, tensile stays 0 and the check below fails.
  const auto& defs = target->objects(TMaterial::kpropDef);
  const auto& links = target->objects(TMaterial::kpropDefProperties);
  double tensile = 0;
  for (size_t i = 0; i < defs.size(); ++i)
    if (static_cast<TPropDef*>(defs[i])->Get_Code() == "SIGMA_B")
      tensile = static_cast<TPropValue*>(links[i]->objects(TProperties::kpropValue).at(0))->Get_BU_Origin();
  EXPECT_DOUBLE_EQ(tensile, 600e6);

  auto* group = static_cast<TPropDefGroup*>(sys->extentObjects(TPropDefGroup::staticClassInfo()).front());
  auto* source = sys->create<TPropDef>();
  source->Set_Name("Способ выплавки");
  source->Set_Code("MELT");
  source->Set_PropType(5);
  for (const QString v : {"Мартеновская", "Электросталь"}) {
    auto* item = sys->create<TPropDefEnumItem>();
    item->Set_ItemValue(v);
    // Setting the owner from the item's side is enough to make the item appear in the definition's
    // kitems list, as the size check on theirs shows.
    item->Set_propDef(source);
  }
  TPropDef* copy = catalogue::PastePropDef(source, group);
  ASSERT_NE(copy, nullptr);
  // The source was given no group, so this link must come from the group passed to the paste.
  EXPECT_EQ(copy->Get_partOf(), group);
  EXPECT_EQ(copy->Get_Name(), source->Get_Name());
  EXPECT_EQ(copy->Get_Code(), "MELT");
  EXPECT_EQ(copy->Get_PropType(), 5);
  const auto& mine = copy->objects(TPropDef::kitems);
  const auto& theirs = source->objects(TPropDef::kitems);
  ASSERT_EQ(mine.size(), 2u);
  ASSERT_EQ(theirs.size(), 2u);
  // Items at the same index must be different objects with equal text. That shows the order is
  // kept and that editing the copy's list leaves the source's alone.
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_NE(mine[i], theirs[i]);
    EXPECT_EQ(static_cast<TPropDefEnumItem*>(mine[i])->Get_ItemValue(),
              static_cast<TPropDefEnumItem*>(theirs[i])->Get_ItemValue());
  }
}

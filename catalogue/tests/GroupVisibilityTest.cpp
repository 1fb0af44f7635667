// A material group's question answered by the database file of the shipped
// sample gives what reading every material below the group in memory gives,
// for each applicability mode and public flag, and nothing while changes
// wait unsaved.
#include <gtest/gtest.h>

#include "admin/AdminCommon.h"
#include "catalogue/Categories.h"
#include "catalogue/GroupVisibility.h"
#include "catalogue/testing/OpenCatalogue.h"
#include "model/MaterialClasses_classes.h"
#include "model/ModelServices.h"
#include "model/Visibility.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/persist/PersistenceMapper.h"

namespace {

// Compares two ways of telling whether a material group has anything to show:
// GroupHasVisibleMaterial, which asks the database file, and walked, which reads the materials
// below the group in memory. The constructor puts parts of the sample into categories 3 and 5,
// enables just 3 and saves, so that memory and file agree. The first test sets the mode and public
// flag in the model and passes the same values as inputs, since each side takes them its own way.
// The second leaves a change unsaved.
class GroupVisibility : public ::testing::Test {
 protected:
  GroupVisibility() {
    bo::ObjectSystem& s = sample.system();
    auto* root = static_cast<TAdmCategoryGroup*>(
        bo::ocl::evaluate(s, nullptr, u"AdmCategoryGroup.allInstances->select(partOf=nil)->first").object);
    for (int code : {3, 5}) {
      auto* c = s.create<TAdmCategory>();
      c->Set_Code(code);
      c->Set_Name(QStringLiteral("Категория %1").arg(code));
      c->Set_partOf(root);
      admin::FindBuiltInRole(s)->Get_admCategory().Add(c);
      c->Set_Enabled(code == 3);
    }
    // Both returns carry the same pointer type, as a lambda with a deduced return type requires; a
    // code that no category has gives null.
    const auto category = [&](int code) {
      for (auto* c : s.extentObjects(TAdmCategory::staticClassInfo()))
        if (static_cast<TAdmCategory*>(c)->Get_Code() == code) return static_cast<TAdmCategory*>(c);
      return static_cast<TAdmCategory*>(nullptr);
    };
    catalogue::ApplyCategory(material("СЧ15"), category(5), 'A');
    catalogue::ApplyCategory(material("ВЧ40"), category(3), 'A');
    catalogue::ApplyCategory(material("Сталь 10"), category(5), 'A');
    material("АД1")->Set_Ability(1);
    for (bo::BusinessObject* e : sample.all(
             QStringLiteral("SortamentEx.allInstances->select(sortamentMaterial.material.name='ЛС59-1')")))
      catalogue::ApplyCategory(static_cast<TSortamentEx*>(e), category(3), 'A');
    // Every material of the coloured metals in category 5, but that brass.
    catalogue::ApplyCategory(material("ЛС59-1"), category(5), 'T');
    // Without this save the changes above would still be waiting and the query would give no
    // answer.
    sample.mapper().UpdateDatabase();
  }
  // The mode is not held by the sample, so it would outlast the fixture and reach the next test.
  ~GroupVisibility() override { model::SetApplicabilityDisplayMode(false); }

  TMaterial* material(const char* name) {
    return sample.first<TMaterial>(QStringLiteral("Material.allInstances->select(name=varName)->first"),
                                   QString::fromUtf8(name));
  }
  // What the model reads in memory: some material below the group shown.
  static bool walked(TMaterialGroup* g) {
    for (bo::BusinessObject* m :
         bo::ocl::evaluate(g->system(), g, u"allMembers->filterOnType(Material)").objects)
      if (static_cast<TMaterial*>(m)->Get_VisibleM()) return true;
    return false;
  }

  cattest::OpenCatalogue sample;
};

TEST_F(GroupVisibility, TheDatabaseAnswersAsTheWalkInMemory) {
  struct Case {
    bool mode, publicShown;
  };
  TAdmUser* user = sample.session().user;
  for (const Case& c : {Case{false, true}, Case{false, false}, Case{true, true}, Case{true, false}}) {
    SCOPED_TRACE(std::string("mode ") + (c.mode ? "on" : "off") + ", public " +
                 (c.publicShown ? "shown" : "hidden"));
    model::SetApplicabilityDisplayMode(c.mode);
    // Setting the opposite first makes the next line a real change of value, whatever the flag
    // held before.
    user->Set_EnabledPublicCategories(!c.publicShown);
    user->Set_EnabledPublicCategories(c.publicShown);
    model::MaterialRuleInputs inputs{c.mode, c.publicShown, {3}};
    int shown = 0, hidden = 0;
    for (bo::BusinessObject* o : sample.all(QStringLiteral("MaterialGroup.allInstances"))) {
      auto* g = static_cast<TMaterialGroup*>(o);
      SCOPED_TRACE(g->Get_Name().toStdString());
      const std::optional<bool> answer = catalogue::GroupHasVisibleMaterial(g, inputs);
      // ASSERT leaves the test here, since reading an empty optional below would be undefined.
      ASSERT_TRUE(answer.has_value());
      EXPECT_EQ(*answer, walked(g));
      ++(*answer ? shown : hidden);
    }
    // With public categories hidden both outcomes must occur; otherwise one constant answer could
    // pass the comparison.
    if (!c.publicShown) {
      EXPECT_GT(shown, 0);
      EXPECT_GT(hidden, 0);
    }
  }
}

TEST_F(GroupVisibility, NoAnswerWhileAMaterialWaitsUnsaved) {
  auto* cast =
      sample.first<TMaterialGroup>(QStringLiteral("MaterialGroup.allInstances->select(name='Чугуны')"));
  QString letters = model::NoCategory();
  letters[2] = QLatin1Char('A');
  // The letter changes in memory alone, as no UpdateDatabase follows. The expected result is an
  // empty optional, not false, which would claim that the group has nothing to show.
  material("СЧ20")->Set_Category(letters);
  EXPECT_FALSE(catalogue::GroupHasVisibleMaterial(cast, {false, true, {3}}).has_value());
}

}  // namespace

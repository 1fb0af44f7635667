// A material group's question answered by the PostgreSQL server gives what
// walking its materials in memory gives, for each applicability mode and
// public flag, on a generated catalogue of a few thousand objects.
#include <gtest/gtest.h>

#include "catalogue/GroupVisibility.h"
#include "data/sample/SampleCatalogue.h"
#include "model/MaterialClasses_classes.h"
#include "model/ModelServices.h"
#include "model/Visibility.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/testkit/PgDatabaseTest.h"

namespace {

class GroupVisibilityPg : public testkit::PgDatabaseTest {
 protected:
  void TearDown() override {
    model::SetCurrentUser(nullptr);
    model::SetApplicabilityDisplayMode(false);
  }
};

TEST_F(GroupVisibilityPg, TheServerAnswersAsTheWalkInMemory) {
  QSqlDatabase db = pg->open(QStringLiteral("groups"));
  bo::ObjectSystem system(sample::catalogueModel());
  bo::PersistenceMapper mapper(system, db);
  mapper.createSchema();
  sample::buildCatalogue(system, 3000);
  auto* user = system.create<TAdmUser>();
  auto* role = system.create<TAdmRole>();
  user->Get_admRole().Add(role);
  for (int code : {3, 5}) {
    auto* c = system.create<TAdmCategory>();
    c->Set_Code(code);
    role->Get_admCategory().Add(c);
    c->Set_Enabled(code == 3);
  }
  // The materials go to five groups in turn: those of the first assigned to
  // category 3 (enabled), of the second half passed on in it; elsewhere
  // category 5 (disabled) or none. Some instances in category 3.
  const auto& materials = system.extentObjects(TMaterial::staticClassInfo());
  for (size_t i = 0; i < materials.size(); ++i) {
    QString letters = model::NoCategory();
    if (i % 5 == 0)
      letters[2] = QLatin1Char('A');
    else if (i % 5 == 1 && i % 2 == 0)
      letters[2] = QLatin1Char('T');
    else if (i % 3)
      letters[4] = QLatin1Char('A');
    static_cast<TMaterial*>(materials[i])->Set_Category(letters);
  }
  const auto& instances = system.extentObjects(TSortamentEx::staticClassInfo());
  for (size_t i = 0; i < instances.size(); i += 5) {
    QString letters = model::NoCategory();
    letters[2] = QLatin1Char('A');
    static_cast<TSortamentEx*>(instances[i])->Set_Category(letters);
  }
  mapper.UpdateDatabase();
  model::SetCurrentUser(user);

  struct Case {
    bool mode, publicShown;
  };
  for (const Case& c : {Case{false, true}, Case{false, false}, Case{true, true}, Case{true, false}}) {
    SCOPED_TRACE(std::string("mode ") + (c.mode ? "on" : "off") + ", public " +
                 (c.publicShown ? "shown" : "hidden"));
    model::SetApplicabilityDisplayMode(c.mode);
    user->Set_EnabledPublicCategories(!c.publicShown);
    user->Set_EnabledPublicCategories(c.publicShown);
    int shown = 0, hidden = 0;
    for (bo::BusinessObject* o : system.extentObjects(TMaterialGroup::staticClassInfo())) {
      auto* g = static_cast<TMaterialGroup*>(o);
      bool walked = false;
      for (bo::BusinessObject* m :
           bo::ocl::evaluate(system, g, u"allMembers->filterOnType(Material)").objects)
        walked = walked || static_cast<TMaterial*>(m)->Get_VisibleM();
      const std::optional<bool> answer = catalogue::GroupHasVisibleMaterial(g, {c.mode, c.publicShown, {3}});
      ASSERT_TRUE(answer.has_value()) << g->Get_Name().toStdString();
      EXPECT_EQ(*answer, walked) << g->Get_Name().toStdString();
      ++(*answer ? shown : hidden);
    }
    if (!c.publicShown) {
      EXPECT_GT(shown, 0);
      EXPECT_GT(hidden, 0);
    }
  }
}

}  // namespace

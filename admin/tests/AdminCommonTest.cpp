// Seeding of the built-in user and role and the look-ups of the access
// administration, on an object system in memory.
#include <gtest/gtest.h>

#include "admin/AdminCommon.h"
#include "data/sample/SampleCatalogue.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ObjectSystem.h"

namespace {

// Each test gets its own fixture and so its own empty object system; nothing seeded in one test
// reaches another.
class AdminCommon : public ::testing::Test {
 protected:
  AdminCommon() : system(sample::catalogueModel()) {}

  // The tests address these elements by position, which relies on the extent listing them in the
  // order they were created: 0 is the user group, 1 the built-in user, 2 the role group, 3 the
  // built-in role, 4 to 10 the job roles.
  std::vector<TAdmElement*> elements() {
    std::vector<TAdmElement*> out;
    for (bo::BusinessObject* o : system.extentObjects(TAdmElement::staticClassInfo()))
      out.push_back(static_cast<TAdmElement*>(o));
    return out;
  }
  // Users come before roles; the expected positions depend on this order.
  void seed() {
    admin::SeedDefaultUsers(system);
    admin::SeedDefaultRoles(system);
  }

  bo::ObjectSystem system;
};

TEST_F(AdminCommon, EmptyCatalogueGetsGroupsUserRoleAndJobRolesInOrder) {
  seed();
  struct Expected {
    const char* cls;
    int code;
    int status;
    const char* name;
  };
  // Eleven elements: two groups, the built-in user, the built-in role and seven job roles.
  const Expected expected[] = {
      {"AdmUserGroup", 0, 2, "Пользователи"},
      {"AdmUser", -1, -1, admin::rs::BuiltInUserName},
      {"AdmRoleGroup", 0, 2, "Роли"},
      {"AdmRole", -100, -1, admin::rs::BuiltInRoleName},
      {"AdmRole", -1, 1, "Конструктор"},
      {"AdmRole", -2, 1, "Технолог"},
      {"AdmRole", -3, 1, "Бухгалтер"},
      {"AdmRole", -4, 1, "Снабженец"},
      {"AdmRole", -5, 1, "Нормировщик материалов"},
      {"AdmRole", -6, 1, "Расцеховщик"},
      {"AdmRole", -7, 1, "Специалист отдела стандартизации"},
  };
  // The list is ordered, so a changed seeding order fails here even when the same objects are
  // made.
  const auto all = elements();
  ASSERT_EQ(all.size(), std::size(expected));
  for (size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(all[i]->classInfo().name, QString::fromLatin1(expected[i].cls));
    EXPECT_EQ(all[i]->Get_Code(), expected[i].code);
    EXPECT_EQ(all[i]->Get_Status(), expected[i].status);
    EXPECT_EQ(all[i]->Get_Name(), QString::fromUtf8(expected[i].name));
  }
  EXPECT_EQ(all[1]->Get_partOf(), all[0]);
  EXPECT_EQ(all[3]->Get_partOf(), all[2]);
  EXPECT_EQ(all[10]->Get_partOf(), all[2]);
  EXPECT_EQ(all[0]->Get_partOf(), nullptr);
  // The group and the built-in role are seeded with a null description, so their names stand in
  // for it.
  EXPECT_EQ(QString::fromUtf8(all[2]->Get_Description()), QStringLiteral("Роли"));
  EXPECT_EQ(QString::fromUtf8(all[3]->Get_Description()), QString::fromUtf8(admin::rs::BuiltInRoleName));
  EXPECT_EQ(
      QString::fromUtf8(all[10]->Get_Description()),
      QStringLiteral("Род занятий:\r\nконтроль за соблюдением\r\nнормативно-технической документации,\r\n"
                     "участие в разработке стандартов предприятия"));
  // EnsureUser writes no description, unlike the functions for roles.
  EXPECT_TRUE(all[1]->Get_Description().isEmpty());
}

TEST_F(AdminCommon, SeedingAgainCreatesNothingAndRestoresWhatTheSeedOwns) {
  seed();
  const auto first = elements();
  // A user deletes a job role, renames the role group and the built-in user.
  first[4]->Delete();
  // The seed finds its objects by code, so the changed name and status do not hide them and are
  // overwritten.
  first[2]->Set_Name(QStringLiteral("Другое"));
  first[1]->Set_Status(5);
  seed();
  const auto again = elements();
  // The built-in role still exists, so the second run does not make the deleted job role again: 11
  // elements become 10.
  EXPECT_EQ(again.size(), first.size() - 1);
  EXPECT_EQ(first[2]->Get_Name(), QStringLiteral("Роли"));
  EXPECT_EQ(first[1]->Get_Status(), -1);
  EXPECT_TRUE(first[4]->isDeleted());
}

TEST_F(AdminCommon, FindUserByNameIgnoresCaseAndFallsBackToTheBuiltInUser) {
  seed();
  // The first seeded element is the user group, which makes the cast valid.
  auto* group = static_cast<TAdmUserGroup*>(elements()[0]);
  TAdmUser* anna = admin::EnsureUser(system, group, 7, 1, QStringLiteral("Анна"));
  TAdmUser* builtIn = admin::FindUserByName(system, QString::fromUtf8(admin::rs::BuiltInUserName));
  ASSERT_NE(builtIn, nullptr);
  EXPECT_EQ(builtIn->Get_Code(), -1);
  // The stored name is in mixed case and the queries in upper and lower case. Unknown, quoted and
  // null names all end at the built-in user.
  const struct {
    QString name;
    TAdmUser* expected;
  } cases[] = {
      {QStringLiteral("АННА"), anna},
      {QStringLiteral("анна"), anna},
      {QStringLiteral("Борис"), builtIn},
      {QStringLiteral("x' or name<>'"), builtIn},  // stays a value, never part of the text
      {QString(), builtIn},
  };
  for (const auto& c : cases)
    EXPECT_EQ(admin::FindUserByName(system, c.name), c.expected) << c.name.toStdString();
  EXPECT_EQ(admin::FindBuiltInRole(system)->Get_Code(), -100);
}

// Without a seed even the fallback user is missing, so the answer is null and the caller has to
// expect it.
TEST_F(AdminCommon, LookUpsWithoutSeedAnswerNone) {
  EXPECT_EQ(admin::FindBuiltInRole(system), nullptr);
  EXPECT_EQ(admin::FindUserByName(system, QStringLiteral("x")), nullptr);
}

TEST_F(AdminCommon, FreeCategoryCodeIsTheLowestUnused) {
  // With 1, 2 and 4 taken the gap at 3 is the answer, not 5. An expected 0 marks the full case,
  // whose codes are filled in by the loop.
  const struct {
    std::vector<int> taken;
    int expected;
  } cases[] = {{{}, 1}, {{1, 2, 4}, 3}, {{2}, 1}, {{}, 0}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    // A new system for each case, since categories left from the one before would count as taken.
    bo::ObjectSystem s(sample::catalogueModel());
    std::vector<int> taken = cases[i].taken;
    if (cases[i].expected == 0)
      for (int c = 1; c <= 32; ++c) taken.push_back(c);
    for (int code : taken) s.create<TAdmCategory>()->Set_Code(code);
    EXPECT_EQ(admin::FindFreeCategoryCode(s), cases[i].expected) << i;
  }
}

TEST_F(AdminCommon, PropertyValuesAreEditableOnlyForMaterialsShapesProcessingsAndInstances) {
  // Sortament is refused although SortamentEx is accepted, so the check must not be widened to it.
  const struct {
    const char* cls;
    bool editable;
  } cases[] = {{"Material", true},   {"MaterialGroup", true},   {"Shape", true},       {"ShapeGroup", true},
               {"Processing", true}, {"ProcessingGroup", true}, {"SortamentEx", true}, {"Sortament", false},
               {"GOST_Mat", false},  {"PropDefGroup", false},   {"AdmUser", false}};
  for (const auto& c : cases) {
    auto* o = static_cast<TBusinessClassesRoot*>(system.create(QString::fromLatin1(c.cls)));
    EXPECT_EQ(admin::CanEditPropValues(o), c.editable) << c.cls;
  }
  EXPECT_FALSE(admin::CanEditPropValues(nullptr));
}

}  // namespace

// The units model and its rules, over the shipped units database.
#include <gtest/gtest.h>
#include <QRegularExpression>
#include <QSqlDatabase>

#include "core/UnitConversion.h"
#include "platform/base/Error.h"
#include "units_server/MeasurementClasses.h"
#include "units_server/tests/OrvandoFixture.h"

using namespace orvando;

namespace {

class UnitsShippedModel : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "units-model");
    db.setDatabaseName(ORVANDO_UNITS_DB);
    db.setConnectOptions("QSQLITE_OPEN_READONLY");
    ASSERT_TRUE(db.open());
    units = new TMeasurementSystem;
    units->Load("units-model");
  }
  static void TearDownTestSuite() {
    delete units;
    QSqlDatabase::database("units-model").close();
    QSqlDatabase::removeDatabase("units-model");
  }
  template <class T>
  static std::vector<T*> all() {
    std::vector<T*> out;
    for (bo::BusinessObject* o : units->System().extentObjects(T::staticClassInfo()))
      out.push_back(static_cast<T*>(o));
    return out;
  }
  static TMeasurementSystem* units;
};
TMeasurementSystem* UnitsShippedModel::units = nullptr;

TEST_F(UnitsShippedModel, EveryNatureHasItsBasicUnitAmongItsUnits) {
  ASSERT_GE(all<TMNature>().size(), 15u);
  for (TMNature* n : all<TMNature>()) {
    TBasicUnit* basic = n->Get_BasicUnit();
    ASSERT_NE(basic, nullptr) << n->Get_Name().toStdString();
    EXPECT_TRUE(n->Get_Units().IndexOf(basic) >= 0) << n->Get_Name().toStdString();
    EXPECT_EQ(basic->Get_MNature(), n);
    EXPECT_TRUE(basic->Get_Basic());
    EXPECT_EQ(n->Get_VersionID(), "ver1.0");
    EXPECT_EQ(n->Get_ClassID(), "MNature");
    for (int i = 0; i < basic->Get_DerivedUnits().Count(); ++i)
      EXPECT_EQ(basic->Get_DerivedUnits().GetItem(i)->Get_Nature(), n);
  }
  for (TMUnit* u : all<TMUnit>()) EXPECT_EQ(u->Get_ObjectID().size(), 33);
}

TEST_F(UnitsShippedModel, RootNatureAndParentsFollowTheParentChain) {
  TMEntity* thickness = FindEntityByID(units->System(), orvandotest::kThickness);
  TMNature* length = FindNatureByID(units->System(), orvandotest::kLength);
  ASSERT_TRUE(thickness && length);
  EXPECT_EQ(RootNature(thickness), length);
  EXPECT_EQ(RootNature(length), length);
  EXPECT_EQ(thickness->Get_Parents().Count(), 2);
  EXPECT_EQ(thickness->Get_Parents().GetItem(1), length);
  EXPECT_EQ(length->Get_Parents().Count(), 0);
}

TEST_F(UnitsShippedModel, ConvertToGoesThroughTheBasicUnit) {
  TMUnit* mm = FindUnitByID(units->System(), orvandotest::kMillimetre);
  ASSERT_NE(mm, nullptr);
  EXPECT_EQ(mm->Get_okeiCodeStr(), "003");
  EXPECT_DOUBLE_EQ(mm->ConvertTo(1500.0, orvandotest::kMetre), mm->Convert(1500.0, false));
  EXPECT_DOUBLE_EQ(mm->ConvertTo(1e6, orvandotest::kKilometre), 1.0);
  EXPECT_EQ(mm->ConvertTo(2.0, "VNONE"), -999.0);
  // Round trip by factor or formula, to the precision of doubles.
  for (TMUnit* u : all<TMUnit>())
    EXPECT_NEAR(u->Convert(u->Convert(12.345, true), false), 12.345, 1e-9) << u->Get_Name().toStdString();
}

// Codes and symbols as the classifier of units (OK 015-94) gives them.
TEST_F(UnitsShippedModel, OkeiCodesAndSymbolsFollowTheClassifier) {
  struct Case {
    QString name;
    int code;
    QString symbol;
    QString international;
  } cases[] = {
      {"градус Фаренгейта", 281, "°F", "FAN"}, {"кельвин", 288, "К", "KEL"},  // Cyrillic К
      {"градус Цельсия", 280, "°C", "CEL"},    {"килоджоуль", 273, "кДж", "KJO"},
      {"лошадиная сила", 251, "л.с.", "BHP"},  {"миллиметр", 3, "мм", "MMT"},
  };
  for (const Case& c : cases) {
    TMUnit* unit = nullptr;
    for (TMUnit* u : all<TMUnit>())
      if (u->Get_Name() == c.name) unit = u;
    ASSERT_NE(unit, nullptr) << c.name.toStdString();
    EXPECT_EQ(unit->Get_okeiCode(), c.code) << c.name.toStdString();
    EXPECT_EQ(unit->Get_Designation(), c.symbol) << c.name.toStdString();
    EXPECT_EQ(unit->Get_okeiIntDesignation(), c.international) << c.name.toStdString();
  }
}

// New objects, as the creation hooks make them.
class UnitsNewObjects : public ::testing::Test {
 protected:
  TMeasurementSystem units;
  bo::ObjectSystem& s = units.System();
};

TEST_F(UnitsNewObjects, ANewNatureHasItsBasicUnit) {
  auto* n = s.create<TMNature>();
  EXPECT_EQ(n->Get_Dimension(), QString(14, '0'));
  ASSERT_NE(n->Get_BasicUnit(), nullptr);
  EXPECT_EQ(n->Get_Units().Count(), 1);
  EXPECT_EQ(n->Get_BasicUnit()->Get_Nature(), n);
  EXPECT_TRUE(QRegularExpression("^V[0-9A-F]{32}$").match(n->Get_ObjectID()).hasMatch());
  EXPECT_EQ(n->Get_VersionID(), "ver1.0");
}

TEST_F(UnitsNewObjects, ANewDerivedUnitConvertsAnyValueToItself) {
  auto* u = s.create<TDerivedUnit>();
  EXPECT_EQ(u->Get_FromBasicFactor(), 1.0);
  EXPECT_EQ(u->Get_FromBasicFormula(), "");
  EXPECT_EQ(u->Convert(3.5, true), 3.5);
  EXPECT_EQ(u->Convert(3.5, false), 3.5);
  EXPECT_FALSE(u->Get_Basic());
  EXPECT_EQ(u->ConvertTo(2.0, u->Get_ObjectID()), 2.0) << "to itself, without a look-up";
}

TEST_F(UnitsNewObjects, OkeiCodeTextFollowsTheCode) {
  struct Case {
    int code;
    QString text;
  } cases[] = {{6, "006"}, {796, "796"}, {1000, "1000"}, {-5, "0-5"}, {0, "000"}};
  auto* u = s.create<TDerivedUnit>();
  EXPECT_EQ(u->Get_okeiCodeStr(), "");
  for (const Case& c : cases) {
    u->Set_okeiCode(c.code);
    EXPECT_EQ(u->Get_okeiCodeStr(), c.text) << c.code;
  }
  EXPECT_EQ(PadLeft("abcd", 3, '0'), "abcd");
  EXPECT_EQ(IntToStrPadded(7, 4, ' '), "   7");
}

// A circle of parents (the model does not forbid one) ends the walk.
TEST_F(UnitsNewObjects, ACircleOfParentsDoesNotHang) {
  auto* a = s.create<TMSubNature>();
  auto* b = s.create<TMSubNature>();
  a->Set_ParentEntity(b);
  b->Set_ParentEntity(a);
  EXPECT_EQ(RootNature(a), nullptr);
  EXPECT_EQ(a->Get_Parents().Count(), 1);
  auto* n = s.create<TMNature>();
  auto* c = s.create<TMSubNature>();
  c->Set_ParentEntity(n);
  EXPECT_EQ(RootNature(c), n);
}

// The rule itself is core's (core/tests/UnitConversionTest.cpp); a unit
// answers a refusal with its reason.
TEST_F(UnitsNewObjects, ADerivedUnitRefusesWhatTheRuleRefusesWithTheReason) {
  auto* u = s.create<TDerivedUnit>();
  u->Set_FromBasicFactor(0.0);
  EXPECT_EQ(u->Convert(4.0, true), 0.0);
  try {
    u->Convert(4.0, false);
    ADD_FAILURE() << "a zero factor divided";
  } catch (const core::UnitConversionError& e) {
    EXPECT_EQ(e.message(), "Деление на ноль: множитель единицы измерения равен нулю");
  }
  u->Set_FromBasicFactor(1000.0);
  u->Set_FromBasicFormula("PARAM*1.8+32");
  try {
    u->Convert(1e308, true);
    ADD_FAILURE() << "an overflow gave a number";
  } catch (const core::UnitConversionError& e) {
    EXPECT_EQ(e.message(), "Пересчёт значения 1e+308 не даёт конечного числа");
  }
  EXPECT_DOUBLE_EQ(u->Convert(1e308, false), 1e305) << "into the basic unit by the factor";
  auto* basic = s.create<TBasicUnit>();
  EXPECT_EQ(basic->Convert(1e308, true), 1e308) << "a basic unit converts nothing";
}

TEST(UnitsModel, NewObjectIdIsVAndThirtyTwoUpperHexDigits) {
  const QString a = NewObjectID();
  EXPECT_TRUE(QRegularExpression("^V[0-9A-F]{32}$").match(a).hasMatch()) << a.toStdString();
  EXPECT_NE(a, NewObjectID());
}

}  // namespace

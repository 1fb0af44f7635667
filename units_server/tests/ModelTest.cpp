// The units model and its rules, over the shipped units database.
#include <gtest/gtest.h>
#include <QRegularExpression>
#include <QSqlDatabase>

#include "platform/base/Error.h"
#include "units_server/MeasurementClasses.h"
#include "units_server/UOrvandoApp.h"
#include "units_server/tests/OrvandoFixture.h"

using namespace orvando;

namespace {

class ShippedModel : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "units-model");
    db.setDatabaseName(ORVANDO_UNITS_DB);
    db.setConnectOptions("QSQLITE_OPEN_READONLY");
    ASSERT_TRUE(db.open());
    system = new TMeasurementSystem(EvaluateFormula);
    system->Load("units-model");
  }
  static void TearDownTestSuite() {
    delete system;
    QSqlDatabase::database("units-model").close();
    QSqlDatabase::removeDatabase("units-model");
  }
  static TMeasurementSystem* system;
};
TMeasurementSystem* ShippedModel::system = nullptr;

TEST_F(ShippedModel, EveryNatureHasItsBasicUnitAmongItsUnits) {
  ASSERT_GE(system->Natures().size(), 15);
  for (const TMNature* n : system->Natures()) {
    ASSERT_NE(n->BasicUnit, nullptr) << n->Name.toStdString();
    EXPECT_TRUE(n->Units.contains(n->BasicUnit)) << n->Name.toStdString();
    EXPECT_EQ(n->BasicUnit->MNature, n);
    EXPECT_EQ(n->VersionID, "ver1.0");
    for (const TDerivedUnit* d : n->BasicUnit->DerivedUnits) EXPECT_EQ(d->Nature, n) << d->Name.toStdString();
  }
  for (const TMUnit* u : system->Units()) EXPECT_EQ(u->ObjectID.size(), 33);
}

TEST_F(ShippedModel, RootNatureAndParentsFollowTheParentChain) {
  const TMEntity* thickness = FindEntityByID(*system, orvandotest::kThickness);
  const TMNature* length = FindNatureByID(*system, orvandotest::kLength);
  ASSERT_TRUE(thickness && length);
  EXPECT_EQ(RootNature(thickness), length);
  EXPECT_EQ(RootNature(length), length);
  EXPECT_EQ(thickness->Parents().size(), 2);
  EXPECT_EQ(thickness->Parents().last(), length);
  EXPECT_TRUE(length->Parents().isEmpty());
}

TEST_F(ShippedModel, ConvertToGoesThroughTheBasicUnit) {
  const TMUnit* mm = FindUnitByID(*system, orvandotest::kMillimetre);
  ASSERT_NE(mm, nullptr);
  EXPECT_DOUBLE_EQ(mm->ConvertTo(1500.0, orvandotest::kMetre), mm->Convert(1500.0, false));
  EXPECT_DOUBLE_EQ(mm->ConvertTo(1e6, orvandotest::kKilometre), 1.0);
  EXPECT_EQ(mm->ConvertTo(2.0, "VNONE"), -999.0);
  // Round trip by factor, to the precision of doubles.
  for (const TMUnit* u : system->Units()) {
    if (!u->Nature || u->Basic()) continue;
    EXPECT_NEAR(u->Convert(u->Convert(12.345, true), false), 12.345, 1e-9) << u->Name.toStdString();
  }
}

// A circle of parents (the model does not forbid one) ends the walk.
TEST(UnitsModel, ACircleOfParentsDoesNotHang) {
  TMSubNature a, b;
  a.ParentEntity = &b;
  b.ParentEntity = &a;
  EXPECT_EQ(RootNature(&a), nullptr);
  EXPECT_EQ(a.Parents().size(), 1);
  TMNature n;
  TMSubNature c;
  c.ParentEntity = &n;
  EXPECT_EQ(RootNature(&c), &n);
}

TEST(UnitsModel, ConversionRuleByFactorAndFormula) {
  struct Case {
    int direction;
    QString from, to;
    double factor, value, expected;
  } cases[] = {
      {1, "PARAM*1.8+32", "(PARAM-32)/1.8", 1.0, 100.0, 212.0},
      {0, "PARAM*1.8+32", "(PARAM-32)/1.8", 1.0, 212.0, 100.0},
      {1, "", "", 1000.0, 0.5, 500.0},
      {0, "", "", 1000.0, 500.0, 0.5},
      {1, "PARAM*1,5", "", 7.0, 2.0, 3.0},  // decimal comma; the formula wins over the factor
      {1, "PARAM*(", "", 7.0, 2.0, 0.0},    // a formula that cannot be read gives 0
      {1, "", "", 1.0, 4.25, 4.25},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(ConvertByUnitData(c.direction, c.from, c.to, c.factor, c.value, EvaluateFormula), c.expected,
                1e-12)
        << c.from.toStdString() << " / " << c.to.toStdString() << " " << c.value;
  EXPECT_THROW(ConvertByUnitData(0, "", "", 0.0, 1.0, EvaluateFormula), veltrano::Error);
}

TEST(UnitsModel, OkeiCodeTextAndPadding) {
  struct Case {
    int code;
    QString text;
  } cases[] = {{6, "006"}, {796, "796"}, {1000, "1000"}, {-5, "0-5"}, {0, "000"}};
  TDerivedUnit u;
  for (const Case& c : cases) {
    u.okeiCode = c.code;
    EXPECT_EQ(u.okeiCodeStr(), c.text) << c.code;
  }
  u.okeiCode.reset();
  EXPECT_EQ(u.okeiCodeStr(), "");
  EXPECT_EQ(PadLeft("abcd", 3, '0'), "abcd");
  EXPECT_EQ(IntToStrPadded(7, 4, ' '), "   7");
}

TEST(UnitsModel, NewObjectIdIsVAndThirtyTwoUpperHexDigits) {
  const QString a = NewObjectID();
  EXPECT_TRUE(QRegularExpression("^V[0-9A-F]{32}$").match(a).hasMatch()) << a.toStdString();
  EXPECT_NE(a, NewObjectID());
}

}  // namespace

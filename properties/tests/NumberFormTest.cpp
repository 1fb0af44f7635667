// The number form without widgets: the carry table, the check of the six
// edits and the reading of the stored numbers, with units converted by a
// real Orvando on the test's own bus.
#include <gtest/gtest.h>

#include "catalogue/PropertyValues.h"
#include "catalogue/UnitsPresentation.h"
#include "core/BORegistry.h"
#include "platform/com/testing/PrivateBus.h"
#include "platform/testkit/TempHome.h"
#include "properties/numbers/NumberFormLogic.h"
#include "properties/tests/PropertiesCatalogue.h"
#include "units_server/testing/OrvandoOnBus.h"

namespace {

using namespace properties;

// From data/units/units.json.
const QString kMetre = "V689DA594A71A4B2FBF96E4FDC38E780F";
const QString kMillimetre = "V3307750B722646E4A5C22E5AE79DBFFC";
const QString kCelsius = "V951C5EA463DA4D87A67D342CFFF9CA1E";
const QString kFahrenheit = "V28C92E81655A48AEBEA39422E4326CE9";

NumberEdits shown(const NumberFormLogic& f) { return f.edits; }

// The bounds and deviations come from sums and unit conversions that binary fractions cannot hold
// exactly, hence the 1e-9 margin. The expected factor is 0 in each use.
void expectNumbers(const NumberSet& n, double origin, double minimum, double maximum, double upper,
                   double lower) {
  EXPECT_NEAR(n.Nominal, origin, 1e-9);
  EXPECT_NEAR(n.RangeMin, minimum, 1e-9);
  EXPECT_NEAR(n.RangeMax, maximum, 1e-9);
  EXPECT_NEAR(n.DeviationUp, upper, 1e-9);
  EXPECT_NEAR(n.DeviationDown, lower, 1e-9);
  EXPECT_EQ(n.Factor, 0);
}

// Compares the edits as text, so the decimal comma and the absence of trailing zeros are checked
// along with the numbers.
void expectTolerance(const NumberFormLogic& f, const QStringList& shown) {
  EXPECT_EQ(f.Form(), kTolerance);
  EXPECT_EQ((QStringList{f.edits.numberT, f.edits.high, f.edits.low}), shown);
}

// Each row: a loaded value, the forms chosen in turn, what the edits of the
// last form show.
TEST(NumberForm, CarriesTheNumbersIntoEachForm) {
  struct Case {
    const char* name;
    int kind;
    double origin, minimum, maximum;
    std::vector<int> forms;
    QStringList expected;  // the last form's edits: S | min, max | T, high, low
  };
  // Range 2..6 to tolerance takes the minimum as the number, 6 - 2 = 4 as the upper deviation and
  // 0 as the lower; going back gives 2 + 0 = 2 and 2 + 4 = 6. The loaded tolerance 10 within
  // 9.8..10.5 shows 10.5 - 10 = 0,5 and 9.8 - 10 = -0,2.
  const Case cases[] = {
      {"loaded simple", 1, 5, 5, 5, {}, {"5"}},
      {"loaded range", 2, 2, 2, 6, {}, {"2", "6"}},
      {"loaded tolerance", 3, 10, 9.8, 10.5, {}, {"10", "0,5", "-0,2"}},
      {"simple 5 to tolerance", 1, 5, 5, 5, {kTolerance}, {"5", "0", "0"}},
      {"simple 5 to range", 1, 5, 5, 5, {kRange}, {"5", "5"}},
      {"range 2..6 to tolerance", 2, 2, 2, 6, {kTolerance}, {"2", "4", "0"}},
      {"range 2..6 to tolerance and back", 2, 2, 2, 6, {kTolerance, kRange}, {"2", "6"}},
      {"range to simple", 2, 2, 2, 6, {kSimple}, {"2"}},
      {"tolerance to range", 3, 10, 9.8, 10.5, {kRange}, {"9,8", "10,5"}},
      {"tolerance to simple", 3, 10, 9.8, 10.5, {kSimple}, {"10"}},
      {"simple 10 to tolerance to range", 1, 10, 10, 10, {kTolerance, kRange}, {"10", "10"}},
      {"same form: no change", 2, 2, 2, 6, {kRange}, {"2", "6"}},
      {"large numbers in exponent form", 1, 2e7, 2e7, 2e7, {}, {"2E+0007"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NumberFormLogic f;
    f.Load(c.kind, c.origin, c.minimum, c.maximum);
    EXPECT_EQ(f.PreviousForm(), c.kind - 1);
    // The forms are applied in turn to the same object, so a row with two forms tests the second
    // carry on what the first one left in the edits.
    for (int form : c.forms) ASSERT_TRUE(f.CarryNumbers(form));
    const NumberEdits e = shown(f);
    QStringList got;
    if (f.Form() == kSimple) got = {e.numberS};
    if (f.Form() == kRange) got = {e.min, e.max};
    if (f.Form() == kTolerance) got = {e.numberT, e.high, e.low};
    EXPECT_EQ(got, c.expected);
    EXPECT_TRUE(f.Valid());
  }
}

TEST(NumberForm, ReadsTheFiveNumbersOfEachForm) {
  NumberFormLogic f;
  f.Load(2, 2, 2, 6);
  // A range has no nominal of its own: the minimum 2 stands in for it, which makes the upper
  // deviation 6 - 2 = 4 and the lower 0.
  expectNumbers(f.ReadNumbers(), 2, 2, 6, 4, 0);
  EXPECT_EQ(f.ReadNumbers().ValueKind, 2);

  // The zeros are only there to select the tolerance form; the three edits are then filled by
  // hand, one with a comma and one with a point, since both must be read.
  f.Load(3, 0, 0, 0);
  f.edits.numberT = "10";
  f.edits.high = "0,5";
  f.edits.low = "-0.2";
  expectNumbers(f.ReadNumbers(), 10, 9.8, 10.5, 0.5, -0.2);
  EXPECT_EQ(f.ReadNumbers().ValueKind, 3);

  f.Clear();
  EXPECT_EQ(f.Form(), kSimple);
  f.edits.numberS = "7,25";
  // A single number becomes nominal, minimum and maximum alike, with both deviations 0.
  expectNumbers(f.ReadNumbers(), 7.25, 7.25, 7.25, 0, 0);
  EXPECT_EQ(f.ReadNumbers().ValueKind, 1);
}

// Every edit, hidden or shown, must hold a number; the shown range and
// tolerance must be ordered. Otherwise the mark shows and OK and the form
// choice are off.
TEST(NumberForm, ChecksAllSixEditsAndTheOrderOfTheShownForm) {
  struct Case {
    const char* name;
    int kind;
    NumberEdits edits;
    bool valid;
  };
  // The six texts stand in the order number, minimum, maximum, tolerance number, upper, lower.
  // Order is checked only for the shown form, so the last row passes with 7 above 6, while the row
  // with "x" fails although that edit is hidden.
  const Case cases[] = {
      {"simple", 1, {"5", "0", "0", "0", "0", "0"}, true},
      {"point or comma", 1, {"5.5", "1,5", "0", "0", "0", "0"}, true},
      {"a hidden edit holds text", 1, {"5", "0", "0", "0", "x", "0"}, false},
      {"an empty edit", 1, {"", "0", "0", "0", "0", "0"}, false},
      {"range in order", 2, {"0", "2", "6", "0", "0", "0"}, true},
      {"range equal bounds", 2, {"0", "6", "6", "0", "0", "0"}, true},
      {"range minimum above maximum", 2, {"0", "7", "6", "0", "0", "0"}, false},
      {"tolerance lower above upper", 3, {"0", "0", "0", "10", "-0,1", "0,2"}, false},
      {"tolerance both negative", 3, {"0", "0", "0", "10", "-0,1", "-0,2"}, true},
      {"disorder in a hidden form", 1, {"5", "7", "6", "0", "-1", "1"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NumberFormLogic f;
    // Loading picks the form from the kind; the edits are then replaced as a whole, so the loaded
    // zeros play no part.
    f.Load(c.kind, 0, 0, 0);
    f.edits = c.edits;
    EXPECT_EQ(f.Valid(), c.valid);
    EXPECT_EQ(f.ErrorShown(), !c.valid);
    EXPECT_EQ(f.OkEnabled(), c.valid);
    EXPECT_EQ(f.FormChoiceEnabled(0), c.valid);
    // With 2 as the argument the choice stays off even when the edits are valid.
    EXPECT_FALSE(f.FormChoiceEnabled(2));
    EXPECT_EQ(f.CarryNumbers(kSimple), c.valid) << "no carry from invalid input";
  }
}

// A stored range of that shape still loads and shows.
TEST(NumberForm, AStoredRangeAboveItselfLoadsButKeepsOkOff) {
  NumberFormLogic f;
  f.Load(2, 7, 7, 6);
  // Loading neither swaps nor rejects the bounds, so the user sees what is stored and must correct
  // it before OK comes on.
  EXPECT_EQ(f.edits.min, "7");
  EXPECT_EQ(f.edits.max, "6");
  EXPECT_FALSE(f.OkEnabled());
  EXPECT_TRUE(f.ErrorShown());
}

class NumberFormUnits : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bus.ok()) << "dbus-daemon did not start";
    client = bus.connect("client");
    ASSERT_TRUE(unitstest::RegisterOrvando(bus));
    auto* units = catalogue::CreatePropValuePresentation(client);
    // The function keeps a plain pointer to the presentation object, so it may be called only
    // until TearDown frees that object.
    convert = [units](const QString& from, const QString& to, double v) {
      return units->ConvertUnitToUnit(from, to, v);
    };
  }
  void TearDown() override {
    catalogue::FreePropValuePresentation();
    core::FreeConfigRegistry();
  }
  // Members are built in this order and destroyed in reverse, so the temporary home exists before
  // the bus starts and outlasts it.
  testkit::TempHome home;
  comtest::PrivateBus bus;
  // A connection cannot be built without a name, so it holds this placeholder until SetUp assigns
  // the real one.
  QDBusConnection client{QString()};
  UnitConverter convert;
};

TEST_F(NumberFormUnits, NumbersTypedInAnotherUnitAreStoredAsTheSameQuantity) {
  // Display unit mm; the user switches the box to m and types there.
  NumberFormLogic f;
  f.Load(3, 10, 9.8, 10.5);
  // Changing the unit rewrites the edits: 10 mm becomes 0,01 m, and the deviations 0.5 and -0.2 mm
  // become 0,0005 and -0,0002 m.
  f.ChangeUnit(kMillimetre, kMetre, convert);
  expectTolerance(f, {"0,01", "0,0005", "-0,0002"});
  expectNumbers(f.ReadNumbers(kMetre, kMillimetre, convert), 10, 9.8, 10.5, 0.5, -0.2);
  ASSERT_TRUE(f.CarryNumbers(kRange));
  f.edits.max = "0,012";
  // The typed 0,012 m is 12 mm. The minimum 9.8 also serves as the nominal, so the upper deviation
  // is 12 - 9.8 = 2.2.
  expectNumbers(f.ReadNumbers(kMetre, kMillimetre, convert), 9.8, 9.8, 12, 2.2, 0);
  // With the same unit on both sides the edits are read as they stand, which shows that they
  // really hold metres.
  expectNumbers(f.ReadNumbers(kMillimetre, kMillimetre, convert), 0.0098, 0.0098, 0.012, 0.0022, 0);
}

// A unit with an offset: the tolerance keeps its width, and back in the
// display unit the same basic numbers are stored.
TEST_F(NumberFormUnits, ATolerancePassesThroughAUnitWithAnOffset) {
  NumberFormLogic f;
  f.Load(3, 20, 19.5, 20.5);
  // 20 °C is 68 °F, and the bounds 19.5 and 20.5 become 67.1 and 68.9, hence ±0,9. Converting the
  // deviation 0.5 as if it were a temperature would add the offset and give 32.9.
  f.ChangeUnit(kCelsius, kFahrenheit, convert);
  expectTolerance(f, {"68", "0,9", "-0,9"});
  expectNumbers(f.ReadNumbers(kFahrenheit, kCelsius, convert), 20, 19.5, 20.5, 0.5, -0.5);
  f.ChangeUnit(kFahrenheit, kCelsius, convert);
  expectTolerance(f, {"20", "0,5", "-0,5"});
}

// What the form reads is what the catalogue stores and shows again.
class NumberFormStore : public properties::testing::PropertiesCatalogue {};

TEST_F(NumberFormStore, ATypedToleranceIsStoredWithItsBounds) {
  catalogue::BeginTransaction();
  TPropDef* def = addDefinition(groupNamed(QStringLiteral("Механические свойства")), "TOL", 0);
  auto* owner = first<TMaterial>("Material.allInstances->orderby(name)");
  ASSERT_NE(owner, nullptr);
  NumberFormLogic f;
  f.Clear();
  f.edits.numberS = "10";
  // The carry turns the simple 10 into a tolerance of 10 with zero deviations, so only the two
  // deviations are left to type.
  ASSERT_TRUE(f.CarryNumbers(kTolerance));
  f.edits.high = "0,5";
  f.edits.low = "-0,2";
  ASSERT_TRUE(f.OkEnabled());
  auto* value =
      dynamic_cast<TPropValueNumeric*>(catalogue::SetPropertyValue(owner, def, QString(), f.ReadNumbers()));
  ASSERT_NE(value, nullptr);
  // The kind read from the form, 3, comes back as the stored format type, and the stored bounds
  // are 10 - 0.2 = 9.8 and 10 + 0.5 = 10.5.
  EXPECT_EQ(value->Get_FormatType(), 3);
  EXPECT_NEAR(value->Get_BU_Min(), 9.8, 1e-9);
  EXPECT_NEAR(value->Get_BU_Max(), 10.5, 1e-9);
  EXPECT_NEAR(value->Get_BU_Origin(), 10, 1e-9);

  NumberFormLogic again;
  // The checks above read the BU numbers, while the form is loaded from the DU ones. For this
  // definition both must describe the same tolerance.
  again.Load(value->Get_FormatType(), value->Get_DU_Origin(), value->Get_DU_Min(), value->Get_DU_Max());
  expectTolerance(again, {"10", "0,5", "-0,2"});
}

}  // namespace

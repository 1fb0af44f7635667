// The conversion rule of the units server and its clients.
#include <gtest/gtest.h>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/UnitConversion.h"

using core::ConversionRefusal;

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Case {
  const char* what;
  int direction;
  QString from, to;
  double factor, value;
  ConversionRefusal refusal;
  double expected;  // when not refused
};

const Case kCases[] = {
    {"factor, from the basic unit", 1, "", "", 1000, 0.5, ConversionRefusal::None, 500},
    {"factor, into the basic unit", 0, "", "", 1000, 500, ConversionRefusal::None, 0.5},
    {"offset, from the basic unit", 1, "PARAM*1.8+32", "(PARAM-32)/1.8", 1, 100, ConversionRefusal::None,
     212},
    {"offset, into the basic unit", 0, "PARAM*1.8+32", "(PARAM-32)/1.8", 1, 212, ConversionRefusal::None,
     100},
    {"offset to a true zero", 0, "", "(PARAM-32)/1.8", 1, 32, ConversionRefusal::None, 0},
    {"offset of kelvin", 1, "PARAM+273.15", "PARAM-273.15", 1, -273.15, ConversionRefusal::None, 0},
    {"the formula wins over the factor", 1, "PARAM*1,5", "", 7, 2, ConversionRefusal::None, 3},
    {"no formula of that direction: the factor", 0, "PARAM*1.8+32", "", 2, 10, ConversionRefusal::None, 5},
    {"a formula that cannot be read gives 0", 1, "PARAM*(", "", 7, 2, ConversionRefusal::None, 0},
    {"a formula cut short gives 0", 1, "PARAM*", "", 1000, 5, ConversionRefusal::None, 0},
    {"factor 1", 1, "", "", 1, 4.25, ConversionRefusal::None, 4.25},
    {"\"*1000\" means PARAM*1000", 1, "*1000", "", 1, 2, ConversionRefusal::None, 2000},
    {"zero factor, from the basic unit", 1, "", "", 0, 4, ConversionRefusal::None, 0},
    {"zero factor, into the basic unit", 0, "", "", 0, 4, ConversionRefusal::ZeroFactor, 0},
    {"zero factor and zero value", 0, "", "", 0, 0, ConversionRefusal::ZeroFactor, 0},
    {"factor, overflow", 1, "", "", 1000, 1e308, ConversionRefusal::NotFinite, 0},
    {"factor, infinity in", 0, "", "", 1000, kInf, ConversionRefusal::NotFinite, 0},
    {"factor, NaN in", 1, "", "", 1000, kNaN, ConversionRefusal::NotFinite, 0},
    {"formula, overflow", 1, "PARAM*1.8+32", "", 1, 1e308, ConversionRefusal::NotFinite, 0},
    {"formula, infinity in", 0, "", "(PARAM-32)/1.8", 1, kInf, ConversionRefusal::NotFinite, 0},
    {"formula, NaN in", 1, "PARAM*1.8+32", "", 1, kNaN, ConversionRefusal::NotFinite, 0},
    {"formula divides by zero", 0, "", "PARAM/0", 1, 1, ConversionRefusal::NotFinite, 0},
    {"formula out of its function's domain", 1, "sqrt(PARAM)", "", 1, -4, ConversionRefusal::NotFinite, 0},
};

void expectCase(const Case& c, const core::ConversionResult& r, const char* how) {
  EXPECT_EQ(r.refusal, c.refusal) << how << ": " << c.what;
  if (c.refusal == ConversionRefusal::None) {
    EXPECT_NEAR(r.value, c.expected, 1e-12) << how << ": " << c.what;
    EXPECT_EQ(r.orNaN(), r.value) << c.what;
    EXPECT_EQ(r.orThrow(), r.value) << c.what;
  } else {
    EXPECT_TRUE(std::isnan(r.orNaN())) << c.what;
    EXPECT_THROW(r.orThrow(), core::UnitConversionError) << c.what;
  }
}

}  // namespace

// Data used once and data read once give the same answers.
TEST(UnitConversion, FormulaElseFactorAndWhatIsRefused) {
  for (const Case& c : kCases) {
    expectCase(c, core::ConvertByUnitData(c.direction, c.from, c.to, c.factor, c.value), "once");
    const core::UnitConversion unit(c.factor, c.from, c.to);
    expectCase(c, unit.convert(c.direction, c.value), "read once");
    expectCase(c, unit.convert(c.direction, c.value), "read once, again");
  }
}

TEST(UnitConversion, TheBasicUnitIsOneToOne) {
  const core::UnitConversion basic;
  EXPECT_TRUE(basic.byFactor());
  EXPECT_EQ(basic.factor(), 1.0);
  EXPECT_EQ(basic.convert(1, 12.5).value, 12.5);
  EXPECT_EQ(basic.convert(0, -3.0).value, -3.0);
  EXPECT_FALSE(core::UnitConversion(1, "", "PARAM").byFactor());
}

TEST(UnitConversion, ARefusalSaysWhy) {
  try {
    core::ConvertByUnitData(0, "", "", 0, 1).orThrow();
    ADD_FAILURE() << "no refusal";
  } catch (const core::UnitConversionError& e) {
    EXPECT_EQ(e.message(), "Деление на ноль: множитель единицы измерения равен нулю");
  }
  try {
    core::ConvertByUnitData(1, "PARAM*1.8+32", "", 1, 1e308).orThrow();
    ADD_FAILURE() << "no refusal";
  } catch (const core::UnitConversionError& e) {
    EXPECT_EQ(e.message(), "Пересчёт значения 1e+308 не даёт конечного числа");
  }
}

// A factor unit converts as the factor rule does, bit for bit, through the
// flat form too.
TEST(UnitConversion, FlatFactorIsTheFactorRule) {
  const double factors[] = {1000, 0.001, 1.0 / 3, -2, 0, 1e-300, 1e300};
  const double values[] = {0, -0.0, 1, -1, 0.1, 1e300, -1e-310, INFINITY, NAN};
  for (double f : factors)
    for (int direction : {0, 1}) {
      const core::UnitConversion unit(f, "", "");
      for (double v : values) {
        const double want = core::ConvertByFactor(direction, f, v).orNaN();
        const double got = unit.Flat(direction).Run(v);
        EXPECT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(want))
            << f << " " << direction << " " << v;
        EXPECT_EQ(std::bit_cast<uint64_t>(unit.convertOrNaN(direction, v)), std::bit_cast<uint64_t>(want));
      }
    }
}

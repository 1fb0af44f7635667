#include <gtest/gtest.h>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "core/CalcExpress.h"
#include "core/ValueTexts.h"

using namespace core;

namespace {

struct Row {
  const char* formula;
  double a;  // value of the variable "a" (and PARAM)
  double expected;
};

// Evaluates with the variables "a" and "PARAM" both set to `a`.
double eval(const QString& formula, double a, QChar separator = QLatin1Char('.')) {
  TCalcExpress e;
  e.Variables = {"a", "PARAM"};
  e.DecimalSeparator = separator;
  e.SetFormula(formula);
  return e.Calc({a, a});
}

bool readable(const QString& formula, QChar separator = QLatin1Char('.')) {
  TCalcExpress e;
  e.Variables = {"a", "b", "PARAM"};
  e.DecimalSeparator = separator;
  try {
    e.SetFormula(formula);
    return true;
  } catch (const ECalcError& err) {
    EXPECT_EQ(err.message(), "Ошибка в формуле");
    EXPECT_TRUE(e.Failed());
    EXPECT_EQ(e.Calc({1, 1, 1}), 0);
    return false;
  }
}

}  // namespace

TEST(CalcExpress, Values) {
  const Row rows[] = {
      // precedence: * / and the word operators share one level, ^ binds tighter
      {"2+3*4", 0, 14},
      {"(2+3)*4", 0, 20},
      {"2*3^2", 0, 18},
      {"10-4-3", 0, 3},
      {"8/4/2", 0, 1},
      {"a^2^3", 2, 64},
      {"-5^2", 0, 25},
      {"-a^2", 3, -9},
      {"-a*2", 3, -6},
      {"+a", 4, 4},
      {"a + (-2)", 5, 3},
      {"2*(3+(4-1))", 0, 12},
      {"a^(2)", 3, 9},
      {"a^(-1)", 4, 0.25},
      {"2e3", 0, 2000},
      {"1.5e-1*2", 0, 0.3},
      // integer operators truncate toward zero
      {"7 mod 3", 0, 1},
      {"-7 div 2", 0, -3},
      {"7 div 0", 0, 0},
      {"7 mod 0", 0, 0},
      {"7.9 div 2.9", 0, 3},
      {"-7 mod 3", 0, -1},
      // Russian logical words
      {"1 и 0", 0, 0},
      {"1 или 0", 0, 1},
      {"0 ИЛИ 2", 0, 1},
      {"2 И 3", 0, 1},
      {"0 и (1/0)", 0, 0},
      {"1 или (1/0)", 0, 1},
      // functions, Latin names in any case
      {"COS(0)", 0, 1},
      {"sin(0)", 0, 0},
      {"abs(-2)", 0, 2},
      {"sgn(-3)", 0, -1},
      {"sign(0)", 0, 0},
      {"sqrt(16)", 0, 4},
      {"ln(1)", 0, 0},
      {"exp(0)", 0, 1},
      {"h(0)", 0, 1},
      {"heaviside(-1)", 0, 0},
      {"arctg(0)", 0, 0},
      {"sh(0)", 0, 0},
      {"ch(0)", 0, 1},
      {"th(0)", 0, 0},
      {"tg(0)", 0, 0},
      {"arcsin(1)", 0, M_PI / 2},
      {"arccos(1)", 0, 0},
      {"arcctg(0)", 0, M_PI / 2},
      // every error gives 0
      {"sqrt(-1)", 0, 0},
      {"ln(0)", 0, 0},
      {"1/0", 0, 0},
      {"arcsin(2)", 0, 0},
      {"exp(1000)", 0, 0},
      {"ctg(0)", 0, 0},
      {"cth(0)", 0, 0},
      {"(-8)^a", 0.5, 0},
      {"0^(-1)", 0, 0},
      {"1e400", 0, 0},
      {"a mod 2", 3e10, 0},
      // comparisons: with a literal on the right, the whole part of the left or failure
      {"PARAM > 10", 12.7, 12},
      {"PARAM > 10", 9, 0},
      {"PARAM > 10 + 5", 12.7, 17},
      {"10 < PARAM", 12, 1},
      {"10 < PARAM", 5, 0},
      {"(PARAM > 10) = 12", 12.7, 1},
      {"(PARAM > 10) = 1", 12, 0},
      {"a = 3", 3.9, 3},
      {"a <> 3", 4, 4},
      {"a <= 2", 2, 2},
      {"a >= 2", 1, 0},
  };
  for (const Row& r : rows) {
    EXPECT_NEAR(eval(r.formula, r.a), r.expected, 1e-9) << r.formula << " a=" << r.a;
  }
}

TEST(CalcExpress, Readability) {
  struct Case {
    const char* formula;
    bool ok;
  } cases[] = {
      {"PARAM>10", false},  // one word "param>"
      {"a + -b", false},   {"a + (-b)", true}, {"a * -2", false}, {"a^(b+1)", false}, {"a^-2", false},
      {"(1+2", false},     {"1+2)", false},    {"(1))+2", false}, {"sin 1", false},   {"sin()", false},
      {"1.", false},       {"1e", false},      {"1e+", false},    {"x", false},       {"a b", false},
      {"", false},         {"a # b", false},   {"Или 1", false},  {"a<=b", false},    {"a <= b", true},
      {"-(a)", true},      {"--a", false},     {"A*B", true},     {"  a  ", true},    {"2--3", false},
  };
  for (const auto& c : cases) EXPECT_EQ(readable(c.formula), c.ok) << c.formula;
}

TEST(CalcExpress, DecimalSeparatorIsTheEvaluatorsOwn) {
  EXPECT_DOUBLE_EQ(eval("1.5", 0), 1.5);
  EXPECT_FALSE(readable("1.5", QLatin1Char(',')));
  EXPECT_DOUBLE_EQ(eval("1,5", 0, QLatin1Char(',')), 1.5);
  EXPECT_FALSE(readable("1,5"));
}

TEST(CalcExpress, TreeAndFormulaText) {
  TCalcExpress e;
  e.Variables = {"x", "PARAM"};
  e.SetFormula("COS(Param)");
  EXPECT_EQ(e.Formula(), "cos(param)");
  ASSERT_NE(e.Tree(), nullptr);
  EXPECT_EQ(e.Tree()->Kind, TCalcExpress::Cos);
  EXPECT_EQ(e.Tree()->Left->Kind, TCalcExpress::Variable);
  EXPECT_EQ(e.Tree()->Left->Text, "1");  // index of the variable
  EXPECT_DOUBLE_EQ(e.Calc({0, 0}), 1);
  EXPECT_EQ(e.Calc({0}), 0);  // a value missing for a variable
  TCalcExpress fresh;
  EXPECT_EQ(fresh.Formula(), "0");
  EXPECT_EQ(fresh.Calc({}), 0);
}

TEST(CalcExpression, BothSeparatorsAndNormalizing) {
  for (QChar sep : {QLatin1Char('.'), QLatin1Char(',')}) {
    struct Case {
      const char* formula;
      double param, expected;
    } cases[] = {
        {"PARAM*2.54", 10, 25.4},  {"PARAM*2,54", 10, 25.4},
        {"*1000", 0.5, 500},       {"5", 3, 0},
        {"param/1000", 1500, 1.5}, {"", 7, 7},
        {"PARAM*", 3, 0},          {"(PARAM-32)*5/9", 212, 100},
    };
    for (const auto& c : cases) {
      TCalcExpression f;
      f.Engine().DecimalSeparator = sep;
      f.SetFormula(c.formula);
      EXPECT_NEAR(f.Calc(c.param), c.expected, 1e-9) << c.formula << " separator " << sep.toLatin1();
    }
  }
  EXPECT_EQ(NormalizeFormula("*1000"), "PARAM *1000");
  EXPECT_EQ(NormalizeFormula("param+1"), "param+1");
}

// Unit formulas run as a list of steps; they give what the tree gives,
// bit for bit, and fail where it fails. The reference adds "0*sgn(b)",
// which puts the variable on both sides of the root and so keeps the tree.
TEST(CalcExpress, StepsGiveWhatTheTreeGives) {
  const char* formulas[] = {"b*1.8+32",      "(b-32)/1.8",    "(b-32)*5/9", "b+273.15",      "-b",
                            "-(b*2)-1",      "2-b",           "1/b",        "100/(b*1e300)", "b/0",
                            "(1+2)*b/(4-1)", "b*(1/3)-(2/3)", "b",          "sqrt(4)*b",     "b*1e308"};
  const double values[] = {0, -0.0, 1, -1, 100, 212, -459.67, 1e-300, 1e300, 1.7e308, 3.3};
  for (const char* f : formulas) {
    TCalcExpress steps, tree;
    steps.Variables = tree.Variables = {"a", "b"};
    steps.SetFormula(f);
    tree.SetFormula(QStringLiteral("(%1)+0*sgn(b)").arg(f));
    for (double v : values) {
      const std::optional<double> got = steps.TryCalc({7, v}), want = tree.TryCalc({7, v});
      ASSERT_EQ(got.has_value(), want.has_value()) << f << " at " << v;
      if (got) {
        EXPECT_EQ(*got, *want) << f << " at " << v;
      }
    }
    EXPECT_FALSE(steps.TryCalc({7, INFINITY}).has_value()) << f;
    EXPECT_FALSE(steps.TryCalc({7}).has_value()) << f << ": no value for b";
  }
}

namespace {

// The bits of a result: equal values of other signs or NaNs of other kinds
// differ here.
std::optional<uint64_t> bits(std::optional<double> x) {
  if (!x) return std::nullopt;
  return std::bit_cast<uint64_t>(*x);
}

}  // namespace

// The check every conversion ends with: a finite value unchanged to the
// bit, anything else the one quiet NaN.
TEST(CalcExpress, FiniteOrNaNKeepsFiniteValuesToTheBit) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double values[] = {0,
                           -0.0,
                           1,
                           -1,
                           4.9e-324,
                           -4.9e-324,
                           2.2250738585072014e-308,
                           DBL_MAX,
                           -DBL_MAX,
                           1e-320,
                           INFINITY,
                           -INFINITY,
                           nan,
                           -nan,
                           std::bit_cast<double>(0x7ff0000000000001ull)};
  for (double v : values) {
    const double want = std::isfinite(v) ? v : nan;
    EXPECT_EQ(std::bit_cast<uint64_t>(core::FiniteOrNaN(v)), std::bit_cast<uint64_t>(want)) << v;
  }
}

// The flat form of a step list gives what the steps give, bit for bit
// (signed zeros, overflows, division by zero included); what it cannot hold
// stays on the steps.
TEST(CalcExpress, FlatStepsGiveWhatTheStepsGive) {
  struct Case {
    const char* formula;
    unsigned char shape;
  };
  using F = TCalcExpress::FlatSteps;
  const Case cases[] = {
      {"b*1.8+32", F::Affine},
      {"(b-32)/1.8", F::AffineDiv},
      {"b+273.15", F::Affine},
      {"b-273.15", F::Affine},
      {"b", F::Affine},
      {"-b", F::Affine},
      {"-b+1", F::Affine},
      {"1.8*b+32", F::Affine},
      {"b*5/9", F::AffineDiv},
      {"b/1000", F::AffineDiv},
      {"-(b/2)", F::Pair},
      {"-(b*2)", F::Pair},
      {"32+b/1e-300", F::Pair},
      {"b/3/7", F::Pair},
      {"b*1e308*10", F::Pair},
      {"(b+1)*(2+1)", F::Pair},
      {"b+1+2", F::Pair},
      {"b/0", F::Refused},
      {"(b-1)/(2-2)", F::Refused},
      {"2-b", F::General},
      {"1/b", F::General},
      {"(b-32)*5/9", F::General},
      {"100/(b*1e300)", F::General},
  };
  const double values[] = {0,     -0.0,    1,        -1,  100, 212,    -459.67,  1e-300,    -1e-310,
                           1e300, 1.7e308, -1.7e308, 3.3, 0.1, 1e-320, INFINITY, -INFINITY, NAN};
  for (const Case& c : cases) {
    TCalcExpress e;
    e.Variables = {"a", "b"};
    e.SetFormula(c.formula);
    ASSERT_EQ(e.StepsVariable(), 1) << c.formula;
    EXPECT_EQ(int(e.Flat().Shape), int(c.shape)) << c.formula;
    for (double v : values) {
      const double viaSteps = TCalcExpress::RunSteps(e.Steps().data(), e.Steps().size(), v);
      const std::optional<double> want = std::isnan(viaSteps) ? std::nullopt : std::optional(viaSteps);
      EXPECT_EQ(bits(e.TryCalc({7, v})), bits(want)) << c.formula << " at " << v;
      if (!e.Flat().general()) {
        EXPECT_EQ(std::bit_cast<uint64_t>(e.Flat().Run(v)), std::bit_cast<uint64_t>(viaSteps))
            << c.formula << " at " << v;
      }
    }
  }
}

// Formulas that are no list of steps run as compiled code; they give what
// the tree walk gives, bit for bit, and fail where it fails.
TEST(CalcExpress, CompiledCodeGivesWhatTheTreeGives) {
  const char* formulas[] = {"a*a-b",
                            "sqrt(a)+ln(b)",
                            "a^b",
                            "2-a*b/(a-b)",
                            "sin(a)*cos(b)+tg(a)-ctg(b)",
                            "abs(a)+sgn(b)+h(a-b)",
                            "exp(a)-exp(-b)",
                            "arcsin(a/1000)+arccos(b/1000)+arctg(a)+arcctg(b)",
                            "sh(a)+ch(b)-th(a)*cth(b)",
                            "a mod b + a div b",
                            "a > 0 и b > 0",
                            "a < 0 или b < 0",
                            "(a <= 1) и (1/b > 0)",
                            "(a >= 1) или (1/b > 0)",
                            "a <> b",
                            "a = b",
                            "a < 10",
                            "a > b",
                            "a*(b+(a*(b+(a*(b+1)))))",
                            "1e400*a",
                            "-(a+b)",
                            "a/b/0"};
  const double values[][2] = {{0, 0},   {-0.0, 1},     {1, -0.0},  {2, 3},       {-2, 0.5},         {7, -7},
                              {0.1, 1}, {1e300, 2},    {2, 1e300}, {-1e-310, 5}, {2147483648.0, 1}, {800, 3},
                              {9, 10},  {INFINITY, 1}, {1, NAN}};
  for (const char* f : formulas) {
    TCalcExpress e;
    e.Variables = {"a", "b"};
    e.SetFormula(f);
    ASSERT_LT(e.StepsVariable(), 0) << f;
    for (const auto& v : values) {
      const std::vector<double> in = {v[0], v[1]};
      EXPECT_EQ(std::bit_cast<uint64_t>(e.CalcOrNaN(in)), std::bit_cast<uint64_t>(e.CalcByTree(in)))
          << f << " at " << v[0] << ", " << v[1];
    }
    EXPECT_EQ(std::bit_cast<uint64_t>(e.CalcOrNaN({1})), std::bit_cast<uint64_t>(e.CalcByTree({1})))
        << f << ": no value for b";
  }
  // A formula too deep for the code's stack keeps the tree walk.
  QString deep = "a";
  for (int i = 0; i < 40; ++i) deep = QStringLiteral("b*(a+%1)").arg(deep);
  TCalcExpress e;
  e.Variables = {"a", "b"};
  e.SetFormula(deep);
  EXPECT_EQ(e.CalcOrNaN({0.5, 1}), e.CalcByTree({0.5, 1}));
  EXPECT_EQ(e.CalcOrNaN({0.5, 1}), 40 * 0.5 + 0.5);
}

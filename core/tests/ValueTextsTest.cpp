#include <gtest/gtest.h>

#include "core/ValueTexts.h"

using namespace core;

TEST(ValueTexts, FormatNumber) {
  struct Case {
    char dec;
    double threshold, value;
    const char* text;
  } cases[] = {
      {'.', 1e6, 2.5, "2.5"},
      {'.', 1e6, 3.0, "3"},
      {'.', 1e6, 1e-12, "0"},
      {'.', 1e6, -1e-12, "0"},
      {'.', 1e6, 1234567, "1.234567E+0006"},
      {',', 1e6, 2500000, "2,5E+0006"},
      {'.', 1e6, 1e7, "1E+0007"},
      {'.', 1e6, -1234567, "-1.234567E+0006"},
      {'.', 1e6, 1000000, "1000000"},
      {'.', 1e6, 0.1, "0.1"},
      {',', 1e6, -0.25, "-0,25"},
      {'.', 1e6, 1e300, "1E+0300"},
      {'.', 1e6, 0, "0"},
      {'.', 1e6, 123.45678901234, "123.4567890123"},
      {'.', 10, 12.5, "1.25E+0001"},
      {'.', 1e6, 100, "100"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatNumber(QLatin1Char(c.dec), c.threshold, c.value), c.text) << c.value;
}

TEST(ValueTexts, ProcessWideWriterUsesTheComma) {
  const TValueParser& w = ValueWriter();
  EXPECT_EQ(w.FormatTolerance("", "", 10, 9.9, 10.2), "10<-0,1 +0,2>");
  EXPECT_EQ(w.FormatTolerance("", "", 10, 10, 10), "10<0 0>");
  EXPECT_EQ(w.FormatRange("", "", 1, 2.5), "1 .. 2,5");
  EXPECT_EQ(w.FormatValueText("", "", 2500000), "2,5E+0006");
  EXPECT_EQ(w.FormatValueText("≈", " мм", 0.5), "≈0,5 мм");
  EXPECT_EQ(w.FormatText("как есть"), "как есть");
  EXPECT_EQ(w.FormatDeviation(-2), "-2");
  TValueParser point;
  EXPECT_EQ(point.FormatRange("[", "]", 1, 2.5), "[1 .. 2.5]");
}

TEST(ValueTexts, TextToFloat) {
  struct Case {
    QString text;
    bool ok;
    double value;
  } cases[] = {
      {"1,5", true, 1.5}, {"1.5", true, 1.5}, {"2Е3", true, 2000}, {"2е-3", true, 0.002}, {"2E3", true, 2000},
      {" -7 ", true, -7}, {"+3", true, 3},    {",5", true, 0.5},   {"5.", true, 5},       {"1,5.2", false, 0},
      {"", false, 0},     {"abc", false, 0},  {"1e", false, 0},    {"1e999", false, 0},   {"1 000", false, 0},
      {"inf", false, 0},  {"nan", false, 0},  {".", false, 0},     {"١٢", false, 0},
  };
  for (const auto& c : cases) {
    double v = -42;
    EXPECT_EQ(TextToFloat(c.text, v), c.ok) << c.text.toStdString();
    EXPECT_DOUBLE_EQ(v, c.ok ? c.value : -42) << c.text.toStdString();
  }
}

TEST(ValueTexts, MakeTypoSizeKey) {
  struct Case {
    QString text, key;
  } cases[] = {
      {"10x20.5", "001000002050"},
      {"10х20,5", "001000002050"},  // a Cyrillic х between the numbers
      {"0.125", "000012"},          // 12.5 rounds to the even neighbour
      {"0.375", "000038"},
      {"Ø8", "000800"},
      {"", ""},
      {"abc", ""},
      {"1x2x3x4x5", "000100000200000300000400"},  // cut to 24 characters
      {"12345", "1234500"},                       // more than six digits stays whole
      {"1.2.3", "000120"},                        // read up to the second mark
      {"..", "000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(MakeTypoSizeKey(c.text), c.key) << c.text.toStdString();
  EXPECT_LT(MakeTypoSizeKey("8x10"), MakeTypoSizeKey("10x10"));
}

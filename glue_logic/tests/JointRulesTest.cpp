// The joint-property grid's command rules and the texts of numbers, as
// tables of cases.
#include <gtest/gtest.h>

#include <QLocale>

#include "glue_logic/JointRules.h"

namespace glue {
namespace {

// The expected texts are written with a point. This puts the system locale's decimal separator in
// its place, so on a system with a comma "1.5" is compared as "1,5".
QString sys(QString text) { return text.replace('.', QLocale::system().decimalPoint()); }

// The seven flags fall into three groups. The first needs only edit mode, the next three also need
// at least one property, and the last three at least one row in the buffer. Without edit mode
// nothing opens, whatever the counts.
TEST(PropertyButtons, ByModePropertiesAndBuffer) {
  struct Case {
    bool edit;
    int properties, buffer;
    PropertyButtons want;
  };
  const Case cases[] = {
      {false, 3, 2, {}},                                               // ReadMode: all closed
      {true, 0, 0, {true, false, false, false, false, false, false}},  // nothing yet: add only
      {true, 1, 0, {true, true, true, true, false, false, false}},     // one property
      {true, 0, 1, {true, false, false, false, true, true, true}},     // a buffer of one row
      {true, 2, 5, {true, true, true, true, true, true, true}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PropertyButtonsFor(c.edit, c.properties, c.buffer), c.want)
        << c.edit << " " << c.properties << " " << c.buffer;
}

// An empty glue list closes the popup even in edit mode. Otherwise the first item is always there,
// and the other two need a property.
TEST(PropertyPopup, ShownItems) {
  struct Case {
    bool edit, emptyList;
    int properties;
    PropertyPopup want;
  };
  const Case cases[] = {
      {false, false, 1, {}},  // ReadMode
      {true, true, 0, {}},    // an empty glue list
      {true, false, 0, {true, false, false}},
      {true, false, 1, {true, true, true}},  // one property
  };
  for (const Case& c : cases) EXPECT_EQ(PropertyPopupFor(c.edit, c.emptyList, c.properties), c.want);
}

// Edit mode, focus and a list that is not empty are needed together. The first three rows each
// lack one of them while having a property and a buffered row, so only the lacking condition can
// explain the closed menu.
TEST(PropertyMenu, OnOpening) {
  struct Case {
    bool edit, focus, emptyList;
    int properties, buffer;
    PropertyMenu want;
  };
  // Of the six flags the first needs no counts, the next three follow the properties and the last
  // two the buffer.
  const Case cases[] = {
      {false, true, false, 1, 1, {}},  // ReadMode
      {true, false, false, 1, 1, {}},  // focus in a tree
      {true, true, true, 1, 1, {}},    // an empty glue list
      {true, true, false, 0, 0, {true, false, false, false, false, false}},
      {true, true, false, 1, 0, {true, true, true, true, false, false}},   // one property
      {true, true, false, 0, 1, {true, false, false, false, true, true}},  // a buffer of one row
  };
  for (const Case& c : cases)
    EXPECT_EQ(PropertyMenuFor(c.edit, c.focus, c.emptyList, c.properties, c.buffer), c.want);
}

// Numbers are shown with at most 15 significant digits. That hides binary rounding: 0.1 + 0.2 is
// 0.30000000000000004 as a double and shows as 0.3. An 18-digit number no longer fits and turns to
// an exponent, and a negative zero loses its sign.
TEST(NumberText, GeneralFormWithTheSystemSeparator) {
  const std::pair<double, const char*> cases[] = {{1.5, "1.5"},
                                                  {10, "10"},
                                                  {-0.5, "-0.5"},
                                                  {0.1 + 0.2, "0.3"},
                                                  {123456789012345678.0, "1.23456789012346e+17"},
                                                  {1e-9, "1e-09"},
                                                  {-0.0, "0"},
                                                  {1.0 / 3, "0.333333333333333"}};
  for (auto [value, text] : cases) EXPECT_EQ(NumberText(value), sys(text)) << text;
}

// Either separator is read whatever the system locale is, but only one of them and only once.
// Blanks around the number are dropped, while a blank inside it or an exponent without digits
// makes the whole text invalid.
TEST(ParseNumber, CommaOrPoint) {
  const std::pair<const char*, std::optional<double>> cases[] = {{"1,5", 1.5},
                                                                 {"1.5", 1.5},
                                                                 {"-2", -2.0},
                                                                 {"1,5.2", std::nullopt},
                                                                 {"", std::nullopt},
                                                                 {"1e3", 1000.0},
                                                                 {"1,2,3", std::nullopt},
                                                                 {"abc", std::nullopt},
                                                                 {" 7 ", 7.0},
                                                                 {",5", 0.5},
                                                                 {"1.", 1.0},
                                                                 {"1e", std::nullopt},
                                                                 {"1 000", std::nullopt}};
  // The comparison is exact, which works because each expected number has an exact binary form.
  for (auto [text, want] : cases) EXPECT_EQ(ParseNumber(text), want) << text;
}

// The meaning of the three numbers depends on the kind: a single value uses the first, a range
// takes the first two as its ends, and a tolerance takes a nominal value with its lower and upper
// deviation. A text ignores them and is passed through unchanged.
TEST(ValueText, ByKind) {
  EXPECT_EQ(ValueText(kSingle, 12.5, 0, 0), sys("12.5"));
  EXPECT_EQ(ValueText(kRange, 68, 212, 0), "68 .. 212");
  EXPECT_EQ(ValueText(kTolerance, 10, -0.5, 0.25), sys("10<-0.5 .. 0.25>"));
  EXPECT_EQ(ValueText(kText, 0, 0, 0, "около 5; 'пять'"), "около 5; 'пять'");
}

// Stored as Materials stores them; a unit with an offset keeps a deviation's
// size (°F from and to °C).
TEST(StoredNumbers, ThereAndBack) {
  const UnitConvert toC = [](double f) { return (f - 32) / 1.8; };
  const UnitConvert toF = [](double c) { return c * 1.8 + 32; };
  const UnitConvert same = [](double v) { return v; };
  struct Case {
    int kind;
    ShownNumbers typed;
    UnitConvert to, from;
    StoredNumbers stored;
  };
  // The limits of a tolerance are converted, not its deviations. For 68 °F with -1.8 and 3.6 the
  // limits 66.2 and 71.6 become 19 and 22 around 20; -1.8 converted by itself would give about
  // -18.8. A range keeps its minimum as the origin too.
  const Case cases[] = {
      {kSingle, {12.5, 0, 0}, same, same, {12.5, 12.5, 12.5}},
      {kRange, {1, 4, 0}, same, same, {1, 1, 4}},
      {kTolerance, {10, -0.5, 0.25}, same, same, {10, 9.5, 10.25}},
      {kRange, {32, 212, 0}, toC, toF, {0, 0, 100}},
      {kTolerance, {68, -1.8, 3.6}, toC, toF, {20, 19, 22}},
      {kText, {1, 2, 3}, same, same, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    const StoredNumbers s = ToStored(c.kind, c.typed, c.to);
    EXPECT_NEAR(s.origin, c.stored.origin, 1e-9) << c.kind;
    EXPECT_NEAR(s.min, c.stored.min, 1e-9) << c.kind;
    EXPECT_NEAR(s.max, c.stored.max, 1e-9) << c.kind;
    // The text case stores zeros for the typed 1, 2, 3, so there are no numbers to bring back.
    if (c.kind > kTolerance) continue;
    const ShownNumbers back = ToShown(c.kind, s, c.from);
    // The way back is compared as shown text, whose 15 digits absorb the rounding of the two
    // conversions.
    EXPECT_EQ(ValueText(c.kind, back.a, back.b, back.c), ValueText(c.kind, c.typed.a, c.typed.b, c.typed.c));
  }
}

// Beside the name kept in view, each other column can be scrolled into view
// whole (a wider one than half the grid part by part).
TEST(GridColumnWidths, EveryOtherColumnFitsBesideTheName) {
  // The other columns get what they want, negative widths counting as 0. The name takes the rest
  // when all fit; otherwise it is cut to the available width less the widest other column, but not
  // below half. With 400 available and 390 wanted, a widest column of 70 leaves 330, while one of
  // 300 would leave 100, so the name keeps 200.
  const struct {
    const char* what;
    int available;
    std::array<int, 4> wanted, widths;
  } cases[] = {
      {"all fit: the name takes the rest", 400, {120, 60, 50, 70}, {220, 60, 50, 70}},
      {"exactly fit", 400, {220, 60, 50, 70}, {220, 60, 50, 70}},
      {"too wide: each its own, the grid scrolls", 400, {190, 250, 95, 80}, {190, 250, 95, 80}},
      {"a long name leaves the widest other column", 400, {390, 60, 50, 70}, {330, 60, 50, 70}},
      {"a name that would leave less than the widest", 400, {340, 60, 50, 70}, {330, 60, 50, 70}},
      {"a name that leaves it", 400, {320, 60, 50, 70}, {320, 60, 50, 70}},
      {"a long value: the name keeps half", 400, {390, 300, 95, 80}, {200, 300, 95, 80}},
      {"no room", 0, {10, 10, 10, 10}, {0, 10, 10, 10}},
      {"a negative width is none", 100, {-5, 20, -1, 30}, {50, 20, 0, 30}},
  };
  for (const auto& c : cases) EXPECT_EQ(GridColumnWidths(c.available, c.wanted), c.widths) << c.what;
}

TEST(BufferColumnWidths, ContentsFirstWithinTheWidthTitlesWhole) {
  // Columns narrower than an even share keep their width and the others split what is left: of
  // 400, 95 and 80 are kept and the remaining 225 is split into 112 and 113. A title then raises
  // its own column without taking from the rest, so shares of 75 become 90, 75, 95, 75, a sum of
  // 335 in a width of 300.
  const struct {
    const char* what;
    int available;
    std::array<int, 4> wanted, titles, widths;
  } cases[] = {
      {"all fit: the name takes the rest", 400, {120, 60, 50, 70}, {90, 60, 50, 70}, {220, 60, 50, 70}},
      {"too wide: the narrow keep theirs, the wide share",
       400,
       {190, 250, 95, 80},
       {90, 60, 95, 60},
       {112, 113, 95, 80}},
      {"all wide: even shares", 400, {300, 300, 300, 300}, {90, 60, 95, 60}, {100, 100, 100, 100}},
      {"a title wider than its share stays whole",
       300,
       {300, 300, 300, 300},
       {90, 60, 95, 60},
       {90, 75, 95, 75}},
      {"no room", 0, {10, 10, 10, 10}, {0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BufferColumnWidths(c.available, c.wanted, c.titles), c.widths) << c.what;
}

}  // namespace
}  // namespace glue

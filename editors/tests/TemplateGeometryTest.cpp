// The template layout without widgets: where fields go, how lines stretch,
// which positions stay free, what a deleted branch gives back.
#include <gtest/gtest.h>

#include "editors/template/TemplateGeometry.h"

namespace {
using namespace editors::tmpl;

constexpr int kBox = 201;  // odd: halves truncate

// Rect holds left, top, width and height, and neighbours keep a gap of 4. From the base at {4,
// 100, 60, 24}, right is 4 + 60 + 4 = 68, above is 100 - 24 - 4 = 72 and below is 100 + 24 + 4 =
// 128.
TEST(TemplateGeometry, FieldsGoRightAboveAndBelowOfTheBase) {
  std::vector<Slot> places;
  const int base = AddSlot(places, -1, AlignBase, false, kBox);
  EXPECT_EQ(places[0].rect, (Rect{4, 100, 60, 24}));
  struct Case {
    int alignment;
    bool line;
    Rect expected;
  } cases[] = {
      {AlignRight, false, {68, 100, 60, 24}},
      {AlignTop, false, {4, 72, 60, 24}},
      {AlignBottom, false, {4, 128, 60, 24}},
      // a line right of the base sits centred: 100 + 12 - 3
      {AlignRight, true, {68, 109, 60, 6}},
  };
  for (const Case& c : cases) {
    // Each case builds on its own copy, so a place taken in one case is still free in the next.
    std::vector<Slot> s = places;
    const int i = AddSlot(s, base, c.alignment, c.line, kBox);
    EXPECT_EQ(s[size_t(i)].rect, c.expected) << c.alignment << " line " << c.line;
  }
  // A base at an odd top: the right field's centre truncates toward zero.
  Slot odd;
  // Half of the height 23 truncates to 11, so the line's top is 1 + 11 - 3 = 9; rounding up would
  // give 10.
  odd.alignment = AlignRight;
  odd.line = true;
  odd.rect = {0, 0, 60, 6};
  Place(odd, Rect{0, 1, 60, 23});
  EXPECT_EQ(odd.rect.top, 1 + 11 - 3);
}

TEST(TemplateGeometry, ALineSpansTheFieldsAboveAndBelowWithTheirBranches) {
  std::vector<Slot> s;
  const int base = AddSlot(s, -1, AlignBase, false, kBox);
  const int line = AddSlot(s, base, AlignRight, true, kBox);
  Relayout(s);
  EXPECT_EQ(s[size_t(line)].rect.width, 60) << "nothing above or below: it keeps its width";
  const int top = AddSlot(s, line, AlignTop, false, kBox);
  AddSlot(s, top, AlignRight, false, kBox);  // widens the numerator
  const int bottom = AddSlot(s, line, AlignBottom, false, kBox);
  // The second pass starts from a line that is already stretched. Its width must still come out
  // the same, so stretching cannot add up from pass to pass.
  Relayout(s);
  Relayout(s);
  // The upper branch is 60 + 4 + 60 = 124 wide and the lower one only 60; the wider one sets the
  // line's width.
  EXPECT_EQ(s[size_t(line)].rect.width, 124);
  EXPECT_EQ(s[size_t(top)].rect.left, s[size_t(line)].rect.left);
  EXPECT_EQ(s[size_t(bottom)].rect.top, s[size_t(line)].rect.top + 6 + 4);
  EXPECT_EQ(s[size_t(top)].rect.top, s[size_t(line)].rect.top - 24 - 4);
}

TEST(TemplateGeometry, FreePositions) {
  std::vector<Slot> s;
  const int base = AddSlot(s, -1, AlignBase, false, kBox);
  const int above = AddSlot(s, base, AlignTop, false, kBox);
  const int below = AddSlot(s, base, AlignBottom, false, kBox);
  const int right = AddSlot(s, base, AlignRight, false, kBox);
  // A field cannot be built on toward its own base, so above refuses its bottom and below refuses
  // its top. The base has all three places taken, and a line needs a free place just as a field
  // does.
  struct Case {
    int slot;
    int alignment;
    bool line;
    bool allowed;
  } cases[] = {
      {above, AlignBottom, false, false}, {above, AlignTop, false, true},
      {above, AlignRight, false, true},   {below, AlignTop, false, false},
      {below, AlignBottom, false, true},  {base, AlignRight, false, false},
      {base, AlignRight, true, false},    {base, AlignTop, false, false},
      {base, AlignBottom, false, false},  {right, AlignRight, true, true},
      {right, AlignBottom, false, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CanBuild(s[size_t(c.slot)], c.alignment, c.line), c.allowed)
        << c.slot << " at " << c.alignment << " line " << c.line;
  const int line = AddSlot(s, right, AlignRight, true, kBox);
  // The place right of the line is still empty; the refusal comes from both being lines.
  EXPECT_FALSE(CanBuild(s[size_t(line)], AlignRight, true)) << "no line right of a line";
  EXPECT_TRUE(CanBuild(s[size_t(line)], AlignTop, false));
}

TEST(TemplateGeometry, DeletingABranchFreesItsPlaceAndSelectsTheBase) {
  std::vector<Slot> s;
  const int base = AddSlot(s, -1, AlignBase, false, kBox);
  const int right = AddSlot(s, base, AlignRight, false, kBox);
  AddSlot(s, right, AlignTop, false, kBox);
  const int far = AddSlot(s, right, AlignRight, false, kBox);
  const int below = AddSlot(s, base, AlignBottom, false, kBox);
  // The slots are numbered base 0, right 1, its top 2, far 3 and below 4.
  EXPECT_EQ(BuiltOn(s, right), (std::vector<int>{2, 3}));

  int selected = right;
  // Slots 1, 2 and 3 go, so the field below moves from index 4 to 1. Indexes held from before the
  // call, such as below, no longer fit, while selected is updated by the call.
  RemoveBranch(s, right, selected);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(selected, base);
  EXPECT_TRUE(s[size_t(base)].freeRight);
  EXPECT_FALSE(s[size_t(base)].freeBottom);
  EXPECT_EQ(s[1].base, base) << "the field below, renumbered";
  EXPECT_EQ(s[1].rect, (Rect{4, 128, 60, 24}));
  (void)far;
  (void)below;

  // A selection elsewhere stays on its field; one inside the branch goes.
  const int again = AddSlot(s, base, AlignRight, false, kBox);
  const int beyond = AddSlot(s, again, AlignRight, false, kBox);
  selected = 1;
  RemoveBranch(s, again, selected);
  EXPECT_EQ(selected, 1);
  const int third = AddSlot(s, base, AlignRight, false, kBox);
  // The selection is inside the branch but is not its root, so it ends as -1. When the root itself
  // was selected, as earlier, the selection passed to the field it stood on.
  selected = AddSlot(s, third, AlignRight, false, kBox);
  RemoveBranch(s, third, selected);
  EXPECT_EQ(selected, -1);
  (void)beyond;
}

TEST(TemplateGeometry, TheDraggedBaseStaysInsideAndTheRestFollows) {
  std::vector<Slot> s;
  const int base = AddSlot(s, -1, AlignBase, false, kBox);
  const int right = AddSlot(s, base, AlignRight, false, kBox);
  // The arguments are offsets. Left would be 4 - 10 = -6 and is held at 0, and top becomes 100 +
  // 30 = 130. The right field follows without a separate Relayout(), at 0 + 60 + 4 = 64.
  MoveBase(s, -10, 30);
  EXPECT_EQ(s[size_t(base)].rect.left, 0);
  EXPECT_EQ(s[size_t(base)].rect.top, 130);
  EXPECT_EQ(s[size_t(right)].rect, (Rect{64, 130, 60, 24}));
}

}  // namespace

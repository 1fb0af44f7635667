#pragma once
// The layout of a designation template's panels, without Qt: one slot per
// field, placed right of, above or below the slot it is built on, lines
// stretched over the fields they divide. Slots are kept in the order they
// were made, so a slot's base always comes before it.
#include <vector>

namespace editors::tmpl {

// Field alignments as stored in a field.
enum Alignment { AlignBase = 0, AlignRight = 1, AlignTop = 2, AlignBottom = 3 };

inline constexpr int kFieldWidth = 60;
inline constexpr int kFieldHeight = 24;
inline constexpr int kLineHeight = 6;
inline constexpr int kGap = 4;
// Where the base field sits: this far from the left edge, halfway down.
inline constexpr int kBaseLeft = 4;

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int right() const { return left + width; }
  bool operator==(const Rect&) const = default;
};

struct Slot {
  int base = -1;  // the slot it is built on; -1 for the base field
  int alignment = AlignBase;
  bool line = false;
  Rect rect;
  bool freeRight = true;
  bool freeTop = true;
  bool freeBottom = true;
};

// The base field's place in a box of the given height.
Rect BaseFieldRect(int boxHeight);
// Places a slot against its base's rectangle (halves toward zero); a field
// gets its standard size again, a line keeps its own.
void Place(Slot& slot, const Rect& base);
// Adds a slot built on `base` (-1: the base field, at the left edge halfway
// down the box): takes that position of the base, blocks its own opposite
// one, places it and fits the lines. Answers its index.
int AddSlot(std::vector<Slot>& places, int base, int alignment, bool line, int boxHeight);
// Each line as wide as the fields above and below it with their branches.
void FitLines(std::vector<Slot>& places);
// Lines fitted, then every slot placed after its base; the base field stays.
void Relayout(std::vector<Slot>& places);
// The places built on `index`, recursively (not `index` itself).
std::vector<int> BuiltOn(const std::vector<Slot>& places, int index);
// Removes `index` with its branch, frees the position it held on its base
// and renumbers the rest. `selected` follows: the base when the removed slot
// was selected, -1 when it went with the branch, else its new index.
void RemoveBranch(std::vector<Slot>& places, int index, int& selected);
// The base field dragged by (dx, dy), neither coordinate below 0; the rest
// follows.
void MoveBase(std::vector<Slot>& places, int dx, int dy);

// Whether a new field may be built at `alignment` of the slot (a line only
// right of a slot that is not a line).
bool CanBuild(const Slot& slot, int alignment, bool line);

}  // namespace editors::tmpl

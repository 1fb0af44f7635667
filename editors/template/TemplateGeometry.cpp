/*
 * Computes the rectangles of template slots as a tree stored in a vector, where each slot names
 * the slot it is built on by index. AddSlot and RemoveBranch change the tree and the free flags,
 * Place derives one rectangle from its base, and FitLines derives line widths from the fields
 * around them. Relayout combines the last two after a change. The code relies on a base standing
 * before the slots built on it.
 */
#include "editors/template/TemplateGeometry.h"

#include <algorithm>
#include <climits>

namespace editors::tmpl {

namespace {

// Integer halves truncate toward zero, as the layout always did.
int half(int v) { return v / 2; }

// Gives the flag that tells whether a side of the slot is free, or null for an alignment that
// names no side.
bool* position(Slot& slot, int alignment) {
  switch (alignment) {
    case AlignRight:
      return &slot.freeRight;
    case AlignTop:
      return &slot.freeTop;
    case AlignBottom:
      return &slot.freeBottom;
    default:
      return nullptr;
  }
}

// Depth first: each slot is followed by its own branch. The recursion ends because a slot's index
// is higher than its base's.
void collect(const std::vector<Slot>& places, int index, std::vector<int>& out) {
  for (int i = 0; i < int(places.size()); ++i)
    if (places[size_t(i)].base == index) {
      out.push_back(i);
      collect(places, i, out);
    }
}

}  // namespace

Rect BaseFieldRect(int boxHeight) { return {kBaseLeft, half(boxHeight), kFieldWidth, kFieldHeight}; }

void Place(Slot& slot, const Rect& base) {
  Rect& r = slot.rect;
  if (!slot.line) {
    r.width = kFieldWidth;
    r.height = kFieldHeight;
  }
  switch (slot.alignment) {
    case AlignRight:
      r.left = base.left + base.width + kGap;
      r.top = base.top + half(base.height) - half(r.height);
      break;
    case AlignTop:
      r.left = base.left;
      r.top = base.top - r.height - kGap;
      break;
    case AlignBottom:
      r.left = base.left;
      r.top = base.top + base.height + kGap;
      break;
    default:
      break;
  }
}

int AddSlot(std::vector<Slot>& places, int base, int alignment, bool line, int boxHeight) {
  Slot slot;
  slot.base = base;
  slot.alignment = alignment;
  slot.line = line;
  slot.rect = {0, 0, kFieldWidth, line ? kLineHeight : kFieldHeight};
  // Any index outside the vector makes a base field.
  if (base < 0 || base >= int(places.size())) {
    slot.base = -1;
    const Rect at = BaseFieldRect(boxHeight);
    slot.rect.left = at.left;
    slot.rect.top = at.top;
  } else {
    // The side is taken without asking whether it was free; CanBuild is the test to make
    // beforehand.
    if (bool* taken = position(places[size_t(base)], alignment)) *taken = false;
    // Above its base nothing fits below it, and the reverse.
    if (alignment == AlignTop) slot.freeBottom = false;
    if (alignment == AlignBottom) slot.freeTop = false;
    Place(slot, places[size_t(base)].rect);
  }
  places.push_back(slot);
  FitLines(places);
  return int(places.size()) - 1;
}

void FitLines(std::vector<Slot>& places) {
  for (int i = 0; i < int(places.size()); ++i) {
    Slot& line = places[size_t(i)];
    if (!line.line) continue;
    std::vector<int> around;
    for (int j = 0; j < int(places.size()); ++j) {
      const Slot& s = places[size_t(j)];
      // Slots built to the right of the line do not count towards its width.
      if (s.base == i && (s.alignment == AlignTop || s.alignment == AlignBottom)) {
        around.push_back(j);
        collect(places, j, around);
      }
    }
    int left = INT_MAX, right = INT_MIN;
    for (int j : around) {
      const Slot& s = places[size_t(j)];
      // Other lines are left out, since their widths are themselves derived from fields.
      if (s.line) continue;
      left = std::min(left, s.rect.left);
      right = std::max(right, s.rect.right());
    }
    // A line with no fields around it keeps its width. Fields spanning from 68 to 192 give 124;
    // the line's left edge is not moved.
    if (left != INT_MAX && right - left > 0) line.rect.width = right - left;
  }
}

void Relayout(std::vector<Slot>& places) {
  // Widths come first, because a slot to the right of a line is placed by that line's width. One
  // forward pass then suffices, as each base is already placed.
  FitLines(places);
  for (Slot& slot : places)
    if (slot.base >= 0) Place(slot, places[size_t(slot.base)].rect);
}

std::vector<int> BuiltOn(const std::vector<Slot>& places, int index) {
  std::vector<int> out;
  collect(places, index, out);
  return out;
}

void RemoveBranch(std::vector<Slot>& places, int index, int& selected) {
  if (index < 0 || index >= int(places.size())) return;
  std::vector<int> gone = BuiltOn(places, index);
  gone.push_back(index);
  const int base = places[size_t(index)].base;
  // The side is freed before the slots are copied, so the kept base carries the flag along.
  if (base >= 0)
    if (bool* held = position(places[size_t(base)], places[size_t(index)].alignment)) *held = true;
  const bool selectedGone = std::find(gone.begin(), gone.end(), selected) != gone.end();
  int newSelected = selectedGone ? (selected == index ? base : -1) : selected;
  // Maps old indexes to new ones. If 1 goes with 2 built on it, slots 0 and 3 become 0 and 1.
  std::vector<int> renumber(places.size(), -1);
  std::vector<Slot> kept;
  for (int i = 0; i < int(places.size()); ++i) {
    if (std::find(gone.begin(), gone.end(), i) != gone.end()) continue;
    renumber[size_t(i)] = int(kept.size());
    kept.push_back(places[size_t(i)]);
  }
  // A kept slot's base is kept too, because a branch is removed whole, so the lookup never yields
  // -1 here.
  for (Slot& s : kept)
    if (s.base >= 0) s.base = renumber[size_t(s.base)];
  selected = newSelected >= 0 ? renumber[size_t(newSelected)] : -1;
  places = std::move(kept);
  Relayout(places);
}

// The limit applies to the base field alone: with its top at 0, a field above it sits at -28.
void MoveBase(std::vector<Slot>& places, int dx, int dy) {
  for (Slot& s : places)
    if (s.base < 0) {
      s.rect.left = std::max(0, s.rect.left + dx);
      s.rect.top = std::max(0, s.rect.top + dy);
      break;
    }
  Relayout(places);
}

bool CanBuild(const Slot& slot, int alignment, bool line) {
  // For a line the alignment argument is not consulted.
  if (line) return !slot.line && slot.freeRight;
  switch (alignment) {
    case AlignRight:
      return slot.freeRight;
    case AlignTop:
      return slot.freeTop;
    case AlignBottom:
      return slot.freeBottom;
    default:
      return false;
  }
}

}  // namespace editors::tmpl

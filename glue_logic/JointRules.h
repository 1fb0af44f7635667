#pragma once
// The rules of the joint-property grid and the value editor that need no
// database: which property commands are open, the texts of numbers and
// values, and how a typed number is read.
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace glue {

// The property toolbar buttons.
struct PropertyButtons {
  bool add = false;          // tbAddProp
  bool copy = false;         // tbCopyProp
  bool edit = false;         // tbEditProp
  bool del = false;          // tbDelProp
  bool paste = false;        // tbPasteProp
  bool buffer = false;       // tbBuffer
  bool clearBuffer = false;  // tbClearBuffer
  bool operator==(const PropertyButtons&) const = default;
};

// After filling the grid or a press on it. Leaving the grid closes them all
// (a default PropertyButtons).
PropertyButtons PropertyButtonsFor(bool editMode, int properties, int bufferRows);

// The items of the grid's popup that are shown.
struct PropertyPopup {
  bool add = false;   // nAddProp
  bool edit = false;  // nEditProp
  bool del = false;   // nDeleteProp
  bool operator==(const PropertyPopup&) const = default;
};
PropertyPopup PropertyPopupFor(bool editMode, bool glueListEmpty, int properties);

// The property items of the menu "&Редактор" when it opens.
struct PropertyMenu {
  bool add = false;     // mmAddProp
  bool edit = false;    // mmEditProp
  bool del = false;     // mmDelProp
  bool copy = false;    // mmCopyProp
  bool paste = false;   // mmInsProp
  bool buffer = false;  // mmBuffer
  bool operator==(const PropertyMenu&) const = default;
};
PropertyMenu PropertyMenuFor(bool editMode, bool focusInListOrGrid, bool glueListEmpty, int properties,
                             int bufferRows);

// Up to 15 significant digits, no trailing zeros, the system's decimal
// separator.
QString NumberText(double value);

// A typed number: a comma is the separator when there is one, else a point.
// Empty for anything else ("1,5.2", "", "1e").
std::optional<double> ParseNumber(const QString& text);

// FORMATTYPE codes of a value.
enum ValueKind { kSingle = 1, kRange = 2, kTolerance = 3, kText = 4, kEnumeration = 5 };

// The grid's value text of numbers already in the shown unit: a single
// value (a), a range (a .. b), a tolerance a<b .. c> with b and c the lower
// and upper deviations; a text as it is.
QString ValueText(int kind, double a, double b, double c, const QString& text = QString());

// The numbers of a value as the grid and the editor show them: a single
// value (a); a range (a minimum, b maximum); a tolerance (a nominal, b the
// lower and c the upper deviation).
struct ShownNumbers {
  double a = 0, b = 0, c = 0;
};
// The three stored numbers, in the basic unit.
struct StoredNumbers {
  double origin = 0, min = 0, max = 0;
};
using UnitConvert = std::function<double(double)>;

// Stored as Materials stores them: a range keeps its minimum in BU_ORIGIN; a
// tolerance keeps the nominal in BU_ORIGIN and the limits (nominal plus
// deviation) in BU_MIN and BU_MAX, each converted as a value, so a
// deviation in a unit with an offset keeps its size. Kinds 4 and 5 store 0.
StoredNumbers ToStored(int kind, const ShownNumbers& typed, const UnitConvert& toBasic);
// The way back: limits become deviations in the shown unit.
ShownNumbers ToShown(int kind, const StoredNumbers& stored, const UnitConvert& fromBasic);

// A row of the property grid or the copy buffer: name, value, unit,
// context, and hidden the PROPERTIES and PROPDEF numbers and FORMATTYPE.
using GridRow = std::array<QString, 7>;
enum GridColumn { kColName, kColValue, kColUnit, kColContext, kColProperty, kColPropDef, kColKind };

// The copy buffer: text copies of grid rows for the life of the program.
class CopyBuffer {
 public:
  const std::vector<GridRow>& rows() const { return rows_; }
  int size() const { return int(rows_.size()); }
  // Appends each row unless one with the same seven cells is there; answers
  // how many were added.
  int copy(const std::vector<GridRow>& rows);
  // Removes the rows first..last (0-based, both included).
  void remove(int first, int last);
  void clear() { rows_.clear(); }

 private:
  std::vector<GridRow> rows_;
};

// The paste key of a row: its first four cells joined.
QString PasteKey(const GridRow& row);

// The widths of the grid's four shown columns (name, value, unit, context)
// in `available` pixels, from the widths their contents and titles want:
// the value, unit and context get theirs; when all fit the name takes the
// rest, otherwise the name gets its own up to what leaves the widest other
// column whole beside it (at least half of `available`) and the grid scrolls
// sideways (the main window's grid keeps the name in view).
std::array<int, 4> GridColumnWidths(int available, const std::array<int, 4>& wanted);

// The same for a grid that keeps no column in view (the copy buffer's), so
// all should fit: when they do, each column gets its own and the name the
// rest; otherwise a column wanting less than an even share keeps its width
// and the wider ones share what is left evenly, none narrower than its
// title (`titles`).
std::array<int, 4> BufferColumnWidths(int available, const std::array<int, 4>& wanted,
                                      const std::array<int, 4>& titles);

}  // namespace glue

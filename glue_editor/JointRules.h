#pragma once
// The rules of the joint-property grid and the value editor that need no
// database: which property commands are open, the texts of numbers and
// values, and how a typed number is read.
#include <QString>
#include <optional>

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

}  // namespace glue

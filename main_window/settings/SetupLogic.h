#pragma once
// The settings dialog's rules: the unit list of the chosen nature with its
// status letters, and what Cancel restores.
#include <QString>
#include <vector>

#include "main_window/settings/Fonts.h"
#include "main_window/settings/ToolsLogic.h"

namespace mainwindow {

struct TUnitRow {
  QString id;
  bool basic = false;
  QString status;
  QString name;
  QString designation;
};

class SetupLogic {
 public:
  // "Б" basic, "П" bound, "БП" both, else nothing.
  static QString StatusText(bool basic, bool bound);

  // The rows of a nature; true when the list was refilled (another nature).
  bool ShowNature(const QString& natureID, std::vector<TUnitRow> rows);
  void MarkUnits(const QString& boundUnitID);
  // The row of the bound unit, -1 when none.
  int BoundRow(const QString& boundUnitID) const;
  const std::vector<TUnitRow>& Rows() const { return rows_; }
  const QString& NatureID() const { return natureID_; }
  void ClearNature() { natureID_.clear(); }
  static bool BindEnabled(bool nodeChosen, bool rowChosen) { return nodeChosen && rowChosen; }

  // Fonts and tools as they were when the dialog opened; Cancel puts them back.
  void Opened(const TTextFontList& fonts, const ToolsLogic& tools);
  void Cancelled(TTextFontList& fonts, ToolsLogic& tools) const;

 private:
  QString natureID_;
  std::vector<TUnitRow> rows_;
  TTextFontList fontsAtOpen_;
  std::vector<TToolEntry> toolsAtOpen_;
};

}  // namespace mainwindow

#include "main_window/settings/SetupLogic.h"

namespace mainwindow {

QString SetupLogic::StatusText(bool basic, bool bound) {
  return QString(basic ? QStringLiteral("Б") : QString()) + (bound ? QStringLiteral("П") : QString());
}

bool SetupLogic::ShowNature(const QString& natureID, std::vector<TUnitRow> rows) {
  if (natureID == natureID_) return false;
  natureID_ = natureID;
  rows_ = std::move(rows);
  return true;
}

void SetupLogic::MarkUnits(const QString& boundUnitID) {
  for (TUnitRow& r : rows_) r.status = StatusText(r.basic, !boundUnitID.isEmpty() && r.id == boundUnitID);
}

int SetupLogic::BoundRow(const QString& boundUnitID) const {
  for (size_t i = 0; i < rows_.size(); ++i)
    if (!boundUnitID.isEmpty() && rows_[i].id == boundUnitID) return int(i);
  return -1;
}

void SetupLogic::Opened(const TTextFontList& fonts, const ToolsLogic& tools) {
  fontsAtOpen_ = fonts;
  toolsAtOpen_ = tools.Entries();
}

void SetupLogic::Cancelled(TTextFontList& fonts, ToolsLogic& tools) const {
  fonts = fontsAtOpen_;
  tools.SetEntries(toolsAtOpen_);
}

}  // namespace mainwindow

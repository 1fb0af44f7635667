#include "editors/units/MeasurementCombo.h"

#include <exception>

namespace editors {

TMUnitComboBox::TMUnitComboBox(QWidget* parent, const QDBusConnection& connection)
    : QComboBox(parent), measurement_(this, connection) {
  setEditable(false);
  // The user's pick; programmatic selections go through SetItemIndex.
  connect(this, &QComboBox::activated, this, [this](int) { ConvertControls(); });
}

QString TMUnitComboBox::ItemUnitID(int index) const {
  return index >= 0 && index < count() ? itemData(index).toString() : QString();
}

void TMUnitComboBox::SetItemIndex(int index) {
  setCurrentIndex(index);
  ConvertControls();
}

void TMUnitComboBox::ClearUnits() {
  clear();
  previous_ = -1;
  setEnabled(false);
}

void TMUnitComboBox::FillUnits(const QList<MeasurementUnitItem>& units, const QString& boundUnitID) {
  {
    const QSignalBlocker quiet(this);
    clear();
    setEnabled(true);
    for (const MeasurementUnitItem& u : units) addItem(u.Designation, u.ID);
  }
  // The old index meant a unit of the old list: a refill converts nothing.
  previous_ = -1;
  int bound = -1;
  for (int i = 0; i < count(); ++i)
    if (ItemUnitID(i) == boundUnitID) bound = i;
  SetItemIndex(bound);
  setMaxVisibleItems(qMax(1, count()));
}

void TMUnitComboBox::ConvertControls() {
  const int current = currentIndex();
  const int previous = previous_;
  previous_ = current;
  if (previous < 0 || previous == current) return;
  const QString fromID = ItemUnitID(previous);
  const QString toID = ItemUnitID(current);
  measurement_.SetSelectedUnit(toID, itemText(current));
  for (const TMeasurementControl& item : controls_) {
    QLineEdit* edit = item.Control();
    if (!edit) continue;
    // A text that reads as no number stays as the user typed it.
    const std::optional<double> value = ParseMeasurementValue(edit->text());
    if (!value) continue;
    try {
      measurement_.SetConnected(true);
      const orvando::IOrvando& server = measurement_.Server();
      double basic = 0;
      if (!server.TryConvertTo(server.MUnit(fromID), *value, measurement_.BasicUnitID(), basic)) continue;
      const double converted = server.MUnit(toID).Convert(basic, true);
      edit->setText(FormatMeasurementValue(converted));
    } catch (const std::exception&) {
      // This edit keeps its text; the others still convert.
    }
  }
}

}  // namespace editors

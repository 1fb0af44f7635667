#pragma once
// The combo box of the units of one nature. Picking another unit converts
// the numbers of its bound edits from the old unit to the new one through
// the nature's basic unit, on the units server.
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <vector>

#include "editors/units/Measurement.h"

namespace editors {

// An edit bound to the combo box. A destroyed edit leaves the item with no
// control, and the conversion skips it.
class TMeasurementControl {
 public:
  explicit TMeasurementControl(QLineEdit* control = nullptr) : control_(control) {}
  QLineEdit* Control() const { return control_; }
  void SetControl(QLineEdit* control) { control_ = control; }
  // The edit's number; 0 without an edit or when its text reads as none.
  double Value() const { return control_ ? MeasurementValue(control_->text()) : 0.0; }

 private:
  QPointer<QLineEdit> control_;
};

using TMeasurementControls = std::vector<TMeasurementControl>;

class TMUnitComboBox : public QComboBox, public TMeasurementOwner {
  Q_OBJECT
 public:
  explicit TMUnitComboBox(QWidget* parent = nullptr,
                          const QDBusConnection& connection = QDBusConnection::sessionBus());

  TMeasurement& Measurement() { return measurement_; }
  TMeasurementControls& MeasurementControls() { return controls_; }
  void SetMeasurementControls(const TMeasurementControls& controls) { controls_ = controls; }

  // Selects the item (-1: none) and converts the bound edits from the
  // previously selected unit.
  void SetItemIndex(int index);
  int PreviousIndex() const { return previous_; }
  // The unit ID of an item, empty for none.
  QString ItemUnitID(int index) const;

  void ClearUnits() override;
  void FillUnits(const QList<MeasurementUnitItem>& units, const QString& boundUnitID) override;

 private:
  void ConvertControls();

  TMeasurement measurement_;
  TMeasurementControls controls_;
  int previous_ = -1;
};

}  // namespace editors

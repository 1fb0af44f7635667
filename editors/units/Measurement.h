#pragma once
// The unit binding behind a unit combo box: the bound unit, its nature's
// basic unit and the measured entity, read from a units server object of
// its own. No widgets: the combo box that owns it is told through
// TMeasurementOwner.
#include <QDBusConnection>
#include <QList>
#include <QString>
#include <optional>

#include "units_server/client/OrvandoClient.h"

namespace editors {

// A number typed in an edit bound to a unit: read with the decimal comma,
// else with the decimal point; none when neither reads it.
std::optional<double> ParseMeasurementValue(const QString& text);
// The same, 0 when the text reads as no number.
double MeasurementValue(const QString& text);
// A converted number written back: general format, up to 15 significant
// digits, the system's decimal separator.
QString FormatMeasurementValue(double value);

struct MeasurementUnitItem {
  QString ID;
  QString Designation;
};

// What the measurement tells the combo box that owns it.
class TMeasurementOwner {
 public:
  virtual ~TMeasurementOwner() = default;
  // Empty the list and disable it.
  virtual void ClearUnits() = 0;
  // Refill with the nature's units (enabled), then select the bound unit.
  virtual void FillUnits(const QList<MeasurementUnitItem>& units, const QString& boundUnitID) = 0;
};

class TMeasurement {
 public:
  explicit TMeasurement(TMeasurementOwner* owner = nullptr,
                        const QDBusConnection& connection = QDBusConnection::sessionBus());

  bool Connected() const { return !server_.isNull(); }
  // On: makes the server object (a failure propagates). Off: drops it and
  // clears. Nothing when unchanged.
  void SetConnected(bool on);
  const orvando::IOrvando& Server() const { return server_; }

  QString UnitID() const { return unitID_; }
  QString UnitDesignation() const { return unitDesignation_; }
  QString BasicUnitID() const { return basicUnitID_; }
  QString BasicUnitDesignation() const { return basicUnitDesignation_; }
  QString EntityID() const { return entityID_; }
  QString EntityName() const { return entityName_; }

  // Binds the unit of that ID (BasicUnitID writes the same way). A unit the
  // server does not know clears and disconnects, silently.
  void SetUnitID(const QString& id);
  void SetBasicUnitID(const QString& id) { SetUnitID(id); }
  // Binds the entity and its nature's basic unit; an empty or unknown ID
  // clears and disconnects, silently.
  void SetEntityID(const QString& id);
  // Empties the six texts and the owner's list.
  void Clear();
  // The combo box changed its selection: the bound unit follows without a
  // refill.
  void SetSelectedUnit(const QString& id, const QString& designation) {
    unitID_ = id;
    unitDesignation_ = designation;
  }

 private:
  void Refresh();

  TMeasurementOwner* owner_;
  QDBusConnection connection_;
  orvando::IOrvando server_;
  QString unitID_, unitDesignation_, basicUnitID_, basicUnitDesignation_, entityID_, entityName_;
};

}  // namespace editors

#pragma once
// The data module of the units server: reads configOrvando.xml, opens the
// units database through its alias, activates the units model, and keeps the
// state code that clients read with "GETSTATE".
#include <QString>
#include <QStringList>
#include <memory>

#include "core/BORegistry.h"

#include "units_server/MeasurementClasses.h"

namespace orvando {

// State codes.
enum : int { StateActive = 0, StateOpenFailed = -1, StateActivateFailed = -2 };

// The values of the key "\aliases" of configOrvando.xml.
struct OrvandoSettings {
  int measurement = 0;  // database kind
  QString UserName;
  QString Password;
  // What could not be read (and so kept its default).
  QStringList Warnings;
};

// Reads the key "\aliases" of the settings file configOrvando.xml (creating
// missing values with their defaults in memory); the file is written only when
// it did not exist. A damaged file is kept aside before a new one is made.
OrvandoSettings ReadOrvandoSettings();
OrvandoSettings ReadOrvandoSettings(core::TBORegistry& store);

class TBDM {
 public:
  TBDM();
  ~TBDM();
  TBDM(const TBDM&) = delete;
  TBDM& operator=(const TBDM&) = delete;

  // Builds the alias "Measurement" + kind name and connects.
  void DataModuleCreate(const OrvandoSettings& settings);
  // (Re)opens the database and activates the model; sets the state code.
  void Connect(const QString& alias, const QString& userName, const QString& password);
  // Activates the model over the open database and publishes it.
  void ActivateSystem();

  int State() const { return state_; }
  // The active units model, or none.
  TMeasurementSystem* System() const { return system_.get(); }
  // The alias and login user of the last Connect.
  const QString& Alias() const { return alias_; }
  const QString& UserName() const { return userName_; }
  // What the last failure said, for the log of the program.
  const QString& LastError() const { return lastError_; }

 private:
  void Deactivate();

  std::unique_ptr<TMeasurementSystem> system_;
  int state_ = StateOpenFailed;
  QString alias_;
  QString userName_;
  QString lastError_;
};

}  // namespace orvando

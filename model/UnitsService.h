#pragma once
// What the numeric values of the model ask of the units client, which lives
// in a layer above the model. Without a service installed values are shown
// in the basic unit with empty unit texts.
#include <QString>

namespace model {

class UnitsService {
 public:
  virtual ~UnitsService() = default;
  // Direction 1: from the basic unit into the unit bound to the key; 0 back.
  // The input value on any failure.
  virtual double ConvertValue(const QString& key, int direction, double value) = 0;
  virtual QString GetDesignation(const QString& key) = 0;
  virtual QString GetUnitID(const QString& key) = 0;
  // Through the basic unit; the input value on any failure.
  virtual double ConvertUnitToUnit(const QString& fromUnitID, const QString& toUnitID, double value) = 0;
  // The designation of the unit with that identifier; empty on any failure.
  virtual QString UnitDesignation(const QString& unitID) = 0;
  // A definition was touched (its xUnit written): what it resolves to may
  // have changed.
  virtual void DefinitionTouched(const QString& objectID) = 0;
};

// The process-wide service, or none.
UnitsService*& unitsService();

}  // namespace model

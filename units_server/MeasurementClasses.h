#pragma once
// The units model "MeasurementClasses" on the object framework: classes
// generated from UnitsModel.json (namespace orvando, TMNature, TMUnit, ...),
// their hand-written operations in MeasurementClasses.cpp, and the model
// support routines.
#include <QString>
#include <memory>

#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "units_server/MeasurementClasses_classes.h"
#include "units_server/MeasurementClasses_lists.h"

namespace orvando {

// The object system of the units model over one units database, whose
// objects are read in full when it is activated; the server changes none.
class TMeasurementSystem {
 public:
  TMeasurementSystem();
  ~TMeasurementSystem();
  TMeasurementSystem(const TMeasurementSystem&) = delete;
  TMeasurementSystem& operator=(const TMeasurementSystem&) = delete;

  // Reads every object from the open database (the connection name) through
  // the framework's mapper; throws veltrano::Error (bo::PersistError) when
  // the model's tables cannot be read, lack a column of the model, or hold a
  // text where a number belongs.
  void Load(const QString& connectionName);

  bo::ObjectSystem& System() { return system_; }

 private:
  bo::ObjectSystem system_;
  std::unique_ptr<bo::PersistenceMapper> mapper_;
};

// "V" and the 32 upper-case hexadecimal digits of a new GUID.
QString NewObjectID();
// The first unit (nature; nature or sub-nature) whose ObjectID equals ID; the
// identifier is compared as a value, never put into an OCL text.
TMUnit* FindUnitByID(bo::ObjectSystem& system, const QString& ID);
TMNature* FindNatureByID(bo::ObjectSystem& system, const QString& ID);
TMEntity* FindEntityByID(bo::ObjectSystem& system, const QString& ID);
// The nature itself, or the first nature up the chain of parents of a
// sub-nature; none for a chain that ends, or turns in a circle, without one.
TMNature* RootNature(TMEntity* entity);

// Puts the fill character before the text until it has `length` characters.
QString PadLeft(const QString& text, int length, QChar fill);
QString IntToStrPadded(int number, int length, QChar fill);

}  // namespace orvando

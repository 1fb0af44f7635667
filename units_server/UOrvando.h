#pragma once
// The automation objects of the units server: the server object CoOrvando,
// items for natures, entities and units, and their collections. Every member
// only reads the units model.
#include <QList>
#include <QString>

#include "platform/com/ServerKit.h"
#include "units_server/MeasurementClasses.h"
#include "units_server/client/OrvandoTypes.h"

namespace orvando {

class TMeasurementNatureCol;
class TMeasurementUnitCol;
class TMeasurementEntityCol;
class TMeasurementNature;
class TMeasurementEntity;
class TMeasurementUnit;

class TBDM;

class TOrvando : public com::Object {
 public:
  // Serves the data module's model; takes its copy of "the model is active"
  // through RunCommand("GetState").
  explicit TOrvando(TBDM& dm);
  const com::Interface& automationInterface() const override;

  com::Ptr<TMeasurementNatureCol> MNatureCol();
  com::Ptr<TMeasurementUnitCol> MUnitCol();
  // The item with that identifier; a null Ptr when there is none, an empty
  // item when the model is not active.
  com::Ptr<TMeasurementNature> MNature(const QString& ID);
  com::Ptr<TMeasurementEntity> MEntity(const QString& ID);
  com::Ptr<TMeasurementUnit> MUnit(const QString& ID);
  int RunCommand(const QString& Command, const QString& Value);

  // The model, while this server object takes it as active.
  TMeasurementSystem* System() const;
  bool Active() const { return active_; }

 private:
  TBDM* dm_;
  bool active_ = false;
};

class TMeasurementItem : public com::Object {
 public:
  // An item for a model object, or (object null) an empty item; server may
  // be null for items created through their class.
  TMeasurementItem(TNameAbleObject* object, com::Ptr<TOrvando> server);

  QString ID() const;
  QString Name() const;
  QString Description() const;
  // What travels with the item's path.
  virtual ItemData Data() const;

  TNameAbleObject* Object() const { return object_; }
  const com::Ptr<TOrvando>& Server() const { return server_; }
  bool IsEmpty() const { return object_ == nullptr; }

 protected:
  TNameAbleObject* object_;
  com::Ptr<TOrvando> server_;
};

class TMeasurementNature : public TMeasurementItem {
 public:
  TMeasurementNature(TMNature* nature, com::Ptr<TOrvando> server);
  const com::Interface& automationInterface() const override;
  TMNature* Nature() const { return static_cast<TMNature*>(object_); }

  com::Ptr<TMeasurementUnitCol> MUnitCol();
  com::Ptr<TMeasurementEntityCol> MEntityCol();
  com::Ptr<TMeasurementUnit> BasicUnit();
};

class TMeasurementUnit : public TMeasurementItem {
 public:
  TMeasurementUnit(TMUnit* unit, com::Ptr<TOrvando> server);
  const com::Interface& automationInterface() const override;
  TMUnit* Unit() const { return static_cast<TMUnit*>(object_); }
  ItemData Data() const override;

  QString Designation() const;
  QString okeiIntDesignation() const;
  com::Ptr<TMeasurementNature> MNature();
  double Convert(double AValue, bool FromBasic) const;
  double ConvertTo(double AValue, const QString& UnitID) const;
  int okeiCode() const;
  double FromBasicFactor() const;
  QString FromBasicFormula() const;
  QString ToBasicFormula() const;
};

class TMeasurementEntity : public TMeasurementItem {
 public:
  TMeasurementEntity(TMEntity* entity, com::Ptr<TOrvando> server);
  const com::Interface& automationInterface() const override;
  TMEntity* Entity() const { return static_cast<TMEntity*>(object_); }

  com::Ptr<TMeasurementNature> MNature();
  com::Ptr<TMeasurementEntityCol> MEntityCol();
};

class TMeasurementItemCol : public com::Object {
 public:
  explicit TMeasurementItemCol(com::Ptr<TOrvando> server) : server_(std::move(server)) {}
  int Count() const { return int(items_.size()); }
  // The item at Index, or a new empty item outside 0..Count-1.
  com::Ptr<TMeasurementItem> Item(int Index);
  void Add(com::Ptr<TMeasurementItem> item) { items_.append(std::move(item)); }
  ItemDataList DataList() const;

 protected:
  virtual com::Ptr<TMeasurementItem> NewEmptyItem() const = 0;
  QList<com::Ptr<TMeasurementItem>> items_;
  com::Ptr<TOrvando> server_;
};

class TMeasurementNatureCol : public TMeasurementItemCol {
 public:
  using TMeasurementItemCol::TMeasurementItemCol;
  const com::Interface& automationInterface() const override;

 protected:
  com::Ptr<TMeasurementItem> NewEmptyItem() const override;
};

class TMeasurementUnitCol : public TMeasurementItemCol {
 public:
  using TMeasurementItemCol::TMeasurementItemCol;
  const com::Interface& automationInterface() const override;

 protected:
  com::Ptr<TMeasurementItem> NewEmptyItem() const override;
};

class TMeasurementEntityCol : public TMeasurementItemCol {
 public:
  using TMeasurementItemCol::TMeasurementItemCol;
  const com::Interface& automationInterface() const override;

 protected:
  com::Ptr<TMeasurementItem> NewEmptyItem() const override;
};

// Registers the seven classes with the server's class factory; server
// objects it creates serve the model of `dm`, which outlives the table.
void RegisterOrvandoClasses(com::ObjectTable& table, TBDM& dm);

}  // namespace orvando

#pragma once
// The units model "MeasurementClasses": natures, their measured entities
// (sub-natures) and units with their conversion from and to the basic unit
// of their nature. The server only reads it.
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvando {

class TMeasurementSystem;
class TMNature;
class TMSubNature;
class TBasicUnit;
class TDerivedUnit;

class TBusinessClassesRoot {
 public:
  virtual ~TBusinessClassesRoot() = default;
  int BoldID = 0;
  TMeasurementSystem* System = nullptr;
};

class TIDAbleObject : public TBusinessClassesRoot {
 public:
  QString ObjectID;
  QString VersionID;
  // The name of the object's class.
  virtual QString ClassID() const = 0;
};

class TNameAbleObject : public TIDAbleObject {
 public:
  QString Name;
  QString Description;
};

class TMEntity : public TNameAbleObject {
 public:
  // Direct sub-natures (owned by this entity).
  QList<TMSubNature*> SubEntity;
  // The ancestors of a sub-nature up to its nature; none for a nature.
  QList<TMEntity*> Parents() const;
};

class TMUnit : public TNameAbleObject {
 public:
  QString Designation;
  QString okeiIntDesignation;
  std::optional<int> okeiCode;
  TMNature* Nature = nullptr;

  // okeiCode padded to 3 characters with "0"; "" when not set.
  QString okeiCodeStr() const;
  bool Basic() const;
  // FromBasic: AValue is in the basic unit and the result in this unit;
  // otherwise the other way. A basic unit converts nothing.
  virtual double Convert(double AValue, bool FromBasic) const;
  // AValue, given in this unit, in the unit UnitID: AValue for this unit
  // itself and for a unit of another nature, -999.0 when no unit has that
  // identifier.
  double ConvertTo(double AValue, const QString& UnitID) const;
};

class TMNature : public TMEntity {
 public:
  QString ClassID() const override { return QStringLiteral("MNature"); }
  QString Dimension;
  QList<TMUnit*> Units;
  TBasicUnit* BasicUnit = nullptr;
};

class TMSubNature : public TMEntity {
 public:
  QString ClassID() const override { return QStringLiteral("MSubNature"); }
  TMEntity* ParentEntity = nullptr;
};

class TBasicUnit : public TMUnit {
 public:
  QString ClassID() const override { return QStringLiteral("BasicUnit"); }
  TMNature* MNature = nullptr;
  QList<TDerivedUnit*> DerivedUnits;
};

class TDerivedUnit : public TMUnit {
 public:
  QString ClassID() const override { return QStringLiteral("DerivedUnit"); }
  double FromBasicFactor = 1.0;
  QString FromBasicFormula;
  QString ToBasicFormula;
  TBasicUnit* BasicUnit = nullptr;
  double Convert(double AValue, bool FromBasic) const override;
};

// Evaluates a conversion formula for PARAM = value.
using FormulaEvaluator = std::function<double(const QString& formula, double value)>;

// The conversion rule: direction 1 (from the basic unit) by the non-empty
// from-basic formula, else value × factor; direction 0 by the non-empty
// to-basic formula, else value ÷ factor.
double ConvertByUnitData(int direction, const QString& fromBasicFormula, const QString& toBasicFormula,
                         double factor, double value, const FormulaEvaluator& evaluate);

// The objects of one units database, read in full when the system is
// activated; they do not change afterwards.
class TMeasurementSystem {
 public:
  explicit TMeasurementSystem(FormulaEvaluator evaluate);
  ~TMeasurementSystem();
  TMeasurementSystem(const TMeasurementSystem&) = delete;
  TMeasurementSystem& operator=(const TMeasurementSystem&) = delete;

  // Reads every object from the open database (the connection name); throws
  // veltrano::Error when the model's tables cannot be read.
  void Load(const QString& connectionName);

  // All instances, in the order of their numbers.
  const QList<TMNature*>& Natures() const { return natures_; }
  const QList<TMSubNature*>& SubNatures() const { return subNatures_; }
  const QList<TMUnit*>& Units() const { return units_; }

  // Ordered by name, as the server lists them.
  static QList<TMNature*> OrderByName(QList<TMNature*> list);
  static QList<TMUnit*> OrderByName(QList<TMUnit*> list);
  static QList<TMSubNature*> OrderByName(QList<TMSubNature*> list);

  const FormulaEvaluator& Evaluator() const { return evaluate_; }

 private:
  FormulaEvaluator evaluate_;
  std::vector<std::unique_ptr<TBusinessClassesRoot>> objects_;
  QList<TMNature*> natures_;
  QList<TMSubNature*> subNatures_;
  QList<TMUnit*> units_;
};

// Model support routines.
// "V" and the 32 upper-case hexadecimal digits of a new GUID.
QString NewObjectID();
// The first unit (nature; nature or sub-nature) whose ObjectID equals ID.
TMUnit* FindUnitByID(const TMeasurementSystem& system, const QString& ID);
TMNature* FindNatureByID(const TMeasurementSystem& system, const QString& ID);
TMEntity* FindEntityByID(const TMeasurementSystem& system, const QString& ID);
// The nature itself, or the first nature up the chain of parents of a
// sub-nature; none for a chain that ends, or turns in a circle, without one.
TMNature* RootNature(const TMEntity* entity);

// Puts the fill character before the text until it has `length` characters.
QString PadLeft(const QString& text, int length, QChar fill);
QString IntToStrPadded(int number, int length, QChar fill);

}  // namespace orvando

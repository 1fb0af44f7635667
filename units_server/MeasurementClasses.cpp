// Hand-written hooks, derivations and operations of the units model, and
// its support routines.
#include "units_server/MeasurementClasses.h"

#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include "platform/base/Error.h"

namespace orvando {
namespace {

FormulaEvaluator& evaluator() {
  static FormulaEvaluator e;
  return e;
}

}  // namespace

void SetFormulaEvaluator(FormulaEvaluator evaluate) { evaluator() = std::move(evaluate); }

// ---- hooks

void TIDAbleObject::CompleteCreate() {
  TBusinessClassesRoot::CompleteCreate();
  Set_ObjectID(NewObjectID());
  Set_VersionID("ver1.0");
}

void TMNature::CompleteCreate() {
  TIDAbleObject::CompleteCreate();
  Set_Dimension(QString(14, '0'));
  // A new nature comes with its basic unit, which is also one of its units.
  auto* basic = system().create<TBasicUnit>();
  Set_BasicUnit(basic);
  basic->Set_Nature(this);
}

void TDerivedUnit::CompleteCreate() {
  TIDAbleObject::CompleteCreate();
  Set_FromBasicFactor(1.0);
  Set_FromBasicFormula(QString(""));
  Set_ToBasicFormula(QString(""));
}

// ---- derivations

void TMUnit::Derive_okeiCodeStr(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  subscriber.subscribeMember(this, kokeiCode);
  member.setValue(isNull(kokeiCode) ? QString() : IntToStrPadded(Get_okeiCode(), 3, '0'));
}

void TMEntity::Derive_Parents(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  std::vector<bo::BusinessObject*> parents;
  QSet<TMEntity*> seen{this};
  // A circle of parents ends where it returns to an entity already passed.
  TMEntity* e = this;
  while (auto* sub = dynamic_cast<TMSubNature*>(e)) {
    subscriber.subscribeMember(sub, TMSubNature::kParentEntity);
    e = sub->Get_ParentEntity();
    if (!e || seen.contains(e)) break;
    seen.insert(e);
    parents.push_back(e);
  }
  member.setObjects(std::move(parents));
}

// ---- operations

double TMUnit::Convert(double AValue, bool FromBasic) {
  auto* derived = dynamic_cast<TDerivedUnit*>(this);
  if (!derived) return AValue;
  return ConvertByUnitData(FromBasic ? 1 : 0, derived->Get_FromBasicFormula(), derived->Get_ToBasicFormula(),
                           derived->Get_FromBasicFactor(), AValue, evaluator());
}

double TMUnit::ConvertTo(double AValue, const QString& UnitID) {
  if (Get_ObjectID() == UnitID) return AValue;
  TMUnit* target = FindUnitByID(system(), UnitID);
  if (!target) return -999.0;
  if (target->Get_Nature() != Get_Nature()) return AValue;
  return target->Convert(Convert(AValue, false), true);
}

double ConvertByUnitData(int direction, const QString& fromBasicFormula, const QString& toBasicFormula,
                         double factor, double value, const FormulaEvaluator& evaluate) {
  if (direction == 1) {
    if (!fromBasicFormula.isEmpty()) return evaluate ? evaluate(fromBasicFormula, value) : 0.0;
    return value * factor;
  }
  if (!toBasicFormula.isEmpty()) return evaluate ? evaluate(toBasicFormula, value) : 0.0;
  if (factor == 0.0) throw veltrano::Error("Деление на ноль: множитель единицы измерения равен нулю");
  return value / factor;
}

// ---- the system and its loading

TMeasurementSystem::TMeasurementSystem()
    : system_((RegisterMeasurementClasses(), MeasurementClasses_model())) {}

TMeasurementSystem::~TMeasurementSystem() = default;

namespace {

QSqlQuery select(const QSqlDatabase& db, const QString& sql) {
  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (!q.exec(sql))
    throw veltrano::Error(
        QString("Не удалось прочитать модель единиц измерения: %1").arg(q.lastError().text()));
  return q;
}

template <class T>
T* loaded(bo::ObjectSystem& system, qint64 id) {
  return static_cast<T*>(system.createLoaded(T::staticClassInfo(), id));
}

}  // namespace

// Reads the tables of the model in the framework's layout (see
// data/units/README.md). Texts are kept as stored; links are set through
// both ends.
void TMeasurementSystem::Load(const QString& connectionName) {
  const QSqlDatabase db = QSqlDatabase::database(connectionName, false);
  bo::ObjectSystem& s = system_;
  QList<QPair<TMSubNature*, qint64>> parents;
  QList<QPair<TMUnit*, qint64>> natureOf;
  QList<QPair<TBasicUnit*, qint64>> basicOfNature;
  QList<QPair<TDerivedUnit*, qint64>> basicOfDerived;
  auto text = [](const QSqlQuery& q, int column) { return q.value(column); };

  QSqlQuery q = select(db, "SELECT BOLD_ID, OBJECTID, VERSIONID, NAME, DESCRIPTION, DIMENSION FROM MNATURE");
  while (q.next()) {
    auto* n = loaded<TMNature>(s, q.value(0).toLongLong());
    n->setLoadedValue(TMNature::kObjectID, text(q, 1));
    n->setLoadedValue(TMNature::kVersionID, text(q, 2));
    n->setLoadedValue(TMNature::kName, text(q, 3));
    n->setLoadedValue(TMNature::kDescription, text(q, 4));
    n->setLoadedValue(TMNature::kDimension, text(q, 5));
  }
  q = select(db, "SELECT BOLD_ID, OBJECTID, VERSIONID, NAME, DESCRIPTION, PARENTENTITY FROM MSUBNATURE");
  while (q.next()) {
    auto* e = loaded<TMSubNature>(s, q.value(0).toLongLong());
    e->setLoadedValue(TMSubNature::kObjectID, text(q, 1));
    e->setLoadedValue(TMSubNature::kVersionID, text(q, 2));
    e->setLoadedValue(TMSubNature::kName, text(q, 3));
    e->setLoadedValue(TMSubNature::kDescription, text(q, 4));
    if (!q.value(5).isNull()) parents.append({e, q.value(5).toLongLong()});
  }
  auto unit = [&](TMUnit* u, const QSqlQuery& q) {
    u->setLoadedValue(TMUnit::kObjectID, text(q, 1));
    u->setLoadedValue(TMUnit::kVersionID, text(q, 2));
    u->setLoadedValue(TMUnit::kName, text(q, 3));
    u->setLoadedValue(TMUnit::kDescription, text(q, 4));
    u->setLoadedValue(TMUnit::kDesignation, text(q, 5));
    u->setLoadedValue(TMUnit::kokeiIntDesignation, text(q, 6));
    u->setLoadedValue(TMUnit::kokeiCode, text(q, 7));
    if (!q.value(8).isNull()) natureOf.append({u, q.value(8).toLongLong()});
  };
  q = select(
      db,
      "SELECT BOLD_ID, OBJECTID, VERSIONID, NAME, DESCRIPTION, DESIGNATION, OKEIINTDESIGNATION, OKEICODE,"
      " NATURE, MNATURE FROM BASICUNIT");
  while (q.next()) {
    auto* b = loaded<TBasicUnit>(s, q.value(0).toLongLong());
    unit(b, q);
    if (!q.value(9).isNull()) basicOfNature.append({b, q.value(9).toLongLong()});
  }
  q = select(
      db,
      "SELECT BOLD_ID, OBJECTID, VERSIONID, NAME, DESCRIPTION, DESIGNATION, OKEIINTDESIGNATION, OKEICODE,"
      " NATURE, FROMBASICFACTOR, FROMBASICFORMULA, TOBASICFORMULA, BASICUNIT FROM DERIVEDUNIT");
  while (q.next()) {
    auto* d = loaded<TDerivedUnit>(s, q.value(0).toLongLong());
    unit(d, q);
    d->setLoadedValue(TDerivedUnit::kFromBasicFactor, q.value(9).isNull() ? QVariant(1.0) : q.value(9));
    d->setLoadedValue(TDerivedUnit::kFromBasicFormula, text(q, 10));
    d->setLoadedValue(TDerivedUnit::kToBasicFormula, text(q, 11));
    if (!q.value(12).isNull()) basicOfDerived.append({d, q.value(12).toLongLong()});
  }

  for (const auto& [e, parent] : parents) e->Set_ParentEntity(dynamic_cast<TMEntity*>(s.find(parent)));
  for (const auto& [u, nature] : natureOf) u->Set_Nature(dynamic_cast<TMNature*>(s.find(nature)));
  for (const auto& [b, nature] : basicOfNature) b->Set_MNature(dynamic_cast<TMNature*>(s.find(nature)));
  for (const auto& [d, basic] : basicOfDerived) d->Set_BasicUnit(dynamic_cast<TBasicUnit*>(s.find(basic)));
}

// ---- support routines

QString NewObjectID() { return "V" + QUuid::createUuid().toString(QUuid::Id128).toUpper(); }

namespace {

template <class T>
T* findByID(bo::ObjectSystem& system, const QString& ID) {
  for (bo::BusinessObject* o : system.extentObjects(T::staticClassInfo())) {
    auto* t = static_cast<T*>(o);
    if (t->Get_ObjectID() == ID) return t;
  }
  return nullptr;
}

}  // namespace

TMUnit* FindUnitByID(bo::ObjectSystem& system, const QString& ID) { return findByID<TMUnit>(system, ID); }
TMNature* FindNatureByID(bo::ObjectSystem& system, const QString& ID) {
  return findByID<TMNature>(system, ID);
}
TMEntity* FindEntityByID(bo::ObjectSystem& system, const QString& ID) {
  if (TMNature* n = FindNatureByID(system, ID)) return n;
  return findByID<TMSubNature>(system, ID);
}

TMNature* RootNature(TMEntity* entity) {
  QSet<TMEntity*> seen;
  while (entity && !seen.contains(entity)) {
    if (auto* n = dynamic_cast<TMNature*>(entity)) return n;
    seen.insert(entity);
    auto* s = dynamic_cast<TMSubNature*>(entity);
    entity = s ? s->Get_ParentEntity() : nullptr;
  }
  return nullptr;
}

QString PadLeft(const QString& text, int length, QChar fill) {
  return text.size() >= length ? text : QString(length - text.size(), fill) + text;
}

QString IntToStrPadded(int number, int length, QChar fill) {
  return PadLeft(QString::number(number), length, fill);
}

}  // namespace orvando

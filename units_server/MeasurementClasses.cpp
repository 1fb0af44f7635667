#include "units_server/MeasurementClasses.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <algorithm>

#include "platform/base/Error.h"

namespace orvando {

QList<TMEntity*> TMEntity::Parents() const {
  QList<TMEntity*> out;
  QSet<const TMEntity*> seen{this};
  auto* sub = dynamic_cast<const TMSubNature*>(this);
  // A circle of parents ends where it returns to an entity already passed.
  for (TMEntity* p = sub ? sub->ParentEntity : nullptr; p && !seen.contains(p);) {
    seen.insert(p);
    out.append(p);
    auto* s = dynamic_cast<TMSubNature*>(p);
    p = s ? s->ParentEntity : nullptr;
  }
  return out;
}

QString TMUnit::okeiCodeStr() const { return okeiCode ? IntToStrPadded(*okeiCode, 3, '0') : QString(); }

bool TMUnit::Basic() const { return dynamic_cast<const TBasicUnit*>(this) != nullptr; }

double TMUnit::Convert(double AValue, bool) const { return AValue; }

double TDerivedUnit::Convert(double AValue, bool FromBasic) const {
  return ConvertByUnitData(FromBasic ? 1 : 0, FromBasicFormula, ToBasicFormula, FromBasicFactor, AValue,
                           System->Evaluator());
}

double TMUnit::ConvertTo(double AValue, const QString& UnitID) const {
  if (ObjectID == UnitID) return AValue;
  const TMUnit* target = FindUnitByID(*System, UnitID);
  if (!target) return -999.0;
  if (target->Nature != Nature) return AValue;
  return target->Convert(Convert(AValue, false), true);
}

double ConvertByUnitData(int direction, const QString& fromBasicFormula, const QString& toBasicFormula,
                         double factor, double value, const FormulaEvaluator& evaluate) {
  if (direction == 1) {
    if (!fromBasicFormula.isEmpty()) return evaluate(fromBasicFormula, value);
    return value * factor;
  }
  if (!toBasicFormula.isEmpty()) return evaluate(toBasicFormula, value);
  if (factor == 0.0) throw veltrano::Error("Деление на ноль: множитель единицы измерения равен нулю");
  return value / factor;
}

TMeasurementSystem::TMeasurementSystem(FormulaEvaluator evaluate) : evaluate_(std::move(evaluate)) {}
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

// Texts are kept as stored; a NULL reads as an empty text.
QString text(const QSqlQuery& q, int column) { return q.value(column).toString(); }

template <class T>
QList<T*> byName(QList<T*> list) {
  std::stable_sort(list.begin(), list.end(), [](const T* a, const T* b) { return a->Name < b->Name; });
  return list;
}

}  // namespace

void TMeasurementSystem::Load(const QString& connectionName) {
  const QSqlDatabase db = QSqlDatabase::database(connectionName, false);
  QHash<int, TMNature*> natures;
  QHash<int, TMEntity*> entities;
  QHash<int, TBasicUnit*> basics;
  QHash<int, int> parentOf, natureOfUnit, natureOfBasic, basicOfDerived;
  auto keep = [this](auto* o) {
    o->System = this;
    objects_.emplace_back(o);
    return o;
  };

  QSqlQuery q = select(
      db, "SELECT BOLD_ID, OBJECTID, VERSIONID, NAME, DESCRIPTION, DIMENSION FROM MNATURE ORDER BY BOLD_ID");
  while (q.next()) {
    auto* n = keep(new TMNature);
    n->BoldID = q.value(0).toInt();
    n->ObjectID = text(q, 1);
    n->VersionID = text(q, 2);
    n->Name = text(q, 3);
    n->Description = text(q, 4);
    n->Dimension = text(q, 5);
    natures.insert(n->BoldID, n);
    entities.insert(n->BoldID, n);
    natures_.append(n);
  }
  q = select(db,
             "SELECT BOLD_ID, OBJECTID, VERSIONID, NAME, DESCRIPTION, PARENTENTITY FROM MSUBNATURE ORDER BY "
             "BOLD_ID");
  while (q.next()) {
    auto* s = keep(new TMSubNature);
    s->BoldID = q.value(0).toInt();
    s->ObjectID = text(q, 1);
    s->VersionID = text(q, 2);
    s->Name = text(q, 3);
    s->Description = text(q, 4);
    if (!q.value(5).isNull()) parentOf.insert(s->BoldID, q.value(5).toInt());
    entities.insert(s->BoldID, s);
    subNatures_.append(s);
  }
  auto readUnit = [](TMUnit* u, const QSqlQuery& q) {
    u->BoldID = q.value(0).toInt();
    u->ObjectID = text(q, 1);
    u->VersionID = text(q, 2);
    u->Name = text(q, 3);
    u->Description = text(q, 4);
    u->Designation = text(q, 5);
    u->okeiIntDesignation = text(q, 6);
    if (!q.value(7).isNull()) u->okeiCode = q.value(7).toInt();
  };
  q = select(
      db,
      "SELECT BOLD_ID, OBJECTID, VERSIONID, NAME, DESCRIPTION, DESIGNATION, OKEIINTDESIGNATION, OKEICODE,"
      " NATURE, MNATURE FROM BASICUNIT ORDER BY BOLD_ID");
  while (q.next()) {
    auto* b = keep(new TBasicUnit);
    readUnit(b, q);
    if (!q.value(8).isNull()) natureOfUnit.insert(b->BoldID, q.value(8).toInt());
    if (!q.value(9).isNull()) natureOfBasic.insert(b->BoldID, q.value(9).toInt());
    basics.insert(b->BoldID, b);
    units_.append(b);
  }
  q = select(
      db,
      "SELECT BOLD_ID, OBJECTID, VERSIONID, NAME, DESCRIPTION, DESIGNATION, OKEIINTDESIGNATION, OKEICODE,"
      " NATURE, FROMBASICFACTOR, FROMBASICFORMULA, TOBASICFORMULA, BASICUNIT FROM DERIVEDUNIT ORDER BY "
      "BOLD_ID");
  while (q.next()) {
    auto* d = keep(new TDerivedUnit);
    readUnit(d, q);
    if (!q.value(8).isNull()) natureOfUnit.insert(d->BoldID, q.value(8).toInt());
    d->FromBasicFactor = q.value(9).isNull() ? 1.0 : q.value(9).toDouble();
    d->FromBasicFormula = text(q, 10);
    d->ToBasicFormula = text(q, 11);
    if (!q.value(12).isNull()) basicOfDerived.insert(d->BoldID, q.value(12).toInt());
    units_.append(d);
  }

  // Links, from the columns read above.
  for (TMSubNature* s : std::as_const(subNatures_)) {
    TMEntity* parent = entities.value(parentOf.value(s->BoldID, -1));
    s->ParentEntity = parent;
    if (parent) parent->SubEntity.append(s);
  }
  for (TMUnit* u : std::as_const(units_)) {
    TMNature* n = natures.value(natureOfUnit.value(u->BoldID, -1));
    u->Nature = n;
    if (n) n->Units.append(u);
    if (auto* b = dynamic_cast<TBasicUnit*>(u)) {
      b->MNature = natures.value(natureOfBasic.value(b->BoldID, -1));
      if (b->MNature) b->MNature->BasicUnit = b;
    } else if (auto* d = dynamic_cast<TDerivedUnit*>(u)) {
      d->BasicUnit = basics.value(basicOfDerived.value(d->BoldID, -1));
      if (d->BasicUnit) d->BasicUnit->DerivedUnits.append(d);
    }
  }
}

QList<TMNature*> TMeasurementSystem::OrderByName(QList<TMNature*> list) { return byName(std::move(list)); }
QList<TMUnit*> TMeasurementSystem::OrderByName(QList<TMUnit*> list) { return byName(std::move(list)); }
QList<TMSubNature*> TMeasurementSystem::OrderByName(QList<TMSubNature*> list) {
  return byName(std::move(list));
}

QString NewObjectID() { return "V" + QUuid::createUuid().toString(QUuid::Id128).toUpper(); }

TMUnit* FindUnitByID(const TMeasurementSystem& system, const QString& ID) {
  for (TMUnit* u : system.Units())
    if (u->ObjectID == ID) return u;
  return nullptr;
}

TMNature* FindNatureByID(const TMeasurementSystem& system, const QString& ID) {
  for (TMNature* n : system.Natures())
    if (n->ObjectID == ID) return n;
  return nullptr;
}

TMEntity* FindEntityByID(const TMeasurementSystem& system, const QString& ID) {
  if (TMNature* n = FindNatureByID(system, ID)) return n;
  for (TMSubNature* s : system.SubNatures())
    if (s->ObjectID == ID) return s;
  return nullptr;
}

TMNature* RootNature(const TMEntity* entity) {
  QSet<const TMEntity*> seen;
  while (entity && !seen.contains(entity)) {
    if (auto* n = dynamic_cast<const TMNature*>(entity)) return const_cast<TMNature*>(n);
    seen.insert(entity);
    auto* s = dynamic_cast<const TMSubNature*>(entity);
    entity = s ? s->ParentEntity : nullptr;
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

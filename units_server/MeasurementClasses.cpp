// Hand-written hooks, derivations and operations of the units model, and
// its support routines.
#include "units_server/MeasurementClasses.h"

#include <QSet>
#include <QSqlDatabase>
#include <QUuid>

#include "core/UnitConversion.h"
#include "platform/base/Error.h"

namespace orvando {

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
  // A refused conversion is the caller's error, with the reason.
  return core::ConvertByUnitData(FromBasic ? 1 : 0, derived->Get_FromBasicFormula(),
                                 derived->Get_ToBasicFormula(), derived->Get_FromBasicFactor(), AValue)
      .orThrow();
}

double TMUnit::ConvertTo(double AValue, const QString& UnitID) {
  if (Get_ObjectID() == UnitID) return AValue;
  TMUnit* target = FindUnitByID(system(), UnitID);
  if (!target) return -999.0;
  if (target->Get_Nature() != Get_Nature()) return AValue;
  return target->Convert(Convert(AValue, false), true);
}

// ---- the system and its loading

TMeasurementSystem::TMeasurementSystem()
    : system_((RegisterMeasurementClasses(), MeasurementClasses_model())) {}

TMeasurementSystem::~TMeasurementSystem() = default;

// The objects are read in full: the database is small and never changes
// while the server runs.
void TMeasurementSystem::Load(const QString& connectionName) {
  mapper_ = std::make_unique<bo::PersistenceMapper>(system_, QSqlDatabase::database(connectionName, false));
  // The units database is only read, never written.
  mapper_->open(bo::PersistenceMapper::OpenMode::ReadOnly);
  // A column read as null would convert 1:1 and lose codes and names.
  mapper_->requireColumns();
  mapper_->loadAll();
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

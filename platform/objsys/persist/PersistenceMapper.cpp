/*
 * Ties the parts of the mapper together behind one class: nearly every call is handed to the part
 * that does the work, and all parts read and change the same MappingState. Constructing the mapper
 * builds the table maps and registers it as the system's member loader, which the destructor
 * undoes. Logic of its own lies mainly in the save loop that takes conflicts back and in the
 * look-up of a stored link.
 */
#include "platform/objsys/persist/PersistenceMapper.h"

#include "platform/objsys/persist/Fetcher.h"
#include "platform/objsys/persist/IdAllocation.h"
#include "platform/objsys/persist/MappingState.h"
#include "platform/objsys/persist/Rereader.h"
#include "platform/objsys/persist/Saver.h"
#include "platform/objsys/persist/Schema.h"
#include "platform/objsys/persist/TakeBack.h"

namespace bo {

namespace mapping {

// The mapper's parts over their one state, each handed the parts it uses.
struct Parts {
  Parts(ObjectSystem& system, QSqlDatabase db) : state(system, std::move(db)) {}
  // Members are built in this order and destroyed in reverse. Each part is handed references to
  // those above it, so the state must stay first and a new part must come after the ones it uses.
  MappingState state;
  Connection connection{state};
  Schema schema{state, connection};
  ReadValues values{state};
  Reader reader{state, connection, values};
  Fetcher fetcher{state, connection, values, reader};
  SaveChecks checks{state, connection, values};
  SaveOutcome outcome{state, connection, values, checks};
  Saver saver{state, connection, values, fetcher, checks, outcome};
  TakeBack takeBack{state, values, reader};
  Rereader rereader{state, connection, values, reader, fetcher};
};

}  // namespace mapping

PersistenceMapper::PersistenceMapper(ObjectSystem& system, QSqlDatabase db) {
  // The system tells one loader of its changes: a second mapper would take
  // them from the first, whose saves would then miss them.
  if (system.memberLoader())
    throw PersistError(
        QStringLiteral("The objects already have a database mapper; a second one on them "
                       "is refused (its changes would go unsaved)"));
  parts_ = std::make_unique<mapping::Parts>(system, std::move(db));
  parts_->schema.buildTables();
  // Registered last: if building the tables throws, no destructor of this mapper runs, and the
  // system would be left pointing at a dead loader.
  system.setMemberLoader(this);
}

PersistenceMapper::~PersistenceMapper() {
  ObjectSystem& system = parts_->state.system;
  // Another loader may have been set meanwhile; only this mapper's own registration is cleared.
  if (system.memberLoader() == this) system.setMemberLoader(nullptr);
}

PersistenceMapper* PersistenceMapper::of(const ObjectSystem& system) {
  // Null both when no loader is set and when the loader is something other than a
  // PersistenceMapper.
  return dynamic_cast<PersistenceMapper*>(system.memberLoader());
}

void PersistenceMapper::createSchema() { parts_->schema.create(); }

void PersistenceMapper::open(OpenMode mode) { parts_->schema.open(mode == OpenMode::RecordMissingTypes); }

PersistenceMapper::Layout PersistenceMapper::layout() const { return parts_->schema.layout(); }

void PersistenceMapper::open(OpenMode mode, const Layout& known) {
  parts_->schema.open(mode == OpenMode::RecordMissingTypes, &known);
}

void PersistenceMapper::requireColumns() const { parts_->schema.requireColumns(); }

const SqlDialect& PersistenceMapper::dialect() const { return parts_->state.dialect; }

QSqlDatabase PersistenceMapper::database() const { return parts_->state.db; }

ObjectSystem& PersistenceMapper::system() const { return parts_->state.system; }

int PersistenceMapper::typeNumber(const ClassInfo& cls) const {
  // Throws std::out_of_range while the list has no entry for the class, whereas classOfType()
  // answers null for a number it does not know.
  return parts_->state.typeByClass.at(cls.index);
}

const ClassInfo* PersistenceMapper::classOfType(int number) const {
  return parts_->state.classByType.value(number);
}

const TableMap* PersistenceMapper::tableOf(const ClassInfo& cls) const { return parts_->state.tableOf(cls); }

QString PersistenceMapper::sqlType(const MemberInfo& m) const { return parts_->schema.sqlType(m); }

qint64 PersistenceMapper::allocateIds(int count) { return mapping::allocateIds(parts_->connection, count); }

void PersistenceMapper::loadExtent(const ClassInfo& cls) { parts_->reader.loadExtent(cls); }

void PersistenceMapper::loadAll() { loadExtent(parts_->state.system.model().root()); }

bool PersistenceMapper::isExtentLoaded(const ClassInfo& cls) const {
  return parts_->reader.isExtentLoaded(cls);
}

std::vector<BusinessObject*> PersistenceMapper::load(const QList<qint64>& ids) {
  return parts_->reader.load(ids);
}

void PersistenceMapper::fetchLink(const std::vector<BusinessObject*>& owners, const MemberInfo& member) {
  parts_->fetcher.fetchLink(owners, member);
}

bool PersistenceMapper::isLinkFetched(BusinessObject* owner, const MemberInfo& member) const {
  return parts_->state.isLinkFetched(owner, member);
}

void PersistenceMapper::fetchMember(const std::vector<BusinessObject*>& owners, const MemberInfo& member) {
  parts_->fetcher.fetchMember(owners, member);
}

bool PersistenceMapper::isMemberFetched(BusinessObject* owner, const MemberInfo& member) const {
  return parts_->state.isMemberFetched(owner, member);
}

void PersistenceMapper::ensureMember(BusinessObject* owner, const MemberInfo& member) {
  parts_->fetcher.ensureMember(owner, member);
}

void PersistenceMapper::memberChanging(BusinessObject* owner, const MemberInfo& member) {
  parts_->values.memberChanging(owner, member);
}

void PersistenceMapper::UpdateDatabase() { parts_->saver.save(); }

// Saves until it succeeds, asking before each take-back. Answers false when there is no callback
// or it declines; that conflict is then left as it is, though earlier rounds may already have
// taken others back. Errors other than SaveConflict pass straight through.
bool PersistenceMapper::SaveDroppingVanished(const std::function<bool(const SaveConflict&)>& dropVanished) {
  // Each round takes back what stood in the way; a conflict that comes
  // back unchanged after that is raised.
  QString last;
  for (;;) {
    try {
      UpdateDatabase();
      return true;
    } catch (const SaveConflict& e) {
      // Only the previous message is compared. Conflict A, taken back and raised again, is thrown
      // on the second round; A, then B, then A again asks a third time. This check comes before
      // the callback, so nobody is asked about a conflict that taking back did not cure.
      if (!e.canTakeBack() || e.message() == last) throw;
      if (!dropVanished || !dropVanished(e)) return false;
      // Remembered before taking back, so the next round can tell whether that helped.
      last = e.message();
      takeBack(e);
    }
  }
}

void PersistenceMapper::forgetVanished(const std::vector<BusinessObject*>& objects) {
  // The caller's pointers are of no use afterwards, as their addresses may come back for other
  // objects.
  parts_->state.forget(objects);
}

void PersistenceMapper::takeBack(const SaveConflict& conflict) { parts_->takeBack.takeBack(conflict); }

void PersistenceMapper::reread(const std::vector<BusinessObject*>& objects) {
  parts_->rereader.reread(objects);
}

// Answers the target's number as the database is known to hold it, which may differ from the link
// in memory after an unsaved change. 0 stands for no table, no column, no known value and a null
// link alike, so callers cannot tell these apart.
qint64 PersistenceMapper::storedLink(BusinessObject* owner, const MemberInfo& member) const {
  const TableMap* t = parts_->state.tableOf(owner->classInfo());
  // The index is checked against the size because columnOf may be shorter than the member list:
  // index 7 with 5 entries gives -1, as does a class without a table.
  const int c = t && member.index < int(t->columnOf.size()) ? t->columnOf[member.index] : -1;
  QVariant v;
  // The test of `c` must come first: it is -1 whenever `t` is null, which keeps `*t` from being
  // reached.
  if (c < 0 || !parts_->values.storedValue(owner, *t, size_t(c), v) || !v.isValid()) return 0;
  return v.toLongLong();
}

void PersistenceMapper::refresh() { parts_->rereader.refresh(); }

bool PersistenceMapper::commitOutcomeUnknown() const { return parts_->state.unsettled != nullptr; }

void PersistenceMapper::settleCommit() { parts_->outcome.settle(); }

std::vector<BusinessObject*> PersistenceMapper::selectWhere(
    const ClassInfo& cls, const QString& where, const QVariantList& values, const QString& with, int range,
    const std::function<bool(qsizetype read, qsizetype total)>& onRange) {
  return parts_->reader.selectWhere(cls, where, values, with, range, onRange);
}

qint64 PersistenceMapper::readStatements() const { return parts_->state.readStatements; }

qsizetype PersistenceMapper::keptSnapshots() const { return parts_->state.kept.size(); }

PersistenceMapper::ReadAction::ReadAction(PersistenceMapper& mapper) : mapper_(mapper) {
  // If this throws, the destructor does not run, so endReadAction() is called only for an action
  // that began.
  mapper.parts_->connection.beginReadAction();
}

// Runs on every way out of the scope, exceptions included. The action holds a reference, so the
// mapper must outlive it.
PersistenceMapper::ReadAction::~ReadAction() { mapper_.parts_->connection.endReadAction(); }

}  // namespace bo

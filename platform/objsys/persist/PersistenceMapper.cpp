#include "platform/objsys/persist/PersistenceMapper.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/Internal.h"
#include "platform/objsys/ObjectSystem.h"

namespace bo {

namespace {

// Bound parameters per IN list: well below every driver's limit.
constexpr int kChunk = 500;

bool hasTable(const ClassInfo& c) { return !c.abstract && !c.transient && c.super && !c.table.isEmpty(); }

QString placeholders(int n) {
  QString s;
  s.reserve(n * 2);
  for (int i = 0; i < n; ++i) s += i ? QStringLiteral(",?") : QStringLiteral("?");
  return s;
}

QVariant defaultValue(const MemberInfo& m) { return defaultValueOf(m.valueType); }

QVariant nullOf(const MemberInfo& m) { return sqlNullOf(m.valueType); }

// The link end of a link object that points to `role`'s own class.
const MemberInfo* ownerSideLinkEnd(const MemberInfo& role) {
  const AssociationInfo& as = *role.association;
  const int i = as.ends[0] == &role ? 0 : 1;
  return as.linkEnds[1 - i];
}

template <class F>
void forChunks(const QList<qint64>& ids, F f) {
  for (qsizetype i = 0; i < ids.size(); i += kChunk) f(ids.mid(i, kChunk));
}

}  // namespace

struct PersistenceMapper::Batch {
  std::vector<Fixup> fixups;
  QSet<qint64> missing;  // looked up and not found: dangling
};

PersistenceMapper::PersistenceMapper(ObjectSystem& system, QSqlDatabase db)
    : system_(system), db_(std::move(db)) {
  const QString driver = db_.driverName();
  dialect_.postgres = driver.startsWith(QLatin1String("QPSQL"));
  dialect_.sqlite = driver.startsWith(QLatin1String("QSQLITE"));
  buildTables();
  extentLoaded_.assign(system_.model().classes().size(), false);
  system_.setMemberLoader(this);
}

PersistenceMapper::~PersistenceMapper() {
  if (system_.memberLoader() == this) system_.setMemberLoader(nullptr);
}

[[noreturn]] void PersistenceMapper::fail(const QString& what, const QString& cause) const {
  throw PersistError(cause.isEmpty() ? what : what + QStringLiteral(": ") + cause);
}

void PersistenceMapper::exec(const QString& sql) {
  QSqlQuery q(db_);
  if (!q.exec(sql)) fail(QStringLiteral("Statement failed (%1)").arg(sql), q.lastError().text());
}

namespace {

// A number member's column may hold a text in a database without column
// types (SQLite); one that is no number must not silently read as 0.
bool readsAsNumber(const QVariant& v, const MemberInfo& m) {
  if (v.metaType().id() != QMetaType::QString) return true;
  if (m.valueType != ValueType::Integer && m.valueType != ValueType::Float) return true;
  bool ok = false;
  if (m.valueType == ValueType::Integer)
    v.toInt(&ok);
  else
    v.toDouble(&ok);
  return ok;
}

}  // namespace

void PersistenceMapper::buildTables() {
  const auto& classes = system_.model().classes();
  tables_.assign(classes.size(), TableMap());
  typeByClass_.assign(classes.size(), -1);
  for (const ClassInfo* c : classes) {
    if (!hasTable(*c)) continue;
    TableMap& t = tables_[c->index];
    t.cls = c;
    t.table = c->table.toUpper();
    for (const MemberInfo* m : c->members) {
      if (m->storage != Storage::Stored || m->column.isEmpty()) continue;
      if (m->kind == MemberKind::MultiRole) continue;
      t.columns.push_back(m);
    }
    t.present.assign(t.columns.size(), true);
  }
}

const TableMap* PersistenceMapper::tableOf(const ClassInfo& cls) const {
  const TableMap& t = tables_.at(cls.index);
  return t.cls ? &t : nullptr;
}

int PersistenceMapper::typeNumber(const ClassInfo& cls) const { return typeByClass_.at(cls.index); }

const ClassInfo* PersistenceMapper::classOfType(int number) const { return classByType_.value(number); }

QString PersistenceMapper::sqlType(const MemberInfo& m) const {
  if (m.isRole()) return sqlColumnType(ValueType::Integer, dialect_.postgres, 0);
  return sqlColumnType(m.valueType, dialect_.postgres,
                       m.length > 0 ? m.length : system_.model().defaultStringLength());
}

void PersistenceMapper::probeDialect() {
  // Whether the server folds Cyrillic case as QString does decides which
  // case-insensitive conditions may run in the database.
  const QString sample = QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщъыьэюя");
  QSqlQuery q(db_);
  bool upper = q.prepare(QStringLiteral("SELECT UPPER(?)")) && (q.addBindValue(sample), q.exec()) &&
               q.next() && q.value(0).toString() == sample.toUpper();
  q.finish();
  const QString like = dialect_.postgres
                           ? QStringLiteral("SELECT CASE WHEN ? ILIKE ? ESCAPE '' THEN 1 ELSE 0 END")
                           : QStringLiteral("SELECT CASE WHEN ? LIKE ? THEN 1 ELSE 0 END");
  bool folds = q.prepare(like) && (q.addBindValue(sample), q.addBindValue(sample.toUpper()), q.exec()) &&
               q.next() && q.value(0).toInt() == 1;
  q.finish();
  dialect_.foldsCyrillic = upper && folds;
}

void PersistenceMapper::readColumns() {
  // Members the database lacks (an older structure) read as null and are
  // never written.
  for (TableMap& t : tables_) {
    if (!t.cls) continue;
    const QSqlRecord rec = db_.record(t.table);
    for (size_t i = 0; i < t.columns.size(); ++i)
      t.present[i] = rec.isEmpty() || rec.indexOf(t.columns[i]->column) >= 0;
    t.found = !rec.isEmpty();
    if (rec.isEmpty()) {
      // PostgreSQL folds unquoted names to lower case.
      const QSqlRecord low = db_.record(t.table.toLower());
      for (size_t i = 0; i < t.columns.size(); ++i)
        t.present[i] = low.isEmpty() || low.indexOf(t.columns[i]->column.toLower()) >= 0;
      t.found = !low.isEmpty();
    }
  }
}

void PersistenceMapper::readTypes(bool writeMissing) {
  const ModelInfo& model = system_.model();
  classByType_.clear();
  std::fill(typeByClass_.begin(), typeByClass_.end(), -1);
  QSet<int> used;
  {
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT BOLD_TYPE, CLASSNAME FROM BOLD_TYPE ORDER BY BOLD_TYPE")))
      fail(QStringLiteral("Reading the class numbers failed"), q.lastError().text());
    while (q.next()) {
      const int n = q.value(0).toInt();
      used.insert(n);
      // Class names match without regard to case ("ARTICLE" is Article);
      // association rows share their link class's number and map nothing.
      const ClassInfo* c = model.findClass(q.value(1).toString().trimmed());
      if (!c) continue;
      // Rows of every number recorded for a class are its objects; new
      // objects take the first number.
      if (!classByType_.contains(n)) classByType_.insert(n, c);
      if (typeByClass_[c->index] < 0) typeByClass_[c->index] = n;
    }
  }
  // Classes the database does not number yet: the model's fixed number
  // when free, else the lowest free one.
  QList<std::pair<int, QString>> added;
  int next = 1;
  auto take = [&](int fixed) {
    if (fixed > 0 && !used.contains(fixed)) {
      used.insert(fixed);
      return fixed;
    }
    while (used.contains(next)) ++next;
    used.insert(next);
    return next;
  };
  for (const ClassInfo* c : model.classes())
    if (typeByClass_[c->index] < 0 && c->typeNumber > 0 && !used.contains(c->typeNumber) && !c->transient) {
      typeByClass_[c->index] = take(c->typeNumber);
      classByType_.insert(typeByClass_[c->index], c);
      added.append({typeByClass_[c->index], c->name});
    }
  for (const ClassInfo* c : model.classes())
    if (typeByClass_[c->index] < 0 && !c->transient) {
      typeByClass_[c->index] = take(-1);
      classByType_.insert(typeByClass_[c->index], c);
      added.append({typeByClass_[c->index], c->name});
    }
  if (!writeMissing || added.isEmpty()) return;
  // An association with a link class is recorded under the link class's number.
  QList<std::pair<int, QString>> associations;
  for (const AssociationInfo* a : model.associations())
    if (a->linkClass && a->storage == Storage::Stored)
      for (const auto& [n, name] : added)
        if (name == a->linkClass->name) associations.append({n, a->name});
  added += associations;
  QSqlQuery q(db_);
  if (!q.prepare(QStringLiteral("INSERT INTO BOLD_TYPE (BOLD_TYPE, CLASSNAME) VALUES (?, ?)")))
    fail(QStringLiteral("Recording class numbers failed"), q.lastError().text());
  for (const auto& [n, name] : added) {
    q.bindValue(0, n);
    q.bindValue(1, name);
    if (!q.exec())
      fail(QStringLiteral("Recording class number %1 of %2 failed").arg(n).arg(name), q.lastError().text());
  }
}

void PersistenceMapper::createSchema() {
  probeDialect();
  const ModelInfo& model = system_.model();
  if (!db_.transaction()) fail(QStringLiteral("Creating the tables failed"), db_.lastError().text());
  try {
    exec(QStringLiteral(
        "CREATE TABLE BOLD_OBJECT (BOLD_ID INTEGER NOT NULL PRIMARY KEY, BOLD_TYPE SMALLINT NOT NULL)"));
    exec(QStringLiteral(
        "CREATE TABLE BOLD_TYPE (BOLD_TYPE SMALLINT NOT NULL, CLASSNAME VARCHAR(255) NOT NULL)"));
    exec(QStringLiteral("CREATE TABLE BOLD_ID (BOLD_ID INTEGER NOT NULL)"));
    exec(QStringLiteral("INSERT INTO BOLD_ID (BOLD_ID) VALUES (1)"));
    exec(QStringLiteral("CREATE TABLE BOLD_TABLES (TABLENAME VARCHAR(255) NOT NULL)"));
    QSqlQuery tables(db_);
    tables.prepare(QStringLiteral("INSERT INTO BOLD_TABLES (TABLENAME) VALUES (?)"));
    for (const ClassInfo* c : model.classes()) {
      const TableMap* t = tableOf(*c);
      if (!t) continue;
      QStringList cols{QStringLiteral("BOLD_ID INTEGER NOT NULL PRIMARY KEY"),
                       QStringLiteral("BOLD_TYPE SMALLINT NOT NULL")};
      for (const MemberInfo* m : t->columns) cols << m->column.toUpper() + u' ' + sqlType(*m);
      exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(t->table, cols.join(QStringLiteral(", "))));
      // Link columns are searched by owner (reverse lists, batch fetch).
      for (const MemberInfo* m : t->columns)
        if (m->isRole())
          exec(QStringLiteral("CREATE INDEX %1_%2 ON %1 (%2)").arg(t->table, m->column.toUpper()));
      tables.bindValue(0, c->name);
      if (!tables.exec())
        fail(QStringLiteral("Recording table %1 failed").arg(t->table), tables.lastError().text());
    }
    readTypes(true);
    if (!db_.commit()) fail(QStringLiteral("Creating the tables failed"), db_.lastError().text());
  } catch (...) {
    db_.rollback();
    throw;
  }
  readColumns();
  opened_ = true;
}

void PersistenceMapper::open(OpenMode mode) {
  probeDialect();
  if (!db_.transaction()) fail(QStringLiteral("Reading the class numbers failed"), db_.lastError().text());
  try {
    readTypes(mode == OpenMode::RecordMissingTypes);
    if (!db_.commit()) fail(QStringLiteral("Recording class numbers failed"), db_.lastError().text());
  } catch (...) {
    db_.rollback();
    throw;
  }
  readColumns();
  opened_ = true;
}

void PersistenceMapper::requireColumns() const {
  for (const TableMap& t : tables_) {
    if (!t.cls) continue;
    if (!t.found)
      fail(QStringLiteral("The database has no table %1 (class %2)").arg(t.table, t.cls->name), {});
    for (size_t i = 0; i < t.columns.size(); ++i)
      if (!t.present[i])
        fail(QStringLiteral("Table %1 has no column %2 (%3.%4)")
                 .arg(t.table, t.columns[i]->column.toUpper(), t.cls->name, t.columns[i]->name),
             {});
  }
}

qint64 PersistenceMapper::allocateIds(int count) {
  // One statement raises the counter, so no other writer can take the same
  // numbers; the counter holds the next free number.
  QSqlQuery q(db_);
  if (!q.prepare(QStringLiteral("UPDATE BOLD_ID SET BOLD_ID = BOLD_ID + ?")) ||
      (q.addBindValue(count), !q.exec()))
    fail(QStringLiteral("Taking %1 object numbers failed").arg(count), q.lastError().text());
  if (q.numRowsAffected() != 1)
    fail(QStringLiteral("Taking object numbers failed"), QStringLiteral("BOLD_ID has no row"));
  if (!q.exec(QStringLiteral("SELECT BOLD_ID FROM BOLD_ID")) || !q.next())
    fail(QStringLiteral("Taking %1 object numbers failed").arg(count), q.lastError().text());
  return q.value(0).toLongLong() - count;
}

// ------------------------------------------------------------------ reading

QString PersistenceMapper::selectList(const TableMap& t, const QString& prefix) const {
  QString s = prefix + QStringLiteral("BOLD_ID");
  for (size_t i = 0; i < t.columns.size(); ++i)
    if (t.present[i] && !t.columns[i]->fetchOnFirstUse) s += u',' + prefix + t.columns[i]->column.toUpper();
  return s;
}

void PersistenceMapper::readRows(const TableMap& t, const QString& sqlTail, const QVariantList& binds,
                                 Batch& batch, std::vector<BusinessObject*>* out) {
  QSqlQuery q(db_);
  q.setForwardOnly(true);
  const QString sql = QStringLiteral("SELECT %1 FROM %2 %3").arg(selectList(t), t.table, sqlTail);
  if (!q.prepare(sql)) fail(QStringLiteral("Reading %1 failed").arg(t.cls->name), q.lastError().text());
  for (const QVariant& v : binds) q.addBindValue(v);
  if (!q.exec()) fail(QStringLiteral("Reading %1 failed").arg(t.cls->name), q.lastError().text());
  std::vector<std::pair<const MemberInfo*, int>> cols;  // member, result column
  int col = 1;
  for (size_t i = 0; i < t.columns.size(); ++i)
    if (t.present[i] && !t.columns[i]->fetchOnFirstUse) cols.push_back({t.columns[i], col++});
  // Objects deleted in memory but not yet in the database must not come back.
  QSet<qint64> deleted;
  for (BusinessObject* o : system_.dirtyObjects())
    if (o && o->isDeleted() && !o->isNew()) deleted.insert(o->id());
  // No stored object of the class in memory yet: no row can be known.
  bool fresh = true;
  for (BusinessObject* o : system_.extentObjects(*t.cls))
    if (!o->isNew()) {
      fresh = false;
      break;
    }
  fresh = fresh && deleted.isEmpty();
  while (q.next()) {
    const qint64 id = q.value(0).toLongLong();
    if (BusinessObject* known = fresh ? nullptr : system_.find(id)) {
      if (out) out->push_back(known);
      continue;
    }
    if (deleted.contains(id)) continue;
    BusinessObject* o = system_.createLoaded(*t.cls, id);
    for (const auto& [m, c] : cols) {
      const QVariant v = q.value(c);
      if (m->isRole()) {
        const qint64 target = v.isNull() ? -1 : v.toLongLong();
        if (target > 0) batch.fixups.push_back({o, m, target, id, m->index});
      } else if (v.isNull()) {
        o->setLoadedValue(m->index, m->nullable ? QVariant() : defaultValue(*m));
      } else if (!readsAsNumber(v, *m)) {
        fail(QStringLiteral("Table %1, object %2: column %3 holds \"%4\", not a number")
                 .arg(t.table)
                 .arg(id)
                 .arg(m->column.toUpper(), v.toString().left(80)),
             {});
      } else {
        o->setLoadedValue(m->index, v);
      }
    }
    if (out) out->push_back(o);
  }
}

void PersistenceMapper::loadIdsInto(const QList<qint64>& ids, const ClassInfo* hint, Batch& batch) {
  // Ids of one target class with one table are read from it directly;
  // others find their class in the object register first.
  QHash<const ClassInfo*, QList<qint64>> byClass;
  const std::vector<const ClassInfo*>* concrete = hint ? &hint->concreteClasses() : nullptr;
  const ClassInfo* only = nullptr;
  if (concrete) {
    int n = 0;
    for (const ClassInfo* c : *concrete)
      if (tableOf(*c)) ++n, only = c;
    if (n != 1) only = nullptr;
  }
  if (only) {
    byClass.insert(only, ids);
  } else {
    forChunks(ids, [&](const QList<qint64>& chunk) {
      QSqlQuery q(db_);
      q.setForwardOnly(true);
      q.prepare(QStringLiteral("SELECT BOLD_ID, BOLD_TYPE FROM BOLD_OBJECT WHERE BOLD_ID IN (%1)")
                    .arg(placeholders(int(chunk.size()))));
      for (qint64 id : chunk) q.addBindValue(id);
      if (!q.exec()) fail(QStringLiteral("Reading the object register failed"), q.lastError().text());
      while (q.next())
        if (const ClassInfo* c = classOfType(q.value(1).toInt()))
          if (tableOf(*c)) byClass[c].append(q.value(0).toLongLong());
    });
  }
  QSet<qint64> found;
  for (auto it = byClass.cbegin(); it != byClass.cend(); ++it) {
    std::vector<BusinessObject*> got;
    forChunks(it.value(), [&](const QList<qint64>& chunk) {
      QVariantList b;
      for (qint64 id : chunk) b << id;
      readRows(*tableOf(*it.key()),
               QStringLiteral("WHERE BOLD_ID IN (%1) ORDER BY BOLD_ID").arg(placeholders(int(chunk.size()))),
               b, batch, &got);
    });
    for (BusinessObject* o : got) found.insert(o->id());
  }
  for (qint64 id : ids)
    if (!found.contains(id)) batch.missing.insert(id);
}

void PersistenceMapper::resolve(Batch& batch) {
  // Link targets not in memory are read too, until every link of the
  // batch has its object or is known to dangle. Each fixup looks its
  // target up once; later rounds only look at the ones still open.
  std::vector<size_t> open;
  for (size_t i = 0; i < batch.fixups.size(); ++i) open.push_back(i);
  while (!open.empty()) {
    QHash<const ClassInfo*, QList<qint64>> wanted;
    QSet<qint64> seen;
    std::vector<size_t> still;
    for (size_t i : open) {
      Fixup& f = batch.fixups[i];
      if (batch.missing.contains(f.target)) continue;
      if ((f.object = system_.find(f.target))) continue;
      still.push_back(i);
      if (!seen.contains(f.target)) {
        seen.insert(f.target);
        wanted[f.member->target].append(f.target);
      }
    }
    if (wanted.isEmpty()) return;
    const size_t before = batch.fixups.size();
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) loadIdsInto(it.value(), it.key(), batch);
    // Rows read now bring fixups of their own.
    for (size_t i = before; i < batch.fixups.size(); ++i) still.push_back(i);
    open = std::move(still);
  }
}

void PersistenceMapper::apply(Batch& batch) {
  // Owners in number order, so multi roles list their objects in load order.
  std::sort(batch.fixups.begin(), batch.fixups.end(), [](const Fixup& a, const Fixup& b) {
    return a.ownerId != b.ownerId ? a.ownerId < b.ownerId : a.memberIndex < b.memberIndex;
  });
  // A link object's two ends are next to each other after the sort.
  BusinessObject* lo = nullptr;
  BusinessObject* ends[2] = {nullptr, nullptr};
  auto flush = [&] {
    if (!lo) return;
    const AssociationInfo& as = *lo->classInfo().linkClassOf;
    // linkEnds[i] points to ends[i]'s target.
    if (ends[0] && ends[1] && (as.ends[0] || as.ends[1])) {
      BusinessObject* a = as.ends[0] ? ends[1] : ends[0];
      BusinessObject* b = as.ends[0] ? ends[0] : ends[1];
      const MemberInfo& role = as.ends[0] ? *as.ends[0] : *as.ends[1];
      LinkManager::rawLinkPair(a, role, b, -1, -1, lo);
      LinkManager::notifyPair(a, role, b, lo);
    } else {
      // Half a pair: keep the end that exists on the link object only.
      if (ends[0]) lo->setLoadedSingle(as.linkEnds[0]->index, ends[0]);
      if (ends[1]) lo->setLoadedSingle(as.linkEnds[1]->index, ends[1]);
    }
    lo = nullptr;
    ends[0] = ends[1] = nullptr;
  };
  for (const Fixup& f : batch.fixups) {
    BusinessObject* t = f.object ? f.object : system_.find(f.target);
    if (f.owner != lo) flush();
    if (!t || t->isDeleted() || !t->classInfo().isA(*f.member->target)) continue;  // dangling: no link
    if (const AssociationInfo* as = f.member->linkEndOf) {
      lo = f.owner;
      ends[f.member == as->linkEnds[0] ? 0 : 1] = t;
      continue;
    }
    LinkManager::rawLinkPair(f.owner, *f.member, t, -1, -1, nullptr);
    LinkManager::notifyPair(f.owner, *f.member, t, nullptr);
  }
  flush();
  batch.fixups.clear();
}

void PersistenceMapper::loadExtent(const ClassInfo& cls) {
  Batch batch;
  std::vector<const ClassInfo*> done;
  for (const ClassInfo* c : cls.concreteClasses()) {
    const TableMap* t = tableOf(*c);
    if (!t || extentLoaded_[c->index]) continue;
    readRows(*t, QStringLiteral("ORDER BY BOLD_ID"), {}, batch);
    done.push_back(c);
  }
  resolve(batch);
  apply(batch);
  for (const ClassInfo* c : done) extentLoaded_[c->index] = true;
}

void PersistenceMapper::loadAll() { loadExtent(system_.model().root()); }

bool PersistenceMapper::isExtentLoaded(const ClassInfo& cls) const {
  for (const ClassInfo* c : cls.concreteClasses())
    if (tableOf(*c) && !extentLoaded_[c->index]) return false;
  return true;
}

std::vector<BusinessObject*> PersistenceMapper::load(const QList<qint64>& ids) {
  Batch batch;
  QList<qint64> unknown;
  for (qint64 id : ids)
    if (!system_.find(id)) unknown.append(id);
  if (!unknown.isEmpty()) loadIdsInto(unknown, nullptr, batch);
  resolve(batch);
  apply(batch);
  std::vector<BusinessObject*> out;
  for (qint64 id : ids)
    if (BusinessObject* o = system_.find(id))
      if (!o->isDeleted()) out.push_back(o);
  return out;
}

bool PersistenceMapper::isLinkFetched(BusinessObject* owner, const MemberInfo& member) const {
  if (owner->isNew() || member.storage != Storage::Stored || born_.contains(owner)) return true;
  const MemberInfo& role = member.linkedRole ? *member.linkedRole : member;
  if (role.kind == MemberKind::SingleRole && !role.column.isEmpty()) return true;  // read with the owner
  return fetched_.contains({owner, role.index});
}

void PersistenceMapper::fetchLink(const std::vector<BusinessObject*>& owners, const MemberInfo& member) {
  const MemberInfo& role = member.linkedRole ? *member.linkedRole : member;
  if (!role.isRole() || role.storage != Storage::Stored) return;
  QList<qint64> ids;
  std::vector<BusinessObject*> todo;
  for (BusinessObject* o : owners)
    if (o && !isLinkFetched(o, role)) {
      ids.append(o->id());
      todo.push_back(o);
    }
  if (ids.isEmpty()) return;
  // The rows that point at the owners: the other end's column, or the
  // link class's column for the owner's side.
  const ClassInfo* rowClass = nullptr;
  const MemberInfo* column = nullptr;
  if (role.association && role.association->linkClass) {
    rowClass = role.association->linkClass;
    column = ownerSideLinkEnd(role);
  } else if (role.otherEnd && !role.otherEnd->column.isEmpty()) {
    rowClass = role.target;
    column = role.otherEnd;
  }
  Batch batch;
  if (rowClass && column) {
    for (const ClassInfo* c : rowClass->concreteClasses()) {
      const TableMap* t = tableOf(*c);
      if (!t || extentLoaded_[c->index]) continue;  // all its rows are in memory
      const auto it = std::find(t->columns.begin(), t->columns.end(), column);
      if (it == t->columns.end() || !t->present[it - t->columns.begin()]) continue;
      forChunks(ids, [&](const QList<qint64>& chunk) {
        QVariantList b;
        for (qint64 id : chunk) b << id;
        readRows(*t,
                 QStringLiteral("WHERE %1 IN (%2) ORDER BY BOLD_ID")
                     .arg(column->column.toUpper(), placeholders(int(chunk.size()))),
                 b, batch);
      });
    }
  }
  resolve(batch);
  apply(batch);
  for (BusinessObject* o : todo) fetched_.insert({o, role.index});
}

bool PersistenceMapper::isMemberFetched(BusinessObject* owner, const MemberInfo& member) const {
  if (owner->isNew() || !member.fetchOnFirstUse || member.storage != Storage::Stored) return true;
  if (born_.contains(owner)) return true;
  return fetched_.contains({owner, member.index});
}

void PersistenceMapper::fetchMember(const std::vector<BusinessObject*>& owners, const MemberInfo& member) {
  if (!member.isAttribute()) return fetchLink(owners, member);
  QHash<const ClassInfo*, QList<qint64>> byClass;
  QHash<qint64, BusinessObject*> byId;
  for (BusinessObject* o : owners)
    if (o && !isMemberFetched(o, member)) {
      byClass[&o->classInfo()].append(o->id());
      byId.insert(o->id(), o);
    }
  for (auto it = byClass.cbegin(); it != byClass.cend(); ++it) {
    const TableMap* t = tableOf(*it.key());
    if (!t) continue;
    const auto c = std::find(t->columns.begin(), t->columns.end(), &member);
    if (c == t->columns.end() || !t->present[c - t->columns.begin()]) continue;
    forChunks(it.value(), [&](const QList<qint64>& chunk) {
      QSqlQuery q(db_);
      q.setForwardOnly(true);
      q.prepare(QStringLiteral("SELECT BOLD_ID, %1 FROM %2 WHERE BOLD_ID IN (%3)")
                    .arg(member.column.toUpper(), t->table, placeholders(int(chunk.size()))));
      for (qint64 id : chunk) q.addBindValue(id);
      if (!q.exec())
        fail(QStringLiteral("Reading %1.%2 failed").arg(it.key()->name, member.name), q.lastError().text());
      while (q.next()) {
        BusinessObject* o = byId.value(q.value(0).toLongLong());
        if (!o) continue;
        const QVariant v = q.value(1);
        o->setLoadedValue(member.index,
                          v.isNull() ? (member.nullable ? QVariant() : defaultValue(member)) : v);
      }
    });
  }
  for (BusinessObject* o : byId) fetched_.insert({o, member.index});
}

void PersistenceMapper::ensureMember(BusinessObject* owner, const MemberInfo& member) {
  if (member.isAttribute()) {
    if (!isMemberFetched(owner, member)) fetchMember({owner}, member);
  } else if (!isLinkFetched(owner, member)) {
    fetchLink({owner}, member);
  }
}

std::vector<BusinessObject*> PersistenceMapper::selectWhere(const ClassInfo& cls, const QString& where,
                                                            const QVariantList& values) {
  Batch batch;
  std::vector<BusinessObject*> out;
  for (const ClassInfo* c : cls.concreteClasses())
    if (const TableMap* t = tableOf(*c)) readRows(*t, QStringLiteral("WHERE ") + where, values, batch, &out);
  resolve(batch);
  apply(batch);
  std::stable_sort(out.begin(), out.end(),
                   [](BusinessObject* a, BusinessObject* b) { return a->id() < b->id(); });
  return out;
}

// ------------------------------------------------------------------ writing

void PersistenceMapper::checkLengths(BusinessObject* o) const {
  const TableMap* t = tableOf(o->classInfo());
  for (const MemberInfo* m : t->columns) {
    // Never read: unchanged, and not to be read just for this check.
    if (m->valueType != ValueType::String || m->isRole() || !isMemberFetched(o, *m)) continue;
    const int limit = m->length > 0 ? m->length : system_.model().defaultStringLength();
    const QVariant v = o->value(m->index);
    const qsizetype n = v.isValid() ? v.toString().size() : 0;
    if (n > limit)
      throw PersistError(QStringLiteral("%1.%2 holds %3 characters, more than the %4 its column takes")
                             .arg(o->classInfo().name, m->name)
                             .arg(n)
                             .arg(limit));
  }
}

QVariant PersistenceMapper::columnValue(BusinessObject* o, const MemberInfo& m,
                                        const QHash<BusinessObject*, qint64>& newIds) const {
  if (m.isRole()) {
    BusinessObject* t = o->single(m.index);
    if (!t || t->isDeleted()) return nullOf(m);
    if (t->isNew()) {
      const auto it = newIds.constFind(t);
      return it == newIds.cend() ? nullOf(m) : QVariant(*it);
    }
    return QVariant(t->id());
  }
  const QVariant v = o->value(m.index);
  if (!v.isValid()) return m.nullable ? nullOf(m) : defaultValue(m);
  return toSqlValue(v, m.valueType);
}

void PersistenceMapper::UpdateDatabase() {
  std::vector<BusinessObject*> inserts, updates, deletes, settled;
  for (BusinessObject* o : system_.dirtyObjects()) {
    if (!o) continue;
    const TableMap* t = tableOf(o->classInfo());
    if (!t) {
      settled.push_back(o);
      continue;
    }
    // State New is "to insert": also a stored object whose saved deletion
    // was undone, which keeps its number.
    if (o->isDeleted())
      (o->isNew() ? settled : deletes).push_back(o);
    else if (o->state() == BusinessObject::State::New)
      inserts.push_back(o);
    else
      updates.push_back(o);
  }
  if (inserts.empty() && updates.empty() && deletes.empty()) {
    for (BusinessObject* o : settled) system_.markClean(o);
    return;
  }
  for (BusinessObject* o : inserts) checkLengths(o);
  for (BusinessObject* o : updates) checkLengths(o);

  // Everything happens in the database first; the objects change only
  // after the commit, so a failure leaves both as they were.
  QHash<BusinessObject*, qint64> newIds;
  const bool begun =
      dialect_.sqlite ? QSqlQuery(db_).exec(QStringLiteral("BEGIN IMMEDIATE")) : db_.transaction();
  if (!begun) fail(QStringLiteral("Saving failed: no transaction"), db_.lastError().text());
  try {
    int fresh = 0;
    for (BusinessObject* o : inserts) fresh += o->isNew() ? 1 : 0;
    qint64 next = fresh ? allocateIds(fresh) : 0;
    for (BusinessObject* o : inserts) newIds.insert(o, o->isNew() ? next++ : o->id());
    QSqlQuery reg(db_);
    if (!reg.prepare(QStringLiteral("INSERT INTO BOLD_OBJECT (BOLD_ID, BOLD_TYPE) VALUES (?, ?)")))
      fail(QStringLiteral("Saving failed"), reg.lastError().text());
    QHash<const TableMap*, QSqlQuery*> prepared;
    std::vector<std::unique_ptr<QSqlQuery>> owned;
    for (BusinessObject* o : inserts) {
      const TableMap* t = tableOf(o->classInfo());
      const int type = typeNumber(*t->cls);
      QSqlQuery*& q = prepared[t];
      if (!q) {
        QStringList cols{QStringLiteral("BOLD_ID"), QStringLiteral("BOLD_TYPE")};
        for (size_t i = 0; i < t->columns.size(); ++i)
          if (t->present[i]) cols << t->columns[i]->column.toUpper();
        owned.push_back(std::make_unique<QSqlQuery>(db_));
        q = owned.back().get();
        if (!q->prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(t->table, cols.join(u','), placeholders(int(cols.size())))))
          fail(QStringLiteral("Saving a new %1 failed").arg(t->cls->name), q->lastError().text());
      }
      const qint64 id = newIds.value(o);
      int p = 0;
      q->bindValue(p++, id);
      q->bindValue(p++, type);
      for (size_t i = 0; i < t->columns.size(); ++i)
        if (t->present[i]) q->bindValue(p++, columnValue(o, *t->columns[i], newIds));
      if (!q->exec()) fail(QStringLiteral("Saving a new %1 failed").arg(t->cls->name), q->lastError().text());
      reg.bindValue(0, id);
      reg.bindValue(1, type);
      if (!reg.exec())
        fail(QStringLiteral("Registering a new %1 failed").arg(t->cls->name), reg.lastError().text());
    }
    for (BusinessObject* o : updates) {
      const TableMap* t = tableOf(o->classInfo());
      QStringList sets;
      QVariantList values;
      for (size_t i = 0; i < t->columns.size(); ++i) {
        const MemberInfo* m = t->columns[i];
        if (!t->present[i] || !isMemberFetched(o, *m)) continue;  // never read: unchanged
        sets << m->column.toUpper() + QStringLiteral("=?");
        values << columnValue(o, *m, newIds);
      }
      if (sets.isEmpty()) continue;
      QSqlQuery q(db_);
      if (!q.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE BOLD_ID=?").arg(t->table, sets.join(u','))))
        fail(QStringLiteral("Saving %1 %2 failed").arg(t->cls->name).arg(o->id()), q.lastError().text());
      for (const QVariant& v : values) q.addBindValue(v);
      q.addBindValue(o->id());
      if (!q.exec())
        fail(QStringLiteral("Saving %1 %2 failed").arg(t->cls->name).arg(o->id()), q.lastError().text());
      // Another program deleted the row: the change would be lost silently.
      if (q.numRowsAffected() == 0)
        fail(QStringLiteral("Saving %1 %2 failed").arg(t->cls->name).arg(o->id()),
             QStringLiteral("its row is no longer in the database"));
    }
    for (BusinessObject* o : deletes) {
      const TableMap* t = tableOf(o->classInfo());
      QSqlQuery q(db_);
      q.prepare(QStringLiteral("DELETE FROM %1 WHERE BOLD_ID=?").arg(t->table));
      q.addBindValue(o->id());
      if (!q.exec())
        fail(QStringLiteral("Deleting %1 %2 failed").arg(t->cls->name).arg(o->id()), q.lastError().text());
      q.prepare(QStringLiteral("DELETE FROM BOLD_OBJECT WHERE BOLD_ID=?"));
      q.addBindValue(o->id());
      if (!q.exec())
        fail(QStringLiteral("Deleting %1 %2 failed").arg(t->cls->name).arg(o->id()), q.lastError().text());
    }
    reg.finish();
    for (auto& q : owned) q->finish();
    const bool committed = dialect_.sqlite ? QSqlQuery(db_).exec(QStringLiteral("COMMIT")) : db_.commit();
    if (!committed) fail(QStringLiteral("Saving failed: the commit was refused"), db_.lastError().text());
  } catch (...) {
    if (dialect_.sqlite)
      QSqlQuery(db_).exec(QStringLiteral("ROLLBACK"));
    else
      db_.rollback();
    throw;
  }

  for (BusinessObject* o : inserts)
    if (o->isNew()) system_.assignDatabaseId(o, newIds.value(o));
  for (auto* list : {&inserts, &updates, &deletes, &settled})
    for (BusinessObject* o : *list) system_.markClean(o);
  // Saved now, read never: every member and link of these is in memory.
  for (BusinessObject* o : inserts) born_.insert(o);
  for (BusinessObject* o : inserts) o->CompleteUpdate();
  for (BusinessObject* o : updates) o->CompleteUpdate();
}

}  // namespace bo

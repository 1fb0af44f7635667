#include "platform/objsys/persist/PersistenceMapper.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <map>
#include <memory>

#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/Internal.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/persist/SqliteFolding.h"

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

// The name of the n-th value a write statement binds. Values are bound by
// name: Qt makes up a name for every value bound by position. Enough for a
// row of as many columns as SQLite allows a table (2000).
constexpr int kValueNames = 2048;
const QString& valueName(int n) {
  static const std::vector<QString> names = [] {
    std::vector<QString> out;
    for (int i = 0; i < kValueNames; ++i) out.push_back(QStringLiteral(":v%1").arg(i));
    return out;
  }();
  return names.at(size_t(n));
}

// ":v0,:v1,:v2" for 3 values.
QString valueList(int n) {
  QString s;
  for (int i = 0; i < n; ++i) {
    if (i) s += u',';
    s += valueName(i);
  }
  return s;
}

// New rows per insert statement, and at most so many values bound to one
// (SQLite's smallest limit is 999).
constexpr int kRowsPerInsert = 32;
constexpr int kMaxBoundValues = 999;

// "(:v0,:v1),(:v2,:v3)" for 2 rows of 2 values.
QString valueRows(int rows, int width) {
  QString s;
  for (int r = 0; r < rows; ++r) {
    s += r ? QStringLiteral(",(") : QStringLiteral("(");
    for (int c = 0; c < width; ++c) {
      if (c) s += u',';
      s += valueName(r * width + c);
    }
    s += u')';
  }
  return s;
}

// A held value SQL takes as it is (toSqlValue would return it unchanged).
bool boundAsHeld(const QVariant& v, ValueType type) {
  switch (type) {
    case ValueType::Integer:
    case ValueType::Float:
      return true;
    case ValueType::String:
      return v.userType() == QMetaType::QString && !static_cast<const QString*>(v.constData())->isNull();
    default:
      return false;
  }
}

QVariant nullOf(const MemberInfo& m) { return sqlNullOf(m.valueType); }

// Binds an attribute's value, in memory form, as SQL takes it; `unset`
// when it has none.
void bindAttribute(QSqlQuery& q, const QString& name, const QVariant& v, const MemberInfo& m,
                   const QVariant& unset) {
  if (!v.isValid())
    q.bindValue(name, unset);
  else if (boundAsHeld(v, m.valueType))
    q.bindValue(name, v);
  else
    q.bindValue(name, toSqlValue(v, m.valueType));
}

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
  // Objects this load made. A load that fails before its links are applied
  // takes them out of memory again: half-read objects taken for stored ones
  // would write their defaults over good rows at the next save.
  std::vector<BusinessObject*> created;
  PersistenceMapper* owner = nullptr;
  bool complete = false;
  ~Batch() {
    if (!complete && owner && !created.empty()) owner->forgetVanished(created);
  }
};

PersistenceMapper::PersistenceMapper(ObjectSystem& system, QSqlDatabase db)
    : system_(system), db_(std::move(db)) {
  // The system tells one loader of its changes: a second mapper would take
  // them from the first, whose saves would then miss them.
  if (system_.memberLoader())
    throw PersistError(
        QStringLiteral("The objects already have a database mapper; a second one on them "
                       "is refused (its changes would go unsaved)"));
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
  throw PersistError(cause.isEmpty() ? what : what + QStringLiteral(": ") + cause, cause);
}

[[noreturn]] void PersistenceMapper::failStatement(const QString& what, const QSqlError& error) const {
  // PostgreSQL's lock_not_available: the lock_timeout ran out.
  if (dialect_.postgres && error.nativeErrorCode() == QLatin1String("55P03"))
    throw LockWaitExpired(what + QStringLiteral(": ") + error.text(), error.text());
  fail(what, error.text());
}

void PersistenceMapper::exec(const QString& sql) {
  QSqlQuery q(db_);
  if (!q.exec(sql)) fail(QStringLiteral("Statement failed (%1)").arg(sql), q.lastError().text());
}

template <class F>
auto PersistenceMapper::reading(F f) -> decltype(f()) {
  if (inTransaction_ || !dialect_.postgres) return f();
  try {
    return f();
  } catch (const PersistError& e) {
    // A server restart leaves the connection broken; one new one is tried.
    if (connectionAlive()) throw;
    reopen(e.message());
  }
  return f();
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

// A number column as read: drivers hand most as qlonglong, read in place.
qint64 readNumber(const QVariant& v) {
  if (v.metaType().id() == QMetaType::LongLong) return *static_cast<const qlonglong*>(v.constData());
  return v.isNull() ? -1 : v.toLongLong();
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
    t.columnOf.assign(size_t(c->memberCount()), -1);
    for (size_t i = 0; i < t.columns.size(); ++i) t.columnOf[size_t(t.columns[i]->index)] = int(i);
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
  if (dialect_.sqlite) foldCaseAsProgram(db_);
  // Whether the server folds Cyrillic case as QString does decides which
  // case-insensitive conditions may run in the database.
  const QString sample = QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщъыьэюя");
  QSqlQuery q(db_);
  bool upper = q.prepare(QStringLiteral("SELECT UPPER(?)")) && (q.addBindValue(sample), q.exec()) &&
               q.next() && q.value(0).toString() == sample.toUpper();
  q.finish();
  // SQLite's LIKE folds Latin letters only: both sides go through the
  // UPPER registered above, as the conditions are written there.
  const QString like = dialect_.postgres
                           ? QStringLiteral("SELECT CASE WHEN ? ILIKE ? ESCAPE '' THEN 1 ELSE 0 END")
                           : QStringLiteral("SELECT CASE WHEN UPPER(?) LIKE UPPER(?) THEN 1 ELSE 0 END");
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
      failStatement(QStringLiteral("Reading the class numbers failed"), q.lastError());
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
      failStatement(QStringLiteral("Recording class number %1 of %2 failed").arg(n).arg(name), q.lastError());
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
  ensureConnection();
  probeDialect();
  if (!db_.transaction()) fail(QStringLiteral("Reading the class numbers failed"), db_.lastError().text());
  try {
    // A lock another session holds would keep the opening waiting for
    // ever: it gives up after as long as a save does.
    if (QSqlQuery q(db_);
        dialect_.postgres && !q.exec(QStringLiteral("SET LOCAL lock_timeout = %1").arg(kLockWaitMs)))
      fail(QStringLiteral("Reading the class numbers failed"), q.lastError().text());
    if (mode == OpenMode::RecordMissingTypes) probeWritable();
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
  std::unique_ptr<QSqlQuery> own;
  QSqlQuery& q = saveStatement(own);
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
                                 Batch& batch, std::vector<BusinessObject*>* out, const QString& with,
                                 bool whole) {
  QString sql = QStringLiteral("SELECT %1 FROM %2 %3").arg(selectList(t), t.table, sqlTail);
  if (!with.isEmpty()) sql = with + u' ' + sql;
  Statement statement(*this, sql, QStringLiteral("Reading %1 failed").arg(t.cls->name));
  QSqlQuery& q = statement.query;
  for (qsizetype i = 0; i < binds.size(); ++i) q.bindValue(int(i), binds[i]);
  if (!statement.exec()) fail(QStringLiteral("Reading %1 failed").arg(t.cls->name), q.lastError().text());
  auto siblings = std::make_shared<std::vector<qint64>>();
  struct Col {
    const MemberInfo* m;
    int result;  // column of the query
    size_t at;   // column of the table map
  };
  std::vector<Col> cols;
  int col = 1;
  for (size_t i = 0; i < t.columns.size(); ++i)
    if (t.present[i] && !t.columns[i]->fetchOnFirstUse) cols.push_back({t.columns[i], col++, i});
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
  // The members every row sets: their slots start empty.
  std::vector<char> loaded(size_t(t.cls->memberCount()), 0);
  for (const Col& c : cols)
    if (!c.m->isRole()) loaded[size_t(c.m->index)] = 1;
  const BusinessObject::LoadedStart start(*t.cls, loaded);
  while (q.next()) {
    const qint64 id = readNumber(q.value(0));
    // Numbers below 1 are memory's own for unsaved objects: such a row is damage.
    if (id <= 0)
      fail(QStringLiteral("Reading %1 failed").arg(t.cls->name),
           QStringLiteral("Table %1 holds a row numbered %2; object numbers start at 1")
               .arg(t.table, q.value(0).isNull() ? QStringLiteral("NULL") : QString::number(id)));
    if (BusinessObject* known = fresh ? nullptr : system_.find(id)) {
      if (out) out->push_back(known);
      continue;
    }
    if (deleted.contains(id)) continue;
    if (!whole) {
      siblings->push_back(id);
      siblings_.insert(id, siblings);
    }
    BusinessObject* o = system_.createLoaded(*t.cls, id);
    batch.owner = this;
    batch.created.push_back(o);
    // Objects are made one after another: their serials form one range.
    const quint64 serial = ObjectSystem::serialOf(o);
    if (!readSerials_.empty() && readSerials_.back().second + 1 == serial)
      readSerials_.back().second = serial;
    else
      readSerials_.push_back({serial, serial});
    o->startLoaded(start);
    // What is read stays only in the object: a value is kept aside when
    // it first changes (memberChanging).
    for (const auto& [m, c, at] : cols) {
      QVariant v = q.value(c);
      if (m->isRole()) {
        const qint64 target = readNumber(v);
        if (target > 0) batch.fixups.push_back({o, m, target, id, m->index, int(at)});
      } else if (v.isNull()) {
        o->setLoadedValue(m->index, m->nullable ? QVariant() : defaultValue(*m));
      } else if (!readsAsNumber(v, *m)) {
        fail(QStringLiteral("Table %1, object %2: column %3 holds \"%4\", not a number")
                 .arg(t.table)
                 .arg(id)
                 .arg(m->column.toUpper(), v.toString().left(80)),
             {});
      } else {
        o->setLoadedValue(m->index, std::move(v));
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
      Statement statement(*this,
                          QStringLiteral("SELECT BOLD_ID, BOLD_TYPE FROM BOLD_OBJECT WHERE BOLD_ID IN (%1)")
                              .arg(placeholders(int(chunk.size()))),
                          QStringLiteral("Reading the object register failed"));
      QSqlQuery& q = statement.query;
      for (qsizetype i = 0; i < chunk.size(); ++i) q.bindValue(int(i), chunk[i]);
      if (!statement.exec()) fail(QStringLiteral("Reading the object register failed"), q.lastError().text());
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
  // Each statement's rows come in number order: its fixups are one sorted
  // run, and the runs are merged.
  auto less = [](const Fixup& a, const Fixup& b) {
    return a.ownerId != b.ownerId ? a.ownerId < b.ownerId : a.memberIndex < b.memberIndex;
  };
  auto& fixups = batch.fixups;
  std::vector<size_t> runs{0};
  for (size_t i = 1; i < fixups.size(); ++i)
    if (less(fixups[i], fixups[i - 1])) runs.push_back(i);
  runs.push_back(fixups.size());
  if (runs.size() > 65) {
    std::sort(fixups.begin(), fixups.end(), less);
  } else {
    while (runs.size() > 2) {
      std::vector<size_t> merged{0};
      for (size_t k = 0; k + 1 < runs.size(); k += 2) {
        if (k + 2 < runs.size())
          std::inplace_merge(fixups.begin() + ptrdiff_t(runs[k]), fixups.begin() + ptrdiff_t(runs[k + 1]),
                             fixups.begin() + ptrdiff_t(runs[k + 2]), less);
        merged.push_back(runs[std::min(k + 2, runs.size() - 1)]);
      }
      runs = std::move(merged);
    }
  }
  // The links are made as read: nothing of them is a change.
  const bool wasQuiet = quiet_;
  quiet_ = true;
  struct Restore {
    bool& flag;
    bool value;
    ~Restore() { flag = value; }
  } restore{quiet_, wasQuiet};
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
    if (!t || t->isDeleted() || !t->classInfo().isA(*f.member->target)) {
      // Dangling: no link in memory, the number as read kept for the row.
      setStored(f.owner, *tableOf(f.owner->classInfo()), size_t(f.column), QVariant(f.target));
      continue;
    }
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
  batch.complete = true;
}

void PersistenceMapper::loadExtent(const ClassInfo& cls) {
  reading([&] {
    Batch batch;
    std::vector<const ClassInfo*> done;
    for (const ClassInfo* c : cls.concreteClasses()) {
      const TableMap* t = tableOf(*c);
      if (!t || extentLoaded_[c->index]) continue;
      readRows(*t, QStringLiteral("ORDER BY BOLD_ID"), {}, batch, nullptr, QString(), true);
      done.push_back(c);
    }
    resolve(batch);
    apply(batch);
    for (const ClassInfo* c : done) extentLoaded_[c->index] = true;
  });
}

void PersistenceMapper::loadAll() { loadExtent(system_.model().root()); }

bool PersistenceMapper::isExtentLoaded(const ClassInfo& cls) const {
  for (const ClassInfo* c : cls.concreteClasses())
    if (tableOf(*c) && !extentLoaded_[c->index]) return false;
  return true;
}

std::vector<BusinessObject*> PersistenceMapper::load(const QList<qint64>& ids) {
  return reading([&] {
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
  });
}

bool PersistenceMapper::isLinkFetched(BusinessObject* owner, const MemberInfo& member) const {
  if (owner->isNew() || member.storage != Storage::Stored || born_.contains(owner)) return true;
  const MemberInfo& role = member.linkedRole ? *member.linkedRole : member;
  if (role.kind == MemberKind::SingleRole && !role.column.isEmpty()) return true;  // read with the owner
  return fetched_.contains({owner, role.index});
}

void PersistenceMapper::fetchLink(const std::vector<BusinessObject*>& owners, const MemberInfo& member) {
  reading([&] {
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
  });
}

bool PersistenceMapper::isMemberFetched(BusinessObject* owner, const MemberInfo& member) const {
  if (owner->isNew() || !member.fetchOnFirstUse || member.storage != Storage::Stored) return true;
  if (born_.contains(owner)) return true;
  return fetched_.contains({owner, member.index});
}

void PersistenceMapper::fetchMember(const std::vector<BusinessObject*>& owners, const MemberInfo& member) {
  reading([&] {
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
        Statement statement(*this,
                            QStringLiteral("SELECT BOLD_ID, %1 FROM %2 WHERE BOLD_ID IN (%3)")
                                .arg(member.column.toUpper(), t->table, placeholders(int(chunk.size()))),
                            QStringLiteral("Reading %1.%2 failed").arg(it.key()->name, member.name));
        QSqlQuery& q = statement.query;
        for (qsizetype i = 0; i < chunk.size(); ++i) q.bindValue(int(i), chunk[i]);
        if (!statement.exec())
          fail(QStringLiteral("Reading %1.%2 failed").arg(it.key()->name, member.name), q.lastError().text());
        while (q.next()) {
          BusinessObject* o = byId.value(q.value(0).toLongLong());
          if (!o) continue;
          const QVariant v = fromColumn(q.value(1), member);
          o->setLoadedValue(member.index, v);
          // Read now: memory holds the row's value, nothing to keep aside.
          fetched_.insert({o, member.index});
          setStored(o, *t, size_t(c - t->columns.begin()), v);
        }
      });
    }
    for (BusinessObject* o : byId) fetched_.insert({o, member.index});
  });
}

void PersistenceMapper::readDelayedMembers(const std::vector<BusinessObject*>& objects) {
  QHash<const ClassInfo*, std::vector<BusinessObject*>> byClass;
  for (BusinessObject* o : objects) byClass[&o->classInfo()].push_back(o);
  for (auto it = byClass.cbegin(); it != byClass.cend(); ++it)
    if (const TableMap* t = tableOf(*it.key()))
      for (size_t i = 0; i < t->columns.size(); ++i)
        if (t->present[i] && t->columns[i]->fetchOnFirstUse && t->columns[i]->isAttribute())
          fetchMember(it.value(), *t->columns[i]);
}

std::vector<BusinessObject*> PersistenceMapper::siblingsOf(BusinessObject* owner) const {
  std::vector<BusinessObject*> out{owner};
  const auto it = siblings_.constFind(owner->id());
  if (it == siblings_.cend()) {
    // Read with its whole table: the others of its class read so.
    const ClassInfo& cls = owner->classInfo();
    if (extentLoaded_[cls.index])
      for (BusinessObject* o : system_.extentObjects(cls))
        if (o != owner && !o->isNew() && !o->isDeleted()) out.push_back(o);
    return out;
  }
  // Ids, not pointers: a sibling may have left memory since.
  for (qint64 id : **it)
    if (BusinessObject* o = id != owner->id() ? system_.find(id) : nullptr)
      if (!o->isDeleted() && &o->classInfo() == &owner->classInfo()) out.push_back(o);
  return out;
}

void PersistenceMapper::ensureMember(BusinessObject* owner, const MemberInfo& member) {
  // Within a user action, what one object of a list wants the others read
  // with it will want next: one read for all instead of one per object.
  if (member.isAttribute()) {
    if (!isMemberFetched(owner, member))
      fetchMember(readActions_ ? siblingsOf(owner) : std::vector<BusinessObject*>{owner}, member);
  } else if (!isLinkFetched(owner, member)) {
    fetchLink(readActions_ ? siblingsOf(owner) : std::vector<BusinessObject*>{owner}, member);
  }
}

namespace {

std::shared_ptr<QSqlQuery> keptOrNew(QHash<QString, std::shared_ptr<QSqlQuery>>& kept, bool inUse,
                                     const QSqlDatabase& db, const QString& sql, bool& fresh) {
  const auto it = kept.constFind(sql);
  // One in use (a read inside a read) gets a statement of its own.
  fresh = it == kept.cend() || (*it)->isActive();
  if (!fresh) return *it;
  auto q = std::make_shared<QSqlQuery>(db);
  q->setForwardOnly(true);
  if (it == kept.cend()) {
    if (kept.size() >= 64 && !inUse) kept.clear();
    kept.insert(sql, q);
  }
  return q;
}

}  // namespace

PersistenceMapper::Statement::Statement(PersistenceMapper& mapper, const QString& sql, const QString& what)
    : mapper_(mapper), query([&]() -> QSqlQuery& {
        bool fresh = false;
        kept_ = keptOrNew(mapper.statements_, mapper.statementsInUse_ > 0, mapper.db_, sql, fresh);
        if (fresh && !kept_->prepare(sql)) {
          const QString cause = kept_->lastError().text();
          if (mapper.statements_.value(sql) == kept_) mapper.statements_.remove(sql);
          mapper.fail(what, cause);
        }
        return *kept_;
      }()) {
  ++mapper.statementsInUse_;
}

bool PersistenceMapper::Statement::exec() {
  ++mapper_.readStatements_;
  return query.exec();
}

PersistenceMapper::Statement::~Statement() {
  // A finished statement holds no read lock on SQLite.
  query.finish();
  --mapper_.statementsInUse_;
}

PersistenceMapper::ReadAction::ReadAction(PersistenceMapper& mapper) : mapper_(mapper) {
  if (mapper.dialect_.sqlite && !mapper.inTransaction_ && !mapper.readActions_ && !mapper.readTransaction_) {
    QSqlQuery q(mapper.db_);
    mapper.readTransaction_ = q.exec(QStringLiteral("BEGIN"));
  }
  ++mapper.readActions_;
}

PersistenceMapper::ReadAction::~ReadAction() {
  if (--mapper_.readActions_ == 0) mapper_.endReadTransaction();
}

void PersistenceMapper::endReadTransaction() {
  if (!readTransaction_) return;
  readTransaction_ = false;
  QSqlQuery q(db_);
  if (!q.exec(QStringLiteral("COMMIT"))) q.exec(QStringLiteral("ROLLBACK"));
}

std::vector<BusinessObject*> PersistenceMapper::selectWhere(
    const ClassInfo& cls, const QString& where, const QVariantList& values, const QString& with, int range,
    const std::function<bool(qsizetype read, qsizetype total)>& onRange) {
  return reading([&] {
    Batch batch;
    std::vector<BusinessObject*> out;
    bool stopped = false;
    qsizetype before = 0;  // the rows of the tables read before, for onRange
    for (const ClassInfo* c : cls.concreteClasses()) {
      if (stopped) break;
      const TableMap* t = tableOf(*c);
      if (!t) continue;
      const auto selectIds = [&] {
        QList<qint64> ids;
        QString sql = QStringLiteral("SELECT BOLD_ID FROM %1 WHERE %2 ORDER BY BOLD_ID").arg(t->table, where);
        if (!with.isEmpty()) sql = with + u' ' + sql;
        Statement statement(*this, sql, QStringLiteral("Reading %1 failed").arg(c->name));
        for (qsizetype i = 0; i < values.size(); ++i) statement.query.bindValue(int(i), values[i]);
        if (!statement.exec())
          fail(QStringLiteral("Reading %1 failed").arg(c->name), statement.query.lastError().text());
        while (statement.query.next()) ids.append(statement.query.value(0).toLongLong());
        return ids;
      };
      if (range <= 0) {
        const std::vector<BusinessObject*>& inMemory = system_.extentObjects(*c);
        if (std::none_of(inMemory.begin(), inMemory.end(), [](BusinessObject* o) { return !o->isNew(); })) {
          readRows(*t, QStringLiteral("WHERE ") + where, values, batch, &out, with);
          continue;
        }
        // Rows already in memory are not read again: their numbers first,
        // then the whole rows of the others only.
        QList<qint64> unknown;
        for (qint64 id : selectIds()) {
          if (BusinessObject* known = system_.find(id))
            out.push_back(known);
          else
            unknown.append(id);
        }
        forChunks(unknown, [&](const QList<qint64>& chunk) {
          QVariantList b;
          for (qint64 id : chunk) b << id;
          readRows(
              *t,
              QStringLiteral("WHERE BOLD_ID IN (%1) ORDER BY BOLD_ID").arg(placeholders(int(chunk.size()))),
              b, batch, &out);
        });
        continue;
      }
      // The numbers first, in one statement; then the rows in ranges.
      const QList<qint64> ids = selectIds();
      for (qsizetype from = 0; from < ids.size() && !stopped; from += range) {
        const QList<qint64> part = ids.mid(from, range);
        QVariantList b;
        for (qint64 id : part) b << id;
        readRows(*t,
                 QStringLiteral("WHERE BOLD_ID IN (%1) ORDER BY BOLD_ID").arg(placeholders(int(part.size()))),
                 b, batch, &out);
        if (onRange) stopped = !onRange(before + from + part.size(), before + ids.size());
      }
      before += ids.size();
    }
    resolve(batch);
    apply(batch);
    std::stable_sort(out.begin(), out.end(),
                     [](BusinessObject* a, BusinessObject* b) { return a->id() < b->id(); });
    return out;
  });
}

// ------------------------------------------------------------------ writing

void PersistenceMapper::checkLengths(BusinessObject* o, const std::vector<int>* only) const {
  const TableMap* t = tableOf(o->classInfo());
  const size_t n = only ? only->size() : t->columns.size();
  for (size_t k = 0; k < n; ++k) {
    const MemberInfo* m = t->columns[only ? size_t((*only)[k]) : k];
    // Never read: unchanged, and not to be read just for this check.
    if (m->valueType != ValueType::String || m->isRole() || !isMemberFetched(o, *m)) continue;
    checkLength(o, *m, o->value(m->index));
  }
}

void PersistenceMapper::checkLength(BusinessObject* o, const MemberInfo& m, const QVariant& v) const {
  const int limit = m.length > 0 ? m.length : system_.model().defaultStringLength();
  const qsizetype n = !v.isValid() ? 0
                      : v.userType() == QMetaType::QString
                          ? static_cast<const QString*>(v.constData())->size()
                          : v.toString().size();
  if (n > limit)
    throw PersistError(QStringLiteral("%1.%2 holds %3 characters, more than the %4 its column takes")
                           .arg(o->classInfo().name, m.name)
                           .arg(n)
                           .arg(limit));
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

// ------------------------------------------------------------------ sharing

std::vector<BusinessObject*> SaveConflict::vanished() const {
  std::vector<BusinessObject*> out;
  for (const Item& i : items_)
    if (i.reason == Reason::Vanished && i.object) out.push_back(i.object);
  return out;
}

bool SaveConflict::onlyVanished() const {
  return !items_.empty() && std::all_of(items_.begin(), items_.end(), [](const Item& i) {
    return i.reason == Reason::Vanished && i.object;
  });
}

bool SaveConflict::canTakeBack() const {
  return !items_.empty() && std::all_of(items_.begin(), items_.end(), [](const Item& i) {
    switch (i.reason) {
      case Reason::Vanished:
      case Reason::TargetMissing:
        return i.object != nullptr;
      case Reason::PointsAtDeleted:
        return i.targetObject != nullptr;
      case Reason::Changed:
        return i.object && i.object->isDeleted();  // the deletion is undone
    }
    return false;
  });
}

namespace {

bool sameColumn(const QVariant& a, const QVariant& b, const MemberInfo& m) {
  if (m.isRole()) return a.isValid() == b.isValid() && (!a.isValid() || a.toLongLong() == b.toLongLong());
  return sameValue(a, b, m.valueType);
}

QString describe(const SaveConflict::Item& i) {
  const QString what = QStringLiteral("%1 %2").arg(i.className).arg(i.id);
  switch (i.reason) {
    case SaveConflict::Reason::Changed:
      return QStringLiteral("%1: %2 was changed by another program since it was read").arg(what, i.member);
    case SaveConflict::Reason::Vanished:
      return QStringLiteral("%1 was deleted by another program").arg(what);
    case SaveConflict::Reason::PointsAtDeleted:
      return QStringLiteral("%1 points through %2 at %3 %4, which is being deleted")
          .arg(what, i.member, i.targetClass)
          .arg(i.target);
    case SaveConflict::Reason::TargetMissing:
      return QStringLiteral("%1 would point through %2 at %3 %4, which another program deleted")
          .arg(what, i.member, i.targetClass)
          .arg(i.target);
  }
  return what;
}

[[noreturn]] void throwConflict(std::vector<SaveConflict::Item> items) {
  QStringList lines;
  for (const auto& i : items) {
    if (lines.size() == 10) {
      lines << QStringLiteral("and %1 more").arg(items.size() - 10);
      break;
    }
    lines << describe(i);
  }
  throw SaveConflict(QStringLiteral("Saving failed, nothing was saved: ") + lines.join(QStringLiteral("; ")),
                     std::move(items));
}

}  // namespace

// A table's insert statement, prepared once per save.
struct PersistenceMapper::InsertPlan {
  std::unique_ptr<QSqlQuery> query, batch;  // one row; rowsPerBatch rows
  int rowsPerBatch = 1;
  QString head;  // "INSERT INTO T (columns) VALUES "
  const TableMap* table = nullptr;
  int type = -1;
  std::vector<int> columns;     // the columns present, bound after BOLD_ID and BOLD_TYPE
  std::vector<QVariant> unset;  // per column: bound for an unset member or no link
  // Texts whose columns the database lacks: not written, their lengths still checked.
  std::vector<int> absentTexts;
};

void PersistenceMapper::prepareInsert(const TableMap& t, InsertPlan& plan) {
  QStringList cols{QStringLiteral("BOLD_ID"), QStringLiteral("BOLD_TYPE")};
  for (size_t i = 0; i < t.columns.size(); ++i) {
    const MemberInfo& m = *t.columns[i];
    if (!t.present[i]) {
      if (m.valueType == ValueType::String && !m.isRole()) plan.absentTexts.push_back(int(i));
      continue;
    }
    plan.columns.push_back(int(i));
    plan.unset.push_back(m.isRole() || m.nullable ? nullOf(m) : defaultValue(m));
    cols << m.column.toUpper();
  }
  plan.table = &t;
  plan.type = typeNumber(*t.cls);
  plan.head = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(t.table, cols.join(u','));
  plan.rowsPerBatch = std::max(1, std::min(kRowsPerInsert, kMaxBoundValues / int(cols.size())));
  plan.query = std::make_unique<QSqlQuery>(db_);
  if (!plan.query->prepare(plan.head + valueRows(1, int(cols.size()))))
    fail(QStringLiteral("Saving a new %1 failed").arg(t.cls->name), plan.query->lastError().text());
}

void PersistenceMapper::prepareBatch(InsertPlan& plan) {
  plan.batch = std::make_unique<QSqlQuery>(db_);
  if (!plan.batch->prepare(plan.head + valueRows(plan.rowsPerBatch, int(plan.columns.size()) + 2)))
    fail(QStringLiteral("Saving a new %1 failed").arg(plan.table->cls->name), plan.batch->lastError().text());
}

struct PersistenceMapper::Change {
  BusinessObject* object;
  const TableMap* table;
  std::vector<int> columns;      // of the table map: the members that changed
  std::vector<QVariant> memory;  // their new values in memory form, once numbers are known
};

// One save's objects, from the write to the objects marked saved.
struct PersistenceMapper::Unsettled {
  std::vector<BusinessObject*> inserts, updates, deletes, settled;
  QHash<BusinessObject*, qint64> newIds;
  std::vector<Change> changes;
  // Per inserted object (as in `inserts`), its columns as written (memory
  // form, links as numbers).
  std::vector<std::vector<QVariant>> written;
};

PersistenceMapper::Snapshot& PersistenceMapper::snapshotOf(BusinessObject* o, const TableMap& t) {
  Snapshot& s = kept_[o];
  if (s.values.size() != t.columns.size()) {
    s.values.assign(t.columns.size(), QVariant());
    s.knownBits = 0;
    s.knownMore.assign(t.columns.size() > 64 ? t.columns.size() - 64 : 0, false);
  }
  return s;
}

bool PersistenceMapper::readHere(BusinessObject* o) const {
  const quint64 serial = ObjectSystem::serialOf(o);
  const auto it =
      std::upper_bound(readSerials_.begin(), readSerials_.end(), serial,
                       [](quint64 v, const std::pair<quint64, quint64>& r) { return v < r.first; });
  if (it != readSerials_.begin() && serial <= std::prev(it)->second) return true;
  return born_.contains(o);
}

bool PersistenceMapper::storedValue(BusinessObject* o, const TableMap& t, size_t i, QVariant& out) const {
  if (const auto k = kept_.constFind(o);
      k != kept_.cend() && k->values.size() == t.columns.size() && k->known(i)) {
    out = k->values[i];
    return true;
  }
  const MemberInfo& m = *t.columns[i];
  if (!t.present[i] || !readHere(o) || !isMemberFetched(o, m)) return false;
  out = memoryValue(o, m);
  return true;
}

void PersistenceMapper::setStored(BusinessObject* o, const TableMap& t, size_t i, const QVariant& v) {
  const MemberInfo& m = *t.columns[i];
  if (readHere(o) && isMemberFetched(o, m) && sameColumn(memoryValue(o, m), v, m)) {
    // Memory holds it: nothing to keep.
    const auto k = kept_.find(o);
    if (k == kept_.end() || k->values.size() != t.columns.size() || !k->known(i)) return;
    k->values[i] = QVariant();
    k->clearKnown(i);
    if (k->empty()) kept_.erase(k);
    return;
  }
  Snapshot& snap = snapshotOf(o, t);
  snap.values[i] = v;
  snap.setKnown(i);
}

void PersistenceMapper::memberChanging(BusinessObject* o, const MemberInfo& m) {
  if (quiet_) return;
  const TableMap* t = tableOf(o->classInfo());
  if (!t || size_t(m.index) >= t->columnOf.size() || t->columnOf[size_t(m.index)] < 0) return;
  const size_t i = size_t(t->columnOf[size_t(m.index)]);
  if (const auto k = kept_.constFind(o);
      k != kept_.cend() && k->values.size() == t->columns.size() && k->known(i))
    return;  // kept since the first change
  // Only what was read is worth keeping.
  if (!t->present[i] || !readHere(o) || !isMemberFetched(o, m)) return;
  QVariant before = memoryValue(o, m);
  Snapshot& snap = snapshotOf(o, *t);
  snap.values[i] = std::move(before);
  snap.setKnown(i);
}

QVariant PersistenceMapper::memoryValue(BusinessObject* o, const MemberInfo& m) const {
  if (!m.isRole()) return o->value(m.index);
  BusinessObject* t = o->single(m.index);
  if (!t || t->isDeleted()) return QVariant();
  return QVariant(t->id());  // a new target's temporary number never equals a read one
}

QVariant PersistenceMapper::fromColumn(const QVariant& v, const MemberInfo& m) const {
  if (m.isRole()) {
    const qint64 id = v.isNull() ? -1 : v.toLongLong();
    return id > 0 ? QVariant(id) : QVariant();
  }
  return convertValue(v.isNull() ? QVariant() : v, m);
}

QSqlQuery& PersistenceMapper::saveStatement(std::unique_ptr<QSqlQuery>& own) {
  if (!inTransaction_) {
    own = std::make_unique<QSqlQuery>(db_);
    return *own;
  }
  saveStatements_.push_back(std::make_unique<QSqlQuery>(db_));
  return *saveStatements_.back();
}

bool PersistenceMapper::connectionAlive() {
  if (!db_.isOpen()) return false;
  QSqlQuery q(db_);
  return q.exec(QStringLiteral("SELECT 1")) && q.next();
}

void PersistenceMapper::reopen(const QString& cause) {
  statements_.clear();
  saveStatements_.clear();
  db_.close();
  if (!db_.open())
    fail(QStringLiteral("The connection to the database was lost and could not be opened again"),
         db_.lastError().text() + (cause.isEmpty() ? QString() : QStringLiteral(" (") + cause + u')'));
}

void PersistenceMapper::ensureConnection() {
  if (dialect_.postgres && !connectionAlive()) reopen(db_.lastError().text());
}

bool PersistenceMapper::begin(QString& cause) {
  ensureConnection();
  // A save during a user action's reads ends their snapshot first.
  endReadTransaction();
  if (dialect_.sqlite) {
    // Takes the write lock now, so the checks below see what the save overwrites.
    QSqlQuery q(db_);
    if (q.exec(QStringLiteral("BEGIN IMMEDIATE"))) return true;
    cause = q.lastError().text();
    return false;
  }
  if (!db_.transaction()) {
    cause = db_.lastError().text();
    return false;
  }
  // A lock another session holds would keep the save waiting for ever:
  // it gives up after as long as SQLite waits for its file lock.
  QSqlQuery q(db_);
  if (q.exec(QStringLiteral("SET LOCAL lock_timeout = %1").arg(kLockWaitMs))) return true;
  cause = q.lastError().text();
  db_.rollback();
  return false;
}

bool PersistenceMapper::commit(QString& cause) {
  if (dialect_.sqlite) {
    QSqlQuery q(db_);
    if (q.exec(QStringLiteral("COMMIT"))) return true;
    cause = q.lastError().text();
    return false;
  }
  if (db_.commit()) return true;
  cause = db_.lastError().text();
  return false;
}

void PersistenceMapper::rollback() {
  if (dialect_.sqlite)
    QSqlQuery(db_).exec(QStringLiteral("ROLLBACK"));
  else
    db_.rollback();
}

void PersistenceMapper::probeWritable() {
  // A write that touches nothing still needs the right to write. On SQLite
  // it must not wait for another program's save: busy means writable.
  QSqlQuery q(db_);
  int wait = -1;
  if (dialect_.sqlite && q.exec(QStringLiteral("PRAGMA busy_timeout")) && q.next()) {
    wait = q.value(0).toInt();
    q.exec(QStringLiteral("PRAGMA busy_timeout = 0"));
  }
  const bool written = q.exec(QStringLiteral("UPDATE BOLD_ID SET BOLD_ID = BOLD_ID WHERE 1 = 0"));
  const QSqlError error = q.lastError();
  if (wait >= 0) QSqlQuery(db_).exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(wait));
  if (written) return;
  const QString cause = error.text();
  const QString code = error.nativeErrorCode();
  const bool readOnly = dialect_.sqlite
                            ? code == QLatin1String("8") || cause.contains(QLatin1String("readonly"))
                            : code == QLatin1String("42501") || code == QLatin1String("25006");
  if (!readOnly && dialect_.sqlite) return;  // locked by a writer: saves wait or say so
  if (!readOnly) failStatement(QStringLiteral("The catalogue cannot be written now"), error);
  if (dialect_.sqlite)
    fail(QStringLiteral("The catalogue file %1 cannot be written (it is read-only or its folder is)")
             .arg(db_.databaseName()),
         cause);
  QString role = db_.userName();
  if (QSqlQuery who(db_); who.exec(QStringLiteral("SELECT current_user")) && who.next())
    role = who.value(0).toString();
  fail(QStringLiteral("The database role %1 may not write the catalogue").arg(role), cause);
}

std::vector<SaveConflict::Item> PersistenceMapper::rowsDiffer(const std::vector<Change>& changes,
                                                              bool againstNew) {
  std::vector<SaveConflict::Item> out;
  QHash<const TableMap*, std::vector<const Change*>> byTable;
  for (const Change& c : changes) byTable[c.table].push_back(&c);
  for (auto it = byTable.cbegin(); it != byTable.cend(); ++it) {
    const TableMap& t = *it.key();
    const std::vector<const Change*>& list = it.value();
    std::vector<int> cols;
    for (const Change* c : list)
      for (int i : c->columns)
        if (std::find(cols.begin(), cols.end(), i) == cols.end()) cols.push_back(i);
    QStringList names;
    for (int i : cols) names << t.columns[i]->column.toUpper();
    // Preparing a statement with hundreds of placeholders is costly: full
    // chunks share one.
    std::unique_ptr<QSqlQuery> ownFull;
    QSqlQuery& full = saveStatement(ownFull);
    full.setForwardOnly(true);
    bool fullReady = false;
    for (size_t from = 0; from < list.size(); from += kChunk) {
      const size_t n = std::min(list.size() - from, size_t(kChunk));
      std::unique_ptr<QSqlQuery> ownPart;
      QSqlQuery& q = n == size_t(kChunk) ? full : saveStatement(ownPart);
      if (&q != &full || !fullReady) {
        q.setForwardOnly(true);
        // Locks the rows on PostgreSQL; SQLite holds the write lock already.
        if (!q.prepare(QStringLiteral("SELECT BOLD_ID%1 FROM %2 WHERE BOLD_ID IN (%3)%4")
                           .arg(names.isEmpty() ? QString() : u',' + names.join(u','), t.table,
                                valueList(int(n)),
                                dialect_.postgres ? QStringLiteral(" FOR UPDATE") : QString())))
          fail(QStringLiteral("Checking %1 rows failed").arg(t.cls->name), q.lastError().text());
        fullReady = fullReady || &q == &full;
      }
      for (size_t k = 0; k < n; ++k) q.bindValue(valueName(int(k)), list[from + k]->object->id());
      if (!q.exec()) fail(QStringLiteral("Checking %1 rows failed").arg(t.cls->name), q.lastError().text());
      QHash<qint64, std::vector<QVariant>> rows;
      while (q.next()) {
        std::vector<QVariant> r;
        for (int k = 0; k < int(cols.size()); ++k) r.push_back(q.value(k + 1));
        rows.insert(q.value(0).toLongLong(), std::move(r));
      }
      for (size_t k = from; k < from + n; ++k) {
        const Change& c = *list[k];
        const auto row = rows.constFind(c.object->id());
        if (row == rows.cend()) {
          out.push_back({c.object, t.cls->name, c.object->id(), {}, SaveConflict::Reason::Vanished});
          continue;
        }
        // An object this mapper never read (made by other code) has nothing to compare.
        for (size_t j = 0; j < c.columns.size(); ++j) {
          const int i = c.columns[j];
          QVariant then;
          if (againstNew)
            then = c.memory[j];
          else if (!storedValue(c.object, t, size_t(i), then))
            continue;
          const MemberInfo& m = *t.columns[i];
          const QVariant now = fromColumn((*row)[std::find(cols.begin(), cols.end(), i) - cols.begin()], m);
          if (!sameColumn(now, then, m))
            out.push_back({c.object, t.cls->name, c.object->id(), m.name, SaveConflict::Reason::Changed});
        }
      }
    }
  }
  return out;
}

void PersistenceMapper::checkNothingPointsAt(const std::vector<BusinessObject*>& deletes) {
  // Runs after this save's own updates and deletions: what still points
  // at a deleted row was linked by another program.
  std::vector<SaveConflict::Item> found;
  QHash<qint64, BusinessObject*> deleted;
  for (BusinessObject* o : deletes) deleted.insert(o->id(), o);
  for (const TableMap& t : tables_) {
    if (!t.cls) continue;
    for (size_t i = 0; i < t.columns.size(); ++i) {
      const MemberInfo& m = *t.columns[i];
      if (!m.isRole() || !t.present[i]) continue;
      QList<qint64> ids;
      for (BusinessObject* o : deletes)
        if (o->classInfo().isA(*m.target)) ids.append(o->id());
      forChunks(ids, [&](const QList<qint64>& chunk) {
        std::unique_ptr<QSqlQuery> own;
        QSqlQuery& q = saveStatement(own);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT BOLD_ID, %2 FROM %1 WHERE %2 IN (%3) ORDER BY BOLD_ID")
                      .arg(t.table, m.column.toUpper(), placeholders(int(chunk.size()))));
        for (qint64 id : chunk) q.addBindValue(id);
        if (!q.exec()) fail(QStringLiteral("Checking links to deleted objects failed"), q.lastError().text());
        while (q.next()) {
          const qint64 id = q.value(0).toLongLong();
          const qint64 target = q.value(1).toLongLong();
          BusinessObject* gone = deleted.value(target);
          found.push_back({system_.find(id), t.cls->name, id, m.name, SaveConflict::Reason::PointsAtDeleted,
                           target, gone ? gone->classInfo().name : m.target->name, gone});
        }
      });
    }
  }
  if (!found.empty()) throwConflict(std::move(found));
}

void PersistenceMapper::checkTargetsExist(std::vector<StoredLink> links, const std::vector<Change>& changes,
                                          const QHash<BusinessObject*, qint64>& newIds) {
  // Links to objects this save inserts need no check; any other target
  // must still have its row, which another program may have deleted since
  // this one read it.
  // (A saved deletion undone is to insert again with its old number.)
  auto add = [&](BusinessObject* o, const MemberInfo& m) {
    BusinessObject* t = o->single(m.index);
    if (t && !t->isDeleted() && !t->isNew() && !newIds.contains(t)) links.push_back({o, &m, t->id()});
  };
  for (const Change& c : changes)
    for (int i : c.columns)
      if (c.table->columns[i]->isRole()) add(c.object, *c.table->columns[i]);
  if (links.empty()) return;
  QList<qint64> ids;
  QSet<qint64> seen;
  for (const StoredLink& l : links)
    if (!seen.contains(l.target)) {
      seen.insert(l.target);
      ids.append(l.target);
    }
  // FOR KEY SHARE holds the rows until the commit: a deletion by another
  // program waits, then finds the new links and is refused.
  QSet<qint64> stored;
  forChunks(ids, [&](const QList<qint64>& chunk) {
    std::unique_ptr<QSqlQuery> own;
    QSqlQuery& q = saveStatement(own);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT BOLD_ID FROM BOLD_OBJECT WHERE BOLD_ID IN (%1)%2")
                  .arg(placeholders(int(chunk.size())),
                       dialect_.postgres ? QStringLiteral(" FOR KEY SHARE") : QString()));
    for (qint64 id : chunk) q.addBindValue(id);
    if (!q.exec()) fail(QStringLiteral("Checking the objects links point at failed"), q.lastError().text());
    while (q.next()) stored.insert(q.value(0).toLongLong());
  });
  std::vector<SaveConflict::Item> missing;
  for (const StoredLink& l : links) {
    if (stored.contains(l.target)) continue;
    BusinessObject* t = l.owner->single(l.member->index);
    missing.push_back({l.owner, l.owner->classInfo().name,
                       l.owner->isNew() ? newIds.value(l.owner) : l.owner->id(), l.member->name,
                       SaveConflict::Reason::TargetMissing, l.target, t->classInfo().name, t});
  }
  if (!missing.empty()) throwConflict(std::move(missing));
}

void PersistenceMapper::takeBack(const SaveConflict& conflict) {
  std::vector<BusinessObject*> vanished, refused;
  for (const SaveConflict::Item& i : conflict.items()) {
    switch (i.reason) {
      case SaveConflict::Reason::Vanished:
        if (i.object) vanished.push_back(i.object);
        break;
      case SaveConflict::Reason::PointsAtDeleted:
        if (i.targetObject && std::find(refused.begin(), refused.end(), i.targetObject) == refused.end())
          refused.push_back(i.targetObject);
        break;
      case SaveConflict::Reason::TargetMissing: {
        BusinessObject* o = i.object;
        if (!o || o->isDeleted()) break;
        if (o->isNew()) {
          o->Delete();  // the addition goes, with what belongs to it
          break;
        }
        // A stored object moved to the deleted one gets its saved link back.
        const MemberInfo* m = o->classInfo().findMember(i.member);
        const TableMap* t = tableOf(o->classInfo());
        BusinessObject* back = nullptr;
        QVariant saved;
        if (m && t)
          for (size_t c = 0; c < t->columns.size(); ++c)
            if (t->columns[c] == m && storedValue(o, *t, c, saved) && saved.isValid()) {
              const qint64 id = saved.toLongLong();
              back = system_.find(id);
              if (!back && id != i.target) {
                const std::vector<BusinessObject*> got = load({id});
                back = got.empty() ? nullptr : got.front();
              }
            }
        if (m) o->setSingle(m->index, back);
        break;
      }
      case SaveConflict::Reason::Changed:
        // A deletion over another program's change: the row is read again.
        if (i.object && i.object->isDeleted() &&
            std::find(refused.begin(), refused.end(), i.object) == refused.end())
          refused.push_back(i.object);
        break;
    }
  }
  forgetVanished(vanished);
  if (!refused.empty()) restoreDeleted(refused);
}

void PersistenceMapper::restoreDeleted(const std::vector<BusinessObject*>& refused) {
  // What went with the refused deletions: deleted objects whose last read
  // links point at one of them, and so on.
  QSet<qint64> ids;
  std::vector<BusinessObject*> shells;
  for (BusinessObject* o : refused) {
    ids.insert(o->id());
    shells.push_back(o);
  }
  std::vector<BusinessObject*> deleted;
  for (BusinessObject* o : system_.dirtyObjects())
    if (o && o->isDeleted() && !o->isNew() && !ids.contains(o->id())) deleted.push_back(o);
  auto pointsInto = [&](BusinessObject* o) {
    const TableMap* t = tableOf(o->classInfo());
    if (!t) return false;
    QVariant saved;
    for (size_t i = 0; i < t->columns.size(); ++i)
      if (t->columns[i]->isRole() && storedValue(o, *t, i, saved) && saved.isValid() &&
          ids.contains(saved.toLongLong()))
        return true;
    return false;
  };
  for (bool grew = true; grew;) {
    grew = false;
    for (BusinessObject*& o : deleted)
      if (o && pointsInto(o)) {
        ids.insert(o->id());
        shells.push_back(o);
        o = nullptr;
        grew = true;
      }
  }
  // Live objects the deletions unlinked: their links are put back once the
  // objects are read again. Unlinking kept the link as read aside.
  struct Unlinked {
    BusinessObject* owner;
    const MemberInfo* member;
    qint64 target;
  };
  std::vector<Unlinked> unlinked;
  for (auto snap = kept_.cbegin(); snap != kept_.cend(); ++snap) {
    BusinessObject* o = snap.key();
    if (o->isDeleted() || o->isNew()) continue;
    const TableMap* t = tableOf(o->classInfo());
    if (!t || snap->values.size() != t->columns.size()) continue;
    for (size_t i = 0; i < t->columns.size(); ++i) {
      const MemberInfo& m = *t->columns[i];
      if (m.isRole() && snap->known(i) && snap->values[i].isValid() && !o->single(m.index) &&
          ids.contains(snap->values[i].toLongLong()))
        unlinked.push_back({o, &m, snap->values[i].toLongLong()});
    }
  }
  QList<qint64> again;
  for (BusinessObject* o : shells) {
    system_.dropDeletedShell(o);
    kept_.remove(o);
    again.append(o->id());
  }
  load(again);
  for (const Unlinked& u : unlinked)
    if (BusinessObject* t = system_.find(u.target)) u.owner->setSingle(u.member->index, t);
}

bool PersistenceMapper::savedAnyway(const std::vector<BusinessObject*>& inserts,
                                    const QHash<BusinessObject*, qint64>& newIds,
                                    const std::vector<Change>& changes,
                                    const std::vector<BusinessObject*>& deletes) {
  // The numbers new objects took are in the register or not at all.
  QList<qint64> fresh;
  for (BusinessObject* o : inserts)
    if (o->isNew()) fresh.append(newIds.value(o));
  auto count = [&](const QString& table, const QList<qint64>& ids) {
    qint64 n = 0;
    forChunks(ids, [&](const QList<qint64>& chunk) {
      QSqlQuery q(db_);
      q.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BOLD_ID IN (%2)")
                    .arg(table, placeholders(int(chunk.size()))));
      for (qint64 id : chunk) q.addBindValue(id);
      if (!q.exec() || !q.next())
        fail(QStringLiteral("Finding out whether the save landed failed"), q.lastError().text());
      n += q.value(0).toLongLong();
    });
    return n;
  };
  if (!fresh.isEmpty()) {
    const qint64 n = count(QStringLiteral("BOLD_OBJECT"), fresh);
    if (n == fresh.size()) return true;
    if (n == 0) return false;
    fail(QStringLiteral("Saving failed"),
         QStringLiteral("the connection broke during the commit and %1 of its %2 new objects are stored")
             .arg(n)
             .arg(fresh.size()));
  }
  if (!changes.empty()) return rowsDiffer(changes, true).empty();
  QList<qint64> gone;
  for (BusinessObject* o : deletes) gone.append(o->id());
  return count(QStringLiteral("BOLD_OBJECT"), gone) == 0;
}

bool PersistenceMapper::SaveDroppingVanished(const std::function<bool(const SaveConflict&)>& dropVanished) {
  // Each round takes back what stood in the way; a conflict that comes
  // back unchanged after that is raised.
  QString last;
  for (;;) {
    try {
      UpdateDatabase();
      return true;
    } catch (const SaveConflict& e) {
      if (!e.canTakeBack() || e.message() == last) throw;
      if (!dropVanished || !dropVanished(e)) return false;
      last = e.message();
      takeBack(e);
    }
  }
}

void PersistenceMapper::forgetVanished(const std::vector<BusinessObject*>& objects) {
  if (objects.empty()) return;
  QSet<BusinessObject*> gone;
  for (BusinessObject* o : objects) {
    gone.insert(o);
    born_.remove(o);
  }
  // Their pointers may come back for other objects.
  fetched_.removeIf([&](const QPair<BusinessObject*, int>& key) { return gone.contains(key.first); });
  for (BusinessObject* o : objects) system_.forgetObject(o);
  // Unlinking them kept their links aside, for nothing now.
  for (BusinessObject* o : objects) kept_.remove(o);
}

void PersistenceMapper::reread(const std::vector<BusinessObject*>& objects) {
  // Links taken off objects others deleted mark what they pointed at
  // changed, or, forgotten first, as a deletion to save; nothing of that
  // is this program's to save.
  QSet<BusinessObject*> dirtyBefore;
  for (BusinessObject* o : system_.dirtyObjects())
    if (o) dirtyBefore.insert(o);
  reading([&] {
    QHash<const TableMap*, QList<qint64>> byTable;
    QHash<qint64, BusinessObject*> byId;
    for (BusinessObject* o : objects) {
      if (!o || o->isNew() || o->isDeleted() || byId.contains(o->id())) continue;
      if (const TableMap* t = tableOf(o->classInfo())) {
        byTable[t].append(o->id());
        byId.insert(o->id(), o);
      }
    }
    struct Relink {
      BusinessObject* owner;
      const MemberInfo* member;
      qint64 target;
      const TableMap* table;
      size_t column;
    };
    std::vector<Relink> relinks;
    QSet<qint64> seen;
    for (auto it = byTable.cbegin(); it != byTable.cend(); ++it) {
      const TableMap& t = *it.key();
      std::vector<size_t> cols;  // every column the table has, delayed ones too
      QString list = QStringLiteral("BOLD_ID");
      for (size_t i = 0; i < t.columns.size(); ++i)
        if (t.present[i]) {
          cols.push_back(i);
          list += u',' + t.columns[i]->column.toUpper();
        }
      forChunks(it.value(), [&](const QList<qint64>& chunk) {
        const QString what = QStringLiteral("Reading %1 again failed").arg(t.cls->name);
        Statement statement(*this,
                            QStringLiteral("SELECT %1 FROM %2 WHERE BOLD_ID IN (%3)")
                                .arg(list, t.table, placeholders(int(chunk.size()))),
                            what);
        QSqlQuery& q = statement.query;
        for (qsizetype i = 0; i < chunk.size(); ++i) q.bindValue(int(i), chunk[i]);
        if (!statement.exec()) fail(what, q.lastError().text());
        while (q.next()) {
          BusinessObject* o = byId.value(q.value(0).toLongLong());
          if (!o) continue;
          seen.insert(o->id());
          for (size_t c = 0; c < cols.size(); ++c) {
            const size_t at = cols[c];
            const MemberInfo& m = *t.columns[at];
            if (m.fetchOnFirstUse && !isMemberFetched(o, m)) continue;  // read when first wanted
            const QVariant v = q.value(int(c) + 1);
            if (m.isRole()) {
              const QVariant target = fromColumn(v, m);
              if (m.linkEndOf)
                setStored(o, t, at, target);
              else
                relinks.push_back({o, &m, target.isValid() ? target.toLongLong() : 0, &t, at});
              continue;
            }
            if (!v.isNull() && !readsAsNumber(v, m))
              fail(QStringLiteral("Table %1, object %2: column %3 holds \"%4\", not a number")
                       .arg(t.table)
                       .arg(o->id())
                       .arg(m.column.toUpper(), v.toString().left(80)),
                   {});
            const QVariant value = v.isNull() ? (m.nullable ? QVariant() : defaultValue(m)) : v;
            if (!sameColumn(memoryValue(o, m), convertValue(value, m), m)) o->setLoadedValue(m.index, value);
            setStored(o, t, at, o->value(m.index));
          }
        }
      });
    }
    // Targets not in memory yet are read first, in one go.
    QList<qint64> targets;
    for (const Relink& r : relinks)
      if (r.target > 0 && !system_.find(r.target)) targets.append(r.target);
    if (!targets.isEmpty()) load(targets);
    for (const Relink& r : relinks) {
      BusinessObject* now = r.owner->single(r.member->index);
      BusinessObject* then = r.target > 0 ? system_.find(r.target) : nullptr;
      if (then && (then->isDeleted() || !then->classInfo().isA(*r.member->target))) then = nullptr;
      if (now != then) {
        if (now) LinkManager::rawUnlinkPair(r.owner, *r.member, now);
        if (then) {
          LinkManager::rawLinkPair(r.owner, *r.member, then, -1, -1, nullptr);
          LinkManager::notifyPair(r.owner, *r.member, then, nullptr);
        }
      }
      // The row's number, also where memory cannot follow it.
      setStored(r.owner, *r.table, r.column, r.target > 0 ? QVariant(r.target) : QVariant());
    }
    std::vector<BusinessObject*> gone;
    for (BusinessObject* o : byId) {
      if (!seen.contains(o->id()))
        gone.push_back(o);
      else if (o->state() == BusinessObject::State::Modified)
        system_.markClean(o);
    }
    forgetVanished(gone);
  });
  const std::vector<BusinessObject*> dirty = system_.dirtyObjects();
  for (BusinessObject* o : dirty)
    if (o && !dirtyBefore.contains(o) && !o->isNew()) system_.markClean(o);
}

void PersistenceMapper::refresh() {
  reading([&] {
    std::vector<BusinessObject*> stored;
    for (const TableMap& t : tables_)
      if (t.cls)
        for (BusinessObject* o : system_.extentObjects(*t.cls))
          if (o->state() == BusinessObject::State::Clean && (readHere(o) || kept_.contains(o)))
            stored.push_back(o);
    // Number order: the same statements whatever order memory holds them in.
    std::sort(stored.begin(), stored.end(),
              [](const BusinessObject* a, const BusinessObject* b) { return a->id() < b->id(); });
    reread(stored);
    // Whole extents read before get the rows added since.
    for (const ClassInfo* c : system_.model().classes())
      if (c && tableOf(*c) && extentLoaded_[c->index]) {
        extentLoaded_[c->index] = false;
        loadExtent(*c);
      }
    // Lists read before get the objects added to them since.
    QHash<const MemberInfo*, std::vector<BusinessObject*>> lists;
    for (auto it = fetched_.cbegin(); it != fetched_.cend(); ++it) {
      BusinessObject* o = it->first;
      const MemberInfo* m = o->classInfo().members[it->second];
      if (m->isMulti() && !o->isDeleted()) lists[m].push_back(o);
    }
    for (auto it = lists.begin(); it != lists.end(); ++it) {
      std::sort(it->begin(), it->end(),
                [](const BusinessObject* a, const BusinessObject* b) { return a->id() < b->id(); });
      for (BusinessObject* o : *it) fetched_.remove({o, it.key()->index});
      fetchLink(*it, *it.key());
    }
  });
}

// ------------------------------------------------------------------ saving

void PersistenceMapper::settleCommit() {
  if (!unsettled_) return;
  try {
    if (!connectionAlive()) reopen(db_.lastError().text());
  } catch (const PersistError& e) {
    fail(QStringLiteral("Nothing was saved: whether the previous save landed is not known until the "
                        "database can be reached again"),
         e.message());
  }
  // Still unknown when this read fails too.
  const bool landed =
      savedAnyway(unsettled_->inserts, unsettled_->newIds, unsettled_->changes, unsettled_->deletes);
  std::unique_ptr<Unsettled> save = std::move(unsettled_);
  if (landed) finishSave(*save, true);
}

void PersistenceMapper::UpdateDatabase() {
  // A commit whose answer was lost is settled first: saving its objects
  // again could store them twice.
  settleCommit();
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

  // Only members that differ from what was last read are written: another
  // program's changes to the others stay.
  std::vector<Change> changes;
  for (BusinessObject* o : updates) {
    const TableMap* t = tableOf(o->classInfo());
    // A member of an object read here without a kept value is as read.
    const bool here = readHere(o);
    const auto k = kept_.constFind(o);
    const Snapshot* snap = k != kept_.cend() && k->values.size() == t->columns.size() ? &*k : nullptr;
    Change c{o, t, {}, {}};
    for (size_t i = 0; i < t->columns.size(); ++i) {
      const MemberInfo* m = t->columns[i];
      if (!t->present[i] || !isMemberFetched(o, *m)) continue;  // never read: unchanged
      const bool known = snap && snap->known(i);
      if (here && !known) continue;
      QVariant now = memoryValue(o, *m);
      if (known && sameColumn(now, snap->values[i], *m)) continue;
      c.columns.push_back(int(i));
      c.memory.push_back(std::move(now));
    }
    if (c.columns.empty()) continue;
    checkLengths(o, &c.columns);
    changes.push_back(std::move(c));
  }
  if (inserts.empty() && changes.empty() && deletes.empty()) {
    for (auto* list : {&updates, &settled})
      for (BusinessObject* o : *list) system_.markClean(o);
    for (BusinessObject* o : updates) o->CompleteUpdate();
    return;
  }

  // Everything happens in the database first; the objects change only
  // after the commit, so a failure leaves both as they were.
  QHash<BusinessObject*, qint64> newIds;
  QString cause;
  if (!begin(cause)) fail(QStringLiteral("Saving failed: the database refused to start the save"), cause);
  ++inTransaction_;
  bool outcomeUnknown = false;
  Unsettled save;
  // The save's statements live past a failure until the rollback: on
  // PostgreSQL one freed inside the aborted transaction stays prepared.
  std::map<int, std::unique_ptr<QSqlQuery>> registers;
  std::vector<InsertPlan> plans;
  std::vector<std::unique_ptr<QSqlQuery>> owned;
  const auto dropStatements = [&] {
    registers.clear();
    plans.clear();
    owned.clear();
    saveStatements_.clear();
  };
  try {
    int fresh = 0;
    for (BusinessObject* o : inserts) fresh += o->isNew() ? 1 : 0;
    qint64 next = fresh ? allocateIds(fresh) : 0;
    newIds.reserve(qsizetype(inserts.size()));
    for (BusinessObject* o : inserts) newIds.insert(o, o->isNew() ? next++ : o->id());
    // Rows that changed or went since they were read fail the save before
    // anything is written over them; so do rows to delete whose values
    // another program changed since (its change would go without a word).
    std::vector<SaveConflict::Item> differ = rowsDiffer(changes, false);
    std::vector<Change> deleted;
    for (BusinessObject* o : deletes) {
      const TableMap* t = tableOf(o->classInfo());
      Change c{o, t, {}, {}};
      for (size_t i = 0; i < t->columns.size(); ++i) {
        QVariant then;
        if (!t->columns[i]->isRole() && t->present[i] && storedValue(o, *t, i, then))
          c.columns.push_back(int(i));
      }
      if (!c.columns.empty()) deleted.push_back(std::move(c));
    }
    for (SaveConflict::Item& i : rowsDiffer(deleted, false))
      if (i.reason == SaveConflict::Reason::Changed) differ.push_back(std::move(i));
    if (!differ.empty()) throwConflict(std::move(differ));
    // Links to new objects hold the numbers just taken.
    for (Change& c : changes)
      for (size_t j = 0; j < c.columns.size(); ++j) {
        const MemberInfo& m = *c.table->columns[c.columns[j]];
        if (!m.isRole()) continue;
        BusinessObject* target = c.object->single(m.index);
        if (target && target->isNew() && !target->isDeleted() && newIds.contains(target))
          c.memory[j] = QVariant(newIds.value(target));
      }
    // The object register's inserts, by rows per statement.
    auto registerFor = [&](int n) -> QSqlQuery& {
      std::unique_ptr<QSqlQuery>& q = registers[n];
      if (!q) {
        q = std::make_unique<QSqlQuery>(db_);
        if (!q->prepare(QStringLiteral("INSERT INTO BOLD_OBJECT (BOLD_ID, BOLD_TYPE) VALUES ") +
                        valueRows(n, 2)))
          fail(QStringLiteral("Saving failed"), q->lastError().text());
      }
      return *q;
    };
    plans.resize(tables_.size());
    // First what each new row holds, then the rows: read in one pass, the
    // objects' values come in at memory speed rather than between inserts.
    // What is bound is also what the row holds once committed: a value per
    // column of the table (none for columns not written).
    std::vector<std::vector<QVariant>> written(inserts.size());
    // Per new row its table's plan and its number: the second pass
    // touches no object.
    std::vector<std::pair<const InsertPlan*, qint64>> rows(inserts.size());
    std::vector<StoredLink> stored;
    for (size_t k = 0; k < inserts.size(); ++k) {
      BusinessObject* o = inserts[k];
      const TableMap& t = *tableOf(o->classInfo());
      InsertPlan& plan = plans[t.cls->index];
      if (!plan.query) prepareInsert(t, plan);
      rows[k] = {&plan, newIds.value(o)};
      std::vector<QVariant>& w = written[k];
      w.reserve(t.columns.size());
      for (const int i : plan.columns) {
        const MemberInfo& m = *t.columns[i];
        w.resize(size_t(i));
        if (m.isRole()) {
          BusinessObject* target = o->single(m.index);
          qint64 number = 0;
          if (target && !target->isDeleted()) {
            number = target->isNew() ? newIds.value(target, 0) : target->id();
            if (!target->isNew() && !newIds.contains(target)) stored.push_back({o, &m, number});
          }
          w.push_back(number ? QVariant(number) : QVariant());
          continue;
        }
        // Never read: not to be read just for the length check.
        const bool check = m.valueType == ValueType::String && isMemberFetched(o, m);
        QVariant v = o->value(m.index);
        if (check) checkLength(o, m, v);
        w.push_back(std::move(v));
      }
      w.resize(t.columns.size());
      if (!plan.absentTexts.empty()) checkLengths(o, &plan.absentTexts);
    }
    checkTargetsExist(std::move(stored), changes, newIds);
    // The rows of a table go several to a statement: Qt and the database
    // pay a fixed cost per statement run, which a row at a time pays per row.
    auto bindRow = [&](QSqlQuery& q, const InsertPlan& plan, int base, size_t k) {
      q.bindValue(valueName(base), rows[k].second);
      q.bindValue(valueName(base + 1), plan.type);
      const std::vector<QVariant>& w = written[k];
      for (size_t j = 0; j < plan.columns.size(); ++j) {
        const QVariant& v = w[size_t(plan.columns[j])];
        const MemberInfo& m = *plan.table->columns[plan.columns[j]];
        const QString& name = valueName(base + 2 + int(j));
        if (m.isRole())
          q.bindValue(name, v.isValid() ? v : plan.unset[j]);
        else
          bindAttribute(q, name, v, m, plan.unset[j]);
      }
    };
    std::vector<std::vector<size_t>> byPlan(plans.size());
    std::vector<size_t> order;  // the plans in the order their first rows come
    for (size_t k = 0; k < inserts.size(); ++k) {
      std::vector<size_t>& list = byPlan[rows[k].first->table->cls->index];
      if (list.empty()) order.push_back(rows[k].first->table->cls->index);
      list.push_back(k);
    }
    for (const size_t p : order) {
      InsertPlan& plan = plans[p];
      const std::vector<size_t>& list = byPlan[p];
      const int width = int(plan.columns.size()) + 2;
      for (size_t from = 0; from < list.size();) {
        const bool many = list.size() - from >= size_t(plan.rowsPerBatch) && plan.rowsPerBatch > 1;
        const int n = many ? plan.rowsPerBatch : 1;
        if (many && !plan.batch) prepareBatch(plan);
        QSqlQuery& q = many ? *plan.batch : *plan.query;
        QSqlQuery& r = registerFor(n);
        for (int i = 0; i < n; ++i) {
          bindRow(q, plan, i * width, list[from + size_t(i)]);
          r.bindValue(valueName(2 * i), rows[list[from + size_t(i)]].second);
          r.bindValue(valueName(2 * i + 1), plan.type);
        }
        if (!q.exec())
          fail(QStringLiteral("Saving a new %1 failed").arg(plan.table->cls->name), q.lastError().text());
        if (!r.exec())
          fail(QStringLiteral("Registering a new %1 failed").arg(plan.table->cls->name),
               r.lastError().text());
        from += size_t(n);
      }
    }
    // One prepared statement per table and set of changed columns.
    std::map<std::pair<const TableMap*, std::vector<int>>, QSqlQuery*> updatesBySet;
    const Change* last = nullptr;
    QSqlQuery* lastQuery = nullptr;
    for (const Change& c : changes) {
      const TableMap* t = c.table;
      QSqlQuery*& q =
          last && last->table == t && last->columns == c.columns ? lastQuery : updatesBySet[{t, c.columns}];
      if (!q) {
        QStringList sets;
        for (size_t j = 0; j < c.columns.size(); ++j)
          sets << t->columns[c.columns[j]]->column.toUpper() + u'=' + valueName(int(j) + 1);
        owned.push_back(std::make_unique<QSqlQuery>(db_));
        q = owned.back().get();
        if (!q->prepare(QStringLiteral("UPDATE %1 SET %2 WHERE BOLD_ID=%3")
                            .arg(t->table, sets.join(u','), valueName(0))))
          fail(QStringLiteral("Saving %1 %2 failed").arg(t->cls->name).arg(c.object->id()),
               q->lastError().text());
      }
      // Attributes as the change holds them, read when it was made up.
      for (size_t j = 0; j < c.columns.size(); ++j) {
        const MemberInfo& m = *t->columns[c.columns[j]];
        if (m.isRole())
          q->bindValue(valueName(int(j) + 1), columnValue(c.object, m, newIds));
        else
          bindAttribute(*q, valueName(int(j) + 1), c.memory[j], m, m.nullable ? nullOf(m) : defaultValue(m));
      }
      q->bindValue(valueName(0), c.object->id());
      if (!q->exec())
        fail(QStringLiteral("Saving %1 %2 failed").arg(t->cls->name).arg(c.object->id()),
             q->lastError().text());
      last = &c;
      lastQuery = q;
    }
    // A deletion that can still be undone brings the object back with what
    // its row held: members read on first use are read before the row goes.
    if (!deletes.empty() && (system_.undoHandler().canUndo() || system_.undoHandler().inTransaction()))
      readDelayedMembers(deletes);
    if (!deletes.empty()) owned.push_back(std::make_unique<QSqlQuery>(db_));
    for (BusinessObject* o : deletes) {
      const TableMap* t = tableOf(o->classInfo());
      QSqlQuery& q = *owned.back();
      q.prepare(QStringLiteral("DELETE FROM %1 WHERE BOLD_ID=?").arg(t->table));
      q.addBindValue(o->id());
      if (!q.exec())
        fail(QStringLiteral("Deleting %1 %2 failed").arg(t->cls->name).arg(o->id()), q.lastError().text());
      q.prepare(QStringLiteral("DELETE FROM BOLD_OBJECT WHERE BOLD_ID=?"));
      q.addBindValue(o->id());
      if (!q.exec())
        fail(QStringLiteral("Deleting %1 %2 failed").arg(t->cls->name).arg(o->id()), q.lastError().text());
    }
    if (!deletes.empty()) checkNothingPointsAt(deletes);
    save = Unsettled{inserts, updates, deletes, settled, newIds, changes, std::move(written)};
    // Statements go before the commit, so none outlives a connection opened again.
    updatesBySet.clear();
    dropStatements();
    if (!commit(cause)) {
      // The server may have committed before the connection broke. Until a
      // connection says whether it did, no save runs.
      if (dialect_.postgres && !connectionAlive()) {
        outcomeUnknown = true;
        unsettled_ = std::make_unique<Unsettled>(save);
        try {
          reopen(cause);
        } catch (const PersistError& e) {
          fail(QStringLiteral("Saving failed: the connection broke during the commit and whether it landed "
                              "is not known until the database can be reached again"),
               e.message());
        }
        const bool landed = savedAnyway(inserts, newIds, changes, deletes);
        unsettled_.reset();
        if (!landed)
          fail(QStringLiteral("Saving failed: the connection broke during the commit, which did not land"),
               cause);
      } else {
        fail(QStringLiteral("Saving failed: the commit was refused"), cause);
      }
    }
  } catch (...) {
    --inTransaction_;
    if (!outcomeUnknown) rollback();
    dropStatements();
    throw;
  }
  --inTransaction_;
  dropStatements();
  finishSave(save, false);
}

void PersistenceMapper::finishSave(Unsettled& save, bool late) {
  const auto& [inserts, updates, deletes, settled, newIds, changes, written] = save;
  for (BusinessObject* o : inserts)
    if (o->isNew()) system_.assignDatabaseId(o, newIds.value(o));
  // A late answer: what was deleted meanwhile is still to delete (a new
  // one now has its row), and a deletion undone meanwhile removed the row,
  // so the object is to insert again with its number.
  for (auto* list : {&inserts, &updates})
    for (BusinessObject* o : *list) {
      if (late && o->isDeleted())
        system_.markChanged(o);
      else
        system_.markClean(o);
    }
  for (BusinessObject* o : settled) system_.markClean(o);
  for (BusinessObject* o : deletes) {
    if (!late || o->isDeleted())
      system_.markClean(o);
    else
      system_.markToInsert(o);
  }
  // Saved now, read never: every member and link of these is in memory,
  // which holds what was written unless the answer came late.
  born_.reserve(born_.size() + qsizetype(inserts.size()));
  for (size_t k = 0; k < inserts.size(); ++k) {
    BusinessObject* o = inserts[k];
    born_.insert(o);
    kept_.remove(o);
    const TableMap& t = *tableOf(o->classInfo());
    const std::vector<QVariant>* w = k < written.size() ? &written[k] : nullptr;
    if (!late || !w || w->size() != t.columns.size()) continue;
    for (size_t i = 0; i < t.columns.size(); ++i)
      if (t.present[i]) setStored(o, t, i, (*w)[i]);
  }
  for (const Change& c : changes)
    for (size_t j = 0; j < c.columns.size(); ++j)
      setStored(c.object, *c.table, size_t(c.columns[j]), c.memory[j]);
  for (BusinessObject* o : deletes) kept_.remove(o);
  // The answer came after the objects were changed again: those changes
  // are still to save.
  if (late)
    for (auto* list : {&inserts, &updates}) {
      for (BusinessObject* o : *list) {
        const TableMap* t = tableOf(o->classInfo());
        if (o->isDeleted() || !t) continue;
        QVariant saved;
        for (size_t i = 0; i < t->columns.size(); ++i)
          if (storedValue(o, *t, i, saved) &&
              !sameColumn(memoryValue(o, *t->columns[i]), saved, *t->columns[i])) {
            system_.markChanged(o);
            break;
          }
      }
    }
  for (auto* list : {&inserts, &updates})
    for (BusinessObject* o : *list)
      if (!o->isDeleted()) o->CompleteUpdate();
}

}  // namespace bo

/*
 * Ties the classes of the model to the tables, columns and class numbers of one database.
 * buildTables lays out the table maps from the model alone, and the other steps rely on them. A
 * database is then either created or opened, in both cases inside one transaction, after which the
 * existing columns are noted and the schema counts as opened. Class numbers are read from
 * BOLD_TYPE and gaps are filled. A layout taken from an opened schema spares another one of the
 * same model the folding probe and the reading of columns.
 */
#include "platform/objsys/persist/Schema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include "platform/objsys/persist/SqliteFolding.h"

namespace bo::mapping {

namespace {

// A class without a super gets no table, even when the model names one for it.
bool hasTable(const ClassInfo& c) { return !c.abstract && !c.transient && c.super && !c.table.isEmpty(); }

}  // namespace

void Schema::buildTables() {
  const auto& classes = s_.system.model().classes();
  s_.tables.assign(classes.size(), TableMap());
  s_.typeByClass.assign(classes.size(), -1);
  for (const ClassInfo* c : classes) {
    // Tables are indexed by class index, so a class without a table keeps its empty entry, which
    // later loops recognise by the missing cls.
    if (!hasTable(*c)) continue;
    TableMap& t = s_.tables[c->index];
    t.cls = c;
    t.table = c->table.toUpper();
    for (const MemberInfo* m : c->members) {
      if (m->storage != Storage::Stored || m->column.isEmpty()) continue;
      if (m->kind == MemberKind::MultiRole) continue;
      t.columns.push_back(m);
    }
    t.present.assign(t.columns.size(), true);
    // Leads from a member's index to its column position, or -1 without a column. If members 0 and
    // 2 are stored and 1 is a MultiRole, columns holds members 0 and 2, and columnOf becomes 0,
    // -1, 1.
    t.columnOf.assign(size_t(c->memberCount()), -1);
    for (size_t i = 0; i < t.columns.size(); ++i) t.columnOf[size_t(t.columns[i]->index)] = int(i);
  }
  s_.extentLoaded.assign(classes.size(), false);
}

QString Schema::sqlType(const MemberInfo& m) const {
  if (m.isRole()) return sqlColumnType(ValueType::Integer, s_.dialect.postgres, 0);
  return sqlColumnType(m.valueType, s_.dialect.postgres,
                       m.length > 0 ? m.length : s_.system.model().defaultStringLength());
}

void Schema::probeDialect() {
  if (s_.dialect.sqlite) foldCaseAsProgram(s_.db);
  // Whether the server folds Cyrillic case as QString does decides which
  // case-insensitive conditions may run in the database.
  const QString sample = QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщъыьэюя");
  QSqlQuery q(s_.db);
  bool upper = q.prepare(QStringLiteral("SELECT UPPER(?)")) && (q.addBindValue(sample), q.exec()) &&
               q.next() && q.value(0).toString() == sample.toUpper();
  q.finish();
  // SQLite's LIKE folds Latin letters only: both sides go through the
  // UPPER registered above, as the conditions are written there.
  const QString like = s_.dialect.postgres
                           ? QStringLiteral("SELECT CASE WHEN ? ILIKE ? ESCAPE '' THEN 1 ELSE 0 END")
                           : QStringLiteral("SELECT CASE WHEN UPPER(?) LIKE UPPER(?) THEN 1 ELSE 0 END");
  bool folds = q.prepare(like) && (q.addBindValue(sample), q.addBindValue(sample.toUpper()), q.exec()) &&
               q.next() && q.value(0).toInt() == 1;
  q.finish();
  // Both have to match the program: a server whose UPPER agrees but whose LIKE does not counts as
  // not folding.
  s_.dialect.foldsCyrillic = upper && folds;
}

void Schema::readColumns() {
  // Members the database lacks (an older structure) read as null and are
  // never written.
  for (TableMap& t : s_.tables) {
    if (!t.cls) continue;
    const QSqlRecord rec = s_.db.record(t.table);
    // An empty record means that no table was found under this name, not that its columns are
    // missing, so present stays true and found tells the two apart.
    for (size_t i = 0; i < t.columns.size(); ++i)
      t.present[i] = rec.isEmpty() || rec.indexOf(t.columns[i]->column) >= 0;
    t.found = !rec.isEmpty();
    if (rec.isEmpty()) {
      // PostgreSQL folds unquoted names to lower case.
      const QSqlRecord low = s_.db.record(t.table.toLower());
      for (size_t i = 0; i < t.columns.size(); ++i)
        t.present[i] = low.isEmpty() || low.indexOf(t.columns[i]->column.toLower()) >= 0;
      t.found = !low.isEmpty();
    }
  }
}

void Schema::readTypes(bool writeMissing) {
  const ModelInfo& model = s_.system.model();
  s_.classByType.clear();
  std::fill(s_.typeByClass.begin(), s_.typeByClass.end(), -1);
  QSet<int> used;
  {
    QSqlQuery q(s_.db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT BOLD_TYPE, CLASSNAME FROM BOLD_TYPE ORDER BY BOLD_TYPE")))
      failStatement(s_.dialect, QStringLiteral("Reading the class numbers failed"), q.lastError());
    while (q.next()) {
      const int n = q.value(0).toInt();
      // Numbers of names the model does not know count as used too, so no class is newly given a
      // number that existing rows may carry.
      used.insert(n);
      // Class names match without regard to case ("ARTICLE" is Article);
      // association rows share their link class's number and map nothing.
      const ClassInfo* c = model.findClass(q.value(1).toString().trimmed());
      if (!c) continue;
      // Rows of every number recorded for a class are its objects; new
      // objects take the first number.
      if (!s_.classByType.contains(n)) s_.classByType.insert(n, c);
      // Rows come by rising number: with 3 and 7 both recorded for Article, classByType leads from
      // both to Article, and typeByClass keeps 3.
      if (s_.typeByClass[c->index] < 0) s_.typeByClass[c->index] = n;
    }
  }
  // Gaps are numbered in memory even when nothing may be written; writeMissing decides only
  // whether they are recorded.
  QList<std::pair<int, QString>> added = numberMissing(used);
  if (writeMissing && !added.isEmpty()) writeTypes(std::move(added));
}

QList<std::pair<int, QString>> Schema::numberMissing(QSet<int>& used) {
  // The model's fixed number when free, else the lowest free one.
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
  const auto number = [&](const ClassInfo* c, int fixed) {
    s_.typeByClass[c->index] = take(fixed);
    s_.classByType.insert(s_.typeByClass[c->index], c);
    added.append({s_.typeByClass[c->index], c->name});
  };
  const auto& classes = s_.system.model().classes();
  // Fixed numbers go first, so that the search for a free one does not take a number the model
  // fixed for a later class. With 1 and 2 used, A without a number and B fixed at 3, B gets 3 and
  // A then gets 4; in a single pass A would have taken 3.
  for (const ClassInfo* c : classes)
    if (s_.typeByClass[c->index] < 0 && c->typeNumber > 0 && !used.contains(c->typeNumber) && !c->transient)
      number(c, c->typeNumber);
  // Of two classes fixed at the same number, the first keeps it and the second is numbered here.
  // Abstract classes get numbers too, though they have no table.
  for (const ClassInfo* c : classes)
    if (s_.typeByClass[c->index] < 0 && !c->transient) number(c, -1);
  return added;
}

void Schema::writeTypes(QList<std::pair<int, QString>> added) {
  // An association with a link class is recorded under the link class's number.
  QList<std::pair<int, QString>> associations;
  for (const AssociationInfo* a : s_.system.model().associations())
    if (a->linkClass && a->storage == Storage::Stored)
      for (const auto& [n, name] : added)
        if (name == a->linkClass->name) associations.append({n, a->name});
  // Joined only now, because appending to added inside the loop over it would invalidate that
  // loop. A link class numbered 5 thus has a second row with 5 and the association's name.
  added += associations;
  QSqlQuery q(s_.db);
  if (!q.prepare(QStringLiteral("INSERT INTO BOLD_TYPE (BOLD_TYPE, CLASSNAME) VALUES (?, ?)")))
    fail(QStringLiteral("Recording class numbers failed"), q.lastError());
  for (const auto& [n, name] : added) {
    q.bindValue(0, n);
    q.bindValue(1, name);
    if (!q.exec())
      failStatement(s_.dialect, QStringLiteral("Recording class number %1 of %2 failed").arg(n).arg(name),
                    q.lastError());
  }
}

void Schema::create() {
  // Probed outside the transaction: on PostgreSQL a failing probe inside it would abort the
  // statements that follow.
  probeDialect();
  inOneTransaction(
      QStringLiteral("Creating the tables failed"), QStringLiteral("Creating the tables failed"), [&] {
        c_.exec(QStringLiteral(
            "CREATE TABLE BOLD_OBJECT (BOLD_ID INTEGER NOT NULL PRIMARY KEY, BOLD_TYPE SMALLINT NOT NULL)"));
        c_.exec(QStringLiteral(
            "CREATE TABLE BOLD_TYPE (BOLD_TYPE SMALLINT NOT NULL, CLASSNAME VARCHAR(255) NOT NULL)"));
        c_.exec(QStringLiteral("CREATE TABLE BOLD_ID (BOLD_ID INTEGER NOT NULL)"));
        c_.exec(QStringLiteral("INSERT INTO BOLD_ID (BOLD_ID) VALUES (1)"));
        c_.exec(QStringLiteral("CREATE TABLE BOLD_TABLES (TABLENAME VARCHAR(255) NOT NULL)"));
        for (const ClassInfo* c : s_.system.model().classes())
          if (const TableMap* t = s_.tableOf(*c)) createTable(*t);
        // BOLD_TYPE is still empty here, so every class that is not transient gets a number and a
        // row.
        readTypes(true);
      });
}

void Schema::inOneTransaction(const QString& beginWhat, const QString& commitWhat,
                              const std::function<void()>& body, const PersistenceMapper::Layout* known) {
  if (!s_.db.transaction()) fail(beginWhat, s_.db.lastError());
  try {
    body();
    if (!s_.db.commit()) fail(commitWhat, s_.db.lastError());
  } catch (...) {
    // Reached when the commit fails as well as when body raises.
    s_.db.rollback();
    throw;
  }
  if (known)
    takeColumns(*known);
  else
    readColumns();
  // Set last, so an exception on the way leaves it as it was.
  s_.opened = true;
}

// A link column CUSTOMER of table ORDERS gets the index ORDERS_CUSTOMER.
void Schema::createTable(const TableMap& t) {
  QStringList cols{QStringLiteral("BOLD_ID INTEGER NOT NULL PRIMARY KEY"),
                   QStringLiteral("BOLD_TYPE SMALLINT NOT NULL")};
  for (const MemberInfo* m : t.columns) cols << m->column.toUpper() + u' ' + sqlType(*m);
  c_.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(t.table, cols.join(QStringLiteral(", "))));
  // Link columns are searched by owner (reverse lists, batch fetch).
  for (const MemberInfo* m : t.columns)
    if (m->isRole())
      c_.exec(QStringLiteral("CREATE INDEX %1_%2 ON %1 (%2)").arg(t.table, m->column.toUpper()));
  QSqlQuery tables(s_.db);
  tables.prepare(QStringLiteral("INSERT INTO BOLD_TABLES (TABLENAME) VALUES (?)"));
  tables.bindValue(0, t.cls->name);
  if (!tables.exec()) fail(QStringLiteral("Recording table %1 failed").arg(t.table), tables.lastError());
}

void Schema::open(bool recordMissingTypes, const PersistenceMapper::Layout* known) {
  // takeColumns copies by position, so the layout must come from the very same model object and
  // cover as many tables.
  if (known && (known->model != &s_.system.model() || known->present.size() != s_.tables.size()))
    fail(QStringLiteral("The layout given is not one of this model"), QString());
  c_.ensure();
  if (!known) {
    probeDialect();
  } else {
    // The folding functions belong to the connection, so they are registered even when the layout
    // already holds the probe's answer.
    if (s_.dialect.sqlite) foldCaseAsProgram(s_.db);
    s_.dialect.foldsCyrillic = known->dialect.foldsCyrillic;
  }
  inOneTransaction(
      QStringLiteral("Reading the class numbers failed"), QStringLiteral("Recording class numbers failed"),
      [&] {
        // A lock another session holds would keep the opening waiting for
        // ever: it gives up after as long as a save does.
        if (QSqlQuery q(s_.db);
            s_.dialect.postgres &&
            !q.exec(QStringLiteral("SET LOCAL lock_timeout = %1").arg(PersistenceMapper::kLockWaitMs)))
          fail(QStringLiteral("Reading the class numbers failed"), q.lastError());
        // Runs before the class numbers are read, so a missing right to write shows up even when
        // no number has to be recorded.
        if (recordMissingTypes) probeWritable();
        readTypes(recordMissingTypes);
      },
      known);
}

PersistenceMapper::Layout Schema::layout() const {
  PersistenceMapper::Layout l;
  if (!s_.opened) return l;
  l.model = &s_.system.model();
  l.dialect = s_.dialect;
  // Classes without a table are included, which keeps positions equal to class indexes for
  // takeColumns.
  for (const TableMap& t : s_.tables) {
    l.present.push_back(t.present);
    l.found.push_back(t.found);
  }
  return l;
}

void Schema::takeColumns(const PersistenceMapper::Layout& known) {
  for (size_t i = 0; i < s_.tables.size(); ++i) {
    s_.tables[i].present = known.present[i];
    s_.tables[i].found = known.found[i];
  }
}

void Schema::requireColumns() const {
  for (const TableMap& t : s_.tables) {
    if (!t.cls) continue;
    // Checked before the columns, because present is all true for a table that was not found.
    if (!t.found)
      fail(QStringLiteral("The database has no table %1 (class %2)").arg(t.table, t.cls->name), QString());
    for (size_t i = 0; i < t.columns.size(); ++i)
      if (!t.present[i])
        fail(QStringLiteral("Table %1 has no column %2 (%3.%4)")
                 .arg(t.table, t.columns[i]->column.toUpper(), t.cls->name, t.columns[i]->name),
             QString());
  }
}

void Schema::probeWritable() {
  // A write that touches nothing still needs the right to write. On SQLite
  // it must not wait for another program's save: busy means writable.
  QSqlQuery q(s_.db);
  // Stays -1 when the timeout could not be read, and then nothing is restored.
  int wait = -1;
  if (s_.dialect.sqlite && q.exec(QStringLiteral("PRAGMA busy_timeout")) && q.next()) {
    wait = q.value(0).toInt();
    q.exec(QStringLiteral("PRAGMA busy_timeout = 0"));
  }
  const bool written = q.exec(QStringLiteral("UPDATE BOLD_ID SET BOLD_ID = BOLD_ID WHERE 1 = 0"));
  const QSqlError error = q.lastError();
  // Restored before the paths below return or raise, or later saves on this connection would no
  // longer wait for a lock.
  if (wait >= 0) QSqlQuery(s_.db).exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(wait));
  if (written) return;
  const QString cause = error.text();
  const QString code = error.nativeErrorCode();
  const bool readOnly = s_.dialect.sqlite
                            ? code == QLatin1String("8") || cause.contains(QLatin1String("readonly"))
                            : code == QLatin1String("42501") || code == QLatin1String("25006");
  if (!readOnly && s_.dialect.sqlite) return;  // locked by a writer: saves wait or say so
  // On PostgreSQL other failures end here, such as running into the lock timeout that open has
  // set.
  if (!readOnly) failStatement(s_.dialect, QStringLiteral("The catalogue cannot be written now"), error);
  if (s_.dialect.sqlite)
    fail(QStringLiteral("The catalogue file %1 cannot be written (it is read-only or its folder is)")
             .arg(s_.db.databaseName()),
         cause);
  QString role = s_.db.userName();
  if (QSqlQuery who(s_.db); who.exec(QStringLiteral("SELECT current_user")) && who.next())
    role = who.value(0).toString();
  fail(QStringLiteral("The database role %1 may not write the catalogue").arg(role), cause);
}

}  // namespace bo::mapping

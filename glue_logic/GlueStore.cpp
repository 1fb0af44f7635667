/*
 * Reads and writes a material catalogue over one database connection, hands out plain structs and
 * reports SQL failures as GlueError. Pair lookups share the SQL text of pairGlueRows, property
 * lookups that of kJointSelect. A public write opens a Write, changes its rows under numbers from
 * takeId where it adds some, and calls commit last; leaving earlier undoes the work. Write counts
 * its depth in writes_, so a writing method can call another and both still end in one
 * transaction.
 */
#include "glue_logic/GlueStore.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <QVariant>

namespace glue {
namespace {

// Takes the driver's message from the failed query; being noreturn, it can end a branch in run and
// in Write.
[[noreturn]] void fail(const QSqlQuery& q) {
  throw GlueError(QStringLiteral("Ошибка базы данных каталога: %1").arg(q.lastError().text().trimmed()));
}

// Values are bound by position, so they must stand in the order of the question marks. The query
// comes back executed but before its first row: a reader calls next() before value().
QSqlQuery run(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {}) {
  QSqlQuery q(db);
  // Has to be set before exec to count. The driver need not keep rows already passed, and callers
  // can step forward only.
  q.setForwardOnly(true);
  if (!q.prepare(sql)) fail(q);
  for (const QVariant& v : values) q.addBindValue(v);
  if (!q.exec()) fail(q);
  return q;
}

// The reading half of the link rule: NULL becomes -1, or `none` where the caller needs another
// value, as jointValueOf does with 0.
qint64 idOr(const QVariant& v, qint64 none = -1) { return v.isNull() ? none : v.toLongLong(); }

// No link (-1) is stored as NULL, as Materials stores it.
QVariant linkOf(qint64 id) { return id < 0 ? QVariant(QMetaType::fromType<qint64>()) : QVariant(id); }

// Columns are read by position, so the statement must select number, name, parent and group flag
// in this order. A NULL parent becomes -1, a root.
std::vector<TreeRow> treeOf(const QSqlDatabase& db, const QString& sql) {
  QSqlQuery q = run(db, sql);
  std::vector<TreeRow> rows;
  while (q.next())
    rows.push_back(
        {q.value(0).toLongLong(), q.value(1).toString(), idOr(q.value(2)), q.value(3).toInt() == 1});
  return rows;
}

// The glue rows of the assemblies that join a with b: the last member row of
// an assembly whose earlier rows are a and b (both a, with SVALUE 1, for a
// pair of one object with itself). Binds a, b, a, b.
QString pairGlueRows(qint64 a, qint64 b) {
  // The text starts at FROM so that gluesOf and glueRows can put their own select list before it
  // and more conditions behind it, using the alias g. Take member rows 11, 12 and 13 of one
  // assembly with REFPHO 5, 7 and 9: row 13 is the last, 5 and 7 stand before it and no third
  // object does, so the pair (5, 7) or (7, 5) finds glue 9. The pair (5, 9) finds nothing, since 9
  // is not among the earlier rows.
  QString sql = QStringLiteral(
      "FROM ASSEMBLYMEMBER g "
      "WHERE g.BOLD_ID = (SELECT MAX(x.BOLD_ID) FROM ASSEMBLYMEMBER x WHERE x.ASSEMBLY = g.ASSEMBLY) "
      "AND EXISTS (SELECT 1 FROM ASSEMBLYMEMBER p "
      "WHERE p.ASSEMBLY = g.ASSEMBLY AND p.BOLD_ID < g.BOLD_ID AND p.REFPHO = ?) "
      "AND EXISTS (SELECT 1 FROM ASSEMBLYMEMBER p "
      "WHERE p.ASSEMBLY = g.ASSEMBLY AND p.BOLD_ID < g.BOLD_ID AND p.REFPHO = ?) "
      "AND NOT EXISTS (SELECT 1 FROM ASSEMBLYMEMBER p "
      "WHERE p.ASSEMBLY = g.ASSEMBLY AND p.BOLD_ID < g.BOLD_ID AND p.REFPHO <> ? AND p.REFPHO <> ?)");
  // With a equal to b one earlier row meets both EXISTS tests, so they no longer prove two
  // members; the SVALUE that writeAssembly stores for such a pair settles it.
  if (a == b) sql += QStringLiteral(" AND g.SVALUE = 1");
  return sql;
}

// The first two values serve the EXISTS tests, the last two the NOT EXISTS test. Values for
// conditions added behind pairGlueRows must follow these four.
QVariantList pairValues(qint64 a, qint64 b) { return {a, b, a, b}; }

const char* const kCatalogueTables[] = {"BOLD_ID",        "BOLD_TYPE",  "BOLD_OBJECT", "MATERIAL",
                                        "MATERIALGROUP",  "GOST_MAT",   "EXTAPP",      "ASSEMBLY",
                                        "ASSEMBLYMEMBER", "PROPERTIES", "PROPVALUE"};

}  // namespace

// The open write: the outermost one begins and commits the transaction, an
// exception rolls it back. SQLite takes the write lock at once, so two
// writers wait for each other instead of failing halfway.
class GlueStore::Write {
 public:
  explicit Write(GlueStore& s) : s_(s) {
    // An inner Write joins the transaction already open and just raises the depth.
    if (s_.writes_++ > 0) return;
    if (s_.sqlite_) {
      // A refused BEGIN (the file locked too long) opens nothing: the next
      // write must begin its own transaction.
      QSqlQuery q(s_.db_);
      if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        // A constructor that throws gets no destructor call, so the depth is put back by hand.
        --s_.writes_;
        fail(q);
      }
    } else if (!s_.db_.transaction()) {
      --s_.writes_;
      throw GlueError(
          QStringLiteral("Ошибка базы данных каталога: %1").arg(s_.db_.lastError().text().trimmed()));
    }
  }
  ~Write() {
    // The depth drops first, so an inner Write leaves here without a rollback. An inner failure
    // therefore undoes the work only when its exception also leaves the outermost Write.
    if (--s_.writes_ > 0 || done_) return;
    if (s_.sqlite_) {
      QSqlQuery q(s_.db_);
      // The result is not looked at: this may run while an exception is under way, and a throw
      // from here would end the program.
      q.exec(QStringLiteral("ROLLBACK"));
    } else {
      s_.db_.rollback();
    }
  }
  void commit() {
    // An inner commit does nothing, so the numbers that writeAssembly draws through takeId become
    // lasting together with the assembly itself.
    if (s_.writes_ > 1) return;
    // Done only once COMMIT went through: a refused one (a reader holding
    // the file) leaves the transaction open, and the destructor rolls it back.
    if (s_.sqlite_) {
      run(s_.db_, QStringLiteral("COMMIT"));
    } else if (!s_.db_.commit()) {
      throw GlueError(
          QStringLiteral("Ошибка базы данных каталога: %1").arg(s_.db_.lastError().text().trimmed()));
    }
    done_ = true;
  }
  Write(const Write&) = delete;
  Write& operator=(const Write&) = delete;

 private:
  GlueStore& s_;
  bool done_ = false;
};

// The driver name decides how Write works: explicit BEGIN IMMEDIATE, COMMIT and ROLLBACK for
// SQLite, Qt's own transaction calls for other drivers.
GlueStore::GlueStore(QSqlDatabase db) : db_(db), sqlite_(db.driverName() == QLatin1String("QSQLITE")) {
  if (!db_.isOpen()) throw GlueError(QStringLiteral("База данных каталога не открыта"));
  const QStringList tables = db_.tables();
  for (const char* t : kCatalogueTables) {
    const QString name = QString::fromLatin1(t);
    // Databases report table names in different letter case, so case is ignored.
    if (!tables.contains(name, Qt::CaseInsensitive))
      throw GlueError(QStringLiteral("База данных \"%1\" не является каталогом материалов: нет таблицы %2")
                          .arg(db_.databaseName(), name));
  }
}

// Numbers are kept after the first read, since every new row needs its class's number; the map is
// mutable because this method is const. A class that is not found is not remembered and is asked
// for again next time.
int GlueStore::typeNumber(const QString& className) const {
  const auto known = types_.constFind(className);
  if (known != types_.constEnd()) return *known;
  QSqlQuery q = run(db_, QStringLiteral("SELECT BOLD_TYPE FROM BOLD_TYPE WHERE CLASSNAME = ?"), {className});
  if (!q.next()) throw GlueError(QStringLiteral("В каталоге нет номера типа класса %1").arg(className));
  const int number = q.value(0).toInt();
  types_.insert(className, number);
  return number;
}

// The counter holds the next free number: with 500 in the table the update makes it 501, the
// select reads 501 and 500 is handed out. Updating before reading takes the lock first, so a
// second writer waits instead of reading the same number.
qint64 GlueStore::takeId() {
  Write w(*this);
  QSqlQuery up = run(db_, QStringLiteral("UPDATE BOLD_ID SET BOLD_ID = BOLD_ID + 1"));
  // With no row there is nothing to count with, and with several there would be no single counter,
  // so anything but one changed row is refused.
  if (up.numRowsAffected() != 1)
    throw GlueError(QStringLiteral("Счётчик идентификаторов каталога (таблица BOLD_ID) пуст"));
  QSqlQuery q = run(db_, QStringLiteral("SELECT BOLD_ID FROM BOLD_ID"));
  if (!q.next()) throw GlueError(QStringLiteral("Счётчик идентификаторов каталога (таблица BOLD_ID) пуст"));
  const qint64 id = q.value(0).toLongLong() - 1;
  // Closes the select, so that no open statement is left when the transaction commits.
  q.finish();
  w.commit();
  return id;
}

// Id128 gives the hex digits without braces or dashes, so the result is 33 characters long.
QString GlueStore::newObjectId() {
  return QStringLiteral("V") + QUuid::createUuid().toString(QUuid::Id128).toUpper();
}

// The flag is a constant of each half of the union, so it tells which table a row came from, and a
// group without children still counts as a group.
std::vector<TreeRow> GlueStore::treeRows() const {
  return treeOf(db_, QStringLiteral("SELECT BOLD_ID, NAME, PARTOF, 1 AS ISGROUP FROM MATERIALGROUP "
                                    "UNION ALL SELECT BOLD_ID, NAME, PARTOF, 0 AS ISGROUP FROM MATERIAL"));
}

// A root's NULL parent and a number that is no group give the same answer, so a walk upwards can
// end on one test.
qint64 GlueStore::parentGroup(qint64 id) const {
  QSqlQuery q = run(db_, QStringLiteral("SELECT PARTOF FROM MATERIALGROUP WHERE BOLD_ID = ?"), {id});
  return q.next() ? idOr(q.value(0)) : -1;
}

// The two extra values serve the outer conditions, which keep a and b themselves out of the
// result. DENIED is not tested here, so denied glues come back too and assignmentOf has to tell
// them apart. A glue that two assemblies give the pair appears twice, and description stays empty
// because it is not selected.
std::vector<Material> GlueStore::gluesOf(qint64 a, qint64 b) const {
  QVariantList values = pairValues(a, b);
  values << a << b;
  QSqlQuery q = run(db_,
                    QStringLiteral("SELECT m.BOLD_ID, m.NAME, m.STATUS, m.GOST_MAT FROM MATERIAL m, "
                                   "(SELECT g.ASSEMBLY, g.REFPHO %1) s "
                                   "WHERE m.BOLD_ID = s.REFPHO AND m.BOLD_ID <> ? AND m.BOLD_ID <> ? "
                                   "ORDER BY s.ASSEMBLY")
                        .arg(pairGlueRows(a, b)),
                    values);
  std::vector<Material> out;
  while (q.next()) {
    Material m;
    m.id = q.value(0).toLongLong();
    m.name = q.value(1).toString();
    m.status = q.value(2).toInt();
    m.gostMat = idOr(q.value(3));
    out.push_back(m);
  }
  return out;
}

// The ascending order matters to the callers: assignmentOf takes the front row and ownAssembly the
// back one.
std::vector<std::pair<qint64, bool>> GlueStore::glueRows(qint64 a, qint64 b, qint64 g) const {
  QVariantList values = pairValues(a, b);
  values << g;
  QSqlQuery q = run(db_,
                    QStringLiteral("SELECT g.ASSEMBLY, g.DENIED %1 AND g.REFPHO = ? ORDER BY g.ASSEMBLY")
                        .arg(pairGlueRows(a, b)),
                    values);
  std::vector<std::pair<qint64, bool>> rows;
  while (q.next()) rows.emplace_back(q.value(0).toLongLong(), q.value(1).toInt() == 1);
  return rows;
}

std::optional<Assignment> GlueStore::assignmentOf(qint64 a, qint64 b, qint64 g) const {
  const auto rows = glueRows(a, b, g);
  if (rows.empty()) return std::nullopt;
  return Assignment{rows.front().first, rows.front().second};
}

std::optional<qint64> GlueStore::ownAssembly(qint64 a, qint64 b, qint64 g) const {
  const auto rows = glueRows(a, b, g);
  if (rows.empty()) return std::nullopt;
  return rows.back().first;
}

QString GlueStore::documentName(qint64 gostMat) const {
  QSqlQuery q = run(db_, QStringLiteral("SELECT NAME FROM GOST_MAT WHERE BOLD_ID = ?"), {gostMat});
  return q.next() ? q.value(0).toString() : QString();
}

// Looks in MATERIAL alone, so the number of a group gives nullopt just as an unknown one does.
std::optional<Material> GlueStore::material(qint64 id) const {
  QSqlQuery q =
      run(db_, QStringLiteral("SELECT NAME, DESCRIPTION, STATUS, GOST_MAT FROM MATERIAL WHERE BOLD_ID = ?"),
          {id});
  if (!q.next()) return std::nullopt;
  Material m;
  m.id = id;
  m.name = q.value(0).toString();
  m.description = q.value(1).toString();
  m.status = q.value(2).toInt();
  m.gostMat = idOr(q.value(3));
  return m;
}

QString GlueStore::objectIdOf(qint64 material) const {
  QSqlQuery q = run(db_, QStringLiteral("SELECT OBJECTID FROM MATERIAL WHERE BOLD_ID = ?"), {material});
  return q.next() ? q.value(0).toString() : QString();
}

// The union lets a member be a material or a group. Each member row gives a name, so an assembly
// of one object with itself lists that name twice.
QStringList GlueStore::memberNames(qint64 assembly, qint64 glue) const {
  QSqlQuery q = run(db_,
                    QStringLiteral("SELECT o.NAME FROM ASSEMBLYMEMBER p, "
                                   "(SELECT BOLD_ID, NAME FROM MATERIAL UNION ALL "
                                   "SELECT BOLD_ID, NAME FROM MATERIALGROUP) o "
                                   "WHERE p.ASSEMBLY = ? AND p.REFPHO <> ? AND o.BOLD_ID = p.REFPHO "
                                   "ORDER BY p.BOLD_ID"),
                    {assembly, glue});
  QStringList names;
  while (q.next()) names << q.value(0).toString();
  return names;
}

// Assemblies, members, properties, values and the ExtApp object each need this row besides their
// own. It belongs in the same Write as the row it registers.
void GlueStore::registerObject(qint64 id, const QString& className) {
  run(db_, QStringLiteral("INSERT INTO BOLD_OBJECT (BOLD_ID, BOLD_TYPE) VALUES (?, ?)"),
      {id, typeNumber(className)});
}

// The catalogue's external-application object; the first assignment makes
// it, since nothing else does. The counter's row lock (taken first) keeps
// two writers from both making one.
qint64 GlueStore::externalApplication() {
  // MIN over an empty table still answers one row, holding NULL, which idOr turns into -1.
  const auto find = [&]() -> qint64 {
    QSqlQuery q = run(db_, QStringLiteral("SELECT MIN(BOLD_ID) FROM EXTAPP"));
    return q.next() ? idOr(q.value(0)) : -1;
  };
  if (const qint64 found = find(); found >= 0) return found;
  const qint64 id = takeId();
  // The second look finds an object that another writer made while this one waited for the
  // counter; the number just taken then stays unused. It needs the Write held by writeAssembly,
  // since otherwise takeId would commit by itself and give up the lock before this look.
  if (const qint64 found = find(); found >= 0) return found;
  run(db_,
      QStringLiteral(
          "INSERT INTO EXTAPP (BOLD_ID, BOLD_TYPE, OBJECTID, VERSIONID, NAME) VALUES (?, ?, ?, ?, ?)"),
      {id, typeNumber(QStringLiteral("ExtApp")), newObjectId(), QStringLiteral("1.0"),
       QStringLiteral("Quillet")});
  registerObject(id, QStringLiteral("ExtApp"));
  return id;
}

qint64 GlueStore::writeAssembly(qint64 a, qint64 b, qint64 g, bool denied) {
  Write w(*this);
  const qint64 extApp = externalApplication();
  const qint64 assembly = takeId();
  // Looked at under the write lock (the counter's row is locked by now), so
  // two editors cannot both give a pair the same glue.
  if (!denied) {
    // Returning without commit rolls back the numbers taken and an ExtApp row made just now. An
    // earlier denial does not stop an assignment, and a denial is written without this check.
    if (const std::optional<Assignment> there = assignmentOf(a, b, g); there && !there->denied) return 0;
  }
  run(db_,
      QStringLiteral(
          "INSERT INTO ASSEMBLY (BOLD_ID, BOLD_TYPE, OBJECTID, VERSIONID, EXTAPP) VALUES (?, ?, ?, ?, ?)"),
      {assembly, typeNumber(QStringLiteral("Assembly")), newObjectId(), QStringLiteral("1.0"), extApp});
  registerObject(assembly, QStringLiteral("Assembly"));
  const int same = a == b ? 1 : 0;
  // The order carries the meaning: numbers rise with each takeId, so g gets the highest and
  // pairGlueRows knows it as the glue. With the counter at 801, a gets 801, b 802 and g 803.
  for (const qint64 member : {a, b, g}) {
    const qint64 id = takeId();
    run(db_,
        QStringLiteral("INSERT INTO ASSEMBLYMEMBER (BOLD_ID, BOLD_TYPE, ASSEMBLY, REFPHO, SVALUE, DENIED) "
                       "VALUES (?, ?, ?, ?, ?, ?)"),
        {id, typeNumber(QStringLiteral("AssemblyMember")), assembly, member, same, denied ? 1 : 0});
    registerObject(id, QStringLiteral("AssemblyMember"));
  }
  w.commit();
  return assembly;
}

// Removes the properties with their values first, then the assembly, then its members, in one
// transaction. Where a register row is found through another table, it goes before that table's
// rows do.
void GlueStore::deleteAssembly(qint64 assembly) {
  Write w(*this);
  // A register row already gone is no failure: the delete only finds none.
  const auto unregister = [&](const QString& className, const QString& ids, const QVariantList& values) {
    // `ids` is SQL text, a single question mark or a subselect with one, and `values` fills it.
    // Matching the type as well as the number leaves a register row of another class alone.
    QVariantList all{typeNumber(className)};
    all << values;
    run(db_, QStringLiteral("DELETE FROM BOLD_OBJECT WHERE BOLD_TYPE = ? AND BOLD_ID IN (%1)").arg(ids), all);
  };
  std::vector<qint64> properties;
  {
    // The numbers are gathered in a block of their own, so this select is closed before rows of
    // the same table are deleted.
    QSqlQuery q =
        run(db_, QStringLiteral("SELECT BOLD_ID FROM PROPERTIES WHERE PROPHAVINGOBJECT = ? ORDER BY BOLD_ID"),
            {assembly});
    while (q.next()) properties.push_back(q.value(0).toLongLong());
  }
  for (const qint64 p : properties) {
    run(db_, QStringLiteral("DELETE FROM PROPERTIES WHERE BOLD_ID = ?"), {p});
    unregister(QStringLiteral("Properties"), QStringLiteral("?"), {p});
    // Must run before the delete from PROPVALUE: the subselect reads the numbers from those rows,
    // and afterwards it would find none and leave the register rows behind.
    unregister(QStringLiteral("PropValue"),
               QStringLiteral("SELECT BOLD_ID FROM PROPVALUE WHERE PROPERTIES = ?"), {p});
    run(db_, QStringLiteral("DELETE FROM PROPVALUE WHERE PROPERTIES = ?"), {p});
  }
  run(db_, QStringLiteral("DELETE FROM ASSEMBLY WHERE BOLD_ID = ?"), {assembly});
  unregister(QStringLiteral("Assembly"), QStringLiteral("?"), {assembly});
  unregister(QStringLiteral("AssemblyMember"),
             QStringLiteral("SELECT BOLD_ID FROM ASSEMBLYMEMBER WHERE ASSEMBLY = ?"), {assembly});
  run(db_, QStringLiteral("DELETE FROM ASSEMBLYMEMBER WHERE ASSEMBLY = ?"), {assembly});
  w.commit();
}

namespace {

// Gives one row for each property. The left join keeps a property without a value, and MIN picks
// the first value row where there are several. That test stands in ON because in WHERE it would
// drop the properties without a value. jointValueOf reads the columns by position.
const char kJointSelect[] =
    "SELECT p.BOLD_ID, p.PROPDEF, v.BOLD_ID, v.FORMATTYPE, v.BU_ORIGIN, v.BU_MIN, v.BU_MAX, v.TEXTVALUE, "
    "v.ENUMITEM, v.CONTEXT FROM PROPERTIES p LEFT JOIN PROPVALUE v ON v.PROPERTIES = p.BOLD_ID "
    "AND v.BOLD_ID = (SELECT MIN(w.BOLD_ID) FROM PROPVALUE w WHERE w.PROPERTIES = p.BOLD_ID) ";

JointValue jointValueOf(const QSqlQuery& q) {
  JointValue v;
  v.property = q.value(0).toLongLong();
  v.propDef = idOr(q.value(1));
  v.valueId = idOr(q.value(2), 0);
  // Without a value row the other columns are NULL; returning here keeps the struct's defaults,
  // such as the blank text and the -1 links.
  if (v.valueId == 0) return v;
  v.kind = q.value(3).toInt();
  v.origin = q.value(4).toDouble();
  v.min = q.value(5).toDouble();
  v.max = q.value(6).toDouble();
  v.text = q.value(7).toString();
  v.enumItem = idOr(q.value(8));
  v.context = idOr(q.value(9));
  return v;
}

}  // namespace

std::vector<JointValue> GlueStore::jointProperties(qint64 assembly) const {
  QSqlQuery q = run(
      db_,
      QString::fromLatin1(kJointSelect) + QStringLiteral("WHERE p.PROPHAVINGOBJECT = ? ORDER BY p.BOLD_ID"),
      {assembly});
  std::vector<JointValue> out;
  while (q.next()) out.push_back(jointValueOf(q));
  return out;
}

// Two kinds of absence differ: nullopt means the property is gone, valueId 0 that it exists
// without a value.
std::optional<JointValue> GlueStore::jointProperty(qint64 property) const {
  QSqlQuery q =
      run(db_, QString::fromLatin1(kJointSelect) + QStringLiteral("WHERE p.BOLD_ID = ?"), {property});
  if (!q.next()) return std::nullopt;
  return jointValueOf(q);
}

std::optional<PropDefInfo> GlueStore::propDef(qint64 id) const {
  QSqlQuery q = run(
      db_, QStringLiteral("SELECT NAME, MENTITYREFERENCE, PROPTYPE FROM PROPDEF WHERE BOLD_ID = ?"), {id});
  if (!q.next()) return std::nullopt;
  return PropDefInfo{q.value(0).toString(), idOr(q.value(1)), q.value(2).toInt()};
}

// The definition is matched too, so an item that belongs to another definition gives an empty
// text.
QString GlueStore::enumItemText(qint64 item, qint64 propDef) const {
  QSqlQuery q =
      run(db_, QStringLiteral("SELECT ITEMVALUE FROM PROPDEFENUMITEM WHERE BOLD_ID = ? AND PROPDEF = ?"),
          {item, propDef});
  return q.next() ? q.value(0).toString() : QString();
}

std::vector<std::pair<qint64, QString>> GlueStore::enumItems(qint64 propDef) const {
  QSqlQuery q =
      run(db_,
          QStringLiteral("SELECT BOLD_ID, ITEMVALUE FROM PROPDEFENUMITEM WHERE PROPDEF = ? ORDER BY BOLD_ID"),
          {propDef});
  std::vector<std::pair<qint64, QString>> out;
  while (q.next()) out.emplace_back(q.value(0).toLongLong(), q.value(1).toString());
  return out;
}

QString GlueStore::entityObjectId(qint64 reference) const {
  QSqlQuery q =
      run(db_, QStringLiteral("SELECT OBJECTID FROM MENTITYREFERENCE WHERE BOLD_ID = ?"), {reference});
  return q.next() ? q.value(0).toString() : QString();
}

QString GlueStore::contextName(qint64 context) const {
  QSqlQuery q = run(db_, QStringLiteral("SELECT NAME FROM CONTEXT WHERE BOLD_ID = ?"), {context});
  return q.next() ? q.value(0).toString() : QString();
}

// COALESCE and TRIM make a NULL name, blanks and " x " count as unnamed. Definitions of PROPTYPE 3
// are not offered. A definition whose group is left out still comes, with that group's number in
// partOf.
std::vector<TreeRow> GlueStore::definitionTree() const {
  return treeOf(db_,
                QStringLiteral("SELECT BOLD_ID, NAME, PARTOF, 1 AS ISGROUP FROM PROPDEFGROUP "
                               "WHERE COALESCE(TRIM(NAME), '') NOT IN ('', 'x') UNION ALL "
                               "SELECT BOLD_ID, NAME, PARTOF, 0 AS ISGROUP FROM PROPDEF "
                               "WHERE COALESCE(TRIM(NAME), '') NOT IN ('', 'x') AND PROPTYPE IN (0, 1, 2)"));
}

std::vector<TreeRow> GlueStore::contextTree() const {
  return treeOf(db_, QStringLiteral("SELECT BOLD_ID, NAME, PARTOF, 1 AS ISGROUP FROM CONTEXTGROUP UNION ALL "
                                    "SELECT BOLD_ID, NAME, PARTOF, 0 AS ISGROUP FROM CONTEXT"));
}

// With the counter at 900 the value gets 900 and the property 901. The property and valueId fields
// of v are not read, since both numbers are new.
qint64 GlueStore::addJointProperty(qint64 assembly, const JointValue& v) {
  Write w(*this);
  const qint64 valueId = takeId();
  const qint64 property = takeId();
  run(db_,
      QStringLiteral(
          "INSERT INTO PROPERTIES (BOLD_ID, BOLD_TYPE, PROPHAVINGOBJECT, PROPDEF) VALUES (?, ?, ?, ?)"),
      {property, typeNumber(QStringLiteral("Properties")), assembly, v.propDef});
  registerObject(property, QStringLiteral("Properties"));
  registerObject(valueId, QStringLiteral("PropValue"));
  run(db_,
      QStringLiteral("INSERT INTO PROPVALUE (BOLD_ID, BOLD_TYPE, BU_MAX, BU_MIN, BU_ORIGIN, FORMATTYPE, "
                     "TEXTVALUE, ENUMITEM, PROPERTIES, CONTEXT) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
      {valueId, typeNumber(QStringLiteral("PropValue")), v.max, v.min, v.origin, v.kind, v.text,
       linkOf(v.enumItem), property, linkOf(v.context)});
  w.commit();
  return property;
}

// Finds the row by v.property, not by valueId, and writes all the value columns, so what the new
// kind does not use is overwritten with whatever v holds. The definition in PROPERTIES stays as it
// was.
void GlueStore::updateJointValue(const JointValue& v) {
  Write w(*this);
  QSqlQuery q =
      run(db_,
          QStringLiteral("UPDATE PROPVALUE SET BU_MAX = ?, BU_MIN = ?, BU_ORIGIN = ?, FORMATTYPE = ?, "
                         "TEXTVALUE = ?, ENUMITEM = ?, CONTEXT = ? WHERE PROPERTIES = ?"),
          {v.max, v.min, v.origin, v.kind, v.text, linkOf(v.enumItem), linkOf(v.context), v.property});
  // A property another program deleted meanwhile is said, not saved to nowhere.
  if (q.numRowsAffected() < 1) throw GlueError(QStringLiteral("Свойство удалено из каталога"));
  w.commit();
}

// The register rows of the values go first, while PROPVALUE can still name them. All value rows of
// the property are covered, not just the one jointProperty shows.
void GlueStore::deleteJointProperty(qint64 property) {
  Write w(*this);
  run(db_,
      QStringLiteral("DELETE FROM BOLD_OBJECT WHERE BOLD_TYPE = ? AND BOLD_ID IN "
                     "(SELECT BOLD_ID FROM PROPVALUE WHERE PROPERTIES = ?)"),
      {typeNumber(QStringLiteral("PropValue")), property});
  run(db_, QStringLiteral("DELETE FROM PROPVALUE WHERE PROPERTIES = ?"), {property});
  run(db_, QStringLiteral("DELETE FROM PROPERTIES WHERE BOLD_ID = ?"), {property});
  run(db_, QStringLiteral("DELETE FROM BOLD_OBJECT WHERE BOLD_TYPE = ? AND BOLD_ID = ?"),
      {typeNumber(QStringLiteral("Properties")), property});
  w.commit();
}

// The caller gives numbers, not values: each value is copied inside the database as it stands at
// the moment of pasting. A source listed twice would be copied twice, so PasteBuffer sorts out
// repeats beforehand.
std::vector<qint64> GlueStore::pasteJointProperties(qint64 assembly,
                                                    const std::vector<std::pair<qint64, qint64>>& sources) {
  Write w(*this);
  std::vector<qint64> skipped;
  for (const auto& [source, propDef] : sources) {
    const std::optional<JointValue> from = jointProperty(source);
    // A missing source is noted and the loop goes on, whereas an SQL error throws and undoes the
    // whole paste.
    if (!from || from->valueId == 0) {
      skipped.push_back(source);
      continue;
    }
    // Types are named for the server: parameters in a select list have none.
    const qint64 property = takeId();
    const qint64 valueId = takeId();
    run(db_,
        QStringLiteral(
            "INSERT INTO PROPERTIES (BOLD_ID, BOLD_TYPE, PROPHAVINGOBJECT, PROPDEF) VALUES (?, ?, ?, ?)"),
        {property, typeNumber(QStringLiteral("Properties")), assembly, propDef});
    registerObject(property, QStringLiteral("Properties"));
    // NULLIF turns a -1 link in an older row into NULL, so the copy keeps the rule of linkOf even
    // where its source does not.
    run(db_,
        QStringLiteral(
            "INSERT INTO PROPVALUE (BOLD_ID, BOLD_TYPE, BU_ORIGIN, BU_MIN, BU_MAX, TEXTVALUE, "
            "ENUMITEM, FORMATTYPE, CONTEXT, PROPERTIES) SELECT CAST(? AS INTEGER), CAST(? AS INTEGER), "
            "BU_ORIGIN, BU_MIN, BU_MAX, TEXTVALUE, NULLIF(ENUMITEM, -1), FORMATTYPE, NULLIF(CONTEXT, -1), "
            "CAST(? AS INTEGER) "
            "FROM PROPVALUE WHERE BOLD_ID = ?"),
        {valueId, typeNumber(QStringLiteral("PropValue")), property, from->valueId});
    registerObject(valueId, QStringLiteral("PropValue"));
  }
  w.commit();
  return skipped;
}

}  // namespace glue

// Old catalogues for the upgrade checks: the layout of the current structure
// as the mapper makes it from the model, with the history of the upgrade
// steps (what each step created, added or dropped) taken back.
#include "model/testing/UpgradeFixtures.h"

#include <gtest/gtest.h>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <map>
#include <vector>

#include "model/DatabaseUpgrade.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/persist/PersistenceMapper.h"

namespace upgradetest {
namespace {

// One table of the current structure: its columns after BOLD_ID and
// BOLD_TYPE in member order, each with its SQL type.
struct TableLayout {
  QString table;
  // Upper-case names. Entry i of `types` belongs to entry i here, so both lists have to grow
  // together.
  QStringList columns;
  QStringList types;
  QString typeOf(const QString& column) const {
    // A column the current table lacks gives an empty type, which createTable takes as the sign to
    // ask droppedColumnType instead.
    const qsizetype i = columns.indexOf(column);
    return i < 0 ? QString() : types[i];
  }
};

// The tables the mapper makes from the model on a database of this kind.
std::vector<TableLayout> currentTables(const QSqlDatabase& db) {
  // Registration brackets the inner block: the object system and the mapper are gone before the
  // classes they work from are unregistered.
  RegisterBusinessClasses();
  std::vector<TableLayout> out;
  {
    bo::ObjectSystem system(BusinessClasses_model());
    // Asked only for its tables: nothing is read or written.
    const bo::PersistenceMapper mapper(system, db);
    for (const bo::ClassInfo* c : system.model().classes()) {
      const bo::TableMap* t = mapper.tableOf(*c);
      // A class without a table of its own is left out, so the result holds tables rather than
      // classes.
      if (!t) continue;
      TableLayout table{t->table, {}, {}};
      for (const bo::MemberInfo* m : t->columns) {
        // Upper case matches the column names in the history lists above and the result of
        // columnsOf; the comparisons are case-sensitive.
        table.columns << m->column.toUpper();
        table.types << mapper.sqlType(*m);
      }
      out.push_back(table);
    }
  }
  UnregisterBusinessClasses();
  return out;
}

// The history of the steps to 12.0 (model/DatabaseUpgrade.cpp), taken back.
// Tables steps A (11.0 only) and C create.
const QSet<QString> kCreatedFrom110 = {"EXTAPP",
                                       "ASSEMBLY",
                                       "ASSEMBLYMEMBER",
                                       "ADMCATEGORY",
                                       "ADMCATEGORYGROUP",
                                       "CATEGORIES",
                                       "ADMUSER",
                                       "ADMUSERGROUP",
                                       "ADMROLE",
                                       "ADMROLEGROUP",
                                       "ADMACTION",
                                       "ADMACTIONGROUP",
                                       "ROLEUSER",
                                       "ROLEACTION",
                                       "ROLECATEGORY",
                                       "CLASSIFICATION",
                                       "CLASSIFICATIONLEAF",
                                       "CLASSIFICATIONNODE",
                                       "EXTERNALPROP",
                                       "EXTERNALENUM",
                                       "EXTERNALPROPDEF",
                                       "EXTERNALPROPDEFCATEGORY",
                                       "ARTICLE",
                                       "VERSION"};

// Tables step C gives a CATEGORY column.
const QSet<QString> kCategoryTables = {
    "CONTEXT",      "CONTEXTGROUP", "DEFINEDSIZEDEF", "GOST_MAT",   "GOST_TU",         "GOST_SORT",
    "GOST_PROC",    "MATERIAL",     "MATERIALGROUP",  "PROCESSING", "PROCESSINGGROUP", "PROPDEF",
    "PROPDEFGROUP", "SHAPE",        "SHAPEGROUP",     "SORTAMENT",  "SORTAMENTEX",     "SORTAMENTMATERIAL"};

// Columns of the 11.1 tables that step B changes (all they had).
const std::map<QString, QStringList> kOld111Columns = {
    {"EXTAPP", {"STATUS", "OBJECTID", "VERSIONID", "NAME", "DESCRIPTION"}},
    {"ASSEMBLY", {"OBJECTID", "VERSIONID", "NAME", "DESCRIPTION", "EXTAPP"}},
    {"ROLECATEGORY", {"STATUS", "ADMROLE", "CATEGORY"}},
    {"CATEGORIES", {"STATUS", "CATEGORYOBJECT", "NAMEABLEOBJECT"}},
    {"ADMACTION", {"CODE", "NAME", "DESCRIPTION", "PARTOF", "OBJECTID", "VERSIONID"}},
    {"ADMACTIONGROUP", {"NAME", "DESCRIPTION", "PARTOF", "OBJECTID", "VERSIONID"}},
    {"ADMCATEGORY", {"CODE", "NAME", "DESCRIPTION", "PARTOF", "OBJECTID", "VERSIONID"}},
    {"ADMCATEGORYGROUP", {"NAME", "DESCRIPTION", "PARTOF", "OBJECTID", "VERSIONID"}},
    {"ADMROLE", {"NAME", "DESCRIPTION", "PARTOF", "OBJECTID", "VERSIONID"}},
    {"ADMROLEGROUP", {"NAME", "DESCRIPTION", "PARTOF", "OBJECTID", "VERSIONID"}},
    {"ADMUSER", {"NAME", "DESCRIPTION", "PARTOF", "OBJECTID", "VERSIONID"}},
    {"ADMUSERGROUP", {"NAME", "DESCRIPTION", "PARTOF", "OBJECTID", "VERSIONID"}},
    {"CLASSIFICATION", {"EXTKEY"}},
    {"CLASSIFICATIONLEAF",
     {"EXTKEY", "PARTOF", "PROTOTYPE", "OBJECTID", "VERSIONID", "NAME", "DESCRIPTION", "STATUS"}},
    {"CLASSIFICATIONNODE", {"EXTKEY", "DESCRIPTION", "STATUS", "OBJECTID", "VERSIONID", "NAME"}},
    {"EXTERNALPROP", {"EXTKEY"}},
    {"EXTERNALENUM", {"EXTKEY"}},
    {"EXTERNALPROPDEF", {"EXTKEY", "MUNITORIGINAL"}},
};

// The type of a column the history dropped; it never reaches the current
// structure, so only its kind matters.
QString droppedColumnType(const QSqlDatabase& db, const QString& column) {
  static const QSet<QString> texts = {"NAME", "OBJECTID", "VERSIONID"};
  // The binary type is the one whose name depends on the database: BYTEA on PostgreSQL, BLOB
  // otherwise. Names in neither test, such as PARTOF, fall through to INTEGER.
  if (column == "DESCRIPTION") return db.driverName() == "QPSQL" ? "BYTEA" : "BLOB";
  if (texts.contains(column)) return "VARCHAR(255)";
  return "INTEGER";
}

// ASSERT_TRUE returns from this helper alone and needs it to be void. After a failed statement the
// caller carries on with its next line, so one failure can be followed by others.
void exec(QSqlDatabase& db, const QString& sql) {
  QSqlQuery q(db);
  ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
}

// The table with the columns of an older structure: the current types,
// or those of columns since dropped.
void createTable(QSqlDatabase& db, const TableLayout& current, const QStringList& columns) {
  // TableLayout leaves these two columns out, so they are put in front here; `columns` must not
  // name them again.
  QStringList defs{"BOLD_ID INTEGER NOT NULL", "BOLD_TYPE SMALLINT NOT NULL"};
  for (const QString& c : columns) {
    const QString type = current.typeOf(c);
    defs << c + " " + (type.isEmpty() ? droppedColumnType(db, c) : type);
  }
  exec(db, QString("CREATE TABLE %1 (%2)").arg(current.table, defs.join(", ")));
}

QStringList columnsOf(QSqlDatabase& db, const QString& table) {
  QStringList out;
  QSqlRecord r = db.record(table);
  // PostgreSQL folds unquoted names to lower case, so a table created as MATERIAL is found there
  // as material. If neither spelling is found, the result is an empty list.
  if (r.isEmpty()) r = db.record(table.toLower());
  for (int i = 0; i < r.count(); ++i) out << r.fieldName(i).toUpper();
  return out;
}

// Gives one string per record, its values joined by "|". NULL is written as a word to keep it
// apart from an empty text, as in "Просмотр|NULL|NULL". A query that fails is reported and yields
// an empty list.
QStringList rows(QSqlDatabase& db, const QString& sql) {
  QStringList out;
  QSqlQuery q(db);
  EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
  while (q.next()) {
    QStringList row;
    for (int i = 0; i < q.record().count(); ++i)
      row << (q.isNull(i) ? QString("NULL") : q.value(i).toString());
    out << row.join("|");
  }
  return out;
}

void expectCurrentStructure(QSqlDatabase& db) {
  for (const TableLayout& t : currentTables(db)) {
    QStringList want{"BOLD_ID", "BOLD_TYPE"};
    want << t.columns;
    QStringList have = columnsOf(db, t.table);
    // Columns added by an upgrade stand at the end of a table, not in member order, so both lists
    // are sorted first. Types are not compared here; layoutOf covers them.
    want.sort();
    have.sort();
    EXPECT_EQ(have, want) << t.table.toStdString();
  }
}

}  // namespace

// Starts from the current tables and takes away what the chosen layout did not have: 0 gives 11.0,
// 1 gives 11.1. The database has to be empty, since the CREATE TABLE statements fail on a table
// that exists.
void buildOldCatalogue(QSqlDatabase& db, int subVersion) {
  exec(db, "CREATE TABLE BOLD_OBJECT (BOLD_ID INTEGER NOT NULL PRIMARY KEY, BOLD_TYPE SMALLINT NOT NULL)");
  exec(db, "CREATE TABLE BOLD_TYPE (BOLD_TYPE SMALLINT NOT NULL, CLASSNAME VARCHAR(255))");
  exec(db, "CREATE TABLE BOLD_TABLES (TABLENAME VARCHAR(255))");
  exec(db, "CREATE TABLE BOLD_ID (BOLD_ID INTEGER NOT NULL)");
  // The counter holds the next free number. 500 lies above the rows 10, 11 and 20 inserted below,
  // so the version record that the upgrade adds can take 500 without meeting them.
  exec(db, "INSERT INTO BOLD_ID (BOLD_ID) VALUES (500)");
  exec(db, "INSERT INTO BOLD_TYPE (BOLD_TYPE, CLASSNAME) VALUES (1, 'Material')");
  exec(db, "INSERT INTO BOLD_TYPE (BOLD_TYPE, CLASSNAME) VALUES (2, 'SortamentEx')");
  exec(db, "INSERT INTO BOLD_TYPE (BOLD_TYPE, CLASSNAME) VALUES (64, 'Article')");
  exec(db, "INSERT INTO BOLD_TABLES (TABLENAME) VALUES ('Material')");

  for (const TableLayout& t : currentTables(db)) {
    const QString name = t.table;
    if (name.startsWith("CODIFICATION")) continue;  // step C
    QStringList cols = t.columns;
    if (subVersion == 0 && kCreatedFrom110.contains(name)) continue;
    if (subVersion == 1) {
      // The 11.1 layout has the other tables of kCreatedFrom110 but not these three, so the
      // upgrade has to create them from either start.
      if (name == "EXTERNALPROPDEFCATEGORY" || name == "ARTICLE" || name == "VERSION") continue;
      // The old list replaces the current one whole, because it may name columns that no longer
      // exist. ASSEMBLYMEMBER, ROLEUSER and ROLEACTION have no entry and keep their current
      // columns.
      if (auto it = kOld111Columns.find(name); it != kOld111Columns.end()) cols = it->second;
    }
    // Applies to both old layouts. ROLECATEGORY is not in the set and keeps its CATEGORY, which is
    // a link column there.
    if (kCategoryTables.contains(name)) cols.removeAll("CATEGORY");
    if (name == "CONTEXT" || name == "CONTEXTGROUP") cols.removeAll("STATUS");
    // Together with the line for CATEGORY above, MATERIAL loses CATEGORY, CODE and ABILITY in
    // 11.0, but only CATEGORY in 11.1.
    if (subVersion == 0) {  // step A
      if (name == "MATERIAL") cols.removeAll("CODE"), cols.removeAll("ABILITY");
      if (name == "PROPDEF") cols.removeAll("OPTIONS");
      if (name == "SORTAMENTEX") cols.removeAll("HASHCODE");
    }
    createTable(db, t, cols);
  }
  if (subVersion == 1) {
    // The old layout carried these two names on the link columns.
    if (db.driverName() == "QPSQL") {
      // The condition holds for a row whose BOLD_ID is zero or more, so the constraint occupies
      // its name and refers to the column without refusing such rows.
      exec(db,
           "ALTER TABLE ROLECATEGORY ADD CONSTRAINT ROLECATEGORY_CATEGORY CHECK (CATEGORY IS NULL OR BOLD_ID "
           ">= 0)");
      exec(db,
           "ALTER TABLE CATEGORIES ADD CONSTRAINT CATEGORIES_NAMEABLEOBJECT CHECK (NAMEABLEOBJECT IS NULL OR "
           "BOLD_ID >= 0)");
    } else {
      exec(db, "CREATE INDEX ROLECATEGORY_CATEGORY ON ROLECATEGORY (CATEGORY)");
      exec(db, "CREATE INDEX CATEGORIES_NAMEABLEOBJECT ON CATEGORIES (NAMEABLEOBJECT)");
    }
    // CODE is left unset and the 11.1 table has no STATUS, so after the upgrade the check for 11.1
    // expects NULL in both and the name unchanged.
    exec(db, "INSERT INTO ADMACTION (BOLD_ID, BOLD_TYPE, NAME) VALUES (20, 51, 'Просмотр')");
  }
  // Each of the two objects needs a row here and one in its class table, with the same number and
  // type; types 1 and 2 are the ones entered in BOLD_TYPE above.
  exec(db, "INSERT INTO BOLD_OBJECT (BOLD_ID, BOLD_TYPE) VALUES (10, 1)");
  exec(db, "INSERT INTO MATERIAL (BOLD_ID, BOLD_TYPE, NAME) VALUES (10, 1, 'Сталь 20')");
  exec(db, "INSERT INTO BOLD_OBJECT (BOLD_ID, BOLD_TYPE) VALUES (11, 2)");
  exec(db, "INSERT INTO SORTAMENTEX (BOLD_ID, BOLD_TYPE, NAME) VALUES (11, 2, 'Круг 20')");
}

// Tables are sorted and the queries over several rows are ordered, so equal states give equal
// text. Columns appear by name without their types, and of the catalogue's own data only MATERIAL
// is read; the system tables and MATERIAL must exist.
QString describe(QSqlDatabase& db) {
  QStringList out;
  QStringList tables;
  for (const QString& t : db.tables(QSql::Tables)) tables << t.toUpper();
  tables.sort();
  for (const QString& t : tables) out << t + ": " + columnsOf(db, t).join(",");
  for (const char* sql :
       {"SELECT BOLD_TYPE, CLASSNAME FROM BOLD_TYPE ORDER BY BOLD_TYPE, CLASSNAME",
        "SELECT TABLENAME FROM BOLD_TABLES ORDER BY TABLENAME", "SELECT BOLD_ID FROM BOLD_ID",
        "SELECT BOLD_ID, BOLD_TYPE FROM BOLD_OBJECT ORDER BY BOLD_ID",
        "SELECT * FROM MATERIAL ORDER BY BOLD_ID"})
    out << rows(db, sql);
  return out.join("\n");
}

QStringList layoutOf(QSqlDatabase& db) {
  QStringList out;
  QSqlQuery q(db);
  if (db.driverName() == "QPSQL") {
    EXPECT_TRUE(
        q.exec("SELECT UPPER(table_name), UPPER(column_name), data_type, character_maximum_length "
               "FROM information_schema.columns WHERE table_schema = current_schema()"))
        << q.lastError().text().toStdString();
    // information_schema spells types its own way, so they are turned back into the names used in
    // CREATE TABLE: "character varying" with length 255 becomes VARCHAR(255). A type not listed is
    // kept in upper case.
    const std::map<QString, QString> types = {{"integer", "INTEGER"},
                                              {"smallint", "SMALLINT"},
                                              {"double precision", "DOUBLE PRECISION"},
                                              {"bytea", "BYTEA"}};
    // The query has no ORDER BY; the map puts the tables in name order and the columns are sorted
    // below, so the result does not depend on the order of the rows.
    std::map<QString, QStringList> tables;
    while (q.next()) {
      const QString type = q.value(2).toString();
      const auto known = types.find(type);
      const QString sql = type == "character varying" ? QString("VARCHAR(%1)").arg(q.value(3).toInt())
                          : known != types.end()      ? known->second
                                                      : type.toUpper();
      tables[q.value(0).toString()] << q.value(1).toString() + " " + sql;
    }
    for (auto& [table, columns] : tables) {
      columns.sort();
      out << table + ": " + columns.join(", ");
    }
    return out;
  }
  QStringList tables;
  for (const QString& t : db.tables(QSql::Tables)) tables << t.toUpper();
  tables.sort();
  for (const QString& t : tables) {
    QStringList columns;
    EXPECT_TRUE(q.exec("PRAGMA table_info(" + t + ")"));
    while (q.next()) columns << q.value(1).toString().toUpper() + " " + q.value(2).toString().toUpper();
    columns.sort();
    out << t + ": " + columns.join(", ");
  }
  return out;
}

void createNewCatalogue(QSqlDatabase& db) {
  RegisterBusinessClasses();
  {
    bo::ObjectSystem system(BusinessClasses_model());
    // The mapper is a temporary that ends with this statement, before the system it refers to and
    // before the classes are unregistered.
    bo::PersistenceMapper(system, db).createSchema();
  }
  UnregisterBusinessClasses();
}

void upgradedCatalogueMatchesANewOne(QSqlDatabase& old, QSqlDatabase& fresh, int subVersion) {
  buildOldCatalogue(old, subVersion);
  model::UpgradeDatabaseStructure(old, 1);
  createNewCatalogue(fresh);
  const QStringList upgraded = layoutOf(old), created = layoutOf(fresh);
  // Two empty layouts would compare as equal, so the new catalogue has to show at least one table.
  ASSERT_FALSE(created.isEmpty());
  EXPECT_EQ(upgraded.size(), created.size());
  // The size check above does not stop the test, so the loop stays within the shorter list. One
  // missing table shifts the entries after it, and the first difference reported is the one to
  // look at.
  for (qsizetype i = 0; i < std::min(upgraded.size(), created.size()); ++i)
    EXPECT_EQ(upgraded[i], created[i]) << "from 11." << subVersion;
}

void upgradeFrom110ReachesCurrentStructure(QSqlDatabase& db) {
  buildOldCatalogue(db, 0);
  // The fixture makes no VERSION table, so there is no version to read until the upgrade has run.
  ASSERT_FALSE(model::ReadStructureVersion(db));
  model::UpgradeDatabaseStructure(db, 1);

  expectCurrentStructure(db);
  EXPECT_EQ(model::ReadStructureVersion(db), model::CurrentStructureVersion);
  // The 11.0 row had neither column, so these values come from the upgrade: 0 for ABILITY and a
  // text of 32 letters N for CATEGORY. HASHCODE below is filled in the same way.
  EXPECT_EQ(rows(db, "SELECT ABILITY, CATEGORY FROM MATERIAL"), QStringList{"0|" + QString(32, 'N')});
  EXPECT_EQ(rows(db, "SELECT HASHCODE FROM SORTAMENTEX"), QStringList{"NOTHASHCODE"});
  // 3 + 20 + 6 + 27 type rows, "ARTICLE" beside the older "Article".
  EXPECT_EQ(rows(db, "SELECT COUNT(*) FROM BOLD_TYPE"), QStringList{"59"});
  EXPECT_EQ(rows(db, "SELECT CLASSNAME FROM BOLD_TYPE WHERE BOLD_TYPE = 64 ORDER BY CLASSNAME"),
            (QStringList{"ARTICLE", "Article"}));
  EXPECT_EQ(
      rows(db, "SELECT COUNT(*) FROM BOLD_TYPE WHERE CLASSNAME = 'CategoriesOfObjects' AND BOLD_TYPE = 46"),
      QStringList{"1"});
  // The version record is an object of class 85 numbered from the counter,
  // which holds the next free number and moves past it.
  EXPECT_EQ(rows(db, "SELECT BOLD_ID, BOLD_TYPE, NUM, SUBNUM FROM VERSION"), QStringList{"500|85|12|0"});
  EXPECT_EQ(rows(db, "SELECT BOLD_TYPE FROM BOLD_OBJECT WHERE BOLD_ID = 500"), QStringList{"85"});
  EXPECT_EQ(rows(db, "SELECT BOLD_ID FROM BOLD_ID"), QStringList{"501"});

  // A second version record would take number 501 and move the counter to 502; describe includes
  // the counter and BOLD_OBJECT, so the comparison would show it.
  const QString after = describe(db);
  model::UpgradeDatabaseStructure(db, 1);
  EXPECT_EQ(describe(db), after) << "a second start must find nothing to do";
}

void upgradeFrom111ReachesCurrentStructure(QSqlDatabase& db) {
  buildOldCatalogue(db, 1);
  model::UpgradeDatabaseStructure(db, 1);
  expectCurrentStructure(db);
  EXPECT_EQ(rows(db, "SELECT NAME, CODE, STATUS FROM ADMACTION"), QStringList{"Просмотр|NULL|NULL"});
  // The 11.1 list for ADMUSER has no STATUS, so finding it here means the upgrade added it.
  EXPECT_TRUE(columnsOf(db, "ADMUSER").contains("STATUS"));
  EXPECT_EQ(model::ReadStructureVersion(db), model::CurrentStructureVersion);
}

void failureMidwayLeavesDatabaseAsItWas(QSqlDatabase& db) {
  buildOldCatalogue(db, 0);
  // A column the upgrade adds late already exists: the step fails there.
  exec(db, "ALTER TABLE SHAPEGROUP ADD CATEGORY VARCHAR(32)");
  // Taken after the extra column is in place, so that column belongs to the state the failed
  // upgrade has to leave behind.
  const QString before = describe(db);
  try {
    model::UpgradeDatabaseStructure(db, 1);
    ADD_FAILURE() << "the upgrade did not fail";
  } catch (const model::DatabaseUpgradeError& e) {
    // The table's name in the message shows that the upgrade got as far as the planted column and
    // did not fail earlier for another reason.
    EXPECT_TRUE(e.message().contains("SHAPEGROUP")) << e.what();
  }
  EXPECT_EQ(describe(db), before);
}

void currentAndNewDatabasesAreLeftAlone(QSqlDatabase& db) {
  // New: no object-layer tables at all.
  model::UpgradeDatabaseStructure(db, 1);
  EXPECT_TRUE(db.tables().isEmpty());
  // Version 12 and any version other than 11 are untouched.
  buildOldCatalogue(db, 0);
  // The 11.0 fixture leaves VERSION out, so it is made by hand here. The other tables keep their
  // old layout, and an upgrade that ignored the recorded 12.0 would add columns that describe
  // shows.
  exec(db, "CREATE TABLE VERSION (BOLD_ID INTEGER, BOLD_TYPE SMALLINT, NUM INTEGER, SUBNUM INTEGER)");
  exec(db, "INSERT INTO VERSION VALUES (7, 85, 12, 0)");
  const QString before = describe(db);
  model::UpgradeDatabaseStructure(db, 1);
  EXPECT_EQ(describe(db), before);
  // A VERSION table without a row cannot say its version.
  exec(db, "DELETE FROM VERSION");
  EXPECT_THROW(model::UpgradeDatabaseStructure(db, 1), model::DatabaseUpgradeError);
}

void propertyLinksGetTheirUniqueKey(QSqlDatabase& db) {
  createNewCatalogue(db);
  // Returns the outcome instead of asserting it, since a refused insert is an expected result
  // below. The object is 20 in each row, so two links are doubles when `def` is the same.
  const auto link = [&db](int id, int def) {
    QSqlQuery q(db);
    return q.exec(QString("INSERT INTO PROPERTIES (BOLD_ID, BOLD_TYPE, PROPDEF, PROPHAVINGOBJECT) "
                          "VALUES (%1, 4, %2, 20)")
                      .arg(id)
                      .arg(def));
  };
  ASSERT_TRUE(link(1, 10));
  ASSERT_TRUE(link(2, 10));
  // Rows 1 and 2 both link definition 10 to object 20. The call has to get past them without an
  // error and without an index, which the accepted third row shows.
  model::EnsureUniqueKeys(db);
  EXPECT_TRUE(link(3, 10)) << "an index over doubles";
  // Row 1 alone stays, so the next call can make the index. Row 4 then repeats its pair and is
  // refused, while row 5 uses definition 11 and is accepted.
  exec(db, "DELETE FROM PROPERTIES WHERE BOLD_ID <> 1");
  model::EnsureUniqueKeys(db);
  EXPECT_FALSE(link(4, 10)) << "no unique index";
  EXPECT_TRUE(link(5, 11));
  // A later start finds it made.
  model::EnsureUniqueKeys(db);
  // Rows 1 and 5 are left: 2 and 3 were deleted and 4 was refused.
  EXPECT_EQ(rows(db, "SELECT COUNT(*) FROM PROPERTIES"), QStringList{"2"});
}

}  // namespace upgradetest

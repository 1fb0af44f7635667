/*
 * Brings an existing catalogue database to the current structure in one transaction, reads the
 * recorded version, and adds a unique index to the properties table. Version 11.0 goes through
 * stepA and stepC, 11.1 through stepB and stepC, any other 11.x through stepC alone, and other
 * major numbers are left as they are. Tables are described as Table, Column and Index values,
 * which Upgrader turns into SQL. A failed statement throws DatabaseUpgradeError, which leads to a
 * rollback in UpgradeDatabaseStructure. Index names come from a process-wide counter, so the order
 * of the definitions decides the names.
 */
#include "model/DatabaseUpgrade.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <initializer_list>
#include <vector>

#include "core/Trace.h"
#include "platform/objsys/ValueTypes.h"

namespace model {
namespace {

// Index numbers come from one counter for the life of the process.
int gIndexCounter = 0;

// One column of a table to be created. The length stays 0 for types other than texts.
struct Column {
  const char* name;
  bo::ValueType type;
  int length = 0;  // texts
};

// One index definition; a replaced definition takes its number but is
// superseded by a later definition of the same columns.
struct Index {
  const char* column;
  bool replaced = false;
};

// A table to be created. The columns BOLD_ID and BOLD_TYPE are added by createTable, but their
// indexes are not: they must be listed in `indexes` like the others.
struct Table {
  const char* name;
  std::vector<Column> columns;  // after BOLD_ID and BOLD_TYPE
  std::vector<Index> indexes;
};

// Shorthands that keep the table definitions below readable; only the text one takes a length.
Column I(const char* n) { return {n, bo::ValueType::Integer}; }
Column T(const char* n, int len) { return {n, bo::ValueType::String, len}; }
Column B(const char* n) { return {n, bo::ValueType::Blob}; }

// The dialect is told from the Qt driver name, not from the database kind passed to the upgrade.
bool isPostgres(const QSqlDatabase& db) { return db.driverName() == "QPSQL"; }

QString sqlType(const QSqlDatabase& db, const Column& c) {
  return bo::sqlColumnType(c.type, isPostgres(db), c.length);
}

class Upgrader {
 public:
  // The connection is held by reference and must outlive this object. The kind matters only in
  // stepC.
  Upgrader(QSqlDatabase& db, int kind) : db_(db), kind_(kind) {}

  void exec(const QString& sql) {
    // The adapted text is what runs, while the error message shows the statement as the caller
    // wrote it.
    QSqlQuery q(db_);
    if (!q.exec(adapted(sql)))
      throw DatabaseUpgradeError(QString("Ошибка обновления структуры базы данных: %1||%2")
                                     .arg(sql, q.lastError().text().trimmed()));
  }

  // Bound values for data, so a value never changes what the statement does.
  void exec(const QString& sql, const QVariantList& values) {
    // Values are bound in order to the question marks. This overload does not pass through
    // adapted(), so a statement that SQLite needs rewritten must use the other one.
    QSqlQuery q(db_);
    // A failed prepare is remembered and skips the execution, so both kinds of failure end in the
    // same error.
    bool ok = q.prepare(sql);
    for (const QVariant& v : values) q.addBindValue(v);
    ok = ok && q.exec();
    if (!ok)
      throw DatabaseUpgradeError(QString("Ошибка обновления структуры базы данных: %1||%2")
                                     .arg(sql, q.lastError().text().trimmed()));
  }

  // The counter is raised before use, so the first name in a process is IDX_1. A rollback does not
  // give numbers back.
  QString nextIndexName() { return QString("IDX_%1").arg(++gIndexCounter); }

  void createIndex(const QString& table, const QString& column, const QString& name) {
    // Only an index on exactly BOLD_ID is unique; for example, one on PARTOF is a plain index.
    exec(QString("CREATE %1INDEX %2 ON %3 (%4)")
             .arg(column == "BOLD_ID" ? "UNIQUE " : "", name, table, column));
  }

  // The database layer's table creation: BOLD_ID and BOLD_TYPE first, the
  // driver's types, no column required, then the indexes in order.
  void createTable(const Table& t) {
    // For VERSION with NUM and SUBNUM this gives BOLD_ID, BOLD_TYPE, NUM, SUBNUM, in that order.
    QStringList cols{"BOLD_ID INTEGER", "BOLD_TYPE SMALLINT"};
    for (const Column& c : t.columns) cols << QString("%1 %2").arg(c.name, sqlType(db_, c));
    exec(QString("CREATE TABLE %1 (%2)").arg(t.name, cols.join(", ")));
    for (const Index& ix : t.indexes) {
      // The number is taken before the check, so a replaced definition leaves a gap. With the
      // counter at 10, two replaced definitions use up 11 and 12, and the next index becomes
      // IDX_13.
      const QString name = nextIndexName();
      if (!ix.replaced) createIndex(t.name, ix.column, name);
    }
  }

  // Adds a class only if this pair of number and name is missing, so a repeated call changes
  // nothing. Both are compared because one number may carry two names: 46 stands for Categories
  // and for CategoriesOfObjects.
  void addType(int number, const QString& className) {
    QSqlQuery q(db_);
    q.prepare("SELECT COUNT(*) FROM BOLD_TYPE WHERE BOLD_TYPE = ? AND CLASSNAME = ?");
    q.addBindValue(number);
    q.addBindValue(className);
    if (!q.exec() || !q.next())
      throw DatabaseUpgradeError("Ошибка чтения таблицы BOLD_TYPE: " + q.lastError().text());
    if (q.value(0).toInt() == 0)
      exec("INSERT INTO BOLD_TYPE (BOLD_TYPE, CLASSNAME) VALUES (?, ?)", {number, className});
  }

  void addTypes(std::initializer_list<std::pair<int, const char*>> rows) {
    for (const auto& [n, name] : rows) addType(n, name);
  }

  // Registers table names that are not listed yet, spelled as given. This only fills the list; the
  // tables themselves are made by createTable or by direct SQL.
  void addTables(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      QSqlQuery q(db_);
      q.prepare("SELECT COUNT(*) FROM BOLD_TABLES WHERE TABLENAME = ?");
      q.addBindValue(QString(name));
      if (!q.exec() || !q.next())
        throw DatabaseUpgradeError("Ошибка чтения таблицы BOLD_TABLES: " + q.lastError().text());
      if (q.value(0).toInt() == 0) exec("INSERT INTO BOLD_TABLES (TABLENAME) VALUES (?)", {QString(name)});
    }
  }

  // PostgreSQL keeps unquoted names in lower case.
  bool hasColumn(const QString& table, const QString& column) const {
    // An empty record means the table was not found under this spelling, hence the second try in
    // lower case. QSqlRecord ignores case when it looks up a column, so the column name needs no
    // such retry.
    QSqlRecord r = db_.record(table);
    if (r.isEmpty()) r = db_.record(table.toLower());
    return r.contains(column);
  }

  void stepA();
  void stepB();
  void stepC(bool from111);

 private:
  // SQLite has no named constraints to drop; the old databases carried an
  // index of that name, which must go before its column can.
  QString adapted(const QString& sql) const {
    // Other databases get the statement unchanged.
    if (db_.driverName() != "QSQLITE") return sql;
    // Both ends are anchored, so only a statement that is nothing but a dropped constraint
    // matches. DROP CONSTRAINT ROLECATEGORY_CATEGORY on ROLECATEGORY becomes DROP INDEX IF EXISTS
    // ROLECATEGORY_CATEGORY; a plain column drop passes through.
    static const QRegularExpression dropConstraint(R"(^ALTER TABLE (\w+) DROP CONSTRAINT (\w+)$)",
                                                   QRegularExpression::CaseInsensitiveOption);
    const auto m = dropConstraint.match(sql);
    if (m.hasMatch()) return QString("DROP INDEX IF EXISTS %1").arg(m.captured(2));
    return sql;
  }

  QSqlDatabase& db_;
  int kind_;
};

// Keeps the order of the list, since createTable numbers the indexes in that order.
std::vector<Index> ix(std::initializer_list<const char*> cols) {
  std::vector<Index> out;
  for (const char* c : cols) out.push_back({c});
  return out;
}

// Two definitions of the BOLD_ID and BOLD_TYPE indexes replaced by later ones.
std::vector<Index> replacedThen(std::initializer_list<const char*> cols) {
  // The two replaced entries come first and only use up numbers. Given CODIFICATIONTOPIC, BOLD_ID
  // and BOLD_TYPE, the table takes five numbers and gets three indexes.
  std::vector<Index> out{{"BOLD_ID", true}, {"BOLD_TYPE", true}};
  for (const char* c : cols) out.push_back({c});
  return out;
}

// The columns shared by the eight ADM tables that stepA creates.
std::vector<Column> admColumns() {
  return {T("NAME", 255), I("STATUS"), I("CODE"), B("DESCRIPTION"), I("PARTOF")};
}

// The part of the upgrade that only an 11.0 database needs: new columns on existing tables, then
// the external application, rights and classification tables. stepC must follow, as it completes
// what is registered here.
void Upgrader::stepA() {
  exec("ALTER TABLE MATERIAL ADD CODE VARCHAR(50)");
  exec("ALTER TABLE MATERIAL ADD ABILITY INTEGER");
  // Rows that existed before would hold null in the added column, so they get a value at once. The
  // same is done for OPTIONS and HASHCODE below.
  exec("UPDATE MATERIAL SET ABILITY=0");
  exec("ALTER TABLE PROPDEF ADD OPTIONS INTEGER");
  exec("UPDATE PROPDEF SET OPTIONS=0");
  exec("ALTER TABLE SORTAMENTEX ADD HASHCODE VARCHAR(30)");
  exec("UPDATE SORTAMENTEX SET HASHCODE=?", {QString("NOTHASHCODE")});

  // EXTAPP is created with its CATEGORY column already in place, which is why stepC leaves that
  // table out on this route.
  const std::vector<Column> ext{T("OBJECTID", 35), T("VERSIONID", 10), T("NAME", 255),
                                T("CATEGORY", 32), I("STATUS"),        B("DESCRIPTION")};
  // A copy, so the additional column goes to ASSEMBLY only.
  std::vector<Column> assembly = ext;
  assembly.push_back(I("EXTAPP"));
  createTable({"EXTAPP", ext, ix({"BOLD_ID", "BOLD_TYPE", "OBJECTID"})});
  createTable({"ASSEMBLY", assembly, ix({"BOLD_ID", "BOLD_TYPE", "OBJECTID", "EXTAPP"})});
  createTable({"ASSEMBLYMEMBER",
               {I("STATUS"), I("SVALUE"), I("ASSEMBLY"), I("REFPHO"), I("DENIED")},
               ix({"BOLD_ID", "BOLD_TYPE", "ASSEMBLY", "REFPHO"})});
  addTypes({{61, "ExtApp"}, {62, "Assembly"}, {63, "AssemblyMember"}});
  addTables({"ExtApp", "Assembly", "AssemblyMember"});

  // PARTOF is listed first here, so it takes the lowest of the three index numbers. Reordering the
  // list would change the index names.
  for (const char* t : {"ADMCATEGORY", "ADMCATEGORYGROUP"})
    createTable({t, admColumns(), ix({"PARTOF", "BOLD_ID", "BOLD_TYPE"})});
  createTable({"CATEGORIES",
               {I("STATUS"), I("COBJECT"), I("CATEGORYOBJECT")},
               ix({"BOLD_ID", "BOLD_TYPE", "COBJECT", "CATEGORYOBJECT"})});
  for (const char* t : {"ADMUSER", "ADMUSERGROUP", "ADMROLE", "ADMROLEGROUP", "ADMACTION", "ADMACTIONGROUP"})
    createTable({t, admColumns(), ix({"PARTOF", "BOLD_ID", "BOLD_TYPE"})});
  createTable({"ROLEUSER",
               {I("ADMROLE"), I("ADMUSER"), I("STATUS")},
               ix({"BOLD_ID", "BOLD_TYPE", "ADMROLE", "ADMUSER"})});
  createTable({"ROLEACTION",
               {I("ADMROLE"), I("ADMACTION"), I("STATUS")},
               ix({"BOLD_ID", "BOLD_TYPE", "ADMROLE", "ADMACTION"})});
  createTable({"ROLECATEGORY",
               {I("ADMROLE"), I("ADMCATEGORY"), I("STATUS")},
               ix({"BOLD_ID", "BOLD_TYPE", "ADMROLE", "ADMCATEGORY"})});
  // Some numbers appear twice on purpose, because a class and a second name share one number;
  // addType accepts that.
  addTypes({{45, "AdmCategory"},    {46, "Categories"},      {46, "CategoriesOfObjects"},
            {47, "AdmUser"},        {48, "AdmUserGroup"},    {49, "AdmRole"},
            {50, "AdmRoleGroup"},   {51, "AdmAction"},       {52, "AdmActionGroup"},
            {53, "RoleUser"},       {53, "RolesOfUsers"},    {54, "RoleAction"},
            {54, "RolesOfActions"}, {55, "RoleCategory"},    {55, "RolesAndCategories"},
            {56, "AccessStatus"},   {57, "AdmElement"},      {58, "AdmLeaf"},
            {59, "AdmNode"},        {60, "AdmCategoryGroup"}});
  addTables({"AdmCategory", "Categories", "AdmUser", "AdmUserGroup", "AdmRole", "AdmRoleGroup", "AdmAction",
             "AdmActionGroup", "RoleUser", "RoleAction", "RoleCategory", "AdmCategoryGroup"});

  // The key columns common to the classification and external tables, kept in one place so that
  // their lengths agree.
  const Column root = T("ROOTKEY", 3), ext80 = T("EXTKEY", 80);
  createTable({"CLASSIFICATION", {root, ext80}, ix({"BOLD_ID", "BOLD_TYPE"})});
  createTable({"CLASSIFICATIONLEAF",
               {root, ext80, I("PROTOTYPE"), I("PARTOF")},
               ix({"BOLD_ID", "BOLD_TYPE", "ROOTKEY", "EXTKEY", "PROTOTYPE", "PARTOF"})});
  createTable({"CLASSIFICATIONNODE",
               {root, ext80, I("CNTWITHOUTPROTOTYPE"), I("CNTWITHPROTOTYPE"), I("PARTOF"), B("DESCRIPTION"),
                I("STATUS")},
               ix({"BOLD_ID", "BOLD_TYPE", "PARTOF", "ROOTKEY", "EXTKEY"})});
  createTable({"EXTERNALPROP", {root, ext80}, ix({"BOLD_ID", "BOLD_TYPE", "ROOTKEY", "EXTKEY"})});
  createTable({"EXTERNALENUM", {root, ext80}, ix({"BOLD_ID", "BOLD_TYPE", "ROOTKEY", "EXTKEY"})});
  createTable({"EXTERNALPROPDEF",
               {root, ext80, T("MUNITORIGINAL", 35)},
               ix({"BOLD_ID", "BOLD_TYPE", "ROOTKEY", "EXTKEY"})});
  addTypes({{39, "ClassificationNode"},
            {40, "ClassificationLeaf"},
            {41, "ExternalProp"},
            {42, "ExternalPropDef"},
            {43, "Classification"},
            {44, "ExternalEnum"}});
  // ExternalPropDefCategory is registered here, although its table and its class number are added
  // only in stepC.
  addTables({"ClassificationNode", "ClassificationLeaf", "ExternalProp", "ExternalPropDef",
             "ExternalPropDefCategory", "Classification", "ExternalEnum"});
}

void Upgrader::stepB() {
  // The statements run one by one in this order, and the order matters. A constraint goes before
  // the column it covers, and a column is added before the index that uses it: ROLECATEGORY loses
  // ROLECATEGORY_CATEGORY, then CATEGORY, then gains ADMCATEGORY, and only then is an index made
  // again under the old name.
  for (const char* sql : {
           "ALTER TABLE ASSEMBLY ADD STATUS INTEGER",
           "ALTER TABLE ASSEMBLY ADD CATEGORY VARCHAR(32)",
           "ALTER TABLE ROLECATEGORY DROP CONSTRAINT ROLECATEGORY_CATEGORY",
           "ALTER TABLE ROLECATEGORY DROP CATEGORY",
           "ALTER TABLE ROLECATEGORY ADD ADMCATEGORY INTEGER",
           "CREATE INDEX ROLECATEGORY_CATEGORY ON ROLECATEGORY (ADMCATEGORY)",
           "ALTER TABLE CATEGORIES DROP CONSTRAINT CATEGORIES_NAMEABLEOBJECT",
           "ALTER TABLE CATEGORIES DROP NAMEABLEOBJECT",
           "ALTER TABLE CATEGORIES ADD COBJECT INTEGER",
           "CREATE INDEX CATEGORIES_COBJECT ON CATEGORIES (COBJECT)",
           "ALTER TABLE ADMACTION DROP OBJECTID",
           "ALTER TABLE ADMACTION DROP VERSIONID",
           "ALTER TABLE ADMACTION ADD STATUS INTEGER",
           "ALTER TABLE ADMACTIONGROUP DROP OBJECTID",
           "ALTER TABLE ADMACTIONGROUP DROP VERSIONID",
           "ALTER TABLE ADMACTIONGROUP ADD CODE INTEGER",
           "ALTER TABLE ADMACTIONGROUP ADD STATUS INTEGER",
           "ALTER TABLE ADMCATEGORY DROP OBJECTID",
           "ALTER TABLE ADMCATEGORY DROP VERSIONID",
           "ALTER TABLE ADMCATEGORY ADD STATUS INTEGER",
           "ALTER TABLE ADMCATEGORYGROUP DROP OBJECTID",
           "ALTER TABLE ADMCATEGORYGROUP DROP VERSIONID",
           "ALTER TABLE ADMCATEGORYGROUP ADD CODE INTEGER",
           "ALTER TABLE ADMCATEGORYGROUP ADD STATUS INTEGER",
           "ALTER TABLE ADMROLE DROP OBJECTID",
           "ALTER TABLE ADMROLE DROP VERSIONID",
           "ALTER TABLE ADMROLE ADD CODE INTEGER",
           "ALTER TABLE ADMROLE ADD STATUS INTEGER",
           "ALTER TABLE ADMROLEGROUP DROP OBJECTID",
           "ALTER TABLE ADMROLEGROUP DROP VERSIONID",
           "ALTER TABLE ADMROLEGROUP ADD CODE INTEGER",
           "ALTER TABLE ADMROLEGROUP ADD STATUS INTEGER",
           "ALTER TABLE ADMUSER DROP OBJECTID",
           "ALTER TABLE ADMUSER DROP VERSIONID",
           "ALTER TABLE ADMUSER ADD CODE INTEGER",
           "ALTER TABLE ADMUSERGROUP DROP OBJECTID",
           "ALTER TABLE ADMUSERGROUP DROP VERSIONID",
           "ALTER TABLE ADMUSERGROUP ADD CODE INTEGER",
           "ALTER TABLE ADMUSERGROUP ADD STATUS INTEGER",
           "ALTER TABLE CLASSIFICATION ADD ROOTKEY VARCHAR(3)",
           "ALTER TABLE CLASSIFICATIONLEAF ADD ROOTKEY VARCHAR(3)",
           "ALTER TABLE CLASSIFICATIONLEAF DROP OBJECTID",
           "ALTER TABLE CLASSIFICATIONLEAF DROP VERSIONID",
           "ALTER TABLE CLASSIFICATIONLEAF DROP NAME",
           "ALTER TABLE CLASSIFICATIONLEAF DROP DESCRIPTION",
           "ALTER TABLE CLASSIFICATIONLEAF DROP STATUS",
           "ALTER TABLE CLASSIFICATIONNODE DROP OBJECTID",
           "ALTER TABLE CLASSIFICATIONNODE DROP VERSIONID",
           "ALTER TABLE CLASSIFICATIONNODE DROP NAME",
           "ALTER TABLE CLASSIFICATIONNODE ADD ROOTKEY VARCHAR(3)",
           "ALTER TABLE CLASSIFICATIONNODE ADD PARTOF INTEGER",
           "ALTER TABLE CLASSIFICATIONNODE ADD CNTWITHPROTOTYPE INTEGER",
           "ALTER TABLE CLASSIFICATIONNODE ADD CNTWITHOUTPROTOTYPE INTEGER",
           "ALTER TABLE EXTERNALENUM ADD ROOTKEY VARCHAR(3)",
           "ALTER TABLE EXTERNALPROP ADD ROOTKEY VARCHAR(3)",
           "ALTER TABLE EXTERNALPROPDEF ADD ROOTKEY VARCHAR(3)",
       })
    exec(sql);
  // The model stores a status for users too; some 11.1 databases lack it.
  if (!hasColumn("ADMUSER", "STATUS")) exec("ALTER TABLE ADMUSER ADD STATUS INTEGER");
}

// The part shared by all 11.x routes: categories on existing tables, then the codification and
// article tables. The flag only decides whether EXTAPP still needs its CATEGORY column.
void Upgrader::stepC(bool from111) {
  const char* table = "EXTERNALPROPDEFCATEGORY";
  // Kinds 2 and 4 get their own SQL for this table, and other kinds use the common creation. Each
  // branch takes four index numbers, so the names of the later indexes do not depend on the kind.
  if (kind_ == 2) {
    exec(
        "CREATE TABLE EXTERNALPROPDEFCATEGORY (BOLD_ID INTEGER NOT NULL, BOLD_TYPE SMALLINT NOT NULL,"
        "ROOTKEY VARCHAR(3), EXTKEY VARCHAR(80))");
    exec(QString("ALTER TABLE %1 ADD CONSTRAINT PK_%1 PRIMARY KEY (BOLD_ID)").arg(table));
    // BOLD_ID gets a plain index here, because the primary key above already makes it unique.
    for (const char* c : {"BOLD_ID", "BOLD_TYPE", "ROOTKEY", "EXTKEY"})
      exec(QString("CREATE INDEX %1 ON %2 (%3)").arg(nextIndexName(), table, c));
  } else if (kind_ == 4) {
    exec(
        "CREATE TABLE EXTERNALPROPDEFCATEGORY (BOLD_ID NUMBER(10), BOLD_TYPE NUMBER(5),"
        "ROOTKEY VARCHAR(3), EXTKEY VARCHAR(80))");
    // This variant has no primary key, so uniqueness of BOLD_ID rests on this index.
    exec(QString("CREATE UNIQUE INDEX %1 ON %2 (%3)").arg(nextIndexName(), table, "BOLD_ID"));
    for (const char* c : {"BOLD_TYPE", "ROOTKEY", "EXTKEY"})
      exec(QString("CREATE INDEX %1 ON %2 (%3)").arg(nextIndexName(), table, c));
  } else {
    createTable(
        {table, {T("ROOTKEY", 3), T("EXTKEY", 80)}, ix({"BOLD_ID", "BOLD_TYPE", "ROOTKEY", "EXTKEY"})});
  }

  // Fills the 32 characters of the new CATEGORY column exactly, so the two lengths must change
  // together.
  const QString noCategories(32, QChar('N'));
  for (const char* t :
       {"CONTEXT", "CONTEXTGROUP", "DEFINEDSIZEDEF", "EXTAPP", "GOST_MAT", "GOST_TU", "GOST_SORT",
        "GOST_PROC", "MATERIAL", "MATERIALGROUP", "PROCESSING", "PROCESSINGGROUP", "PROPDEF", "PROPDEFGROUP",
        "SHAPE", "SHAPEGROUP", "SORTAMENT", "SORTAMENTEX", "SORTAMENTMATERIAL"}) {
    // On the 11.0 route stepA has just created EXTAPP with this column, and adding it a second
    // time would fail.
    if (!from111 && QString(t) == "EXTAPP") continue;
    exec(QString("ALTER TABLE %1 ADD CATEGORY VARCHAR(%2)").arg(t).arg(32));
    exec(QString("UPDATE %1 SET CATEGORY=?").arg(t), {noCategories});
  }
  exec("ALTER TABLE CONTEXT ADD STATUS INTEGER");
  exec("ALTER TABLE CONTEXTGROUP ADD STATUS INTEGER");

  const std::vector<Column> named{T("NAME", 255), I("STATUS"), B("DESCRIPTION")};
  // Appends to a copy, so `named` stays unchanged for the next table. For CODIFICATIONTOPIC the
  // result is NAME, STATUS, DESCRIPTION, TOPIC, NEEDATTRIBUTE.
  auto with = [&](std::initializer_list<Column> more) {
    std::vector<Column> c = named;
    c.insert(c.end(), more);
    return c;
  };
  // Four index numbers are used up here but only two indexes are made, the later pair.
  createTable(
      {"CODIFICATIONTOPIC", with({I("TOPIC"), I("NEEDATTRIBUTE")}), replacedThen({"BOLD_ID", "BOLD_TYPE"})});
  createTable({"CODIFICATIONATTRIBUTE", with({I("CODIFICATIONTOPIC")}),
               replacedThen({"CODIFICATIONTOPIC", "BOLD_ID", "BOLD_TYPE"})});
  createTable({"CODIFICATIONATTRIBUTEITEM",
               {T("ITEMVALUE", 80), I("STATUS"), I("ATTRIBUTE")},
               ix({"BOLD_ID", "BOLD_TYPE", "ATTRIBUTE"})});
  createTable({"CODIFICATIONCODE",
               {T("CODE", 50), I("GROUPINGITEM"), I("ATTRIBUTEITEM"), I("INTABLE")},
               ix({"BOLD_ID", "BOLD_TYPE", "GROUPINGITEM", "ATTRIBUTEITEM", "INTABLE"})});
  createTable({"CODIFICATIONGROUP", with({T("CODE", 50), I("PARTOF"), I("TEMPLATE")}),
               replacedThen({"BOLD_ID", "BOLD_TYPE", "PARTOF", "TEMPLATE"})});
  createTable({"CODIFICATIONTABLE", with({I("CODESIZE"), I("OPTIONS"), I("ATTRIBUTE")}),
               replacedThen({"BOLD_ID", "BOLD_TYPE", "ATTRIBUTE"})});
  createTable({"CODIFICATIONOBJECT",
               {I("OBJECTS"), I("CODIFICATIONGROUP")},
               ix({"BOLD_ID", "BOLD_TYPE", "OBJECTS", "CODIFICATIONGROUP"})});
  createTable({"CODIFICATIONOBJECTCODE",
               {I("CODIFICATIONOBJECT"), I("CODIFICATIONCODE"), I("TEMPLATEITEM")},
               ix({"BOLD_ID", "BOLD_TYPE", "CODIFICATIONOBJECT", "CODIFICATIONCODE", "TEMPLATEITEM"})});
  createTable({"CODIFICATIONOBJECTINTABLE",
               {I("NAMEABLEOBJECT"), I("CODIFICATIONTABLE")},
               ix({"BOLD_ID", "BOLD_TYPE", "NAMEABLEOBJECT", "CODIFICATIONTABLE"})});
  // This table has no columns beyond the common ones, so the shared list is used directly.
  createTable({"CODIFICATIONTEMPLATE", named, replacedThen({"BOLD_ID", "BOLD_TYPE"})});
  createTable({"CODIFICATIONTEMPLATEITEM",
               {I("NUM"), I("TEMPLATE"), I("CODIFICATIONTABLE")},
               ix({"BOLD_ID", "BOLD_TYPE", "TEMPLATE", "CODIFICATIONTABLE"})});
  createTable({"CODIFICATIONTSV",
               {T("CODE", 50), I("TYPOSIZEVALUE")},
               ix({"BOLD_ID", "BOLD_TYPE", "TYPOSIZEVALUE"})});
  createTable({"ARTICLE",
               {I("STATUS"), T("THEME", 120), B("LINES"), I("ARTICLEABLEOBJECT")},
               ix({"BOLD_ID", "BOLD_TYPE", "ARTICLEABLEOBJECT"})});

  // Class 85, Version, must be registered before writeCurrentVersion runs, since that function
  // looks its number up by name.
  addTypes({{64, "ARTICLE"},
            {65, "CodificationAbsCode"},
            {66, "CodificationObjectInTable"},
            {66, "CodificationObjectsAndTables"},
            {67, "CodificationTemplateItem"},
            {68, "CodificationCode"},
            {68, "CodificationOfAttributeItem"},
            {69, "CodificationObject"},
            {69, "CodificationOfObject"},
            {70, "CodificationTSV"},
            {71, "CodificationAttributeItem"},
            {72, "CodificationAttribute"},
            {73, "CodificationGroup"},
            {74, "CodificationTemplate"},
            {75, "CodificationTable"},
            {76, "CodificationObjectCode"},
            {76, "ObjectAndCode"},
            {77, "CodificationTopic"},
            {78, "ExternalPropDefCategory"},
            {79, "VersionAbleObject"},
            {80, "ClassificationElement"},
            {81, "ClassificationObject"},
            {82, "CategoryObject"},
            {83, "CodificationNamedObject"},
            {84, "ArticleAbleObject"},
            {85, "Version"},
            {86, "CodificationInUseObject"}});
  addTables({"ARTICLE", "CodificationAttribute", "CodificationAttributeItem", "CodificationCode",
             "CodificationGroup", "CodificationObject", "CodificationObjectInTable", "CodificationTemplate",
             "CodificationTemplateItem", "CodificationTable", "CodificationTSV", "CodificationObjectCode",
             "CodificationTopic", "Version"});
}

// Table names without owner prefixes, upper case.
QStringList tableNames(const QSqlDatabase& db) {
  QStringList out;
  // Lets callers compare with plain upper-case names whatever the driver reports: both
  // "public.version" and "version" become "VERSION". Views are not included.
  for (QString name : db.tables(QSql::Tables)) {
    const int dot = name.indexOf('.');
    if (dot >= 0) name = name.mid(dot + 1);
    out << name.toUpper();
  }
  return out;
}

// Records the current version: the existing first row, or a new Version
// object numbered from the shared counter.
void writeCurrentVersion(Upgrader& u, QSqlDatabase& db) {
  QSqlQuery q(db);
  // The lowest BOLD_ID counts as the version row, the same order in which the version is read.
  if (!q.exec("SELECT BOLD_ID FROM VERSION ORDER BY BOLD_ID"))
    throw DatabaseUpgradeError("Ошибка чтения таблицы VERSION: " + q.lastError().text());
  if (q.next()) {
    // The value is copied out before the query is finished, as the finished query can no longer
    // supply it. Finishing also releases the result before the same table is updated.
    const QVariant id = q.value(0);
    q.finish();
    u.exec("UPDATE VERSION SET NUM=?, SUBNUM=? WHERE BOLD_ID=?",
           {CurrentStructureVersion.num, CurrentStructureVersion.subNum, id});
    return;
  }
  q.finish();
  // The class number is taken from the database itself instead of being assumed to be 85.
  if (!q.exec("SELECT BOLD_TYPE FROM BOLD_TYPE WHERE CLASSNAME = 'Version'") || !q.next())
    throw DatabaseUpgradeError("В таблице BOLD_TYPE нет класса Version");
  const int type = q.value(0).toInt();
  q.finish();
  // The counter holds the next free number, as the object layer reads it.
  // It is raised before it is read, so that another writer inside this
  // moment cannot take the same number.
  u.exec("UPDATE BOLD_ID SET BOLD_ID = BOLD_ID + 1");
  if (!q.exec("SELECT BOLD_ID FROM BOLD_ID") || !q.next())
    throw DatabaseUpgradeError("Ошибка чтения счётчика BOLD_ID: " + q.lastError().text());
  // The counter was raised first, so the free number is one below what is read now: 500 becomes
  // 501, and the new object gets 500.
  const int id = q.value(0).toInt() - 1;
  q.finish();
  // An object needs its row in BOLD_OBJECT as well as the one in its own table, both with the same
  // number and class.
  u.exec("INSERT INTO BOLD_OBJECT (BOLD_ID, BOLD_TYPE) VALUES (?, ?)", {id, type});
  u.exec("INSERT INTO VERSION (BOLD_ID, BOLD_TYPE, NUM, SUBNUM) VALUES (?, ?, ?, ?)",
         {id, type, CurrentStructureVersion.num, CurrentStructureVersion.subNum});
}

}  // namespace

// Returns nothing when the table is missing, cannot be read or is empty; the caller cannot tell
// these cases apart. An unreadable number becomes 0 here, whereas the upgrade refuses it.
std::optional<StructureVersion> ReadStructureVersion(QSqlDatabase& db) {
  if (!tableNames(db).contains("VERSION")) return std::nullopt;
  QSqlQuery q(db);
  if (!q.exec("SELECT NUM, SUBNUM FROM VERSION ORDER BY BOLD_ID") || !q.next()) return std::nullopt;
  return StructureVersion{q.value(0).toInt(), q.value(1).toInt()};
}

// Makes the unique index that keeps an object from holding the same property twice. It throws no
// error of its own: when the index cannot be made, the function returns and the database stays in
// use without it.
void EnsureUniqueKeys(QSqlDatabase& db) {
  const bool pg = isPostgres(db);
  QSqlQuery q(db);
  // Names are compared in upper case because PostgreSQL stores the unquoted index name in lower
  // case. Drivers other than PostgreSQL are asked through SQLite's catalogue.
  const QString exists = pg ? QStringLiteral(
                                  "SELECT COUNT(*) FROM pg_indexes WHERE schemaname = current_schema() "
                                  "AND UPPER(indexname) = 'UQ_PROPERTIES'")
                            : QStringLiteral(
                                  "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND "
                                  "UPPER(name) = 'UQ_PROPERTIES'");
  // The checks run from left to right: no table, a failed query, no row, or an index that already
  // exists each end the work.
  if (!tableNames(db).contains("PROPERTIES") || !q.exec(exists) || !q.next() || q.value(0).toInt() > 0)
    return;
  q.finish();
  // Counts the pairs of object and property that occur more than once, not the surplus rows: one
  // pair stored three times counts as 1. With any such pair the index could not be built, so it is
  // not attempted.
  if (q.exec(
          "SELECT COUNT(*) FROM (SELECT PROPHAVINGOBJECT, PROPDEF FROM PROPERTIES GROUP BY PROPHAVINGOBJECT, "
          "PROPDEF HAVING COUNT(*) > 1) D") &&
      q.next() && q.value(0).toInt() > 0) {
    core::Trace(QStringLiteral("PROPERTIES: %1 objects hold a property twice; no unique index until they are "
                               "merged")
                    .arg(q.value(0).toInt()));
    return;
  }
  q.finish();
  // SET LOCAL lasts only until the end of a transaction, so the lock timeout needs one and does
  // not leak into the rest of the session.
  if (!db.transaction()) return;
  // Waits for other sessions' saves no longer than a save waits for a lock.
  const bool made = (!pg || q.exec("SET LOCAL lock_timeout = '5s'")) &&
                    q.exec("CREATE UNIQUE INDEX UQ_PROPERTIES ON PROPERTIES (PROPHAVINGOBJECT, PROPDEF)");
  const QString why = q.lastError().text();
  // A failed statement and a failed commit both continue to the rollback and are traced.
  if (made && db.commit()) return;
  db.rollback();
  core::Trace(QStringLiteral("PROPERTIES: the unique index was not made: ") + why);
}

// Looks ahead without using the number up; nextIndexName would return this one next.
int NextIndexNumberForTests() { return gIndexCounter + 1; }

void UpgradeDatabaseStructure(QSqlDatabase& db, int databaseKind) {
  // Read once, before any change, so the later checks for VERSION and ADMACTION see the database
  // as it was found.
  const QStringList tables = tableNames(db);
  // A new database gets its whole structure from the object layer instead.
  if (!tables.contains("BOLD_OBJECT") || !tables.contains("BOLD_TYPE")) return;

  Upgrader u(db, databaseKind);
  if (!db.transaction()) throw DatabaseUpgradeError("Не удалось начать транзакцию: " + db.lastError().text());
  try {
    StructureVersion version;
    if (!tables.contains("VERSION")) {
      // The new table stays empty for now; writeCurrentVersion finds no row and inserts the first
      // one.
      u.createTable({"VERSION", {I("NUM"), I("SUBNUM")}, ix({"BOLD_ID", "BOLD_TYPE"})});
      // Without a recorded version, the presence of ADMACTION decides: a database that has it is
      // taken as 11.1, one without it as 11.0.
      version = tables.contains("ADMACTION") ? StructureVersion{11, 1} : StructureVersion{11, 0};
    } else {
      QSqlQuery q(db);
      bool okNum = false, okSub = false;
      if (q.exec("SELECT * FROM VERSION ORDER BY BOLD_ID") && q.next()) {
        // A null or non-numeric value leaves its flag false, and so does an empty table. The
        // upgrade then stops instead of guessing which steps to run.
        version.num = q.value("NUM").toString().toInt(&okNum);
        version.subNum = q.value("SUBNUM").toString().toInt(&okSub);
      }
      if (!okNum || !okSub)
        throw DatabaseUpgradeError("Не удалось прочитать версию структуры базы данных из таблицы VERSION");
    }
    // Any other major number changes nothing, and the transaction is committed with no steps run.
    if (version.num == 11) {
      const bool from111 = version.subNum == 1;
      if (version.subNum == 0) u.stepA();
      if (from111) u.stepB();
      // Comes after stepA or stepB, because it extends the tables those steps bring up to date.
      // The version is written last, as it needs the class that stepC registers.
      u.stepC(from111);
      writeCurrentVersion(u, db);
    }
    if (!db.commit()) throw DatabaseUpgradeError("Не удалось завершить транзакцию: " + db.lastError().text());
  } catch (...) {
    // Reached by errors from the steps and by a failed commit alike; the caller still receives the
    // original exception.
    db.rollback();
    throw;
  }
}

}  // namespace model

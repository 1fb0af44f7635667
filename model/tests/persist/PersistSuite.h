/*
 * Checks that objects and database rows stay in step through the mapper: schema, class numbers,
 * saving, loading, reading on first use, refused saves, undo and queries. SetUp gives a test its
 * own temporary database with the schema made. The test then opens the mapper of a Session,
 * changes objects, calls UpdateDatabase and looks at the result either as rows, with plain SQL
 * through scalar, or as objects of another Session over the same connection. Two Sessions share no
 * objects, so what the second one shows has come from the rows. Changes by other programs are
 * played with SQL through run.
 */
#pragma once
// The persistence suite, run against SQLite and against PostgreSQL: each
// executable instantiates it for its database.
#include <gtest/gtest.h>

#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <memory>

#include "data/sample/SampleCatalogue.h"
#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/ocl/OclSyntax.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/testkit/TestDatabases.h"

namespace persisttest {

using bo::BusinessObject;
using bo::ObjectSystem;
using bo::PersistenceMapper;
using sample::link;
using sample::setValue;
using sample::single;
using sample::value;

// Reads the first column of the first row as a number. The checks are EXPECT because gtest's
// ASSERT macros return without a value and so cannot stand in a function that returns one; after a
// failed prepare the code goes on and ends at the -999 below.
inline qint64 scalar(QSqlDatabase db, const QString& sql, const QVariantList& binds = {}) {
  QSqlQuery q(db);
  EXPECT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString() << " " << sql.toStdString();
  for (const QVariant& v : binds) q.addBindValue(v);
  EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString() << " " << sql.toStdString();
  // No row gives -999, which no count can equal, so a query that found nothing is not taken for a
  // count of 0. A NULL in the column does read as 0.
  return q.next() ? q.value(0).toLongLong() : -999;
}

// Runs a statement for its effect. A failed ASSERT here leaves this function and not the calling
// test, which goes on with the database unchanged, so look at the first failure reported when
// several follow.
inline void run(QSqlDatabase db, const QString& sql, const QVariantList& binds = {}) {
  QSqlQuery q(db);
  if (binds.isEmpty()) {  // statements such as ALTER cannot be prepared everywhere
    ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString() << " " << sql.toStdString();
    return;
  }
  // With values to bind the statement has to be prepared; they fill the question marks in list
  // order, so the list must be as long as the marks and in the same order.
  ASSERT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
  for (const QVariant& v : binds) q.addBindValue(v);
  ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString() << " " << sql.toStdString();
}

// A fresh object system with its mapper over the test database.
struct Session {
  // The mapper is built on the system, so the system must be declared above it: members are
  // constructed in order of declaration and destroyed in reverse, which also takes the mapper down
  // while its system still exists. The QSqlDatabase passed by value is a handle to the same
  // connection, not a new one.
  explicit Session(QSqlDatabase db) : system(sample::catalogueModel()), mapper(system, db) {}
  ObjectSystem system;
  PersistenceMapper mapper;
  // The name must be in the model, since the result of findClass is dereferenced unchecked; the
  // same holds for both names given to member below.
  const bo::ClassInfo& cls(const char* name) { return *system.model().findClass(QString::fromLatin1(name)); }
  const bo::MemberInfo& member(const char* cls, const char* name) {
    return *system.model().findClass(QString::fromLatin1(cls))->findMember(QString::fromLatin1(name));
  }
};

// The parameter names the database kind: "postgres" takes the PostgreSQL branch in SetUp and any
// other text takes SQLite. Suites derived from this one get the same set-up and tear-down.
class PersistSuite : public ::testing::TestWithParam<const char*> {
 protected:
  // Makes the temporary database, keeps its connection in db_ and creates the schema. The mapper
  // is left for each test to open, so a test can first alter tables or type rows and see how an
  // opening copes with them.
  void SetUp() override {
    if (QLatin1String(GetParam()) == QLatin1String("postgres")) {
      TESTKIT_REQUIRE_PG(server);
      pg_ = std::make_unique<testkit::TempPgDatabase>(server);
      ASSERT_TRUE(pg_->error().isEmpty()) << pg_->error().toStdString();
      db_ = pg_->open(QStringLiteral("persist_pg"));
      ASSERT_TRUE(db_.isOpen()) << db_.lastError().text().toStdString();
    } else {
      lite_ = std::make_unique<testkit::TempCatalogue>();
      db_ = lite_->db();
    }
    // This Session ends with SetUp, so a test starts with no mapper or objects left from making
    // the schema.
    Session s(db_);
    s.mapper.createSchema();
  }
  // Another connection to the same database, as a second program holds it.
  QSqlDatabase openAgain(const QString& name, const QString& sqliteOptions = {}) {
    // Noted before the connection is made, so TearDown removes it even if opening fails. Use a
    // different name for each connection in a test: Qt replaces an existing connection when
    // addDatabase gets its name again.
    extra_ << name;
    // On PostgreSQL the options argument has no effect; it is meant for the SQLite connection made
    // below.
    if (pg_) return pg_->open(name);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(lite_->filePath());
    db.setConnectOptions(sqliteOptions);
    EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
    return db;
  }
  // The order matters. Qt wants no live handle to a connection when it is removed, so db_ is
  // emptied first; then the named connections go, and last the temporary databases they were
  // connected to. A handle a test keeps must therefore end with the test body.
  void TearDown() override {
    db_ = QSqlDatabase();
    for (const QString& name : extra_) QSqlDatabase::removeDatabase(name);
    if (pg_) QSqlDatabase::removeDatabase(QStringLiteral("persist_pg"));
    pg_.reset();
    lite_.reset();
  }
  // Tells the two databases apart by which owner SetUp filled, for expectations that differ
  // between them, such as the column type of a long text.
  bool postgres() const { return pg_ != nullptr; }

  QSqlDatabase db_;
  QStringList extra_;
  // After a successful SetUp exactly one of lite_ and pg_ is set. It owns the temporary database
  // behind db_, so it has to outlast the connections to it.
  std::unique_ptr<testkit::TempCatalogue> lite_;
  std::unique_ptr<testkit::TempPgDatabase> pg_;
};

// Lists a table's columns in table order. The condition 1=0 returns no rows, yet the result still
// describes its columns. Names are put in capitals because PostgreSQL reports unquoted names in
// small letters, and the table name is pasted in because an identifier cannot be bound as a value.
// A missing table fails the check.
inline QStringList columnsOf(QSqlDatabase db, const QString& table) {
  QSqlQuery q(db);
  EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM %1 WHERE 1=0").arg(table))) << table.toStdString();
  QStringList out;
  const QSqlRecord r = q.record();
  for (int i = 0; i < r.count(); ++i) out << r.fieldName(i).toUpper();
  return out;
}

// Compares the schema with the model in two ways: a loop derives the expected columns from the
// model's members, and a short written list gives them for four tables. The written list would
// catch an error in the model itself, which the loop would simply follow.
TEST_P(PersistSuite, NewDatabaseHasEveryClassTableWithItsColumnsInMemberOrder) {
  Session s(db_);
  s.mapper.open();
  // Every concrete stored class: its table holds its stored attributes,
  // single roles and link ends, inherited ones first, in member order.
  int tables = 0;
  for (const bo::ClassInfo* c : s.system.model().classes()) {
    SCOPED_TRACE(c->name.toStdString());
    const bo::TableMap* t = s.mapper.tableOf(*c);
    if (c->abstract || c->transient) {
      EXPECT_FALSE(t);
      continue;
    }
    // A concrete stored class without a table is passed over here without a failure; the count
    // after the loop is what notices if many go missing.
    if (!t) continue;
    ++tables;
    EXPECT_EQ(t->table, c->table.toUpper());
    // The number and the class number come first in a class table. The members follow in the
    // model's order, and a multi role adds nothing because its links are kept in columns of other
    // rows.
    QStringList want{"BOLD_ID", "BOLD_TYPE"};
    for (const bo::MemberInfo* m : c->members)
      if (m->storage == bo::Storage::Stored && !m->column.isEmpty() && m->kind != bo::MemberKind::MultiRole)
        want << m->column.toUpper();
    EXPECT_EQ(columnsOf(db_, t->table), want);
  }
  // Keeps the loop from passing with nothing compared: at least 51 classes must have had a table.
  EXPECT_GT(tables, 50);
  // The same seen from the catalogue's side, for a few kinds of table.
  const struct {
    const char* table;
    const char* columns;
  } rows[] = {
      {"MATERIAL", "STATUS,CATEGORY,OBJECTID,VERSIONID,NAME,DESCRIPTION,PARTOF,CODE,ABILITY,GOST_MAT"},
      {"SORTAMENTMATERIAL", "STATUS,CATEGORY,GOST_TU,SORTAMENT,MATERIAL"},
      {"PROPVALUE", "BU_MAX,BU_MIN,BU_ORIGIN,FORMATTYPE,TEXTVALUE,ENUMITEM,PROPERTIES,CONTEXT"},
      {"VERSION", "NUM,SUBNUM"},
  };
  // The written lists leave out the two leading columns, which are put back here. For VERSION the
  // expected list becomes BOLD_ID, BOLD_TYPE, NUM, SUBNUM.
  for (const auto& r : rows)
    EXPECT_EQ(columnsOf(db_, QLatin1String(r.table)),
              QStringList({"BOLD_ID", "BOLD_TYPE"}) + QString::fromLatin1(r.columns).split(u','))
        << r.table;
  for (const char* sys : {"BOLD_OBJECT", "BOLD_TYPE", "BOLD_ID", "BOLD_TABLES"})
    EXPECT_FALSE(columnsOf(db_, QLatin1String(sys)).isEmpty()) << sys;
  EXPECT_EQ(columnsOf(db_, "BOLD_TYPE"), QStringList({"BOLD_TYPE", "CLASSNAME"}));
  // This length is the limit that the tests of too long texts rely on: 50 characters are stored in
  // Code and 51 are refused.
  EXPECT_EQ(s.mapper.sqlType(s.member("Material", "Code")), "VARCHAR(50)");
  EXPECT_EQ(s.mapper.sqlType(s.member("Material", "Description")), postgres() ? "BYTEA" : "BLOB");
  EXPECT_EQ(s.mapper.sqlType(s.member("PropValue", "BU_Origin")), "DOUBLE PRECISION");
}

// Other programs write these numbers into rows themselves, as a later test does with 4 and 13, so
// a new database must give the same class the same number. Both the mapper's answer and the row in
// BOLD_TYPE are checked.
TEST_P(PersistSuite, ClassNumbersAreTheSharedOnes) {
  Session s(db_);
  s.mapper.open();
  const std::pair<const char*, int> fixed[] = {
      {"Properties", 4},      {"PropValue", 13},     {"Assembly", 62},
      {"AssemblyMember", 63}, {"ExtApp", 61},        {"Article", 64},
      {"AdmCategory", 45},    {"Categories", 46},    {"ClassificationNode", 39},
      {"Version", 85},        {"CategoryObject", 82}};
  for (const auto& [name, n] : fixed) {
    EXPECT_EQ(s.mapper.typeNumber(s.cls(name)), n) << name;
    EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM BOLD_TYPE WHERE BOLD_TYPE = ? AND CLASSNAME = ?", {n, name}),
              1)
        << name;
  }
  // An association with a link class is listed under its link class's number.
  EXPECT_EQ(scalar(db_, "SELECT BOLD_TYPE FROM BOLD_TYPE WHERE CLASSNAME = 'MaterialSortament'"),
            s.mapper.typeNumber(s.cls("SortamentMaterial")));
  // Numbers are unique among classes; a number is shared only by a link
  // class and its association.
  const QStringList pairs[] = {
      {"Categories", "CategoriesOfObject"},
      {"Substitution", "SubstitutesSubstitutedBy"},
      {"DefinedSizeValue", "DefinedSizeValues"},
      {"SortamentMaterial", "MaterialSortament"},
      {"CodificationObjectInTable", "CodificationObjectsAndTables"},
      {"CodificationObject", "CodificationOfObject"},
      {"CodificationCode", "CodificationOfAttributeItem"},
      {"CodificationObjectCode", "ObjectAndCode"},
      {"RoleUser", "RolesOfUsers"},
      {"RoleAction", "RolesOfActions"},
      {"RoleCategory", "RolesAndCategories"},
      {"Properties", "PropHavingObjectPropDef"},
  };
  // Groups the class names by number. A number with two or more names goes into shared, which must
  // equal the written pairs exactly: a missing pair fails, and so does a number shared by two
  // unrelated classes.
  QMap<int, QStringList> byNumber;
  QSqlQuery q(db_);
  ASSERT_TRUE(q.exec("SELECT BOLD_TYPE, CLASSNAME FROM BOLD_TYPE")) << q.lastError().text().toStdString();
  while (q.next()) byNumber[q.value(0).toInt()] << q.value(1).toString();
  QList<QStringList> shared;
  for (const QStringList& names : std::as_const(byNumber))
    if (names.size() > 1) shared << names;
  // The query has no ORDER BY, so rows may come in any order. Names are sorted inside each group
  // and then the groups themselves, on both sides. For example Properties and
  // PropHavingObjectPropDef end up with the latter first, because a capital H sorts before a small
  // e.
  for (QStringList& names : shared) names.sort();
  QList<QStringList> want;
  // Taken by value, because the pairs are const and each copy is sorted before it is added.
  for (QStringList names : pairs) {
    names.sort();
    want << names;
  }
  std::sort(shared.begin(), shared.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(shared, want);
}

// The rows are changed before the mapper opens, since opening is when it reads the class numbers.
TEST_P(PersistSuite, ClassNamesInTheTypeTableMatchWithoutCase) {
  // Written in capitals by an older structure: still the class Article.
  run(db_, "UPDATE BOLD_TYPE SET CLASSNAME = 'ARTICLE' WHERE CLASSNAME = 'Article'");
  // A further name under number 46, differing from the association's by its last letter. It must
  // not take the number away from Categories, which the check of classOfType(46) confirms.
  run(db_, "INSERT INTO BOLD_TYPE (BOLD_TYPE, CLASSNAME) VALUES (46, 'CategoriesOfObjects')");
  run(db_, "INSERT INTO BOLD_TYPE (BOLD_TYPE, CLASSNAME) VALUES (300, 'article')");
  Session s(db_);
  s.mapper.open();
  // Article now has two numbers, 64 and 300. Both lead to the class when a row is read, but the
  // class itself keeps the fixed 64 and not the one added later.
  EXPECT_EQ(s.mapper.typeNumber(s.cls("Article")), 64);
  EXPECT_EQ(s.mapper.classOfType(46), &s.cls("Categories"));
  EXPECT_EQ(s.mapper.classOfType(300), &s.cls("Article"));
}

// Takes one class out of the type table and opens twice. The read-only opening must still give the
// class a number to work with and leave the table as it is; the ordinary opening then adds the
// missing row.
TEST_P(PersistSuite, ReadOnlyOpeningNumbersMissingClassesInMemoryOnly) {
  run(db_, "DELETE FROM BOLD_TYPE WHERE CLASSNAME = 'Material'");
  auto materialRows = [&] {
    QSqlQuery q(db_);
    EXPECT_TRUE(q.exec("SELECT COUNT(*) FROM BOLD_TYPE WHERE CLASSNAME = 'Material'") && q.next());
    return q.value(0).toInt();
  };
  {
    // The inner scope ends this Session, so the second opening starts from what the database holds
    // and not from the number given in memory.
    Session s(db_);
    s.mapper.open(PersistenceMapper::OpenMode::ReadOnly);
    EXPECT_GT(s.mapper.typeNumber(s.cls("Material")), 0);
    EXPECT_EQ(materialRows(), 0);
  }
  Session s(db_);
  s.mapper.open();
  EXPECT_EQ(materialRows(), 1);
}

// Every stored member and link of `a` equals that of `b` (ids compared).
inline void expectSameObject(PersistenceMapper& ma, BusinessObject* a, PersistenceMapper& mb,
                             BusinessObject* b) {
  // The caller passes the result of find, which is null for an object that was not loaded; the
  // ASSERT stops before the null pointer is used and names the missing object.
  ASSERT_TRUE(b) << a->classInfo().name.toStdString() << " " << a->id();
  ASSERT_EQ(a->classInfo().name, b->classInfo().name);
  for (const bo::MemberInfo* m : a->classInfo().members) {
    if (m->storage != bo::Storage::Stored) continue;
    SCOPED_TRACE((a->classInfo().name + u'.' + m->name).toStdString());
    // Both systems are built from the same catalogue model, so a member has the same index in the
    // class of either system.
    const bo::MemberInfo* mb2 = b->classInfo().members[m->index];
    // Loading leaves some members unread until they are asked for, so the member is brought into b
    // here before the two sides are compared.
    mb.ensureMember(b, *mb2);
    if (m->isAttribute()) {
      EXPECT_EQ(a->value(m->index), b->value(m->index));
    } else if (!m->isMulti()) {
      BusinessObject* x = a->single(m->index);
      BusinessObject* y = b->single(m->index);
      // An absent link counts as 0, so two absent links agree and an absent one differs from any
      // saved object, whose number is above 0.
      EXPECT_EQ(x ? x->id() : 0, y ? y->id() : 0);
    } else {
      // Compares which objects are linked, not their order: the saving system may hold them in the
      // order they were linked, while a loaded one lists them by number. The order after loading
      // has its own test.
      QList<qint64> x, y;
      for (BusinessObject* o : a->objects(m->index)) x << o->id();
      for (BusinessObject* o : b->objects(m->index)) y << o->id();
      std::sort(x.begin(), x.end());
      std::sort(y.begin(), y.end());
      EXPECT_EQ(x, y);
    }
  }
}

// Saves a catalogue of at least 700 objects from one system, loads it into a new one and compares
// every object member by member. The counts in the tables are then checked against those reported
// by the builder.
TEST_P(PersistSuite, CatalogueRoundTripsThroughANewObjectSystem) {
  Session a(db_);
  a.mapper.open();
  const sample::CatalogueCounts n = sample::buildCatalogue(a.system, 700);
  ASSERT_GE(n.objects, 700);
  a.mapper.UpdateDatabase();
  EXPECT_FALSE(a.system.hasDirtyObjects());
  std::vector<BusinessObject*> all;
  // Abstract classes are skipped because their extent spans the concrete classes below them, and
  // those objects would be collected twice. The count check after the loop would show any such
  // doubling.
  for (const bo::ClassInfo* c : a.system.model().classes())
    if (!c->abstract)
      all.insert(all.end(), a.system.extentObjects(*c).begin(), a.system.extentObjects(*c).end());
  ASSERT_EQ(int(all.size()), n.objects);
  for (BusinessObject* o : all) ASSERT_FALSE(o->isNew());

  Session b(db_);
  b.mapper.open();
  b.mapper.loadAll();
  EXPECT_EQ(b.system.objectCount(), n.objects);
  for (BusinessObject* o : all) expectSameObject(a.mapper, o, b.mapper, b.system.find(o->id()));

  // Register and class rows share BOLD_ID, and the register has the class number.
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM BOLD_OBJECT"), n.objects);
  // The join counts a material if its register row exists under the same number and both rows
  // carry the class number of Material; a row lacking either makes the count fall short.
  EXPECT_EQ(scalar(db_,
                   "SELECT COUNT(*) FROM MATERIAL m JOIN BOLD_OBJECT o ON o.BOLD_ID = m.BOLD_ID "
                   "WHERE o.BOLD_TYPE = m.BOLD_TYPE AND o.BOLD_TYPE = ?",
                   {b.mapper.typeNumber(b.cls("Material"))}),
            n.materials);
  EXPECT_EQ(scalar(db_,
                   "SELECT COUNT(*) FROM PROPVALUE p JOIN BOLD_OBJECT o ON o.BOLD_ID = p.BOLD_ID "
                   "WHERE o.BOLD_TYPE = 13 AND p.BOLD_TYPE = 13"),
            n.propertyValues);
  // The counter stands one past the last number taken.
  EXPECT_EQ(scalar(db_, "SELECT BOLD_ID FROM BOLD_ID"),
            scalar(db_, "SELECT MAX(BOLD_ID) FROM BOLD_OBJECT") + 1);
}

// Follows one material and its group through their first save: the temporary number is replaced,
// the system finds the object under the new one, and the link column holds the group's final
// number.
TEST_P(PersistSuite, SavingGivesDatabaseNumbersAndRunsCompleteUpdate) {
  Session a(db_);
  a.mapper.open();
  BusinessObject* m = a.system.create(u"Material");
  BusinessObject* g = a.system.create(u"MaterialGroup");
  link(m, "partOf", g);
  // An object not yet saved has a negative number, so it cannot clash with one from the counter.
  EXPECT_LT(value(m, "BoldID").toInt(), 0);
  a.mapper.UpdateDatabase();
  EXPECT_GT(m->id(), 0);
  EXPECT_EQ(a.system.find(m->id()), m);
  // CompleteUpdate marks BoldID out of date: it now reads the number.
  EXPECT_EQ(value(m, "BoldID").toLongLong(), m->id());
  // Both objects get their numbers in the same save, so the link must be written with the group's
  // new number and not with the temporary one it had when they were linked.
  EXPECT_EQ(scalar(db_, "SELECT PARTOF FROM MATERIAL WHERE BOLD_ID = ?", {m->id()}), g->id());
}

// The lists are compared by object number after a full load, so a role reads in the same order
// whatever order the database returned the rows in.
TEST_P(PersistSuite, MultiRolesListTheirObjectsInNumberOrder) {
  Session a(db_);
  a.mapper.open();
  sample::buildCatalogue(a.system, 300);
  a.mapper.UpdateDatabase();
  Session b(db_);
  b.mapper.open();
  b.mapper.loadAll();
  const int parts = b.member("MaterialGroup", "parts").index;
  for (BusinessObject* g : b.system.extentObjects(b.cls("MaterialGroup"))) {
    const auto& v = g->objects(parts);
    EXPECT_TRUE(std::is_sorted(v.begin(), v.end(), [](auto* x, auto* y) { return x->id() < y->id(); }));
  }
}

// A link-class association shows up as two lists on the material, the linked objects and the link
// objects, and position i in one must belong to position i in the other. Code that walks both with
// one index depends on this.
TEST_P(PersistSuite, LinkClassListsStayAlignedAfterLoading) {
  Session a(db_);
  a.mapper.open();
  sample::buildCatalogue(a.system, 300);
  a.mapper.UpdateDatabase();
  Session b(db_);
  b.mapper.open();
  b.mapper.loadExtent(b.cls("Material"));
  b.mapper.loadExtent(b.cls("SortamentMaterial"));
  const int sort = b.member("Material", "sortament").index;
  const int links = b.member("Material", "SortamentMaterial").index;
  const int linkSort = b.member("SortamentMaterial", "sortament").index;
  int seen = 0;
  for (BusinessObject* m : b.system.extentObjects(b.cls("Material"))) {
    const auto& s = m->objects(sort);
    const auto& l = m->objects(links);
    // An ASSERT, because the loop below indexes the second list by the length of the first.
    ASSERT_EQ(s.size(), l.size());
    for (size_t i = 0; i < s.size(); ++i, ++seen) EXPECT_EQ(l[i]->single(linkSort), s[i]);
  }
  // Without this the test would pass on a catalogue in which no material has a sortament.
  EXPECT_GT(seen, 0);
}

// Goes both ways: what empty and null values look like in the rows after a save, and what NULLs
// put into the columns by SQL look like as values after a load.
TEST_P(PersistSuite, EmptyTextsStayEmptyAndNullsStayNull) {
  Session a(db_);
  a.mapper.open();
  BusinessObject* m = a.system.create(u"Material");
  setValue(m, "Name", QString(""));  // may be null, but is empty
  setValue(m, "Code", QVariant());   // null
  BusinessObject* t = a.system.create(u"TypoSizeValue");
  setValue(t, "ItemKey", QString());
  a.mapper.UpdateDatabase();
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM MATERIAL WHERE NAME = '' AND CODE IS NULL"), 1);
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM TYPOSIZEVALUE WHERE ITEMKEY = ''"), 1);
  // NULL in a column whose member may not be null reads as empty text / 0.
  run(db_, "UPDATE TYPOSIZEVALUE SET ITEMKEY = NULL");
  // Code may be null and stays invalid after loading, while Ability and ItemKey may not and come
  // back as 0 and empty text. The second Session is needed because the first still holds its own
  // values.
  run(db_, "UPDATE MATERIAL SET ABILITY = NULL");
  Session b(db_);
  b.mapper.open();
  b.mapper.loadAll();
  BusinessObject* m2 = b.system.find(m->id());
  BusinessObject* t2 = b.system.find(t->id());
  EXPECT_EQ(value(m2, "Name"), QVariant(QString("")));
  EXPECT_FALSE(value(m2, "Code").isValid());
  EXPECT_EQ(value(m2, "Ability"), QVariant(0));
  EXPECT_EQ(value(t2, "ItemKey"), QVariant(QString("")));
}

// A number that may not be null, written as null, holds 0 in memory; the row
// holds the same, as a text holds empty text, inserted or updated.
TEST_P(PersistSuite, ANumberThatMayNotBeNullWrittenNullIsStoredAsZero) {
  Session a(db_);
  a.mapper.open();
  BusinessObject* m = a.system.create(u"Material");
  setValue(m, "Name", QString("X"));
  setValue(m, "Ability", 3);
  a.mapper.UpdateDatabase();
  // m already has a row, so this null goes out through an update. The object made next is set to
  // null before its first save and goes through an insert, so both ways of writing are covered.
  setValue(m, "Ability", QVariant());
  BusinessObject* n = a.system.create(u"Material");
  setValue(n, "Name", QString("Y"));
  setValue(n, "Ability", 4);
  setValue(n, "Ability", QVariant());
  a.mapper.UpdateDatabase();
  EXPECT_EQ(value(m, "Ability"), QVariant(0));
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM MATERIAL WHERE ABILITY = 0 AND BOLD_ID IN (?, ?)",
                   {m->id(), n->id()}),
            2);
}

// Gives three materials the three forms of a link that leads nowhere: -1, NULL, and the number
// 999999, for which there is no object. After loading, all three must read as no link.
TEST_P(PersistSuite, MissingAndDanglingLinksReadAsNoLink) {
  Session a(db_);
  a.mapper.open();
  BusinessObject* g = a.system.create(u"MaterialGroup");
  BusinessObject* m1 = a.system.create(u"Material");
  BusinessObject* m2 = a.system.create(u"Material");
  BusinessObject* m3 = a.system.create(u"Material");
  for (BusinessObject* m : {m1, m2, m3}) link(m, "partOf", g);
  a.mapper.UpdateDatabase();
  run(db_, "UPDATE MATERIAL SET PARTOF = -1 WHERE BOLD_ID = ?", {m1->id()});
  run(db_, "UPDATE MATERIAL SET PARTOF = NULL WHERE BOLD_ID = ?", {m2->id()});
  run(db_, "UPDATE MATERIAL SET PARTOF = 999999 WHERE BOLD_ID = ?", {m3->id()});
  Session b(db_);
  b.mapper.open();
  b.mapper.loadExtent(b.cls("Material"));
  for (BusinessObject* m : {m1, m2, m3}) EXPECT_EQ(single(b.system.find(m->id()), "partOf"), nullptr);
  // Saved, the row says what memory holds: no link.
  setValue(b.system.find(m3->id()), "Name", QString("Изменён"));
  b.mapper.UpdateDatabase();
  // Just the name was set on this material, yet the stored 999999 has become NULL: the save also
  // puts right a link that could not be resolved on loading.
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM MATERIAL WHERE BOLD_ID = ? AND PARTOF IS NULL", {m3->id()}), 1);
}

// Fixes what another program may rely on when it writes rows by hand: the counter, the register
// row, the class numbers 4 and 13, and -1 for no link. Objects must load from such rows and later
// saves must number after them.
TEST_P(PersistSuite, RowsWrittenWithPlainSqlAreReadAsObjects) {
  Session a(db_);
  a.mapper.open();
  BusinessObject* mat = a.system.create(u"Material");
  setValue(mat, "Name", QString("Клей БФ-2"));
  BusinessObject* def = a.system.create(u"PropDef");
  setValue(def, "Name", QString("Прочность"));
  a.mapper.UpdateDatabase();

  // As another program does it: a number from the counter per object, the
  // class row and the register row with the fixed class numbers.
  auto ownId = [&] {
    // The counter holds the next free number, so it is read first and then moved on by one. If it
    // stands at 10, valueId is 10, propId is 11, and the counter is left at 12.
    const qint64 id = scalar(db_, "SELECT BOLD_ID FROM BOLD_ID");
    run(db_, "UPDATE BOLD_ID SET BOLD_ID = ?", {id + 1});
    return id;
  };
  const qint64 valueId = ownId();
  const qint64 propId = ownId();
  EXPECT_EQ(propId, valueId + 1);
  run(db_, "INSERT INTO PROPERTIES (BOLD_ID, BOLD_TYPE, PROPHAVINGOBJECT, PROPDEF) VALUES (?, 4, ?, ?)",
      {propId, mat->id(), def->id()});
  run(db_, "INSERT INTO BOLD_OBJECT (BOLD_ID, BOLD_TYPE) VALUES (?, 4)", {propId});
  run(db_, "INSERT INTO BOLD_OBJECT (BOLD_ID, BOLD_TYPE) VALUES (?, 13)", {valueId});
  run(db_,
      "INSERT INTO PROPVALUE (BOLD_ID, BOLD_TYPE, BU_MAX, BU_MIN, BU_ORIGIN, FORMATTYPE, TEXTVALUE, "
      "ENUMITEM, "
      "PROPERTIES, CONTEXT) VALUES (?, 13, 0, 0, 0, 4, ?, -1, ?, -1)",
      {valueId, QString("it's; \"клей\""), propId});

  Session b(db_);
  b.mapper.open();
  BusinessObject* m2 = b.mapper.load({mat->id()}).at(0);
  const bo::MemberInfo& propDef = b.member("Material", "propDef");
  // propDef runs through the link class, so fetching it also brings in the Properties object that
  // makes the link. That is why find can give it below although it was not loaded by number.
  b.mapper.fetchLink({m2}, propDef);
  ASSERT_EQ(m2->objects(propDef.index).size(), 1u);
  EXPECT_EQ(m2->objects(propDef.index)[0]->id(), def->id());
  BusinessObject* props = b.system.find(propId);
  ASSERT_TRUE(props);
  EXPECT_EQ(props->classInfo().name, "Properties");
  b.mapper.fetchLink({props}, b.member("Properties", "propValue"));
  BusinessObject* pv = b.system.find(valueId);
  ASSERT_TRUE(pv);
  EXPECT_EQ(single(pv, "properties"), props);
  // ENUMITEM and CONTEXT were both written as -1, which must read as no link.
  EXPECT_EQ(single(pv, "enumItem"), nullptr);
  EXPECT_EQ(single(pv, "context"), nullptr);
  b.mapper.ensureMember(pv, b.member("PropValue", "TextValue"));
  EXPECT_EQ(value(pv, "TextValue"), QVariant(QString("it's; \"клей\"")));
  EXPECT_EQ(value(pv, "FormatType"), QVariant(4));

  // The next save takes numbers after the ones taken by hand.
  BusinessObject* more = b.system.create(u"Material");
  b.mapper.UpdateDatabase();
  // The save takes the value the hand-moved counter was left at. With the numbers 10 and 11 taken
  // by hand, the new material gets 12.
  EXPECT_EQ(more->id(), propId + 1);
}

// Description and VersionID stay unread after the extent is loaded. The test reads them one at a
// time, by ensureMember and by fetchMember, and checks after each step what has been read.
TEST_P(PersistSuite, MembersFetchedOnFirstUseAreReadOnlyWhenAsked) {
  Session a(db_);
  a.mapper.open();
  BusinessObject* m = a.system.create(u"Material");
  setValue(m, "Description", QByteArray("long text"));
  setValue(m, "VersionID", QString("2.0"));
  a.mapper.UpdateDatabase();

  Session b(db_);
  b.mapper.open();
  b.mapper.loadExtent(b.cls("Material"));
  BusinessObject* m2 = b.system.find(m->id());
  const bo::MemberInfo& desc = b.member("Material", "Description");
  const bo::MemberInfo& ver = b.member("Material", "VersionID");
  EXPECT_FALSE(b.mapper.isMemberFetched(m2, desc));
  EXPECT_FALSE(b.mapper.isMemberFetched(m2, ver));
  // A save of another member does not touch what was never read.
  setValue(m2, "Name", QString("Новое имя"));
  b.mapper.UpdateDatabase();
  b.mapper.ensureMember(m2, desc);
  EXPECT_TRUE(b.mapper.isMemberFetched(m2, desc));
  // The stored text survived the save of Name made while Description was unread; had the save
  // written the unread member, the empty value in memory would have replaced it.
  EXPECT_EQ(m2->value(desc.index).toByteArray(), QByteArray("long text"));
  // Reading one delayed member does not bring in the other, although both are columns of the same
  // row.
  EXPECT_FALSE(b.mapper.isMemberFetched(m2, ver));
  b.mapper.fetchMember({m2}, ver);
  EXPECT_EQ(m2->value(ver.index), QVariant(QString("2.0")));
}

// The system tells one mapper of its changes: a second one on the same
// objects is refused, and the first still saves what changes.
TEST_P(PersistSuite, ASecondMapperOnTheSameObjectsIsRefused) {
  Session a(db_);
  a.mapper.open();
  BusinessObject* m = a.system.create(u"Material");
  setValue(m, "Name", QString("Медь"));
  a.mapper.UpdateDatabase();
  try {
    PersistenceMapper second(a.system, db_);
    ADD_FAILURE() << "a second mapper was made";
  } catch (const bo::PersistError& e) {
    EXPECT_TRUE(e.message().contains("already have a database mapper")) << e.message().toStdString();
  }
  // The refused constructor must leave the system's loader as it was. If it had put itself there
  // before throwing, reads on first use would go to a mapper that no longer exists.
  EXPECT_EQ(a.system.memberLoader(), &a.mapper);
  setValue(m, "Name", QString("Медь М1"));
  a.mapper.UpdateDatabase();
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM MATERIAL WHERE BOLD_ID = ? AND NAME = ?",
                   {m->id(), QString("Медь М1")}),
            1);
  // Once the first is gone, another may take its place.
  ObjectSystem other(sample::catalogueModel());
  { PersistenceMapper first(other, db_); }
  // Destroying the first mapper, at the end of its scope above, must release the system; otherwise
  // this construction would be refused like the one before.
  EXPECT_NO_THROW({ PersistenceMapper again(other, db_); });
}

// A member read on first use is held once, by the object: nothing of the
// rows read is kept aside, whether read for one object or many.
TEST_P(PersistSuite, MembersReadOnFirstUseAreNotKeptTwice) {
  Session a(db_);
  a.mapper.open();
  for (int i = 0; i < 3; ++i) {
    BusinessObject* m = a.system.create(u"Material");
    setValue(m, "VersionID", QString("v%1").arg(i));
    setValue(m, "Description", QByteArray("text"));
  }
  a.mapper.UpdateDatabase();

  Session b(db_);
  b.mapper.open();
  b.mapper.loadExtent(b.cls("Material"));
  const auto& all = b.system.extentObjects(b.cls("Material"));
  const std::vector<BusinessObject*> materials(all.begin(), all.end());
  b.mapper.ensureMember(materials.front(), b.member("Material", "VersionID"));
  b.mapper.fetchMember(materials, b.member("Material", "Description"));
  // Checked after a read for one object and another for all three, since both ways of reading must
  // leave nothing behind.
  EXPECT_EQ(b.mapper.keptSnapshots(), 0);
  EXPECT_EQ(materials.back()->value(b.member("Material", "Description").index).toByteArray(), "text");
}

TEST_P(PersistSuite, AMemberWrittenBeforeItsFirstReadKeepsTheWrite) {
  Session a(db_);
  a.mapper.open();
  BusinessObject* m = a.system.create(u"Material");
  setValue(m, "Description", QByteArray("stored text"));
  a.mapper.UpdateDatabase();

  Session b(db_);
  b.mapper.open();
  b.mapper.loadExtent(b.cls("Material"));
  BusinessObject* m2 = b.system.find(m->id());
  const bo::MemberInfo& desc = b.member("Material", "Description");
  // A precondition of the test: if loading had already read the description, the write below would
  // not be a write before the first read.
  ASSERT_FALSE(b.mapper.isMemberFetched(m2, desc));
  setValue(m2, "Description", QByteArray("typed text"));
  // This read must not fetch the stored text over the typed one: a written member counts as known
  // even though its column was never read.
  EXPECT_EQ(m2->value(desc.index).toByteArray(), QByteArray("typed text"));
  b.mapper.UpdateDatabase();

  Session c(db_);
  c.mapper.open();
  c.mapper.loadExtent(c.cls("Material"));
  BusinessObject* m3 = c.system.find(m->id());
  EXPECT_EQ(m3->value(c.member("Material", "Description").index).toByteArray(), QByteArray("typed text"));
}

// Here no fetch is asked for by name. Reading a role or a value from the object itself must make
// the mapper read the rows, and the results are compared with the objects that were saved.
TEST_P(PersistSuite, LinksAndDelayedMembersAreReadWhenFirstTouched) {
  Session a(db_);
  a.mapper.open();
  sample::buildCatalogue(a.system, 300);
  a.mapper.UpdateDatabase();
  BusinessObject* group = a.system.extentObjects(a.cls("MaterialGroup")).back();
  BusinessObject* mat = a.system.extentObjects(a.cls("Material")).front();

  Session b(db_);
  b.mapper.open();
  BusinessObject* g = b.mapper.load({group->id()}).at(0);
  const bo::MemberInfo& parts = b.member("MaterialGroup", "parts");
  // isLinkFetched asks without reading, so this check does not itself cause the fetch that the
  // next step tests.
  EXPECT_FALSE(b.mapper.isLinkFetched(g, parts));
  // Reading the role reads the rows that point at the group.
  EXPECT_EQ(g->objects(parts.index).size(), group->objects(parts.index).size());
  EXPECT_TRUE(b.mapper.isLinkFetched(g, parts));

  BusinessObject* m = b.mapper.load({mat->id()}).at(0);
  const bo::MemberInfo& desc = b.member("Material", "Description");
  EXPECT_FALSE(b.mapper.isMemberFetched(m, desc));
  EXPECT_EQ(m->value(desc.index), mat->value(desc.index));
  EXPECT_TRUE(b.mapper.isMemberFetched(m, desc));
  // A link-class role and its list of link objects come together.
  const bo::MemberInfo& sort = b.member("Material", "sortament");
  const bo::MemberInfo& links = b.member("Material", "SortamentMaterial");
  EXPECT_EQ(m->objects(links.index).size(), mat->objects(links.index).size());
  EXPECT_EQ(m->objects(sort.index).size(), mat->objects(sort.index).size());
}

// The column goes before the mapper opens, because opening is when it learns which columns a table
// has. The value set on Code stays in memory and the save leaves the column out instead of
// failing.
TEST_P(PersistSuite, AColumnTheDatabaseLacksReadsAsNullAndIsNotWritten) {
  run(db_, "ALTER TABLE MATERIAL DROP COLUMN CODE");
  Session a(db_);
  a.mapper.open();
  BusinessObject* m = a.system.create(u"Material");
  setValue(m, "Code", QString("M-1"));
  setValue(m, "Name", QString("Латунь"));
  a.mapper.UpdateDatabase();
  Session b(db_);
  b.mapper.open();
  BusinessObject* m2 = b.mapper.load({m->id()}).at(0);
  EXPECT_FALSE(value(m2, "Code").isValid());
  EXPECT_EQ(value(m2, "Name"), QVariant(QString("Латунь")));
  // A select over the missing column runs in memory instead.
  bool inDb = true;
  // inDb starts as true, so the check below passes just if the call itself reports that the
  // database was not used.
  bo::evaluateQuery(b.mapper, u"Material.allInstances->select(code = 'M-1')", nullptr,
                    bo::EvalMode::DatabaseThenMemory, &inDb);
  EXPECT_FALSE(inDb);
}

// A program opening one system after another over its connection reads the
// tables' columns once: a later opening takes them from the first; the class
// numbers it still reads.
TEST_P(PersistSuite, AnOpeningWithAnEarlierLayoutTakesItsColumnsAndReadsTheClassNumbers) {
  run(db_, "ALTER TABLE MATERIAL DROP COLUMN CODE");
  Session a(db_);
  a.mapper.open();
  BusinessObject* m = a.system.create(u"Material");
  setValue(m, "Name", QString("Латунь"));
  a.mapper.UpdateDatabase();
  const PersistenceMapper::Layout layout = a.mapper.layout();
  // What the layout says stands, though the table has the column again.
  run(db_, "ALTER TABLE MATERIAL ADD COLUMN CODE VARCHAR(255)");
  run(db_, "INSERT INTO BOLD_TYPE (BOLD_TYPE, CLASSNAME) VALUES (300, 'Article')");
  Session b(db_);
  b.mapper.open(PersistenceMapper::OpenMode::ReadOnly, layout);
  // The row for 300 was added after the first opening, so knowing it shows that the class numbers
  // were read afresh and did not come with the layout.
  EXPECT_EQ(b.mapper.classOfType(300), &b.cls("Article"));
  BusinessObject* m2 = b.mapper.load({m->id()}).at(0);
  EXPECT_EQ(value(m2, "Name"), QVariant(QString("Латунь")));
  bool inDb = true;
  bo::evaluateQuery(b.mapper, u"Material.allInstances->select(code = 'M-1')", nullptr,
                    bo::EvalMode::DatabaseThenMemory, &inDb);
  // Code is a column of the table again, so a mapper that had read the table could have run this
  // select in the database. Running in memory shows that it went by the layout.
  EXPECT_FALSE(inDb) << "the column was read again";
  // A layout that no opening read is refused.
  Session c(db_);
  EXPECT_THROW(c.mapper.open(PersistenceMapper::OpenMode::ReadOnly, PersistenceMapper::Layout()),
               bo::PersistError);
}

// After the upgrade a program asks for every column its model needs.
TEST_P(PersistSuite, RequiringTheModelsColumnsNamesTheMissingOne) {
  {
    Session complete(db_);
    complete.mapper.open();
    EXPECT_NO_THROW(complete.mapper.requireColumns());
  }
  // The first block shows that a complete database passes, so the refusal that follows comes from
  // this dropped column and nothing else.
  run(db_, "ALTER TABLE MATERIAL DROP COLUMN CODE");
  Session a(db_);
  a.mapper.open();
  try {
    a.mapper.requireColumns();
    ADD_FAILURE() << "a missing column was not noticed";
  } catch (const bo::PersistError& e) {
    EXPECT_TRUE(e.message().contains("MATERIAL") && e.message().contains("CODE"))
        << e.message().toStdString();
  }
}

// Loading the extent of an abstract class must read the tables of the concrete classes under it,
// mark those extents as loaded too, and leave the tables of other classes such as Sortament alone.
TEST_P(PersistSuite, ExtentOfAnAbstractClassSpansItsConcreteTables) {
  Session a(db_);
  a.mapper.open();
  const sample::CatalogueCounts n = sample::buildCatalogue(a.system, 300);
  a.mapper.UpdateDatabase();
  Session b(db_);
  b.mapper.open();
  const bo::ClassInfo& tree = b.cls("AbsTreeElement");
  b.mapper.loadExtent(tree);
  EXPECT_TRUE(b.mapper.isExtentLoaded(tree));
  EXPECT_TRUE(b.mapper.isExtentLoaded(b.cls("Material")));
  EXPECT_FALSE(b.mapper.isExtentLoaded(b.cls("Sortament")));
  EXPECT_EQ(int(b.system.extentObjects(b.cls("Material")).size()), n.materials);
  EXPECT_EQ(int(b.system.extentObjects(b.cls("MaterialGroup")).size()), n.groups);
  const int expected = int(a.system.extentObjects(a.cls("AbsTreeElement")).size());
  EXPECT_EQ(int(b.system.extentObjects(tree).size()), expected);
}

// Fetches one role for a whole list of groups in a single call. Every group must then count as
// fetched and have as many parts as in the system that saved them.
TEST_P(PersistSuite, OneLinkIsFetchedForManyOwnersAtOnce) {
  Session a(db_);
  a.mapper.open();
  sample::buildCatalogue(a.system, 400);
  a.mapper.UpdateDatabase();
  QList<qint64> groupIds;
  for (BusinessObject* g : a.system.extentObjects(a.cls("MaterialGroup"))) groupIds << g->id();

  Session b(db_);
  b.mapper.open();
  std::vector<BusinessObject*> groups = b.mapper.load(groupIds);
  ASSERT_EQ(groups.size(), size_t(groupIds.size()));
  const bo::MemberInfo& parts = b.member("MaterialGroup", "parts");
  for (BusinessObject* g : groups) EXPECT_FALSE(b.mapper.isLinkFetched(g, parts));
  b.mapper.fetchLink(groups, parts);
  for (BusinessObject* g : groups) {
    EXPECT_TRUE(b.mapper.isLinkFetched(g, parts));
    BusinessObject* ga = a.system.find(g->id());
    EXPECT_EQ(g->objects(parts.index).size(), ga->objects(parts.index).size());
  }
  EXPECT_FALSE(b.mapper.isExtentLoaded(b.cls("Sortament")));
}

TEST_P(PersistSuite, ChangesAndDeletionsAreSaved) {
  Session a(db_);
  a.mapper.open();
  sample::buildCatalogue(a.system, 300);
  a.mapper.UpdateDatabase();
  // Kept to compare after the second save, which changes and deletes but creates nothing.
  const qint64 counter = scalar(db_, "SELECT BOLD_ID FROM BOLD_ID");

  Session b(db_);
  b.mapper.open();
  b.mapper.loadAll();
  const auto& mats = b.system.extentObjects(b.cls("Material"));
  // The pointers and the number of the object to delete are taken before Delete, since mats refers
  // to the system's live extent, whose contents the deletion may change.
  BusinessObject* changed = mats[0];
  BusinessObject* gone = mats[1];
  const qint64 goneId = gone->id();
  BusinessObject* otherGroup = b.system.extentObjects(b.cls("MaterialGroup")).back();
  setValue(changed, "Name", QString("Сталь 40Х"));
  link(changed, "partOf", otherGroup);
  gone->Delete();
  b.mapper.UpdateDatabase();
  EXPECT_FALSE(b.system.hasDirtyObjects());
  // No new object: no number taken.
  EXPECT_EQ(scalar(db_, "SELECT BOLD_ID FROM BOLD_ID"), counter);

  Session c(db_);
  c.mapper.open();
  c.mapper.loadAll();
  BusinessObject* c1 = c.system.find(changed->id());
  EXPECT_EQ(value(c1, "Name"), QVariant(QString("Сталь 40Х")));
  EXPECT_EQ(single(c1, "partOf")->id(), otherGroup->id());
  EXPECT_EQ(c.system.find(goneId), nullptr);
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM BOLD_OBJECT WHERE BOLD_ID = ?", {goneId}), 0);
  EXPECT_EQ(c.system.objectCount(), b.system.objectCount());
}

// Each case moves a member to a value that is easy to lose: empty text, null, zero, bytes with a
// zero inside, a negative fraction. The byte array is given its length 2 so that it does not end
// at the zero, and 1.5 and -0.25 are exact in binary, so they can be compared for equality.
TEST_P(PersistSuite, ChangedValuesOfEveryKindAreWrittenAsHeld) {
  struct Case {
    const char* cls;
    const char* member;
    QVariant first, changed;
  };
  const std::vector<Case> cases{
      {"Material", "Name", QString("Сталь"), QString("")},
      {"Material", "Code", QString("A1"), QVariant()},
      {"Material", "Ability", 3, 0},
      {"Material", "Description", QByteArray("a"), QByteArray("\0b", 2)},
      {"PropValue", "BU_Max", 1.5, -0.25},
  };
  Session a(db_);
  a.mapper.open();
  std::vector<qint64> ids;
  for (const Case& c : cases) {
    BusinessObject* o = a.system.create(QString::fromLatin1(c.cls));
    setValue(o, c.member, c.first);
    a.mapper.UpdateDatabase();
    ids.push_back(o->id());
  }

  Session b(db_);
  b.mapper.open();
  for (size_t i = 0; i < cases.size(); ++i) {
    BusinessObject* o = b.mapper.load({ids[i]}).at(0);
    // Confirms the first value before changing it, which also reads a member that loading may have
    // left unread.
    EXPECT_EQ(value(o, cases[i].member), cases[i].first) << cases[i].member;
    setValue(o, cases[i].member, cases[i].changed);
  }
  b.mapper.UpdateDatabase();

  Session c(db_);
  c.mapper.open();
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(value(c.mapper.load({ids[i]}).at(0), cases[i].member), cases[i].changed) << cases[i].member;
  // Empty text and null are checked in the rows as well, since they are two different things
  // there: '' for the name and NULL for the code.
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM MATERIAL WHERE BOLD_ID = ? AND NAME = ''", {ids[0]}), 1);
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM MATERIAL WHERE BOLD_ID = ? AND CODE IS NULL", {ids[1]}), 1);
}

// The limit counts characters, not bytes. Fifty of these Cyrillic letters take 100 bytes in UTF-8
// and still fit the 50 of the column, while the 51st is refused.
TEST_P(PersistSuite, TooLongTextIsRefusedNamingClassMemberAndLimit) {
  Session a(db_);
  a.mapper.open();
  BusinessObject* m = a.system.create(u"Material");
  setValue(m, "Code", QString(51, u'Ж'));
  const qint64 temp = m->id();
  try {
    a.mapper.UpdateDatabase();
    FAIL() << "saved";
  } catch (const bo::PersistError& e) {
    EXPECT_TRUE(e.message().contains("Material.Code")) << e.message().toStdString();
    EXPECT_TRUE(e.message().contains("50")) << e.message().toStdString();
  }
  // The object keeps its temporary number after the refusal, so shortening the text is enough for
  // the same object to be saved by the next call.
  EXPECT_EQ(m->id(), temp);
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM MATERIAL"), 0);
  setValue(m, "Code", QString(50, u'Ж'));
  a.mapper.UpdateDatabase();
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM MATERIAL WHERE CODE = ?", {QString(50, u'Ж')}), 1);
}

// Saving fails with a message naming `what`.
inline void expectSaveRefused(PersistenceMapper& mapper, const char* what) {
  // FAIL leaves this helper and not the test that called it, so the test's later checks still run.
  // An exception that is not a PersistError goes through to the test.
  try {
    mapper.UpdateDatabase();
    FAIL() << "saved";
  } catch (const bo::PersistError& e) {
    EXPECT_TRUE(e.message().contains(QLatin1String(what))) << e.message().toStdString();
  }
}

// More new rows than one insert statement carries: 100 materials of one
// group, the group first.
inline std::vector<BusinessObject*> manyMaterials(Session& a, BusinessObject* group) {
  // The caller makes the group first, and the tests count on that order: new objects take numbers
  // as created, so the group has the first number and the material at index i the one i + 1
  // further on.
  std::vector<BusinessObject*> mats;
  for (int i = 0; i < 100; ++i) {
    mats.push_back(a.system.create(u"Material"));
    setValue(mats.back(), "Name", QStringLiteral("Сталь %1").arg(i));
    link(mats.back(), "partOf", group);
  }
  return mats;
}

TEST_P(PersistSuite, ARowRefusedAmongManyNewOnesLeavesNothingSaved) {
  Session a(db_);
  a.mapper.open();
  BusinessObject* g = a.system.create(u"MaterialGroup");
  const std::vector<BusinessObject*> mats = manyMaterials(a, g);
  // The group will take counter and the material at index i will take counter + 1 + i. The row put
  // in at counter + 70 therefore blocks index 69, the 70th material, after many rows before it
  // have already been sent.
  const qint64 counter = scalar(db_, "SELECT BOLD_ID FROM BOLD_ID");
  // The number the 70th material will take is already used by a row.
  run(db_, "INSERT INTO MATERIAL (BOLD_ID, BOLD_TYPE) VALUES (?, 0)", {counter + 70});
  expectSaveRefused(a.mapper, "Material");
  EXPECT_EQ(scalar(db_, "SELECT BOLD_ID FROM BOLD_ID"), counter);
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM BOLD_OBJECT"), 0);
  // The one row left is the obstacle itself; the materials written before the refusal were rolled
  // back with the rest.
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM MATERIAL"), 1);
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM MATERIALGROUP"), 0);
  for (BusinessObject* m : mats) EXPECT_TRUE(m->isNew());
  EXPECT_TRUE(g->isNew());

  run(db_, "DELETE FROM MATERIAL");
  a.mapper.UpdateDatabase();
  // One register row for the group and one for each of the 100 materials.
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM BOLD_OBJECT"), 101);
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM MATERIAL WHERE PARTOF = ?", {g->id()}), 100);
  // Looks at the first and last rows, at both sides of each multiple of 32, where one insert
  // statement may end and the next begin, and at 69, the row refused before. Name, number and
  // register row must belong together, so values shifted by one row would show.
  for (int i : {0, 31, 32, 63, 64, 69, 95, 96, 99})
    EXPECT_EQ(scalar(db_,
                     "SELECT COUNT(*) FROM MATERIAL m JOIN BOLD_OBJECT o ON o.BOLD_ID = m.BOLD_ID "
                     "WHERE m.BOLD_ID = ? AND m.NAME = ? AND o.BOLD_TYPE = m.BOLD_TYPE",
                     {mats[size_t(i)]->id(), QStringLiteral("Сталь %1").arg(i)}),
              1)
        << i;
}

TEST_P(PersistSuite, ATooLongTextInALaterNewObjectLeavesNothingSaved) {
  Session a(db_);
  a.mapper.open();
  BusinessObject* g = a.system.create(u"MaterialGroup");
  const std::vector<BusinessObject*> mats = manyMaterials(a, g);
  // Index 80 lies well into the list, so 80 valid materials come before the bad one and none of
  // them may be left in the database.
  setValue(mats[80], "Code", QString(51, u'Ж'));
  expectSaveRefused(a.mapper, "Material.Code");
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM BOLD_OBJECT"), 0);
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM MATERIAL"), 0);
  for (BusinessObject* m : mats) EXPECT_TRUE(m->isNew());
  setValue(mats[80], "Code", QString(50, u'Ж'));
  a.mapper.UpdateDatabase();
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM MATERIAL"), 100);
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM MATERIAL WHERE BOLD_ID = ? AND CODE = ?",
                   {mats[80]->id(), QString(50, u'Ж')}),
            1);
}

// Mixes an update with inserts in one save that fails, then compares everything the save could
// have touched: counter, register, both class tables, the list of changed objects, the temporary
// numbers and the value in memory.
TEST_P(PersistSuite, FailedSaveLeavesDatabaseAndObjectsAsTheyWere) {
  Session a(db_);
  a.mapper.open();
  BusinessObject* g = a.system.create(u"MaterialGroup");
  // The group is saved first, so its later change of name is an update while the materials are
  // inserts, and the failure has to undo both kinds.
  a.mapper.UpdateDatabase();
  setValue(g, "Name", QString("Группа"));
  std::vector<BusinessObject*> mats;
  for (int i = 0; i < 3; ++i) {
    mats.push_back(a.system.create(u"Material"));
    link(mats.back(), "partOf", g);
  }
  // The group already has its number, so the three materials take counter, counter + 1 and counter
  // + 2. The row put in at counter + 1 stops the second of them, after the first could have been
  // written.
  const qint64 counter = scalar(db_, "SELECT BOLD_ID FROM BOLD_ID");
  // The second number the save will take is already used by a row.
  run(db_, "INSERT INTO MATERIAL (BOLD_ID, BOLD_TYPE) VALUES (?, 0)", {counter + 1});
  const size_t dirty = a.system.dirtyObjects().size();
  std::vector<qint64> temps;
  for (BusinessObject* m : mats) temps.push_back(m->id());
  expectSaveRefused(a.mapper, "Material");
  EXPECT_EQ(scalar(db_, "SELECT BOLD_ID FROM BOLD_ID"), counter);
  // One register row is the group's from the earlier save, and the one material row counted next
  // is the obstacle.
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM BOLD_OBJECT"), 1);
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM MATERIAL"), 1);
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM MATERIALGROUP WHERE NAME = ?", {QString("Группа")}), 0);
  // If the failed save had cleared the list of changed objects, the repeat further down would find
  // nothing to store.
  EXPECT_EQ(a.system.dirtyObjects().size(), dirty);
  for (size_t i = 0; i < mats.size(); ++i) {
    EXPECT_EQ(mats[i]->id(), temps[i]);
    EXPECT_TRUE(mats[i]->isNew());
  }
  EXPECT_EQ(value(g, "Name"), QVariant(QString("Группа")));
  // With the obstacle gone the same changes save.
  run(db_, "DELETE FROM MATERIAL");
  a.mapper.UpdateDatabase();
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM MATERIAL WHERE PARTOF = ?", {g->id()}), 3);
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM MATERIALGROUP WHERE NAME = ?", {QString("Группа")}), 1);
}

TEST_P(PersistSuite, AChangeToARowAnotherProgramDeletedIsRefused) {
  Session a(db_);
  a.mapper.open();
  BusinessObject* m = a.system.create(u"Material");
  BusinessObject* n = a.system.create(u"Material");
  a.mapper.UpdateDatabase();
  // Removes the class row and leaves the register row, so it is the missing row in MATERIAL that
  // the save has to notice.
  run(db_, "DELETE FROM MATERIAL WHERE BOLD_ID = ?", {m->id()});
  setValue(m, "Name", QString("Бронза"));
  setValue(n, "Name", QString("Латунь"));
  try {
    a.mapper.UpdateDatabase();
    FAIL() << "saved";
  } catch (const bo::PersistError& e) {
    EXPECT_TRUE(e.message().contains(QString::number(m->id()))) << e.message().toStdString();
  }
  // Nothing of the save stays, the other change included.
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM MATERIAL WHERE NAME = ?", {QString("Латунь")}), 0);
  EXPECT_TRUE(a.system.hasDirtyObjects());
}

TEST_P(PersistSuite, UndoingASavedDeletionInsertsTheObjectAgainWithItsNumber) {
  Session a(db_);
  a.mapper.open();
  BusinessObject* m = a.system.create(u"Material");
  setValue(m, "Name", QString("Титан"));
  a.mapper.UpdateDatabase();
  const qint64 id = m->id();
  // Undo is switched on after the first save, so the creation is not part of what it records, and
  // undoLatest takes back the deletion alone.
  a.system.undoHandler().setEnabled(true);
  a.system.undoHandler().setCheckPoint("delete");
  m->Delete();
  a.mapper.UpdateDatabase();
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM MATERIAL WHERE BOLD_ID = ?", {id}), 0);
  ASSERT_TRUE(a.system.undoHandler().undoLatest());
  a.mapper.UpdateDatabase();
  // The object must come back under the number it had, not a new one from the counter, or rows and
  // programs that refer to it by that number would lose it.
  EXPECT_EQ(m->id(), id);
  EXPECT_EQ(
      scalar(db_, "SELECT COUNT(*) FROM MATERIAL WHERE BOLD_ID = ? AND NAME = ?", {id, QString("Титан")}), 1);
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM BOLD_OBJECT WHERE BOLD_ID = ?", {id}), 1);
}

// The objects deleted with a saved deletion come back together: the links
// among them point at rows the same save inserts again.
TEST_P(PersistSuite, UndoingASavedDeletionOfAGroupInsertsItsMaterialsLinkedToIt) {
  Session a(db_);
  a.mapper.open();
  BusinessObject* g = a.system.create(u"MaterialGroup");
  BusinessObject* m = a.system.create(u"Material");
  setValue(m, "Name", QString("Сталь 45"));
  link(m, "partOf", g);
  a.mapper.UpdateDatabase();
  const qint64 groupId = g->id(), materialId = m->id();
  a.system.undoHandler().setEnabled(true);
  a.system.undoHandler().setCheckPoint("delete");
  // Deleting the group takes its material along, as the next check confirms, so one undo has to
  // restore two objects and the link between them.
  g->Delete();
  ASSERT_TRUE(m->isDeleted());
  a.mapper.UpdateDatabase();
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM MATERIAL WHERE BOLD_ID = ?", {materialId}), 0);
  ASSERT_TRUE(a.system.undoHandler().undoLatest());
  ASSERT_NO_THROW(a.mapper.UpdateDatabase());
  EXPECT_FALSE(a.system.hasDirtyObjects());
  // The link must again hold the group's old number, which works because both objects are inserted
  // with the numbers they had.
  EXPECT_EQ(scalar(db_, "SELECT PARTOF FROM MATERIAL WHERE BOLD_ID = ?", {materialId}), groupId);
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM MATERIALGROUP WHERE BOLD_ID = ?", {groupId}), 1);
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM BOLD_OBJECT WHERE BOLD_ID IN (?, ?)", {groupId, materialId}),
            2);
}

// Members read on first use that were never read before the deletion
// still go back with the object: the row the deletion removed held them.
TEST_P(PersistSuite, UndoingASavedDeletionKeepsMembersNeverRead) {
  Session a(db_);
  a.mapper.open();
  BusinessObject* m = a.system.create(u"Material");
  setValue(m, "Name", QString("Бронза"));
  setValue(m, "VersionID", QString("2.0"));
  setValue(m, "Description", QByteArray("long text"));
  a.mapper.UpdateDatabase();
  const qint64 id = m->id();

  Session b(db_);
  b.mapper.open();
  b.mapper.loadExtent(b.cls("Material"));
  BusinessObject* m2 = b.system.find(id);
  ASSERT_NE(m2, nullptr);
  ASSERT_FALSE(b.mapper.isMemberFetched(m2, b.member("Material", "VersionID")));
  b.system.undoHandler().setEnabled(true);
  b.system.undoHandler().setCheckPoint("delete");
  // Deleted without reading VersionID or Description. Once the deletion is saved the row is gone,
  // so the two values must have been secured by then for the undo to bring them back.
  m2->Delete();
  b.mapper.UpdateDatabase();
  ASSERT_TRUE(b.system.undoHandler().undoLatest());
  b.mapper.UpdateDatabase();
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM MATERIAL WHERE BOLD_ID = ? AND VERSIONID = ? AND NAME = ?",
                   {id, QString("2.0"), QString("Бронза")}),
            1);
  // A third Session reads the row from the database, so the check does not depend on what the
  // system that did the undo still holds in memory.
  Session c(db_);
  c.mapper.open();
  BusinessObject* m3 = c.mapper.load({id}).at(0);
  EXPECT_EQ(m3->value(c.member("Material", "Description").index).toByteArray(), QByteArray("long text"));
  EXPECT_EQ(m3->value(c.member("Material", "VersionID").index), QVariant(QString("2.0")));
}

TEST_P(PersistSuite, ObjectsDeletedInMemoryDoNotComeBackWhenReading) {
  Session a(db_);
  a.mapper.open();
  sample::buildCatalogue(a.system, 200);
  a.mapper.UpdateDatabase();
  Session b(db_);
  b.mapper.open();
  b.mapper.loadExtent(b.cls("MaterialGroup"));
  BusinessObject* g = b.system.extentObjects(b.cls("MaterialGroup")).front();
  const qint64 id = g->id();
  // The deletion is not saved, so the group's row is still in the table when loadAll reads it. The
  // mapper has to leave out a row whose object has been deleted in memory.
  g->Delete();
  b.mapper.loadAll();
  EXPECT_EQ(b.system.find(id), nullptr);
}

// ----------------------------------------------------------------- queries

struct QueryCase {
  const char* text;
  bool translatable;  // in the database (when the server folds Cyrillic, for `folding` cases)
  bool folding;       // needs Cyrillic case folding
  bool none = false;  // matches no object
};

// Runs each query twice, through evaluateQuery in a fresh Session and by evaluation over a fully
// loaded one, and compares the objects found. It also checks where the query ran, so a condition
// that stops being translated fails even though its result is still right.
TEST_P(PersistSuite, SelectsRunInTheDatabaseWhereTheyCanAndAgreeWithMemory) {
  Session a(db_);
  a.mapper.open();
  sample::buildCatalogue(a.system, 500);
  // A name with Ё and a quote and a code that looks like SQL: both must be handled as plain
  // values, whether they come from the query text or from a variable.
  BusinessObject* odd = a.system.create(u"Material");
  setValue(odd, "Name", QString("Ёлка's"));
  setValue(odd, "Code", QString("1' OR '1'='1"));
  a.system.create(u"Material");  // no name: reads as empty text, as in memory
  // Something for each condition below that should find objects.
  link(a.system.create(u"MaterialGroup"), "partOf", a.system.extentObjects(a.cls("MaterialGroup")).front());
  setValue(a.system.create(u"PropValue"), "BU_Origin", 301.0);
  a.mapper.UpdateDatabase();
  const auto& mats = a.system.extentObjects(a.cls("Material"));
  BusinessObject* doc = single(mats[3], "gost_Mat");
  // The queries on gost_Mat compare with this document, so the test needs a material that has one.
  ASSERT_TRUE(doc);

  const QueryCase cases[] = {
      {"Material.allInstances->select(code = varCode)", true, false},
      {"Material.allInstances->select(code = '1'' OR ''1''=''1')", true, false},
      {"Material.allInstances->select(code = varInjection)", true, false, true},
      {"MaterialGroup.allInstances->select(partOf = nil)", true, false},
      {"MaterialGroup.allInstances->select(partOf <> nil)", true, false},
      {"Material.allInstances->select((status = 1) and (ability >= 0))", true, false},
      {"Material.allInstances->select((status = 0) or (code = varCode))", true, false},
      {"Material.allInstances->select(not (status = 1))", true, false},
      {"Material.allInstances->select(gost_Mat = varDoc)", true, false},
      {"Material.allInstances->select(objectID = varId)->first", true, false},
      {"PropValue.allInstances->select(bu_Origin > 300.5)", true, false},
      {"AbsTreeElement.allInstances->select(name = varName)", true, false},
      {"Material.allInstances->select(name.toUpper = 'ЁЛКА''S')", true, true},
      {"Material.allInstances->select(name.sqlLikeCaseInsensitive('сталь 1%'))", true, true},
      {"Material.allInstances->select(name.sqlLikeCaseInsensitive('%'))", true, true},
      // An empty text is a value: the material without a name.
      {"Material.allInstances->select(name = '')", true, false},
      // Begins with: the bounds clipped to the text as in memory.
      {"Material.allInstances->select(name.subString(1,varLen) = varPrefix)", true, false},
      {"Material.allInstances->select(name.subString(1,5) <> 'Сталь')", true, false},
      {"Material.allInstances->select(name.subString(0,2) = 'Ст')", true, false},
      {"Material.allInstances->select(name.subString(7,100) = varTail)", true, false},
      {"Material.allInstances->select(name.subString(1,0) = '')", true, false},
      {"Material.allInstances->select(name.subString(1,varPrefix) = 'x')", false, false, true},
      // A single value's size is one.
      {"Material.allInstances->select(name.size = 1)", false, false},
      {"Material.allInstances->select(gost_Mat.name = varDocName)", true, false},
      {"Material.allInstances->select((gost_Mat.name = varDocName) and (status = 1))", true, false},
      {"Material.allInstances->select(self.code = varCode)", false, false, true},
      {"PropValue.allInstances->select(properties.propDef = varDef)", false, false},
      {"Material.allInstances->select(gost_Mat.name <> varDocName)", false, false},
      {"SortamentEx.allInstances->select(typoSizeValue.itemKey = 'K1')", true, false},
      // Through a link, LIKE stays in memory instead of testing the outer table.
      {"Material.allInstances->select(gost_Mat.name.sqlLikeCaseInsensitive('гост%'))", false, false},
      // Values of another kind than the column never match in memory.
      {"Material.allInstances->select(code = 1)", false, false, true},
      {"Material.allInstances->select(gost_Mat = 5)", false, false, true},
      {"Material.allInstances->select(status = '1')", false, false},
      {"Material.allInstances", true, false},
  };
  bo::ocl::Variables vars;
  vars.set("varCode", bo::ocl::Element::fromValue(value(mats[7], "Code")));
  vars.set("varInjection", bo::ocl::Element::fromValue(QString("x' OR 1=1 --")));
  vars.set("varDoc", bo::ocl::Element::fromObject(doc));
  vars.set("varId", bo::ocl::Element::fromValue(value(mats[5], "ObjectID")));
  vars.set("varName", bo::ocl::Element::fromValue(value(mats[9], "Name")));
  vars.set("varDocName", bo::ocl::Element::fromValue(value(doc, "Name")));
  vars.set("varDef", bo::ocl::Element::fromObject(a.system.extentObjects(a.cls("PropDef")).front()));
  vars.set("varPrefix", bo::ocl::Element::fromValue(QString("Сталь 1")));
  // Must match the length of varPrefix: the five letters of the word, the space and the digit make
  // 7.
  vars.set("varLen", bo::ocl::Element::fromValue(7));
  // subString counts from 1 and mid from 0, so mid(6) gives the text from the 7th character on,
  // the same as subString(7,100) gives for a name of up to 100 characters.
  vars.set("varTail", bo::ocl::Element::fromValue(value(mats[9], "Name").toString().mid(6)));

  Session mem(db_);
  mem.mapper.open();
  mem.mapper.loadAll();
  for (const QueryCase& c : cases) {
    SCOPED_TRACE(c.text);
    // A new Session for each case, so that objects or extents loaded by an earlier query cannot
    // affect where this one runs.
    Session s(db_);
    s.mapper.open();
    bo::ocl::Variables local;
    for (const QString& name : vars.names()) {
      bo::ocl::Element e = *vars.find(name);
      // The variables hold objects of the first system. Each is exchanged for the object with the
      // same number in this system, since the query must compare objects of its own system; the
      // copy e keeps vars intact for the next case.
      if (e.object) e.object = s.mapper.load({e.object->id()}).at(0);
      local.set(name, e);
    }
    bool inDb = false;
    const bo::ocl::Element got = bo::evaluateQuery(s.mapper, QString::fromUtf8(c.text), &local,
                                                   bo::EvalMode::DatabaseThenMemory, &inDb);
    // The folding cases go to the database just if it folds Cyrillic case; otherwise they must run
    // in memory and still give the same objects.
    const bool expectDb = c.translatable && (!c.folding || s.mapper.dialect().foldsCyrillic);
    EXPECT_EQ(inDb, expectDb);
    if (expectDb) {
      // A query answered by the database must not have loaded the whole model on the way.
      EXPECT_FALSE(s.mapper.isExtentLoaded(s.system.model().root()));
    }

    bo::ocl::Variables memVars;
    for (const QString& name : vars.names()) {
      bo::ocl::Element e = *vars.find(name);
      if (e.object) e.object = mem.system.find(e.object->id());
      memVars.set(name, e);
    }
    const bo::ocl::Element want = bo::ocl::evaluate(mem.system, nullptr, QString::fromUtf8(c.text), &memVars);
    // Puts a result into one form, whether it is a single object, as from first, or a list. The
    // numbers stay in the order found, so the comparison covers the order of the results too.
    auto ids = [](const bo::ocl::Element& e) {
      QList<qint64> out;
      if (e.object) out << e.object->id();
      for (BusinessObject* o : e.objects) out << o->id();
      return out;
    };
    // Two empty results would agree without proving anything, so each case states whether it
    // should find objects.
    EXPECT_EQ(ids(want).isEmpty(), c.none);
    EXPECT_EQ(ids(got), ids(want));
  }
  EXPECT_FALSE(a.system.hasDirtyObjects());
}

// Where the other mode would fall back to memory, this one throws. The second half looks at the
// translation itself without running it.
TEST_P(PersistSuite, DatabaseOnlyModeRefusesWhatHasNoSqlForm) {
  Session s(db_);
  s.mapper.open();
  // Both databases fold Cyrillic case as the program does (SQLite through
  // the program's own upper()).
  EXPECT_TRUE(s.mapper.dialect().foldsCyrillic);
  EXPECT_THROW(bo::evaluateQuery(s.mapper, u"Material.allInstances->select(name.size > 3)", nullptr,
                                 bo::EvalMode::DatabaseOnly),
               bo::NotTranslatable);
  bo::SqlSelect sel;
  auto tree = bo::ocl::parse(u"Material.allInstances->select((code = 'a') and (partOf = nil))");
  sel = bo::translateSelect(s.mapper, *tree);
  // One value for two conditions: the text is bound as a parameter, while the comparison with nil
  // needs no value.
  EXPECT_EQ(sel.values, QVariantList({QString("a")}));
  EXPECT_FALSE(sel.where.contains("'a'"));
}

}  // namespace persisttest

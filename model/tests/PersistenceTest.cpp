// The model on a real catalogue file: table layout, class numbers, numbers
// after saving, and what is never stored.
#include <QSqlQuery>
#include <QSqlRecord>

#include "model/testing/CatalogueTest.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/testkit/TestDatabases.h"

namespace {

// Runs the catalogue model through a PersistenceMapper on a temporary SQLite file and checks the
// outcome with plain SQL on that file. SetUp makes the mapper over the fixture's object system and
// creates the tables. A test then changes objects, calls UpdateDatabase, and either queries the
// tables or uses reopen to load the rows into a second object system. The mapper is given the
// object system, so it is made after the base SetUp and dropped before the base TearDown.
class ModelPersistence : public cattest::CatalogueTest {
 protected:
  void SetUp() override {
    cattest::CatalogueTest::SetUp();
    mapper = std::make_unique<bo::PersistenceMapper>(*sys, file.db());
    mapper->createSchema();
  }
  void TearDown() override {
    mapper.reset();
    cattest::CatalogueTest::TearDown();
  }
  QStringList columns(const QString& table) {
    QStringList out;
    QSqlQuery q(file.db());
    EXPECT_TRUE(q.exec("PRAGMA table_info(" + table + ")"));
    while (q.next()) out << q.value(1).toString();
    return out;
  }
  // Gives the first column of the first row. A query without rows gives an invalid QVariant, which
  // also answers true to isNull, so a NULL check says something only about a row known to exist.
  QVariant scalar(const QString& sql) {
    QSqlQuery q(file.db());
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    return q.next() ? q.value(0) : QVariant();
  }
  // A second run of the program over the same file.
  std::unique_ptr<bo::ObjectSystem> reopen(std::unique_ptr<bo::PersistenceMapper>& m) {
    // The new system starts apart from sys and sees only what it loads from the file. It calls
    // open, not createSchema, because the tables are there already. The mapper goes out through m
    // so that it outlives this call.
    auto other = std::make_unique<bo::ObjectSystem>(BusinessClasses_model());
    m = std::make_unique<bo::PersistenceMapper>(*other, file.db());
    m->open();
    return other;
  }

  testkit::TempCatalogue file;
  std::unique_ptr<bo::PersistenceMapper> mapper;
};

}  // namespace

TEST_F(ModelPersistence, TablesFollowTheCatalogueLayout) {
  // The trailing space lets a table's own columns be appended. The text is split at single spaces
  // later, so a doubled space would show up as an empty column name.
  const QString named = "BOLD_ID BOLD_TYPE STATUS CATEGORY OBJECTID VERSIONID NAME DESCRIPTION ";
  struct Case {
    const char* table;
    QString columns;
  } cases[] = {
      {"MATERIAL", named + "PARTOF CODE ABILITY GOST_MAT"},
      {"SORTAMENTEX", named + "CODE HASHCODE SORTAMENTMATERIAL TYPOSIZEVALUE"},
      {"SORTAMENTMATERIAL", "BOLD_ID BOLD_TYPE STATUS CATEGORY GOST_TU SORTAMENT MATERIAL"},
      {"PROPVALUE",
       "BOLD_ID BOLD_TYPE BU_MAX BU_MIN BU_ORIGIN FORMATTYPE TEXTVALUE ENUMITEM PROPERTIES CONTEXT"},
      {"DESIGNATIONPATTERN", "BOLD_ID BOLD_TYPE GOST_TU"},
      {"CODIFICATIONTSV", "BOLD_ID BOLD_TYPE CODE TYPOSIZEVALUE"},
      {"CLASSIFICATIONNODE",
       "BOLD_ID BOLD_TYPE EXTKEY ROOTKEY PARTOF DESCRIPTION STATUS CNTWITHPROTOTYPE CNTWITHOUTPROTOTYPE"},
      {"CATEGORIES", "BOLD_ID BOLD_TYPE STATUS CATEGORYOBJECT COBJECT"},
  };
  // Lists are compared, so the order of the columns counts as well as their names.
  for (const Case& c : cases) EXPECT_EQ(columns(c.table), c.columns.split(' ')) << c.table;
  EXPECT_TRUE(columns("DUMMY").isEmpty());
  EXPECT_TRUE(columns("MUNIT").isEmpty());
  struct Number {
    const char* cls;
    int number;
  } numbers[] = {{"Properties", 4}, {"PropValue", 13}, {"Assembly", 62}, {"AssemblyMember", 63}};
  for (const Number& n : numbers)
    EXPECT_EQ(scalar(QString("SELECT BOLD_TYPE FROM BOLD_TYPE WHERE CLASSNAME = '%1'").arg(n.cls)).toInt(),
              n.number)
        << n.cls;
}

TEST_F(ModelPersistence, SavedObjectsReadTheirDatabaseNumberAsBoldID) {
  auto* m = named<TMaterial>("St3");
  auto* g = named<TMaterialGroup>("Steels");
  m->Set_partOf(g);
  // Unsaved objects show negative numbers. The link is set while both ends still have them, so the
  // save must write the group's final number into PARTOF, which the last check reads back.
  EXPECT_LT(m->Get_BoldID(), 0);
  EXPECT_LT(g->Get_BoldID(), 0);
  mapper->UpdateDatabase();
  EXPECT_GT(m->Get_BoldID(), 0);
  EXPECT_EQ(m->Get_BoldID(), m->id());
  EXPECT_EQ(g->Get_BoldID(), g->id());
  EXPECT_EQ(scalar(QString("SELECT BOLD_TYPE FROM BOLD_OBJECT WHERE BOLD_ID = %1").arg(m->id())),
            scalar(QString("SELECT BOLD_TYPE FROM MATERIAL WHERE BOLD_ID = %1").arg(m->id())));
  EXPECT_EQ(scalar(QString("SELECT PARTOF FROM MATERIAL WHERE BOLD_ID = %1").arg(m->id())).toLongLong(),
            g->id());
}

TEST_F(ModelPersistence, DummyObjectsAreNeverWritten) {
  make<TDummy>()->Set_Caption("in memory");
  make<TVersion>();
  mapper->UpdateDatabase();
  // Two objects were made but one row is expected, and the layout test shows that DUMMY has no
  // table.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM BOLD_OBJECT").toInt(), 1);
}

TEST_F(ModelPersistence, NullAndEmptyValuesReadBack) {
  auto* m = named<TMaterial>("");
  mapper->UpdateDatabase();
  const qint64 id = m->id();
  EXPECT_TRUE(scalar(QString("SELECT CODE FROM MATERIAL WHERE BOLD_ID = %1").arg(id)).isNull());
  EXPECT_EQ(scalar(QString("SELECT NAME FROM MATERIAL WHERE BOLD_ID = %1").arg(id)).toString(), "");
  // A NULL also turns into "" through toString, so this check is what proves that an empty text
  // was stored.
  EXPECT_FALSE(scalar(QString("SELECT NAME FROM MATERIAL WHERE BOLD_ID = %1").arg(id)).isNull());
  // a row written by another program with NULLs in every column
  QSqlQuery q(file.db());
  ASSERT_TRUE(q.exec(QString("UPDATE MATERIAL SET ABILITY = NULL, OBJECTID = NULL, STATUS = NULL")));

  std::unique_ptr<bo::PersistenceMapper> m2;
  // The first system still holds the material as it was before the UPDATE, so the changed row is
  // read through a second one.
  auto other = reopen(m2);
  m2->loadExtent(TMaterial::staticClassInfo());
  auto* read = static_cast<TMaterial*>(other->find(id));
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->Get_M_Code().isNull());      // may be null: no value
  EXPECT_TRUE(read->Get_M_ObjectID().isNull());  // may be null: no value
  EXPECT_EQ(read->Get_Ability(), 0);             // always holds a value
  EXPECT_EQ(read->Get_Status(), 0);
  EXPECT_EQ(read->Get_Name(), "");
}

TEST_F(ModelPersistence, CodificationObjectIDIsNeverStored) {
  auto* t = make<TCodificationTopic>();
  t->Set_Name("Materials");
  const QString first = t->Get_ObjectID();
  mapper->UpdateDatabase();
  EXPECT_TRUE(columns("CODIFICATIONTOPIC").indexOf("OBJECTID") < 0);
  std::unique_ptr<bo::PersistenceMapper> m2;
  auto other = reopen(m2);
  m2->loadExtent(TCodificationTopic::staticClassInfo());
  auto* read = static_cast<TCodificationTopic*>(other->find(t->id()));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Get_Name(), "Materials");
  // The file has no column to restore the text from, so the loaded topic gets a fresh one of 33
  // characters. It cannot serve to recognise a topic from one run to the next.
  EXPECT_EQ(read->Get_ObjectID().size(), 33);
  EXPECT_NE(read->Get_ObjectID(), first);
}

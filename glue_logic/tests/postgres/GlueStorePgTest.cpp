// The store on the test run's PostgreSQL server.
#include <QFile>

#include "glue_logic/QuilletStart.h"
#include "glue_logic/tests/GlueStoreSuite.h"
#include "platform/dbalias/AliasStore.h"
#include "platform/testkit/TestDatabases.h"

namespace gluetest {

// Supplies the shared store suite with a PostgreSQL database of its own, along with the SQL that
// makes chosen statements fail. Without a server, or when the database can't be created, the
// connection stays unopened and missing() tells why.
struct PgDb {
  static constexpr bool kOptional = true;
  PgDb() {
    if (!testkit::pgServer(server)) return;
    pg = std::make_unique<testkit::TempPgDatabase>(server);
    if (pg->error().isEmpty()) connection = pg->open("glue");
  }
  // An empty text means that the database could be created; a null pg means that no server was
  // found at all.
  QString missing() const {
    if (!pg) return "no PostgreSQL test server (run through scripts/test)";
    return pg->error();
  }
  QSqlDatabase db() const { return connection; }
  // The count is taken before the insert, so finding 2 means that the third member is on its way.
  // Two member rows are already written at that moment, which gives the store something to undo.
  QString failThirdMemberInsert() const {
    return "CREATE FUNCTION fail_member() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
           "IF (SELECT COUNT(*) FROM ASSEMBLYMEMBER WHERE ASSEMBLY = NEW.ASSEMBLY) = 2 THEN "
           "RAISE EXCEPTION 'third member refused'; END IF; RETURN NEW; END $$; "
           "CREATE TRIGGER fail_member BEFORE INSERT ON ASSEMBLYMEMBER "
           "FOR EACH ROW EXECUTE FUNCTION fail_member()";
  }
  // Uses the same function and trigger names as the insert variant, so only one of the two can be
  // installed at a time and dropTrigger() serves both.
  QString failMemberDelete() const {
    return "CREATE FUNCTION fail_member() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
           "RAISE EXCEPTION 'member delete refused'; END $$; "
           "CREATE TRIGGER fail_member BEFORE DELETE ON ASSEMBLYMEMBER "
           "FOR EACH ROW EXECUTE FUNCTION fail_member()";
  }
  QString dropTrigger() const {
    // The trigger goes first, because PostgreSQL won't drop a function that a trigger still
    // depends on.
    return "DROP TRIGGER fail_member ON ASSEMBLYMEMBER; DROP FUNCTION fail_member()";
  }

  testkit::PgServer server;
  std::unique_ptr<testkit::TempPgDatabase> pg;
  QSqlDatabase connection;
};

INSTANTIATE_TYPED_TEST_SUITE_P(GlueStorePg, GlueStoreSuite, PgDb);

}  // namespace gluetest

namespace gluetest {
namespace {

// A server alias opens with the login Materials answers, which stays out of
// the alias store; a database without the catalogue is refused.
TEST(QuilletStartPg, AServerAliasOpensWithTheAnsweredLoginAndWithoutACatalogueIsRefused) {
  TESTKIT_REQUIRE_PG(server);
  testkit::TempPgDatabase catalogue(server);
  testkit::TempPgDatabase empty(server);
  ASSERT_TRUE(catalogue.error().isEmpty() && empty.error().isEmpty());
  {
    // The block ends the life of the catalogue objects before their connection "make" is removed
    // below.
    cattest::CatalogueDb cat;
    makeCatalogue(catalogue.open("make"), cat);
  }
  QSqlDatabase::removeDatabase("make");
  dbalias::AliasStore store;
  // The aliases are stored without a password; it is given only when the catalogue is opened.
  for (const auto& [alias, database] :
       {std::pair{"MaterialsInterBase", catalogue.databaseName()}, std::pair{"Empty", empty.databaseName()}})
    store.define(alias, {"QPSQL", database, server.host, server.port, QString(), {}});
  QSqlDatabase db = glue::OpenCatalogue("MaterialsInterBase", server.user, "answered-secret");
  EXPECT_TRUE(db.isOpen());
  EXPECT_EQ(db.userName(), server.user);
  // Reading the tree shows that the connection reaches a filled catalogue and is not merely open.
  EXPECT_FALSE(glue::GlueStore(db).treeRows().empty());
  db = QSqlDatabase();
  QSqlDatabase::removeDatabase(glue::kConnection);
  QFile aliases(store.file());
  ASSERT_TRUE(aliases.open(QIODevice::ReadOnly));
  // Searches the raw alias file, so the password would be found under whatever key it had been
  // written.
  EXPECT_FALSE(aliases.readAll().contains("answered-secret"));

  try {
    glue::OpenCatalogue("Empty", server.user, {});
    ADD_FAILURE() << "a database without the catalogue opened";
  } catch (const veltrano::Error& e) {
    EXPECT_TRUE(e.message().contains("не является каталогом")) << e.message().toStdString();
  }
  EXPECT_FALSE(QSqlDatabase::contains(glue::kConnection));
}

}  // namespace
}  // namespace gluetest

// The store on the test run's PostgreSQL server.
#include "glue_editor/tests/GlueStoreSuite.h"
#include "platform/testkit/TestDatabases.h"

namespace gluetest {
namespace {

// Setup stops at the first step that fails and leaves the connection invalid, so missing() has to
// be empty before db() is used.
struct PgDb {
  static constexpr bool kOptional = true;
  PgDb() {
    if (!testkit::pgServer(server)) return;
    pg = std::make_unique<testkit::TempPgDatabase>(server);
    if (pg->error().isEmpty()) connection = pg->open("glue");
  }
  QString missing() const {
    if (!pg) return "no PostgreSQL test server (run through scripts/test)";
    return pg->error();
  }
  QSqlDatabase db() const { return connection; }
  // The trigger runs before each insert and counts the rows already there: members one and two see
  // 0 and 1 and pass, the third sees 2 and raises. The write thus fails halfway, with two members
  // already in.
  QString failThirdMemberInsert() const {
    return "CREATE FUNCTION fail_member() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
           "IF (SELECT COUNT(*) FROM ASSEMBLYMEMBER WHERE ASSEMBLY = NEW.ASSEMBLY) = 2 THEN "
           "RAISE EXCEPTION 'third member refused'; END IF; RETURN NEW; END $$; "
           "CREATE TRIGGER fail_member BEFORE INSERT ON ASSEMBLYMEMBER "
           "FOR EACH ROW EXECUTE FUNCTION fail_member()";
  }
  QString failMemberDelete() const {
    return "CREATE FUNCTION fail_member() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
           "RAISE EXCEPTION 'member delete refused'; END $$; "
           "CREATE TRIGGER fail_member BEFORE DELETE ON ASSEMBLYMEMBER "
           "FOR EACH ROW EXECUTE FUNCTION fail_member()";
  }
  // The trigger depends on the function, so it is dropped first. Both failure makers use the same
  // names, so this undoes either one.
  QString dropTrigger() const {
    return "DROP TRIGGER fail_member ON ASSEMBLYMEMBER; DROP FUNCTION fail_member()";
  }

  // Members are destroyed in reverse order, so the connection handle goes before the temporary
  // database it points into.
  testkit::PgServer server;
  std::unique_ptr<testkit::TempPgDatabase> pg;
  QSqlDatabase connection;
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Postgres, GlueStoreSuite, PgDb);

}  // namespace gluetest

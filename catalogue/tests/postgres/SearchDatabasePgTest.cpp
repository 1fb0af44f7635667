// Searches on a catalogue kept by PostgreSQL: a fresh session finds what it
// never loaded, as memory finds it over everything.
#include "catalogue/tests/SearchDatabaseChecks.h"
#include "platform/testkit/TestDatabases.h"

namespace {

class PgFreshSearch : public cattest::FreshSearchTest {
 protected:
  void TearDown() override {
    cattest::FreshSearchTest::TearDown();
    database.reset();
  }
  // The shipped sample with the searches' values, copied into a new database.
  bool start(const testkit::PgServer& server) {
    database = std::make_unique<testkit::TempPgDatabase>(server);
    pg = database->open("fresh_search_pg");
    if (!pg.isOpen()) return false;
    {
      bo::ObjectSystem schema(system().model());
      bo::PersistenceMapper mapper(schema, pg);
      mapper.createSchema();
    }
    cattest::copyTables(mapper().database(), pg);
    return !::testing::Test::HasFatalFailure();
  }
  std::unique_ptr<testkit::TempPgDatabase> database;
  QSqlDatabase pg;
};

TEST_F(PgFreshSearch, FindsWhatWasNeverLoadedAsMemoryFindsItOverEverything) {
  TESTKIT_REQUIRE_PG(server);
  ASSERT_TRUE(start(server)) << database->error().toStdString();
  checkFreshSessions(pg);
}

TEST_F(PgFreshSearch, EveryStoredSizeAndNumberValueIsFoundByEquals) {
  TESTKIT_REQUIRE_PG(server);
  ASSERT_TRUE(start(server)) << database->error().toStdString();
  const QStringList missed = missedByEquals(pg);
  EXPECT_TRUE(missed.isEmpty()) << missed.size() << " missed: " << missed.join("; ").toStdString();
}

}  // namespace

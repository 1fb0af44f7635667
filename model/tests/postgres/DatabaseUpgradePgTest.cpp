#include <gtest/gtest.h>

#include "model/tests/UpgradeFixtures.h"
#include "platform/testkit/TestDatabases.h"

namespace {
// Runs one check on a fresh database of the test server.
template <class Check>
void onPostgres(const testkit::PgServer& server, Check check) {
  testkit::TempPgDatabase pg(server);
  ASSERT_TRUE(pg.error().isEmpty()) << pg.error().toStdString();
  {
    QSqlDatabase db = pg.open("upgrade_pg");
    ASSERT_TRUE(db.isOpen());
    check(db);
    db.close();
  }
  QSqlDatabase::removeDatabase("upgrade_pg");
}
}  // namespace

TEST(DatabaseUpgradePg, UpgradedCataloguesHaveTheTablesAndColumnsOfANewOne) {
  TESTKIT_REQUIRE_PG(server);
  for (int subVersion : {0, 1}) {
    testkit::TempPgDatabase old(server), fresh(server);
    ASSERT_TRUE(old.error().isEmpty() && fresh.error().isEmpty()) << old.error().toStdString();
    {
      QSqlDatabase db = old.open("upgrade_pg_old"), created = fresh.open("upgrade_pg_new");
      upgradetest::upgradedCatalogueMatchesANewOne(db, created, subVersion);
      db.close();
      created.close();
    }
    QSqlDatabase::removeDatabase("upgrade_pg_old");
    QSqlDatabase::removeDatabase("upgrade_pg_new");
  }
}

TEST(DatabaseUpgradePg, From110ReachesCurrentStructure) {
  TESTKIT_REQUIRE_PG(server);
  onPostgres(server, upgradetest::upgradeFrom110ReachesCurrentStructure);
}

TEST(DatabaseUpgradePg, From111ReachesCurrentStructure) {
  TESTKIT_REQUIRE_PG(server);
  onPostgres(server, upgradetest::upgradeFrom111ReachesCurrentStructure);
}

TEST(DatabaseUpgradePg, FailureMidwayLeavesDatabaseAsItWas) {
  TESTKIT_REQUIRE_PG(server);
  onPostgres(server, upgradetest::failureMidwayLeavesDatabaseAsItWas);
}

TEST(DatabaseUpgradePg, CurrentAndNewDatabasesAreLeftAlone) {
  TESTKIT_REQUIRE_PG(server);
  onPostgres(server, upgradetest::currentAndNewDatabasesAreLeftAlone);
}

#include <gtest/gtest.h>

#include "core/tests/UpgradeFixtures.h"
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

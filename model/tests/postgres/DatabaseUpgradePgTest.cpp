#include <gtest/gtest.h>

#include "model/testing/UpgradeFixtures.h"
#include "platform/testkit/TestDatabases.h"

namespace {
// A fresh database of the test server, open under a connection name; the
// connection goes before the database.
struct PgCatalogue {
  PgCatalogue(const testkit::PgServer& server, const QString& name) : temp(server), name(name) {
    EXPECT_TRUE(temp.error().isEmpty()) << temp.error().toStdString();
    db = temp.open(name);
  }
  ~PgCatalogue() {
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
  }
  testkit::TempPgDatabase temp;
  QString name;
  QSqlDatabase db;
};

// Runs one check on a fresh database of the test server.
template <class Check>
void onPostgres(const testkit::PgServer& server, Check check) {
  PgCatalogue pg(server, "upgrade_pg");
  ASSERT_TRUE(pg.db.isOpen());
  check(pg.db);
}
}  // namespace

TEST(DatabaseUpgradePg, UpgradedCataloguesHaveTheTablesAndColumnsOfANewOne) {
  TESTKIT_REQUIRE_PG(server);
  for (int subVersion : {0, 1}) {
    PgCatalogue old(server, "upgrade_pg_old"), fresh(server, "upgrade_pg_new");
    ASSERT_TRUE(old.db.isOpen() && fresh.db.isOpen());
    upgradetest::upgradedCatalogueMatchesANewOne(old.db, fresh.db, subVersion);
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

TEST(DatabaseUpgradePg, PropertyLinksGetTheirUniqueKey) {
  TESTKIT_REQUIRE_PG(server);
  onPostgres(server, upgradetest::propertyLinksGetTheirUniqueKey);
}

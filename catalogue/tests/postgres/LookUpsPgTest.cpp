// References and look-ups on a catalogue kept by PostgreSQL.
#include "catalogue/tests/LookUpChecks.h"
#include "catalogue/tests/TextLimitChecks.h"
#include "platform/testkit/TestDatabases.h"

namespace {

// Runs the shared look-up and text-width checks against a PostgreSQL server. Each test calls
// start() first, which makes its own temporary database and creates the catalogue there, then
// hands that catalogue to one check.
class PgCatalogue : public ::testing::Test {
 protected:
  bool start(const testkit::PgServer& server) {
    database = std::make_unique<testkit::TempPgDatabase>(server);
    // The running test's name ends the connection name, so no two tests of this fixture share a
    // connection.
    QSqlDatabase db = database->open(QString("catalogue_pg_") +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    if (!db.isOpen()) return false;
    catalogue.create(db);
    return true;
  }
  std::unique_ptr<testkit::TempPgDatabase> database;  // dropped after the catalogue closed
  // Must stay declared below database: members are destroyed in reverse order.
  cattest::CatalogueDb catalogue;
};

TEST_F(PgCatalogue, ReferencesOfEveryTreeKindReadBackAfterAReopen) {
  TESTKIT_REQUIRE_PG(server);
  // start() sets database before it can return false, so the failure text can read its error.
  ASSERT_TRUE(start(server)) << database->error().toStdString();
  cattest::checkReferenceRoundTrips(catalogue);
}

TEST_F(PgCatalogue, SearchTextsWithQuotesWildcardsAndKeywordsFindOnlyTheirObject) {
  TESTKIT_REQUIRE_PG(server);
  ASSERT_TRUE(start(server)) << database->error().toStdString();
  cattest::checkAwkwardSearchTexts(catalogue);
}

}  // namespace

namespace {

TEST_F(PgCatalogue, TextsAsLongAsTheirColumnsTakeSaveAndOneMoreIsRefused) {
  TESTKIT_REQUIRE_PG(server);
  ASSERT_TRUE(start(server)) << database->error().toStdString();
  cattest::checkTextsAtTheirColumnsWidth(catalogue);
}

}  // namespace

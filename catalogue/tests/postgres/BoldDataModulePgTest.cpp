// The catalogue data module on the PostgreSQL server of the test run.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSqlQuery>

#include "catalogue/BoldDataModule.h"
#include "catalogue/Install.h"
#include "catalogue/tests/DataModuleChecks.h"
#include "core/Messages.h"
#include "model/Install.h"
#include "platform/dbalias/AliasStore.h"
#include "platform/testkit/TempHome.h"
#include "platform/testkit/TestDatabases.h"

namespace {

class BoldDataModulePg : public ::testing::Test {
 protected:
  // Points the catalogue alias at a fresh database of the server.
  bool point(const testkit::PgServer& server) {
    db = std::make_unique<testkit::TempPgDatabase>(server);
    if (!db->error().isEmpty()) {
      ADD_FAILURE() << db->error().toStdString();
      return false;
    }
    dbalias::AliasStore().define("MaterialsAccess",
                                 {"QPSQL", db->databaseName(), server.host, server.port, server.user, {}});
    return true;
  }
  ~BoldDataModulePg() override { core::ClearDeferredMessages(); }

  testkit::TempHome home;
  std::unique_ptr<testkit::TempPgDatabase> db;
};

#define PG_CASE(name, check)       \
  TEST_F(BoldDataModulePg, name) { \
    TESTKIT_REQUIRE_PG(server);    \
    if (!point(server)) return;    \
    datamoduletest::check();       \
  }

PG_CASE(FreshCatalogueIsSeededAndTheSessionLinkGoesAtClose,
        freshCatalogueIsSeededAndTheSessionLinkGoesAtClose)
PG_CASE(SecondStartSeedsNothingTwice, secondStartSeedsNothingTwice)
PG_CASE(BuiltInRoleGetsEveryCategory, builtInRoleGetsEveryCategory)
PG_CASE(NamedSettingsLiveInTheCatalogue, namedSettingsLiveInTheCatalogue)

// Another session holds the number counter's table: the catalogue does not
// open after waiting for ever, but after the lock wait of a save, with the
// reason in Russian; once the lock is gone it opens.
TEST_F(BoldDataModulePg, AnotherSessionsLockOnTheCounterFailsTheOpeningAfterTheLockWait) {
  TESTKIT_REQUIRE_PG(server);
  if (!point(server)) return;
  model::Install();
  catalogue::Install();
  { catalogue::TBoldDataModule made; }
  core::ClearDeferredMessages();
  QSqlDatabase holder = db->open(QStringLiteral("holder"));
  ASSERT_TRUE(QSqlQuery(holder).exec(QStringLiteral("BEGIN")));
  ASSERT_TRUE(QSqlQuery(holder).exec(QStringLiteral("LOCK TABLE BOLD_ID IN EXCLUSIVE MODE")));
  QElapsedTimer waited;
  waited.start();
  {
    catalogue::TBoldDataModule dm;
    EXPECT_FALSE(catalogue::SystemOpened());
    // Not open at all: a client's Status tells the database as not open.
    EXPECT_FALSE(catalogue::CatalogueDatabase().isOpen());
  }
  EXPECT_LT(waited.elapsed(), 30000);
  const auto messages = core::DeferredMessages();
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].text.contains(QString::fromUtf8("Справочник занят другим сеансом")))
      << messages[0].text.toStdString();
  core::ClearDeferredMessages();
  ASSERT_TRUE(QSqlQuery(holder).exec(QStringLiteral("ROLLBACK")));
  holder = QSqlDatabase();
  QSqlDatabase::removeDatabase(QStringLiteral("holder"));
  catalogue::TBoldDataModule again;
  EXPECT_TRUE(catalogue::SystemOpened());
}

}  // namespace

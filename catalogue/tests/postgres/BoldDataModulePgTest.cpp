// The catalogue data module on the PostgreSQL server of the test run.
#include <gtest/gtest.h>

#include "catalogue/tests/DataModuleChecks.h"
#include "core/Messages.h"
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

}  // namespace

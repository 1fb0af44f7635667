#include <gtest/gtest.h>
#include <QSqlQuery>

#include "platform/dbalias/AliasStore.h"
#include "platform/testkit/TempHome.h"
#include "platform/testkit/TestDatabases.h"

using namespace dbalias;

TEST(AliasPostgres, OpensAliasOnTestServerAndQueries) {
  TESTKIT_REQUIRE_PG(server);
  testkit::TempHome home;
  AliasStore store;
  store.define("MaterialsInterBase", {"QPSQL", server.database, server.host, server.port, server.user});
  QSqlDatabase db = openAlias("MaterialsInterBase", "pg_alias");
  ASSERT_TRUE(db.isOpen());
  {
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("SELECT 40 + 2"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 42);
  }
  db.close();
}

TEST(AliasPostgres, UnknownDatabaseOnServerFailsClearly) {
  TESTKIT_REQUIRE_PG(server);
  testkit::TempHome home;
  AliasStore store;
  store.define("Nowhere", {"QPSQL", "no_such_database_here", server.host, server.port, server.user});
  try {
    openAlias("Nowhere", "pg_nowhere");
    FAIL() << "opened a missing database";
  } catch (const AliasError& e) {
    EXPECT_TRUE(e.message().contains("\"Nowhere\""));
    EXPECT_TRUE(e.message().contains("no_such_database_here")) << e.what();
  }
}

// "SortamentInfo" on a catalogue on the PostgreSQL test server, which
// another connection changes between two requests of the host.
#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>

#include "platform/dbalias/AliasStore.h"
#include "platform/testkit/Printers.h"
#include "platform/testkit/TestDatabases.h"
#include "request_plugin/tests/InfoFixture.h"

namespace {

// TEST_F takes the suite name from the fixture class, so this subclass gives the server tests
// their own suite while reusing InfoHost unchanged.
class SortamentInfoPg : public brellintest::InfoHost {};

TEST_F(SortamentInfoPg, ReadsTheServerCatalogueAsItIsAtEachRequest) {
  TESTKIT_REQUIRE_PG(server);
  testkit::TempPgDatabase pg(server);
  ASSERT_TRUE(pg.error().isEmpty()) << pg.error().toStdString();
  {
    QSqlDatabase db = pg.open("brellin-pg-fixture");
    brellintest::addFixture(db, true);
  }
  QSqlDatabase::removeDatabase("brellin-pg-fixture");
  testkit::writeFile(home.settingsFolder() + "/config.xml", brellintest::configOfKind(1));
  // The store's name differs in case from the one the settings build.
  dbalias::AliasStore().define("MaterialsAccess",
                               {"QPSQL", pg.databaseName(), server.host, server.port, server.user, {}});

  // The first list is asked before the change and the second after it. The id holds an apostrophe,
  // which would end an SQL literal early if it were pasted in unescaped.
  const brellintest::HostRun r = runWithChange(
      {"Material=VMAT'1"},
      [&] {
        QSqlDatabase db = pg.open("brellin-pg-renamer");
        QSqlQuery q(db);
        // A failed ASSERT here returns from the lambda only. The test itself goes on, and the
        // comparison of lines below then fails as well.
        ASSERT_TRUE(q.exec("UPDATE SORTAMENT SET NAME = 'Круг горячекатаный' WHERE OBJECTID = 'VSORT1'"))
            << q.lastError().text().toStdString();
      },
      {"Material=VMAT'1", "Sortament=VSORT1|DefinedSizeDef=VDEF0"});
  QSqlDatabase::removeDatabase("brellin-pg-renamer");
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // The same material request answers "Круг" before "waiting" and "Круг горячекатаный" after it,
  // so the name comes from the server at each request and not from an earlier read.
  EXPECT_EQ(r.lines, (QStringList{
                         "info 1 attributes=0 objects=1 error=0:",
                         "  Sortament|VSORT1|Круг Location=0;Material:VMAT'1^Sortament:VSORT1",
                         "waiting",
                         "info 1 attributes=0 objects=1 error=0:",
                         "  Sortament|VSORT1|Круг горячекатаный Location=0;Material:VMAT'1^Sortament:VSORT1",
                         "info 1 attributes=0 objects=2 error=0:",
                         "  DefinedSizeValue||10",
                         "  DefinedSizeValue||8 .. 12",
                         "closed",
                     }));
}

}  // namespace

// The persistence suite on the PostgreSQL test server, and what only the
// server does.
#include "model/tests/persist/SharingSuite.h"

namespace persisttest {
INSTANTIATE_TEST_SUITE_P(Postgres, PersistSuite, ::testing::Values("postgres"));
INSTANTIATE_TEST_SUITE_P(Postgres, SharingSuite, ::testing::Values("postgres"));

class PostgresSharing : public SharingSuite {};
INSTANTIATE_TEST_SUITE_P(Postgres, PostgresSharing, ::testing::Values("postgres"));

// Another session holds a table or a row the save needs: the save gives up
// after the lock wait, the numbers it had taken given back.
TEST_P(PostgresSharing, ALockedTableOrRowFailsTheSaveAfterTheLockWait) {
  // Without a lock wait of its own the save would stop here, not hang.
  run(QSqlDatabase::database(QStringLiteral("program_a")), "SET statement_timeout = 30000");
  QSqlDatabase holder = openAgain(QStringLiteral("holder"));
  const struct {
    const char* lock;
    const char* name;
  } cases[] = {
      {"LOCK TABLE MATERIAL IN ACCESS EXCLUSIVE MODE", "Таблица"},
      {"SELECT BOLD_ID FROM MATERIAL WHERE BOLD_ID = (SELECT MIN(BOLD_ID) FROM MATERIAL) FOR UPDATE",
       "Строка"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lock);
    const PendingSave p = pendingSave(*a, c.name);
    ASSERT_EQ(p.material->id(), scalar(db_, "SELECT MIN(BOLD_ID) FROM MATERIAL"));
    run(holder, "BEGIN");
    run(holder, QString::fromLatin1(c.lock));
    const QString error = errorAfterTheLockWait(*a);
    EXPECT_TRUE(error.contains("lock timeout")) << error.toStdString();
    run(holder, "ROLLBACK");
    expectNotSaved(p);
    expectRetrySaves(p);
  }
}

TEST_P(PostgresSharing, ACommitTheServerRefusesReportsTheServersCause) {
  run(db_,
      "CREATE FUNCTION refuse_commit() RETURNS trigger LANGUAGE plpgsql AS "
      "$$ BEGIN RAISE EXCEPTION 'could not extend file: No space left on device'; END $$");
  run(db_,
      "CREATE CONSTRAINT TRIGGER full_disk AFTER UPDATE ON MATERIAL DEFERRABLE INITIALLY DEFERRED "
      "FOR EACH ROW EXECUTE FUNCTION refuse_commit()");
  expectCommitRefused("No space left on device", "DROP TRIGGER full_disk ON MATERIAL");
}

}  // namespace persisttest

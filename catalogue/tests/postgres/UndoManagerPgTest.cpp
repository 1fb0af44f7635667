// The transaction stack on the PostgreSQL test server.
#include "catalogue/tests/UndoOnDatabase.h"
#include "platform/testkit/TestDatabases.h"

namespace {

// Runs the shared checks of UndoOnDatabase against a temporary PostgreSQL database. A test must
// call START_PG() before its check, because start() is what creates and opens that database.
class UndoOnPostgres : public UndoOnDatabase {
 protected:
  void TearDown() override {
    UndoOnDatabase::TearDown();
    if (db.isValid()) db.close();
    // The temporary database goes last, after the base teardown and the close above.
    pg.reset();
  }
  // False means that no test server is described; a database that fails to open is not reported
  // through this result.
  bool start() {
    testkit::PgServer server;
    if (!testkit::pgServer(server)) return false;
    pg = std::make_unique<testkit::TempPgDatabase>(server);
    open(pg->open(QStringLiteral("undo_pg")));
    return true;
  }
  // Every later transaction of this session is read-only, or writable again.
  void setReadOnly(bool on) override {
    // PostgreSQL applies this to transactions begun later in the session, so one already open
    // keeps its mode.
    exec(on ? "SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"
            : "SET SESSION CHARACTERISTICS AS TRANSACTION READ WRITE");
  }
  std::unique_ptr<testkit::TempPgDatabase> pg;
};

// A macro, because FAIL and GTEST_SKIP return from the function they stand in; inside a helper the
// test body would run on.
#define START_PG()                                                            \
  if (!start()) {                                                             \
    if (!qEnvironmentVariableIsEmpty("VELTRANO_REQUIRE_PG"))                  \
      FAIL() << "VELTRANO_REQUIRE_PG is set but no test server is described"; \
    GTEST_SKIP() << "no PostgreSQL test server (run through scripts/test)";   \
  }

TEST_F(UndoOnPostgres, InnerCommitThenOuterRollbackDiscardsAll) {
  START_PG();
  innerCommitThenOuterRollbackDiscardsAll();
}

TEST_F(UndoOnPostgres, FailedSaveKeepsTheLevelOpenThenRetrySaves) {
  START_PG();
  failedSaveKeepsTheLevelOpen(true);
}

TEST_F(UndoOnPostgres, VanishedRowIsDroppedWhenTheUserAgrees) {
  START_PG();
  vanishedRowIsDroppedWhenTheUserAgrees();
}

TEST_F(UndoOnPostgres, LinksToAGroupAnotherUserDeletedAreRefused) {
  START_PG();
  linksToAGroupAnotherUserDeletedAreRefused();
}

TEST_F(UndoOnPostgres, ARefusedDeletionIsTakenBackAndTheRestSaves) {
  START_PG();
  refusedDeletionIsTakenBackAndTheRestSaves();
}

}  // namespace

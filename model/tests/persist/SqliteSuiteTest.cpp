// The persistence suite on SQLite files, and what only SQLite does.
#include "model/tests/persist/PartsSuite.h"
#include "model/tests/persist/SharingSuite.h"

namespace persisttest {
INSTANTIATE_TEST_SUITE_P(Sqlite, PersistSuite, ::testing::Values("sqlite"));
INSTANTIATE_TEST_SUITE_P(Sqlite, SharingSuite, ::testing::Values("sqlite"));
INSTANTIATE_TEST_SUITE_P(Sqlite, PartsSuite, ::testing::Values("sqlite"));

class SqlitePersist : public PersistSuite {};
class SqliteSharing : public SharingSuite {};
INSTANTIATE_TEST_SUITE_P(Sqlite, SqlitePersist, ::testing::Values("sqlite"));
INSTANTIATE_TEST_SUITE_P(Sqlite, SqliteSharing, ::testing::Values("sqlite"));

// SQLite keeps any value in any column; the server refuses such text.
TEST_P(SqlitePersist, TextInANumberColumnIsReportedNotReadAsZero) {
  Session a(db_);
  a.mapper.open();
  BusinessObject* m = a.system.create(u"Material");
  setValue(m, "Name", QString("Сталь"));
  a.mapper.UpdateDatabase();
  run(db_, "UPDATE MATERIAL SET STATUS = 'abc'");
  Session b(db_);
  b.mapper.open();
  try {
    b.mapper.loadExtent(b.cls("Material"));
    ADD_FAILURE() << "the text was read as a number";
  } catch (const bo::PersistError& e) {
    for (const char* part : {"MATERIAL", "STATUS", "abc"})
      EXPECT_TRUE(e.message().contains(QLatin1String(part))) << e.message().toStdString();
  }
}

// A row numbered below 1 (written by hand into a damaged file) is refused by
// name: such numbers are memory's own for unsaved objects, and the row must
// never be taken for one of them.
TEST_P(SqlitePersist, ARowNumberedBelowOneIsRefusedNotTakenForAnUnsavedObject) {
  Session a(db_);
  a.mapper.open();
  BusinessObject* m = a.system.create(u"Material");
  setValue(m, "Name", QString("Сталь"));
  a.mapper.UpdateDatabase();
  run(db_, "INSERT INTO MATERIAL (BOLD_ID, BOLD_TYPE, NAME) SELECT -1, BOLD_TYPE, 'damaged' FROM MATERIAL");
  Session b(db_);
  b.mapper.open();
  b.mapper.load({m->id()});
  BusinessObject* unsaved = b.system.create(u"Material");
  setValue(unsaved, "Name", QString("new"));
  try {
    b.mapper.loadExtent(b.cls("Material"));
    ADD_FAILURE() << "the row numbered -1 was read";
  } catch (const bo::PersistError& e) {
    for (const char* part : {"MATERIAL", "-1"})
      EXPECT_TRUE(e.message().contains(QLatin1String(part))) << e.message().toStdString();
  }
  EXPECT_EQ(value(unsaved, "Name"), QVariant(QString("new")));
}

// A load that fails on a bad row leaves nothing half-read behind: neither
// that object nor those read before it in the same load, whose links were
// not yet set, stay in memory to be written back over good rows.
TEST_P(SqlitePersist, ALoadThatFailsLeavesNoHalfReadObjects) {
  Session a(db_);
  a.mapper.open();
  BusinessObject* g = a.system.create(u"MaterialGroup");
  BusinessObject* good = a.system.create(u"Material");
  BusinessObject* bad = a.system.create(u"Material");
  setValue(good, "Name", QString("Сталь 10"));
  setValue(good, "Status", 5);
  link(good, "partOf", g);
  a.mapper.UpdateDatabase();
  run(db_, "UPDATE MATERIAL SET STATUS = 'abc' WHERE BOLD_ID = ?", {bad->id()});
  Session b(db_);
  b.mapper.open();
  EXPECT_THROW(b.mapper.loadExtent(b.cls("Material")), bo::PersistError);
  EXPECT_TRUE(b.system.extentObjects(b.cls("Material")).empty());
  EXPECT_EQ(b.system.find(good->id()), nullptr);

  run(db_, "UPDATE MATERIAL SET STATUS = 7 WHERE BOLD_ID = ?", {bad->id()});
  b.mapper.loadExtent(b.cls("Material"));
  BusinessObject* again = b.system.find(good->id());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->value(b.member("Material", "Status").index).toInt(), 5);
  ASSERT_NE(single(again, "partOf"), nullptr);
  EXPECT_EQ(single(again, "partOf")->id(), g->id());
}

TEST_P(SqliteSharing, ALockedDatabaseIsReportedAsLocked) {
  // Opened as the catalogue opens its file: Qt's busy timeout is the lock wait.
  Session waiting(openAgain(QStringLiteral("program_waiting")));
  EXPECT_EQ(scalar(QSqlDatabase::database(QStringLiteral("program_waiting")), "PRAGMA busy_timeout"),
            PersistenceMapper::kLockWaitMs);
  waiting.mapper.open();
  waiting.mapper.loadAll();
  const PendingSave first = pendingSave(waiting, "Заперто");
  QSqlDatabase holder = openAgain(QStringLiteral("holder"));
  // Another writer holds the write lock.
  run(holder, "BEGIN IMMEDIATE");
  QString error = errorAfterTheLockWait(waiting);
  EXPECT_TRUE(error.contains("database is locked")) << error.toStdString();
  // Opening meanwhile neither waits for it nor calls the file unwritable.
  {
    Session late(openAgain(QStringLiteral("program_late")));
    EXPECT_NO_THROW(late.mapper.open());
  }
  run(holder, "ROLLBACK");
  expectNotSaved(first);
  expectRetrySaves(first);

  // A reader in the middle of a read: the commit cannot take its lock.
  Session quick(openAgain(QStringLiteral("program_quick"), QStringLiteral("QSQLITE_BUSY_TIMEOUT=50")));
  quick.mapper.open();
  quick.mapper.loadAll();
  const PendingSave second = pendingSave(quick, "Читают");
  run(holder, "BEGIN");
  QSqlQuery reading(holder);
  ASSERT_TRUE(reading.exec("SELECT BOLD_ID FROM MATERIAL"));
  ASSERT_TRUE(reading.next());
  error = saveError(quick);
  EXPECT_TRUE(error.contains("commit") && error.contains("database is locked")) << error.toStdString();
  reading.finish();
  run(holder, "ROLLBACK");
  expectNotSaved(second);
  expectRetrySaves(second);
}

// A deferred foreign key is checked at the commit, which SQLite then refuses.
TEST_P(SqliteSharing, ACommitTheDatabaseRefusesReportsItsCause) {
  run(QSqlDatabase::database(QStringLiteral("program_a")), "PRAGMA foreign_keys = ON");
  run(db_, "CREATE TABLE SHELF (ID INTEGER PRIMARY KEY)");
  run(db_, "CREATE TABLE SHELF_ITEM (SHELF INTEGER REFERENCES SHELF (ID) DEFERRABLE INITIALLY DEFERRED)");
  run(db_, "CREATE TRIGGER SHELVED AFTER UPDATE ON MATERIAL BEGIN INSERT INTO SHELF_ITEM VALUES (-1); END");
  expectCommitRefused("FOREIGN KEY constraint failed", "DROP TRIGGER SHELVED");
}

}  // namespace persisttest

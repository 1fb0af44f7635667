// The persistence suite on the PostgreSQL test server, and what only the
// server does.
#include <QThread>
#include <atomic>
#include <thread>

#include "model/tests/persist/PartsSuite.h"
#include "model/tests/persist/SharingSuite.h"

namespace persisttest {
INSTANTIATE_TEST_SUITE_P(Postgres, PersistSuite, ::testing::Values("postgres"));
INSTANTIATE_TEST_SUITE_P(Postgres, SharingSuite, ::testing::Values("postgres"));
INSTANTIATE_TEST_SUITE_P(Postgres, PartsSuite, ::testing::Values("postgres"));

class PostgresSharing : public SharingSuite {};
INSTANTIATE_TEST_SUITE_P(Postgres, PostgresSharing, ::testing::Values("postgres"));

// Another program's transaction on a connection of its own thread: it runs
// `statements`, then commits once another session of the database waits for
// one of its locks (or after a while without). Constructed, the statements
// have run and are not committed.
class HeldTransaction {
 public:
  HeldTransaction(const QSqlDatabase& like, const QStringList& statements)
      : thread_([this, statements, host = like.hostName(), port = like.port(), user = like.userName(),
                 name = like.databaseName()] {
          {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("held"));
            d.setHostName(host);
            d.setPort(port);
            d.setUserName(user);
            d.setDatabaseName(name);
            if (d.open()) {
              QSqlQuery q(d);
              q.exec(QStringLiteral("BEGIN"));
              for (const QString& s : statements) q.exec(s);
              step_ = 1;
              for (int i = 0; i < 200 && !sawWait_; ++i) {
                QSqlQuery w(d);
                w.exec(
                    QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' "
                                   "AND datname = current_database() AND pid <> pg_backend_pid()"));
                sawWait_ = w.next() && w.value(0).toInt() > 0;
                if (!sawWait_) QThread::msleep(20);
              }
              q.exec(QStringLiteral("COMMIT"));
            }
            step_ = 2;
          }
          QSqlDatabase::removeDatabase(QStringLiteral("held"));
        }) {
    while (step_ == 0) QThread::msleep(5);
  }
  ~HeldTransaction() {
    if (thread_.joinable()) thread_.join();
  }
  // Waits for the commit: whether another session had waited for it.
  bool committedAfterAWait() {
    thread_.join();
    return sawWait_;
  }

 private:
  std::atomic<int> step_{0};  // 1: statements run, not committed; 2: committed
  std::atomic<bool> sawWait_{false};
  std::thread thread_;
};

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

// Another session holds the number counter's table: opening the catalogue
// gives up after the lock wait, as a save does, and opens once it is free.
TEST_P(PostgresSharing, AnOpeningKeptWaitingByALockOnTheCounterGivesUpAfterTheLockWait) {
  QSqlDatabase holder = openAgain(QStringLiteral("holder"));
  QSqlDatabase opener = openAgain(QStringLiteral("opener"));
  // Without a lock wait of its own the opening would stop here, not hang.
  run(opener, "SET statement_timeout = 30000");
  run(holder, "BEGIN");
  run(holder, "LOCK TABLE BOLD_ID IN EXCLUSIVE MODE");
  {
    Session s(opener);
    QElapsedTimer waited;
    waited.start();
    try {
      s.mapper.open();
      ADD_FAILURE() << "opened past the lock";
    } catch (const bo::LockWaitExpired& e) {
      EXPECT_TRUE(e.message().contains("lock timeout")) << e.message().toStdString();
    }
    EXPECT_GE(waited.elapsed(), PersistenceMapper::kLockWaitMs * 9 / 10);
    EXPECT_LT(waited.elapsed(), PersistenceMapper::kLockWaitMs * 3);
  }
  run(holder, "ROLLBACK");
  Session again(opener);
  EXPECT_NO_THROW(again.mapper.open());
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

// A statement the server refuses (a trigger's error, a lock waited for too
// long) aborts the save's transaction: the save's prepared statements are
// freed after the rollback, not left on the connection with a warning that
// they could not be.
TEST_P(PostgresSharing, AFailedSaveLeavesNoPreparedStatementsBehind) {
  run(db_,
      "CREATE FUNCTION refuse_update() RETURNS trigger LANGUAGE plpgsql AS "
      "$$ BEGIN RAISE EXCEPTION 'material rows are frozen'; END $$");
  QSqlDatabase holder = openAgain(QStringLiteral("holder"));
  const struct {
    const char* cause;
    const char* error;
    const char* removeCause;
    const char* name;
  } cases[] = {
      {"CREATE TRIGGER frozen BEFORE UPDATE ON MATERIAL FOR EACH ROW EXECUTE FUNCTION refuse_update()",
       "frozen", "DROP TRIGGER frozen ON MATERIAL", "Заморожено"},
      {"SELECT BOLD_ID FROM MATERIAL WHERE BOLD_ID = (SELECT MIN(BOLD_ID) FROM MATERIAL) FOR UPDATE",
       "lock timeout", "ROLLBACK", "Заперто"},
  };
  static QStringList warnings;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cause);
    const bool locked = QLatin1String(c.removeCause) == QLatin1String("ROLLBACK");
    if (locked) run(holder, "BEGIN");
    run(locked ? holder : db_, QString::fromLatin1(c.cause));
    const PendingSave p = pendingSave(*a, c.name);
    warnings.clear();
    const QtMessageHandler before =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { warnings << m; });
    const QString error = saveError(*a);
    qInstallMessageHandler(before);
    EXPECT_TRUE(error.contains(QLatin1String(c.error))) << error.toStdString();
    EXPECT_TRUE(warnings.filter("Unable to free statement").isEmpty()) << warnings.join('\n').toStdString();
    EXPECT_EQ(
        scalar(QSqlDatabase::database(QStringLiteral("program_a")),
               "SELECT COUNT(*) FROM pg_prepared_statements WHERE statement ~* ' AS (INSERT|UPDATE|DELETE)' "
               "OR statement ~* 'FOR (UPDATE|KEY SHARE)'"),
        0);
    run(locked ? holder : db_, QString::fromLatin1(c.removeCause));
    expectNotSaved(p);
    expectRetrySaves(p);
  }
}

// Another program has deleted a group but not committed yet when this one
// saves materials into it: the save waits for that deletion and is then
// refused, so no stored link points at the row that went.
TEST_P(PostgresSharing, ALinkToAGroupBeingDeletedWaitsForTheDeletionAndIsRefused) {
  qint64 groupId = 0;
  {
    BusinessObject* g = a->system.create(u"MaterialGroup");
    setValue(g, "Name", QString("Уходящая"));
    a->mapper.UpdateDatabase();
    groupId = g->id();
  }
  const std::vector<BusinessObject*> got = b->mapper.load({groupId});
  ASSERT_EQ(got.size(), 1u);
  for (int i = 0; i < 5; ++i) link(b->system.create(u"Material"), "partOf", got.front());
  HeldTransaction deleter(db_, {QStringLiteral("DELETE FROM MATERIALGROUP WHERE BOLD_ID = %1").arg(groupId),
                                QStringLiteral("DELETE FROM BOLD_OBJECT WHERE BOLD_ID = %1").arg(groupId)});
  QString message;
  std::vector<bo::SaveConflict::Item> items;
  try {
    b->mapper.UpdateDatabase();
  } catch (const bo::SaveConflict& e) {
    message = e.message();
    items = e.items();
  } catch (const bo::PersistError& e) {
    message = e.message();
  }
  EXPECT_TRUE(deleter.committedAfterAWait());
  ASSERT_EQ(items.size(), 5u) << message.toStdString();
  EXPECT_EQ(items.front().reason, bo::SaveConflict::Reason::TargetMissing);
  EXPECT_EQ(items.front().target, groupId);
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM MATERIALGROUP WHERE BOLD_ID = ?", {groupId}), 0);
  EXPECT_EQ(danglingLinks(db_, *b), 0);
}

// Another program has raised the object number counter but not committed
// yet when this one saves new objects: the save waits for that raise, and
// neither program gets a number the other took.
TEST_P(PostgresSharing, NewNumbersAreNeverTheOnesAnotherProgramTookAndHasNotCommitted) {
  std::vector<BusinessObject*> fresh;
  for (int i = 0; i < 5; ++i) {
    fresh.push_back(b->system.create(u"MaterialGroup"));
    setValue(fresh.back(), "Name", QStringLiteral("Новая %1").arg(i));
  }
  const qint64 from = scalar(db_, "SELECT BOLD_ID FROM BOLD_ID");
  const qint64 taken = 50;
  {
    HeldTransaction other(db_, {QStringLiteral("UPDATE BOLD_ID SET BOLD_ID = BOLD_ID + %1").arg(taken)});
    ASSERT_EQ(saveError(*b), QString());
    EXPECT_TRUE(other.committedAfterAWait());
  }
  for (BusinessObject* o : fresh) {
    EXPECT_FALSE(o->id() >= from && o->id() < from + taken)
        << o->id() << " is among the other's " << from << ".." << from + taken - 1;
    EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM MATERIALGROUP WHERE BOLD_ID = ?", {o->id()}), 1);
  }
  EXPECT_EQ(scalar(db_, "SELECT BOLD_ID FROM BOLD_ID"), from + taken + qint64(fresh.size()));
}

}  // namespace persisttest

// A broken connection to the server: a restart while a program holds its
// objects, and a commit whose answer never arrives.
#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>
#include <memory>

#include "data/sample/SampleCatalogue.h"
#include "model/tests/persist/pg/PgHarness.h"
#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/Undo.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/testkit/TestDatabases.h"

namespace persisttest {
namespace {

using bo::BusinessObject;
using sample::setValue;
using sample::value;

struct Program {
  explicit Program(QSqlDatabase db) : system(sample::catalogueModel()), mapper(system, db) {}
  bo::ObjectSystem system;
  bo::PersistenceMapper mapper;
};

qint64 count(QSqlDatabase db, const QString& sql, const QVariantList& binds = {}) {
  QSqlQuery q(db);
  q.prepare(sql);
  for (const QVariant& v : binds) q.addBindValue(v);
  EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
  return q.next() ? q.value(0).toLongLong() : -1;
}

QSqlDatabase connectTo(const QString& name, int port, const QString& user, const QString& database) {
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
  db.setHostName(QStringLiteral("127.0.0.1"));
  db.setPort(port);
  db.setUserName(user);
  db.setDatabaseName(database);
  db.open();
  return db;
}

QString saveError(bo::PersistenceMapper& m) {
  try {
    m.UpdateDatabase();
  } catch (const bo::PersistError& e) {
    return e.message();
  }
  return {};
}

#define REQUIRE(ok, why)                                                      \
  if (!(ok)) {                                                                \
    if (!qEnvironmentVariableIsEmpty("VELTRANO_REQUIRE_PG")) FAIL() << (why); \
    GTEST_SKIP() << (why);                                                    \
  }

class ServerRestart : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const QString& n : {QStringLiteral("restart_a"), QStringLiteral("restart_check")})
      QSqlDatabase::removeDatabase(n);
  }
};

TEST_F(ServerRestart, AProgramSavesAndReadsAgainAfterTheServerRestarts) {
  PrivateCluster cluster;
  REQUIRE(cluster.error().isEmpty(), cluster.error().toStdString());
  {
    QSqlDatabase db = connectTo(QStringLiteral("restart_a"), cluster.port(), cluster.user(), "postgres");
    ASSERT_TRUE(db.isOpen()) << db.lastError().text().toStdString();
    Program a(db);
    a.mapper.createSchema();
    sample::buildCatalogue(a.system, 200);
    a.mapper.UpdateDatabase();
    BusinessObject* m = a.system.extentObjects(*a.system.model().findClass(u"Material")).front();

    // Server gone: the save fails with the server's own words, nothing changes.
    ASSERT_TRUE(cluster.stop()) << cluster.error().toStdString();
    setValue(m, "Name", QString("После перезапуска"));
    const QString down = saveError(a.mapper);
    EXPECT_TRUE(down.contains("Connection refused", Qt::CaseInsensitive)) << down.toStdString();
    EXPECT_TRUE(a.system.hasDirtyObjects());

    // Server back: the same program saves without being restarted.
    ASSERT_TRUE(cluster.start()) << cluster.error().toStdString();
    EXPECT_EQ(saveError(a.mapper), QString());
    EXPECT_FALSE(a.system.hasDirtyObjects());

    // A read after another restart reconnects too.
    ASSERT_TRUE(cluster.stop());
    ASSERT_TRUE(cluster.start());
    Program b(db);
    b.mapper.open(bo::PersistenceMapper::OpenMode::ReadOnly);
    ASSERT_NO_THROW(b.mapper.loadAll());
    EXPECT_EQ(value(b.system.find(m->id()), "Name"), QVariant(QString("После перезапуска")));
  }
  QSqlDatabase check = connectTo(QStringLiteral("restart_check"), cluster.port(), cluster.user(), "postgres");
  EXPECT_EQ(count(check, "SELECT COUNT(*) FROM MATERIAL WHERE NAME = ?", {QString("После перезапуска")}), 1);
  check.close();
}

// A catalogue reached through a relay that can cut the connection, with 50
// new materials to save.
class LostCommitReply : public ::testing::TestWithParam<CuttingRelay::Cut> {
 protected:
  void SetUp() override {
    REQUIRE(testkit::pgServer(server), "no PostgreSQL test server (run through scripts/test)");
    relay = std::make_unique<CuttingRelay>(server.port);
    ASSERT_GT(relay->port(), 0);
    testkit::PgServer through = server;
    through.port = relay->port();
    pg = std::make_unique<testkit::TempPgDatabase>(through);
    ASSERT_TRUE(pg->error().isEmpty()) << pg->error().toStdString();
    db = pg->open(QStringLiteral("relayed"));
    ASSERT_TRUE(db.isOpen()) << db.lastError().text().toStdString();
    a = std::make_unique<Program>(db);
    a->mapper.createSchema();
    for (int i = 0; i < 50; ++i) {
      mats.push_back(a->system.create(u"Material"));
      setValue(mats.back(), "Name", QStringLiteral("М%1").arg(i));
    }
  }
  void TearDown() override {
    a.reset();
    if (db.isValid()) db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("relayed"));
    pg.reset();
    relay.reset();
  }
  testkit::PgServer server;
  std::unique_ptr<CuttingRelay> relay;
  std::unique_ptr<testkit::TempPgDatabase> pg;
  QSqlDatabase db;
  std::unique_ptr<Program> a;
  std::vector<BusinessObject*> mats;
};

// The connection breaks around the commit of 50 new materials: the program
// finds out whether they landed, and a retry never stores them twice.
TEST_P(LostCommitReply, NewObjectsAreStoredExactlyOnce) {
  relay->arm(GetParam());
  const QString first = saveError(a->mapper);
  EXPECT_TRUE(relay->cutDone());
  if (GetParam() == CuttingRelay::Cut::AfterCommit) {
    // It landed: saved, with the numbers the commit took.
    EXPECT_EQ(first, QString());
    EXPECT_FALSE(mats.front()->isNew());
  } else {
    EXPECT_TRUE(first.contains("did not land")) << first.toStdString();
    EXPECT_TRUE(mats.front()->isNew());
  }
  // Whatever happened, the next save leaves each material stored once.
  EXPECT_EQ(saveError(a->mapper), QString());
  EXPECT_FALSE(a->system.hasDirtyObjects());
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM MATERIAL"), 50);
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM BOLD_OBJECT"), 50);
}

// The answer to the commit of 50 new materials is lost and the server
// stays away while the program retries: the outcome stays unknown and no
// retry writes, until a connection finds out whether they landed. Each
// material is then stored once, whichever way it went.
TEST_P(LostCommitReply, RetriesWhileTheServerIsAwayWriteNothing) {
  relay->arm(GetParam(), true);
  const QString first = saveError(a->mapper);
  EXPECT_TRUE(relay->cutDone());
  EXPECT_TRUE(first.contains("not known")) << first.toStdString();
  EXPECT_TRUE(a->mapper.commitOutcomeUnknown());
  // The user goes on and retries while the server is away.
  setValue(mats[0], "Name", QStringLiteral("Исправлено"));
  for (int retry = 0; retry < 4; ++retry) {
    const QString again = saveError(a->mapper);
    EXPECT_TRUE(again.contains("not known")) << again.toStdString();
  }
  EXPECT_TRUE(a->mapper.commitOutcomeUnknown());
  relay->up();
  EXPECT_EQ(saveError(a->mapper), QString());
  EXPECT_FALSE(a->mapper.commitOutcomeUnknown());
  EXPECT_FALSE(a->system.hasDirtyObjects());
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM MATERIAL"), 50);
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM BOLD_OBJECT"), 50);
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM MATERIAL WHERE NAME = ?", {QStringLiteral("Исправлено")}), 1);
}

// While the answer to a commit is lost, the user deletes a new material
// and a stored one that commit was changing: whichever way the commit
// went, the save after the server is back leaves neither row.
TEST_P(LostCommitReply, ObjectsDeletedWhileTheOutcomeIsUnknownAreDeleted) {
  ASSERT_EQ(saveError(a->mapper), QString());
  BusinessObject* fresh = a->system.create(u"Material");
  setValue(fresh, "Name", QStringLiteral("Новый"));
  setValue(mats[1], "Name", QStringLiteral("Изменённый"));
  relay->arm(GetParam(), true);
  EXPECT_TRUE(saveError(a->mapper).contains("not known"));
  fresh->Delete();
  mats[1]->Delete();
  relay->up();
  EXPECT_EQ(saveError(a->mapper), QString());
  EXPECT_FALSE(a->system.hasDirtyObjects());
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM MATERIAL"), 49);
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM BOLD_OBJECT"), 49);
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM MATERIAL WHERE BOLD_ID = ?", {mats[1]->id()}), 0);
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM MATERIAL WHERE NAME IN (?, ?)",
                  {QStringLiteral("Новый"), QStringLiteral("Изменённый")}),
            0);
}

// While the answer to the commit of a deletion is lost, the user undoes
// it: the material is stored again, with its number, as it stands.
TEST_P(LostCommitReply, ADeletionUndoneWhileTheOutcomeIsUnknownKeepsTheObject) {
  ASSERT_EQ(saveError(a->mapper), QString());
  bo::UndoHandler& undo = a->system.undoHandler();
  undo.setEnabled(true);
  undo.setCheckPoint("delete");
  const qint64 id = mats[2]->id();
  mats[2]->Delete();
  relay->arm(GetParam(), true);
  EXPECT_TRUE(saveError(a->mapper).contains("not known"));
  ASSERT_TRUE(undo.undoLatest());
  ASSERT_FALSE(mats[2]->isDeleted());
  setValue(mats[2], "Name", QStringLiteral("Возвращён"));
  relay->up();
  EXPECT_EQ(saveError(a->mapper), QString());
  EXPECT_FALSE(a->system.hasDirtyObjects());
  EXPECT_EQ(mats[2]->id(), id);
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM MATERIAL"), 50);
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM BOLD_OBJECT"), 50);
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM MATERIAL WHERE BOLD_ID = ? AND NAME = ?",
                  {id, QStringLiteral("Возвращён")}),
            1);
}

INSTANTIATE_TEST_SUITE_P(Cuts, LostCommitReply,
                         ::testing::Values(CuttingRelay::Cut::BeforeCommit, CuttingRelay::Cut::AfterCommit),
                         [](const auto& info) {
                           return std::string(info.param == CuttingRelay::Cut::AfterCommit
                                                  ? "AfterTheServerCommitted"
                                                  : "BeforeTheServerSawIt");
                         });

}  // namespace
}  // namespace persisttest

// The shipped sample moved to the test run's server with CopyCatalogue, then
// opened as Materials opens its catalogue; a copy that fails half-way
// leaves the server database empty.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QSqlQuery>

#include "catalogue/BoldDataModule.h"
#include "catalogue/Install.h"
#include "core/Messages.h"
#include "model/Install.h"
#include "model/testing/SampleFiles.h"
#include "platform/dbalias/AliasStore.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/testkit/PgDatabaseTest.h"
#include "platform/testkit/TempHome.h"
#include "platform/testkit/TestDatabases.h"

namespace {

struct ToolRun {
  int code = -1;
  QString out, err;
};

ToolRun copyCatalogue(const QStringList& args) {
  QProcess p;
  p.start(COPY_CATALOGUE_PROGRAM, args);
  ToolRun r;
  if (!p.waitForFinished(60000)) return r;
  r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
  r.err = QString::fromLocal8Bit(p.readAllStandardError());
  return r;
}

// Opens "MaterialsAccess" with the program's data module and reads every
// object; the number of objects, or -1 when it did not open.
int openAsMaterialsAndCount() {
  model::Install();
  catalogue::Install();
  int count = -1;
  {
    catalogue::TBoldDataModule dm;
    if (catalogue::SystemOpened()) {
      dm.mapper()->loadAll();
      count = dm.system()->objectCount();
    }
  }
  core::ClearDeferredMessages();
  return count;
}

int registerRows(QSqlDatabase db) {
  QSqlQuery q(db);
  return q.exec("SELECT COUNT(*) FROM BOLD_OBJECT") && q.next() ? q.value(0).toInt() : -1;
}

class CatalogueCopyPg : public testkit::PgDatabaseTest {
 protected:
  void SetUp() override {
    PgDatabaseTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    QDir().mkpath(home.dataFolder());
    dbalias::AliasStore().define("Server",
                                 {"QPSQL", pg->databaseName(), server.host, server.port, server.user, {}});
  }
  testkit::TempHome home;
};

TEST_F(CatalogueCopyPg, TheSampleOnTheServerOpensWithTheFilesObjects) {
  const ToolRun run = copyCatalogue({cattest::shippedSample(), "Server"});
  ASSERT_EQ(run.code, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.startsWith("Каталог скопирован из ")) << run.out.toStdString();
  EXPECT_EQ(run.out.count('\n'), 1);
  // The object register as in the file.
  {
    QSqlDatabase file = QSqlDatabase::addDatabase("QSQLITE", "sample_check");
    file.setDatabaseName(cattest::shippedSample());
    file.setConnectOptions("QSQLITE_OPEN_READONLY");
    ASSERT_TRUE(file.open());
    EXPECT_EQ(registerRows(pg->open("copy_check")), registerRows(file));
    file.close();
  }
  QSqlDatabase::removeDatabase("sample_check");
  // The file as Materials opens it, then the server.
  ASSERT_FALSE(cattest::placeShippedSample(home).isEmpty());
  const int fileObjects = openAsMaterialsAndCount();
  ASSERT_GT(fileObjects, 100);
  dbalias::AliasStore().define("MaterialsAccess",
                               {"QPSQL", pg->databaseName(), server.host, server.port, server.user, {}});
  EXPECT_EQ(openAsMaterialsAndCount(), fileObjects);
  // A second copy to the same place is refused.
  const ToolRun again = copyCatalogue({cattest::shippedSample(), "Server"});
  EXPECT_EQ(again.code, 1);
  EXPECT_TRUE(again.err.contains("уже содержит каталог")) << again.err.toStdString();
  EXPECT_EQ(openAsMaterialsAndCount(), fileObjects);
}

// The server refuses a text longer than its column, deep in the copy: the
// tables already made go again and the database stays empty.
TEST_F(CatalogueCopyPg, AFailureHalfWayLeavesTheServerDatabaseEmpty) {
  const QString source = home.file("long.sqlite");
  ASSERT_TRUE(cattest::copyShippedSample(source));
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "long");
    db.setDatabaseName(source);
    ASSERT_TRUE(db.open());
    ASSERT_TRUE(QSqlQuery(db).exec("UPDATE SORTAMENT SET NAME = '" + QString(5000, 'x') + "'"));
    db.close();
  }
  QSqlDatabase::removeDatabase("long");
  const ToolRun run = copyCatalogue({source, "Server"});
  EXPECT_EQ(run.code, 1);
  EXPECT_TRUE(run.err.contains("SORTAMENT")) << run.err.toStdString();
  QSqlDatabase db = pg->open("empty_check");
  EXPECT_TRUE(db.tables().isEmpty()) << db.tables().join(' ').toStdString();
}

}  // namespace

// The store on an SQLite file, and two programs taking numbers from one file.
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "glue_logic/tests/GlueStoreSuite.h"
#include "platform/testkit/TestDatabases.h"

namespace gluetest {

// The database type the suite runs on here: every test gets a file of its own, and since missing()
// is always empty, no case is skipped.
struct SqliteDb {
  static constexpr bool kOptional = false;
  testkit::TempCatalogue file;
  QString missing() const { return {}; }
  QSqlDatabase db() const { return file.db(); }
  // At the third row two members are already there, so the count is 2 and the insert fails. ABORT
  // undoes only that statement and keeps the transaction open, so the rollback is left to the
  // store.
  static QString failThirdMemberInsert() {
    return "CREATE TRIGGER fail_member BEFORE INSERT ON ASSEMBLYMEMBER "
           "WHEN (SELECT COUNT(*) FROM ASSEMBLYMEMBER WHERE ASSEMBLY = NEW.ASSEMBLY) = 2 "
           "BEGIN SELECT RAISE(ABORT, 'third member refused'); END";
  }
  QString failMemberDelete() const {
    return "CREATE TRIGGER fail_member BEFORE DELETE ON ASSEMBLYMEMBER "
           "BEGIN SELECT RAISE(ABORT, 'member delete refused'); END";
  }
  // Both triggers carry the same name, so one text drops either, and the first must be dropped
  // before the second is created.
  static QString dropTrigger() { return "DROP TRIGGER fail_member"; }
};

INSTANTIATE_TYPED_TEST_SUITE_P(GlueStoreSqlite, GlueStoreSuite, SqliteDb);

namespace {

// A set file name is what marks a process as the child.
const char* const kChildFile = "GLUE_TEST_CHILD_FILE";
const char* const kChildRole = "GLUE_TEST_CHILD_ROLE";
constexpr int kTaken = 1000;

// Runs this test again as a child against `file`; it prints the numbers it
// took.
QProcess* startChild(const QString& file, const QString& role) {
  // It has no parent object; the caller owns it.
  auto* p = new QProcess;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(kChildFile, file);
  env.insert(kChildRole, role);
  p->setProcessEnvironment(env);
  p->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=GlueStoreTwoPrograms.*"});
  return p;
}

}  // namespace

// The child: the glue editor's store, or the main model's mapper saving
// materials in batches, takes its numbers.
void takeNumbers(const QString& file) {
  QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "child");
  db.setDatabaseName(file);
  // Two programs write to one file, so each waits up to a minute for the lock rather than fail.
  db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=60000");
  ASSERT_TRUE(db.open());
  QStringList taken;
  if (qEnvironmentVariable(kChildRole) == "store") {
    glue::GlueStore store(db);
    for (int n = 0; n < kTaken; ++n) taken << QString::number(store.takeId());
  } else {
    cattest::CatalogueDb cat;
    cat.open(db);
    // 10 batches of 100 make 1000; kTaken has to stay a multiple of 100, or the parent gets too
    // few numbers.
    for (int batch = 0; batch < kTaken / 100; ++batch) {
      std::vector<TMaterial*> made;
      for (int n = 0; n < 100; ++n) made.push_back(cat.make<TMaterial>("m"));
      cat.commit();
      for (TMaterial* m : made) taken << QString::number(m->id());
    }
  }
  // The word marks the line for the parent, which finds it among googletest's own output.
  printf("TAKEN %s\n", qPrintable(taken.join(' ')));
}

TEST(GlueStoreTwoPrograms, TwoProgramsTakeNoNumberTwice) {
  // This has to come first: a child that went on would start children of its own.
  if (const QString file = qEnvironmentVariable(kChildFile); !file.isEmpty()) return takeNumbers(file);
  testkit::TempCatalogue file;
  cattest::CatalogueDb cat;
  makeCatalogue(file.db(), cat);
  // Both are started before either is waited for, so that they compete for the counter.
  std::unique_ptr<QProcess> store(startChild(file.filePath(), "store"));
  std::unique_ptr<QProcess> mapper(startChild(file.filePath(), "mapper"));
  QSet<qint64> all;
  qint64 highest = 0;
  for (QProcess* p : {store.get(), mapper.get()}) {
    ASSERT_TRUE(p->waitForFinished(120000));
    ASSERT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    const QString out = QString::fromUtf8(p->readAllStandardOutput());
    const qsizetype at = out.indexOf("TAKEN ");
    ASSERT_GE(at, 0) << out.toStdString();
    // Skips the 6 characters of the marker and reads to the end of that line.
    const QStringList numbers = out.mid(at + 6).section('\n', 0, 0).split(' ', Qt::SkipEmptyParts);
    ASSERT_EQ(numbers.size(), kTaken);
    for (const QString& n : numbers) {
      EXPECT_FALSE(all.contains(n.toLongLong())) << n.toStdString();
      all << n.toLongLong();
      highest = std::max(highest, n.toLongLong());
    }
  }
  EXPECT_EQ(all.size(), 2 * kTaken);
  EXPECT_GT(scalar(file.db(), "SELECT BOLD_ID FROM BOLD_ID"), highest);
}

// Another program holding the file: a writer makes BEGIN wait, a reader
// makes COMMIT wait. The store waits little here, so the write is refused;
// once the file is free, a failing write leaves nothing and a good one is kept.
TEST(GlueStoreLocks, AWriteRefusedByALockLeavesNoTransactionBehind) {
  struct Case {
    const char* name;
    QStringList hold;
  };
  const Case cases[] = {
      {"another program writes: BEGIN refused", {"BEGIN IMMEDIATE"}},
      {"another program reads: COMMIT refused", {"BEGIN", "SELECT COUNT(*) FROM MATERIAL"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::TempCatalogue file;
    cattest::CatalogueDb cat;
    const Ids i = makeCatalogue(file.db(), cat);
    {
      QSqlDatabase quick = QSqlDatabase::addDatabase("QSQLITE", "quick");
      quick.setDatabaseName(file.filePath());
      quick.setConnectOptions("QSQLITE_BUSY_TIMEOUT=50");
      QSqlDatabase holder = QSqlDatabase::addDatabase("QSQLITE", "holder");
      holder.setDatabaseName(file.filePath());
      ASSERT_TRUE(quick.open() && holder.open());
      glue::GlueStore store(quick);
      {
        QSqlQuery q(holder);
        // In SQLite a plain BEGIN takes no lock; the SELECT takes the read lock and the open
        // transaction keeps it until ROLLBACK.
        for (const QString& sql : c.hold) ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        EXPECT_THROW(store.writeAssembly(i.a, i.b, i.g, false), glue::GlueError);
        ASSERT_TRUE(q.exec("ROLLBACK"));
      }
      ASSERT_TRUE(exec(file.db(), SqliteDb::failThirdMemberInsert()));
      EXPECT_THROW(store.writeAssembly(i.a, i.b, i.g, false), glue::GlueError);
      ASSERT_TRUE(exec(file.db(), SqliteDb::dropTrigger()));
      // Counted on another connection, so it sees committed rows only.
      EXPECT_EQ(scalar(file.db(), "SELECT COUNT(*) FROM ASSEMBLYMEMBER"), 0);
      // Succeeds only if neither failure left a transaction open on this connection.
      const qint64 assembly = store.writeAssembly(i.a, i.b, i.g, false);
      EXPECT_GT(assembly, 0);
      EXPECT_EQ(scalar(file.db(), "SELECT COUNT(*) FROM ASSEMBLYMEMBER WHERE ASSEMBLY = ?", {assembly}), 3);
      EXPECT_EQ(scalar(file.db(), "SELECT COUNT(*) FROM ASSEMBLY"), 1);
    }
    // The block has closed, so no copy of either connection is alive; Qt would otherwise warn that
    // the connection is still in use.
    QSqlDatabase::removeDatabase("quick");
    QSqlDatabase::removeDatabase("holder");
  }
}

}  // namespace gluetest

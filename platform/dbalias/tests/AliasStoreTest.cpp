#include <gtest/gtest.h>
#include <QFile>
#include <QSqlQuery>

#include "platform/dbalias/AliasStore.h"
#include "platform/testkit/TempHome.h"

using namespace dbalias;

namespace {
// Runs `body` expecting an AliasError; returns its message.
template <class F>
QString errorOf(F body) {
  try {
    body();
  } catch (const AliasError& e) {
    return e.message();
  }
  ADD_FAILURE() << "no AliasError";
  return {};
}
}  // namespace

TEST(AliasStore, UndefinedAliasIsSqliteFileInDataFolder) {
  testkit::TempHome home;
  AliasStore store;
  EXPECT_FALSE(store.find("MaterialsAccess"));
  const AliasDefinition d = store.resolve("MaterialsAccess");
  EXPECT_EQ(d.driver, "QSQLITE");
  EXPECT_EQ(d.database, home.dataFolder() + "/MaterialsAccess.sqlite");

  QSqlDatabase db = openAlias("MaterialsAccess", "alias_default");
  ASSERT_TRUE(db.isOpen());
  QSqlQuery q(db);
  ASSERT_TRUE(q.exec("CREATE TABLE T (A INTEGER)"));
  q.finish();
  db.close();
  EXPECT_TRUE(QFile::exists(d.database));
}

TEST(AliasStore, DefineFindRemoveRoundTrip) {
  testkit::TempHome home;
  AliasStore store;
  AliasDefinition pg{"QPSQL", "catalogue", "db.example", 5433, "engineer", "connect_timeout=3"};
  store.define("MaterialsInterBase", pg);
  store.define("Материалы", AliasDefinition{"QSQLITE", home.file("x.sqlite")});
  EXPECT_EQ(AliasStore().find("MaterialsInterBase"), pg);
  EXPECT_TRUE(AliasStore().find("Материалы"));
  EXPECT_FALSE(AliasStore().find("materialsinterbase")) << "alias names are exact";
  EXPECT_EQ(AliasStore().names().size(), 2);
  store.remove("MaterialsInterBase");
  EXPECT_FALSE(AliasStore().find("MaterialsInterBase"));
  EXPECT_FALSE(testkit::readFile(store.file()).contains("engineer"));
}

// Sections a user wrote by hand, named with a space, Cyrillic letters or
// "#": found as written, replaced by a define (one section left) and removed.
TEST(AliasStore, HandWrittenSectionsAreFoundReplacedAndRemoved) {
  testkit::TempHome home;
  AliasStore store;
  testkit::writeFile(store.file(),
                     "[Мой каталог]\ndriver=QSQLITE\ndatabase=/data/a.sqlite\n\n"
                     "[Каталог#2]\ndriver=QSQLITE\ndatabase=/data/b.sqlite\n");
  QStringList names = store.names();
  names.sort();
  EXPECT_EQ(names, (QStringList{"Каталог#2", "Мой каталог"}));
  ASSERT_TRUE(store.find("Мой каталог"));
  EXPECT_EQ(store.find("Мой каталог")->database, "/data/a.sqlite");
  ASSERT_TRUE(store.find("Каталог#2"));
  EXPECT_EQ(store.find("Каталог#2")->database, "/data/b.sqlite");
  store.define("Мой каталог", {"QSQLITE", "/data/c.sqlite", {}, 0, {}, {}});
  EXPECT_EQ(AliasStore().names().size(), 2);
  EXPECT_EQ(AliasStore().find("Мой каталог")->database, "/data/c.sqlite");
  store.remove("Каталог#2");
  EXPECT_EQ(AliasStore().names(), QStringList{"Мой каталог"});
}

TEST(AliasStore, RefusesPasswordsAndUnknownDrivers) {
  testkit::TempHome home;
  AliasStore store;
  EXPECT_TRUE(errorOf([&] {
                store.define("A", {"QPSQL", "db", "h", 0, "u", "password=secret"});
              }).contains("пароль"));
  EXPECT_TRUE(errorOf([&] { store.define("A", {"QODBC", "db"}); }).contains("QODBC"));
  EXPECT_FALSE(testkit::readFile(store.file()).contains("secret"));
}

TEST(AliasStore, SetDefaultFileNamesShippedDatabase) {
  testkit::TempHome home;
  AliasStore::setDefaultFile("MeasurementAccess", home.file("units.sqlite"));
  EXPECT_EQ(AliasStore().resolve("MeasurementAccess").database, home.file("units.sqlite"));
  AliasStore::setDefaultFile("MeasurementAccess", {});
}

TEST(AliasStore, OpenFailuresNameAliasAndCause) {
  testkit::TempHome home;
  AliasStore store;
  store.define("Missing", {"QSQLITE", home.file("no/such/folder/cat.sqlite")});
  testkit::writeFile(home.file("junk.sqlite"), QByteArray(4096, 'x'));
  store.define("Junk", {"QSQLITE", home.file("junk.sqlite")});
  // Port 1 on loopback: nobody listens there.
  store.define("Closed", {"QPSQL", "catalogue", "127.0.0.1", 1, "nobody"});

  const QString missing = errorOf([] { openAlias("Missing", "c1"); });
  EXPECT_TRUE(missing.contains("\"Missing\"")) << missing.toStdString();
  EXPECT_TRUE(missing.contains("no/such/folder")) << missing.toStdString();

  const QString junk = errorOf([] { openAlias("Junk", "c2"); });
  EXPECT_TRUE(junk.contains("\"Junk\"")) << junk.toStdString();
  EXPECT_TRUE(junk.contains("не является базой данных")) << junk.toStdString();

  const QString closed = errorOf([] { openAlias("Closed", "c3"); });
  EXPECT_TRUE(closed.contains("\"Closed\"")) << closed.toStdString();
  EXPECT_TRUE(closed.contains("127.0.0.1") || closed.contains("onnect")) << closed.toStdString();

  EXPECT_FALSE(QSqlDatabase::contains("c1"));
  EXPECT_FALSE(QSqlDatabase::contains("c3"));
}

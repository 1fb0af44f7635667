/*
 * Exercises the data layer on real SQLite files: filtered reads, changes by key, and what the user
 * is told when a database cannot be opened. The fixture writes a table through a helper and then
 * opens the same file by its connection string, so results can be checked from outside the layer.
 * The tests without the fixture count the boxes of a DataSource that fails to connect.
 */
#include <gtest/gtest.h>

#include "SatelliteFixtures.h"
#include "platform/testkit/TempHome.h"
#include "platform/ui/MessageBox.h"
#include "satellites/data/Database.h"

using namespace satellites;

namespace {
// A file named by a connection string, with a table whose names carry
// apostrophes, opened on a connection of the data layer.
class DataLayerOnFile : public ::testing::Test {
 protected:
  testkit::TempHome home;
  // Uses home, so it must stay declared after it; destruction runs in reverse, closing db and
  // source before the folder goes.
  sattest::SqliteFile file{home.file("t.sqlite")};
  std::unique_ptr<DataSource> source;
  std::unique_ptr<Database> db;
  void SetUp() override {
    fill();
    source = std::make_unique<DataSource>("Provider=SQLite;Data Source=" + home.file("t.sqlite"),
                                          sattest::programIn(home, "Dorvale"), TableSetup());
    db = source->connect();
    ASSERT_TRUE(db);
  }
  void fill() {
    // A doubled apostrophe is SQL's escape for one. Row 3 holds text that would be read as SQL if
    // a filter were pasted into the statement.
    file.exec({"CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, part INTEGER)",
               "INSERT INTO t VALUES (1, 'O''Brien', 10)", "INSERT INTO t VALUES (2, 'OBrien', 10)",
               "INSERT INTO t VALUES (3, 'O''Brien'' OR ''1''=''1', 20)",
               "INSERT INTO t VALUES (4, 'O''Brien', 30)"});
  }
};
}  // namespace

TEST_F(DataLayerOnFile, FiltersAreBoundValuesAndFieldsReadByNameAndPosition) {
  Recordset rs(*db, "t");
  ASSERT_TRUE(rs.Open({{"name", "O'Brien"}}, "id"));
  ASSERT_EQ(rs.GetRecordCount(), 2);
  EXPECT_EQ(rs.field(0, 0).toInt(), 1);
  EXPECT_EQ(rs.field(1, "id").toInt(), 4);
  EXPECT_EQ(rs.field(1, "name").toString(), "O'Brien");
  ASSERT_TRUE(rs.Open({{"name", "O'Brien' OR '1'='1"}}));
  ASSERT_EQ(rs.GetRecordCount(), 1);
  EXPECT_EQ(rs.field(0, "part").toInt(), 20);
  // Filters are joined with AND: rows 1 and 4 share the name, but only row 4 has part 30.
  ASSERT_TRUE(rs.Open({{"name", "O'Brien"}, {"part", 30}}));
  EXPECT_EQ(rs.GetRecordCount(), 1);
}

TEST_F(DataLayerOnFile, ChangesAndDeletionsGoByKey) {
  Recordset rs(*db, "t");
  EXPECT_TRUE(rs.Update({"id", 4}, {{"name", "Смит"}, {"part", 31}}));
  EXPECT_TRUE(rs.Delete({{"id", 1}}));
  EXPECT_TRUE(rs.AddNew({{"id", 5}, {"name", "Новая"}, {"part", 40}}));
  EXPECT_EQ(db->MaxValue("t", "id"), 5);
  // Id 5 was taken just above, so the primary key refuses the row.
  EXPECT_FALSE(rs.AddNew({{"id", 5}, {"name", "дубль"}}));
  EXPECT_FALSE(db->GetLastError().isEmpty());
  EXPECT_EQ(file.rows("SELECT id, name, part FROM t ORDER BY id"),
            QStringList({"2|OBrien|10", "3|O'Brien' OR '1'='1|20", "4|Смит|31", "5|Новая|40"}));
}

TEST(DataLayer, AnUnopenableDatabaseIsSaidOnceNamingOnlyTheTarget) {
  struct Case {
    QString text;
    QString named;  // what the message names
  } cases[] = {
      {"Provider=SQLite;Data Source=/nonexistent/folder/fric.sqlite;Password=hidden",
       "/nonexistent/folder/fric.sqlite"},
      {"Provider=PostgreSQL;Server=127.0.0.1;Port=1;Data Source=nobase;User ID=nobody;Password=hidden",
       "127.0.0.1:1/nobase"},
      {"Provider=Jet;Data Source=x;Password=hidden", "Provider"},
  };
  for (const auto& c : cases) {
    testkit::TempHome home;
    uikit::AnsweringUiService ui;
    DataSource source(c.text, sattest::programIn(home, "Dorvale"), {});
    QStringList status;
    source.setStatusSink([&](const QString& t) { status << t; });
    EXPECT_FALSE(source.connect());
    EXPECT_FALSE(source.connect());
    // Both calls fail, but only the first one speaks. The text names the file or server, never the
    // password or the whole string.
    ASSERT_EQ(ui.boxes().size(), 1) << c.text.toStdString();
    EXPECT_EQ(ui.boxes()[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(ui.boxes()[0].text.contains(c.named)) << ui.boxes()[0].text.toStdString();
    EXPECT_FALSE(ui.boxes()[0].text.contains("hidden"));
    EXPECT_FALSE(ui.boxes()[0].text.contains(c.text));
    ASSERT_EQ(status.size(), 1);
    EXPECT_FALSE(status[0].contains("hidden"));
  }
}

TEST(DataLayer, ADamagedFileIsSaidAndLeftAsItWas) {
  testkit::TempHome home;
  const QString path = home.file("broken.sqlite");
  // 4400 bytes without an SQLite header. SQLite reads a file only when the first statement needs
  // it, so connect has to touch the contents to notice the damage.
  const QByteArray junk = QByteArray("this is not a database").repeated(200);
  testkit::writeFile(path, junk);
  uikit::AnsweringUiService ui;
  DataSource source("Provider=SQLite;Data Source=" + path, sattest::programIn(home, "Dorvale"), {});
  EXPECT_FALSE(source.connect());
  ASSERT_EQ(ui.boxes().size(), 1);
  EXPECT_TRUE(ui.boxes()[0].text.contains(path));
  EXPECT_EQ(testkit::readFile(path), junk);
}

// Opening the catalogue of an alias, and the window-size file.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>

#include "glue_logic/QuilletIni.h"
#include "glue_logic/QuilletStart.h"
#include "glue_logic/tests/GlueFixture.h"
#include "platform/base/Folders.h"
#include "platform/dbalias/AliasStore.h"
#include "platform/testkit/TestDatabases.h"

namespace gluetest {
namespace {

// A file that can't be opened gives an empty array, so a missing file and an empty one look the
// same to the caller.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(QuilletStart, OpensTheCatalogueOfAnAliasAndRefusesOneWithout) {
  testkit::TempCatalogue catalogue;
  cattest::CatalogueDb cat;
  makeCatalogue(catalogue.db(), cat);
  const QString missing = veltrano::dataFolder() + "/NoCatalogue.sqlite";
  const QString empty = veltrano::dataFolder() + "/Empty.sqlite";
  ASSERT_TRUE(QDir().mkpath(veltrano::dataFolder()));
  {
    // SQLite accepts a file of zero length as an empty database, so this one opens and can only be
    // refused for lacking the catalogue.
    QFile f(empty);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  dbalias::AliasStore().define("Catalogue", {"QSQLITE", catalogue.filePath()});
  dbalias::AliasStore().define("Empty", {"QSQLITE", empty});
  // A login is for a server alias: an embedded file opens without one.
  QSqlDatabase db = glue::OpenCatalogue("Catalogue", "SYSDBA", "secret");
  EXPECT_TRUE(db.isOpen());
  EXPECT_EQ(db.password(), "");
  // Qt wants no QSqlDatabase copy left when a connection is removed, so the variable is cleared
  // first.
  db = QSqlDatabase();
  QSqlDatabase::removeDatabase(glue::kConnection);

  const struct {
    const char* alias;
    const char* says;
  } refused[] = {{"NoCatalogue", "не найден"}, {"Empty", "не является каталогом"}};
  for (const auto& r : refused) {
    try {
      glue::OpenCatalogue(r.alias, {}, {});
      ADD_FAILURE() << r.alias;
    } catch (const veltrano::Error& e) {
      EXPECT_TRUE(e.message().contains(QString::fromUtf8(r.says))) << e.message().toStdString();
    }
    // A refused opening must also take its named connection away, or the next attempt would find
    // it still registered.
    EXPECT_FALSE(QSqlDatabase::contains(glue::kConnection)) << r.alias;
  }
  // SQLite creates a missing file when it opens one, so the refusal has to come before that. The
  // empty file must likewise stay at 0 bytes.
  EXPECT_FALSE(QFileInfo::exists(missing));
  EXPECT_EQ(QFileInfo(empty).size(), 0);
}

TEST(QuilletIni, ReadsTheSizeWithItsDefaultsAndWritesTheSectionAsWindowsDoes) {
  const QString path = glue::IniPath();
  EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(veltrano::settingsFolder()).absoluteFilePath());
  // No file: made with 800 x 600.
  EXPECT_EQ(glue::ReadWindowSize(), (glue::WindowSize{800, 600}));
  EXPECT_EQ(readAll(path), "[Main Form]\r\nHeight=600\r\nWidth=800\r\n");

  // Sizes are width, then height. A key missing from an existing file counts as 400, unlike the
  // 800 x 600 of a missing file. Section and key names match in any letter case, and blanks around
  // the equals sign are ignored.
  const struct {
    const char* text;
    glue::WindowSize size;
  } cases[] = {
      {"[Main Form]\r\nHeight=500\r\nWidth=700\r\n", {700, 500}},
      {"[Main Form]\r\nHeight=500\r\n", {400, 500}},
      {"[other]\r\nWidth=1\r\n", {400, 400}},
      {"[main form]\nwidth = 640\nHEIGHT=480\n", {640, 480}},
  };
  for (const auto& c : cases) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c.text);
    f.close();
    EXPECT_EQ(glue::ReadWindowSize(), c.size) << c.text;
  }
  // Writing keeps the other sections and replaces the keys.
  glue::WriteWindowSize({1024, 768});
  // The file is still the one of the last case. Its spelling and key order are kept, while the
  // blanks are dropped and the line ends become CRLF.
  EXPECT_EQ(readAll(path), "[main form]\r\nwidth=1024\r\nHEIGHT=768\r\n");
  glue::WriteIniValues(path, "Other", {{"Key", "1"}});
  glue::WriteWindowSize({900, 700});
  EXPECT_EQ(readAll(path), "[main form]\r\nwidth=900\r\nHEIGHT=700\r\n[Other]\r\nKey=1\r\n");

  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[Main Form]\r\nHeight=высокое\r\nWidth=700\r\n");
  f.close();
  // A height that is not a number is an error and doesn't fall back to the default of a missing
  // key.
  EXPECT_THROW(glue::ReadWindowSize(), glue::IniError);
}

}  // namespace
}  // namespace gluetest

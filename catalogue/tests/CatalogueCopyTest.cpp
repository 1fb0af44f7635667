// Copying a catalogue between SQLite files: every row arrives as it was, and
// a target that holds a catalogue, a missing or outdated source, or a
// failed step leave the target as it was found.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <functional>

#include "catalogue/CatalogueCopy.h"
#include "model/Install.h"
#include "model/testing/SampleFiles.h"
#include "platform/base/Error.h"
#include "platform/dbalias/AliasStore.h"
#include "platform/testkit/TempHome.h"

namespace {

// Every table of an SQLite file with its rows, each row its fields joined.
QMap<QString, QStringList> dump(const QString& file) {
  // Stays empty when the file cannot be opened, so a missing file and one without tables give the
  // same result; callers that care check existence separately.
  QMap<QString, QStringList> out;
  // A unique connection name lets dump be called repeatedly without replacing a connection
  // registered under the same name.
  const QString name = "dump_" + QUuid::createUuid().toString(QUuid::Id128);
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
    db.setDatabaseName(file);
    // Read-only mode also keeps SQLite from creating a missing file, which would spoil the later
    // check on whether the target exists.
    db.setConnectOptions("QSQLITE_OPEN_READONLY");
    if (db.open()) {
      for (const QString& table : db.tables()) {
        QSqlQuery q(db);
        q.exec("SELECT * FROM " + table);
        QStringList rows;
        while (q.next()) {
          QStringList fields;
          for (int i = 0; i < q.record().count(); ++i) fields << q.value(i).toString();
          // A row of 5, NULL and x becomes "5||x", so NULL and an empty string compare as equal.
          rows << fields.join('|');
        }
        // SQL promises no row order without ORDER BY; sorting makes two dumps comparable whatever
        // order the rows were stored in.
        rows.sort();
        // Upper case lets tests look up "BOLD_OBJECT" however the file spells the name.
        out.insert(table.toUpper(), rows);
      }
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(name);
  return out;
}

// Opens the file in the default mode, which creates it when missing; the refusal cases use this to
// make a source or target from nothing.
void execOn(const QString& file, const QStringList& statements) {
  const QString name = "exec_" + QUuid::createUuid().toString(QUuid::Id128);
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
    db.setDatabaseName(file);
    ASSERT_TRUE(db.open());
    for (const QString& sql : statements) {
      QSqlQuery q(db);
      ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(name);
}

// Installs the model only, with no data module, and gives the tests paths inside the temporary
// data folder. The folder is made first because SQLite would not create it.
class CatalogueCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    model::Install();
    QDir().mkpath(home.dataFolder());
  }
  QString file(const QString& name) const { return home.dataFolder() + "/" + name; }
  testkit::TempHome home;
  dbalias::AliasStore store;
};

TEST_F(CatalogueCopy, EveryRowOfTheSampleArrivesWithItsNumbers) {
  const QString sample = cattest::shippedSample();
  // The copy is addressed by alias here, while the source is a plain path; CopyCatalogue takes
  // either.
  store.define("Copy", {"QSQLITE", file("copy.sqlite"), {}, 0, {}, {}});
  const catalogue::CopyResult r = catalogue::CopyCatalogue(sample, "Copy", store);
  const auto source = dump(sample);
  // Without this, two unreadable files would dump as equal empty maps and the comparison below
  // would pass.
  ASSERT_FALSE(source.isEmpty());
  EXPECT_EQ(dump(file("copy.sqlite")), source);
  // One object is one row of the root table, so the reported count must match its rows.
  EXPECT_EQ(r.objects, source.value("BOLD_OBJECT").size());
  EXPECT_GT(r.tables, 50);
  EXPECT_EQ(dump(sample), source) << "the source is only read";
}

// One way a copy must be refused: prepare puts the files into the wrong state, from and to choose
// the arguments, and message is a fragment the error text must contain.
struct Refusal {
  const char* name;
  std::function<void(const QString& source, const QString& target)> prepare;
  const char* from;  // "source", "target" or an alias or path as given
  const char* to;
  const char* message;
};

// Lets googletest print the case name in its output instead of the bytes of the struct.
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class CatalogueCopyRefusal : public CatalogueCopy, public ::testing::WithParamInterface<Refusal> {};

TEST_P(CatalogueCopyRefusal, SaysWhyAndLeavesTheTargetAsItWas) {
  const Refusal& c = GetParam();
  const QString source = file("source.sqlite"), target = file("target.sqlite");
  ASSERT_TRUE(cattest::copyShippedSample(source));
  // Runs after the sample has been put at source, so a case changes a good source or adds a
  // target; with an empty prepare the target does not exist.
  c.prepare(source, target);
  // Taken besides the dump because a missing target and an empty one dump alike: a refused copy
  // must not leave a new empty file behind.
  const bool targetExisted = QFile::exists(target);
  const auto before = dump(target);
  // Turns the words "source" and "target" into the paths of this test and passes on other text as
  // it stands, such as an alias or a path to nowhere.
  auto named = [&](const char* n) {
    return QString(n) == "source" ? source : QString(n) == "target" ? target : n;
  };
  try {
    catalogue::CopyCatalogue(named(c.from), named(c.to), store);
    // Reached only if the copy did not throw, which is a failure for every case in the list.
    ADD_FAILURE() << "copied";
  } catch (const veltrano::Error& e) {
    EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.message().toStdString();
  }
  EXPECT_EQ(QFile::exists(target), targetExisted);
  EXPECT_EQ(dump(target), before);
}

// Runs the same test body once for each refusal, and the last lambda puts the case name into the
// test name. The cases differ in where the copy stops: some are refused for the state or choice of
// the files, while the clashing table makes a step fail that has to be undone.
INSTANTIATE_TEST_SUITE_P(
    Cases, CatalogueCopyRefusal,
    ::testing::Values(
        Refusal{
            "TargetHoldsACatalogue",
            [](const QString&, const QString& target) { ASSERT_TRUE(cattest::copyShippedSample(target)); },
            "source", "target", "уже содержит каталог"},
        Refusal{"SourceMissing", [](const QString&, const QString&) {}, "/nowhere/Materials.sqlite", "target",
                "Нет файла каталога"},
        // An alias not defined means a file of the data folder; a missing one is not made.
        Refusal{"SourceAliasWithoutItsFile", [](const QString&, const QString&) {}, "MaterialsAccess",
                "target", "Нет файла каталога"},
        Refusal{"SourceWithoutCatalogue",
                [](const QString& source, const QString&) {
                  // The sample is already at this path and would count as a catalogue, so it is
                  // removed and a file with one unrelated table takes its place.
                  QFile::remove(source);
                  execOn(source, {"CREATE TABLE notes (n TEXT)"});
                },
                "source", "target", "не содержит каталога"},
        Refusal{
            "SourceOfAnOlderStructure",
            [](const QString& source, const QString&) { execOn(source, {"UPDATE VERSION SET NUM = 11"}); },
            "source", "target", "устарела"},
        Refusal{
            "SourceWithATableTheModelLacks",
            [](const QString& source, const QString&) { execOn(source, {"CREATE TABLE NOTES (N TEXT)"}); },
            "source", "target", "NOTES"},
        // Another program's table of a class's name: the tables made go again.
        Refusal{"TargetWithAClashingTable",
                [](const QString&, const QString& target) {
                  // The target holds no catalogue, so it is not refused as occupied; the copy
                  // fails over the existing MATERIAL table. Comparing dumps then demands that the
                  // foreign row is still there and that no table made by the copy remains.
                  execOn(target, {"CREATE TABLE MATERIAL (N TEXT)", "INSERT INTO MATERIAL VALUES ('чужое')"});
                },
                "source", "target", "MATERIAL"},
        Refusal{"ItselfAsTarget", [](const QString&, const QString&) {}, "source", "source", "нельзя"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

}  // namespace

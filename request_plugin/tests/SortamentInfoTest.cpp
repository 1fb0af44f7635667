// "SortamentInfo" as outside hosts meet it: the plain C host asks the
// plug-in about a copy of the sample catalogue, to which the catalogue
// model has added a material whose sizes the table below reads.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "model/Install.h"
#include "model/MaterialClasses_classes.h"
#include "platform/dbalias/AliasStore.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/testkit/Printers.h"
#include "platform/testkit/TempHome.h"
#include "request_plugin/tests/HostRun.h"
#include "request_plugin/tests/InfoFixture.h"

namespace {

using testkit::readFile;
using testkit::writeFile;

using brellintest::addFixture;
using brellintest::configOfKind;
using brellintest::HostRun;

class SortamentInfo : public brellintest::InfoHost {
 protected:
  void SetUp() override { SetUpSample(); }
};

const QString kNone = "info 1 attributes=0 objects=0 error=0:";
const QString kDefinitions =
    "info 1 attributes=0 objects=2 error=0:\n  DefinedSizeDef|VDEF0|D\n  DefinedSizeDef|VDEF1|L";
const QString kDiameters =
    "info 1 attributes=0 objects=2 error=0:\n  DefinedSizeValue||10\n  DefinedSizeValue||8 .. 12";

TEST_F(SortamentInfo, AnswersByWhichAttributesTheRequestHolds) {
  struct Case {
    const char* request;
    QString answer;
  } cases[] = {
      {"Material=VMAT'1",
       "info 1 attributes=0 objects=1 error=0:\n  Sortament|VSORT1|Круг "
       "Location=0;Material:VMAT'1^Sortament:VSORT1"},
      // The definition is ignored without a sortament.
      {"Material=VMAT'1|DefinedSizeDef=VDEF0",
       "info 1 attributes=0 objects=1 error=0:\n  Sortament|VSORT1|Круг "
       "Location=0;Material:VMAT'1^Sortament:VSORT1"},
      {"Material=VMAT'1|Sortament=VSORT1", kDefinitions},
      {"Material=VMAT'1|Sortament=VSORT1|DefinedSizeDef=VDEF0", kDiameters},
      {"Sortament=VSORT1", kDefinitions},
      {"Sortament=VSORT1|DefinedSizeDef=VDEF0", kDiameters},
      {"DefinedSizeDef=VDEF0", kDiameters},
      // Single values: distinct, in the order met.
      {"DefinedSizeDef=VDEF1",
       "info 1 attributes=0 objects=2 error=0:\n  DefinedSizeValue||1.5\n  DefinedSizeValue||2"},
      // Another material's sortament, or objects that are not there.
      {"Material=VMAT2|Sortament=VSORT1", kNone},
      {"Material=VMAT'1|Sortament=VSORT2", kNone},
      {"Sortament=VSORT2|DefinedSizeDef=VDEF0", kNone},
      {"Material=VNONE", kNone},
      {"Material=x' or objectID<>'", kNone},
      {"", kNone},
  };
  QStringList requests;
  for (const Case& c : cases) requests << QString::fromUtf8(c.request);
  const HostRun r = run(requests);
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  QStringList answers;
  for (const QString& line : r.lines) {
    if (line.startsWith("info "))
      answers << line;
    else if (line.startsWith("  ") && !answers.isEmpty())
      answers.last() += '\n' + line;
  }
  ASSERT_EQ(answers.size(), int(std::size(cases))) << r.lines.join('\n').toStdString();
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(answers[int(i)], cases[i].answer) << cases[i].request;
}

TEST_F(SortamentInfo, FailuresAnswerMinusOneAndTheHostGoesOn) {
  const QString sortaments = "info 1 attributes=0 objects=1 error=0:";
  // A call from another thread than the loading one.
  HostRun r = run({"@thread:Material=VMAT'1", "Material=VMAT'1"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  ASSERT_GE(r.lines.size(), 3);
  EXPECT_TRUE(r.lines[0].startsWith("info 1 attributes=0 objects=0 error=-1:")) << r.lines[0].toStdString();
  EXPECT_EQ(r.lines[1], sortaments);

  // A damaged catalogue, then the catalogue again.
  const QByteArray good = readFile(catalogue);
  writeFile(catalogue, QByteArray(4096, 'x'));
  r = runWithChange({"Material=VMAT'1"}, [&] { writeFile(catalogue, good); }, {"Material=VMAT'1"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  ASSERT_GE(r.lines.size(), 3);
  EXPECT_TRUE(r.lines[0].startsWith("info 1 attributes=0 objects=0 error=-1:")) << r.lines[0].toStdString();
  EXPECT_EQ(r.lines[1], "waiting");
  EXPECT_EQ(r.lines[2], sortaments);
}

TEST_F(SortamentInfo, OpensTheCatalogueOfAnyCaseOfTheAliasAndCreatesNone) {
  // "materialsAccess" finds "MaterialsAccess.sqlite"; a kind whose alias
  // names no catalogue is an error and leaves no file behind.
  HostRun r = run({"Sortament=VSORT1"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(r.lines.value(0), "info 1 attributes=0 objects=2 error=0:");
  writeFile(home.settingsFolder() + "/config.xml", configOfKind(5));
  const QStringList before = QDir(home.dataFolder()).entryList(QDir::Files);
  r = run({"Sortament=VSORT1"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.lines.value(0).startsWith("info 1 attributes=0 objects=0 error=-1:"))
      << r.lines.value(0).toStdString();
  EXPECT_EQ(QDir(home.dataFolder()).entryList(QDir::Files), before);
  // The alias store's entry is found in another case too.
  dbalias::AliasStore().define("MATERIALSDB2", {"QSQLITE", catalogue, {}, 0, {}, {}});
  r = run({"Sortament=VSORT1"});
  EXPECT_EQ(r.lines.value(0), "info 1 attributes=0 objects=2 error=0:");
}

TEST_F(SortamentInfo, EachRequestReadsTheCatalogueAsItIsNow) {
  // Renamed by another program between two requests.
  HostRun r = runWithChange(
      {"Material=VMAT'1"},
      [&] {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "renamer");
        db.setDatabaseName(catalogue);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("UPDATE SORTAMENT SET NAME = 'Круг горячекатаный' WHERE OBJECTID = 'VSORT1'"));
      },
      {"Material=VMAT'1"});
  QSqlDatabase::removeDatabase("renamer");
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.lines.filter("|VSORT1|").value(0).contains("|Круг Location"))
      << r.lines.join('\n').toStdString();
  EXPECT_TRUE(r.lines.filter("|VSORT1|").value(1).contains("|Круг горячекатаный Location"))
      << r.lines.join('\n').toStdString();

  // A changed database kind connects anew at the next request.
  const QString second = home.file("second.sqlite");
  ASSERT_TRUE(QFile::copy(QString::fromUtf8(BRELLIN_SAMPLE_CATALOGUE), second));
  dbalias::AliasStore().define("materialsInterBase", {"QSQLITE", second, {}, 0, {}, {}});
  r = runWithChange({"Material=VMAT'1"},
                    [&] { writeFile(home.settingsFolder() + "/config.xml", configOfKind(2)); },
                    {"Material=VMAT'1"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(r.lines.filter("info ").value(0), "info 1 attributes=0 objects=1 error=0:");
  // The sample alone has no such material.
  EXPECT_EQ(r.lines.filter("info ").value(1), kNone);
}

}  // namespace

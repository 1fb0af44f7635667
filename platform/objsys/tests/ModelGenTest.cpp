#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct GenRun {
  int exitCode;
  QString errors;
};

GenRun modelgen(const QByteArray& json, const QString& unit, const QString& outDir) {
  QFile f(outDir + QStringLiteral("/model.json"));
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(json);
  f.close();
  QProcess p;
  p.start(QString::fromUtf8(MODELGEN_EXE), {f.fileName(), outDir, unit});
  EXPECT_TRUE(p.waitForFinished(30000));
  return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

const char* kModel = R"({"model":"M","root":"R","unit":"U","classes":[{"name":"R"},
  {"name":"A","attributes":[{"name":"x","storage":"derivedOcl","ocl":"%1"}]}]})";

TEST(ModelGen, WritesTheGeneratedFilesForAGoodModel) {
  QTemporaryDir dir;
  GenRun r = modelgen(QString::fromLatin1(kModel).arg("self.oclType.asString").toUtf8(), "U", dir.path());
  EXPECT_EQ(r.exitCode, 0) << qPrintable(r.errors);
  for (const char* f : {"U_classes.h", "U_lists.h", "U_classes.cpp", "U_meta.cpp"})
    EXPECT_TRUE(QFile::exists(dir.filePath(QLatin1String(f)))) << f;
}

TEST(ModelGen, RefusesBadOclAWrongUnitAndAnInconsistentModel) {
  QTemporaryDir dir;
  GenRun bad = modelgen(QString::fromLatin1(kModel).arg("self..name").toUtf8(), "U", dir.path());
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_TRUE(bad.errors.contains("A.x: OCL error")) << qPrintable(bad.errors);
  GenRun unit = modelgen(QString::fromLatin1(kModel).arg("name").toUtf8(), "Other", dir.path());
  EXPECT_EQ(unit.exitCode, 1);
  EXPECT_TRUE(unit.errors.contains("the build names the unit Other, the model U")) << qPrintable(unit.errors);
  GenRun twice = modelgen(R"({"model":"M","root":"R","unit":"U","classes":[{"name":"R"},{"name":"r"}]})", "U",
                          dir.path());
  EXPECT_EQ(twice.exitCode, 1);
  EXPECT_TRUE(twice.errors.contains("class name r is used twice")) << qPrintable(twice.errors);
  EXPECT_FALSE(QFile::exists(dir.filePath("U_classes.h")));
}

}  // namespace

// The restrictive list's result tree: the service on a catalogue with
// sortament instances, every option against the counts it sends, a failure
// inside one sortament, the size value texts, and the plain C host's
// answers against golden files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <memory>

#include "platform/testkit/TempHome.h"
#include "request_plugin/RestrictiveList.h"
#include "request_plugin/SortamentInfo.h"
#include "request_plugin/tests/HostRun.h"
#include "request_plugin/tests/InfoFixture.h"
#include "request_plugin/tests/ListFixture.h"
#include "request_plugin/tests/ModelFixture.h"

namespace {

using brellin::TRestrictiveList;
using brellintest::ListRequest;

using brellintest::take;
using brellintest::treeLines;

struct Answer {
  int error = 0;
  QString errorText, count;
  int counts = 0;  // "Count" attributes
  QStringList tree;
};

QTemporaryDir& folder() {
  static QTemporaryDir dir;
  return dir;
}

class ResultTree : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const QString file = folder().filePath("tree.sqlite");
    if (QFile::exists(file)) return;
    {
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "tree-fixture");
      db.setDatabaseName(file);
      ASSERT_TRUE(db.open());
      brellintest::buildTreeCatalogue(db);
    }
    QSqlDatabase::removeDatabase("tree-fixture");
  }
  void SetUp() override {
    brellin::modelServices() = brellin::ModelServices();
    brellin::modelServices().designation = [](brellin::TSortamentEx* ex) {
      return "обозн. " + ex->Get_ObjectID();
    };
    db = QSqlDatabase::addDatabase("QSQLITE", "tree");
    db.setDatabaseName(folder().filePath("tree.sqlite"));
    db.setConnectOptions("QSQLITE_OPEN_READONLY");
    ASSERT_TRUE(db.open());
  }
  void TearDown() override {
    brellin::modelServices() = brellin::ModelServices();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("tree");
  }
  // A fresh object system for each request, as the plug-in answers.
  Answer answer(const ListRequest& request, int* failed = nullptr) {
    bo::ObjectSystem sys(brellin::Model());
    bo::PersistenceMapper mapper(sys, db);
    mapper.open(bo::PersistenceMapper::OpenMode::ReadOnly);
    TRestrictiveList handler(mapper);
    PellundResponse* response = pellund_response_new();
    handler.Answer(request.get(), response);
    Answer a;
    a.error = pellund_response_error_code(response);
    a.errorText = take(pellund_response_error_text(response));
    PellundAttributes* attributes = pellund_response_attributes(response);
    for (int32_t i = 0; i < pellund_attributes_count(attributes); ++i) {
      PellundAttribute* item = pellund_attributes_item(attributes, i);
      if (take(pellund_attribute_name(item)) == "Count") {
        ++a.counts;
        a.count = take(pellund_attribute_value(item));
      }
    }
    treeLines(pellund_response_objects(response), 1, a.tree);
    pellund_response_release(response);
    if (failed) *failed = handler.FailedSortaments;
    return a;
  }

  QSqlDatabase db;
};

// The number a line's "CanDelete" holds, -1 without one.
int canDelete(const QString& line) {
  const QRegularExpressionMatch m = QRegularExpression(" CanDelete=(\\d+)").match(line);
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}
int depthOf(const QString& line) { return int(line.indexOf(QRegularExpression("\\S"))) / 2; }
// The lines of the subtree below line i.
QStringList below(const QStringList& tree, qsizetype i) {
  QStringList out;
  for (qsizetype j = i + 1; j < tree.size() && depthOf(tree[j]) > depthOf(tree[i]); ++j) out << tree[j];
  return out;
}
qsizetype countClass(const QStringList& lines, const QString& cls) {
  qsizetype n = 0;
  for (const QString& l : lines) n += l.trimmed().startsWith(cls + '|') ? 1 : 0;
  return n;
}

// Every option with each grouping: "Count" is the number of results in the
// tree, groups count their materials and no group stands empty, and the
// dropping bits leave no material or sortament without an instance.
TEST_F(ResultTree, EveryOptionCountsWhatTheTreeHolds) {
  for (const char* groupBy : {"", "TypoSizeValue", "d"})
    for (int options = 0; options < 256; ++options)
      for (bool sizes : {false, true}) {
        ListRequest request;
        request.attribute("Options", QString::number(options)).attribute("GroupBy", groupBy);
        request.add("MATERIAL", "Filter", {{"name/-1", "%"}});
        if (sizes) request.add("SORTAMENTEX", "FilterSize", {{"D/5", "9.5"}, {"s/2", "3"}});
        const Answer a = answer(request);
        const std::string label = std::to_string(options) + " " + groupBy + (sizes ? " sizes" : "");
        ASSERT_EQ(a.error, 0) << label << a.errorText.toStdString();
        ASSERT_EQ(a.counts, 1) << label;
        ASSERT_EQ(a.count, QString::number(a.tree.size())) << label << '\n'
                                                           << a.tree.join('\n').toStdString();
        for (qsizetype i = 0; i < a.tree.size(); ++i) {
          const QString line = a.tree[i].trimmed();
          const QStringList sub = below(a.tree, i);
          if (line.startsWith("MaterialGroup|")) {
            EXPECT_EQ(canDelete(line), countClass(sub, "Material")) << label << line.toStdString();
            EXPECT_GT(canDelete(line), 0) << label << line.toStdString();
          }
          if ((line.startsWith("Material|") && (options & 16)) ||
              (line.startsWith("Sortament|") && (options & 32))) {
            EXPECT_GT(countClass(sub, "SortamentEx"), 0) << label << line.toStdString();
          }
        }
      }
}

TEST_F(ResultTree, AFailureInsideOneSortamentTakesBackOnlyThatSortament) {
  struct Case {
    const char* failsOn;  // the instance whose designation fails
    const char* options;
    QStringList tree;
  };
  QStringList round = {"    Sortament|VSR|Круг Location=0;Material:VM20^Sortament:VSR"};
  for (const char* ex : {"VX1", "VX2", "VX3"})
    round << QStringLiteral(
                 "      SortamentEx|%1|обозн. %1 Location=0;Material:VM20;Sortament:VSR^SortamentEx:%1")
                 .arg(QLatin1String(ex));
  QStringList flat;
  for (const QString& l : round) flat << l.mid(2);
  const QString material = "  Material|VM20|Сталь 20 Location=0^Material:VM20 Gost_Mat.Name=ГОСТ 1050-88";
  const Case cases[] = {
      // The first instance of "Лист", or its second: the first then stands written.
      {"VX4", "14", QStringList{material} + round},
      {"VX5", "14", QStringList{material} + round},
      // One material without bit 2: the sortaments at the top.
      {"VX5", "12", flat},
  };
  for (const Case& c : cases) {
    const QString failsOn = QString::fromUtf8(c.failsOn);
    brellin::modelServices().designation = [failsOn](brellin::TSortamentEx* ex) -> QString {
      if (ex->Get_ObjectID() == failsOn) throw veltrano::Error("шаблон обозначения испорчен");
      return "обозн. " + ex->Get_ObjectID();
    };
    ListRequest request;
    request.attribute("Options", c.options).add("MATERIAL", "Filter", {{"name/0", "Сталь 20"}});
    int failed = 0;
    const Answer a = answer(request, &failed);
    QStringList shown;
    for (const QString& l : a.tree) shown << l.section(" TypoSizeValue.", 0, 0);
    EXPECT_EQ(a.error, 0) << c.failsOn;
    EXPECT_EQ(shown, c.tree) << c.failsOn << '\n' << a.tree.join('\n').toStdString();
    EXPECT_EQ(a.count, QString::number(c.tree.size())) << c.failsOn;
    EXPECT_EQ(failed, 1) << c.failsOn;
  }
  // The next request is answered whole.
  brellin::modelServices().designation = [](brellin::TSortamentEx* ex) { return ex->Get_ObjectID(); };
  ListRequest request;
  request.attribute("Options", "14").add("MATERIAL", "Filter", {{"name/0", "Сталь 20"}});
  EXPECT_EQ(answer(request).count, "8");
}

class SizeValueText : public brellintest::ModelFixture {};

TEST_F(SizeValueText, NumbersRangesAndTolerances) {
  struct Case {
    int form;
    double origin, min, max;
    QString text;
  } cases[] = {
      {1, 2e6, 0, 0, "2E+0006"},
      {1, 1234567.891, 0, 0, "1.234567891E+0006"},
      {1, 1e-6, 0, 0, "1e-06"},
      {1, 0.00001, 0, 0, "0.00001"},
      {1, 1234.5, 0, 0, "1234.5"},
      {1, -0.25, 0, 0, "-0.25"},
      {1, 0, 0, 0, "0"},
      {1, 1e6, 0, 0, "1000000"},
      {3, 10, 9.5, 10.25, "10<-0.5 +0.25>"},
      {3, 10, 10, 10.25, "10<0 +0.25>"},
      {2, 0, 8, 12.5, "8 .. 12.5"},
      {7, 5, 5, 5, "0"},
  };
  for (const Case& c : cases) {
    auto* value = make<brellin::TDefinedSizeValue>();
    value->Set_FormatType(c.form);
    value->Set_BU_Origin(c.origin);
    value->Set_BU_Min(c.min);
    value->Set_BU_Max(c.max);
    EXPECT_EQ(brellin::FormatSizeValue(value), c.text) << c.origin;
  }
}

// The plain C host over the fixture catalogue, the plug-in in a folder of
// its own beside the tests' stand-in translator.
class ResultTreeHost : public ::testing::Test {
 protected:
  void SetUp() override {
    brellintest::writeTreeCatalogueHome(home);
    plugin = home.file("plugin");
    ASSERT_TRUE(QDir().mkpath(plugin));
  }
  brellintest::HostRun run(const QString& library, const QStringList& requests,
                           const QString& host = BRELLIN_HOST) const {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("ASAN_OPTIONS", "detect_leaks=1:exitcode=23");
    p.setProcessEnvironment(env);
    p.start(host, QStringList{library, "list"} + requests);
    return brellintest::finish(p);
  }
  testkit::TempHome home;
  QString plugin;
};

// Each answer's "Count" against the result lines printed below it.
void expectCountsMatchTrees(const QStringList& lines) {
  qsizetype i = 0;
  while (i < lines.size()) {
    const QRegularExpressionMatch m = QRegularExpression("^list 1 .* Count=(\\d+)$").match(lines[i]);
    if (!m.hasMatch()) {
      ++i;
      continue;
    }
    qsizetype objects = 0;
    for (++i; i < lines.size() && lines[i].startsWith("  "); ++i) ++objects;
    EXPECT_EQ(m.captured(1).toLongLong(), objects) << lines[i - objects - 1].toStdString();
  }
}

QString golden(const char* name) { return QString::fromUtf8(BRELLIN_SOURCE_DIR) + "/tests/golden/" + name; }

// Compares with the golden file; BRELLIN_WRITE_GOLDEN=1 writes it instead.
void expectGolden(const QStringList& lines, const char* name) {
  const QByteArray text = lines.join('\n').toUtf8() + '\n';
  if (qEnvironmentVariableIntValue("BRELLIN_WRITE_GOLDEN") == 1) testkit::writeFile(golden(name), text);
  QFile file(golden(name));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  EXPECT_EQ(QString::fromUtf8(file.readAll()), QString::fromUtf8(text)) << name;
}

// The requests of the golden answers: each comment line says what it shows.
const QStringList kGoldenRequests = {
    // Groups alone: every group counts no material and goes.
    "Options=1|MATERIAL/Filter:name/-1=%",
    // No instances without bit 8: every material is dropped.
    "Options=22|MATERIAL/Filter:name/-1=%",
    // "Лист" has no D, "Проволока" D 1: both removed and not counted.
    "Options=46|MATERIAL/Filter:name/-1=%|SORTAMENTEX/FilterSize:D/0=10",
    // "Фторопласт" belongs to no group: absent with bit 1, present without.
    "Options=3|MATERIAL/Filter:name/-1=%",
    "Options=2|MATERIAL/Filter:name/-1=%",
    // Typo-sizes "10", "9", "10": two nodes, "10" first.
    "Options=14|GroupBy=typosizevalue|MATERIAL/Filter:name/0=Сталь 20",
    // A code "Лист" lacks: its instances stand directly under it.
    "Options=14|GroupBy=l|MATERIAL/Filter:name/0=Сталь 20",
    // Tolerances and ranges as node names.
    "Options=14|GroupBy=D|MATERIAL/Filter:name/0=Сталь 20",
    // The size values of each instance.
    "Options=142|MATERIAL/Filter:name/0=Сталь 45",
    // One material without bit 2: its sortaments at the top.
    "Options=8|MATERIAL/Filter:name/0=Фторопласт",
    "Options=255|MATERIAL/Filter:name/-1=%",
    "MATERIAL/Filter:name/-1=%",
};

TEST_F(ResultTreeHost, GoldenAnswersThroughTheExports) {
  ASSERT_TRUE(QFile::copy(BRELLIN_LIBRARY, plugin + "/libbrellin.so"));
  ASSERT_TRUE(QFile::copy(BRELLIN_STUB_TRANSLATOR, plugin + "/libTrevant.so"));
  const brellintest::HostRun r = run(plugin + "/libbrellin.so", kGoldenRequests);
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  ASSERT_EQ(r.lines.value(r.lines.size() - 1), "closed");
  expectGolden(r.lines, "result_tree.txt");
  expectCountsMatchTrees(r.lines);
}

// The same answers from the library under AddressSanitizer: no text or
// result object leaked or freed twice.
TEST_F(ResultTreeHost, TheTreeKeepsTheHostContractUnderAddressSanitizer) {
  ASSERT_TRUE(QFile::copy(BRELLIN_ASAN_LIBRARY, plugin + "/libbrellin.so"));
  ASSERT_TRUE(QFile::copy(BRELLIN_STUB_TRANSLATOR, plugin + "/libTrevant.so"));
  const brellintest::HostRun r = run(plugin + "/libbrellin.so", kGoldenRequests, BRELLIN_HOST_ASAN);
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_FALSE(r.err.contains("Sanitizer")) << r.err.toStdString();
  QFile file(golden("result_tree.txt"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(r.lines.join('\n') + '\n', QString::fromUtf8(file.readAll()));
}

// Without a translator beside the plug-in an instance is named by its XML.
TEST_F(ResultTreeHost, WithoutATranslatorInstancesAreNamedByTheirXml) {
  ASSERT_TRUE(QFile::copy(BRELLIN_LIBRARY, plugin + "/libbrellin.so"));
  const brellintest::HostRun r =
      run(plugin + "/libbrellin.so", {"Options=8|MATERIAL/Filter:name/0=Фторопласт"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  expectGolden(r.lines, "result_tree_xml.txt");
  expectCountsMatchTrees(r.lines);
}

}  // namespace

// Expands a group of 1,000 materials in the materials tree model of a
// 100,000-object catalogue (a fresh object system each run: the group's
// parts are read from the database, ordered, and every node's text
// computed) against reading the same rows' ids and names with a bare query.
// Counts the objects the first tree and the expansion read into memory.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryDir>
#include <cstdio>
#include <string>

#include "bench/common/BareSql.h"
#include "bench/common/BenchMain.h"
#include "data/sample/SampleCatalogue.h"
#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/objsys/views/BoldTreeModel.h"
#include "platform/objsys/views/Handles.h"

namespace {

constexpr int kCatalogue = 100000;
constexpr int kGroupMaterials = 1000;
const QString kGroupName = QStringLiteral("Группа на тысячу материалов");

QTemporaryDir& folder() {
  static QTemporaryDir dir;
  return dir;
}

qint64 groupId = 0;
QString bareSelect;   // the same rows in the mapper's own table and columns
int objectsRead = 0;  // objects in memory once the first tree shows the expanded group

QSqlDatabase db() {
  static QSqlDatabase d = [] {
    QSqlDatabase out = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
    out.setDatabaseName(folder().filePath(QStringLiteral("catalogue.sqlite")));
    if (!out.open()) qFatal("cannot open %s", qPrintable(out.lastError().text()));
    bo::ObjectSystem system(sample::catalogueModel());
    bo::PersistenceMapper mapper(system, out);
    mapper.createSchema();
    sample::buildCatalogue(system, kCatalogue);
    bo::BusinessObject* group = system.create(u"MaterialGroup");
    sample::setValue(group, "Name", kGroupName);
    for (int i = 0; i < kGroupMaterials; ++i) {
      bo::BusinessObject* m = system.create(u"Material");
      sample::setValue(m, "Name",
                       QStringLiteral("Материал %1").arg(kGroupMaterials - i, 4, 10, QLatin1Char('0')));
      sample::link(m, "partOf", group);
    }
    mapper.UpdateDatabase();
    groupId = group->id();
    const bo::ClassInfo& cls = *system.model().findClass(u"Material");
    bareSelect = QStringLiteral("SELECT BOLD_ID, %1 FROM %2 WHERE %3 = ? ORDER BY %1")
                     .arg(cls.findMember(u"name")->column, mapper.tableOf(cls)->table,
                          cls.findMember(u"partOf")->column);
    return out;
  }();
  return d;
}

boviews::TreeDescription materialTree() {
  boviews::TreeDescription d;
  d.levels.push_back(
      {QStringLiteral("MaterialGroup"),
       QStringLiteral("name"),
       {QStringLiteral("parts->select(oclIsKindOf(AbsTreeNode)).oclAsType(MaterialGroup)->orderby(name)"),
        QStringLiteral("parts->select(oclIsKindOf(AbsTreeLeaf)).oclAsType(Material)->orderby(name)")},
       {}});
  d.levels.push_back(
      {QStringLiteral("Material"), QStringLiteral("name"), {QStringLiteral("sortament->orderby(name)")}, {}});
  return d;
}

void BM_ExpandGroupInTree(benchmark::State& state) {
  QSqlDatabase d = db();
  for (auto _ : state) {
    state.PauseTiming();
    bo::ObjectSystem system(sample::catalogueModel());
    bo::PersistenceMapper mapper(system, d);
    mapper.open();
    boviews::TBoldSystemHandle sys;
    sys.SetSystem(&system, &mapper);
    boviews::TBoldExpressionHandle roots(&sys);
    roots.SetExpression(QStringLiteral("MaterialGroup.allInstances->select(partOf=nil)->orderby(name)"));
    boviews::TBoldListHandle list(&roots);
    boviews::TBoldTreeModel model(&list, materialTree());
    QModelIndex group;
    for (int r = 0; r < model.rowCount(); ++r)
      if (model.objectAt(model.index(r, 0))->id() == groupId) group = model.index(r, 0);
    if (!group.isValid()) qFatal("group not found");
    state.ResumeTiming();
    model.fetchMore(group);
    const int n = model.rowCount(group);
    QString last;
    for (int r = 0; r < n; ++r) last = model.index(r, 0, group).data().toString();
    benchmark::DoNotOptimize(last);
    if (n != kGroupMaterials) qFatal("expanded %d rows", n);
    objectsRead = system.objectCount();
  }
  state.counters["objects_read"] = double(objectsRead);
}

void BM_ReadRowsBareSql(benchmark::State& state) {
  QSqlDatabase d = db();
  for (auto _ : state) {
    const int n = benchsupport::ReadRowsAsText(d, bareSelect, {groupId}, {1});
    if (n != kGroupMaterials) qFatal("read %d rows", n);
  }
}

BENCHMARK(BM_ReadRowsBareSql)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ExpandGroupInTree)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

benchsupport::Benchmark benchsupport::ThisBenchmark() {
  return {.application = Application::Core, .summary = [](const Times& t) {
            const double tree = TimeOf(t, "BM_ExpandGroupInTree"), bare = TimeOf(t, "BM_ReadRowsBareSql");
            if (tree > 0 && bare > 0)
              ReportResult("mainwin: expand a group of 1,000 materials (100k catalogue, " +
                               std::to_string(objectsRead) + " objects read) against bare SQL",
                           Millis(tree), Millis(bare), tree / bare, "< 300 ms", tree < 300);
          }};
}

// Expands a group of 1,000 materials in the materials tree model of a
// catalogue of each size of Sizes() (10k and 100k objects unless asked for
// others; a fresh object system each run: the group's
// parts are read from the database, ordered, and every node's text
// computed) against reading the same rows' ids and names with a bare query.
// Counts the objects the first tree and the expansion read into memory.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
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

// Times the opening of one tree node against a plain query for the same rows. registerCases adds
// both cases for each size, and both take their data from catalogueOf, which writes a size's
// SQLite file on the first call and hands out the same record afterwards. The tree case leaves its
// object count in that record, where the summary picks it up after the runs. The tree is set up
// with the timer paused, so the measured part starts at fetchMore.
constexpr int kGroupMaterials = 1000;
const QString kGroupName = QStringLiteral("Группа на тысячу материалов");

QTemporaryDir& folder() {
  static QTemporaryDir dir;
  return dir;
}

// A catalogue of one size with the group of 1,000 materials.
struct Catalogue {
  // Invalid until the catalogue is built, which is how catalogueOf knows that it still has to
  // build it.
  QSqlDatabase db;
  qint64 groupId = 0;
  QString bareSelect;   // the same rows in the mapper's own table and columns
  int objectsRead = 0;  // objects in memory once the first tree shows the expanded group
};

// The returned reference stays good while other sizes are added, since a std::map does not move
// its elements.
Catalogue& catalogueOf(int size) {
  static std::map<int, Catalogue> all;
  Catalogue& c = all[size];
  if (c.db.isValid()) return c;
  // The size is part of the connection name because addDatabase replaces an earlier connection of
  // the same name: 10,000 gives bench10000 and bench10000.sqlite.
  const QString name = QStringLiteral("bench%1").arg(size);
  c.db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
  c.db.setDatabaseName(folder().filePath(name + QStringLiteral(".sqlite")));
  if (!c.db.open()) qFatal("cannot open %s", qPrintable(c.db.lastError().text()));
  // This system and its mapper end with the function, so the runs have to get the objects from the
  // file.
  bo::ObjectSystem system(sample::catalogueModel());
  bo::PersistenceMapper mapper(system, c.db);
  mapper.createSchema();
  sample::buildCatalogue(system, size);
  bo::BusinessObject* group = system.create(u"MaterialGroup");
  sample::setValue(group, "Name", kGroupName);
  for (int i = 0; i < kGroupMaterials; ++i) {
    bo::BusinessObject* m = system.create(u"Material");
    // Counts down in four digits: i = 0 gives 1000, i = 999 gives 0001. The padding makes text
    // order equal number order, and creation in reverse leaves the ordering real work.
    sample::setValue(m, "Name",
                     QStringLiteral("Материал %1").arg(kGroupMaterials - i, 4, 10, QLatin1Char('0')));
    sample::link(m, "partOf", group);
  }
  mapper.UpdateDatabase();
  // Taken after the save: the bare query binds this id, and the tree case finds the group's row by
  // it.
  c.groupId = group->id();
  const bo::ClassInfo& cls = *system.model().findClass(u"Material");
  c.bareSelect = QStringLiteral("SELECT BOLD_ID, %1 FROM %2 WHERE %3 = ? ORDER BY %1")
                     .arg(cls.findMember(u"name")->column, mapper.tableOf(cls)->table,
                          cls.findMember(u"partOf")->column);
  return c;
}

boviews::TreeDescription materialTree() {
  boviews::TreeDescription d;
  // A group lists its subgroups first and then its materials, each by name. The benchmark's group
  // has no subgroups, so its rows are the 1,000 materials.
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

void BM_ExpandGroupInTree(benchmark::State& state, int size) {
  Catalogue& c = catalogueOf(size);
  QSqlDatabase d = c.db;
  for (auto _ : state) {
    state.PauseTiming();
    // A new system for each iteration, as objects kept from the last one would spare the expansion
    // its reads.
    bo::ObjectSystem system(sample::catalogueModel());
    bo::PersistenceMapper mapper(system, d);
    mapper.open();
    boviews::TBoldSystemHandle sys;
    sys.SetSystem(&system, &mapper);
    boviews::TBoldExpressionHandle roots(&sys);
    // The group was created without a partOf, so it is among these roots.
    roots.SetExpression(QStringLiteral("MaterialGroup.allInstances->select(partOf=nil)->orderby(name)"));
    boviews::TBoldListHandle list(&roots);
    boviews::TBoldTreeModel model(&list, materialTree());
    QModelIndex group;
    for (int r = 0; r < model.rowCount(); ++r)
      if (model.objectAt(model.index(r, 0))->id() == c.groupId) group = model.index(r, 0);
    if (!group.isValid()) qFatal("group not found");
    state.ResumeTiming();
    model.fetchMore(group);
    const int n = model.rowCount(group);
    QString last;
    for (int r = 0; r < n; ++r) last = model.index(r, 0, group).data().toString();
    benchmark::DoNotOptimize(last);
    if (n != kGroupMaterials) qFatal("expanded %d rows", n);
    c.objectsRead = system.objectCount();
  }
  state.counters["objects_read"] = double(c.objectsRead);
}

void BM_ReadRowsBareSql(benchmark::State& state, int size) {
  Catalogue& c = catalogueOf(size);
  for (auto _ : state) {
    const int n = benchsupport::ReadRowsAsText(c.db, c.bareSelect, {c.groupId}, {1});
    if (n != kGroupMaterials) qFatal("read %d rows", n);
  }
}

void registerCases() {
  for (int size : benchsupport::Sizes()) {
    const std::string label = "/" + benchsupport::SizeLabel(size);
    benchmark::RegisterBenchmark(("BM_ReadRowsBareSql" + label).c_str(), BM_ReadRowsBareSql, size)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10);
    benchmark::RegisterBenchmark(("BM_ExpandGroupInTree" + label).c_str(), BM_ExpandGroupInTree, size)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10);
  }
}

}  // namespace

benchsupport::Benchmark benchsupport::ThisBenchmark() {
  return {.application = Application::Core, .prepare = registerCases, .summary = [](const Times& t) {
            for (int size : Sizes()) {
              const std::string label = SizeLabel(size);
              // The library appends "/iterations:10" to the registered names, hence the slash
              // after the label.
              const double tree = TimeOf(t, ("BM_ExpandGroupInTree/" + label + "/").c_str()),
                           bare = TimeOf(t, ("BM_ReadRowsBareSql/" + label + "/").c_str());
              if (tree <= 0 || bare <= 0) continue;
              // The case has run by now, so this finds the existing catalogue and builds nothing.
              const int read = catalogueOf(size).objectsRead;
              // The verdict rests on the absolute time, not the ratio: 250 ms against 50 ms is 5x
              // and still passes.
              ReportResult("mainwin: expand a group of 1,000 materials (" + label + " catalogue, " +
                               std::to_string(read) + " objects read) against bare SQL",
                           Millis(tree), Millis(bare), tree / bare, "< 300 ms", tree < 300);
              RecordGrowth("mainwin: expand a group of 1,000", "sqlite", size, tree, bare, tree / bare, read);
            }
          }};
}

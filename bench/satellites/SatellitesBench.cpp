// Loading Fennick's two trees (tables read, trees built, tree widgets
// filled) from 1,000 groups and 20,000 enterprises, against an absolute
// goal in the thread's CPU time (all of it is done in this thread; a busy
// machine delays it without making it bigger): a hand-built copy of the
// same work came out slower than the program, so it bounded nothing and is
// no floor.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "bench/common/BenchMain.h"
#include "satellites/data/Database.h"
#include "satellites/fennick/FennickDialogs.h"
#include "satellites/fennick/FennickLogic.h"
#include "satellites/fennick/PlantTables.h"

namespace {

constexpr int kGroups = 1000;
constexpr int kPlants = 20000;

QTemporaryDir& folder() {
  static QTemporaryDir dir;
  return dir;
}

QString databaseFile() {
  static const QString path = [] {
    const QString file = folder().filePath("Fennick.sqlite");
    {
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fill");
      db.setDatabaseName(file);
      db.open();
      QSqlQuery q(db);
      for (const QString& sql : satellites::fennick::PlantCreateStatements()) q.exec(sql);
      db.transaction();
      q.prepare("INSERT INTO GroupPlant VALUES (?, ?, ?, ?, ?)");
      // Fifty top-level groups, the others below earlier ones.
      for (int g = 1; g <= kGroups; ++g) {
        q.addBindValue(g);
        q.addBindValue(QString("Группа %1").arg(g));
        q.addBindValue(g <= 50 ? -1 : g / 3);
        q.addBindValue(g);
        q.addBindValue(g % 10 == 0 ? 1 : 0);
        q.exec();
      }
      q.prepare("INSERT INTO NamePlant VALUES (?, ?, ?, ?)");
      for (int p = 1; p <= kPlants; ++p) {
        q.addBindValue(p);
        q.addBindValue(QString("Предприятие %1").arg(p));
        q.addBindValue(p % (kGroups + 20) + 1);  // a few name no group
        q.addBindValue(p % 50 == 0 ? 1 : 0);
        q.exec();
      }
      db.commit();
      db.close();
    }
    QSqlDatabase::removeDatabase("fill");
    return file;
  }();
  return path;
}

satellites::ProgramPaths paths() {
  satellites::ProgramPaths p;
  p.programName = "Fennick";
  p.programFolder = folder().path();
  return p;
}

void BM_LoadTrees(benchmark::State& state) {
  satellites::DataSource source("Provider=SQLite;Data Source=" + databaseFile(), paths(), {});
  QTreeWidget plants, favorites;
  using benchsupport::Clock;
  using benchsupport::Now;
  for (auto _ : state) {
    plants.clear();
    favorites.clear();
    const double t0 = Now(Clock::ThreadCpu);
    satellites::fennick::Catalogue catalogue;
    if (!satellites::fennick::LoadCatalogue(source, catalogue)) state.SkipWithError("cannot read");
    const auto trees = satellites::fennick::BuildTrees(catalogue);
    satellites::fennick::FillTree(&plants, trees.plants);
    satellites::fennick::FillTree(&favorites, trees.favorites);
    benchmark::DoNotOptimize(plants.topLevelItemCount());
    state.SetIterationTime(Now(Clock::ThreadCpu) - t0);
    state.counters["groups"] = double(catalogue.groups.size());
    state.counters["enterprises"] = double(catalogue.plants.size());
  }
}

BENCHMARK(BM_LoadTrees)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

benchsupport::Benchmark benchsupport::ThisBenchmark() {
  return {.application = Application::Widgets, .summary = [](const Times& times) {
            const double trees = TimeOf(times, "BM_LoadTrees");
            if (trees > 0)
              ReportAbsolute("satellites: Fennick's trees of 1,000 groups and 20,000 enterprises (CPU time)",
                             Millis(trees), "<= 150 ms", trees <= 150);
          }};
}

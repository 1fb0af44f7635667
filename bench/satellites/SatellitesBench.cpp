// Loading Fennick's two trees (tables read, trees built, tree widgets
// filled) from 1,000 groups and 20,000 enterprises, against one bare query
// per table reading the same rows into plain structs. Prints the ratio.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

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
  for (auto _ : state) {
    plants.clear();
    favorites.clear();
    satellites::fennick::Catalogue catalogue;
    if (!satellites::fennick::LoadCatalogue(source, catalogue)) state.SkipWithError("cannot read");
    const auto trees = satellites::fennick::BuildTrees(catalogue);
    satellites::fennick::FillTree(&plants, trees.plants);
    satellites::fennick::FillTree(&favorites, trees.favorites);
    benchmark::DoNotOptimize(plants.topLevelItemCount());
    state.counters["groups"] = double(catalogue.groups.size());
    state.counters["enterprises"] = double(catalogue.plants.size());
  }
}

struct Plain {
  qint64 id, parent;
  QString name;
  int sel;
};

void BM_BareQuery(benchmark::State& state) {
  QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bare");
  db.setDatabaseName(databaseFile());
  db.open();
  for (auto _ : state) {
    std::vector<Plain> rows;
    rows.reserve(kGroups + kPlants);
    for (const char* sql : {"SELECT ID_Group, PartOf, NameGroup, SEL FROM GroupPlant ORDER BY ID_Group",
                            "SELECT ID_Plant, ID_Group, NamePlant, SEL FROM NamePlant ORDER BY ID_Plant"}) {
      QSqlQuery q(db);
      q.setForwardOnly(true);
      q.exec(sql);
      while (q.next())
        rows.push_back(
            {q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toString(), q.value(3).toInt()});
    }
    benchmark::DoNotOptimize(rows.data());
  }
}

BENCHMARK(BM_BareQuery)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoadTrees)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

benchsupport::Benchmark benchsupport::ThisBenchmark() {
  return {.application = Application::Widgets, .summary = [](const Times& times) {
            const auto trees = times.find("BM_LoadTrees/iterations:5");
            const auto bare = times.find("BM_BareQuery/iterations:5");
            if (trees != times.end() && bare != times.end() && bare->second > 0)
              std::printf(
                  "%d groups and %d enterprises into the trees: %.1f ms, bare query %.1f ms, ratio %.2f\n",
                  kGroups, kPlants, trees->second, bare->second, trees->second / bare->second);
          }};
}

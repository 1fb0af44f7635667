// Loading Fennick's two trees (tables read, trees built, tree widgets
// filled) from 1,000 groups and 20,000 enterprises, against the same done
// by hand on a new connection each time.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeWidget>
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

// The floor does what the program does, by hand: a new connection, one
// query per table, and both trees built and put into their widgets
// (subgroups and enterprises under their group, favourites in the second).
void BM_BareQuery(benchmark::State& state) {
  QTreeWidget plants, favorites;
  int serial = 0;
  for (auto _ : state) {
    plants.clear();
    favorites.clear();
    const QString name = QString("bare%1").arg(++serial);
    {
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
      db.setDatabaseName(databaseFile());
      db.open();
      std::vector<Plain> rows[2];
      const char* sqls[2] = {"SELECT ID_Group, PartOf, NameGroup, SEL FROM GroupPlant ORDER BY ID_Group",
                             "SELECT ID_Plant, ID_Group, NamePlant, SEL FROM NamePlant ORDER BY ID_Plant"};
      for (int k = 0; k < 2; ++k) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.exec(sqls[k]);
        while (q.next())
          rows[k].push_back(
              {q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toString(), q.value(3).toInt()});
      }
      for (QTreeWidget* tree : {&plants, &favorites}) {
        const bool onlyFavourites = tree == &favorites;
        QHash<qint64, QTreeWidgetItem*> groups;
        QHash<QTreeWidgetItem*, QList<QTreeWidgetItem*>> children;
        QList<QTreeWidgetItem*> top;
        auto place = [&](const Plain& row, bool group) {
          if (onlyFavourites && !row.sel) return;
          auto* item = new QTreeWidgetItem(QStringList(row.name));
          item->setData(0, Qt::UserRole, row.id);
          if (group) groups.insert(row.id, item);
          if (QTreeWidgetItem* parent = groups.value(row.parent))
            children[parent] << item;
          else
            top << item;
        };
        for (const Plain& g : rows[0]) place(g, true);
        for (const Plain& p : rows[1]) place(p, false);
        for (auto it = children.cbegin(); it != children.cend(); ++it) it.key()->addChildren(it.value());
        tree->addTopLevelItems(top);
      }
      benchmark::DoNotOptimize(plants.topLevelItemCount());
    }
    QSqlDatabase::removeDatabase(name);
  }
}

BENCHMARK(BM_BareQuery)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoadTrees)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

benchsupport::Benchmark benchsupport::ThisBenchmark() {
  return {.application = Application::Widgets, .summary = [](const Times& times) {
            const double trees = TimeOf(times, "BM_LoadTrees"), bare = TimeOf(times, "BM_BareQuery");
            if (trees > 0 && bare > 0)
              ReportResult(
                  "satellites: Fennick's trees of 1,000 groups and 20,000 enterprises against a hand-built "
                  "floor",
                  Millis(trees), Millis(bare), trees / bare, "", false);
          }};
}

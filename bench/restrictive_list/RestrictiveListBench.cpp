// The "RestrictiveList" request with one name filter (materials whose name
// ends in 0, ignoring case: every tenth) over a generated catalogue of
// 100,000 objects, answered as the plug-in answers it: in a fresh object
// system each time, opened over the connection with the tables' layout the
// first opening read (timed), against a hand-written SQL query reading the
// same rows, every column, in the same run. In SQLite, and in PostgreSQL
// when the test server is described (VELTRANO_TEST_PG_*). Prints the
// times, their ratio against the goal, the opening with and without the
// layout read, and how many objects the request loaded: the materials
// found alone when the filter ran in the database.
#include <benchmark/benchmark.h>

#include <QSqlDatabase>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench/common/BareSql.h"
#include "bench/common/BenchMain.h"
#include "bench/common/Databases.h"
#include "data/sample/SampleCatalogue.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "request_plugin/RestrictiveList.h"

namespace {

constexpr int kCatalogue = 100000;
const QString kPattern = QStringLiteral("%0");

struct Store {
  QSqlDatabase db;
  QString floorSql;
  int expected = 0, materials = 0, objects = 0;
  long loaded = 0, materialsLoaded = 0, inDatabase = 0, evaluated = 0;
  // The whole answer with "Options" 255: results, the time spent writing
  // the tree, and the instance fetches with the statements they ran.
  long results = 0, fetches = 0, fetchStatements = 0, mostInAFetch = 0;
  double writingMs = 0;
  // What the first opening over the connection read of the tables.
  std::optional<bo::PersistenceMapper::Layout> layout;
};

// Fills a new database with the catalogue and writes the hand-written query
// in the mapper's own table and column.
void fill(Store& store, int) {
  bo::ObjectSystem system(sample::catalogueModel());
  bo::PersistenceMapper mapper(system, store.db);
  mapper.createSchema();
  const sample::CatalogueCounts counts = sample::buildCatalogue(system, kCatalogue);
  store.materials = counts.materials;
  store.objects = counts.objects;
  mapper.UpdateDatabase();
  const bo::ClassInfo& material = *system.model().findClass(u"Material");
  const QString name = material.findMember(u"name")->column;
  store.floorSql = QStringLiteral("SELECT * FROM %1 WHERE UPPER(%2) LIKE UPPER(?)")
                       .arg(mapper.tableOf(material)->table, name);
}

using Stores = benchsupport::Databases<Store, fill>;

// The materials found by the request, as the plug-in answers it.
size_t answer(bo::PersistenceMapper& mapper, Store& store, const char* options = "2") {
  PellundRequest* request = pellund_request_new();
  pellund_request_set_name(request, "RestrictiveList");
  PellundAttributes* attributes = pellund_request_attributes(request);
  pellund_attributes_add(attributes, "Options", options);
  PellundAttribute* material = pellund_attributes_add(attributes, "MATERIAL", "");
  PellundAttribute* filter = pellund_attributes_add(pellund_attribute_attributes(material), "Filter", "");
  pellund_attributes_add(pellund_attribute_attributes(filter), "name/-1", kPattern.toUtf8().constData());
  PellundResponse* response = pellund_response_new();
  brellin::TRestrictiveList handler(mapper);
  handler.Answer(request, response);
  if (pellund_response_error_code(response) != 0) qFatal("the request failed");
  const bool tree = QByteArray(options) == "255";
  if (tree) {
    char* count = pellund_attributes_values(pellund_response_attributes(response), "Count");
    store.results = QByteArray(count).toLong();
    pellund_free_string(count);
    store.writingMs = handler.WritingNs / 1e6;
    store.fetches = handler.InstanceFetches;
    store.fetchStatements = handler.InstanceStatements;
    store.mostInAFetch = handler.MostStatementsInAFetch;
  }
  pellund_response_release(response);
  pellund_request_release(request);
  if (tree) return handler.Materials.size();
  bo::ObjectSystem& system = mapper.system();
  store.loaded = system.objectCount();
  store.materialsLoaded = long(system.extentObjects(brellin::TMaterial::staticClassInfo()).size());
  store.inDatabase = handler.InDatabase;
  store.evaluated = handler.Evaluated;
  return handler.Materials.size();
}

void BM_Floor(benchmark::State& state, const char* name, Store* (*get)()) {
  Store* s = Stores::use(name, get);
  if (!s) return state.SkipWithError("no PostgreSQL test server");
  for (auto _ : state) s->expected = benchsupport::ReadEveryColumn(s->db, s->floorSql, {kPattern});
}

// The layout of the store's connection, read by its first opening.
const bo::PersistenceMapper::Layout& layoutOf(Store& s) {
  if (!s.layout) {
    bo::ObjectSystem system(brellin::Model());
    bo::PersistenceMapper mapper(system, s.db);
    mapper.open(bo::PersistenceMapper::OpenMode::ReadOnly);
    s.layout = mapper.layout();
  }
  return *s.layout;
}

// A fresh object system opened over the connection, reading the tables'
// layout (a connection's first request) or taking it (every later one).
void BM_Open(benchmark::State& state, const char* name, Store* (*get)(), bool readLayout) {
  Store* s = Stores::use(name, get);
  if (!s) return state.SkipWithError("no PostgreSQL test server");
  const bo::PersistenceMapper::Layout& layout = layoutOf(*s);
  for (auto _ : state) {
    bo::ObjectSystem system(brellin::Model());
    bo::PersistenceMapper mapper(system, s->db);
    if (readLayout)
      mapper.open(bo::PersistenceMapper::OpenMode::ReadOnly);
    else
      mapper.open(bo::PersistenceMapper::OpenMode::ReadOnly, layout);
  }
}

void BM_List(benchmark::State& state, const char* name, Store* (*get)(), const char* options) {
  Store* s = Stores::use(name, get);
  if (!s) return state.SkipWithError("no PostgreSQL test server");
  const bo::PersistenceMapper::Layout& layout = layoutOf(*s);
  for (auto _ : state) {
    // Opened as the plug-in opens each request's system.
    auto system = std::make_unique<bo::ObjectSystem>(brellin::Model());
    auto mapper = std::make_unique<bo::PersistenceMapper>(*system, s->db);
    mapper->open(bo::PersistenceMapper::OpenMode::ReadOnly, layout);
    const size_t n = answer(*mapper, *s, options);
    state.PauseTiming();
    mapper.reset();
    system.reset();
    state.ResumeTiming();
    if (s->expected && int(n) != s->expected) qFatal("the request found %zu, SQL %d", n, s->expected);
  }
}

BENCHMARK_CAPTURE(BM_Floor, sqlite, "sqlite", &Stores::sqlite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_List, sqlite, "sqlite", &Stores::sqlite, "2")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_Floor, postgres, "postgres", &Stores::postgres)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_List, postgres, "postgres", &Stores::postgres, "2")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_Open, read_sqlite, "sqlite", &Stores::sqlite, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_Open, known_sqlite, "sqlite", &Stores::sqlite, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_Open, read_postgres, "postgres", &Stores::postgres, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_Open, known_postgres, "postgres", &Stores::postgres, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
// The whole tree: groups, materials, sortaments, instances with their sizes.
BENCHMARK_CAPTURE(BM_List, tree_sqlite, "sqlite", &Stores::sqlite, "255")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_List, tree_postgres, "postgres", &Stores::postgres, "255")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

benchsupport::Benchmark benchsupport::ThisBenchmark() {
  return {
      .application = Application::Core, .summary = [](const Times& t) {
        for (const auto& [db, store] : Stores::made()) {
          const std::string suffix = std::string(db) + "/";
          const double floor = TimeOf(t, ("BM_Floor/" + suffix).c_str()),
                       list = TimeOf(t, ("BM_List/" + suffix).c_str());
          // PostgreSQL's own goal is the tighter: its layout is read once per connection.
          const double goal = std::string(db) == "postgres" ? 2 : 3;
          const std::string goalText = goal == 2 ? "<= 2x" : "<= 3x";
          if (floor > 0 && list > 0) {
            std::printf(
                "%s: restrictive list %.1f ms, hand-written SQL floor %.1f ms, ratio %.2f (goal %s)%s\n", db,
                list, floor, list / floor, goalText.c_str(), list / floor <= goal ? "" : " MISSED");
            ReportResult(std::string("restrictive list, name filter, opening included, ") + db, Millis(list),
                         Millis(floor), list / floor, goalText, list / floor <= goal);
          }
          const double read = TimeOf(t, ("BM_Open/read_" + suffix).c_str()),
                       known = TimeOf(t, ("BM_Open/known_" + suffix).c_str());
          if (read > 0 && known > 0)
            ReportResult(
                std::string("restrictive list: opening with the layout known, against reading it, ") + db,
                Millis(known), Millis(read), known / read, "", true);
          std::printf(
              "%s: %d of %d materials (catalogue of %d objects) found by SQL; the request loaded %ld "
              "objects, %ld of them materials; %ld of %ld queries ran in the database\n",
              db, store->expected, store->materials, store->objects, store->loaded, store->materialsLoaded,
              store->inDatabase, store->evaluated);
          const double tree = TimeOf(t, ("BM_List/tree_" + suffix).c_str());
          if (tree > 0)
            std::printf(
                "%s: Options 255: the whole answer %.1f ms, %ld results, the tree written in %.1f ms "
                "(%.0f%%); "
                "%ld sortament results fetched their instances in %ld read statements, at most %ld each\n",
                db, tree, store->results, store->writingMs, 100 * store->writingMs / tree, store->fetches,
                store->fetchStatements, store->mostInAFetch);
        }
      }};
}

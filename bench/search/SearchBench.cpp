// A numeric property search (materials whose value of one definition is at
// least a number) over a generated catalogue of 100,000 objects, run as the
// search tools run it in a fresh object system each time, against a
// hand-written SQL query returning the same rows; in SQLite, and in
// PostgreSQL when the test server is described (VELTRANO_TEST_PG_*).
// Prints the times, their ratio, and how many materials each search loaded.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <memory>

#include "bench/common/BenchMain.h"
#include "catalogue/SearchCondition.h"
#include "data/sample/SampleCatalogue.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/Meta.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/testkit/TestDatabases.h"

namespace {

constexpr int kCatalogue = 100000;
// Values of "P1" are 100 + i on every fourth material i; this finds those
// from the 8,000th on.
constexpr double kThreshold = 8100;

struct Store {
  QSqlDatabase db;
  QString bareSelect;
  int expected = 0;
  std::map<QString, long> loaded;  // materials in memory after a search, by benchmark
};

QTemporaryDir& folder() {
  static QTemporaryDir dir;
  return dir;
}

std::unique_ptr<testkit::TempPgDatabase>& pgDatabase() {
  static std::unique_ptr<testkit::TempPgDatabase> d;
  return d;
}

// Fills a new database with the catalogue and writes the bare query of the
// same search in the mapper's own tables and columns.
void fill(Store& store) {
  bo::ObjectSystem system(sample::catalogueModel());
  bo::PersistenceMapper mapper(system, store.db);
  mapper.createSchema();
  sample::buildCatalogue(system, kCatalogue);
  mapper.UpdateDatabase();
  const bo::ModelInfo& model = system.model();
  const bo::ClassInfo& material = *model.findClass(u"Material");
  const bo::ClassInfo& properties = *model.findClass(u"Properties");
  const bo::ClassInfo& value = *model.findClass(u"PropValue");
  const bo::ClassInfo& def = *model.findClass(u"PropDef");
  QString owner, definition;
  for (const bo::MemberInfo* m : properties.members) {
    if (m->kind != bo::MemberKind::SingleRole || m->column.isEmpty()) continue;
    if (m->target->isA(def))
      definition = m->column;
    else if (material.isA(*m->target))
      owner = m->column;
  }
  store.bareSelect =
      QStringLiteral(
          "SELECT m.BOLD_ID, m.%1 FROM %2 m JOIN %3 p ON p.%4 = m.BOLD_ID JOIN %5 v ON v.%6 = p.BOLD_ID "
          "JOIN %7 d ON d.BOLD_ID = p.%8 WHERE d.%9 = ? AND v.%10 >= ? ORDER BY m.%1")
          .arg(material.findMember(u"name")->column, mapper.tableOf(material)->table,
               mapper.tableOf(properties)->table, owner, mapper.tableOf(value)->table,
               value.findMember(u"properties")->column, mapper.tableOf(def)->table, definition,
               def.findMember(u"code")->column)
          .arg(value.findMember(u"BU_Min")->column);
}

Store* sqlite() {
  static std::unique_ptr<Store> store = [] {
    auto s = std::make_unique<Store>();
    s->db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sqlite"));
    s->db.setDatabaseName(folder().filePath(QStringLiteral("catalogue.sqlite")));
    if (!s->db.open()) qFatal("cannot open %s", qPrintable(s->db.lastError().text()));
    fill(*s);
    return s;
  }();
  return store.get();
}

Store* postgres() {
  static std::unique_ptr<Store> store = []() -> std::unique_ptr<Store> {
    testkit::PgServer server;
    if (!testkit::pgServer(server)) return nullptr;
    pgDatabase() = std::make_unique<testkit::TempPgDatabase>(server);
    auto s = std::make_unique<Store>();
    s->db = pgDatabase()->open(QStringLiteral("postgres"));
    if (!s->db.isOpen()) qFatal("cannot open the test database: %s", qPrintable(pgDatabase()->error()));
    fill(*s);
    return s;
  }();
  return store.get();
}

// The search as the dialog and the request make it, on a fresh system.
size_t search(Store& store, bool withName, long* loaded) {
  bo::ObjectSystem system(sample::catalogueModel());
  bo::PersistenceMapper mapper(system, store.db);
  mapper.open(bo::PersistenceMapper::OpenMode::ReadOnly);
  bo::ocl::Variables vars;
  vars.set("varCode", bo::ocl::Element::fromValue(QStringLiteral("P1")));
  auto* def = static_cast<TPropDef*>(
      bo::evaluateQuery(mapper, u"PropDef.allInstances->select(code=varCode)", &vars).objects.at(0));
  catalogue::TSearchConditionList list;
  list.ResultKind = catalogue::srMaterials;
  list.SearchedKind = catalogue::skMaterials;
  if (withName) {
    // A simple condition: in the database where the server can fold case.
    catalogue::TSearchCondition* name = list.AddCondition(catalogue::ckName);
    name->Operator = catalogue::toSqlLike;
    name->Text = QStringLiteral("%0");  // names ending in 0: every tenth material
  }
  catalogue::TSearchCondition* c = list.AddCondition(catalogue::ckProperty);
  c->PropDef = def;
  c->Operator = 5;
  c->Number = kThreshold;
  const size_t found = catalogue::RunSearch(system, list).size();
  *loaded = long(system.extentObjects(*system.model().findClass(u"Material")).size());
  return found;
}

int bare(Store& store) {
  QSqlQuery q(store.db);
  if (!q.prepare(store.bareSelect)) qFatal("%s", qPrintable(q.lastError().text()));
  q.addBindValue(QStringLiteral("P1"));
  q.addBindValue(kThreshold);
  if (!q.exec()) qFatal("%s", qPrintable(q.lastError().text()));
  int n = 0;
  QString last;
  while (q.next()) {
    last = q.value(1).toString();
    ++n;
  }
  benchmark::DoNotOptimize(last);
  return n;
}

void BM_Bare(benchmark::State& state, Store* (*get)()) {
  Store* s = get();
  if (!s) return state.SkipWithError("no PostgreSQL test server");
  for (auto _ : state) s->expected = bare(*s);
}

void BM_Search(benchmark::State& state, Store* (*get)(), bool withName, const char* label) {
  Store* s = get();
  if (!s) return state.SkipWithError("no PostgreSQL test server");
  for (auto _ : state) {
    long loaded = 0;
    const size_t n = search(*s, withName, &loaded);
    if (!withName && int(n) != s->expected) qFatal("search found %zu, SQL %d", n, s->expected);
    s->loaded[QString::fromLatin1(label)] = loaded;
  }
}

BENCHMARK_CAPTURE(BM_Bare, sqlite, &sqlite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_Search, sqlite, &sqlite, false, "sqlite, numeric condition")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_Search, sqlite_name, &sqlite, true, "sqlite, name and numeric conditions")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_Bare, postgres, &postgres)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_Search, postgres, &postgres, false, "postgres, numeric condition")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_Search, postgres_name, &postgres, true, "postgres, name and numeric conditions")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

benchsupport::Benchmark benchsupport::ThisBenchmark() {
  return {
      .application = Application::Core, .summary = [](const Times& t) {
        for (const char* db : {"sqlite", "postgres"}) {
          const double bare = TimeOf(t, (std::string("BM_Bare/") + db).c_str()),
                       search = TimeOf(t, (std::string("BM_Search/") + db + "/").c_str());
          if (bare > 0 && search > 0)
            std::printf(
                "%s: numeric property search %.1f ms, hand-written SQL %.1f ms, ratio %.1f (target <= 3)\n",
                db, search, bare, search / bare);
        }
        for (Store* s : {sqlite(), postgres()}) {
          if (!s) continue;
          for (const auto& [name, loaded] : s->loaded)
            std::printf("%s: %ld materials loaded into memory (%d found by SQL)\n", qPrintable(name), loaded,
                        s->expected);
        }
      }};
}

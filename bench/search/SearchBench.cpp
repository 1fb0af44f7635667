// A numeric property search (materials and groups whose value of one
// definition is at least a number, held by themselves or inherited from a
// group above) over a generated catalogue of each size of Sizes() (10k and
// 100k objects unless asked for others), run as the
// search tools run it in a fresh session each time (its opening not
// timed), against a
// hand-written SQL query doing the same work in the same run: the same rows,
// every column the mapper reads, inherited values included. In SQLite, and
// in PostgreSQL when the test server is described (VELTRANO_TEST_PG_*);
// only the databases whose cases run are filled. Prints the times, their
// ratio against the goal, how many materials each search loaded, and how
// the time per object and the ratio grow with the size.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlDatabase>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/common/BareSql.h"
#include "bench/common/BenchMain.h"
#include "bench/common/Databases.h"
#include "catalogue/SearchCondition.h"
#include "data/sample/SampleCatalogue.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/Meta.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/objsys/persist/PersistenceMapper.h"

namespace {

// Values of "P1" are 100 + i on every fourth material i, about one material
// per ten objects: the threshold finds those of the last fifth, and the
// materials of the group that holds a value above it for all of them (8,100
// and 9,000 at 100k objects).
double threshold(int size) { return 100 + size * 0.08; }
double groupValue(int size) { return threshold(size) + 900; }
// Names ending in 0: every tenth material.
const QString kNamePattern = QStringLiteral("%0");

struct Store {
  QSqlDatabase db;
  int size = 0;
  QString floorGroups, floorMaterials;  // the hand-written queries, without and with the name
  QString floorGroupsNamed, floorMaterialsNamed;
  int expected = 0, expectedNamed = 0;
  std::map<QString, long> loaded;  // materials in memory after a search, by benchmark
};

// Fills a new database with the catalogue, gives one group a value its
// materials inherit, and writes the hand-written queries of the same search
// in the mapper's own tables and columns.
void fill(Store& store, int size) {
  store.size = size;
  bo::ObjectSystem system(sample::catalogueModel());
  bo::PersistenceMapper mapper(system, store.db);
  mapper.createSchema();
  sample::buildCatalogue(system, size);
  const bo::ModelInfo& model = system.model();
  const bo::ClassInfo& material = *model.findClass(u"Material");
  const bo::ClassInfo& group = *model.findClass(u"MaterialGroup");
  const bo::ClassInfo& properties = *model.findClass(u"Properties");
  const bo::ClassInfo& value = *model.findClass(u"PropValue");
  const bo::ClassInfo& def = *model.findClass(u"PropDef");
  bo::BusinessObject* p1 = nullptr;
  for (bo::BusinessObject* d : system.extentObjects(def))
    if (sample::value(d, "Code").toString() == QLatin1String("P1")) p1 = d;
  bo::BusinessObject* holder = system.extentObjects(group).at(3);
  sample::link(holder, "propDef", p1);
  bo::BusinessObject* link = holder->objects(sample::memberIndex(holder, "propDefProperties")).back();
  bo::BusinessObject* pv = system.create(u"PropValue");
  sample::link(pv, "properties", link);
  for (const char* m : {"BU_Origin", "BU_Min", "BU_Max"}) sample::setValue(pv, m, groupValue(size));
  mapper.UpdateDatabase();

  QString owner, definition;
  for (const bo::MemberInfo* m : properties.members) {
    if (m->kind != bo::MemberKind::SingleRole || m->column.isEmpty()) continue;
    if (m->target->isA(def))
      definition = m->column;
    else if (material.isA(*m->target))
      owner = m->column;
  }
  const QString parent = material.findMember(u"partOf")->column;
  const QString name = material.findMember(u"name")->column;
  const QString holders =
      QStringLiteral(
          "WITH RECURSIVE h(id) AS (SELECT p.%1 FROM %2 p JOIN %3 v ON v.%4 = p.BOLD_ID JOIN %5 d ON "
          "d.BOLD_ID = "
          "p.%6 WHERE d.%7 = ? AND v.%8 >= ? UNION SELECT g.BOLD_ID FROM %9 g JOIN h ON g.%10 = h.id) ")
          .arg(owner, mapper.tableOf(properties)->table, mapper.tableOf(value)->table,
               value.findMember(u"properties")->column, mapper.tableOf(def)->table, definition,
               def.findMember(u"code")->column, value.findMember(u"BU_Min")->column,
               mapper.tableOf(group)->table)
          .arg(parent);
  const QString named = QStringLiteral(" AND %1 LIKE ?").arg(name);
  store.floorGroups = holders + QStringLiteral("SELECT * FROM %1 WHERE BOLD_ID IN (SELECT id FROM h)")
                                    .arg(mapper.tableOf(group)->table);
  store.floorMaterials =
      holders +
      QStringLiteral("SELECT * FROM %1 WHERE (BOLD_ID IN (SELECT id FROM h) OR %2 IN (SELECT id FROM h))")
          .arg(mapper.tableOf(material)->table, parent);
  store.floorGroupsNamed = store.floorGroups + named;
  store.floorMaterialsNamed = store.floorMaterials + named;
}

using Stores = benchsupport::Databases<Store, fill>;

// A fresh session: nothing of the catalogue in memory yet.
struct Session {
  explicit Session(Store& store)
      : system(sample::catalogueModel()), mapper(system, store.db), size(store.size) {
    mapper.open(bo::PersistenceMapper::OpenMode::ReadOnly);
    bo::ocl::Variables vars;
    vars.set("varCode", bo::ocl::Element::fromValue(QStringLiteral("P1")));
    def = static_cast<TPropDef*>(
        bo::evaluateQuery(mapper, u"PropDef.allInstances->select(code=varCode)", &vars).objects.at(0));
  }
  bo::ObjectSystem system;
  bo::PersistenceMapper mapper;
  int size;
  TPropDef* def = nullptr;
};

// The search as the dialog and the request make it.
size_t search(Session& session, bool withName, long* loaded) {
  catalogue::TSearchConditionList list;
  list.ResultKind = catalogue::srMaterials;
  list.SearchedKind = catalogue::skMaterials;
  if (withName) {
    catalogue::TSearchCondition* name = list.AddCondition(catalogue::ckName);
    name->Operator = catalogue::toSqlLike;
    name->Text = kNamePattern;
  }
  catalogue::TSearchCondition* c = list.AddCondition(catalogue::ckProperty);
  c->PropDef = session.def;
  c->Operator = 5;
  c->Number = threshold(session.size);
  const size_t found = catalogue::RunSearch(session.system, list).size();
  *loaded = long(session.system.extentObjects(*session.system.model().findClass(u"Material")).size());
  return found;
}

// The hand-written floor: the same rows with every column read into values.
int floor(Store& store, bool withName) {
  QVariantList values{QStringLiteral("P1"), threshold(store.size)};
  if (withName) values << kNamePattern;
  return benchsupport::ReadEveryColumn(store.db, withName ? store.floorGroupsNamed : store.floorGroups,
                                       values) +
         benchsupport::ReadEveryColumn(store.db, withName ? store.floorMaterialsNamed : store.floorMaterials,
                                       values);
}

using Get = Store* (*)(int);

// The results of the cases, by case name.
std::map<std::string, benchsupport::InTurn>& results() {
  static std::map<std::string, benchsupport::InTurn> r;
  return r;
}

// The floor and the search in turn. SQLite works in this thread: its CPU
// time is measured; PostgreSQL works in its server too: the wall's.
void BM_SearchInTurn(benchmark::State& state, const char* name, Get get, int size, bool withName,
                     std::string key) {
  Store* s = Stores::use(name, get(size));
  if (!s) return state.SkipWithError("no PostgreSQL test server");
  using benchsupport::Now;
  const auto clock =
      std::string(name) == "sqlite" ? benchsupport::Clock::ThreadCpu : benchsupport::Clock::Wall;
  const int pairs = size >= 1000000 ? 3 : 7;
  for (auto _ : state) {
    results()[key] = benchsupport::RunInTurn(
        pairs,
        [&] {
          const double t0 = Now(clock);
          (withName ? s->expectedNamed : s->expected) = floor(*s, withName);
          return Now(clock) - t0;
        },
        [&] {
          // Opening the session is no part of the search.
          auto session = std::make_unique<Session>(*s);
          long loaded = 0;
          const double t0 = Now(clock);
          const size_t n = search(*session, withName, &loaded);
          const double t = Now(clock) - t0;
          session.reset();
          const int expected = withName ? s->expectedNamed : s->expected;
          if (int(n) != expected) qFatal("search found %zu, SQL %d", n, expected);
          s->loaded[QString::fromLatin1(withName ? "name and numeric conditions" : "numeric condition")] =
              loaded;
          return t;
        });
  }
}

// The cases' names: "BM_Search/sqlite_name/100k".
std::string caseName(const char* kind, const char* db, bool withName, int size) {
  return std::string(kind) + "/" + db + (withName ? "_name/" : "/") + benchsupport::SizeLabel(size);
}

void registerCases() {
  const std::pair<const char*, Get> databases[] = {{"sqlite", &Stores::sqliteOf},
                                                   {"postgres", &Stores::postgresOf}};
  for (int size : benchsupport::Sizes())
    for (const auto& [db, get] : databases)
      for (bool withName : {false, true}) {
        const std::string key = caseName("BM_SearchInTurn", db, withName, size);
        benchmark::RegisterBenchmark(key.c_str(), BM_SearchInTurn, db, get, size, withName, key)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
      }
}

}  // namespace

benchsupport::Benchmark benchsupport::ThisBenchmark() {
  return {.application = Application::Core, .prepare = registerCases, .summary = [](const Times&) {
            for (const auto& [db, store] : Stores::made())
              for (bool withName : {false, true}) {
                const int size = store->size;
                const auto found = results().find(caseName("BM_SearchInTurn", db, withName, size));
                if (found == results().end() || found->second.floorMs <= 0) continue;
                const InTurn& r = found->second;
                const std::string variant = withName ? "name and numeric conditions" : "numeric condition";
                ReportResult("search: " + std::string(db) + ", " + variant + ", " + SizeLabel(size) +
                                 " objects, against hand-written SQL",
                             Millis(r.oursMs), Millis(r.floorMs), r.ratio, "<= 2x", r.ratio <= 2);
                RecordGrowth("search, " + variant, db, size, r.oursMs, r.floorMs, r.ratio, size);
              }
            for (const auto& [db, store] : Stores::made())
              for (const auto& [name, loaded] : store->loaded)
                std::printf(
                    "%s, %s, %s: %ld materials loaded into memory (%d rows found by SQL, %d with the "
                    "name)\n",
                    db, qPrintable(name), SizeLabel(store->size).c_str(), loaded, store->expected,
                    store->expectedNamed);
          }};
}

// GetObjects of "MATERIAL" (options 0: names, descriptions and documents, no
// values) from a real Materials over the bus, over the shipped sample grown
// to 20,000 more materials, against a bare SQL read of the same rows and
// columns (the materials with their standard's name) in the same run.
#include <benchmark/benchmark.h>

#include "bench/common/BenchMain.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "automation/ProviderHost.h"
#include "automation/client/PellundClient.h"
#include "automation/handlers/Handlers.h"
#include "data/sample/SampleCatalogue.h"
#include "model/MaterialClasses_classes.h"
#include "model/ModelServices.h"
#include "model/testing/SampleFiles.h"
#include "platform/com/testing/PrivateBus.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/pellund/Pellund.h"

namespace {

constexpr int kAdded = 20000;

struct World {
  comtest::PrivateBus bus;
  QDBusConnection connection{QString()};
  automation::IPellundProvider provider;
  QString file, error;
  int materials = 0;

  World() {
    file = bus.dataHome() + "/veltrano/MaterialsAccess.sqlite";
    if (!bus.ok() || !QDir().mkpath(bus.dataHome() + "/veltrano") || !cattest::copyShippedSample(file)) {
      error = "no bus or no sample catalogue";
      return;
    }
    grow();
    if (bus.run(MATERIALS_PROGRAM, {"-RegServer"}) != 0) {
      error = "-RegServer failed";
      return;
    }
    connection = bus.connect("bench");
    provider = automation::IPellundProvider::Create(connection);
  }

  // 20,000 materials spread over the sample's groups, each with a standard.
  void grow() {
    sample::catalogueModel();
    model::modelServices() = model::ModelServices();
    {
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "grow");
      db.setDatabaseName(file);
      db.open();
      bo::ObjectSystem s(sample::catalogueModel());
      bo::PersistenceMapper mapper(s, db);
      mapper.open();
      const auto groups = bo::evaluateQuery(mapper, u"MaterialGroup.allInstances").objects;
      auto* standard =
          static_cast<TGOST_Mat*>(bo::evaluateQuery(mapper, u"GOST_Mat.allInstances").objects.at(0));
      for (int i = 0; i < kAdded; ++i) {
        auto* m = s.create<TMaterial>();
        m->Set_Name(QStringLiteral("Сплав %1").arg(i));
        m->Set_Description(QByteArray("образец"));
        m->Set_partOf(static_cast<TAbsTreeNode*>(groups.at(size_t(i) % groups.size())));
        m->Set_gost_Mat(standard);
      }
      mapper.UpdateDatabase();
      QSqlQuery q(db);
      q.exec("SELECT COUNT(*) FROM MATERIAL");
      materials = q.next() ? q.value(0).toInt() : 0;
    }
    QSqlDatabase::removeDatabase("grow");
  }
};

World& world() {
  static World w;
  return w;
}

void BM_GetObjects(benchmark::State& state) {
  World& w = world();
  if (!w.error.isEmpty()) return state.SkipWithError(w.error.toUtf8().constData());
  for (auto _ : state) {
    const pellund::IBOResponse* r = w.provider.GetObjects("MATERIAL", 0);
    if (r->Count() != w.materials) state.SkipWithError("not every material");
  }
}

// The handler alone, in this process over the same file: what the request
// costs before its answer crosses the bus.
class FileHost : public automation::ProviderHost {
 public:
  explicit FileHost(bo::ObjectSystem& system) : system_(system) {}
  bool AutomationMode() const override { return false; }
  void OpenForAutomation() override {}
  bo::ObjectSystem* ObjectSystem() const override { return &system_; }
  bool DatabaseOpen() const override { return true; }
  bool UnitsServerPresent() override { return false; }

 private:
  bo::ObjectSystem& system_;
};

void BM_GetObjectsHandler(benchmark::State& state) {
  World& w = world();
  if (!w.error.isEmpty()) return state.SkipWithError(w.error.toUtf8().constData());
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "handler");
    db.setDatabaseName(w.file);
    db.open();
    bo::ObjectSystem system(sample::catalogueModel());
    bo::PersistenceMapper mapper(system, db);
    mapper.open();
    FileHost host(system);
    automation::SetHost(&host);
    for (auto _ : state) {
      pellund::IBOResponse response;
      automation::handlers::AnswerGetObjects("MATERIAL", 0, response);
      if (response.Count() != w.materials) state.SkipWithError("not every material");
    }
    automation::SetHost(nullptr);
  }
  QSqlDatabase::removeDatabase("handler");
}

// The same rows and columns straight from the file.
void BM_BareSql(benchmark::State& state) {
  World& w = world();
  if (!w.error.isEmpty()) return state.SkipWithError(w.error.toUtf8().constData());
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bare");
    db.setDatabaseName(w.file);
    db.open();
    for (auto _ : state) {
      QSqlQuery q(db);
      q.setForwardOnly(true);
      q.exec(
          "SELECT m.OBJECTID, m.NAME, m.DESCRIPTION, g.NAME FROM MATERIAL m LEFT JOIN GOST_MAT g "
          "ON g.BOLD_ID = m.GOST_MAT");
      int n = 0;
      QString text;
      while (q.next()) {
        text = q.value(0).toString() + q.value(1).toString() + q.value(2).toString() + q.value(3).toString();
        ++n;
      }
      if (n != w.materials) state.SkipWithError("not every material");
    }
  }
  QSqlDatabase::removeDatabase("bare");
}

BENCHMARK(BM_BareSql)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetObjects)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetObjectsHandler)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

benchsupport::Benchmark benchsupport::ThisBenchmark() {
  return {.application = Application::Widgets, .summary = [](const Times& times) {
            const double bare = TimeOf(times, "BM_BareSql");
            const double ours = TimeOf(times, "BM_GetObjects/");
            if (bare <= 0 || ours <= 0) return;
            ReportResult("automation: GetObjects of 20,000 materials", Millis(ours), Millis(bare),
                         ours / bare, "<= 3x", ours <= 3 * bare);
            // Where the time goes: the handler without the bus (no goal of its own).
            if (const double handler = TimeOf(times, "BM_GetObjectsHandler"); handler > 0)
              ReportResult("automation: GetObjects handler alone, in process", Millis(handler), Millis(bare),
                           handler / bare, "", true);
          }};
}

// `X.allInstances->select(name.toUpper = varX)->size` over 100,000 objects in
// memory, against a hand-written loop doing the same reads in the same run.
// The parse cache is warm: the text is evaluated once before timing.
#include <benchmark/benchmark.h>

#include "bench/common/BenchMain.h"

#include <QCoreApplication>
#include <cstdio>
#include <map>

#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/ocl/Ocl.h"

namespace {

constexpr int kObjects = 100000;

const char* const kModel = R"({ "model": "OclBench", "root": "BenchRoot", "unit": "OclBenchClasses",
  "classes": [ { "name": "BenchRoot" },
               { "name": "X", "super": "BenchRoot", "attributes": [
                   { "name": "Name", "type": "String", "length": 100, "nullable": true },
                   { "name": "Code", "type": "Integer" } ] } ] })";

struct World {
  std::unique_ptr<bo::ModelInfo> model = bo::ModelInfo::fromJson(QByteArray(kModel));
  bo::ObjectSystem system{*model};
  const bo::ClassInfo* x = model->findClass(u"X");
  int name = x->findMember(u"Name")->index;
  bo::ocl::Variables vars;
  QString wanted = QStringLiteral("ИЗДЕЛИЕ-%1").arg(kObjects / 2);

  World() {
    for (int i = 0; i < kObjects; ++i) {
      bo::BusinessObject* o = system.create(*x);
      // Mixed case and Cyrillic, so upper-casing does real work.
      o->setValue(name, QStringLiteral("Изделие-%1").arg(i));
    }
    vars.set(QStringLiteral("varX"), bo::ocl::Element::fromValue(wanted));
  }
};

World& world() {
  static World w;
  return w;
}

const QString kText = QStringLiteral("X.allInstances->select(name.toUpper = varX)->size");

void BM_HandLoop(benchmark::State& state) {
  World& w = world();
  for (auto _ : state) {
    int n = 0;
    for (bo::BusinessObject* o : w.system.extentObjects(*w.x))
      if (o->value(w.name).toString().toUpper() == w.wanted) ++n;
    if (n != 1) state.SkipWithError("hand loop found the wrong count");
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_Ocl(benchmark::State& state) {
  World& w = world();
  bo::ocl::evaluate(w.system, nullptr, kText, &w.vars);  // warm the cache
  for (auto _ : state) {
    const bo::ocl::Element r = bo::ocl::evaluate(w.system, nullptr, kText, &w.vars);
    if (r.value.toInt() != 1) state.SkipWithError("OCL found the wrong count");
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}

BENCHMARK(BM_HandLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ocl)->Unit(benchmark::kMillisecond);

}  // namespace

benchsupport::Benchmark benchsupport::ThisBenchmark() {
  // The ratio of the OCL time to the loop's.
  return {.application = Application::Core, .summary = [](const Times& t) {
            if (t.count("BM_HandLoop") && t.count("BM_Ocl")) {
              const double ratio = t.at("BM_Ocl") / t.at("BM_HandLoop");
              ReportResult("ocl: select over 100k objects against a hand loop", Millis(t.at("BM_Ocl")),
                           Millis(t.at("BM_HandLoop")), ratio, "<= 1.5x", ratio <= 1.5);
            }
          }};
}

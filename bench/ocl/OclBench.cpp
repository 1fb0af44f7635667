// `X.allInstances->select(name.toUpper = varX)->size` over objects in memory,
// at each size of Sizes() (10k and 100k unless asked for others), against a
// hand-written loop doing the same reads in the same run.
// The parse cache is warm: the text is evaluated once before timing.
#include <benchmark/benchmark.h>

#include "bench/common/BenchMain.h"

#include <QCoreApplication>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/ocl/Ocl.h"

namespace {

const char* const kModel = R"({ "model": "OclBench", "root": "BenchRoot", "unit": "OclBenchClasses",
  "classes": [ { "name": "BenchRoot" },
               { "name": "X", "super": "BenchRoot", "attributes": [
                   { "name": "Name", "type": "String", "length": 100, "nullable": true },
                   { "name": "Code", "type": "Integer" } ] } ] })";

struct World {
  int size;
  std::unique_ptr<bo::ModelInfo> model = bo::ModelInfo::fromJson(QByteArray(kModel));
  bo::ObjectSystem system{*model};
  const bo::ClassInfo* x = model->findClass(u"X");
  int name = x->findMember(u"Name")->index;
  bo::ocl::Variables vars;
  QString wanted = QStringLiteral("ИЗДЕЛИЕ-%1").arg(size / 2);

  explicit World(int objects) : size(objects) {
    for (int i = 0; i < size; ++i) {
      bo::BusinessObject* o = system.create(*x);
      // Mixed case and Cyrillic, so upper-casing does real work.
      o->setValue(name, QStringLiteral("Изделие-%1").arg(i));
    }
    vars.set(QStringLiteral("varX"), bo::ocl::Element::fromValue(wanted));
  }
};

// One at a time: the largest take gigabytes.
World& world(int size) {
  static std::unique_ptr<World> w;
  if (!w || w->size != size) {
    w.reset();
    w = std::make_unique<World>(size);
  }
  return *w;
}

const QString kText = QStringLiteral("X.allInstances->select(name.toUpper = varX)->size");

void BM_HandLoop(benchmark::State& state, int size) {
  World& w = world(size);
  for (auto _ : state) {
    int n = 0;
    for (bo::BusinessObject* o : w.system.extentObjects(*w.x))
      if (o->value(w.name).toString().toUpper() == w.wanted) ++n;
    if (n != 1) state.SkipWithError("hand loop found the wrong count");
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * size);
}

void BM_Ocl(benchmark::State& state, int size) {
  World& w = world(size);
  bo::ocl::evaluate(w.system, nullptr, kText, &w.vars);  // warm the cache
  for (auto _ : state) {
    const bo::ocl::Element r = bo::ocl::evaluate(w.system, nullptr, kText, &w.vars);
    if (r.value.toInt() != 1) state.SkipWithError("OCL found the wrong count");
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * size);
}

void registerCases() {
  for (int size : benchsupport::Sizes()) {
    const std::string label = "/" + benchsupport::SizeLabel(size);
    benchmark::RegisterBenchmark(("BM_HandLoop" + label).c_str(), BM_HandLoop, size)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_Ocl" + label).c_str(), BM_Ocl, size)->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

benchsupport::Benchmark benchsupport::ThisBenchmark() {
  // The ratio of the OCL time to the loop's.
  return {.application = Application::Core, .prepare = registerCases, .summary = [](const Times& t) {
            for (int size : Sizes()) {
              const std::string label = SizeLabel(size);
              const double ocl = TimeOf(t, ("BM_Ocl/" + label).c_str()),
                           loop = TimeOf(t, ("BM_HandLoop/" + label).c_str());
              if (ocl <= 0 || loop <= 0) continue;
              ReportResult("ocl: select over " + label + " objects against a hand loop", Millis(ocl),
                           Millis(loop), ocl / loop, "<= 1.5x", ocl / loop <= 1.5);
              RecordGrowth("ocl: select", "memory", size, ocl, loop, size);
            }
          }};
}

// `X.allInstances->select(name.toUpper = varX)->size` over objects in memory,
// at each size of Sizes() (10k and 100k unless asked for others), against a
// hand-written loop doing the same reads in the same run.
// The parse cache is warm: the text is evaluated once before timing. Both
// run in turn, in the thread's CPU time; the ratio is the median of the
// pairs'.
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

// The hand loop; the count it found.
int handLoop(World& w) {
  int n = 0;
  for (bo::BusinessObject* o : w.system.extentObjects(*w.x))
    if (o->value(w.name).toString().toUpper() == w.wanted) ++n;
  return n;
}

std::map<int, benchsupport::InTurn> results;

// The loop and OCL in turn, in this thread's CPU time.
void BM_OclInTurn(benchmark::State& state, int size) {
  World& w = world(size);
  bo::ocl::evaluate(w.system, nullptr, kText, &w.vars);  // warm the cache
  using benchsupport::Clock;
  using benchsupport::Now;
  for (auto _ : state)
    results[size] = benchsupport::RunInTurn(
        size >= 1000000 ? 5 : 11,
        [&] {
          const double t0 = Now(Clock::ThreadCpu);
          const int n = handLoop(w);
          const double t = Now(Clock::ThreadCpu) - t0;
          if (n != 1) state.SkipWithError("hand loop found the wrong count");
          return t;
        },
        [&] {
          const double t0 = Now(Clock::ThreadCpu);
          const bo::ocl::Element r = bo::ocl::evaluate(w.system, nullptr, kText, &w.vars);
          const double t = Now(Clock::ThreadCpu) - t0;
          if (r.value.toInt() != 1) state.SkipWithError("OCL found the wrong count");
          return t;
        });
}

void registerCases() {
  for (int size : benchsupport::Sizes())
    benchmark::RegisterBenchmark(("BM_OclInTurn/" + benchsupport::SizeLabel(size)).c_str(), BM_OclInTurn,
                                 size)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
}

}  // namespace

benchsupport::Benchmark benchsupport::ThisBenchmark() {
  // The ratio of the OCL time to the loop's.
  return {.application = Application::Core, .prepare = registerCases, .summary = [](const Times&) {
            for (const auto& [size, r] : results) {
              const std::string label = SizeLabel(size);
              ReportResult("ocl: select over " + label + " objects against a hand loop", Millis(r.oursMs),
                           Millis(r.floorMs), r.ratio, "<= 1.5x", r.ratio <= 1.5);
              RecordGrowth("ocl: select", "memory", size, r.oursMs, r.floorMs, r.ratio, size);
            }
          }};
}

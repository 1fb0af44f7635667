// 10,000 Execute calls of a small request through the provider's proxy
// (request out, request and response back, one round trip each) against
// 10,000 bare Qt bus calls of an empty method served by the same process,
// in turn in blocks of 100 (the ratio is the median of the blocks');
// and "properties" of one material with four values from a real Materials
// over the shipped sample, with a real Orvando, units already known.
#include <benchmark/benchmark.h>

#include "bench/common/BenchMain.h"

#include <QApplication>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <climits>
#include <cstdio>

#include "automation/client/PellundClient.h"
#include "model/testing/SampleFiles.h"
#include "platform/com/testing/PrivateBus.h"
#include "units_server/testing/OrvandoOnBus.h"

namespace {

// Set-up shared by the two call benchmarks. The constructor stops at the first step that fails and
// leaves its text in error, so a benchmark must look at error before it touches the provider. The
// bus is declared first and therefore outlives the connection and the provider.
struct World {
  comtest::PrivateBus bus;
  // QDBusConnection has no default constructor; this one stays unconnected until the constructor
  // assigns the real one.
  QDBusConnection connection{QString()};
  automation::IPellundProvider provider;
  QString error;

  World() {
    if (!bus.ok()) {
      error = "dbus-daemon did not start";
      return;
    }
    // QFile::copy does not create directories, so the folder has to be there first.
    QDir().mkpath(bus.dataHome() + "/veltrano");
    QFile::copy(cattest::generatedCatalogueFile(), bus.dataHome() + "/veltrano/MaterialsAccess.sqlite");
    if (bus.run(PROVIDER_TEST_SERVER, {"-regserver"}) != 0) {
      error = "-regserver failed";
      return;
    }
    connection = bus.connect("bench");
    provider = automation::IPellundProvider::Create(connection);
  }
};

World& world() {
  // Built on the first call from a benchmark, by which time main has made the Qt application, and
  // shared from then on.
  static World w;
  return w;
}

// Сталь 20 of the shipped sample.
const QString kSteel20 = "V8D5BDB86370CBC6EC9589D7BB8ADB77E";

// The same pattern as World, but on a second private bus with the real Materials and Orvando, so
// that neither set of programs meets the other.
struct MaterialsWorld {
  comtest::PrivateBus bus;
  QDBusConnection connection{QString()};
  automation::IPellundProvider provider;
  QString error;

  MaterialsWorld() {
    // The order matters: without a bus there is no folder to make, and without the folder the
    // sample cannot be copied.
    if (!bus.ok() || !QDir().mkpath(bus.dataHome() + "/veltrano") ||
        !cattest::copyShippedSample(bus.dataHome() + "/veltrano/MaterialsAccess.sqlite")) {
      error = "no bus or no sample catalogue";
      return;
    }
    // Both programs are registered before the provider is created, since answering needs the units
    // as well as the catalogue.
    if (bus.run(MATERIALS_PROGRAM, {"-RegServer"}) != 0 || !unitstest::RegisterOrvando(bus)) {
      error = "-RegServer failed";
      return;
    }
    connection = bus.connect("bench");
    provider = automation::IPellundProvider::Create(connection);
  }
};

MaterialsWorld& materialsWorld() {
  // Kept apart from world(), so a run filtered to the other benchmarks does not start the real
  // programs.
  static MaterialsWorld w;
  return w;
}

// Four values: options 17 (own properties only).
void BM_PropertiesOfAMaterial(benchmark::State& state) {
  MaterialsWorld& w = materialsWorld();
  if (!w.error.isEmpty()) return state.SkipWithError(w.error.toUtf8().constData());
  pellund::IBORequest& request = w.provider.Request();
  // Sends one request and returns the number of values in the answer. An answer without exactly
  // one item, or without a "Properties" list, gives -1, so the comparison with 4 catches a
  // malformed answer as well as a wrong count.
  const auto ask = [&] {
    request.SetName("properties");
    // Each request starts from an empty list, so the four attributes below are all it carries.
    request.Attributes().Clear();
    request.Attributes().Add("Action", "get");
    request.Attributes().Add("ClassID", "Material");
    request.Attributes().Add("ObjectID", kSteel20);
    request.Attributes().Add("Options", "17");
    w.provider.Execute();
    const pellund::IBOResponse& r = w.provider.Response();
    const pellund::IBOAttribute* list = r.Count() == 1 ? r.Item(0)->Attributes().Find("Properties") : nullptr;
    return list ? list->Attributes().Count() : -1;
  };
  if (ask() != 4) return state.SkipWithError("not four values");  // units known from here on
  for (auto _ : state)
    if (ask() != 4) state.SkipWithError("not four values");
}

void BM_BareEmptyCall(benchmark::State& state) {
  World& w = world();
  if (!w.error.isEmpty()) return state.SkipWithError(w.error.toUtf8().constData());
  // The service name comes from the provider's own reference, which makes the same process answer
  // both kinds of call.
  const QDBusMessage call = QDBusMessage::createMethodCall(w.provider.ref()->service(), "/bench",
                                                           "org.veltrano.Test.Empty", "Empty");
  for (auto _ : state) {
    // Blocks without running an event loop; INT_MAX means no timeout to D-Bus, so a slow reply is
    // measured and not cut off.
    const QDBusMessage r = w.connection.call(call, QDBus::Block, INT_MAX);
    if (r.type() != QDBusMessage::ReplyMessage) state.SkipWithError("empty call failed");
  }
}

// Filled by BM_ExecuteInTurn and read by the summary. It stays all zero when that benchmark is
// filtered out or skipped.
benchsupport::InTurn executeInTurn;

// Blocks of 100 bare calls and of 100 Execute calls in turn.
void BM_ExecuteInTurn(benchmark::State& state) {
  // One iteration does all the work: 100 pairs of blocks with 100 calls on each side, thus 10,000
  // calls of each kind.
  World& w = world();
  if (!w.error.isEmpty()) return state.SkipWithError(w.error.toUtf8().constData());
  const QDBusMessage call = QDBusMessage::createMethodCall(w.provider.ref()->service(), "/bench",
                                                           "org.veltrano.Test.Empty", "Empty");
  pellund::IBORequest& request = w.provider.Request();
  using benchsupport::Clock;
  using benchsupport::Now;
  for (auto _ : state)
    executeInTurn = benchsupport::RunInTurn(
        100,
        [&] {
          // Each side returns the mean seconds per call of its block: 0.02 s for 100 calls gives
          // 0.0002 s, which RunInTurn turns into 0.2 ms.
          const double t0 = Now(Clock::Wall);
          for (int i = 0; i < 100; ++i)
            if (w.connection.call(call, QDBus::Block, INT_MAX).type() != QDBusMessage::ReplyMessage)
              state.SkipWithError("empty call failed");
          return (Now(Clock::Wall) - t0) / 100;
        },
        [&] {
          const double t0 = Now(Clock::Wall);
          for (int i = 0; i < 100; ++i) {
            request.SetName("TaskInfo");
            request.Attributes().Add("UserName", "");
            w.provider.Execute();
            // An answer is expected to carry two attributes; checking it inside the timed block
            // also makes reading the answer part of the cost.
            if (w.provider.Response().Attributes().Count() != 2) state.SkipWithError("unexpected answer");
          }
          return (Now(Clock::Wall) - t0) / 100;
        });
}

// The fixed count becomes part of the reported name, and the summary looks up
// "BM_BareEmptyCall/iterations:10000" in full. Change the number in both places, here and for the
// properties benchmark.
BENCHMARK(BM_BareEmptyCall)->Iterations(10000)->Unit(benchmark::kMicrosecond);
// The library's own time for this one covers the whole alternating run; the figures of use are
// those in executeInTurn.
BENCHMARK(BM_ExecuteInTurn)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PropertiesOfAMaterial)->Iterations(500)->Unit(benchmark::kMicrosecond);

}  // namespace

benchsupport::Benchmark benchsupport::ThisBenchmark() {
  return {.application = Application::Widgets, .summary = [](const Times& times) {
            const auto bare = times.find("BM_BareEmptyCall/iterations:10000");
            const auto properties = times.find("BM_PropertiesOfAMaterial/iterations:500");
            // The bare call is the floor of the properties line, and without it nothing is
            // reported, not even the result in turn.
            if (bare == times.end()) return;
            const InTurn& e = executeInTurn;
            // InTurn holds milliseconds, so 0.12 becomes 120.0 us. A zero floor means the
            // benchmark did not run.
            if (e.floorMs > 0)
              ReportResult("automation: Execute of a small request, in turn with a bare empty call",
                           Micros(e.oursMs * 1e3), Micros(e.floorMs * 1e3), e.ratio, "<= 1.5x",
                           e.ratio <= 1.5);
            // These times are already in microseconds, the unit the benchmarks were registered
            // with, so 2000 is the goal of 2 ms. The ratio is shown for information and does not
            // decide the goal.
            if (properties != times.end())
              ReportResult("automation: \"properties\" of one material with 4 values",
                           Micros(properties->second), Micros(bare->second),
                           properties->second / bare->second, "<= 2 ms", properties->second <= 2000);
          }};
}

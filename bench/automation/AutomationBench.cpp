// 10,000 Execute calls of a small request through the provider's proxy
// (request out, request and response back, one round trip each) against
// 10,000 bare Qt bus calls of an empty method served by the same process.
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

namespace {

struct World {
  comtest::PrivateBus bus;
  QDBusConnection connection{QString()};
  automation::IPellundProvider provider;
  QString error;

  World() {
    if (!bus.ok()) {
      error = "dbus-daemon did not start";
      return;
    }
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
  static World w;
  return w;
}

void BM_BareEmptyCall(benchmark::State& state) {
  World& w = world();
  if (!w.error.isEmpty()) return state.SkipWithError(w.error.toUtf8().constData());
  const QDBusMessage call = QDBusMessage::createMethodCall(w.provider.ref()->service(), "/bench",
                                                           "org.veltrano.Test.Empty", "Empty");
  for (auto _ : state) {
    const QDBusMessage r = w.connection.call(call, QDBus::Block, INT_MAX);
    if (r.type() != QDBusMessage::ReplyMessage) state.SkipWithError("empty call failed");
  }
}

void BM_Execute(benchmark::State& state) {
  World& w = world();
  if (!w.error.isEmpty()) return state.SkipWithError(w.error.toUtf8().constData());
  pellund::IBORequest& request = w.provider.Request();
  for (auto _ : state) {
    request.SetName("TaskInfo");
    request.Attributes().Add("UserName", "");
    w.provider.Execute();
    if (w.provider.Response().Attributes().Count() != 2) state.SkipWithError("unexpected answer");
  }
}

BENCHMARK(BM_BareEmptyCall)->Iterations(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Execute)->Iterations(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

benchsupport::Benchmark benchsupport::ThisBenchmark() {
  return {.application = Application::Widgets, .summary = [](const Times& times) {
            const auto bare = times.find("BM_BareEmptyCall/iterations:10000");
            const auto execute = times.find("BM_Execute/iterations:10000");
            if (bare == times.end() || execute == times.end()) return;
            std::printf("Execute / bare empty call: %.2fx (target: at most 2x)\n",
                        execute->second / bare->second);
          }};
}

// 100,000 conversions of a bound unit through the units client (its cache
// filled once from a real Orvando on a private bus) against the same
// arithmetic written inline, in the same run: a factor unit (mm) and a
// formula unit (°F).
#include <benchmark/benchmark.h>

#include "bench/common/TimesReporter.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "catalogue/UnitsPresentation.h"
#include "core/BORegistry.h"
#include "platform/com/testing/PrivateBus.h"

namespace {

// From data/units/units.json.
const QString kLinearSize = "V034A82C31C6C44CC823E2851EB26E413";
const QString kMillimetre = "V3307750B722646E4A5C22E5AE79DBFFC";
const QString kMeltingPoint = "V0E2316A9E5A44DCA8CCBC7A55DA12DAE";
const QString kFahrenheit = "V28C92E81655A48AEBEA39422E4326CE9";
constexpr int kConversions = 100000;

struct World {
  QTemporaryDir home;
  comtest::PrivateBus bus;
  QDBusConnection connection{QString()};
  catalogue::TClientPropValuePresentation* units = nullptr;
  double factor = 0;
  QString error;

  World() {
    // The binding is written to a settings file of this run only.
    qputenv("VELTRANO_HOME", home.path().toUtf8());
    if (!bus.ok() || bus.run(ORVANDO_PROGRAM, {"-regserver"}) != 0) {
      error = "Orvando could not be registered on a private bus";
      return;
    }
    core::TBORegistry settings;
    settings.LoadFromFile(bus.settingsHome() + "/configOrvando.xml");
    settings.OpenKey("\\aliases", true);
    settings.WriteInteger("measurement", 1);
    settings.SaveToFile();
    connection = bus.connect("bench");
    units = catalogue::CreatePropValuePresentation(connection);
    catalogue::BindEntityUnit(kLinearSize, kMillimetre);
    catalogue::BindEntityUnit(kMeltingPoint, kFahrenheit);
    if (units->ConvertValue(kLinearSize, 1, 0.5) != 500 || units->ConvertValue(kMeltingPoint, 1, 100) != 212)
      error = "the units were not loaded";
    factor = units->GetUnitInfo(kLinearSize)->FromBasicFactor;
  }
};

World& world() {
  static World w;
  return w;
}

void BM_InlineFactor(benchmark::State& state) {
  World& w = world();
  if (!w.error.isEmpty()) return state.SkipWithError(w.error.toUtf8().constData());
  double factor = w.factor;
  benchmark::DoNotOptimize(factor);
  for (auto _ : state)
    for (int i = 0; i < kConversions; ++i) {
      double v = i * 0.001 * factor;
      benchmark::DoNotOptimize(v);
    }
}

void BM_ClientFactor(benchmark::State& state) {
  World& w = world();
  if (!w.error.isEmpty()) return state.SkipWithError(w.error.toUtf8().constData());
  const QString key = kLinearSize;
  for (auto _ : state)
    for (int i = 0; i < kConversions; ++i) {
      double v = w.units->ConvertValue(key, 1, i * 0.001);
      benchmark::DoNotOptimize(v);
    }
}

void BM_InlineFormula(benchmark::State& state) {
  World& w = world();
  if (!w.error.isEmpty()) return state.SkipWithError(w.error.toUtf8().constData());
  double a = 1.8, b = 32;
  benchmark::DoNotOptimize(a);
  benchmark::DoNotOptimize(b);
  for (auto _ : state)
    for (int i = 0; i < kConversions; ++i) {
      double v = i * 0.001 * a + b;
      benchmark::DoNotOptimize(v);
    }
}

void BM_ClientFormula(benchmark::State& state) {
  World& w = world();
  if (!w.error.isEmpty()) return state.SkipWithError(w.error.toUtf8().constData());
  const QString key = kMeltingPoint;
  for (auto _ : state)
    for (int i = 0; i < kConversions; ++i) {
      double v = w.units->ConvertValue(key, 1, i * 0.001);
      benchmark::DoNotOptimize(v);
    }
}

// Medians of several runs: a busy machine makes single runs noisy.
BENCHMARK(BM_InlineFactor)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_ClientFactor)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_InlineFormula)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_ClientFormula)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchsupport::TimesReporter reporter([](const benchsupport::TimesReporter::Times& times) {
    const auto median = [&](const std::string& name) {
      const auto it = times.find(name + "/repeats:7_median");
      return it == times.end() ? -1.0 : it->second;
    };
    const auto ratio = [&](const char* client, const char* inline_) {
      const double c = median(client), i = median(inline_);
      return c < 0 || i <= 0 ? -1.0 : c / i;
    };
    std::printf(
        "100,000 conversions, client cache / inline arithmetic: factor unit %.2fx (limit 3x), "
        "formula unit %.2fx\n",
        ratio("BM_ClientFactor", "BM_InlineFactor"), ratio("BM_ClientFormula", "BM_InlineFormula"));
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  catalogue::FreePropValuePresentation();
  core::FreeConfigRegistry();
  return 0;
}

// 100,000 conversions of a bound unit through the units client (its cache
// filled once from a real Orvando on a private bus) against a factor
// conversion written inline, in the same run: a factor unit (mm), a formula
// unit (°F), the two keys in turn, and eight keys in turn (a grid of the
// values of many definitions), each against a bare product by a factor (the
// floor the goals are stated against). The caller's keys are strings of
// its own, not the ones the cache was filled with, as a caller reading a
// definition's identifier has. Each pair runs in alternating blocks.
#include <benchmark/benchmark.h>

#include "bench/common/BenchMain.h"

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/UnitsPresentation.h"
#include "core/BORegistry.h"
#include "platform/com/testing/PrivateBus.h"
#include "units_server/testing/OrvandoOnBus.h"

namespace {

// From data/units/units.json.
const QString kLinearSize = "V034A82C31C6C44CC823E2851EB26E413";
const QString kMillimetre = "V3307750B722646E4A5C22E5AE79DBFFC";
const QString kMeltingPoint = "V0E2316A9E5A44DCA8CCBC7A55DA12DAE";
const QString kFahrenheit = "V28C92E81655A48AEBEA39422E4326CE9";
constexpr int kConversions = 100000;
// Eight entities and a factor unit bound to each, from data/units/units.json:
// linear size mm, cross-section area mm², product mass g, test duration min,
// mechanical stress kPa, density g/cm³, force kN, cutting speed km/h.
const std::pair<QString, QString> kEightBindings[8] = {
    {kLinearSize, kMillimetre},
    {"V924E1B1553B24879BC7F0180DBFE7F6F", "V7F3C5112A0F24A4DBA298D3028CDBB8D"},
    {"VA381F98FFD6D4CC1B74A530D3C44CEED", "V2A67356489934BB28B8E10C722913BE4"},
    {"V9BF33ED669114CF9BAFC986A3FD7A872", "VB56CC6AB381A445B9931F32735F6C3C5"},
    {"VA4DBE0EC0A0C48B4BD896E1457D8B3C7", "V9498990DF19645929B8F391C0944394E"},
    {"V7D2042040F9048DC8A5AC5C93C2C7DE3", "V48FF16C4D79C476D90E6D4371ECE0DC4"},
    {"V2D58BBDCCA654E3397B9CED02D715E1A", "V7538AF49010D4558A428532BEEC3EECF"},
    {"VAA57C9617DD24D6CAD731FFCE06FB7F2", "V8533926C42D249E9BF805071FBA2EC80"},
};

struct World {
  QTemporaryDir home;
  comtest::PrivateBus bus;
  QDBusConnection connection{QString()};
  catalogue::TClientPropValuePresentation* units = nullptr;
  double factor = 0;
  double twoFactors[2] = {};  // mm, then °F's factor
  double eightFactors[8] = {};
  QString error;

  World() {
    // The binding is written to a settings file of this run only.
    qputenv("VELTRANO_HOME", home.path().toUtf8());
    if (!bus.ok() || !unitstest::RegisterOrvando(bus)) {
      error = "Orvando could not be registered on a private bus";
      return;
    }
    connection = bus.connect("bench");
    units = catalogue::CreatePropValuePresentation(connection);
    catalogue::BindEntityUnit(kLinearSize, kMillimetre);
    catalogue::BindEntityUnit(kMeltingPoint, kFahrenheit);
    if (units->ConvertValue(kLinearSize, 1, 0.5) != 500 || units->ConvertValue(kMeltingPoint, 1, 100) != 212)
      error = "the units were not loaded";
    factor = units->GetUnitInfo(kLinearSize)->FromBasicFactor;
    twoFactors[0] = factor;
    twoFactors[1] = 1.8;
    for (int k = 0; k < 8; ++k) {
      catalogue::BindEntityUnit(kEightBindings[k].first, kEightBindings[k].second);
      const auto* info = units->GetUnitInfo(kEightBindings[k].first);
      if (!info || info->FromBasicFactor == 0) {
        error = "a unit of the eight was not loaded";
        return;
      }
      eightFactors[k] = info->FromBasicFactor;
    }
  }
};

World& world() {
  static World w;
  return w;
}

// Every floor reads its factors through a pointer marked with
// DoNotOptimize: a local copy so marked was dropped by GCC 12, and the
// floor multiplied by whatever the stack held (subnormals among it).

// The inline product and the client in alternating blocks of 100,000
// conversions, so that both meet the same load of a busy machine.
using Clock = std::chrono::steady_clock;
struct Run {
  double ratio, clientNs, inlineNs;
};
std::map<std::string, std::vector<Run>> runs;

// A string of the caller's own with the same characters.
QString ownCopy(const QString& key) { return QString::fromUtf8(key.toUtf8()); }

template <class Inline, class Client>
void paired(benchmark::State& state, const char* name, Inline inlineConversion, Client clientConversion) {
  World& w = world();
  if (!w.error.isEmpty()) return state.SkipWithError(w.error.toUtf8().constData());
  double inlineTime = 0, clientTime = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int i = 0; i < kConversions; ++i) {
      double v = inlineConversion(i * 0.001);
      benchmark::DoNotOptimize(v);
    }
    const auto t1 = Clock::now();
    for (int i = 0; i < kConversions; ++i) {
      double v = clientConversion(i * 0.001);
      benchmark::DoNotOptimize(v);
    }
    const auto t2 = Clock::now();
    inlineTime += std::chrono::duration<double>(t1 - t0).count();
    clientTime += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
  }
  const double n = double(state.iterations());
  state.counters["inline_us"] = inlineTime / n * 1e6;
  state.counters["client_us"] = clientTime / n * 1e6;
  state.counters["client/inline"] = clientTime / inlineTime;
  runs[name].push_back(
      {clientTime / inlineTime, clientTime / n / kConversions * 1e9, inlineTime / n / kConversions * 1e9});
}

void BM_FactorUnit(benchmark::State& state) {
  World& w = world();
  const double* factor = &w.factor;
  benchmark::DoNotOptimize(factor);
  const QString key = ownCopy(kLinearSize);
  paired(
      state, "conversion by a unit key in another string object (mm)", [&](double x) { return x * *factor; },
      [&](double x) { return w.units->ConvertValue(key, 1, x); });
}

void BM_FormulaUnit(benchmark::State& state) {
  World& w = world();
  const double* factor = &w.factor;
  benchmark::DoNotOptimize(factor);
  const QString key = ownCopy(kMeltingPoint);
  paired(
      state, "conversion to a formula unit (°F)", [&](double x) { return x * *factor; },
      [&](double x) { return w.units->ConvertValue(key, 1, x); });
}

// mm and °F in turn, each key a string of the caller's own. The floor picks
// the unit in turn as the caller does and converts by its factor alone.
void BM_TwoKeysInTurn(benchmark::State& state) {
  World& w = world();
  const double* factors = w.twoFactors;
  benchmark::DoNotOptimize(factors);
  const QString keys[2] = {ownCopy(kLinearSize), ownCopy(kMeltingPoint)};
  int turn = 0;
  paired(
      state, "conversion by two keys in turn (mm, °F)", [&](double x) { return x * factors[++turn & 1]; },
      [&](double x) { return w.units->ConvertValue(keys[++turn & 1], 1, x); });
}

// Eight keys in turn, as a grid of the values of eight definitions reads
// them row by row. The floor picks the factor in turn and multiplies.
void BM_EightKeysInTurn(benchmark::State& state) {
  World& w = world();
  const double* factors = w.eightFactors;
  benchmark::DoNotOptimize(factors);
  QString keys[8];
  for (int k = 0; k < 8; ++k) keys[k] = ownCopy(kEightBindings[k].first);
  unsigned turn = 0;
  paired(
      state, "conversion by eight keys in turn (a grid of eight definitions)",
      [&](double x) { return x * factors[++turn & 7]; },
      [&](double x) { return w.units->ConvertValue(keys[++turn & 7], 1, x); });
}

BENCHMARK(BM_FactorUnit)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(7);
BENCHMARK(BM_FormulaUnit)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(7);
BENCHMARK(BM_TwoKeysInTurn)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(7);
BENCHMARK(BM_EightKeysInTurn)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(7);

}  // namespace

benchsupport::Benchmark benchsupport::ThisBenchmark() {
  return {.application = Application::Widgets,
          .summary =
              [](const Times&) {
                // Medians of the runs; the floor is a factor conversion inline.
                for (auto& [name, r] : runs) {
                  std::sort(r.begin(), r.end(), [](const Run& x, const Run& y) { return x.ratio < y.ratio; });
                  const Run& m = r[r.size() / 2];
                  ReportResult("units_client: " + name, Nanos(m.clientNs), Nanos(m.inlineNs), m.ratio,
                               "<= 3x", m.ratio <= 3.0);
                }
              },
          .cleanup =
              [] {
                catalogue::FreePropValuePresentation();
                core::FreeConfigRegistry();
              }};
}

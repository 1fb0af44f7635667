// Calls into Orvando through the bus against calls of the empty member
// "Ping" of a trivial server made as Orvando is (units_bench_empty_server:
// the same object table on the main thread of a QApplication, an object made
// through the class factory, called through the same client kit), in the
// same run: 10,000 calls of each, made in turn in blocks of 100 so that the
// machine's load, which changes from one moment to the next, weighs on all
// alike; each ratio is the median of the blocks'. And 100 full listings of
// the unit collection, which carry every unit's data in one round trip.
#include <benchmark/benchmark.h>

#include "bench/common/BenchMain.h"

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/com/ClientKit.h"
#include "platform/com/Names.h"
#include "platform/com/testing/PrivateBus.h"
#include "units_server/client/OrvandoClient.h"
#include "units_server/testing/OrvandoOnBus.h"

namespace {

// Millimetre, from data/units/units.json.
const QString kMillimetre = "V3307750B722646E4A5C22E5AE79DBFFC";
constexpr int kBlocks = 100;
constexpr int kPerBlock = 100;

struct World {
  comtest::PrivateBus bus;
  QDBusConnection connection{QString()};
  orvando::IOrvando server;
  orvando::IMUnit unit;
  com::RemoteRefPtr empty;
  int units = 0;
  QString error;

  World() {
    if (!bus.ok()) {
      error = "dbus-daemon did not start";
      return;
    }
    if (!unitstest::RegisterOrvando(bus)) {
      error = "Orvando -regserver failed";
      return;
    }
    connection = bus.connect("bench");
    bus.start(EMPTY_SERVER, {});
    if (!bus.waitForOwner(connection, com::busName("BenchEmpty"), true)) {
      error = "the trivial server did not start";
      return;
    }
    empty = com::createInstance(connection, "BenchEmpty", "BenchEmpty.Empty",
                                com::interfaceName("BenchEmpty.IEmpty"));
    server = orvando::IOrvando::Create(connection);
    if (server.RunCommand("GETSTATE") != 0) error = "the units database is not active";
    unit = server.MUnit(kMillimetre);
    units = server.MUnitCol().Count();
  }
};

World& world() {
  static World w;
  return w;
}

// Per block, the time of each kind of call; the medians of the ratios.
struct Ratios {
  double ping = 0, member = 0, convert = 0;  // mean times, microseconds
  double memberRatio = 0, convertRatio = 0;  // medians of the blocks' ratios
};
Ratios& ratios() {
  static Ratios r;
  return r;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Ping, the near-empty member RunCommand("NOP") and Convert, each in blocks
// of 100 calls, the three blocks in turn.
void BM_CallsInTurn(benchmark::State& state) {
  World& w = world();
  if (!w.error.isEmpty()) return state.SkipWithError(w.error.toUtf8().constData());
  using Clock = std::chrono::steady_clock;
  std::vector<double> memberRatios, convertRatios;
  Clock::duration ping{}, member{}, convert{};
  double v = 0;
  for (auto _ : state) {
    for (int b = 0; b < kBlocks; ++b) {
      const auto t0 = Clock::now();
      for (int i = 0; i < kPerBlock; ++i) w.empty->call("Ping");
      const auto t1 = Clock::now();
      for (int i = 0; i < kPerBlock; ++i) benchmark::DoNotOptimize(w.server.RunCommand("NOP"));
      const auto t2 = Clock::now();
      for (int i = 0; i < kPerBlock; ++i) benchmark::DoNotOptimize(v = w.unit.Convert(1.5, true));
      const auto t3 = Clock::now();
      ping += t1 - t0;
      member += t2 - t1;
      convert += t3 - t2;
      memberRatios.push_back(double((t2 - t1).count()) / double((t1 - t0).count()));
      convertRatios.push_back(double((t3 - t2).count()) / double((t1 - t0).count()));
    }
  }
  if (v != 1500.0) return state.SkipWithError("wrong conversion");
  const double calls = double(state.iterations()) * kBlocks * kPerBlock;
  const auto us = [calls](Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count() / calls;
  };
  ratios() = {us(ping), us(member), us(convert), median(memberRatios), median(convertRatios)};
  state.counters["Ping_us"] = ratios().ping;
  state.counters["member/Ping"] = ratios().memberRatio;
  state.counters["Convert/Ping"] = ratios().convertRatio;
}

// Listings in turn with the same number of Ping calls.
struct Listing {
  double listing = 0, ping = 0, ratio = 0;
};
Listing& listing() {
  static Listing l;
  return l;
}

void BM_MUnitColListing(benchmark::State& state) {
  World& w = world();
  if (!w.error.isEmpty()) return state.SkipWithError(w.error.toUtf8().constData());
  using Clock = std::chrono::steady_clock;
  std::vector<double> r;
  Clock::duration ping{}, list{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    w.empty->call("Ping");
    const auto t1 = Clock::now();
    const orvando::IMUnitCol col = w.server.MUnitCol();
    int withDesignation = 0;
    for (int i = 0; i < col.Count(); ++i)
      if (!col.Item(i).Designation().isNull()) ++withDesignation;
    benchmark::DoNotOptimize(withDesignation);
    const auto t2 = Clock::now();
    ping += t1 - t0;
    list += t2 - t1;
    r.push_back(double((t2 - t1).count()) / double((t1 - t0).count()));
  }
  const double n = double(state.iterations());
  listing() = {std::chrono::duration<double, std::micro>(list).count() / n,
               std::chrono::duration<double, std::micro>(ping).count() / n, median(r)};
  state.counters["units"] = w.units;
}

BENCHMARK(BM_CallsInTurn)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MUnitColListing)->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace

benchsupport::Benchmark benchsupport::ThisBenchmark() {
  return {.application = Application::Widgets, .summary = [](const Times&) {
            const Ratios& r = ratios();
            if (r.ping > 0) {
              ReportResult("units: Convert, one call to Orvando, against Ping of a trivial server",
                           Micros(r.convert), Micros(r.ping), r.convertRatio, "<= 1.3x",
                           r.convertRatio <= 1.3);
              ReportResult("units: RunCommand, a near-empty member of Orvando, against Ping",
                           Micros(r.member), Micros(r.ping), r.memberRatio, "<= 1.3x", r.memberRatio <= 1.3);
            }
            const Listing& l = listing();
            if (l.ping > 0)
              ReportResult("units: MUnitCol listing of " + std::to_string(world().units) +
                               " units (one round trip) against Ping",
                           Micros(l.listing), Micros(l.ping), l.ratio, "<= 3x", l.ratio <= 3);
          }};
}

// Calls into Orvando through the bus, against a bare call of an empty
// method exported by a bare Qt server on its main thread
// (units_bench_empty_server), in the same run: 10,000 Convert calls and 100
// full listings of the unit collection. A listing carries every unit's
// data, so it costs about one round trip whatever the number of units. The
// ratios of the empty member and of Convert also come from calls made in
// turn with the bare one, so that the machine's load, which changes between
// runs, weighs on all alike; and against a call Orvando answers on its main
// thread with nothing to do (Properties.GetAll of the class factory): the
// object table's own cost is the member's time over that one.
#include <benchmark/benchmark.h>

#include "bench/common/BenchMain.h"

#include <QApplication>
#include <QDBusMessage>
#include <chrono>
#include <climits>
#include <cstdio>
#include <map>

#include "platform/com/testing/PrivateBus.h"
#include "units_server/client/OrvandoClient.h"
#include "units_server/testing/OrvandoOnBus.h"

namespace {

// Millimetre, from data/units/units.json.
const QString kMillimetre = "V3307750B722646E4A5C22E5AE79DBFFC";
const QString kEmptyServer = "org.veltrano.BenchEmpty";

struct World {
  comtest::PrivateBus bus;
  QDBusConnection connection{QString()};
  orvando::IOrvando server;
  orvando::IMUnit unit;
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
    bus.start(EMPTY_SERVER, {kEmptyServer});
    if (!bus.waitForOwner(connection, kEmptyServer, true)) {
      error = "the bare server did not start";
      return;
    }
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

QDBusMessage pingMessage(const World&) {
  return QDBusMessage::createMethodCall(kEmptyServer, "/empty", "org.veltrano.Bench.Empty", "Empty");
}

// A call the server answers on its main thread with nothing to do: what
// every call handed to the server's objects costs at least.
QDBusMessage mainThreadMessage(const World& w) {
  QDBusMessage m = QDBusMessage::createMethodCall(w.server.ref()->service(), "/org/veltrano/Orvando",
                                                  "org.freedesktop.DBus.Properties", "GetAll");
  m << QString("org.veltrano.Automation.ClassFactory");
  return m;
}

// Ratios of the calls made in turn, against the bare call and against the
// call answered on the main thread.
struct InTurn {
  double member = 0;
  double convert = 0;
  double mainThread = 0;
};
InTurn& inTurn() {
  static InTurn r;
  return r;
}

void BM_BareEmptyCall(benchmark::State& state) {
  World& w = world();
  if (!w.error.isEmpty()) return state.SkipWithError(w.error.toUtf8().constData());
  const QDBusMessage ping = pingMessage(w);
  for (auto _ : state) {
    const QDBusMessage r = w.connection.call(ping, QDBus::Block, INT_MAX);
    if (r.type() != QDBusMessage::ReplyMessage) state.SkipWithError("the bare call failed");
  }
}

// A member that does next to nothing, through the server's object table.
void BM_RunCommand(benchmark::State& state) {
  World& w = world();
  if (!w.error.isEmpty()) return state.SkipWithError(w.error.toUtf8().constData());
  for (auto _ : state) benchmark::DoNotOptimize(w.server.RunCommand("NOP"));
}

void BM_Convert(benchmark::State& state) {
  World& w = world();
  if (!w.error.isEmpty()) return state.SkipWithError(w.error.toUtf8().constData());
  double v = 0;
  for (auto _ : state) benchmark::DoNotOptimize(v = w.unit.Convert(1.5, true));
  if (v != 1500.0) state.SkipWithError("wrong conversion");
}

// A bare call, the empty member and Convert, one after the other.
void BM_InTurn(benchmark::State& state) {
  World& w = world();
  if (!w.error.isEmpty()) return state.SkipWithError(w.error.toUtf8().constData());
  using Clock = std::chrono::steady_clock;
  const QDBusMessage ping = pingMessage(w);
  const QDBusMessage getAll = mainThreadMessage(w);
  Clock::duration bare{}, main{}, member{}, convert{};
  for (auto _ : state) {
    const auto tm = Clock::now();
    if (w.connection.call(getAll, QDBus::Block, INT_MAX).type() != QDBusMessage::ReplyMessage)
      state.SkipWithError("GetAll failed");
    const auto t0 = Clock::now();
    if (w.connection.call(ping, QDBus::Block, INT_MAX).type() != QDBusMessage::ReplyMessage)
      state.SkipWithError("the bare call failed");
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(w.server.RunCommand("NOP"));
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(w.unit.Convert(1.5, true));
    const auto t3 = Clock::now();
    main += t0 - tm;
    bare += t1 - t0;
    member += t2 - t1;
    convert += t3 - t2;
  }
  inTurn().member = double(member.count()) / double(bare.count());
  inTurn().convert = double(convert.count()) / double(bare.count());
  inTurn().mainThread = double(main.count()) / double(bare.count());
  state.counters["member/bare"] = inTurn().member;
  state.counters["Convert/bare"] = inTurn().convert;
  state.counters["main/bare"] = inTurn().mainThread;
}

void BM_MUnitColListing(benchmark::State& state) {
  World& w = world();
  if (!w.error.isEmpty()) return state.SkipWithError(w.error.toUtf8().constData());
  for (auto _ : state) {
    const orvando::IMUnitCol col = w.server.MUnitCol();
    int withDesignation = 0;
    for (int i = 0; i < col.Count(); ++i)
      if (!col.Item(i).Designation().isNull()) ++withDesignation;
    benchmark::DoNotOptimize(withDesignation);
  }
  state.counters["units"] = w.units;
}

BENCHMARK(BM_BareEmptyCall)->Iterations(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RunCommand)->Iterations(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Convert)->Iterations(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InTurn)->Iterations(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MUnitColListing)->Iterations(100)->Unit(benchmark::kMicrosecond);

}  // namespace

benchsupport::Benchmark benchsupport::ThisBenchmark() {
  // The figures, each against one bare call.
  return {
      .application = Application::Widgets, .summary = [](const Times& times) {
        const auto ping = times.find("BM_BareEmptyCall/iterations:10000");
        const auto convert = times.find("BM_Convert/iterations:10000");
        const auto member = times.find("BM_RunCommand/iterations:10000");
        const auto listing = times.find("BM_MUnitColListing/iterations:100");
        if (ping == times.end() || convert == times.end() || listing == times.end()) return;
        if (member != times.end())
          std::printf("RunCommand (empty member) / bare call: %.2fx\n", member->second / ping->second);
        std::printf("Convert / bare call: %.2fx\n", convert->second / ping->second);
        if (inTurn().member > 0) {
          const InTurn& r = inTurn();
          std::printf("In turn with the bare call: empty member %.2fx, Convert %.2fx\n", r.member, r.convert);
          std::printf(
              "Against a call answered on the server's main thread (%.2fx the bare call): "
              "empty member %.2fx, Convert %.2fx\n",
              r.mainThread, r.member / r.mainThread, r.convert / r.mainThread);
        }
        std::printf("MUnitCol listing of %d units / bare call: %.2fx (one round trip, not one per unit)\n",
                    world().units, listing->second / ping->second);
        ReportResult("units: Convert, one call to Orvando", Micros(convert->second), Micros(ping->second),
                     convert->second / ping->second, "", false);
        if (member != times.end())
          ReportResult("units: RunCommand, an empty member of Orvando", Micros(member->second),
                       Micros(ping->second), member->second / ping->second, "", false);
        ReportResult("units: MUnitCol listing of every unit", Micros(listing->second), Micros(ping->second),
                     listing->second / ping->second, "", false);
      }};
}

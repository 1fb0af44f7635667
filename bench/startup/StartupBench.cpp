// Start-up of Materials as a user starts it (its catalogue in the data
// folder, the units server registered on the bus, on Qt's offscreen
// platform) over the shipped sample and over the sample grown by a
// generated catalogue of each size of Sizes(), against a trivial Qt window
// with a tree (startup_bench_window) started the same way, the two in turn.
// A probe put into both programs (startup_probe, LD_PRELOAD) reports when
// the first window is mapped, when the first tree showing rows is drawn,
// and the resident memory a second later, before any tree is opened.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/common/BenchMain.h"
#include "data/sample/SampleCatalogue.h"
#include "model/testing/CatalogueDb.h"
#include "model/testing/SampleFiles.h"
#include "platform/com/testing/PrivateBus.h"
#include "units_server/testing/OrvandoOnBus.h"

namespace {

using benchsupport::Millis;

constexpr int kPairs = 5;
constexpr int kPairsAtAMillion = 3;
constexpr int kSample = 0;  // the size that stands for the shipped sample alone

struct Figures {
  double mappedMs = 0;  // from the program's start to its first window mapped
  double drawnMs = 0;   // from the start to the first tree drawn
  double treeMs = 0;    // from the window mapped to the first tree drawn
  double idleMb = 0;    // resident memory, idle after the first tree
};

struct Measured {
  Figures ours, floor;
  double mappedRatio = 0, drawnRatio = 0, memoryRatio = 0;
  bool ok = false;
};

std::map<int, Measured>& measured() {
  static std::map<int, Measured> m;
  return m;
}

QString label(int size) {
  return size == kSample ? QStringLiteral("sample") : QString::fromStdString(benchsupport::SizeLabel(size));
}

class World {
 public:
  World() {
    catalogue_ = bus_.dataHome() + "/veltrano/MaterialsAccess.sqlite";
    if (!bus_.ok() || !QDir().mkpath(bus_.dataHome() + "/veltrano") || !QDir().mkpath(bus_.settingsHome())) {
      error_ = "no private bus";
      return;
    }
    if (!unitstest::RegisterOrvando(bus_)) error_ = "Orvando did not register";
    // Not a first start: no settings box.
    QFile config(bus_.settingsHome() + "/config.xml");
    if (!config.open(QIODevice::WriteOnly) ||
        config.write("<config CRC='{CC329F9D-3FA1-4DF2-B270-65F76544F495}'/>") < 0)
      error_ = "no settings";
  }

  const std::string& error() const { return error_; }

  // The catalogue of the size made when missing, then the one Materials opens.
  bool useCatalogue(int size) {
    const QString file = files_.filePath(label(size) + ".sqlite");
    if (!QFile::exists(file)) {
      std::fprintf(stderr, "making the %s catalogue\n", qPrintable(label(size)));
      if (!cattest::copyShippedSample(file)) return false;
      if (size != kSample) {
        cattest::CatalogueDb db;
        db.openFile(file);
        sample::buildCatalogue(*db.sys, size);
        db.mapper->UpdateDatabase();
      }
    }
    QFile::remove(catalogue_);
    return QFile::link(file, catalogue_);
  }

  // One start of `program` to its first tree drawn and a second idle; false
  // when the probe did not answer.
  bool start(const QString& program, Figures& f) {
    const QString report = files_.filePath(QStringLiteral("probe%1").arg(++runs_));
    QProcessEnvironment env = bus_.environment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("LD_PRELOAD", STARTUP_PROBE);
    env.insert("VELTRANO_STARTUP_PROBE", report);
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    const double started = benchsupport::Now(benchsupport::Clock::Wall);
    p.start(program, {});
    bool answered = false;
    for (int waited = 0; waited < 300000 && p.state() != QProcess::NotRunning; waited += 5) {
      if ((answered = QFile::exists(report))) break;
      QThread::msleep(5);
    }
    // Ends as a user's session ends it: the catalogue closed.
    p.terminate();
    if (!p.waitForFinished(60000)) {
      p.kill();
      p.waitForFinished();
    }
    if (!answered) return false;
    QFile in(report);
    if (!in.open(QIODevice::ReadOnly)) return false;
    std::map<QByteArray, double> v;
    for (const QByteArray& line : in.readAll().split('\n'))
      if (const QList<QByteArray> kv = line.split(' '); kv.size() == 2) v[kv[0]] = kv[1].toDouble();
    f.mappedMs = (v["mapped"] - started) * 1e3;
    f.drawnMs = (v["drawn"] - started) * 1e3;
    f.treeMs = (v["drawn"] - v["mapped"]) * 1e3;
    f.idleMb = v["idleKb"] / 1024;
    return v["mapped"] > 0 && v["drawn"] > 0;
  }

 private:
  comtest::PrivateBus bus_;
  QTemporaryDir files_;
  QString catalogue_;
  std::string error_;
  int runs_ = 0;
};

World& world() {
  static World w;
  return w;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

// Materials and the trivial window in turn, the window first in even pairs.
void BM_StartInTurn(benchmark::State& state, int size) {
  World& w = world();
  if (!w.error().empty()) return state.SkipWithError(w.error().c_str());
  if (!w.useCatalogue(size)) return state.SkipWithError("the catalogue was not made");
  Figures warm;
  w.start(MATERIALS_PROGRAM, warm);  // the first start records what a new catalogue lacks
  std::vector<Figures> ours, floor;
  std::vector<double> mapped, drawn, memory;
  const int pairs = size >= 1000000 ? kPairsAtAMillion : kPairs;
  for (auto _ : state) {
    for (int i = 0; i < pairs; ++i) {
      Figures o, f;
      const bool ok = i % 2 ? w.start(MATERIALS_PROGRAM, o) && w.start(TRIVIAL_WINDOW, f)
                            : w.start(TRIVIAL_WINDOW, f) && w.start(MATERIALS_PROGRAM, o);
      if (!ok) return state.SkipWithError("a program did not draw its tree");
      ours.push_back(o);
      floor.push_back(f);
      mapped.push_back(o.mappedMs / f.mappedMs);
      drawn.push_back(o.drawnMs / f.drawnMs);
      memory.push_back(o.idleMb / f.idleMb);
    }
  }
  const auto medianOf = [](const std::vector<Figures>& runs) {
    std::vector<double> a, b, c, d;
    for (const Figures& f : runs)
      a.push_back(f.mappedMs), b.push_back(f.drawnMs), c.push_back(f.treeMs), d.push_back(f.idleMb);
    return Figures{median(a), median(b), median(c), median(d)};
  };
  measured()[size] = {medianOf(ours), medianOf(floor), median(mapped), median(drawn), median(memory), true};
}

void registerCases() {
  std::vector<int> sizes{kSample};
  for (int size : benchsupport::Sizes()) sizes.push_back(size);
  for (int size : sizes)
    benchmark::RegisterBenchmark(("BM_StartInTurn/" + label(size).toStdString()).c_str(), BM_StartInTurn,
                                 size)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
}

std::string megabytes(double mb) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", mb);
  return text;
}

void summary(const benchsupport::Times&) {
  using benchsupport::ReportAbsolute;
  using benchsupport::ReportResult;
  for (const auto& [size, m] : measured()) {
    if (!m.ok) continue;
    const std::string at = label(size).toStdString();
    const bool sample = size == kSample;
    ReportResult("startup (" + at + "): window mapped, against a trivial Qt window", Millis(m.ours.mappedMs),
                 Millis(m.floor.mappedMs), m.mappedRatio, sample ? "<= 2x" : "", m.mappedRatio <= 2);
    ReportResult("startup (" + at + "): first tree drawn from the start, against a trivial Qt window",
                 Millis(m.ours.drawnMs), Millis(m.floor.drawnMs), m.drawnRatio, "", true);
    ReportAbsolute("startup (" + at + "): first tree drawn after the window is mapped", Millis(m.ours.treeMs),
                   "<= 300 ms", m.ours.treeMs <= 300);
    ReportResult(
        "startup (" + at + "): resident memory before any tree is opened, against a trivial Qt window",
        megabytes(m.ours.idleMb), megabytes(m.floor.idleMb), m.memoryRatio, sample ? "<= 1.5x" : "",
        m.memoryRatio <= 1.5);
  }
  // Neither the time to the first tree nor the memory grows with what the
  // first tree does not show.
  const auto base = measured().find(10000);
  if (base == measured().end() || !base->second.ok) return;
  for (const auto& [size, m] : measured())
    if (size > 10000 && m.ok)
      ReportResult(
          "startup: first tree drawn from the start at " + label(size).toStdString() + " against 10k",
          Millis(m.ours.drawnMs), Millis(base->second.ours.drawnMs),
          m.ours.drawnMs / base->second.ours.drawnMs, "<= 1.3x",
          m.ours.drawnMs <= 1.3 * base->second.ours.drawnMs);
  for (const auto& [size, m] : measured())
    if (size > 10000 && m.ok)
      ReportResult("startup: resident memory before any tree is opened at " + label(size).toStdString() +
                       " against 10k",
                   megabytes(m.ours.idleMb), megabytes(base->second.ours.idleMb),
                   m.ours.idleMb / base->second.ours.idleMb, "<= 1.2x",
                   m.ours.idleMb <= 1.2 * base->second.ours.idleMb);
}

}  // namespace

benchsupport::Benchmark benchsupport::ThisBenchmark() {
  return {.application = Application::Core, .prepare = registerCases, .summary = summary};
}

/*
 * Carries a benchmark program from start to finish: main takes the description from ThisBenchmark,
 * makes the application, prepares, runs the registered cases and cleans up. A reporter wrapped
 * around the library's display collects the times by name, and at the end hands them to the
 * summary and then prints the growth lines. Benchmarks add growth figures during the runs through
 * RecordGrowth, into a list that lives for the whole process. The remaining functions time two
 * sides in turn, choose the sizes and format the result lines.
 */
#include "bench/common/BenchMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <sstream>

namespace benchsupport {

// The map is sorted by name, so when several names share the prefix the alphabetically first one
// wins. "BM_Read" would also match "BM_ReadRows/iterations:10"; choose a prefix that fits one
// benchmark.
double TimeOf(const Times& times, const char* prefix) {
  for (const auto& [name, time] : times)
    if (name.rfind(prefix, 0) == 0) return time;
  return 0.0;
}

void ReportResult(const std::string& measure, const std::string& ours, const std::string& floor, double ratio,
                  const std::string& goal, bool met) {
  // met is ignored when the goal is empty.
  std::printf("RESULT\t%s\t%s\t%s\t%.2fx\t%s\t%s\n", measure.c_str(), ours.c_str(), floor.c_str(), ratio,
              goal.empty() ? "-" : goal.c_str(),
              goal.empty() ? "-"
              : met        ? "yes"
                           : "NO");
  // Flushed at once, so the line survives if a later step aborts the program.
  std::fflush(stdout);
}

void ReportAbsolute(const std::string& measure, const std::string& ours, const std::string& goal, bool met) {
  std::printf("RESULT\t%s\t%s\t-\t-\t%s\t%s\n", measure.c_str(), ours.c_str(), goal.c_str(),
              met ? "yes" : "NO");
  std::fflush(stdout);
}

std::string Millis(double ms) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f ms", ms);
  return text;
}

std::string Micros(double us) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f us", us);
  return text;
}

std::string Nanos(double ns) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f ns", ns);
  return text;
}

double Now(Clock clock) {
  timespec ts;
  // The monotonic clock is not set back or forward with the system time, so differences between
  // two readings hold.
  clock_gettime(clock == Clock::Wall ? CLOCK_MONOTONIC : CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

InTurn RunInTurn(int pairs, const std::function<double()>& floor, const std::function<double()>& ours) {
  std::vector<double> f, o, r;
  for (int i = 0; i < pairs; ++i) {
    double a = 0, b = 0;
    if (i % 2) {
      b = ours();
      a = floor();
    } else {
      a = floor();
      b = ours();
    }
    f.push_back(a);
    o.push_back(b);
    // Ours over the floor for this pair alone; a floor of zero gives 0 instead of a division by
    // zero.
    r.push_back(a > 0 ? b / a : 0);
  }
  // Takes a copy, since sorting would disturb the order of the pairs. With an even count it picks
  // the upper middle: for 100 values index 50, the 51st smallest.
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  // Seconds become milliseconds. The ratio is the median of the pairs' ratios, so it need not
  // equal the first figure divided by the second.
  return {median(o) * 1e3, median(f) * 1e3, median(r)};
}

const std::vector<int>& Sizes() {
  // The variable is read at the first call; changing it later has no effect.
  static const std::vector<int> sizes = [] {
    std::vector<int> out;
    const char* text = std::getenv("VELTRANO_BENCH_SIZES");
    std::istringstream in(text && *text ? text : "10k,100k");
    for (std::string item; std::getline(in, item, ',');) {
      if (item.empty()) continue;
      char* end = nullptr;
      // strtod stops at the suffix: "10k" gives 10 with end at the k, then 10000. Text without a
      // number gives 0 and is dropped below.
      double n = std::strtod(item.c_str(), &end);
      if (*end == 'k' || *end == 'K') n *= 1e3;
      if (*end == 'm' || *end == 'M') n *= 1e6;
      if (n >= 1) out.push_back(int(n));
    }
    std::sort(out.begin(), out.end());
    // unique removes neighbours only, so it relies on the sort before it; "10k,10000" leaves one
    // size.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    // Reached when no item was usable, so callers get at least one size.
    if (out.empty()) out = {10000, 100000};
    return out;
  }();
  return sizes;
}

std::string SizeLabel(int size) {
  // Millions are tried first, since they divide by 1000 too: 1000000 is "1M", 1500000 is "1500k"
  // and 1234 stays "1234".
  if (size % 1000000 == 0) return std::to_string(size / 1000000) + "M";
  if (size % 1000 == 0) return std::to_string(size / 1000) + "k";
  return std::to_string(size);
}

namespace {

// One recorded size of a measure. heapBytes is 0 when the heap was not measured, which prints as
// "-".
struct GrowthPoint {
  int size;
  double oursMs, floorMs, ratio, objects, heapBytes;
};
// By measure and database, in the order first recorded.
std::vector<std::pair<std::pair<std::string, std::string>, std::vector<GrowthPoint>>>& growth() {
  static std::vector<std::pair<std::pair<std::string, std::string>, std::vector<GrowthPoint>>> g;
  return g;
}

void reportGrowth() {
  for (auto& [key, points] : growth()) {
    const auto& [measure, database] = key;
    // Sorted by size, so that front and back below are the smallest and the largest, whatever
    // order the benchmarks ran in.
    std::sort(points.begin(), points.end(),
              [](const GrowthPoint& a, const GrowthPoint& b) { return a.size < b.size; });
    for (const GrowthPoint& p : points) {
      char heap[32] = "-";
      if (p.heapBytes > 0) std::snprintf(heap, sizeof heap, "%.0f B", p.heapBytes / p.objects);
      // Time per object in microseconds: 50 ms for 10,000 objects prints as 5.000 us.
      std::printf("GROWTH\t%s\t%s\t%s\t%.2f ms\t%.3f us\t%.2fx\t%s\n", measure.c_str(), database.c_str(),
                  SizeLabel(p.size).c_str(), p.oursMs, p.oursMs * 1e3 / p.objects, p.ratio, heap);
    }
    if (points.size() < 2) continue;
    const GrowthPoint& small = points.front();
    const GrowthPoint& large = points.back();
    const std::string span = " at " + SizeLabel(large.size) + " over " + SizeLabel(small.size);
    const std::string where = database.empty() ? "" : " (" + database + ")";
    const double ratioSmall = small.ratio, ratioLarge = large.ratio;
    char ours[32], floor[32];
    // In these result lines the column for our figure holds the largest size and the floor's
    // column the smallest, so the printed ratio is the growth between them.
    std::snprintf(ours, sizeof ours, "%.2fx", ratioLarge);
    std::snprintf(floor, sizeof floor, "%.2fx", ratioSmall);
    // A ratio of 2.0 at the small size and 2.4 at the large one is a growth of 1.2x and meets the
    // goal; 2.8 would be 1.4x and miss it.
    ReportResult("growth: " + measure + where + ", ratio to the floor" + span, ours, floor,
                 ratioLarge / ratioSmall, "<= 1.3x", ratioLarge / ratioSmall <= 1.3);
    // Growth of the heap needs a measurement at both ends.
    if (small.heapBytes > 0 && large.heapBytes > 0) {
      const double perSmall = small.heapBytes / small.objects, perLarge = large.heapBytes / large.objects;
      std::snprintf(ours, sizeof ours, "%.0f B", perLarge);
      std::snprintf(floor, sizeof floor, "%.0f B", perSmall);
      ReportResult("growth: " + measure + where + ", heap per object" + span, ours, floor,
                   perLarge / perSmall, "<= 1.2x", perLarge / perSmall <= 1.2);
    }
  }
}

}  // namespace

void RecordGrowth(const std::string& measure, const std::string& database, int size, double oursMs,
                  double floorMs, double ratio, double objects, double heapBytes) {
  auto& g = growth();
  auto it = std::find_if(g.begin(), g.end(), [&](const auto& e) {
    return e.first.first == measure && e.first.second == database;
  });
  // A measure and database seen for the first time go to the end, which keeps the printed order
  // that of recording.
  if (it == g.end()) it = g.insert(g.end(), {{measure, database}, {}});
  it->second.push_back({size, oursMs, floorMs, ratio, objects, heapBytes});
}

namespace {

// The report the command line chose (the console by default), keeping each
// run's time for the summary at the end.
class TimesReporter : public benchmark::BenchmarkReporter {
 public:
  TimesReporter(benchmark::BenchmarkReporter& display, std::function<void(const Times&)> summary)
      : display_(display), summary_(std::move(summary)) {}

  bool ReportContext(const Context& context) override { return display_.ReportContext(context); }
  void ReportRuns(const std::vector<Run>& runs) override {
    display_.ReportRuns(runs);
    // The time is per iteration, in the unit the benchmark was registered with. If a name is
    // reported again, the later time replaces the earlier.
    for (const Run& r : runs) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
  }
  void Finalize() override {
    // The display finishes first, so the summary and the growth lines come after its table.
    display_.Finalize();
    if (summary_) summary_(times_);
    reportGrowth();
  }

 private:
  benchmark::BenchmarkReporter& display_;
  std::function<void(const Times&)> summary_;
  Times times_;
};

// argc is passed by reference because Qt keeps that reference; it must outlive the application, as
// main's own argument does.
std::unique_ptr<QCoreApplication> makeApplication(Application kind, int& argc, char** argv) {
  switch (kind) {
    case Application::None:
      return nullptr;
    case Application::Core:
      return std::make_unique<QCoreApplication>(argc, argv);
    case Application::Widgets:
      // Qt reads the variable while the application is constructed, so it is set before that, and
      // a value given by the user is left alone.
      if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
      return std::make_unique<QApplication>(argc, argv);
  }
  return nullptr;
}

}  // namespace

}  // namespace benchsupport

int main(int argc, char** argv) {
  using namespace benchsupport;
  const Benchmark bench = ThisBenchmark();
  // Made before prepare, which may need Qt, and before the library reads the command line, so Qt
  // has already taken its own options out. It lasts until main returns, thus through cleanup.
  const auto app = makeApplication(bench.application, argc, argv);
  if (bench.prepare) bench.prepare();
  benchmark::Initialize(&argc, argv);
  // Created after Initialize, because the choice of display depends on the parsed flags.
  TimesReporter reporter(*benchmark::CreateDefaultDisplayReporter(), bench.summary);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (bench.cleanup) bench.cleanup();
  return 0;
}

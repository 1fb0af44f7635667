#include "bench/common/BenchMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <memory>

namespace benchsupport {

double TimeOf(const Times& times, const char* prefix) {
  for (const auto& [name, time] : times)
    if (name.rfind(prefix, 0) == 0) return time;
  return 0.0;
}

void ReportResult(const std::string& measure, const std::string& ours, const std::string& floor, double ratio,
                  const std::string& goal, bool met) {
  std::printf("RESULT\t%s\t%s\t%s\t%.2fx\t%s\t%s\n", measure.c_str(), ours.c_str(), floor.c_str(), ratio,
              goal.empty() ? "-" : goal.c_str(),
              goal.empty() ? "-"
              : met        ? "yes"
                           : "NO");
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
    for (const Run& r : runs) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
  }
  void Finalize() override {
    display_.Finalize();
    if (summary_) summary_(times_);
  }

 private:
  benchmark::BenchmarkReporter& display_;
  std::function<void(const Times&)> summary_;
  Times times_;
};

std::unique_ptr<QCoreApplication> makeApplication(Application kind, int& argc, char** argv) {
  switch (kind) {
    case Application::None:
      return nullptr;
    case Application::Core:
      return std::make_unique<QCoreApplication>(argc, argv);
    case Application::Widgets:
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
  const auto app = makeApplication(bench.application, argc, argv);
  if (bench.prepare) bench.prepare();
  benchmark::Initialize(&argc, argv);
  TimesReporter reporter(*benchmark::CreateDefaultDisplayReporter(), bench.summary);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (bench.cleanup) bench.cleanup();
  return 0;
}

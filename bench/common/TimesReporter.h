#pragma once
// Console output of a benchmark run that also keeps each run's time, so a
// benchmark can print its ratios against the baseline measured in the same run.
#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>

namespace benchsupport {

// The time of the first run whose name starts with `prefix` (a benchmark's
// name carries its arguments after it), 0 when none ran.
inline double TimeOf(const std::map<std::string, double>& times, const char* prefix) {
  for (const auto& [name, time] : times)
    if (name.rfind(prefix, 0) == 0) return time;
  return 0.0;
}

class TimesReporter : public benchmark::ConsoleReporter {
 public:
  using Times = std::map<std::string, double>;
  // Called once at the end with the adjusted real time of every run by name.
  explicit TimesReporter(std::function<void(const Times&)> summary) : summary_(std::move(summary)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    summary_(times_);
  }

 private:
  std::function<void(const Times&)> summary_;
  Times times_;
};

}  // namespace benchsupport

#pragma once
// The one main of the benchmarks (library bench_main, linked by every
// veltrano_bench program): it makes the application a benchmark needs, runs
// the cases Google Benchmark registered, prints the console report and then
// the benchmark's summary, its ratios against the baseline measured in the
// same run and their goals. A benchmark writes its cases and ThisBenchmark().
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace benchsupport {

// The adjusted real time of every run by name; a name carries its arguments.
using Times = std::map<std::string, double>;

// The time of the first run whose name starts with `prefix`, 0 when none ran.
double TimeOf(const Times& times, const char* prefix);

enum class Application {
  None,     // no Qt application
  Core,     // QCoreApplication
  Widgets,  // QApplication, on the offscreen platform unless QT_QPA_PLATFORM names one
};

struct Benchmark {
  Application application = Application::None;
  // Before the runs: what must exist before anything is measured.
  std::function<void()> prepare;
  // After the runs: the ratio lines and their goals.
  std::function<void(const Times&)> summary;
  // After the library shut down: what the runs left behind.
  std::function<void()> cleanup;
};

// One line of the table scripts/bench prints: "RESULT", then the measure,
// our figure, the floor's (both with their unit), ours over the floor, the
// goal and whether it is met, separated by tabs. No goal: "-" for both.
void ReportResult(const std::string& measure, const std::string& ours, const std::string& floor, double ratio,
                  const std::string& goal, bool met);
// A line with an absolute goal and no floor: "-" for the floor and ratio.
void ReportAbsolute(const std::string& measure, const std::string& ours, const std::string& goal, bool met);
// Times in milliseconds, microseconds or nanoseconds as the table shows them.
std::string Millis(double ms);
std::string Micros(double us);
std::string Nanos(double ns);

// The catalogue sizes a benchmark that grows runs at, smallest first:
// VELTRANO_BENCH_SIZES ("10k,100k,1M"; plain numbers too), 10k and 100k
// without it. Its label: "10k", "100k", "1M".
const std::vector<int>& Sizes();
std::string SizeLabel(int size);

// One figure of a benchmark at one size: ours and the floor in
// milliseconds, the ratio the benchmark reports, the objects it concerns, and, where it is measured, the heap
// it took (bytes; 0 when not). After the summary every figure prints as a
// line "GROWTH<tab>measure<tab>database<tab>size<tab>time<tab>time per
// object<tab>ratio<tab>heap per object", and, for each measure and database
// at two sizes or more, the growth from the smallest size to the largest
// against its goals as result lines: the ratio to the floor within 1.3x,
// the heap per object within 1.2x.
void RecordGrowth(const std::string& measure, const std::string& database, int size, double oursMs,
                  double floorMs, double ratio, double objects, double heapBytes = 0);

// A clock for one side's timed part: the wall's, or the CPU time of the
// calling thread (for work done wholly in this thread, which a busy machine
// delays without making it bigger). In seconds from an arbitrary start.
enum class Clock { Wall, ThreadCpu };
double Now(Clock clock);

// Both sides of a ratio run in turn, `pairs` times, floor first in even
// pairs and ours first in odd ones, so that a machine's changing load
// weighs on both alike. Each side returns the seconds of its timed part.
// The medians of each side's times and of the pairs' ratios.
struct InTurn {
  double oursMs = 0, floorMs = 0, ratio = 0;
};
InTurn RunInTurn(int pairs, const std::function<double()>& floor, const std::function<double()>& ours);

// Each benchmark program defines it.
Benchmark ThisBenchmark();

}  // namespace benchsupport

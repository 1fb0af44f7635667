// Create objects with 8 attributes and a link each, then read every
// attribute, at each size of Sizes() (10k and 100k unless asked for others):
// the object framework against plain structs holding the same data, in the
// same run. Prints the time and heap ratios at the end, and how they grow.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <time.h>
#include "bench/common/BenchMain.h"

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "bench/objsys/BenchClasses_classes.h"

namespace {

constexpr int kOwners = 100;

size_t heapInUse() {
  struct mallinfo2 mi = mallinfo2();
  return mi.uordblks + mi.hblkhd;
}

// The same texts for both sides, made before measuring.
const std::vector<QString>& texts(int size) {
  static std::map<int, std::vector<QString>> all;
  std::vector<QString>& v = all[size];
  if (v.empty()) {
    v.reserve(size_t(size));
    for (int i = 0; i < size; ++i) v.push_back(QStringLiteral("item %1").arg(i));
  }
  return v;
}

struct PlainLeaf;
struct PlainItem {
  QString s1, s2, s3, s4;
  int qty = 0;
  double weight = 0;
  bool flag = false;
  std::optional<int> count;
  PlainLeaf* leaf = nullptr;
};
struct PlainLeaf {
  QString name;
  std::vector<PlainItem*> items;
};

// Sums over all iterations of a benchmark.
struct Result {
  double seconds = 0;
  double bytes = 0;
  int runs = 0;
  void add(double s, size_t b) {
    seconds += s;
    bytes += double(b);
    ++runs;
  }
  double avgSeconds() const { return runs ? seconds / runs : 0; }
  double avgBytes() const { return runs ? bytes / runs : 0; }
};
// By size.
std::map<int, Result> plainResults, objsysResults;

double threadSeconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// One run over plain structs: create, then read every field.
void plainRun(int size) {
  const auto& t = texts(size);
  const size_t before = heapInUse();
  const double start = threadSeconds();
  std::vector<std::unique_ptr<PlainLeaf>> leaves;
  for (int k = 0; k < kOwners; ++k) leaves.push_back(std::make_unique<PlainLeaf>());
  std::vector<std::unique_ptr<PlainItem>> items;
  items.reserve(size_t(size));
  for (int i = 0; i < size; ++i) {
    auto* p = new PlainItem;
    items.emplace_back(p);
    QString s = t[i];
    s.detach();  // own texts, as objects read from a database have
    p->s1 = s;
    s.detach();
    p->s2 = s;
    s.detach();
    p->s3 = s;
    s.detach();
    p->s4 = s;
    p->qty = i;
    p->weight = i * 0.5;
    p->flag = i & 1;
    p->count = i;
    p->leaf = leaves[i % kOwners].get();
    p->leaf->items.push_back(p);
  }
  const size_t bytes = heapInUse() - before;
  qint64 sum = 0;
  for (const auto& p : items) {
    sum += p->s1.size() + p->s2.size() + p->s3.size() + p->s4.size() + p->qty + qint64(p->weight) + p->flag +
           p->count.value_or(0) + (p->leaf ? 1 : 0);
  }
  benchmark::DoNotOptimize(sum);
  plainResults[size].add(threadSeconds() - start, bytes);
}

// The same through the object framework.
void objsysRun(int size) {
  const auto& t = texts(size);
  const size_t before = heapInUse();
  const double start = threadSeconds();
  auto sys = std::make_unique<bo::ObjectSystem>(BenchClasses_model());
  std::vector<TOwner*> leaves;
  for (int k = 0; k < kOwners; ++k) leaves.push_back(sys->create<TOwner>());
  std::vector<TItem*> items;
  items.reserve(size_t(size));
  for (int i = 0; i < size; ++i) {
    TItem* p = sys->create<TItem>();
    items.push_back(p);
    QString s = t[i];
    s.detach();
    p->Set_S1(s);
    s.detach();
    p->Set_S2(s);
    s.detach();
    p->Set_S3(s);
    s.detach();
    p->Set_S4(s);
    p->Set_Qty(i);
    p->Set_Weight(i * 0.5);
    p->Set_Flag(i & 1);
    p->Set_Count(i);
    p->Set_owner(leaves[i % kOwners]);
  }
  const size_t bytes = heapInUse() - before;
  qint64 sum = 0;
  for (TItem* p : items) {
    sum += p->Get_S1().size() + p->Get_S2().size() + p->Get_S3().size() + p->Get_S4().size() + p->Get_Qty() +
           qint64(p->Get_Weight()) + p->Get_Flag() + p->Get_Count() + (p->Get_owner() ? 1 : 0);
  }
  benchmark::DoNotOptimize(sum);
  objsysResults[size].add(threadSeconds() - start, bytes);
  items.clear();
  sys.reset();  // not timed: both sides free outside the measurement
}

// Both sides in every iteration, in turns, so that the load of the
// machine weighs on both alike; the ratios use the thread's CPU time.
void BM_CreateAndRead(benchmark::State& state, int size) {
  RegisterBenchClasses();
  int turn = 0;
  for (auto _ : state) {
    if (turn++ % 2) {
      plainRun(size);
      objsysRun(size);
    } else {
      objsysRun(size);
      plainRun(size);
    }
  }
  const Result &plain = plainResults[size], &objsys = objsysResults[size];
  state.counters["plain_ms"] = plain.avgSeconds() * 1e3;
  state.counters["objsys_ms"] = objsys.avgSeconds() * 1e3;
  state.counters["time_ratio"] = objsys.avgSeconds() / plain.avgSeconds();
  state.counters["heap_ratio"] = objsys.avgBytes() / plain.avgBytes();
  UnregisterBenchClasses();
}

void registerCases() {
  for (int size : benchsupport::Sizes()) {
    texts(size);
    benchmark::RegisterBenchmark(("BM_CreateAndRead/" + benchsupport::SizeLabel(size)).c_str(),
                                 BM_CreateAndRead, size)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(size >= 1000000 ? 2 : 6);
  }
}

}  // namespace

benchsupport::Benchmark benchsupport::ThisBenchmark() {
  return {
      .prepare = registerCases, .summary = [](const Times&) {
        for (int size : Sizes()) {
          const Result &plain = plainResults[size], &objsys = objsysResults[size];
          if (!plain.runs || !objsys.runs) continue;
          const std::string label = SizeLabel(size);
          std::printf(
              "%s: average CPU time and heap: plain structs %.1f ms %.1f MB, object framework %.1f ms %.1f "
              "MB\n",
              label.c_str(), plain.avgSeconds() * 1e3, plain.avgBytes() / 1e6, objsys.avgSeconds() * 1e3,
              objsys.avgBytes() / 1e6);
          const double time = objsys.avgSeconds() / plain.avgSeconds();
          const double heap = objsys.avgBytes() / plain.avgBytes();
          ReportResult("objsys: create and read " + label + " objects, time",
                       Millis(objsys.avgSeconds() * 1e3), Millis(plain.avgSeconds() * 1e3), time, "<= 1.5x",
                       time <= 1.5);
          char ours[64], floor[64];
          std::snprintf(ours, sizeof ours, "%.1f MB", objsys.avgBytes() / 1e6);
          std::snprintf(floor, sizeof floor, "%.1f MB", plain.avgBytes() / 1e6);
          ReportResult("objsys: create and read " + label + " objects, heap", ours, floor, heap, "<= 1.25x",
                       heap <= 1.25);
          RecordGrowth("objsys: create and read", "memory", size, objsys.avgSeconds() * 1e3,
                       plain.avgSeconds() * 1e3, time, size, objsys.avgBytes());
        }
      }};
}

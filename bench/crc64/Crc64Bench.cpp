// CRC-64 of a 64 MiB buffer: ours against liblzma's lzma_crc64 (the same
// polynomial; ours starts with all ones and leaves out the final inversion,
// so it equals the complement of lzma_crc64 from 0). Target: at least 0.8x
// liblzma's throughput.
#include <benchmark/benchmark.h>
#include <lzma.h>

#include <cstdio>
#include <random>
#include <vector>

#include "bench/common/BenchMain.h"
#include "catalogue/DataStream.h"

namespace {

constexpr size_t kBytes = size_t(64) << 20;

const std::vector<unsigned char>& buffer() {
  static const std::vector<unsigned char> data = [] {
    std::vector<unsigned char> d(kBytes);
    std::mt19937_64 rng(42);
    for (auto& b : d) b = static_cast<unsigned char>(rng());
    return d;
  }();
  return data;
}

void BM_LzmaCrc64(benchmark::State& state) {
  const auto& d = buffer();
  for (auto _ : state) benchmark::DoNotOptimize(lzma_crc64(d.data(), d.size(), 0));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

void BM_CalcCRC64(benchmark::State& state) {
  const auto& d = buffer();
  if (catalogue::CalcCRC64(d.data(), qsizetype(d.size())) != ~lzma_crc64(d.data(), d.size(), 0))
    state.SkipWithError("ours differs from liblzma's");
  for (auto _ : state) benchmark::DoNotOptimize(catalogue::CalcCRC64(d.data(), qsizetype(d.size())));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

BENCHMARK(BM_LzmaCrc64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalcCRC64)->Unit(benchmark::kMillisecond);

}  // namespace

benchsupport::Benchmark benchsupport::ThisBenchmark() {
  // Throughput ratio: liblzma's time over ours.
  return {.summary = [](const Times& t) {
    if (t.count("BM_LzmaCrc64") && t.count("BM_CalcCRC64")) {
      std::printf("CRC-64 throughput, ours / liblzma: %.2fx (target at least 0.8x)\n",
                  t.at("BM_LzmaCrc64") / t.at("BM_CalcCRC64"));
      // The same goal in time: ours at most 1.25 times liblzma's.
      const double ratio = t.at("BM_CalcCRC64") / t.at("BM_LzmaCrc64");
      ReportResult("crc64: CRC-64 of a buffer against liblzma", Millis(t.at("BM_CalcCRC64")),
                   Millis(t.at("BM_LzmaCrc64")), ratio, "<= 1.25x", ratio <= 1.25);
    }
  }};
}

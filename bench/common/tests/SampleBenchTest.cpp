// The one-time making of the benchmarks' sample.
#include <gtest/gtest.h>

#include <stdexcept>

#include "bench/common/SampleBench.h"

namespace {

// A maker that fails leaves the sample unmade: the next call makes it, and
// only once.
TEST(SampleBench, AMakerThatFailsIsRunAgainAndOneThatWorksOnlyOnce) {
  int runs = 0;
  EXPECT_THROW(benchsupport::MakeSampleOnce([&] {
                 ++runs;
                 throw std::runtime_error("made nothing");
               }),
               std::runtime_error);
  benchsupport::MakeSampleOnce([&] { ++runs; });
  benchsupport::MakeSampleOnce([&] { ++runs; });
  EXPECT_EQ(runs, 2);
}

}  // namespace

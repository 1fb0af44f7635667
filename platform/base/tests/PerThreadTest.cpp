// Per-thread objects that go with their owner: what a plug-in unloaded and
// loaded again relies on.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/base/PerThread.h"

namespace {

std::atomic<int> alive{0};

struct Counted {
  Counted() { ++alive; }
  ~Counted() { --alive; }
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;
  int value = 0;
};

TEST(PerThread, EachThreadHasItsOwnObjectGoneWithTheThreadOrTheOwner) {
  {
    veltrano::PerThread<Counted> storage;
    storage.local().value = 1;
    EXPECT_EQ(&storage.local(), &storage.local());
    std::thread([&] {
      EXPECT_EQ(storage.local().value, 0);
      storage.local().value = 2;
      EXPECT_EQ(alive, 2);
    }).join();
    // The thread's object went with the thread.
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(storage.local().value, 1);
  }
  // The calling thread's went with the owner.
  EXPECT_EQ(alive, 0);
}

// A library unloaded and loaded again makes its owner anew: the new one
// starts empty, whatever the last one held for this thread.
TEST(PerThread, ANewOwnerNeverSeesTheObjectsOfAnEarlierOne) {
  for (int load = 1; load <= 50; ++load) {
    auto storage = std::make_unique<veltrano::PerThread<Counted>>();
    EXPECT_EQ(storage->local().value, 0) << load;
    storage->local().value = load;
    storage.reset();
    EXPECT_EQ(alive, 0) << load;
  }
}

// A library unloaded while threads that used it end: the owner goes while
// their thread-end calls run. Each object goes exactly once, none is
// touched after it went (the AddressSanitizer build of this test says so).
TEST(PerThread, AnOwnerGoingWhileItsThreadsEndFreesEachObjectOnce) {
  constexpr int kThreads = 8;
  for (int load = 1; load <= 300; ++load) {
    auto storage = std::make_unique<veltrano::PerThread<Counted>>();
    veltrano::PerThread<Counted>* owner = storage.get();
    std::atomic<int> ready{0};
    std::atomic<bool> end{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
      threads.emplace_back([&] {
        owner->local().value = 1;
        ++ready;
        while (!end) std::this_thread::yield();
      });
    while (ready < kThreads) std::this_thread::yield();
    end = true;       // every thread ends now...
    storage.reset();  // ...while the owner goes
    for (std::thread& t : threads) t.join();
    ASSERT_EQ(alive, 0) << load;
  }
}

}  // namespace

// 100,000 objects of the sample catalogue in memory, every visibility member
// read once (as a tree window does). Then: reading VisibleFlat and VisibleM
// of 1,000 category objects with nothing switched (baseline); assigning the
// user's EnabledPublicCategories and reading the same 1,000; and, for scale,
// assigning it and reading every category object.
#include <benchmark/benchmark.h>

#include "bench/common/BenchMain.h"

#include <QCoreApplication>
#include <cstdio>

#include "data/sample/SampleCatalogue.h"
#include "model/MaterialClasses_classes.h"
#include "model/Visibility.h"

namespace {

constexpr int kObjects = 100000;
constexpr int kRead = 1000;

struct World {
  bo::ObjectSystem system{sample::catalogueModel()};
  std::vector<TCategoryObject*> all;   // every category object
  std::vector<TCategoryObject*> some;  // kRead of them, spread over the catalogue
  TAdmUser* user = nullptr;

  World() {
    sample::buildCatalogue(system, kObjects);
    // A user who neither sees all nor nothing: category 1 enabled, 2 disabled, 3 not his.
    user = system.create<TAdmUser>();
    auto* role = system.create<TAdmRole>();
    user->Get_admRole().Add(role);
    for (int code = 1; code <= 3; ++code) {
      auto* c = system.create<TAdmCategory>();
      c->Set_Code(code);
      c->Set_Enabled(code == 1);
      if (code < 3) role->Get_admCategory().Add(c);
    }
    model::SetCurrentUser(user);
    user->Set_EnabledPublicCategories(true);
    for (auto* o : system.extentObjects(TCategoryObject::staticClassInfo())) {
      auto* co = static_cast<TCategoryObject*>(o);
      all.push_back(co);
      if (all.size() % 7 == 0) {
        QString letters = model::NoCategory();
        letters[all.size() % 3] = QLatin1Char('A');
        co->Set_Category(letters);
      }
    }
    const size_t step = all.size() / kRead;
    for (size_t i = 0; some.size() < size_t(kRead); i += step) some.push_back(all[i]);
    readAll(all);
  }
  static int readAll(const std::vector<TCategoryObject*>& objects) {
    int shown = 0;
    for (auto* o : objects) shown += int(o->Get_VisibleFlat()) + int(o->Get_VisibleM());
    return shown;
  }
  void toggle() { user->Set_EnabledPublicCategories(!user->Get_EnabledPublicCategories()); }
};

World& world() {
  static World w;
  return w;
}

void BM_Read1000Unchanged(benchmark::State& state) {
  World& w = world();
  for (auto _ : state) benchmark::DoNotOptimize(World::readAll(w.some));
  state.SetItemsProcessed(state.iterations() * kRead);
}

// The floor: the same 1,000 objects' visibility derived again without a
// switch (their members marked out of date, then read), the work a switch
// must do at least.
void BM_Derive1000(benchmark::State& state) {
  World& w = world();
  for (auto _ : state) {
    for (auto* o : w.some) {
      o->invalidate(TCategoryObject::kVisibleFlat);
      o->invalidate(TCategoryObject::kVisibleM);
    }
    benchmark::DoNotOptimize(World::readAll(w.some));
  }
  state.SetItemsProcessed(state.iterations() * kRead);
}

void BM_Switch_Read1000(benchmark::State& state) {
  World& w = world();
  for (auto _ : state) {
    w.toggle();
    benchmark::DoNotOptimize(World::readAll(w.some));
  }
  state.SetItemsProcessed(state.iterations() * kRead);
}

void BM_Switch_ReadAll(benchmark::State& state) {
  World& w = world();
  for (auto _ : state) {
    w.toggle();
    benchmark::DoNotOptimize(World::readAll(w.all));
  }
  state.SetItemsProcessed(state.iterations() * int64_t(w.all.size()));
}

BENCHMARK(BM_Read1000Unchanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Derive1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Switch_Read1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Switch_ReadAll)->Unit(benchmark::kMicrosecond);

}  // namespace

benchsupport::Benchmark benchsupport::ThisBenchmark() {
  return {.application = Application::Core,
          .summary =
              [](const Times& t) {
                if (!t.count("BM_Read1000Unchanged") || !t.count("BM_Switch_Read1000") ||
                    !t.count("BM_Switch_ReadAll") || !t.count("BM_Derive1000"))
                  return;
                ReportResult(
                    "visibility: switch the user's categories and read 1,000 of 100k objects against "
                    "deriving the 1,000 again",
                    Micros(t.at("BM_Switch_Read1000")), Micros(t.at("BM_Derive1000")),
                    t.at("BM_Switch_Read1000") / t.at("BM_Derive1000"), "", false);
                std::printf("category objects loaded: %zu, read: %d\n", world().all.size(), kRead);
                std::printf("switch + read 1,000 / read 1,000 unchanged: %.1fx\n",
                            t.at("BM_Switch_Read1000") / t.at("BM_Read1000Unchanged"));
                std::printf("switch + read 1,000 / switch + read all: %.4f (1,000 of %zu objects: %.4f)\n",
                            t.at("BM_Switch_Read1000") / t.at("BM_Switch_ReadAll"), world().all.size(),
                            double(kRead) / double(world().all.size()));
              },
          .cleanup = [] { model::SetCurrentUser(nullptr); }};
}

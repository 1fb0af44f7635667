// The search dialog as a user runs it over the shipped sample grown by a
// generated catalogue of each size of Sizes(): one property condition (the
// generated values of "P1" above a threshold that about one material in
// four hundred passes), "Найти", timed until the dialog shows its results
// (it shows them when the search ends). An absolute goal: the first results
// within a second.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <map>
#include <memory>
#include <string>

#include "bench/common/BenchMain.h"
#include "catalogue/BoldDataModule.h"
#include "catalogue/Install.h"
#include "catalogue/SearchCondition.h"
#include "core/BORegistry.h"
#include "core/Messages.h"
#include "data/sample/SampleCatalogue.h"
#include "main_window/search/SearchDialog.h"
#include "model/Install.h"
#include "model/MaterialClasses_classes.h"
#include "model/testing/CatalogueDb.h"
#include "model/testing/SampleFiles.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/testkit/TempHome.h"
#include "platform/ui/MessageBox.h"

namespace {

// One finished run of a size. The summary needs all three figures: the time for the goal, the rows
// of the result grid to prove that the search found something, and the generated materials for the
// label.
struct Found {
  double ms = 0;
  int results = 0, materials = 0;
};

// Keyed by the size asked for: the case writes its entry and the summary reads it later, in
// ascending order of size. A repeated run of a size replaces its entry.
std::map<int, Found>& found() {
  static std::map<int, Found> f;
  return f;
}

// A missing widget ends the program here with its name, so callers use the pointer without a
// check.
template <class W>
W* child(QWidget* dialog, const char* name) {
  W* w = dialog->findChild<W*>(QString::fromLatin1(name));
  if (!w) qFatal("no %s in the search dialog", name);
  return w;
}

void BM_SearchDialog(benchmark::State& state, int size) {
  testkit::TempHome home;
  uikit::AnsweringUiService boxes;
  const QString file = cattest::placeShippedSample(home);
  if (file.isEmpty()) return state.SkipWithError("no sample catalogue");
  int materials = 0;
  {
    // This scope closes the generator's database before the data module below opens the catalogue;
    // UpdateDatabase must come first, or the generated objects would exist in memory only.
    cattest::CatalogueDb db;
    db.openFile(file);
    materials = sample::buildCatalogue(*db.sys, size).materials;
    db.mapper->UpdateDatabase();
  }
  model::Install();
  catalogue::Install();
  {
    // The data module and each dialog live in this scope, so they are gone before the registry and
    // the deferred messages are cleared at the end.
    catalogue::TBoldDataModule dm;
    if (!catalogue::SystemOpened()) return state.SkipWithError("the catalogue did not open");
    auto* p1 = static_cast<TPropDef*>(
        bo::evaluateQuery(*dm.mapper(), u"PropDef.allInstances->select(code = 'P1')").objects.at(0));
    for (auto _ : state) {
      mainwindow::TfrmSearch dialog;
      dialog.ShowSearch(dm.session(), nullptr);
      auto* by = child<QComboBox>(&dialog, "cbSearchType");
      const int kind = by->findData(catalogue::ckProperty);
      by->setCurrentIndex(kind);
      // Qt sends activated only for a user's choice, not for setCurrentIndex, so the signal is
      // emitted by hand to run what the dialog does on a choice.
      emit by->activated(kind);
      dialog.logic().choosePropDef(p1);
      dialog.refresh();
      // The truncated bound follows the generated count: 4,050 materials give 100 + 4,009, so
      // "4109" is typed.
      child<QLineEdit>(&dialog, "edNumber")->setText(QString::number(100 + int(materials * 0.99)));
      auto* op = child<QComboBox>(&dialog, "cbNumCondition");
      op->setCurrentIndex(2);  // ">"
      emit op->activated(2);
      child<QPushButton>(&dialog, "btnNewCond")->click();
      const double t0 = benchsupport::Now(benchsupport::Clock::Wall);
      dialog.action("ActionSearch")->trigger();
      const double t1 = benchsupport::Now(benchsupport::Clock::Wall);
      // Manual time is given in seconds, while the entry below keeps milliseconds. The rows are
      // counted after the second reading of the clock, outside the measured time.
      state.SetIterationTime(t1 - t0);
      found()[size] = {(t1 - t0) * 1e3, child<QTableView>(&dialog, "grdResult")->model()->rowCount(),
                       materials};
    }
  }
  core::FreeConfigRegistry();
  core::ClearDeferredMessages();
}

void registerCases() {
  for (int size : benchsupport::Sizes())
    benchmark::RegisterBenchmark(("BM_SearchDialog/" + benchsupport::SizeLabel(size)).c_str(),
                                 BM_SearchDialog, size)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
}

}  // namespace

// An empty result misses the goal however fast it came, because a search that finds nothing says
// nothing about speed.
benchsupport::Benchmark benchsupport::ThisBenchmark() {
  return {.application = Application::Widgets, .prepare = registerCases, .summary = [](const Times&) {
            for (const auto& [size, f] : found())
              ReportAbsolute("search dialog (" + SizeLabel(size) + ", " + std::to_string(f.materials) +
                                 " generated materials): a property condition, results shown (" +
                                 std::to_string(f.results) + ")",
                             Millis(f.ms), "<= 1000 ms", f.results > 0 && f.ms <= 1000);
          }};
}

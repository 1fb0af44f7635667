// The typo-sizes panel on a copy of the sample catalogue whose link
// "Сталь 45" / "ГОСТ 2590-2006" has 2,000 instances on 1,000 more
// typo-sizes: a fresh object system each run, the panel given the link
// (all typo-sizes), switched to applicability (the typo-sizes with visible
// instances) and drawn, against reading the link's instances with their
// typo-size values by a bare query. Prints the times and their ratio.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "bench/common/BareSql.h"
#include "bench/common/BenchMain.h"
#include "bench/common/SampleBench.h"
#include "catalogue/BoldDataModule.h"
#include "catalogue/LookUps.h"
#include "core/BORegistry.h"
#include "core/Messages.h"
#include "core/ValueTexts.h"
#include "main_window/panels/TypoSizesPanel.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/objsys/persist/PersistenceMapper.h"

namespace {

// 1,000 typo-sizes with two instances each make the 2,000 instances. The check of the panel and
// the check of the bare query both rest on these numbers.
constexpr int kTypoSizes = 1000;
constexpr int kPerTypoSize = 2;
constexpr int kInstances = kTypoSizes * kPerTypoSize;

// Finds the link from its two ends, the material and the assortment, by the names they have in the
// sample. The pointer is good only for the catalogue open at the call, so each run looks it up
// again.
TSortamentMaterial* findLink() {
  return catalogue::FindSortamentMaterial(
      static_cast<TMaterial*>(
          benchsupport::FirstOf(QStringLiteral("Material.allInstances->select(name='Сталь 45')"))),
      static_cast<TSortament*>(benchsupport::FirstOf(
          QStringLiteral("Sortament.allInstances->select(gost_Sort.name='ГОСТ 2590-2006')"))));
}

// Filled once by prepare() and kept as plain values, so they remain usable after the object system
// they came from is gone.
QString bareSelect;
qint64 linkId = 0;

// Makes the catalogue once: the sample with the link's 2,000 instances.
void prepare() {
  benchsupport::MakeSampleOnce([] {
    auto& system = *catalogue::CatalogueSystem();
    TSortamentMaterial* link = findLink();
    TSortament* sortament = link->Get_sortament();
    for (int i = 0; i < kTypoSizes; ++i) {
      auto* tsv = system.create<TTypoSizeValue>();
      // The two parts run like the digits of i: 0 gives "100x0", 237 gives "123x7" and 999 gives
      // "199x9". So all 1,000 values differ.
      const QString value = QStringLiteral("%1x%2").arg(100 + i / 10).arg(i % 10);
      tsv->Set_ItemValue(value);
      // The key is worked out from the value and must be set with it; the bare query sorts by the
      // key, not by the text of the value.
      tsv->Set_ItemKey(core::MakeTypoSizeKey(value));
      tsv->Set_sortament(sortament);
      for (int k = 0; k < kPerTypoSize; ++k) {
        auto* ex = system.create<TSortamentEx>();
        ex->Set_sortamentMaterial(link);
        ex->Set_typoSizeValue(tsv);
        // The suffix tells apart the two instances of one typo-size: "123x7-0" and "123x7-1".
        ex->Set_Code(QStringLiteral("%1-%2").arg(value).arg(k));
      }
    }
    catalogue::SaveChanges();
    linkId = link->id();
    auto* mapper = catalogue::CatalogueMapper();
    const bo::ClassInfo& ex = *system.model().findClass(u"SortamentEx");
    const bo::ClassInfo& ts = *system.model().findClass(u"TypoSizeValue");
    // Places 1 and 2 take the columns read, 3 and 4 the tables, 5 and 6 the references to
    // typo-size and link, 7 and 8 the sort columns. The order of the arguments has to match these
    // places. The question mark is left for the id of the link.
    bareSelect =
        QStringLiteral(
            "SELECT e.BOLD_ID, e.%1, t.%2 FROM %3 e JOIN %4 t ON t.BOLD_ID = e.%5 WHERE e.%6 = ? "
            "ORDER BY t.%7, e.%8")
            .arg(ex.findMember(u"Code")->column, ts.findMember(u"ItemValue")->column,
                 mapper->tableOf(ex)->table, mapper->tableOf(ts)->table,
                 ex.findMember(u"typoSizeValue")->column, ex.findMember(u"sortamentMaterial")->column,
                 ts.findMember(u"ItemKey")->column, ex.findMember(u"Status")->column);
  });
}

// The panel is made, sized and shown empty before the clock starts, so the time holds only the
// filling, the switch to applicability and the drawing.
void BM_FillAndDrawPanel(benchmark::State& state) {
  prepare();
  for (auto _ : state) {
    state.PauseTiming();
    auto dm = std::make_unique<catalogue::TBoldDataModule>();
    core::ClearDeferredMessages();
    TSortamentMaterial* link = findLink();
    auto panel = std::make_unique<mainwindow::TfrmTypoSizes>(dm->session(), nullptr);
    panel->resize(900, 320);
    panel->show();
    // Handles the events of showing the panel now; left in the queue, they would be handled in the
    // timed part.
    QApplication::processEvents();
    state.ResumeTiming();
    panel->SetSortamentMaterial(link);
    // The panel has already been given the link with all typo-sizes, so this switch makes it work
    // out its list a second time within the same measurement.
    panel->ActionAbility->trigger();
    QApplication::processEvents();
    QPixmap picture = panel->grab();
    state.PauseTiming();
    const size_t shown = panel->TypoSizes().size();
    // 1,006 are expected: the 1,000 made by prepare() and 6 more. The 6 is tied to the sample's
    // data and has to follow if the typo-sizes of this link change there.
    if (shown != size_t(kTypoSizes) + 6) qFatal("listed %zu typo-sizes", shown);
    benchmark::DoNotOptimize(picture);
    // The panel was given the session of the data module and a link from its object system, so it
    // goes first.
    panel.reset();
    dm.reset();
    state.ResumeTiming();
  }
}

// The floor opens its own connection each time, as the panel's fresh
// session does.
void BM_ReadRowsBareSql(benchmark::State& state) {
  prepare();
  for (auto _ : state) {
    const int n =
        benchsupport::ReadRowsOnFreshConnection(benchsupport::SampleFile(), bareSelect, {linkId}, {2});
    // A lower bound, because the query returns all instances of the link, not just the 2,000 added
    // by prepare().
    if (n < kInstances) qFatal("read %d rows", n);
  }
}

BENCHMARK(BM_ReadRowsBareSql)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FillAndDrawPanel)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

// The names given to TimeOf must match those of the registered functions. Both times are in
// milliseconds, so a panel at 150 ms against 5 ms of bare SQL gives a ratio of 30 and meets the
// 200 ms goal, which is set on the panel's time alone.
benchsupport::Benchmark benchsupport::ThisBenchmark() {
  return {.application = Application::Widgets, .summary = [](const Times& t) {
            const double panel = TimeOf(t, "BM_FillAndDrawPanel"), bare = TimeOf(t, "BM_ReadRowsBareSql");
            if (panel > 0 && bare > 0)
              ReportResult(
                  "typosizes: fill and draw the panel of a link with 2,000 instances against bare SQL",
                  Millis(panel), Millis(bare), panel / bare, "< 200 ms", panel < 200);
          }};
}

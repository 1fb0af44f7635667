// The category manager on a copy of the sample catalogue whose category
// "Крупная" holds 10,000 sortament instances of the link "Сталь 45" /
// "ГОСТ 2590-2006": a fresh object system each run, the manager shown with
// "Показать объекты" on, the category's node expanded and drawn, against
// reading the category's objects with their codes by a bare query. Prints
// the times and their ratio.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QTreeView>

#include "admin_windows/CategoryAllDialog.h"
#include "bench/common/BareSql.h"
#include "bench/common/BenchMain.h"
#include "bench/common/SampleBench.h"
#include "catalogue/BoldDataModule.h"
#include "catalogue/Categories.h"
#include "catalogue/LookUps.h"
#include "catalogue/UndoManager.h"
#include "core/BORegistry.h"
#include "core/Messages.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/objsys/persist/PersistenceMapper.h"

namespace {

constexpr int kObjects = 10000;
const QString kCategory = QStringLiteral("Крупная");

// prepare() sets this and categoryId; the bare benchmark uses them as its query and the value
// bound to it.
QString bareSelect;
qint64 categoryId = 0;

// Makes the catalogue once: the sample with a category of 10,000 instances.
void prepare() {
  benchsupport::MakeSampleOnce([] {
    auto& system = *catalogue::CatalogueSystem();
    // The link is looked up by the names of its material and sortament, so the sample must contain
    // both.
    auto* link = catalogue::FindSortamentMaterial(
        static_cast<TMaterial*>(
            benchsupport::FirstOf(QStringLiteral("Material.allInstances->select(name='Сталь 45')"))),
        static_cast<TSortament*>(benchsupport::FirstOf(
            QStringLiteral("Sortament.allInstances->select(gost_Sort.name='ГОСТ 2590-2006')"))));
    TAdmCategory* category = benchsupport::MakeCategory(system, kCategory);
    for (int i = 0; i < kObjects; ++i) {
      auto* ex = system.create<TSortamentEx>();
      ex->Set_sortamentMaterial(link);
      // Padding to five digits makes text order equal to number order: 42 becomes "К-00042" and
      // the last one is "К-09999".
      ex->Set_Code(QStringLiteral("К-%1").arg(i, 5, 10, QLatin1Char('0')));
      catalogue::LinkCategory(ex, category, QLatin1Char('A'));
    }
    catalogue::SaveChanges();
    // This id is what the query's one placeholder receives, selecting the link rows of the
    // category.
    categoryId = category->id();
    auto* mapper = catalogue::CatalogueMapper();
    const bo::ClassInfo& ex = *system.model().findClass(u"SortamentEx");
    const bo::ClassInfo& links = *system.model().findClass(u"Categories");
    // Table and column names come from the model and the mapper, so the query follows the mapping
    // instead of repeating it. The link table leads from the category to its objects; the result
    // columns are the id (0), the code (1) and the category text (2), sorted by code.
    bareSelect = QStringLiteral(
                     "SELECT e.BOLD_ID, e.%1, e.%2 FROM %3 l JOIN %4 e ON e.BOLD_ID = l.%5 WHERE l.%6 = ? "
                     "ORDER BY e.%1")
                     .arg(ex.findMember(u"Code")->column, ex.findMember(u"Category")->column,
                          mapper->tableOf(links)->table, mapper->tableOf(ex)->table,
                          links.findMember(u"cObject")->column, links.findMember(u"categoryObject")->column);
  });
}

// indexBelow walks the rows the view shows, so everything is expanded first; a node under a closed
// parent would be passed over. The first row with the category's name is returned, and a missing
// one ends the program.
QModelIndex categoryNode(QTreeView* tree) {
  tree->expandAll();
  for (QModelIndex i = tree->model()->index(0, 0); i.isValid(); i = tree->indexBelow(i))
    if (i.data().toString() == kCategory) return i;
  qFatal("no category node");
}

void BM_ExpandCategory(benchmark::State& state) {
  prepare();
  for (auto _ : state) {
    // Building the session and the window and finding the node are left out of the time.
    state.PauseTiming();
    // A new module for each iteration, so objects loaded by an earlier one cannot shorten the
    // next.
    auto dm = std::make_unique<catalogue::TBoldDataModule>();
    core::ClearDeferredMessages();
    auto form = std::make_unique<admin::TfrmCategoryAll>(dm->session());
    form->resize(560, 520);
    form->show();
    form->action("ActionShowObjects")->setChecked(true);
    // Lets the window finish its first showing before the clock starts.
    QApplication::processEvents();
    const QModelIndex node = categoryNode(form->tree());
    state.ResumeTiming();
    form->tree()->expand(node);
    QAbstractItemModel* model = form->tree()->model();
    // Asks for the children explicitly, so a model that lists them on demand does that work within
    // the timed part.
    if (model->canFetchMore(node)) model->fetchMore(node);
    const int rows = model->rowCount(node);
    QApplication::processEvents();
    // grab() renders the window into a picture, which puts the drawing into the time even on the
    // offscreen platform.
    QPixmap picture = form->grab();
    state.PauseTiming();
    // Checked while the clock stands: a run that listed too few rows would look fast and mean
    // nothing.
    if (rows != kObjects) qFatal("listed %d objects", rows);
    benchmark::DoNotOptimize(picture);
    form->reject();
    // The window works on the module's session, so it has to go before the module does.
    form.reset();
    dm.reset();
    // The next iteration begins by pausing, and the library expects a running timer for that.
    state.ResumeTiming();
  }
}

// The floor opens its own connection each time, as the manager's fresh
// session does.
void BM_ReadRowsBareSql(benchmark::State& state) {
  prepare();
  for (auto _ : state) {
    // Column 1 is the code; the id and the category text are selected but not turned into text.
    const int n =
        benchsupport::ReadRowsOnFreshConnection(benchsupport::SampleFile(), bareSelect, {categoryId}, {1});
    if (n < kObjects) qFatal("read %d rows", n);
  }
}

// The iteration suffix this adds to the name does not matter here, as the summary finds its times
// by prefix.
BENCHMARK(BM_ReadRowsBareSql)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ExpandCategory)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

benchsupport::Benchmark benchsupport::ThisBenchmark() {
  return {.application = Application::Widgets, .summary = [](const Times& t) {
            const double expand = TimeOf(t, "BM_ExpandCategory"), bare = TimeOf(t, "BM_ReadRowsBareSql");
            // TimeOf gives 0 for a benchmark that did not run; the test then drops the line and
            // avoids dividing by zero.
            if (expand > 0 && bare > 0)
              ReportResult("categoryall: expand a category of 10,000 objects in the manager against bare SQL",
                           Millis(expand), Millis(bare), expand / bare, "< 500 ms", expand < 500);
          }};
}

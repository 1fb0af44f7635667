// "Экземпляры сортаментов" on a copy of the sample catalogue whose link
// "Сталь 45" / "ГОСТ 2590-2006" has 5,000 more instances, every other one
// holding the category "Крупная": a fresh object system each run, the
// window opened on the sortament until its first rows are drawn and its
// count shown, and, with the category selected, "Показать только
// назначенные" re-listing; each against reading the same rows (instances
// of the sortament by name; those holding the category) by a bare query.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTreeView>

#include "bench/common/BareSql.h"
#include "bench/common/BenchMain.h"
#include "bench/common/SampleBench.h"
#include "catalogue/BoldDataModule.h"
#include "catalogue/Categories.h"
#include "catalogue/LookUps.h"
#include "catalogue/UndoManager.h"
#include "core/BORegistry.h"
#include "core/Messages.h"
#include "core/ValueTexts.h"
#include "editors/sortamentexall/SortamentExAllDialog.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/ui/Commands.h"

namespace {

// Must stay even: every other instance gets the category, and the check expects exactly half. With
// 5,001 there would be 2,501 holders against an expected 2,500. The report texts also spell out
// 5,000 and 2,500.
constexpr int kInstances = 5000;
const QString kCategory = QStringLiteral("Крупная");

TSortament* findSortament() {
  return static_cast<TSortament*>(benchsupport::FirstOf(
      QStringLiteral("Sortament.allInstances->select(gost_Sort.name='ГОСТ 2590-2006')")));
}

// Filled once by prepare() and then only read. The ids are the values bound to the two queries.
QString bareAll, bareAssigned;
qint64 sortamentId = 0, categoryId = 0;

void makeInstances(bo::ObjectSystem& system, TSortamentMaterial* link, TAdmCategory* category) {
  const std::vector<TSortamentEx*> made = benchsupport::MakeInstances(system, link, kInstances);
  for (int i = 0; i < kInstances; ++i) {
    TSortamentEx* ex = made[size_t(i)];
    ex->Set_Name(QStringLiteral("Круг %1 ГОСТ 2590-2006").arg(ex->Get_typoSizeValue()->Get_ItemValue()));
    // The number is padded to five digits, so instance 42 gets "К-00042".
    ex->Set_Code(QStringLiteral("К-%1").arg(i, 5, 10, QLatin1Char('0')));
    // Even indexes get the category, starting with 0, which makes 2,500 of the 5,000.
    if (i % 2 == 0) catalogue::LinkCategory(ex, category, QLatin1Char('A'));
  }
}

// Table and column names come from the model and the mapper, so the bare queries follow the schema
// instead of repeating its names.
void makeQueries(bo::ObjectSystem& system) {
  auto* mapper = catalogue::CatalogueMapper();
  const bo::ClassInfo& ex = *system.model().findClass(u"SortamentEx");
  const bo::ClassInfo& sm = *system.model().findClass(u"SortamentMaterial");
  const bo::ClassInfo& links = *system.model().findClass(u"Categories");
  const QString name = ex.findMember(u"Name")->column, code = ex.findMember(u"Code")->column;
  // An instance reaches its sortament only through its link row here, so both queries join that
  // row and filter on the link's sortament column.
  const QString from = QStringLiteral("FROM %1 e JOIN %2 l ON l.BOLD_ID = e.%3")
                           .arg(mapper->tableOf(ex)->table, mapper->tableOf(sm)->table,
                                ex.findMember(u"sortamentMaterial")->column);
  // The id, name and code must stay in this order, because readBare() picks columns by position.
  bareAll = QStringLiteral("SELECT e.BOLD_ID, e.%1, e.%2 %3 WHERE l.%4 = ? ORDER BY e.%1")
                .arg(name, code, from, sm.findMember(u"sortament")->column);
  // The join yields a row for each category link, and the filter on one category brings that down
  // to a row per holder. The sortament's id is bound first, then the category's.
  bareAssigned =
      QStringLiteral(
          "SELECT e.BOLD_ID, e.%1, e.%2 %3 JOIN %4 c ON c.%5 = e.BOLD_ID WHERE l.%6 = ? "
          "AND c.%7 = ? ORDER BY e.%1")
          .arg(name, code, from, mapper->tableOf(links)->table, links.findMember(u"cObject")->column,
               sm.findMember(u"sortament")->column, links.findMember(u"categoryObject")->column);
}

// Makes the catalogue once: the sample with the link's 5,000 more instances.
void prepare() {
  benchsupport::MakeSampleOnce([] {
    auto& system = *catalogue::CatalogueSystem();
    TSortament* sortament = findSortament();
    auto* link = catalogue::FindSortamentMaterial(
        static_cast<TMaterial*>(
            benchsupport::FirstOf(QStringLiteral("Material.allInstances->select(name='Сталь 45')"))),
        sortament);
    TAdmCategory* category = benchsupport::MakeCategory(system, kCategory);
    makeInstances(system, link, category);
    // Saved before the ids are kept, because the bare queries read the file over a connection of
    // their own and see only committed rows.
    catalogue::SaveChanges();
    sortamentId = sortament->id();
    categoryId = category->id();
    makeQueries(system);
  });
}

// The window on the sortament of a fresh session, shown.
struct Shown {
  // Declared before the form so that it is destroyed after it: members go in reverse order, and
  // the window must not outlive the session it shows.
  std::unique_ptr<catalogue::TBoldDataModule> dm;
  std::unique_ptr<editors::TfrmSortamentExAll> form;
};

// Called with the clock stopped, so building the session and the form is not timed. The fixed size
// keeps the visible area the same from run to run.
Shown openWindow() {
  Shown s;
  s.dm = std::make_unique<catalogue::TBoldDataModule>();
  core::ClearDeferredMessages();
  s.form = std::make_unique<editors::TfrmSortamentExAll>();
  s.form->resize(700, 500);
  return s;
}

void show(Shown& s) {
  // The sortament is looked up anew each time, since an object belongs to the session it was read
  // in.
  s.form->Open(s.dm->session(), findSortament());
  s.form->show();
  // Runs the events that opening and showing have queued, so that their work falls within the
  // caller's measurement.
  QApplication::processEvents();
}

// The form goes first and the data module last, as the window still refers to the session.
void close(Shown& s) {
  s.form->Release();
  s.form.reset();
  s.dm.reset();
}

void BM_ShowFirstRowsAndCount(benchmark::State& state) {
  prepare();
  for (auto _ : state) {
    state.PauseTiming();
    Shown s = openWindow();
    state.ResumeTiming();
    show(s);
    // Renders the window at once, so drawing the first rows is part of the time.
    QPixmap picture = s.form->grab();
    const int count = s.form->countField()->text().toInt();
    state.PauseTiming();
    // At least, not exactly: the sample's own instances of the sortament are listed besides the
    // added ones.
    if (count < kInstances) qFatal("listed %d instances", count);
    benchmark::DoNotOptimize(picture);
    close(s);
    state.ResumeTiming();
  }
}

// The category tree's node of the category, selected as a click does.
void selectCategory(editors::TfrmSortamentExAll& form) {
  form.action("ActionCategory")->trigger();
  QTreeView* tree = form.categoryTree();
  // indexBelow() steps through visible rows only, so a node under a collapsed parent would never
  // be reached.
  tree->expandAll();
  for (QModelIndex i = tree->model()->index(0, 0); i.isValid(); i = tree->indexBelow(i))
    if (i.data().toString() == kCategory) return tree->setCurrentIndex(i);
  qFatal("no category node");
}

void BM_OnlyAssignedRelists(benchmark::State& state) {
  prepare();
  for (auto _ : state) {
    state.PauseTiming();
    Shown s = openWindow();
    show(s);
    selectCategory(*s.form);
    // Lets the work queued by selecting the category finish before the clock starts, so that only
    // the re-listing is measured.
    QApplication::processEvents();
    state.ResumeTiming();
    s.form->action("ActionOnlyAssigned")->trigger();
    QApplication::processEvents();
    QPixmap picture = s.form->grab();
    const int count = s.form->countField()->text().toInt();
    state.PauseTiming();
    // Exact here, because the category is made by prepare() and given only to the even-numbered
    // instances.
    if (count != kInstances / 2) qFatal("listed %d instances holding the category", count);
    benchmark::DoNotOptimize(picture);
    close(s);
    state.ResumeTiming();
  }
}

// The floor opens its own connection each time, as the window's fresh
// session does, and reads the rows the window lists.
int readBare(const QString& sql, const QVariantList& values) {
  // In both queries columns 1 and 2 are the name and the code, after the id at 0.
  return benchsupport::ReadRowsOnFreshConnection(benchsupport::SampleFile(), sql, values, {1, 2});
}

// Nothing is paused, so opening the connection counts in every iteration.
void BM_ReadAllBareSql(benchmark::State& state) {
  prepare();
  for (auto _ : state)
    if (readBare(bareAll, {sortamentId}) < kInstances) qFatal("read too few rows");
}

void BM_ReadAssignedBareSql(benchmark::State& state) {
  prepare();
  for (auto _ : state)
    if (readBare(bareAssigned, {sortamentId, categoryId}) != kInstances / 2) qFatal("read too few rows");
}

// Each bare read is registered next to the window benchmark it is compared with.
BENCHMARK(BM_ReadAllBareSql)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ShowFirstRowsAndCount)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadAssignedBareSql)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_OnlyAssignedRelists)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

benchsupport::Benchmark benchsupport::ThisBenchmark() {
  return {.application = Application::Widgets, .summary = [](const Times& t) {
            const double shown = TimeOf(t, "BM_ShowFirstRowsAndCount"), all = TimeOf(t, "BM_ReadAllBareSql");
            // Each pair is reported on its own, so a run limited to one pair still gives its
            // result. The verdict rests on the window's time alone: 120 ms against 20 ms passes in
            // spite of a ratio of 6, while 310 ms fails whatever the bare read took.
            if (shown > 0 && all > 0)
              ReportResult(
                  "sortamentexall: first rows and count of a sortament with 5,000 instances against bare SQL",
                  Millis(shown), Millis(all), shown / all, "< 300 ms", shown < 300);
            const double relisted = TimeOf(t, "BM_OnlyAssignedRelists"),
                         assigned = TimeOf(t, "BM_ReadAssignedBareSql");
            if (relisted > 0 && assigned > 0)
              ReportResult(
                  "sortamentexall: \"Показать только назначенные\" re-lists 2,500 of 5,000 against bare SQL",
                  Millis(relisted), Millis(assigned), relisted / assigned, "< 300 ms", relisted < 300);
          }};
}

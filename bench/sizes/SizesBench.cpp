// "Новый определяемый размер..." of the size panel on a copy of the sample
// catalogue where "Лист горячекатаный" has 2,000 typo-sizes: the definition
// and its 2,000 values made in one in-memory transaction and saved, its
// editor answered at once; against inserting the same rows (the root rows,
// the definition and its values) with bare SQL in one transaction. The
// typo-sizes are in memory before each run, as the panel has listed them.
// Prints the times and their ratio.
#include <benchmark/benchmark.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>

#include "bench/common/BenchMain.h"
#include "catalogue/BoldDataModule.h"
#include "catalogue/UndoManager.h"
#include "catalogue/testing/OpenCatalogue.h"
#include "core/BORegistry.h"
#include "core/Messages.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/testkit/TempHome.h"
#include "platform/ui/Commands.h"
#include "platform/ui/WindowOpener.h"
#include "sortament_editor/SortamentTSVLogic.h"
#include "window_entries/PropertiesEntries.h"

namespace {

// The report text below spells out "2,000" by hand, so it must change together with this number.
constexpr int kTypoSizes = 2000;

// The folder is made at the first call and stays until the program ends, so both benchmarks work
// on the one catalogue file that prepare() fills.
const testkit::TempHome& home() {
  static const testkit::TempHome dir;
  return dir;
}

// A query answers with a list or a single object, and the single one is taken when the list is
// empty. The callers use the result unchecked, so the sample must hold a sortament under this
// standard.
TSortament* findSortament() {
  const auto e =
      bo::evaluateQuery(*catalogue::CatalogueMapper(),
                        QStringLiteral("Sortament.allInstances->select(gost_Sort.name='ГОСТ 19903-2015')"));
  return static_cast<TSortament*>(e.objects.empty() ? e.object : e.objects.front());
}

// Plain numbers, because the objects of prepare() do not outlive its session, while the bare
// inserts need their ids and class types.
qint64 sortamentId = 0;
QList<qint64> typoSizeIds;
int definitionType = 0, valueType = 0;

// Makes the catalogue once: the sheet sortament with 2,000 typo-sizes (each
// with its value of "Толщина").
void prepare() {
  static bool done = false;
  if (done) return;
  done = true;
  const cattest::OpenCatalogue catalogue(home());
  if (!catalogue.opened()) qFatal("the catalogue did not open");
  auto& system = *catalogue::CatalogueSystem();
  TSortament* sheet = findSortament();
  TDefinedSizeDefList definitions = sheet->Get_definedSizeDef();
  // Tops up from what the sample already has: with 5 typo-sizes, i runs from 5 to 1999 and adds
  // 1,995 with the values 105 to 2099.
  for (int i = sheet->Get_typoSizeValue().Count(); i < kTypoSizes; ++i) {
    auto* size = system.create<TTypoSizeValue>();
    size->Set_ItemValue(QStringLiteral("%1").arg(100 + i));
    size->Set_sortament(sheet);
    TDefinedSizeDefList linked = size->Get_definedSizeDef();
    for (int d = 0; d < definitions.Count(); ++d) linked.Add(definitions.GetItem(d));
  }
  catalogue::SaveChanges();
  sortamentId = sheet->id();
  for (bo::BusinessObject* o : sheet->Get_typoSizeValue()) typoSizeIds << o->id();
  if (typoSizeIds.size() != kTypoSizes) qFatal("%d typo-sizes", int(typoSizeIds.size()));
  definitionType = system.model().findClass(u"DefinedSizeDef")->typeNumber;
  valueType = system.model().findClass(u"DefinedSizeValue")->typeNumber;
  core::FreeConfigRegistry();
}

// Only AddDefinedSize() is timed. Each run gets its own data module and removes what it made, so
// the next one meets the same catalogue.
void BM_NewDefinedSize(benchmark::State& state) {
  prepare();
  uikit::SetEditingMode(true);
  // The definition's editor closes with OK at once.
  uikit::ScopedWindowEntry editor(properties::kEditPropDef, [](int, bo::BusinessObject*) {});
  for (auto _ : state) {
    state.PauseTiming();
    auto dm = std::make_unique<catalogue::TBoldDataModule>();
    core::ClearDeferredMessages();
    TSortament* sheet = findSortament();
    // Checked while the clock is stopped, so reading the list here is not charged to the command.
    if (sheet->Get_typoSizeValue().Count() != kTypoSizes) qFatal("typo-sizes missing");
    editors::SortamentTSVLogic logic(1, sheet);
    logic.setFocusGrid(editors::SortamentTSVLogic::Grid::Definitions);
    state.ResumeTiming();
    TDefinedSizeDef* made = logic.AddDefinedSize();
    state.PauseTiming();
    // A definition that lacks values or was left unsaved stops the program, so an incomplete run
    // cannot pass for a fast one.
    if (!made || made->Get_typoSizeValue().Count() != kTypoSizes || made->isNew()) qFatal("not made");
    made->Delete();
    catalogue::SaveChanges();
    dm.reset();
    state.ResumeTiming();
  }
}

// A failed statement ends the program, so no time is reported for rows that did not go in.
void exec(QSqlQuery& q) {
  if (!q.exec()) qFatal("%s", qPrintable(q.lastError().text()));
}

// One run makes 4,002 inserts: 2,001 root rows, one definition and 2,000 values. Preparing the
// statements and the commit are timed; connecting and cleaning up are not.
void BM_InsertRowsBareSql(benchmark::State& state) {
  prepare();
  QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
  d.setDatabaseName(home().dataFolder() + "/MaterialsAccess.sqlite");
  if (!d.open()) qFatal("cannot open %s", qPrintable(d.lastError().text()));
  qint64 next = 0;
  {
    // The block ends this query before the loop, so no read stays open on the connection during
    // the transactions.
    QSqlQuery q(d);
    q.exec(QStringLiteral("SELECT MAX(BOLD_ID) FROM BOLD_OBJECT"));
    q.next();
    // Starts clear of the existing ids, which lets the clean-up delete by range. With a highest id
    // of 50,000 the first run takes 51,000 to 53,000 and the next begins at 53,001.
    next = q.value(0).toLongLong() + 1000;
  }
  const QString name = QStringLiteral("<Новый определяемый размер>");
  for (auto _ : state) {
    const qint64 first = next;
    // Without the transaction SQLite would commit each insert on its own, and the comparison would
    // measure thousands of commits instead of one.
    d.transaction();
    QSqlQuery root(d), def(d), value(d);
    root.prepare(QStringLiteral("INSERT INTO BOLD_OBJECT (BOLD_ID, BOLD_TYPE) VALUES (?, ?)"));
    def.prepare(
        QStringLiteral("INSERT INTO DEFINEDSIZEDEF (BOLD_ID, BOLD_TYPE, STATUS, OBJECTID, NAME, CODE, "
                       "PROPTYPE, SORTAMENT) VALUES (?, ?, 0, ?, ?, ?, 0, ?)"));
    value.prepare(
        QStringLiteral("INSERT INTO DEFINEDSIZEVALUE (BOLD_ID, BOLD_TYPE, BU_MAX, BU_MIN, BU_ORIGIN, "
                       "FORMATTYPE, TYPOSIZEVALUE, DEFINEDSIZEDEF) VALUES (?, ?, 0, 0, 0, 0, ?, ?)"));
    const qint64 defId = next++;
    root.addBindValue(defId);
    root.addBindValue(definitionType);
    exec(root);
    // Values bind by position, so this order must follow the question marks above. The name goes
    // in twice, as NAME and as CODE; STATUS and PROPTYPE are zeros in the text.
    for (const QVariant& v :
         {QVariant(defId), QVariant(definitionType), QVariant(QStringLiteral("ID%1").arg(defId)),
          QVariant(name), QVariant(name), QVariant(sortamentId)})
      def.addBindValue(v);
    exec(def);
    for (qint64 size : typoSizeIds) {
      const qint64 id = next++;
      root.addBindValue(id);
      root.addBindValue(valueType);
      exec(root);
      value.addBindValue(id);
      value.addBindValue(valueType);
      value.addBindValue(size);
      value.addBindValue(defId);
      exec(value);
    }
    if (!d.commit()) qFatal("%s", qPrintable(d.lastError().text()));
    state.PauseTiming();
    QSqlQuery clean(d);
    for (const char* table : {"BOLD_OBJECT", "DEFINEDSIZEDEF", "DEFINEDSIZEVALUE"}) {
      // A table name cannot be a bound value, so it is put into the text. Everything from the
      // run's first id up goes, which leaves the rows of the catalogue alone.
      clean.prepare(QStringLiteral("DELETE FROM %1 WHERE BOLD_ID >= ?").arg(QLatin1String(table)));
      clean.addBindValue(first);
      exec(clean);
    }
    state.ResumeTiming();
  }
}

// The iteration counts are fixed, so the library does not choose its own. Whichever benchmark runs
// first pays for prepare(), before its timed loop.
BENCHMARK(BM_InsertRowsBareSql)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_NewDefinedSize)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

benchsupport::Benchmark benchsupport::ThisBenchmark() {
  return {
      .application = Application::Widgets, .summary = [](const Times& t) {
        const double ours = TimeOf(t, "BM_NewDefinedSize"), bare = TimeOf(t, "BM_InsertRowsBareSql");
        // Both times are needed, which also keeps the ratio from dividing by zero. For example, 30
        // ms against 12 ms gives 2.5 and meets the limit of 3.
        if (ours > 0 && bare > 0) {
          std::printf(
              "new defined size on %d typo-sizes, committed: %.1f ms, bare SQL inserts %.1f ms, ratio %.2f\n",
              kTypoSizes, ours, bare, ours / bare);
          ReportResult("new defined size, 2,000 typo-sizes", Millis(ours), Millis(bare), ours / bare, "<= 3x",
                       ours / bare <= 3.0);
        }
      }};
}

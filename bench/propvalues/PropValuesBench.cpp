// The values window of one definition on a copy of the sample catalogue
// where "Твёрдость по Бринеллю" has 20,000 values, one on each of 20,000
// materials: a fresh object system each run, the window made, shown and
// drawn with its first rows, against reading the same rows (owner's name
// and the value's numbers, by the owner's name) with a bare query. Prints
// the times and their ratio.
#include <benchmark/benchmark.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <cstdio>

#include "bench/common/BenchMain.h"
#include "bench/common/SampleBench.h"
#include "catalogue/BoldDataModule.h"
#include "catalogue/PropertyValues.h"
#include "catalogue/UndoManager.h"
#include "core/BORegistry.h"
#include "core/Messages.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "properties/values/ValuesWindow.h"

namespace {

constexpr int kValues = 20000;

// The query answer may carry one object directly or a list, so an empty list falls back to the
// single object and otherwise the first match is taken. The lookup goes through the current
// catalogue mapper, so the pointer has to be fetched again for each new data module.
TPropDef* findDefinition() {
  const auto e = bo::evaluateQuery(*catalogue::CatalogueMapper(),
                                   QStringLiteral("PropDef.allInstances->select(code='HB')"));
  return static_cast<TPropDef*>(e.objects.empty() ? e.object : e.objects.front());
}

// Filled once inside prepare() together with definitionId, and read later by the bare query, which
// needs only this text and the id, not a live object.
QString bareSelect;
qint64 definitionId = 0;

// Makes the catalogue once: 20,000 materials in one group, each with a
// hardness value.
void prepare() {
  benchsupport::MakeSampleOnce([] {
    auto& system = *catalogue::CatalogueSystem();
    TPropDef* hardness = findDefinition();
    auto* group = system.create<TMaterialGroup>();
    group->Set_Name(QStringLiteral("Стали для испытаний"));
    catalogue::TPropValueRec rec;
    rec.ValueKind = 1;
    rec.Factor = 1.0;
    for (int i = 0; i < kValues; ++i) {
      auto* m = system.create<TMaterial>();
      // Padding to five digits makes text order equal to numeric order: 7 becomes 00007, and the
      // last index, 19999, still fits.
      m->Set_Name(QStringLiteral("Сталь %1").arg(i, 5, 10, QLatin1Char('0')));
      m->Set_partOf(group);
      // Nominals cycle through 100 to 399: index 299 gives 399 and index 300 starts again at 100,
      // so many materials share a value.
      rec.Nominal = 100 + i % 300;
      catalogue::SetPropertyValue(m, hardness, QString(), rec);
    }
    // The rows must be in the database before either benchmark runs, since both read them back
    // from there rather than from this object system.
    catalogue::SaveChanges();
    definitionId = hardness->id();
    auto* mapper = catalogue::CatalogueMapper();
    const bo::ClassInfo& value = *system.model().findClass(u"PropValue");
    const bo::ClassInfo& link = *system.model().findClass(u"Properties");
    const bo::ClassInfo& material = *system.model().findClass(u"Material");
    // Table and column names come from the model and mapper, so the query follows the mapping.
    // Each value row leads to its link row, which leads to the owning material and is filtered by
    // the bound definition id.
    bareSelect = QStringLiteral(
                     "SELECT m.%1, v.%2, v.%3, v.%4 FROM %5 v JOIN %6 p ON p.BOLD_ID = v.%7 "
                     "JOIN %8 m ON m.BOLD_ID = p.%9 WHERE p.%10 = ? ORDER BY m.%1")
                     .arg(material.findMember(u"Name")->column, value.findMember(u"BU_Origin")->column,
                          value.findMember(u"FormatType")->column, value.findMember(u"context")->column,
                          mapper->tableOf(value)->table, mapper->tableOf(link)->table,
                          value.findMember(u"properties")->column, mapper->tableOf(material)->table,
                          link.findMember(u"propHavingObject")->column, link.findMember(u"propDef")->column);
  });
}

void BM_ShowValuesWindow(benchmark::State& state) {
  prepare();
  for (auto _ : state) {
    state.PauseTiming();
    // A new module for each run keeps objects loaded by the previous run from shortening this one.
    // Creating it and finding the definition stay outside the timing.
    auto dm = std::make_unique<catalogue::TBoldDataModule>();
    core::ClearDeferredMessages();
    TPropDef* hardness = findDefinition();
    state.ResumeTiming();
    auto window = std::make_unique<properties::TfrmPropDefProperties>(false, hardness, false);
    window->resize(800, 500);
    window->show();
    // Showing only queues much of the work; handling the pending events and then grabbing the
    // window brings layout and painting into the measured time.
    QApplication::processEvents();
    QPixmap picture = window->grab();
    state.PauseTiming();
    const int rows = window->grid()->model()->rowCount();
    // A window that listed too few rows would give a meaninglessly good time, so the run aborts
    // instead.
    if (rows < kValues) qFatal("listed %d values", rows);
    benchmark::DoNotOptimize(picture);
    // The window goes before the module whose objects it displays, and neither teardown is timed.
    window.reset();
    dm.reset();
    state.ResumeTiming();
  }
}

void BM_ReadRowsBareSql(benchmark::State& state) {
  prepare();
  // The connection has its own name, which keeps it apart from Qt's default one. It is opened
  // once, outside the loop, while preparing the statement is part of every timed pass.
  QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
  d.setDatabaseName(benchsupport::SampleFile());
  if (!d.open()) qFatal("cannot open %s", qPrintable(d.lastError().text()));
  for (auto _ : state) {
    QSqlQuery q(d);
    if (!q.prepare(bareSelect)) qFatal("%s", qPrintable(q.lastError().text()));
    q.addBindValue(definitionId);
    if (!q.exec()) qFatal("%s", qPrintable(q.lastError().text()));
    int n = 0;
    double sum = 0;
    QString last;
    while (q.next()) {
      last = q.value(0).toString();
      sum += q.value(1).toDouble();
      ++n;
    }
    benchmark::DoNotOptimize(last);
    benchmark::DoNotOptimize(sum);
    if (n < kValues) qFatal("read %d rows", n);
  }
}

BENCHMARK(BM_ReadRowsBareSql)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ShowValuesWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

benchsupport::Benchmark benchsupport::ThisBenchmark() {
  return {
      .application = Application::Widgets, .summary = [](const Times& t) {
        const double window = TimeOf(t, "BM_ShowValuesWindow"), bare = TimeOf(t, "BM_ReadRowsBareSql");
        // Both times must be positive, which also keeps the ratio from dividing by zero. With 300
        // ms against 20 ms the ratio is 15.0, yet the verdict rests on the window's 500 ms limit
        // alone.
        if (window > 0 && bare > 0) {
          std::printf(
              "values window of a definition with %d values: first rows shown in %.1f ms (target < 500 ms), "
              "bare SQL %.2f ms, ratio %.1f\n",
              kValues, window, bare, window / bare);
          ReportResult("values window, 20,000 values", Millis(window), Millis(bare), window / bare,
                       "< 500 ms", window < 500);
        }
      }};
}

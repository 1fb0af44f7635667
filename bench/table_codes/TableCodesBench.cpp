// The table codes window on a copy of the sample catalogue with a table of
// 10,000 codes (2,000 materials x 5 attribute values, spread over 4
// sections and codes without section): a fresh object system each run, the
// window made and shown until its first rows are drawn, against reading the
// same rows in the same order with a bare query; and one duplicate check of
// a typed code. Prints the times and their ratio.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSqlError>
#include <QTableView>
#include <cstdio>
#include <memory>

#include "bench/common/BareSql.h"
#include "bench/common/BenchMain.h"
#include "bench/common/SampleBench.h"
#include "catalogue/BoldDataModule.h"
#include "catalogue/LookUps.h"
#include "codifier/CodificationCommon.h"
#include "codifier_windows/CodificationObjectAllWindow.h"
#include "core/BORegistry.h"
#include "core/Messages.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/objsys/persist/PersistenceMapper.h"

namespace {

// The counts multiply out to 2,000 x 5 = 10,000 codes, numbered 0 to 9999, so each fits the five
// digits the table is given as code size. The result texts at the end of the file spell out 10,000
// in words of their own and have to be changed along with these numbers.
constexpr int kMaterials = 2000;
constexpr int kValues = 5;
constexpr int kSections = 4;
constexpr int kCodes = kMaterials * kValues;
const QString kTableName = QStringLiteral("Коды для замера");

// Looks the table up by name through the mapper of the catalogue open at the moment. The pointer
// belongs to that catalogue's object system, so each new data module needs a new call. The answer
// may come as a list or as a single object, and both forms are read.
TCodificationTable* findTable() {
  bo::ocl::Variables vars;
  vars.set(QStringLiteral("varName"), bo::ocl::Element::fromValue(kTableName));
  const auto e = bo::evaluateQuery(*catalogue::CatalogueMapper(),
                                   u"CodificationTable.allInstances->select(name=varName)", &vars);
  return static_cast<TCodificationTable*>(e.objects.empty() ? e.object : e.objects.front());
}

// All the joins are inner, so a code without a grouping item would drop out of the result.
// prepare() gives each code one, the hidden item included, and that is why the full 10,000 rows
// can be expected. The only parameter is the id of the table.
const char kBareSelect[] =
    "SELECT m.NAME, v.ITEMVALUE, c.CODE FROM CODIFICATIONCODE c "
    "JOIN CODIFICATIONOBJECTINTABLE l ON l.BOLD_ID = c.INTABLE JOIN MATERIAL m ON m.BOLD_ID = "
    "l.NAMEABLEOBJECT "
    "JOIN CODIFICATIONATTRIBUTEITEM v ON v.BOLD_ID = c.ATTRIBUTEITEM "
    "JOIN CODIFICATIONATTRIBUTEITEM s ON s.BOLD_ID = c.GROUPINGITEM WHERE l.CODIFICATIONTABLE = ? "
    "ORDER BY s.ITEMVALUE, m.NAME, v.ITEMVALUE, c.CODE";
// Kept as a plain number because it has to outlive the object system in which prepare() made the
// table.
qint64 tableId = 0;

// Makes the catalogue once.
void prepare() {
  benchsupport::MakeSampleOnce([] {
    auto& s = *catalogue::CatalogueSystem();
    auto* topic = static_cast<TCodificationTopic*>(
        bo::ocl::evaluate(s, nullptr, u"CodificationTopic.allInstances->select(topic=0)->first").object);
    if (!topic) qFatal("no material topic");
    auto* grouping = topic->GetGroupingAttribute();
    // Index 0 is the hidden item, which stands for codes without section; the four named sections
    // follow at 1 to 4.
    std::vector<TCodificationAttributeItem*> sections{grouping->GetHiddenItem()};
    for (int i = 0; i < kSections; ++i) {
      auto* item = s.create<TCodificationAttributeItem>();
      item->Set_ItemValue(QStringLiteral("Раздел %1").arg(i + 1));
      item->Set_attribute(grouping);
      sections.push_back(item);
    }
    auto* attribute = s.create<TCodificationAttribute>();
    attribute->Set_Name(QStringLiteral("Состояние"));
    attribute->Set_codificationTopic(topic);
    std::vector<TCodificationAttributeItem*> values;
    for (int i = 0; i < kValues; ++i) {
      auto* item = s.create<TCodificationAttributeItem>();
      item->Set_ItemValue(QStringLiteral("Значение %1").arg(i + 1));
      item->Set_attribute(attribute);
      values.push_back(item);
    }
    auto* table = s.create<TCodificationTable>();
    table->Set_Name(kTableName);
    table->Set_CodeSize(5);
    table->Set_attribute(attribute);
    for (int m = 0; m < kMaterials; ++m) {
      auto* material = s.create<TMaterial>();
      // Padding to four digits makes the order of the names as text the same as their order by
      // number: 0009 comes before 0010.
      material->Set_Name(QStringLiteral("Марка %1").arg(m, 4, 10, QLatin1Char('0')));
      for (int v = 0; v < kValues; ++v) {
        auto* code = codifier::MakeObjectTableCode(table, material, values[size_t(v)]);
        // Each pair of material and value gets a number of its own: m = 3, v = 4 gives 19, written
        // "00019", and the last pair, m = 1999, v = 4, gives "09999".
        code->Set_Code(QStringLiteral("%1").arg(m * kValues + v, 5, 10, QLatin1Char('0')));
        // The remainder by 5 puts the five codes of one material into five different groups, so
        // each group ends up with 2,000 codes. For m = 3, v = 4 it is 7 % 5 = 2, the second named
        // section.
        code->Set_groupingItem(sections[size_t((m + v) % (kSections + 1))]);
      }
    }
    catalogue::SaveChanges();
    tableId = table->id();
  });
}

// Only the making of the window, its showing and the first drawing are timed. Opening the
// catalogue, finding the table, checking the rows and closing everything happen while the clock is
// paused.
void BM_OpenTableCodes(benchmark::State& state) {
  prepare();
  for (auto _ : state) {
    state.PauseTiming();
    // A new data module for each run keeps objects loaded by the run before from making this one
    // faster.
    auto dm = std::make_unique<catalogue::TBoldDataModule>();
    core::ClearDeferredMessages();
    TCodificationTable* table = findTable();
    state.ResumeTiming();
    auto window = std::make_unique<codifier::TfrmCodificationObjectAll>(table, nullptr, nullptr, false);
    window->show();
    QApplication::processEvents();
    // Grabbing the grid forces it to paint into a pixmap, so the drawing of the first rows falls
    // inside the timed part.
    QPixmap picture = window->Grid()->grab();
    state.PauseTiming();
    const int rows = window->Grid()->model()->rowCount();
    // 10,004 rows are expected: the codes and one row for each of the four named sections, with
    // none for the hidden item. A window that listed less would give a time that means nothing, so
    // the run stops.
    if (rows != kCodes + kSections) qFatal("listed %d rows", rows);
    benchmark::DoNotOptimize(picture);
    // The window works on the table object, so it goes before the data module that holds the
    // object system.
    window.reset();
    dm.reset();
    state.ResumeTiming();
  }
}

// The connection is opened once, before the loop, so the time covers the query and the reading of
// its rows but not the opening of the file.
void BM_ReadRowsBareSql(benchmark::State& state) {
  prepare();
  QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
  d.setDatabaseName(benchsupport::SampleFile());
  if (!d.open()) qFatal("cannot open %s", qPrintable(d.lastError().text()));
  for (auto _ : state) {
    const int n = benchsupport::ReadRowsAsText(d, QString::fromUtf8(kBareSelect), {tableId}, {2});
    if (n != kCodes) qFatal("read %d rows", n);
  }
}

// The catalogue and the logic are set up once outside the loop, which leaves Check() alone in the
// measured time. The typed code is the last one prepare() hands out, so it is present in the
// table.
void BM_DuplicateCheck(benchmark::State& state) {
  prepare();
  auto dm = std::make_unique<catalogue::TBoldDataModule>();
  core::ClearDeferredMessages();
  codifier::CodificationObjectAllLogic logic(findTable());
  const QString typed = QStringLiteral("09999");
  for (auto _ : state) benchmark::DoNotOptimize(logic.Check(typed));
  dm.reset();
}

// The count is fixed at three because each run opens a whole catalogue off the clock; left to
// choose, the library would repeat that until enough timed work had gathered.
BENCHMARK(BM_OpenTableCodes)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadRowsBareSql)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DuplicateCheck)->Unit(benchmark::kMicrosecond);

}  // namespace

// The times are read in the unit each benchmark is registered with: milliseconds for the window
// and the bare query, microseconds for the check, so 1000 there is the 1 ms target. A time that is
// not above zero leaves its line out, which also keeps the ratio from dividing by zero.
benchsupport::Benchmark benchsupport::ThisBenchmark() {
  return {.application = Application::Widgets, .summary = [](const Times& t) {
            const double window = TimeOf(t, "BM_OpenTableCodes"), bare = TimeOf(t, "BM_ReadRowsBareSql");
            const double check = TimeOf(t, "BM_DuplicateCheck");
            if (window > 0 && bare > 0) {
              ReportResult("table codes window, 10,000 codes, first rows", Millis(window), Millis(bare),
                           window / bare, "< 500 ms", window < 500);
              std::printf(
                  "table codes window over %d codes: first rows %.1f ms (target < 500 ms), bare SQL %.2f ms, "
                  "ratio %.1f\n",
                  kCodes, window, bare, window / bare);
            }
            if (check > 0) {
              ReportAbsolute("one duplicate check of 10,000 codes", Micros(check), "< 1 ms", check < 1000);
              std::printf("one duplicate check: %.1f us (target < 1 ms)\n", check);
            }
          }};
}

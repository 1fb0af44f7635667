// The document editor's OK on the technical conditions "ГОСТ 1050-2013" of
// a copy of the sample whose template has a property field and whose
// instances (5,000 more on new typo-sizes) each hold a value of that
// property: the field deleted from the template, then OK, which deletes
// every value of the property on the template's instances and saves. The
// floor: one bare SQL delete of the same rows. Every run starts from the
// same catalogue file. Prints the times and their ratio.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>

#include "bench/common/BenchMain.h"
#include "bench/common/SampleBench.h"
#include "catalogue/BoldDataModule.h"
#include "catalogue/PropertyValues.h"
#include "catalogue/UndoManager.h"
#include "catalogue/testing/OpenCatalogue.h"
#include "core/BORegistry.h"
#include "core/Messages.h"
#include "core/ValueTexts.h"
#include "editors/document/DocumentEditorLogic.h"
#include "model/MaterialClasses_classes.h"
#include "model/testing/DesignationPattern.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/testkit/TempHome.h"

namespace {

// These come on top of the instances the sample already has, so checks against this number use it
// as a lower bound.
constexpr int kInstances = 5000;
const QString kCondition = QStringLiteral("Состояние поставки");

// The folder is made at the first call and stays until the program ends, so the working catalogue
// and the master copy in it last through both benchmarks.
const testkit::TempHome& home() {
  static const testkit::TempHome dir;
  return dir;
}
QString catalogueFile() { return home().dataFolder() + "/MaterialsAccess.sqlite"; }
QString masterFile() { return home().path() + "/master.sqlite"; }

// Returns the first match from the catalogue open at the moment, whether the answer came as a list
// or as a single object. The result must not be kept beyond the data module it was read from.
bo::BusinessObject* one(const QString& ocl) {
  const auto e = bo::evaluateQuery(*catalogue::CatalogueMapper(), ocl);
  return e.objects.empty() ? e.object : e.objects.front();
}
TGOST_TU* findConditions() {
  return static_cast<TGOST_TU*>(one(QStringLiteral("GOST_TU.allInstances->select(name='ГОСТ 1050-2013')")));
}

// prepare() fills these three. They are plain values, not objects, because the catalogue they are
// taken from is closed again before the first measurement.
QString bareDelete;
qint64 definitionId = 0;
int valueCount = 0;

// Puts the working catalogue back to the state prepare() left. The old file is removed first
// because QFile::copy does not overwrite an existing one. Call it while no data module is open on
// the file.
void restore() {
  QFile::remove(catalogueFile());
  if (!QFile::copy(masterFile(), catalogueFile())) qFatal("cannot restore the catalogue");
}

void addInstances(bo::ObjectSystem& system, TSortamentMaterial* link) {
  int i = 0;
  for (TSortamentEx* ex : benchsupport::MakeInstances(system, link, kInstances))
    ex->Set_Code(QStringLiteral("B-%1").arg(i++));
}

// The catalogue once: the instances, the property with its field and a value
// on every instance of the template; kept as the master file.
void prepare() {
  // Both benchmarks call prepare(), and the second call returns here. Setting the flag before the
  // work is enough, since the failures checked below end the program.
  static bool done = false;
  if (done) return;
  done = true;
  {
    // The catalogue is open only within this block, so it is closed by the time its file is copied
    // to the master below.
    const cattest::OpenCatalogue catalogue(home());
    if (!catalogue.opened()) qFatal("the catalogue did not open");
    auto& system = *catalogue::CatalogueSystem();
    TGOST_TU* conditions = findConditions();
    auto* link = static_cast<TSortamentMaterial*>(conditions->Get_sortamentMaterial().GetItem(0));
    addInstances(system, link);
    auto* def = system.create<TPropDef>();
    def->Set_Name(kCondition);
    def->Set_PropType(4);
    def->Set_Status(3);
    cattest::FieldSpec spec;
    spec.type = 1;
    spec.propDef = def;
    spec.alignment = 2;
    TDesignationPattern* pattern = conditions->Get_designationPattern();
    // Looks for the root of the template, the field based on no other, and hangs the new property
    // field under it. Should several fields have no base, the last one wins.
    for (auto* f : pattern->Get_fieldDef())
      if (!static_cast<TFieldDef*>(f)->Get_basedOn()) spec.parent = static_cast<TFieldDef*>(f);
    cattest::addField(system, pattern, spec);
    catalogue::TPropValueRec rec;
    rec.ValueKind = 4;
    rec.ValueText = QStringLiteral("Горячекатаный");
    // The loop covers every instance of the template, those of the sample as well as the 5,000 new
    // ones, so valueCount can be above kInstances.
    for (auto* o : pattern->Get_sortamentEx())
      catalogue::SetPropertyValue(static_cast<TSortamentEx*>(o), def, QString(), rec);
    valueCount = pattern->Get_sortamentEx().Count();
    catalogue::SaveChanges();
    // Taken after the save, so that it is the id the definition has in the file, where the bare
    // delete looks for it.
    definitionId = def->id();
    auto* mapper = catalogue::CatalogueMapper();
    const bo::ClassInfo& value = *system.model().findClass(u"PropValue");
    const bo::ClassInfo& link2 = *system.model().findClass(u"Properties");
    // Table and column names come from the model and the mapper, so the statement follows the
    // mapping instead of repeating it. A value row points to a properties row, which points to the
    // definition; the inner select finds the properties rows of the one definition bound to the
    // parameter.
    bareDelete = QStringLiteral("DELETE FROM %1 WHERE %2 IN (SELECT BOLD_ID FROM %3 WHERE %4 = ?)")
                     .arg(mapper->tableOf(value)->table, value.findMember(u"properties")->column,
                          mapper->tableOf(link2)->table, link2.findMember(u"propDef")->column);
    core::FreeConfigRegistry();
  }
  if (!QFile::copy(catalogueFile(), masterFile())) qFatal("cannot keep the catalogue");
}

// Times what happens from OK to the closing of the editor. Restoring the file, opening the
// catalogue and the template, deleting the field and checking the outcome are off the clock.
void BM_OkDeletesTheValues(benchmark::State& state) {
  prepare();
  for (auto _ : state) {
    state.PauseTiming();
    // The run before has deleted the values, so without a fresh copy there would be nothing left
    // to delete. It has to come before the data module opens the file.
    restore();
    auto dm = std::make_unique<catalogue::TBoldDataModule>();
    core::ClearDeferredMessages();
    TGOST_TU* conditions = findConditions();
    catalogue::BeginTransaction();
    editors::DocumentEditorLogic logic(core::EditChange, conditions);
    logic.open();
    logic.openTemplate(200);
    editors::TemplateLogic& t = *logic.templateLogic();
    // Going from the end keeps the indexes still to be visited from shifting when a field leaves
    // the list. All fields of the property type go, whichever definition they belong to.
    for (int i = t.count() - 1; i >= 0; --i)
      if (t.field(i)->Get_FieldType() == editors::ftProperty) t.deleteBranch(i);
    state.ResumeTiming();
    logic.ok();
    // closeQuery() tells whether OK went through; a refusal would leave the values in place and
    // the time without meaning.
    if (!logic.closeQuery()) qFatal("OK refused");
    logic.close();
    state.PauseTiming();
    // Asks the catalogue again by the name of the property: a single value left means the measured
    // OK did not do the whole work, and the program stops.
    const auto left = bo::evaluateQuery(
        *catalogue::CatalogueMapper(),
        QStringLiteral("PropValue.allInstances->select(properties.propDef.name='%1')").arg(kCondition));
    if (!left.objects.empty()) qFatal("%zu values left", left.objects.size());
    dm.reset();
    state.ResumeTiming();
  }
}

// The timed part opens a connection, deletes in one transaction and commits, so the cost of
// writing the file is counted here as it is for the editor's save. Only the restoring of the file
// is left out.
void BM_DeleteRowsBareSql(benchmark::State& state) {
  prepare();
  int serial = 0;
  for (auto _ : state) {
    state.PauseTiming();
    restore();
    // Each run registers its connection under a new name, bench1, bench2 and so on.
    const QString name = QStringLiteral("bench%1").arg(++serial);
    state.ResumeTiming();
    {
      QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
      d.setDatabaseName(catalogueFile());
      if (!d.open()) qFatal("cannot open %s", qPrintable(d.lastError().text()));
      d.transaction();
      QSqlQuery q(d);
      if (!q.prepare(bareDelete)) qFatal("%s", qPrintable(q.lastError().text()));
      q.addBindValue(definitionId);
      if (!q.exec()) qFatal("%s", qPrintable(q.lastError().text()));
      // The sample's own instances of the template carry the value too, so more than 5,000 rows
      // may go; fewer means that the statement missed some.
      if (q.numRowsAffected() < kInstances) qFatal("deleted %d rows", q.numRowsAffected());
      d.commit();
    }
    // Qt wants no QSqlDatabase or QSqlQuery of a connection alive when it is removed; the inner
    // block above ends their lives first.
    QSqlDatabase::removeDatabase(name);
  }
}

BENCHMARK(BM_DeleteRowsBareSql)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OkDeletesTheValues)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

// Both times are in milliseconds, so the limit of 1000 is the one second of the goal. The printed
// line gives the counted number of instances, while the title of the result has 5,000 fixed in its
// text.
benchsupport::Benchmark benchsupport::ThisBenchmark() {
  return {.application = Application::Widgets, .summary = [](const Times& t) {
            const double ok = TimeOf(t, "BM_OkDeletesTheValues"), bare = TimeOf(t, "BM_DeleteRowsBareSql");
            if (ok > 0 && bare > 0) {
              std::printf(
                  "OK on a template of %d instances losing one property: %.1f ms, bare SQL %.2f ms, "
                  "ratio %.1f\n",
                  valueCount, ok, bare, ok / bare);
              ReportResult("template OK: the values of a property that left a template of 5,000 instances",
                           Millis(ok), Millis(bare), ok / bare, "< 1 s", ok < 1000);
            }
          }};
}

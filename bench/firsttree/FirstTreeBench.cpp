// The first tree of the catalogue window, the materials tree with its
// visibility filter, for a catalogue of each size of Sizes(): a fresh
// object system opens the file, reads the groups as the window does at
// start and draws the root list. The user is restricted: objects without a
// category hidden, category 1 enabled (one material, the last), category 2
// disabled (every seventh material), so a root group whose materials are
// all hidden would read its whole subtree in memory. Ours: the groups'
// question answered in the database; floor: the same tree for the user who
// sees all; and, for scale, the walk in memory.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryDir>
#include <cstdio>
#include <map>

#include "bench/common/BenchMain.h"
#include "catalogue/GroupVisibility.h"
#include "data/sample/SampleCatalogue.h"
#include "model/MaterialClasses_classes.h"
#include "model/ModelServices.h"
#include "model/Visibility.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/objsys/views/BoldTreeModel.h"
#include "platform/objsys/views/Handles.h"

namespace {

// As written, the root groups are picked and sorted first, and visibleM is asked of those alone,
// not of groups deeper in the tree.
const QString kRoots =
    QStringLiteral("MaterialGroup.allInstances->select(partOf=nil)->orderby(name)->select(visibleM)");

QTemporaryDir& folder() {
  static QTemporaryDir dir;
  return dir;
}

// One filled database and what the summary prints about it; rootsShown stays -1 until a restricted
// run has counted its rows.
struct Catalogue {
  QSqlDatabase db;
  int materials = 0;
  int rootsShown = -1;
};

// Fills the database on the first call for a size and gives the same entry afterwards; a valid
// `db` marks the entry as made. References stay good when other sizes are added, since a std::map
// does not move its entries.
Catalogue& catalogueOf(int size) {
  static std::map<int, Catalogue> all;
  Catalogue& c = all[size];
  if (c.db.isValid()) return c;
  const QString name = QStringLiteral("firsttree%1").arg(size);
  c.db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
  c.db.setDatabaseName(folder().filePath(name + QStringLiteral(".sqlite")));
  if (!c.db.open()) qFatal("cannot open %s", qPrintable(c.db.lastError().text()));
  bo::ObjectSystem system(sample::catalogueModel());
  bo::PersistenceMapper mapper(system, c.db);
  mapper.createSchema();
  c.materials = sample::buildCatalogue(system, size).materials;
  auto* user = system.create<TAdmUser>();
  auto* role = system.create<TAdmRole>();
  user->Get_admRole().Add(role);
  // Codes 1 and 2 belong to the first and second letter of a material's category text, set below
  // at index code - 1.
  for (int code = 1; code <= 2; ++code) {
    auto* category = system.create<TAdmCategory>();
    category->Set_Code(code);
    role->Get_admCategory().Add(category);
  }
  const auto& materials = system.extentObjects(TMaterial::staticClassInfo());
  // The last material is tested first, so it gets category 1 even where its index divides by 7.
  // With 15 materials, 0 and 7 get category 2 and 14 gets category 1; the others are left as
  // buildCatalogue made them.
  for (size_t i = 0; i < materials.size(); ++i) {
    QString letters = model::NoCategory();
    if (i + 1 == materials.size())
      letters[0] = QLatin1Char('A');
    else if (i % 7 == 0)
      letters[1] = QLatin1Char('A');
    else
      continue;
    static_cast<TMaterial*>(materials[i])->Set_Category(letters);
  }
  // Writes it all to the file, because this object system ends with the function and firstTree
  // reads the data back into one of its own.
  mapper.UpdateDatabase();
  return c;
}

enum class Who { SeesAll, Restricted };

// From opening the file to the root list's texts read. Seconds.
double firstTree(Catalogue& c, Who who) {
  // The clock starts before the object system exists, so making it, opening the mapper and loading
  // the extents all count.
  const double start = benchsupport::Now(benchsupport::Clock::Wall);
  bo::ObjectSystem system(sample::catalogueModel());
  bo::PersistenceMapper mapper(system, c.db);
  mapper.open();
  mapper.loadExtent(TAdmUser::staticClassInfo());
  mapper.loadExtent(TAdmCategory::staticClassInfo());
  // front() needs at least one user in the file; catalogueOf put one there.
  auto* user = static_cast<TAdmUser*>(system.extentObjects(TAdmUser::staticClassInfo()).front());
  model::SetCurrentUser(user);
  // The two kinds of user differ just in these flags, set in memory after loading. No
  // UpdateDatabase follows, so one file serves both and each run sets them afresh.
  for (auto* o : system.extentObjects(TAdmCategory::staticClassInfo())) {
    auto* category = static_cast<TAdmCategory*>(o);
    category->Set_Enabled(who == Who::SeesAll || category->Get_Code() == 1);
  }
  user->Set_EnabledPublicCategories(who == Who::SeesAll);
  mapper.loadExtent(TMaterialGroup::staticClassInfo());  // the groups, as at start
  // Each part feeds the next: system handle, root expression, list, tree model. The model is asked
  // for rows only once the chain is complete.
  boviews::TBoldSystemHandle sys;
  sys.SetSystem(&system, &mapper);
  boviews::TBoldExpressionHandle roots(&sys);
  roots.SetExpression(kRoots);
  boviews::TBoldListHandle list(&roots);
  boviews::TreeDescription d;
  d.levels.push_back({QStringLiteral("MaterialGroup"), QStringLiteral("name"), {}, {}});
  boviews::TBoldTreeModel model(&list, d);
  QString last;
  const int rows = model.rowCount();
  // Reads the text of each root row, as drawing would; keeping the last one stops the compiler
  // from dropping the reads.
  for (int r = 0; r < rows; ++r) last = model.index(r, 0).data().toString();
  benchmark::DoNotOptimize(last);
  // Taken before the teardown, so detaching and destroying the objects is not timed.
  const double seconds = benchsupport::Now(benchsupport::Clock::Wall) - start;
  if (who == Who::Restricted) c.rootsShown = rows;
  roots.Detach();
  // The user belongs to the local object system, so the global pointer must be cleared before that
  // system is destroyed on return.
  model::SetCurrentUser(nullptr);
  return seconds;
}

// The key services.add gave, needed to remove the answer again; 0 while none is registered.
int& answerKey() {
  static int key = 0;
  return key;
}
// Switches the database's answer to the groups' question on or off; asking for the state it is
// already in changes nothing. When GroupHasVisibleMaterial finds no answer, the handler leaves `a`
// as it was.
void answerInDatabase(bool on) {
  auto& services = model::modelServices().groupHasVisibleMaterial;
  if (on && !answerKey())
    answerKey() =
        services.add([](TAbsTreeNode* g, const model::MaterialRuleInputs& in, std::optional<bool>& a) {
          if (auto found = catalogue::GroupHasVisibleMaterial(g, in)) a = found;
        });
  if (!on && answerKey()) {
    services.remove(answerKey());
    answerKey() = 0;
  }
}

// Results by size, written by BM_FirstTree and read by the summary; a size that is absent was not
// run.
std::map<int, benchsupport::InTurn>& turns() {
  static std::map<int, benchsupport::InTurn> t;
  return t;
}
// The walk in memory by size, in milliseconds.
std::map<int, double>& walks() {
  static std::map<int, double> w;
  return w;
}

// The catalogue is fetched before the loop, so filling it is outside the measured time.
void BM_FirstTree(benchmark::State& state, int size) {
  Catalogue& c = catalogueOf(size);
  for (auto _ : state) {
    answerInDatabase(true);
    // The floor goes first and ours second, both with the database answering; firstTree returns
    // seconds.
    turns()[size] = benchsupport::RunInTurn(
        5, [&] { return firstTree(c, Who::SeesAll); }, [&] { return firstTree(c, Who::Restricted); });
    // With the answer removed, the same restricted tree is timed once by the walk in memory, 0.25
    // s being kept as 250. The answer is put back afterwards, so the next size starts with it
    // registered.
    answerInDatabase(false);
    walks()[size] = firstTree(c, Who::Restricted) * 1000;
    answerInDatabase(true);
  }
}

// One iteration per size, because BM_FirstTree repeats its measurements itself through RunInTurn.
void registerCases() {
  for (int size : benchsupport::Sizes())
    benchmark::RegisterBenchmark(("BM_FirstTree/" + benchsupport::SizeLabel(size)).c_str(), BM_FirstTree,
                                 size)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
}

}  // namespace

benchsupport::Benchmark benchsupport::ThisBenchmark() {
  return {
      .application = Application::Core,
      .prepare = registerCases,
      .summary =
          [](const Times&) {
            for (int size : Sizes()) {
              // Skips sizes whose case did not run; without this, catalogueOf below would fill a
              // database just to report on it.
              if (!turns().count(size)) continue;
              const InTurn t = turns()[size];
              const Catalogue& c = catalogueOf(size);
              const std::string label = SizeLabel(size);
              // The goal is an absolute time, at most 300 ms; the ratio to the user who sees all
              // is shown but does not decide.
              ReportResult("firsttree: restricted user's first materials tree (" + label + " objects, " +
                               std::to_string(c.materials) + " materials, " + std::to_string(c.rootsShown) +
                               " roots shown) against the user who sees all",
                           Millis(t.oursMs), Millis(t.floorMs), t.ratio, "<= 300 ms", t.oursMs <= 300);
              // Here the walk is the measured side and our restricted tree the base: a walk of 900
              // ms against 300 ms gives 3.
              ReportResult("firsttree: the same decided by walking every material in memory (" + label + ")",
                           Millis(walks()[size]), Millis(t.oursMs), walks()[size] / t.oursMs, "-", false);
              RecordGrowth("firsttree: restricted user's first tree", "sqlite", size, t.oursMs, t.floorMs,
                           t.ratio, c.materials);
            }
          },
      .cleanup = [] { model::SetCurrentUser(nullptr); }};
}

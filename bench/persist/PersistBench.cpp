// Load a catalogue of each size of Sizes() (10k and 100k objects unless
// asked for others) into a new object system against reading the same rows
// with bare QSqlQuery into plain structs, commit a catalogue of each size as
// new objects against a bare prepared-insert loop in one transaction, and
// save 10,000 changed objects (each changed row checked to still hold what
// was read) against a bare update loop, on SQLite files. Prints the ratios
// of the mean times at the end (load and commit in CPU time), and how they
// grow with the size.
#include <benchmark/benchmark.h>

#include "bench/common/BenchMain.h"

#include <malloc.h>
#include <QCoreApplication>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/sample/SampleCatalogue.h"
#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/persist/PersistenceMapper.h"

namespace {

// Measures loading, committing and saving through the persistence mapper, each next to a
// hand-written SQL version of the same work. Each case adds its own timings to a Totals record,
// kept by size for load and commit, and the summary divides the mapper's mean by the bare one.
// Loads share one file per size and saves share one changed file, while each commit run gets a new
// file numbered by the shared serial. Preparation and most teardown stay outside the measured
// span, so a step moved across the clock readings changes what is compared.
constexpr int kChangedObjects = 10000;

size_t heapInUse() {
  // Large blocks that malloc maps on their own are counted in hblkhd and not in uordblks, so both
  // are needed.
  struct mallinfo2 mi = mallinfo2();
  return mi.uordblks + mi.hblkhd;
}

QTemporaryDir& folder() {
  static QTemporaryDir dir;
  return dir;
}

// The name serves as connection name and file name, so it must be new for each call: addDatabase
// would replace a connection of the same name, and an existing file would be opened with its old
// contents.
QSqlDatabase openFile(const QString& name) {
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
  db.setDatabaseName(folder().filePath(name + QStringLiteral(".sqlite")));
  if (!db.open()) qFatal("cannot open %s", qPrintable(db.lastError().text()));
  return db;
}

// Load and commit are timed in this thread's CPU time: SQLite works in it,
// and a busy machine delays it without making it bigger.
double cpuNow() { return benchsupport::Now(benchsupport::Clock::ThreadCpu); }

// The catalogue of a size to load, written once.
QSqlDatabase loadDb(int size) {
  static std::map<int, QSqlDatabase> dbs;
  QSqlDatabase& db = dbs[size];
  // A default-constructed entry is invalid, so the file is written at the first request for a size
  // and reused by both load cases.
  if (!db.isValid()) {
    db = openFile(QStringLiteral("load%1").arg(size));
    bo::ObjectSystem system(sample::catalogueModel());
    bo::PersistenceMapper mapper(system, db);
    mapper.createSchema();
    sample::buildCatalogue(system, size);
    mapper.UpdateDatabase();
  }
  return db;
}

// Sums over the iterations of one case; a pair of these, the mapper's and the bare one, makes a
// ratio.
struct Totals {
  double seconds = 0;
  double bytes = 0;  // heap taken, where measured
  // The count of the last run, overwritten each time and not summed.
  double objects = 0;
  int runs = 0;
  // Gives 0 before the first run, so callers check runs before dividing by it.
  double mean() const { return runs ? seconds / runs : 0; }
};
// By size.
std::map<int, Totals> loadMapper, loadBare, commitMapper, commitBare;
// Not kept by size, because the number of changed objects is fixed.
Totals changeMapper, changeBare;

void BM_LoadObjectSystem(benchmark::State& state, int size) {
  QSqlDatabase db = loadDb(size);
  Totals& totals = loadMapper[size];
  for (auto _ : state) {
    // Read before the system exists, so that the difference below covers the system, the mapper
    // and the loaded objects.
    const size_t heap = heapInUse();
    const auto t0 = cpuNow();
    auto system = std::make_unique<bo::ObjectSystem>(sample::catalogueModel());
    auto mapper = std::make_unique<bo::PersistenceMapper>(*system, db);
    mapper->open();
    mapper->loadAll();
    benchmark::DoNotOptimize(system->objectCount());
    const auto t1 = cpuNow();
    // Guards against a load that is fast because it read too little; the catalogue may hold more
    // objects than its nominal size.
    if (system->objectCount() < size) state.SkipWithError("too few objects");
    totals.seconds += (t1 - t0);
    // Must come before the resets below, while the loaded objects still occupy the heap.
    totals.bytes += double(heapInUse() - heap);
    totals.objects = double(system->objectCount());
    ++totals.runs;
    state.counters["objects"] = system->objectCount();
    state.PauseTiming();  // tearing the system down is not loading
    // The mapper was built on a reference to the system, so it goes first.
    mapper.reset();
    system.reset();
    state.ResumeTiming();
  }
}

// One row of any table, in plain fields by column type.
struct PlainRow {
  // Fixed arrays keep the row in one block, without a container allocation for each row; only
  // long-lived text data lies outside.
  qint64 id = 0;
  std::array<QString, 6> texts;
  std::array<qint64, 8> ints;
  std::array<double, 3> reals;
};

struct PlainTable {
  QString sql;
  // Entry c describes result column c + 1, since BOLD_ID takes column 0.
  std::vector<char> kinds;  // per column after BOLD_ID: 's', 'i', 'd'
};

std::vector<PlainTable> plainTables(const QSqlDatabase& db) {
  // The same column lists the mapper reads (members fetched on first use left out).
  std::vector<PlainTable> out;
  bo::ObjectSystem system(sample::catalogueModel());
  // Used just to look up tables and columns; it is not opened and loads nothing.
  bo::PersistenceMapper mapper(system, db);
  for (const bo::ClassInfo* c : system.model().classes()) {
    const bo::TableMap* t = mapper.tableOf(*c);
    if (!t) continue;
    PlainTable p;
    QStringList cols{QStringLiteral("BOLD_ID")};
    for (const bo::MemberInfo* m : t->columns) {
      if (m->fetchOnFirstUse) continue;
      cols << m->column.toUpper();
      // A role column holds the id of the linked object, so it is read as an integer, and so are
      // booleans. Types not named here are read as text.
      p.kinds.push_back(m->isRole() || m->valueType == bo::ValueType::Integer ||
                                m->valueType == bo::ValueType::Boolean
                            ? 'i'
                        : m->valueType == bo::ValueType::Float ? 'd'
                                                               : 's');
    }
    p.sql = QStringLiteral("SELECT %1 FROM %2 ORDER BY BOLD_ID").arg(cols.join(u','), t->table);
    out.push_back(std::move(p));
  }
  return out;
}

void BM_LoadBareStructs(benchmark::State& state, int size) {
  QSqlDatabase db = loadDb(size);
  // Worked out before the loop, so the bare read is not charged for composing its SQL.
  const std::vector<PlainTable> tables = plainTables(db);
  Totals& totals = loadBare[size];
  for (auto _ : state) {
    const auto t0 = cpuNow();
    std::vector<std::vector<PlainRow>> rows(tables.size());
    size_t count = 0;
    for (size_t k = 0; k < tables.size(); ++k) {
      QSqlQuery q(db);
      // Lets the driver drop rows already passed instead of caching them, which a single pass does
      // not need.
      q.setForwardOnly(true);
      q.exec(tables[k].sql);
      while (q.next()) {
        PlainRow r;
        r.id = q.value(0).toLongLong();
        // Next free slot of each kind. Kinds 's', 'i', 's' fill texts[0], ints[0] and texts[1].
        int s = 0, i = 0, d = 0;
        for (size_t c = 0; c < tables[k].kinds.size(); ++c) {
          const QVariant v = q.value(int(c) + 1);
          switch (tables[k].kinds[c]) {
            case 's':
              // Values beyond the array share its last slot: the seventh text has s = 6 and lands
              // in texts[5]. It is still fetched and converted, so the work is counted even though
              // the value is overwritten.
              r.texts[std::min(s++, 5)] = v.toString();
              break;
            case 'i':
              // toLongLong turns a null into 0, so -1 keeps an empty reference distinct from a
              // stored 0.
              r.ints[std::min(i++, 7)] = v.isNull() ? -1 : v.toLongLong();
              break;
            default:
              r.reals[std::min(d++, 2)] = v.toDouble();
              break;
          }
        }
        rows[k].push_back(std::move(r));
        ++count;
      }
    }
    benchmark::DoNotOptimize(rows.data());
    const auto t1 = cpuNow();
    if (count < size_t(size)) state.SkipWithError("too few rows");
    totals.seconds += (t1 - t0);
    totals.objects = double(count);
    ++totals.runs;
    state.counters["rows"] = double(count);
    state.PauseTiming();
    // Frees the rows after the second clock reading, as the mapper's case does with its objects.
    rows.clear();
    state.ResumeTiming();
  }
}

// Raised by the commit and save cases alike. It keeps the file names of both commit cases apart
// and makes the texts written by each save run new.
int serial = 0;

void BM_CommitObjectSystem(benchmark::State& state, int size) {
  Totals& totals = commitMapper[size];
  for (auto _ : state) {
    state.PauseTiming();
    // Each run commits into a new, empty file, so no run inserts into tables filled by an earlier
    // one.
    QSqlDatabase db = openFile(QStringLiteral("commit%1").arg(++serial));
    auto system = std::make_unique<bo::ObjectSystem>(sample::catalogueModel());
    auto mapper = std::make_unique<bo::PersistenceMapper>(*system, db);
    mapper->createSchema();
    sample::buildCatalogue(*system, size);
    // Taken before the commit, while the new objects still count as changed.
    const size_t n = system->dirtyObjects().size();
    state.ResumeTiming();
    const auto t0 = cpuNow();
    mapper->UpdateDatabase();
    const auto t1 = cpuNow();
    totals.seconds += (t1 - t0);
    totals.objects = double(n);
    ++totals.runs;
    state.counters["objects"] = double(n);
    state.PauseTiming();
    mapper.reset();
    system.reset();
    state.ResumeTiming();
  }
}

// The rows of the same catalogue as plain data, ready to insert.
struct InsertRow {
  // Position in sqls, and so also in the prepared statements made from it.
  int table = 0;
  int type = 0;
  // In the order of the statement's columns: id, type, then the table's mapped columns.
  QVariantList values;
};

// Names of bound values: binding by name spares Qt making one up for each
// value bound by position, as the mapper does.
const QStringList& valueNames() {
  static const QStringList names = [] {
    QStringList out;
    // Sets the limit for the bare inserts: a table may have at most 256 columns, BOLD_ID and
    // BOLD_TYPE included, as names are taken by column position.
    for (int i = 0; i < 256; ++i) out << QStringLiteral(":v%1").arg(i);
    return out;
  }();
  return names;
}

void BM_CommitBareInserts(benchmark::State& state, int size) {
  const QStringList& names = valueNames();
  Totals& totals = commitBare[size];
  for (auto _ : state) {
    state.PauseTiming();
    QSqlDatabase db = openFile(QStringLiteral("commit%1").arg(++serial));
    std::vector<QString> sqls;
    std::vector<InsertRow> rows;
    {
      // Builds the same catalogue just to copy it into rows. The mapper creates the tables, but
      // the objects are dropped at the end of the block without being saved.
      bo::ObjectSystem system(sample::catalogueModel());
      bo::PersistenceMapper mapper(system, db);
      mapper.createSchema();
      sample::buildCatalogue(system, size);
      QHash<const bo::TableMap*, int> index;
      qint64 id = 1;
      QHash<bo::BusinessObject*, qint64> ids;
      // Numbers all objects before any row is made, because a row may refer to an object that
      // comes later in the list.
      for (bo::BusinessObject* o : system.dirtyObjects()) ids.insert(o, id++);
      for (bo::BusinessObject* o : system.dirtyObjects()) {
        const bo::TableMap* t = mapper.tableOf(o->classInfo());
        if (!index.contains(t)) {
          QStringList cols{QStringLiteral("BOLD_ID"), QStringLiteral("BOLD_TYPE")};
          for (const bo::MemberInfo* m : t->columns) cols << m->column.toUpper();
          QStringList marks;
          for (int i = 0; i < cols.size(); ++i) marks << names[i];
          // The size before the push is the new statement's position: the first table gets 0, the
          // next one 1.
          index.insert(t, int(sqls.size()));
          sqls.push_back(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                             .arg(t->table, cols.join(u','), marks.join(u',')));
        }
        InsertRow r{index.value(t), mapper.typeNumber(o->classInfo()), {}};
        // Must match the two columns that start cols above.
        r.values << ids.value(o) << r.type;
        for (const bo::MemberInfo* m : t->columns) {
          if (m->isRole()) {
            // A link is stored as the number given to its target in the first pass, or as NULL
            // when there is none.
            bo::BusinessObject* x = o->single(m->index);
            r.values << (x ? QVariant(ids.value(x)) : QVariant());
          } else {
            r.values << o->value(m->index);
          }
        }
        rows.push_back(std::move(r));
      }
    }
    state.ResumeTiming();
    const auto t0 = cpuNow();
    // Takes SQLite's write lock at once and puts the inserts into one transaction; without it each
    // insert would be committed separately.
    QSqlQuery(db).exec(QStringLiteral("BEGIN IMMEDIATE"));
    {
      // The numbers come from the shared counter, as the mapper takes them.
      QSqlQuery take(db);
      // With 10,000 rows and a counter at 1 this leaves 10,001; taking the 10,000 off again gives
      // 1, the id of the first row.
      take.prepare(QStringLiteral("UPDATE BOLD_ID SET BOLD_ID = BOLD_ID + :n"));
      take.bindValue(QStringLiteral(":n"), qint64(rows.size()));
      if (!take.exec() || !take.exec(QStringLiteral("SELECT BOLD_ID FROM BOLD_ID")) || !take.next())
        state.SkipWithError(qPrintable(take.lastError().text()));
      // The rows were numbered from the counter's start.
      if (take.value(0).toLongLong() - qint64(rows.size()) != 1)
        state.SkipWithError("the counter did not start at 1");
      // One statement for each table, prepared once and used for all its rows. They end with this
      // block, before the COMMIT.
      std::vector<std::unique_ptr<QSqlQuery>> prepared;
      for (const QString& sql : sqls) {
        prepared.push_back(std::make_unique<QSqlQuery>(db));
        prepared.back()->prepare(sql);
      }
      // Each object also gets a row in BOLD_OBJECT with its id and type, so there are two inserts
      // for each entry of rows.
      QSqlQuery reg(db);
      reg.prepare(QStringLiteral("INSERT INTO BOLD_OBJECT (BOLD_ID, BOLD_TYPE) VALUES (:v0, :v1)"));
      for (const InsertRow& r : rows) {
        QSqlQuery& q = *prepared[r.table];
        for (int i = 0; i < r.values.size(); ++i) q.bindValue(names[i], r.values[i]);
        if (!q.exec()) state.SkipWithError(qPrintable(q.lastError().text()));
        reg.bindValue(names[0], r.values[0]);
        reg.bindValue(names[1], r.type);
        if (!reg.exec()) state.SkipWithError(qPrintable(reg.lastError().text()));
      }
    }
    QSqlQuery(db).exec(QStringLiteral("COMMIT"));
    const auto t1 = cpuNow();
    totals.seconds += (t1 - t0);
    totals.objects = double(rows.size());
    ++totals.runs;
    state.counters["rows"] = double(rows.size());
  }
}

// The catalogue whose objects are changed, written once.
QSqlDatabase changeDb() {
  static QSqlDatabase db = [] {
    QSqlDatabase d = openFile(QStringLiteral("change"));
    bo::ObjectSystem system(sample::catalogueModel());
    bo::PersistenceMapper mapper(system, d);
    mapper.createSchema();
    // 30,000 objects, which leaves room for those that textsToChange passes over.
    sample::buildCatalogue(system, kChangedObjects * 3);
    mapper.UpdateDatabase();
    return d;
  }();
  return db;
}

// The first objects with a stored text member "Name" or "Code": the
// member changed for each.
std::vector<std::pair<bo::BusinessObject*, const bo::MemberInfo*>> textsToChange(bo::ObjectSystem& system) {
  std::vector<std::pair<bo::BusinessObject*, const bo::MemberInfo*>> out;
  // An object may turn up in the extents of more than one class; the set keeps it from being
  // changed and counted twice.
  QSet<bo::BusinessObject*> seen;
  std::vector<bo::BusinessObject*> all;
  for (const bo::ClassInfo* c : system.model().classes())
    if (!c->abstract)
      for (bo::BusinessObject* o : system.extentObjects(*c))
        if (!seen.contains(o)) seen.insert(o), all.push_back(o);
  for (bo::BusinessObject* o : all) {
    // Code is tried only where the class has no Name; a Name that fails the test below rules the
    // object out.
    const bo::MemberInfo* m = o->classInfo().findMember(u"Name");
    if (!m) m = o->classInfo().findMember(u"Code");
    // The member must have a column of its own kind to update and must already be loaded, or the
    // save would measure something other than writing texts.
    if (!m || m->storage != bo::Storage::Stored || m->valueType != bo::ValueType::String ||
        m->fetchOnFirstUse)
      continue;
    out.push_back({o, m});
    // Ends early at 10,000. A smaller catalogue would give fewer, which the counters of both cases
    // would show.
    if (int(out.size()) == kChangedObjects) break;
  }
  return out;
}

void BM_SaveChangesChecked(benchmark::State& state) {
  QSqlDatabase db = changeDb();
  for (auto _ : state) {
    state.PauseTiming();
    auto system = std::make_unique<bo::ObjectSystem>(sample::catalogueModel());
    auto mapper = std::make_unique<bo::PersistenceMapper>(*system, db);
    mapper->open();
    mapper->loadAll();
    const auto targets = textsToChange(*system);
    // The serial makes the text differ from what earlier runs stored, so each save is a real
    // change. The leading m and b keep the two cases' texts apart.
    for (const auto& [o, m] : targets)
      o->setValue(m->index, QStringLiteral("m%1-%2").arg(serial).arg(o->id()));
    ++serial;
    state.ResumeTiming();
    // Elapsed time here, unlike load and commit, so waiting for the disk counts on both sides.
    const auto t0 = std::chrono::steady_clock::now();
    mapper->UpdateDatabase();
    const auto t1 = std::chrono::steady_clock::now();
    changeMapper.seconds += std::chrono::duration<double>(t1 - t0).count();
    ++changeMapper.runs;
    state.counters["objects"] = double(targets.size());
    state.PauseTiming();
    mapper.reset();
    system.reset();
    state.ResumeTiming();
  }
}

void BM_SaveChangesBareUpdates(benchmark::State& state) {
  const QStringList& names = valueNames();
  QSqlDatabase db = changeDb();
  for (auto _ : state) {
    state.PauseTiming();
    struct Row {
      // Doubles as the key under which the prepared statement is found.
      QString sql;
      qint64 id;
      QString value;
    };
    std::vector<Row> rows;
    {
      // Loaded to pick the same objects and members as the mapper's case; it is gone before the
      // clock starts.
      bo::ObjectSystem system(sample::catalogueModel());
      bo::PersistenceMapper mapper(system, db);
      mapper.open();
      mapper.loadAll();
      for (const auto& [o, m] : textsToChange(system))
        rows.push_back({QStringLiteral("UPDATE %1 SET %2=:v1 WHERE BOLD_ID=:v0")
                            .arg(mapper.tableOf(o->classInfo())->table, m->column.toUpper()),
                        o->id(), QStringLiteral("b%1-%2").arg(serial).arg(o->id())});
    }
    ++serial;
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    QSqlQuery(db).exec(QStringLiteral("BEGIN IMMEDIATE"));
    {
      QHash<QString, QSqlQuery*> prepared;
      // Owns the statements; the hash holds plain pointers to them.
      std::vector<std::unique_ptr<QSqlQuery>> owned;
      for (const Row& r : rows) {
        // A reference to the hash's slot, null for a new text. Assigning q below therefore stores
        // the statement for the following rows with the same SQL.
        QSqlQuery*& q = prepared[r.sql];
        if (!q) {
          owned.push_back(std::make_unique<QSqlQuery>(db));
          q = owned.back().get();
          q->prepare(r.sql);
        }
        // Bound by name, so it does not matter that :v1 comes before :v0 in the statement.
        q->bindValue(names[1], r.value);
        q->bindValue(names[0], r.id);
        if (!q->exec()) state.SkipWithError(qPrintable(q->lastError().text()));
      }
    }
    QSqlQuery(db).exec(QStringLiteral("COMMIT"));
    const auto t1 = std::chrono::steady_clock::now();
    changeBare.seconds += std::chrono::duration<double>(t1 - t0).count();
    ++changeBare.runs;
    state.counters["rows"] = double(rows.size());
  }
}

void registerCases() {
  for (int size : benchsupport::Sizes()) {
    // Fewer runs of the largest sizes: each takes many seconds.
    const int runs = size >= 1000000 ? 2 : 5;
    const std::string label = "/" + benchsupport::SizeLabel(size);
    // The bare and mapper cases of a kind take the same arguments, so one table of function
    // pointers registers them with equal run counts.
    const std::pair<std::string, void (*)(benchmark::State&, int)> cases[] = {
        {"BM_LoadBareStructs", &BM_LoadBareStructs},
        {"BM_LoadObjectSystem", &BM_LoadObjectSystem},
        {"BM_CommitBareInserts", &BM_CommitBareInserts},
        {"BM_CommitObjectSystem", &BM_CommitObjectSystem}};
    for (const auto& [name, run] : cases)
      benchmark::RegisterBenchmark((name + label).c_str(), run, size)
          ->Unit(benchmark::kMillisecond)
          ->Iterations(runs);
  }
}

// Registered during static initialisation and not through registerCases, as these two do not
// depend on the size.
BENCHMARK(BM_SaveChangesBareUpdates)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SaveChangesChecked)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

benchsupport::Benchmark benchsupport::ThisBenchmark() {
  return {.application = Application::Core, .prepare = registerCases, .summary = [](const Times&) {
            // Prints nothing unless both sides have run, for instance when a filter left one out.
            // A mean of 120 ms against 100 ms is 1.2 and meets a goal of 1.3.
            auto line = [](const std::string& measure, const Totals& ours, const Totals& floor, double goal,
                           const std::string& goalText) {
              if (!ours.runs || !floor.runs) return;
              const double ratio = ours.mean() / floor.mean();
              ReportResult(measure, Millis(ours.mean() * 1000), Millis(floor.mean() * 1000), ratio, goalText,
                           ratio <= goal);
            };
            for (int size : Sizes()) {
              const std::string label = SizeLabel(size);
              // Looking up a size that did not run adds an empty Totals with runs at 0, which the
              // checks below skip.
              const Totals &load = loadMapper[size], &loadFloor = loadBare[size];
              const Totals &commit = commitMapper[size], &commitFloor = commitBare[size];
              line("persist: load " + label + " objects against a bare QSqlQuery read", load, loadFloor, 1.3,
                   "<= 1.3x");
              line("persist: commit " + label + " new objects against a prepared-insert loop", commit,
                   commitFloor, 1.3, "<= 1.3x");
              // Repeats the check made in line, because the ratio and the bytes per run are
              // divided here as well.
              if (load.runs && loadFloor.runs)
                RecordGrowth("persist: load", "sqlite", size, load.mean() * 1e3, loadFloor.mean() * 1e3,
                             load.mean() / loadFloor.mean(), load.objects, load.bytes / load.runs);
              if (commit.runs && commitFloor.runs)
                RecordGrowth("persist: commit", "sqlite", size, commit.mean() * 1e3, commitFloor.mean() * 1e3,
                             commit.mean() / commitFloor.mean(), commit.objects);
            }
            line("persist: save 10k changed objects, checked, against bare updates", changeMapper, changeBare,
                 2, "<= 2x");
          }};
}

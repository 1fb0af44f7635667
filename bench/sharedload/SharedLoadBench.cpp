// Fifty clients, 25 on each of two Materials (each on its own private bus)
// over one PostgreSQL catalogue filled from the shipped sample, for 60 s:
// each client reads ("properties", "groupmembers", GetObjects), creates
// materials, sets densities and deletes materials the others touch too.
// Every answer code, call failure and hang (no answer in 30 s) is counted;
// then the database is checked against what the clients were told: no
// material told made or told kept (14 on its deletion) is missing, no
// property link or value is stored twice, none is without its owner.
// VELTRANO_SHAREDLOAD_SECONDS and VELTRANO_SHAREDLOAD_CLIENTS (per server)
// change the run; every call goes to sharedload-calls.tsv beside the program.
#include <benchmark/benchmark.h>

#include "bench/common/BenchMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "automation/client/PellundClient.h"
#include "model/testing/SampleFiles.h"
#include "platform/com/Names.h"
#include "platform/com/testing/PrivateBus.h"
#include "platform/dbalias/AliasStore.h"
#include "platform/testkit/TestDatabases.h"
#include "units_server/testing/OrvandoOnBus.h"

namespace {

using Clock = std::chrono::steady_clock;

// Serves twice: a call older than this is counted as a hang, and the wait after the load lasts
// this long plus one second.
constexpr int kHangMs = 30000;

// A variable that is unset, not a number, zero or negative gives the fallback: "0" and "abc" both
// leave 25 clients per server.
int setting(const char* name, int fallback) {
  bool ok = false;
  const int v = qEnvironmentVariableIntValue(name, &ok);
  return ok && v > 0 ? v : fallback;
}

// One call as a client saw it.
struct Call {
  // Both times are read from Shared::clock, so calls of different clients can be put in order.
  qint64 startMs = 0, endMs = 0;
  int server = 0, client = 0;
  QString request, object;
  int code = -1;  // -1: the call failed
  QString text;   // the error text or the failure's
};

// What the clients share: the materials they pick from, and every call.
struct Shared {
  // Guards pool and calls once the threads run. The clock needs no lock because it is started
  // before the first thread and only read afterwards.
  std::mutex mutex;
  // Ids are added and never taken out, so clients go on picking materials that another client has
  // already deleted; such calls are part of the load.
  std::vector<QString> pool;  // materials anyone may change or delete
  std::vector<Call> calls;
  QElapsedTimer clock;
  std::atomic<bool> stop{false};

  // Returns a copy, so the caller holds no reference into a vector that may grow meanwhile. An
  // empty pool gives an empty id.
  QString pick(std::mt19937& random) {
    std::lock_guard lock(mutex);
    if (pool.empty()) return {};
    // The newest materials most of the time, so that clients meet.
    const size_t n = pool.size();
    const size_t window = std::min<size_t>(n, 30);
    // Counts back from the end: with 500 ids the window is 30 and the index falls in 470 to 499;
    // with 5 ids it covers all of them, 0 to 4.
    return pool[n - 1 - std::uniform_int_distribution<size_t>(0, window - 1)(random)];
  }
  void add(const QString& id) {
    std::lock_guard lock(mutex);
    pool.push_back(id);
  }
  void record(Call call) {
    std::lock_guard lock(mutex);
    calls.push_back(std::move(call));
  }
};

// The client's own thread makes the calls; the main thread watches it through the atomics alone
// and leaves the provider untouched while the thread runs.
struct Client {
  int server = 0, number = 0;
  automation::IPellundProvider provider;
  std::atomic<qint64> callStartedMs{-1};  // -1: between calls
  std::atomic<bool> hangCounted{false};
  std::atomic<bool> done{false};
};

struct Ids {
  QString group, density;
};

// The loop of one client's thread. A roll of 0 to 99 picks the request: 15% properties, 10%
// groupmembers, 5% GetObjects, 25% objectnew, 27% setproperty and 18% objectdelete. A call that
// throws is recorded with code -1 and the loop goes on, so one failure does not lower the load.
void work(Client& c, Shared& shared, const Ids& ids, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> dice(0, 99);
  int made = 0;
  while (!shared.stop.load()) {
    const int roll = dice(random);
    Call call;
    call.server = c.server;
    call.client = c.number;
    // The provider's request is used again for each call, so the attributes of the previous one
    // must be cleared or they would be sent along.
    pellund::IBORequest& r = c.provider.Request();
    r.Attributes().Clear();
    bool getObjects = false;
    if (roll < 15) {
      call.request = "properties";
      call.object = shared.pick(random);
      r.SetName("properties");
      r.Attributes().Add("Action", "get");
      r.Attributes().Add("ClassID", "Material");
      r.Attributes().Add("ObjectID", call.object);
    } else if (roll < 25) {
      call.request = "groupmembers";
      call.object = ids.group;
      r.SetName("groupmembers");
      r.Attributes().Add("ClassID", "MaterialGroup");
      r.Attributes().Add("ObjectID", ids.group);
    } else if (roll < 30) {
      call.request = "GetObjects";
      // This request is a method of its own on the provider and leaves the request object
      // unfilled; the flag selects that method below.
      getObjects = true;
    } else if (roll < 55) {
      call.request = "objectnew";
      r.SetName("objectnew");
      r.Attributes().Add("ClassID", "Material");
      // Server, client and a running number keep the names apart within a run: "Нагрузка 1-7-3" is
      // the third material that client 7 of server 1 tried to make.
      r.Attributes().Add("Name", QStringLiteral("Нагрузка %1-%2-%3").arg(c.server).arg(c.number).arg(++made));
      r.Attributes().Add("PartOf", ids.group);
    } else if (roll < 82) {
      call.request = "setproperty";
      call.object = shared.pick(random);
      r.SetName("setproperty");
      r.Attributes().Add("ClassID", "Material");
      r.Attributes().Add("ObjectID", call.object);
      r.Attributes().Add("PropID", ids.density);
      // Gives 7000 to 7990 in steps of 10, so clients that meet on one material mostly write
      // different values.
      r.Attributes().Add("Value", QString::number(7000 + dice(random) * 10));
    } else {
      call.request = "objectdelete";
      call.object = shared.pick(random);
      r.SetName("objectdelete");
      r.Attributes().Add("ClassID", "Material");
      r.Attributes().Add("ObjectID", call.object);
    }
    call.startMs = shared.clock.elapsed();
    // Published before the call goes out, so that the main thread can measure its age while this
    // thread is blocked in it.
    c.callStartedMs = call.startMs;
    try {
      const pellund::IBOResponse* answer = nullptr;
      if (getObjects) {
        answer = c.provider.GetObjects("Material", 0);
      } else {
        c.provider.Execute();
        answer = &c.provider.Response();
      }
      call.code = answer->ErrorCode();
      call.text = answer->ErrorText();
      // The id is known only from the answer. Once in the pool, the new material can be picked by
      // clients of both servers at once.
      if (call.request == "objectnew" && call.code == 0) {
        const pellund::IBOAttribute* id = answer->Attributes().Find("ObjectID");
        call.object = id ? id->Value() : QString();
        if (!call.object.isEmpty()) shared.add(call.object);
      }
    } catch (const std::exception& e) {
      call.code = -1;
      call.text = QString::fromUtf8(e.what());
    }
    call.endMs = shared.clock.elapsed();
    // The start is withdrawn before the flag is cleared. In the opposite order the watcher could
    // find the old start beside a cleared flag and count the same hang again.
    c.callStartedMs = -1;
    c.hangCounted = false;
    shared.record(std::move(call));
  }
  // Set after the last call is recorded, so when every client is done the list of calls is
  // complete.
  c.done = true;
}

// Filled by the main thread alone, hence without a lock. A text in error means that the run gave
// no valid result, and the summary then prints no report.
struct Figures {
  QString error;
  int clients = 0, seconds = 0;
  qint64 calls = 0, hangs = 0, lost = 0, doubledLinks = 0, doubledValues = 0, ownerless = 0;
  // Failed calls are counted here too, under code -1; failures holds the same calls again by their
  // text.
  std::map<QString, std::map<int, qint64>> codes;  // request -> code -> count
  std::map<QString, qint64> failures;              // failure text -> count
  std::vector<QString> lostLines, rowLines;
  QString log;
  bool serversEnded = true;
};
Figures figures;

// Runs a query that gives one number. A failure returns -1 and leaves its text in figures.error,
// so a caller need not test the result.
qint64 scalar(QSqlDatabase& db, const QString& sql) {
  QSqlQuery q(db);
  if (!q.exec(sql) || !q.next()) {
    figures.error = "SQL failed: " + sql + ": " + q.lastError().text();
    return -1;
  }
  return q.value(0).toLongLong();
}

// Compares what the clients were told with the rows now stored. It must run after the servers have
// written their changes, or materials still held in memory would look lost.
void check(QSqlDatabase& db, const std::vector<Call>& calls) {
  std::set<QString> stored;
  QSqlQuery q(db);
  if (!q.exec("SELECT OBJECTID FROM MATERIAL")) {
    figures.error = "SQL failed: " + q.lastError().text();
    return;
  }
  while (q.next()) stored.insert(q.value(0).toString());
  // A material anyone was told deleted may be gone; one told made or told
  // kept must be there otherwise.
  std::set<QString> deleted;
  // Deletions are gathered in a pass of their own, because the one that explains a missing
  // material may stand anywhere in the list. A material made at 1,000 ms and deleted by another
  // client at 5,000 ms is not lost.
  for (const Call& c : calls)
    if (c.request == "objectdelete" && c.code == 0) deleted.insert(c.object);
  std::set<QString> lost;
  for (const Call& c : calls) {
    const bool kept =
        (c.request == "objectnew" && c.code == 0) || (c.request == "objectdelete" && c.code == 14);
    // The last test lists each material once: if three clients were told 14 for the same missing
    // material, it counts as one loss.
    if (!kept || c.object.isEmpty() || deleted.count(c.object) || stored.count(c.object) ||
        lost.count(c.object))
      continue;
    lost.insert(c.object);
    figures.lostLines.push_back(QStringLiteral("%1 (told %2 by %3 at %4 ms on server %5)")
                                    .arg(c.object, QString::number(c.code), c.request)
                                    .arg(c.startMs)
                                    .arg(c.server));
  }
  figures.lost = qint64(lost.size());
  figures.doubledLinks = scalar(db,
                                "SELECT COUNT(*) FROM (SELECT PROPHAVINGOBJECT, PROPDEF FROM PROPERTIES "
                                "GROUP BY PROPHAVINGOBJECT, PROPDEF HAVING COUNT(*) > 1) d");
  // Counts groups, not surplus rows: three copies of one value add 1. GROUP BY puts NULL contexts
  // together, so two values without a context under one link count as doubled.
  figures.doubledValues = scalar(db,
                                 "SELECT COUNT(*) FROM (SELECT PROPERTIES, CONTEXT FROM PROPVALUE "
                                 "GROUP BY PROPERTIES, CONTEXT HAVING COUNT(*) > 1) d");
  // The rows behind the doubled and owner-less figures, for the report.
  const char* rows[] = {
      "SELECT 'doubled value', v.BOLD_ID, v.PROPERTIES, p.PROPHAVINGOBJECT, v.BU_ORIGIN FROM PROPVALUE v "
      "LEFT JOIN PROPERTIES p ON p.BOLD_ID = v.PROPERTIES WHERE (v.PROPERTIES, COALESCE(v.CONTEXT, 0)) IN "
      "(SELECT PROPERTIES, COALESCE(CONTEXT, 0) FROM PROPVALUE GROUP BY PROPERTIES, CONTEXT HAVING COUNT(*) "
      "> 1)",
      "SELECT 'owner-less link', BOLD_ID, PROPDEF, PROPHAVINGOBJECT, NULL FROM PROPERTIES WHERE "
      "PROPHAVINGOBJECT "
      "NOT IN (SELECT BOLD_ID FROM BOLD_OBJECT)",
      "SELECT 'owner-less value', BOLD_ID, PROPERTIES, CONTEXT, BU_ORIGIN FROM PROPVALUE WHERE PROPERTIES IS "
      "NULL "
      "OR PROPERTIES NOT IN (SELECT BOLD_ID FROM BOLD_OBJECT)"};
  // These rows only explain the figures, so a query that fails is passed over. COALESCE is needed
  // in the first one because IN never matches a NULL context, and its LEFT JOIN keeps values whose
  // link row is gone.
  for (const char* sql : rows) {
    QSqlQuery r(db);
    if (!r.exec(sql)) continue;
    while (r.next())
      figures.rowLines.push_back(QStringLiteral("%1: row %2 (%3, %4) %5")
                                     .arg(r.value(0).toString(), r.value(1).toString(), r.value(2).toString(),
                                          r.value(3).toString(), r.value(4).toString()));
  }
  // For values the NULL test is spelled out, since NULL NOT IN (...) is not true in SQL and such a
  // row would go uncounted.
  figures.ownerless =
      scalar(
          db,
          "SELECT COUNT(*) FROM PROPERTIES WHERE PROPHAVINGOBJECT NOT IN (SELECT BOLD_ID FROM BOLD_OBJECT)") +
      scalar(db,
             "SELECT COUNT(*) FROM PROPVALUE WHERE PROPERTIES IS NULL OR PROPERTIES NOT IN "
             "(SELECT BOLD_ID FROM BOLD_OBJECT)");
}

void writeLog(const std::vector<Call>& calls) {
  figures.log = QCoreApplication::applicationDirPath() + "/sharedload-calls.tsv";
  QFile file(figures.log);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  QTextStream out(&file);
  out << "start_ms\tend_ms\tserver\tclient\trequest\tobject\tcode\ttext\n";
  // One call per line: tabs and line breaks in the error text become spaces, on a copy because
  // replace changes its string in place.
  for (const Call& c : calls)
    out << c.startMs << '\t' << c.endMs << '\t' << c.server << '\t' << c.client << '\t' << c.request << '\t'
        << c.object << '\t' << c.code << '\t' << QString(c.text).replace('\n', ' ').replace('\t', ' ')
        << '\n';
}

void printTable() {
  std::printf("\nShared catalogue load: %d clients, 2 servers, one PostgreSQL catalogue, %d s\n",
              figures.clients, figures.seconds);
  std::printf("%-14s %s\n", "calls", QByteArray::number(figures.calls).constData());
  for (const auto& [request, codes] : figures.codes) {
    // Code -1 sorts first, so a line can read "failed 3, 0: 812, 14: 5".
    QStringList parts;
    for (const auto& [code, n] : codes)
      parts << (code == -1 ? QStringLiteral("failed %1").arg(n) : QStringLiteral("%1: %2").arg(code).arg(n));
    std::printf("  %-12s %s\n", qPrintable(request), qPrintable(parts.join(", ")));
  }
  std::printf("%-14s %lld\n", "hangs", figures.hangs);
  std::printf("%-14s %lld\n", "lost", figures.lost);
  for (const QString& l : figures.lostLines) std::printf("  %s\n", qPrintable(l));
  std::printf("%-14s %lld links, %lld values\n", "doubled", figures.doubledLinks, figures.doubledValues);
  std::printf("%-14s %lld\n", "owner-less", figures.ownerless);
  for (const QString& l : figures.rowLines) std::printf("  %s\n", qPrintable(l));
  qint64 failed = 0;
  for (const auto& [text, n] : figures.failures) failed += n;
  std::printf("%-14s %lld\n", "call failures", failed);
  for (const auto& [text, n] : figures.failures) std::printf("  %lld x %s\n", n, qPrintable(text));
  if (!figures.serversEnded) std::printf("a server did not end after its clients left\n");
  std::printf("every call: %s\n", qPrintable(figures.log));
}

void report() {
  printTable();
  qint64 failed = 0;
  for (const auto& [text, n] : figures.failures) failed += n;
  const auto zero = [](const char* what, qint64 n) {
    benchsupport::ReportAbsolute(std::string("sharedload: ") + what, std::to_string(n), "0", n == 0);
  };
  // The number of calls has no goal; it is reported as passed to give the scale for the zeros
  // asked for below.
  benchsupport::ReportAbsolute(QStringLiteral("sharedload: calls of %1 clients on 2 servers in %2 s")
                                   .arg(figures.clients)
                                   .arg(figures.seconds)
                                   .toStdString(),
                               std::to_string(figures.calls), "-", true);
  zero("hangs (no answer in 30 s)", figures.hangs);
  zero("materials lost", figures.lost);
  zero("property links and values doubled", figures.doubledLinks + figures.doubledValues);
  zero("property links and values without owner", figures.ownerless);
  zero("call failures", failed);
}

// Prepares the database, both buses and the clients, runs the load, then checks. Any step of the
// preparation that fails leaves its reason in figures.error and returns. Locals are destroyed in
// reverse order, so clients go before buses and buses before the database.
void runLoad() {
  testkit::PgServer server;
  if (!testkit::pgServer(server)) {
    figures.error = "no PostgreSQL test server (run through scripts/bench)";
    return;
  }
  testkit::TempPgDatabase database(server);
  if (!database.error().isEmpty()) {
    figures.error = database.error();
    return;
  }
  // Both buses define the same alias name, each in its own settings, and both lead to this one
  // database. That is what makes two separate servers share a catalogue.
  const dbalias::AliasDefinition alias{
      "QPSQL", database.databaseName(), server.host, server.port, server.user, {}};
  std::vector<std::unique_ptr<comtest::PrivateBus>> buses;
  for (int i = 0; i < 2; ++i) {
    auto bus = std::make_unique<comtest::PrivateBus>();
    if (!bus->ok()) {
      figures.error = "dbus-daemon did not start";
      return;
    }
    dbalias::AliasStore(bus->settingsHome() + "/aliases.ini").define("MaterialsAccess", alias);
    if (bus->run(MATERIALS_PROGRAM, {"-RegServer"}) != 0 || !unitstest::RegisterOrvando(*bus)) {
      figures.error = "-RegServer failed";
      return;
    }
    buses.push_back(std::move(bus));
  }
  QString copyError;
  // Copied through the first bus only, as the second alias leads to the same database.
  if (buses[0]->run(COPY_CATALOGUE_PROGRAM, {cattest::shippedSample(), "MaterialsAccess"}, &copyError,
                    120000) != 0) {
    figures.error = "CopyCatalogue failed: " + copyError;
    return;
  }
  // A direct connection that bypasses the servers: it finds the ids before the load and reads the
  // stored rows after it.
  QSqlDatabase db = database.open("sharedload-check");
  Ids ids;
  Shared shared;
  {
    QSqlQuery q(db);
    // Takes the lowest BOLD_ID among groups that hold materials, so "groupmembers" has something
    // to list and the choice is the same in each run.
    if (q.exec("SELECT g.OBJECTID FROM MATERIALGROUP g WHERE g.BOLD_ID IN (SELECT PARTOF FROM MATERIAL) "
               "ORDER BY g.BOLD_ID") &&
        q.next())
      ids.group = q.value(0).toString();
    if (q.exec("SELECT OBJECTID FROM PROPDEF WHERE CODE = 'RO'") && q.next())
      ids.density = q.value(0).toString();
    // The order matters: pick favours the end of the pool, so the first calls go to the 30
    // materials with the highest BOLD_ID.
    if (q.exec("SELECT OBJECTID FROM MATERIAL ORDER BY BOLD_ID"))
      while (q.next()) shared.pool.push_back(q.value(0).toString());
  }
  if (ids.group.isEmpty() || ids.density.isEmpty() || shared.pool.empty()) {
    figures.error = "the copied sample has no group, density or material";
    return;
  }

  const int perServer = setting("VELTRANO_SHAREDLOAD_CLIENTS", 25);
  figures.seconds = setting("VELTRANO_SHAREDLOAD_SECONDS", 60);
  figures.clients = 2 * perServer;
  // Held by pointer because atomics make a Client immovable, and because the threads keep
  // references that must stay valid.
  std::vector<std::unique_ptr<Client>> clients;
  for (int s = 0; s < 2; ++s)
    for (int i = 0; i < perServer; ++i) {
      auto c = std::make_unique<Client>();
      c->server = s + 1;
      c->number = i + 1;
      try {
        // Each client has a connection of its own. Its name counts from 0 while the log counts
        // from 1: "client0-4" is client 5 of server 1.
        c->provider = automation::IPellundProvider::Create(
            buses[s]->connect(QStringLiteral("client%1-%2").arg(s).arg(i)));
      } catch (const std::exception& e) {
        figures.error = QStringLiteral("a client could not reach Materials: ") + e.what();
        return;
      }
      clients.push_back(std::move(c));
    }
  // Checked for each client before the clock starts, so that neither server enters the load
  // without its catalogue.
  for (auto& c : clients)
    if (c->provider.Status() & 1) {
      figures.error = "the catalogue did not open";
      return;
    }

  shared.clock.start();
  std::vector<std::thread> threads;
  // std::thread copies its arguments, hence the reference wrappers. Fixed seeds repeat each
  // client's rolls from run to run, though not the way the calls interleave.
  for (size_t i = 0; i < clients.size(); ++i)
    threads.emplace_back(work, std::ref(*clients[i]), std::ref(shared), std::cref(ids), unsigned(1000 + i));
  // Called about every 200 ms; exchange lets a call count once only. A call begun at 5,000 ms is
  // counted at the first look after 35,000 ms and not at later ones.
  const auto countHangs = [&] {
    const qint64 now = shared.clock.elapsed();
    for (auto& c : clients) {
      const qint64 started = c->callStartedMs;
      if (started >= 0 && now - started > kHangMs && !c->hangCounted.exchange(true)) ++figures.hangs;
    }
  };
  while (shared.clock.elapsed() < figures.seconds * 1000) {
    QThread::msleep(200);
    countHangs();
  }
  shared.stop = true;
  // The calls under way may finish; one still waiting after its 30 s is a hang.
  const qint64 until = shared.clock.elapsed() + kHangMs + 1000;
  // The extra second lets a late call still pass the limit. If the load stops at 60,000 ms, the
  // wait ends at about 91,000 ms, and a call begun at 59,999 ms is counted from 90,000 ms on.
  bool allDone = false;
  while (!allDone && shared.clock.elapsed() < until) {
    QThread::msleep(200);
    countHangs();
    allDone = true;
    for (auto& c : clients) allDone = allDone && c->done;
  }
  std::vector<Call> calls;
  {
    // The lock is still needed, as a client left behind may get its answer and record it during
    // the copy.
    std::lock_guard lock(shared.mutex);
    calls = shared.calls;
  }
  if (!allDone) {
    // A client still waiting is left behind: what the others were told is
    // checked and reported now, and the program ends without waiting for it.
    figures.serversEnded = false;
    figures.calls = qint64(calls.size());
    for (const Call& c : calls) {
      ++figures.codes[c.request][c.code];
      if (c.code == -1) ++figures.failures[c.request + ": " + c.text];
    }
    writeLog(calls);
    check(db, calls);
    report();
    // _Exit need not write out buffered output, so the report is flushed first.
    std::fflush(stdout);
    // Returning normally would destroy threads not yet joined, which calls std::terminate, and
    // joining them could wait forever. The benchmark's summary is not reached from here, which is
    // why report is called directly above.
    std::_Exit(1);
  } else {
    // Joined before the clients are cleared, because each thread works on a reference to its
    // Client.
    for (auto& t : threads) t.join();
    // The servers end with their last client and save what they hold.
    clients.clear();
    for (auto& bus : buses) {
      QDBusConnection watch = bus->connect("watch");
      // The wait stands left of && so that it runs for the second server even when the first did
      // not end; the check below reads what both have saved.
      figures.serversEnded =
          bus->waitForOwner(watch, com::busName("Materials"), false, 30000) && figures.serversEnded;
    }
  }
  figures.calls = qint64(calls.size());
  for (const Call& c : calls) {
    ++figures.codes[c.request][c.code];
    if (c.code == -1) ++figures.failures[c.request + ": " + c.text];
  }
  // Written before the check, so the calls are on disk whatever the queries then do.
  writeLog(calls);
  check(db, calls);
}

void BM_SharedLoad(benchmark::State& state) {
  for (auto _ : state) runLoad();
  if (!figures.error.isEmpty()) state.SkipWithError(figures.error.toUtf8().constData());
}

// One iteration only: figures is global and adds up, so a second run would mix its counts with the
// first.
BENCHMARK(BM_SharedLoad)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

// With an error the figures may be half filled, and without calls the zeros would mean nothing, so
// neither case is reported.
benchsupport::Benchmark benchsupport::ThisBenchmark() {
  return {.application = Application::Core, .summary = [](const Times&) {
            if (figures.error.isEmpty() && figures.calls > 0) report();
          }};
}

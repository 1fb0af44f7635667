// GetObjects of "MATERIAL" (options 0: names, descriptions and documents, no
// values) from a real Materials over the bus, over the shipped sample grown
// to 20,000 more materials. Cold, as a client's first request meets it: a
// Materials just started for it by the client's CreateInstance (timed on
// its own: the program's start), which reads nothing of the catalogue, then
// the first GetObjects, measured in turn with its floor, the same reply
// relayed through the bus daemon by a trivial libdbus program
// (getobjects_bench_relay) to a trivial libdbus receiver that visits every
// value. Where the time goes: warm, the handler alone, to a client that
// reads nothing, packing; and a bare SQL read of the same rows and columns
// (the materials with their standard's name).
#include <benchmark/benchmark.h>

#include "bench/common/BenchMain.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <vector>

#include "automation/ProviderHost.h"
#include "automation/client/PellundClient.h"
#include "automation/handlers/Handlers.h"
#include "automation/tests/FileHost.h"
#include "data/sample/SampleCatalogue.h"
#include "model/MaterialClasses_classes.h"
#include "model/ModelServices.h"
#include "model/testing/SampleFiles.h"
#include "platform/com/Names.h"
#include "platform/com/testing/PrivateBus.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/pellund/Pellund.h"
#include "platform/pellund/PellundWire.h"

#ifdef VELTRANO_HAVE_LIBDBUS
#include <dbus/dbus.h>
#endif

namespace {

constexpr int kAdded = 20000;

struct World {
  comtest::PrivateBus bus;
  QDBusConnection connection{QString()};
  automation::IPellundProvider provider;
  QString file, error;
  int materials = 0;

  World() {
    file = bus.dataHome() + "/veltrano/MaterialsAccess.sqlite";
    if (!bus.ok() || !QDir().mkpath(bus.dataHome() + "/veltrano") || !cattest::copyShippedSample(file)) {
      error = "no bus or no sample catalogue";
      return;
    }
    grow();
    if (bus.run(MATERIALS_PROGRAM, {"-RegServer"}) != 0) {
      error = "-RegServer failed";
      return;
    }
    connection = bus.connect("bench");
    provider = automation::IPellundProvider::Create(connection);
  }

  // 20,000 materials spread over the sample's groups, each with a standard.
  void grow() {
    sample::catalogueModel();
    model::modelServices() = model::ModelServices();
    {
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "grow");
      db.setDatabaseName(file);
      db.open();
      bo::ObjectSystem s(sample::catalogueModel());
      bo::PersistenceMapper mapper(s, db);
      mapper.open();
      const auto groups = bo::evaluateQuery(mapper, u"MaterialGroup.allInstances").objects;
      auto* standard =
          static_cast<TGOST_Mat*>(bo::evaluateQuery(mapper, u"GOST_Mat.allInstances").objects.at(0));
      for (int i = 0; i < kAdded; ++i) {
        auto* m = s.create<TMaterial>();
        m->Set_Name(QStringLiteral("Сплав %1").arg(i));
        m->Set_Description(QByteArray("образец"));
        m->Set_partOf(static_cast<TAbsTreeNode*>(groups.at(size_t(i) % groups.size())));
        m->Set_gost_Mat(standard);
      }
      mapper.UpdateDatabase();
      QSqlQuery q(db);
      q.exec("SELECT COUNT(*) FROM MATERIAL");
      materials = q.next() ? q.value(0).toInt() : 0;
    }
    QSqlDatabase::removeDatabase("grow");
  }
};

World& world() {
  static World w;
  return w;
}

void BM_GetObjects(benchmark::State& state) {
  World& w = world();
  if (!w.error.isEmpty()) return state.SkipWithError(w.error.toUtf8().constData());
  for (auto _ : state) {
    const pellund::IBOResponse* r = w.provider.GetObjects("MATERIAL", 0);
    if (r->Count() != w.materials) state.SkipWithError("not every material");
  }
}

// The handler alone, in this process over the same file: what the request
// costs before its answer crosses the bus; warm (asked before in the same
// object system), or cold (a fresh object system each time, its opening not
// timed: the objects read and made).
void BM_GetObjectsHandler(benchmark::State& state) {
  World& w = world();
  if (!w.error.isEmpty()) return state.SkipWithError(w.error.toUtf8().constData());
  const bool cold = state.range(0);
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "handler");
    db.setDatabaseName(w.file);
    db.open();
    auto system = std::make_unique<bo::ObjectSystem>(sample::catalogueModel());
    auto mapper = std::make_unique<bo::PersistenceMapper>(*system, db);
    mapper->open();
    auto host = std::make_unique<automation::testing::FileHost>(*system);
    automation::SetHost(host.get());
    for (auto _ : state) {
      if (cold) {
        state.PauseTiming();
        automation::SetHost(nullptr);
        host.reset();
        mapper.reset();
        system = std::make_unique<bo::ObjectSystem>(sample::catalogueModel());
        mapper = std::make_unique<bo::PersistenceMapper>(*system, db);
        mapper->open();
        host = std::make_unique<automation::testing::FileHost>(*system);
        automation::SetHost(host.get());
        state.ResumeTiming();
      }
      pellund::IBOResponse response;
      automation::handlers::AnswerGetObjects("MATERIAL", 0, response);
      if (response.Count() != w.materials) state.SkipWithError("not every material");
    }
    automation::SetHost(nullptr);
  }
  QSqlDatabase::removeDatabase("handler");
}

// The same rows and columns straight from the file.
void BM_BareSql(benchmark::State& state) {
  World& w = world();
  if (!w.error.isEmpty()) return state.SkipWithError(w.error.toUtf8().constData());
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bare");
    db.setDatabaseName(w.file);
    db.open();
    for (auto _ : state) {
      QSqlQuery q(db);
      q.setForwardOnly(true);
      q.exec(
          "SELECT m.OBJECTID, m.NAME, m.DESCRIPTION, g.NAME FROM MATERIAL m LEFT JOIN GOST_MAT g "
          "ON g.BOLD_ID = m.GOST_MAT");
      int n = 0;
      QString text;
      while (q.next()) {
        text = q.value(0).toString() + q.value(1).toString() + q.value(2).toString() + q.value(3).toString();
        ++n;
      }
      if (n != w.materials) state.SkipWithError("not every material");
    }
  }
  QSqlDatabase::removeDatabase("bare");
}

#ifdef VELTRANO_HAVE_LIBDBUS
// Plain libdbus on the bench's bus, no Qt in between: what the bus itself
// costs for the reply GetObjects sends.
class RawConnection {
 public:
  explicit RawConnection(const QString& address) {
    DBusError e;
    dbus_error_init(&e);
    c_ = dbus_connection_open_private(address.toUtf8().constData(), &e);
    if (c_ && !dbus_bus_register(c_, &e)) close();
    dbus_error_free(&e);
  }
  ~RawConnection() { close(); }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;
  DBusConnection* get() const { return c_; }
  // Sends and waits; the reply, or null for an error reply or none.
  DBusMessage* call(DBusMessage* message) const {
    DBusError e;
    dbus_error_init(&e);
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(c_, message, DBUS_TIMEOUT_INFINITE, &e);
    dbus_error_free(&e);
    dbus_message_unref(message);
    return reply;
  }

 private:
  void close() {
    if (!c_) return;
    dbus_connection_close(c_);
    dbus_connection_unref(c_);
    c_ = nullptr;
  }
  DBusConnection* c_ = nullptr;
};

// GetObjects("MATERIAL", 0) with an empty request, as any client may send it.
DBusMessage* getObjectsCall(const com::RemoteRef& ref) {
  DBusMessage* m =
      dbus_message_new_method_call(ref.service().toUtf8().constData(), ref.path().toUtf8().constData(),
                                   ref.interface().toUtf8().constData(), "GetObjects");
  DBusMessageIter it, request, list;
  dbus_message_iter_init_append(m, &it);
  dbus_message_iter_open_container(&it, DBUS_TYPE_STRUCT, nullptr, &request);
  const char* empty = "";
  const dbus_bool_t allowMissing = TRUE;
  dbus_message_iter_append_basic(&request, DBUS_TYPE_STRING, &empty);
  dbus_message_iter_append_basic(&request, DBUS_TYPE_BOOLEAN, &allowMissing);
  for (const char* element : {"(iss)", "(isss)", "(iiss)"}) {
    dbus_message_iter_open_container(&request, DBUS_TYPE_ARRAY, element, &list);
    dbus_message_iter_close_container(&request, &list);
  }
  dbus_message_iter_close_container(&it, &request);
  const char* classId = "MATERIAL";
  const dbus_int32_t options = 0;
  dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &classId);
  dbus_message_iter_append_basic(&it, DBUS_TYPE_INT32, &options);
  return m;
}

// Every basic value of a message, as the least any reader must touch.
int walk(DBusMessageIter* it) {
  int n = 0;
  for (int type; (type = dbus_message_iter_get_arg_type(it)) != DBUS_TYPE_INVALID;
       dbus_message_iter_next(it)) {
    if (dbus_type_is_container(type)) {
      DBusMessageIter sub;
      dbus_message_iter_recurse(it, &sub);
      n += walk(&sub);
    } else {
      DBusBasicValue v;
      dbus_message_iter_get_basic(it, &v);
      ++n;
    }
  }
  return n;
}

const QString kRelay = "org.veltrano.BenchRelay";

struct RawWorld {
  std::unique_ptr<RawConnection> client;
  DBusMessage* reply = nullptr;  // one GetObjects reply of Materials
  int values = 0;
  int bytes = 0;
  QTemporaryDir folder;
  QString error;

  explicit RawWorld(World& w) {
    if (!w.error.isEmpty()) {
      error = w.error;
      return;
    }
    client = std::make_unique<RawConnection>(w.bus.address());
    if (!client->get()) {
      error = "no libdbus connection";
      return;
    }
    reply = client->call(getObjectsCall(*w.provider.ref()));
    if (!reply || dbus_message_get_type(reply) != DBUS_MESSAGE_TYPE_METHOD_RETURN) {
      error = "GetObjects failed over libdbus";
      return;
    }
    DBusMessageIter it;
    if (dbus_message_iter_init(reply, &it)) values = walk(&it);
    char* marshalled = nullptr;
    if (!dbus_message_marshal(reply, &marshalled, &bytes)) {
      error = "the reply could not be marshalled";
      return;
    }
    QFile file(folder.filePath("reply"));
    const bool written = file.open(QIODevice::WriteOnly) && file.write(marshalled, bytes) == bytes;
    dbus_free(marshalled);
    file.close();
    w.bus.start(RELAY_PROGRAM, {file.fileName()});
    if (!written || !w.bus.waitForOwner(w.connection, kRelay, true)) error = "the relay did not start";
  }
  ~RawWorld() {
    if (reply) dbus_message_unref(reply);
  }
};

RawWorld& rawWorld() {
  static RawWorld w(world());
  return w;
}

// Materials answering a plain libdbus client that reads nothing: the
// server's part and the bus, without our client's unpacking.
void BM_GetObjectsRawClient(benchmark::State& state) {
  RawWorld& raw = rawWorld();
  if (!raw.error.isEmpty()) return state.SkipWithError(raw.error.toUtf8().constData());
  for (auto _ : state) {
    DBusMessage* reply = raw.client->call(getObjectsCall(*world().provider.ref()));
    const bool ok = reply && dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN;
    if (reply) dbus_message_unref(reply);
    if (!ok) state.SkipWithError("GetObjects failed over libdbus");
  }
}

// The same reply from a trivial sender (another program) to a trivial
// receiver on the same bus: what dbus-daemon and libdbus alone need for a
// message of that size and shape. With `read`, the receiver also visits
// every value once.
void BM_BusRelay(benchmark::State& state) {
  RawWorld& raw = rawWorld();
  if (!raw.error.isEmpty()) return state.SkipWithError(raw.error.toUtf8().constData());
  for (auto _ : state) {
    DBusMessage* reply = raw.client->call(dbus_message_new_method_call(
        "org.veltrano.BenchRelay", "/org/veltrano/BenchRelay", "org.veltrano.BenchRelay", "Get"));
    if (!reply || dbus_message_get_type(reply) != DBUS_MESSAGE_TYPE_METHOD_RETURN) {
      if (reply) dbus_message_unref(reply);
      return state.SkipWithError("no relayed reply");
    }
    DBusMessageIter it;
    if (state.range(0) && dbus_message_iter_init(reply, &it) && walk(&it) != raw.values)
      state.SkipWithError("values lost on the way");
    dbus_message_unref(reply);
  }
  state.counters["bytes"] = raw.bytes;
}

// Packing the same answer in this process, no bus: through Qt's D-Bus layer
// as Materials packs it, and with libdbus's own iterators (what packing
// without Qt would cost; each text still turned into UTF-8).
const pellund::IBOResponse* clientAnswer() {
  World& w = world();
  if (!w.error.isEmpty()) return nullptr;
  const pellund::IBOResponse* r = w.provider.GetObjects("MATERIAL", 0);
  return r->Count() == w.materials ? r : nullptr;
}

void BM_PackQt(benchmark::State& state) {
  const pellund::IBOResponse* r = clientAnswer();
  if (!r) return state.SkipWithError("no answer");
  const pellund::ResponseOnWire value{
      std::shared_ptr<const pellund::IBOResponse>(std::shared_ptr<void>(), r)};
  for (auto _ : state) {
    QDBusArgument a;
    a << value;
  }
}

void appendText(DBusMessageIter* it, const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  const char* p = utf8.constData();
  dbus_message_iter_append_basic(it, DBUS_TYPE_STRING, &p);
}

template <class... Texts>
void appendStruct(DBusMessageIter* array, std::initializer_list<dbus_int32_t> numbers,
                  const Texts&... texts) {
  DBusMessageIter item;
  dbus_message_iter_open_container(array, DBUS_TYPE_STRUCT, nullptr, &item);
  for (dbus_int32_t n : numbers) dbus_message_iter_append_basic(&item, DBUS_TYPE_INT32, &n);
  (appendText(&item, texts), ...);
  dbus_message_iter_close_container(array, &item);
}

void appendAttributes(DBusMessageIter* array, const pellund::IBOAttributeCollection& c, int parent, int& next,
                      int object = -1) {
  for (int i = 0; i < c.Count(); ++i) {
    const pellund::IBOAttribute* x = c.Item(i);
    const int index = next++;
    if (object < 0)
      appendStruct(array, {parent}, x->Name(), x->Value());
    else
      appendStruct(array, {object, parent}, x->Name(), x->Value());
    appendAttributes(array, x->Attributes(), index, next, object);
  }
}

template <class Visit>
void eachObject(const pellund::IBOObjectCollection& c, int parent, int& next, Visit visit) {
  for (int i = 0; i < c.Count(); ++i) {
    const int index = next++;
    visit(*c.Item(i), index, parent);
    eachObject(c.Item(i)->Objects(), index, next, visit);
  }
}

void BM_PackLibdbus(benchmark::State& state) {
  const pellund::IBOResponse* r = clientAnswer();
  if (!r) return state.SkipWithError("no answer");
  for (auto _ : state) {
    DBusMessage* m = dbus_message_new_signal("/bench", "bench.Pack", "Response");
    DBusMessageIter it, top, array;
    dbus_message_iter_init_append(m, &it);
    dbus_message_iter_open_container(&it, DBUS_TYPE_STRUCT, nullptr, &top);
    int next = 0;
    dbus_message_iter_open_container(&top, DBUS_TYPE_ARRAY, "(iss)", &array);
    appendAttributes(&array, r->Attributes(), -1, next);
    dbus_message_iter_close_container(&top, &array);
    next = 0;
    dbus_message_iter_open_container(&top, DBUS_TYPE_ARRAY, "(isss)", &array);
    eachObject(*r, -1, next, [&array](const pellund::IBOObject& o, int, int parent) {
      appendStruct(&array, {parent}, o.ClassID(), o.ObjectID(), o.DisplayName());
    });
    dbus_message_iter_close_container(&top, &array);
    next = 0;
    int nextAttribute = 0;
    dbus_message_iter_open_container(&top, DBUS_TYPE_ARRAY, "(iiss)", &array);
    eachObject(*r, -1, next, [&array, &nextAttribute](const pellund::IBOObject& o, int index, int) {
      appendAttributes(&array, o.Attributes(), -1, nextAttribute, index);
    });
    dbus_message_iter_close_container(&top, &array);
    const dbus_int32_t code = r->ErrorCode();
    dbus_message_iter_append_basic(&top, DBUS_TYPE_INT32, &code);
    appendText(&top, r->ErrorText());
    dbus_message_iter_close_container(&it, &top);
    if (std::string(dbus_message_get_signature(m)) != pellund::ResponseSignature)
      state.SkipWithError("another signature");
    dbus_message_unref(m);
  }
}

// The first GetObjects of a Materials just started for the client (the
// last reference released, the copy gone, a new one made by CreateInstance,
// timed apart), in turn with the relayed reply, the floor first in even
// pairs.
struct Cold {
  benchsupport::InTurn inTurn;
  double createMs = 0;
  bool ok = false;
};
Cold& cold() {
  static Cold c;
  return c;
}

void BM_GetObjectsColdInTurn(benchmark::State& state) {
  RawWorld& raw = rawWorld();
  if (!raw.error.isEmpty()) return state.SkipWithError(raw.error.toUtf8().constData());
  World& w = world();
  std::vector<double> creates;
  bool failed = false;
  const auto relayed = [&] {
    const double t0 = benchsupport::Now(benchsupport::Clock::Wall);
    DBusMessage* reply = raw.client->call(dbus_message_new_method_call(
        "org.veltrano.BenchRelay", "/org/veltrano/BenchRelay", "org.veltrano.BenchRelay", "Get"));
    DBusMessageIter it;
    failed |= !reply || !dbus_message_iter_init(reply, &it) || walk(&it) != raw.values;
    const double t1 = benchsupport::Now(benchsupport::Clock::Wall);
    if (reply) dbus_message_unref(reply);
    return t1 - t0;
  };
  const auto first = [&] {
    w.provider = automation::IPellundProvider();
    failed |= !w.bus.waitForOwner(w.connection, com::busName("Materials"), false);
    const double t0 = benchsupport::Now(benchsupport::Clock::Wall);
    w.provider = automation::IPellundProvider::Create(w.connection);
    const double t1 = benchsupport::Now(benchsupport::Clock::Wall);
    const pellund::IBOResponse* r = w.provider.GetObjects("MATERIAL", 0);
    const double t2 = benchsupport::Now(benchsupport::Clock::Wall);
    failed |= r->Count() != w.materials;
    creates.push_back(t1 - t0);
    return t2 - t1;
  };
  for (auto _ : state) cold().inTurn = benchsupport::RunInTurn(10, relayed, first);
  if (failed) return state.SkipWithError("a reply was incomplete or Materials did not end");
  std::sort(creates.begin(), creates.end());
  cold().createMs = creates[creates.size() / 2] * 1e3;
  cold().ok = true;
}

BENCHMARK(BM_GetObjectsColdInTurn)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackQt)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackLibdbus)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetObjectsRawClient)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BusRelay)->Arg(0)->Arg(1)->Iterations(10)->Unit(benchmark::kMillisecond);
#endif

BENCHMARK(BM_BareSql)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetObjects)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetObjectsHandler)->Arg(0)->Arg(1)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

benchsupport::Benchmark benchsupport::ThisBenchmark() {
  return {.application = Application::Widgets, .summary = [](const Times& times) {
            const double relay = TimeOf(times, "BM_BusRelay/1/");
            const double bare = TimeOf(times, "BM_BareSql");
#ifdef VELTRANO_HAVE_LIBDBUS
            if (const Cold& c = cold(); c.ok) {
              ReportResult(
                  "automation: GetObjects of 20,000 materials, cold (first request of a copy just started), "
                  "in turn with the same reply relayed between two libdbus programs",
                  Millis(c.inTurn.oursMs), Millis(c.inTurn.floorMs), c.inTurn.ratio, "<= 1.5x",
                  c.inTurn.ratio <= 1.5);
              ReportResult(
                  "automation: CreateInstance starting Materials for the client (apart from the above), "
                  "against that cold GetObjects",
                  Millis(c.createMs), Millis(c.inTurn.oursMs), c.createMs / c.inTurn.oursMs, "", true);
            }
#endif
            // Where the time goes (no goals of their own), against the relay:
            // warm, the handler without the bus, Materials to a client that
            // unpacks nothing, packing; and the relay and bare SQL themselves.
            const double floor = relay > 0 ? relay : bare;
            const std::string floorName = relay > 0 ? "the relay" : "bare SQL";
            const std::pair<const char*, const char*> parts[] = {
                {"BM_GetObjects/", "automation: GetObjects, warm (Materials asked before)"},
                {"BM_GetObjectsHandler/0/", "automation: GetObjects handler alone, in process"},
                {"BM_GetObjectsHandler/1/",
                 "automation: GetObjects handler alone, in process, fresh object system"},
                {"BM_GetObjectsRawClient", "automation: GetObjects to a libdbus client reading nothing"},
                {"BM_BusRelay/0/", "automation: the same reply relayed, nothing visited"},
                {"BM_PackQt", "automation: packing the answer through Qt's D-Bus layer, no bus"},
                {"BM_PackLibdbus", "automation: packing the answer with libdbus alone, no bus"},
                {"BM_BareSql", "automation: bare SQL read of the same rows"},
            };
            for (const auto& [name, measure] : parts)
              if (const double part = TimeOf(times, name); part > 0 && floor > 0)
                ReportResult(std::string(measure) + ", against " + floorName, Millis(part), Millis(floor),
                             part / floor, "", true);
          }};
}

// The provider as clients meet it: a catalogue server started by the bus on
// a private session bus, over a copy of the sample catalogue.
#include <gtest/gtest.h>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include "automation/client/PellundClient.h"
#include "model/testing/SampleFiles.h"
#include "platform/com/Names.h"
#include "platform/com/ServerKit.h"
#include "platform/com/testing/Introspection.h"
#include "platform/com/testing/PrivateBus.h"
#include "platform/pellund/PellundWire.h"
#include "units_server/testing/OrvandoOnBus.h"

using automation::IPellundProvider;

namespace {

const QString kMaterials = "org.veltrano.Materials";
const QString kInterface = "org.veltrano.Pellund.IPellundProvider";

// A catalogue server and the catalogue file it is given a copy of.
struct Server {
  // Becomes the last part of the parameterised test names, as in Servers/AnyServer.X/TestServer,
  // so it must be unique among the values and use characters googletest accepts there.
  const char* name;
  QString program;
  // The source of the copy. The helpers below read their expected values from this file, not from
  // the copy the server works on.
  QString catalogue;
  bool testActions;  // the test server's own actions ("taskinfo" stand-in, "echo", ...)
};

Server testServer() { return {"TestServer", PROVIDER_TEST_SERVER, cattest::generatedCatalogueFile(), true}; }
Server materials() { return {"Materials", MATERIALS_PROGRAM, cattest::shippedSample(), false}; }

// What the catalogue file holds, read with plain SQL.
QVariant scalar(const QString& file, const QString& sql) {
  QVariant v;
  {
    // The inner block destroys the query and the database handle before removeDatabase runs; Qt
    // requires that no object still uses a connection when it is removed. A file that does not
    // open or a query that fails leaves v invalid, which reads as 0 or an empty string.
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "facts");
    db.setDatabaseName(file);
    if (db.open()) {
      QSqlQuery q(db);
      if (q.exec(sql) && q.next()) v = q.value(0);
    }
  }
  QSqlDatabase::removeDatabase("facts");
  return v;
}

class ProviderBusBase : public ::testing::Test {
 protected:
  // Brings up what a test needs, in order: the bus, the catalogue copy in its data home, the
  // registration, then the client connection. A failed assertion returns from here, and googletest
  // then skips the test body. No provider exists yet; a test's first create() asks for one.
  void start(const Server& server) {
    server_ = server;
    ASSERT_TRUE(bus.ok()) << "dbus-daemon did not start";
    ASSERT_TRUE(QDir().mkpath(bus.dataHome() + "/veltrano"));
    // QFile::copy makes no directories and does not overwrite, so the directory is made first and
    // the data home must not hold a catalogue yet.
    ASSERT_TRUE(QFile::copy(server.catalogue, bus.dataHome() + "/veltrano/MaterialsAccess.sqlite"));
    ASSERT_EQ(bus.run(server.program, {"-RegServer"}), 0);
    client = bus.connect("client");
    ASSERT_TRUE(client.isConnected());
  }
  IPellundProvider create(const QDBusConnection& c) { return IPellundProvider::Create(c); }
  IPellundProvider create() { return create(client); }
  bool serverRuns() { return client.interface()->isServiceRegistered(kMaterials).value(); }
  // Runs an action and gives its response attributes as name=value lines.
  QStringList answer(IPellundProvider& p, const QString& action) {
    // The name stays in p's request after the call, and the error code is not looked at; a test
    // that expects an error reads p.Response() itself.
    p.Request().SetName(action);
    p.Execute();
    QStringList out;
    for (int i = 0; i < p.Response().Attributes().Count(); ++i)
      out << p.Response().Attributes().Item(i)->Name() + "=" + p.Response().Attributes().Item(i)->Value();
    return out;
  }
  // Goes round the typed client, so a test can send argument lists the client would not build, and
  // gets a refusal back as an error message to inspect instead of an exception.
  QDBusMessage raw(const IPellundProvider& p, const QString& member, const QVariantList& args) {
    QDBusMessage m = QDBusMessage::createMethodCall(p.ref()->service(), p.ref()->path(), kInterface, member);
    m.setArguments(args);
    return client.call(m, QDBus::Block, 60000);
  }
  // Ordering by BOLD_ID makes the choice repeatable, so two calls within a test give the same
  // material.
  QString firstMaterialID() {
    return scalar(server_.catalogue, "SELECT OBJECTID FROM MATERIAL ORDER BY BOLD_ID LIMIT 1").toString();
  }
  int materialCount() { return scalar(server_.catalogue, "SELECT COUNT(*) FROM MATERIAL").toInt(); }

  comtest::PrivateBus bus;
  // QDBusConnection has no default constructor; this unconnected one is replaced in start(). It is
  // declared after bus and so destroyed before it, while the private bus still exists.
  QDBusConnection client{QString()};
  Server server_;
};

// On the test server only: what needs its test actions.
class ProviderBus : public ProviderBusBase {
 protected:
  void SetUp() override { start(testServer()); }
};

// On the test server and on the real program in automation mode.
class AnyServer : public ProviderBusBase, public ::testing::WithParamInterface<Server> {
 protected:
  void SetUp() override { start(GetParam()); }
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Servers, AnyServer, ::testing::Values(testServer(), materials()),
                         [](const auto& info) { return std::string(info.param.name); });

// With 1 and 2 given out and the first released, the next provider gets 3, not the freed 1. The
// second provider stays alive throughout, so the same server does the counting.
TEST_P(AnyServer, ClientNumbersAreNeverReused) {
  IPellundProvider first = create();
  IPellundProvider second = create();
  EXPECT_EQ(first.ClientNumber(), 1);
  EXPECT_EQ(second.ClientNumber(), 2);
  EXPECT_EQ(first.ProviderName(), "Materials");
  // Both calls just have to succeed here, on either server; their effect is checked through the
  // test server's "ClientNames" action in the next test.
  first.SetClientName("САПР");
  first.ResetClientName();
  first = IPellundProvider();  // released
  IPellundProvider third = create();
  EXPECT_EQ(third.ClientNumber(), 3);
}

// The list follows the order of creation, and a provider without a name shows the default text.
// Releasing the first drops its entry at once, leaving "Name=PDM" and "Live=1". The last call is
// in lower case and reaches the same action.
TEST_F(ProviderBus, ClientNamesFollowTheLiveProviders) {
  IPellundProvider first = create();
  IPellundProvider second = create();
  first.SetClientName("САПР");
  EXPECT_EQ(answer(second, "ClientNames"),
            (QStringList{"Name=САПР", "Name=Неизвестное приложение", "Live=2"}));
  first.ResetClientName();
  EXPECT_EQ(answer(second, "ClientNames"),
            (QStringList{"Name=Неизвестное приложение", "Name=Неизвестное приложение", "Live=2"}));
  second.SetClientName("PDM");
  first = IPellundProvider();
  EXPECT_EQ(answer(second, "clientnames"), (QStringList{"Name=PDM", "Live=1"}));
}

TEST_P(AnyServer, AClientThatLeavesFreesItsProviderAndTheLastReleaseEndsTheServer) {
  // Created first, so it has number 1 and keeps the server running while the other program comes
  // and goes.
  IPellundProvider mine = create();
  // Another program creates a provider and ends without releasing it.
  QProcess other;
  other.setProcessEnvironment(bus.environment());
  other.start("gdbus", {"call", "--session", "--dest", kMaterials, "--object-path", "/org/veltrano/Materials",
                        "--method", "org.veltrano.Automation.ClassFactory.CreateInstance",
                        "Materials.PellundProvider"});
  // Once gdbus has ended, its bus connection is closed, and that is the sole sign the server gets
  // that this provider's owner has left.
  ASSERT_TRUE(other.waitForFinished(30000));
  ASSERT_EQ(other.exitCode(), 0);
  EXPECT_EQ(mine.ClientNumber(), 1);
  mine = IPellundProvider();
  // The server ends only once the other program's provider is gone too.
  EXPECT_TRUE(bus.waitForOwner(client, kMaterials, false))
      << "an automation-started server ends at the last release";
}

TEST_P(AnyServer, AnUnknownActionIsAResponseErrorAndTheRequestIsEmptiedAfterExecute) {
  IPellundProvider p = create();
  p.Request().SetName("NoSuchThing");
  // An attribute and an object go in so that the zero counts after Execute show an emptying; the
  // name is the part of the request that survives.
  p.Request().Attributes().Add("A", "1");
  p.Request().Objects().Add("Material", "V1", "x");
  p.Execute();
  EXPECT_EQ(p.Response().ErrorCode(), 10);
  EXPECT_EQ(p.Response().ErrorText(), "NoSuchThing. Неизвестный запрос");
  EXPECT_EQ(p.Request().Attributes().Count(), 0);
  EXPECT_EQ(p.Request().Objects().Count(), 0);
  EXPECT_EQ(p.Request().Name(), "NoSuchThing");
}

// Two kinds of failure are told apart: "BOError" arrives as an error code in a normal response,
// while "Fail" arrives as a bus error that the client throws as com::RemoteError.
TEST_F(ProviderBus, ActionsInAnyCaseReachOneHandlerAndFailuresStillEmptyTheRequest) {
  IPellundProvider p = create();
  EXPECT_EQ(answer(p, "TaskInfo"), (QStringList{"Handler=taskinfo", "AsSent=TaskInfo"}));
  EXPECT_EQ(answer(p, "taskinfo"), (QStringList{"Handler=taskinfo", "AsSent=taskinfo"}));

  p.Request().SetName("BOError");
  p.Execute();
  EXPECT_EQ(p.Response().ErrorCode(), 4) << "a request error is a response error, the call succeeds";

  p.Request().SetName("Fail");
  p.Request().Attributes().Add("A", "1");
  try {
    p.Execute();
    // Reached when Execute returns normally; without it a missing exception would go unnoticed, as
    // the checks on the error sit in the catch block.
    ADD_FAILURE() << "a failing handler fails the call";
  } catch (const com::RemoteError& e) {
    EXPECT_EQ(e.name(), com::errorFailed());
    EXPECT_EQ(e.message(), "Сбой обработчика");
  }
  EXPECT_EQ(p.Request().Attributes().Count(), 0) << "a failed Execute empties the request";
  EXPECT_EQ(p.Response().Attributes().Count(), 0);
  // The server's request was emptied too: an echo of nothing.
  EXPECT_EQ(answer(p, "echo"), (QStringList{"Attributes=0", "Depth=0"}));
}

TEST_P(AnyServer, GetObjectsResolveReferenceAndSelectObject) {
  IPellundProvider p = create();
  p.Request().Attributes().Add("Kept", "1");
  pellund::IBOResponse* all = p.GetObjects("MATERIAL", 0);
  // The class is asked for as "MATERIAL" and comes back as "Material", so the lookup ignores case
  // and the answer carries the catalogue's spelling.
  EXPECT_EQ(all->Count(), materialCount());
  EXPECT_EQ(all->ErrorCode(), 0);
  EXPECT_EQ(all->Item(0)->ClassID(), "Material");
  EXPECT_EQ(p.Request().Attributes().Count(), 1) << "GetObjects leaves the request alone";

  pellund::IBOResponse* none = p.GetObjects("Unobtainium", 0);
  EXPECT_EQ(none->Count(), 0);
  EXPECT_EQ(none->ErrorCode(), 1);
  EXPECT_EQ(none->ErrorText(), "GetObjects. Неизвестный класс \"Unobtainium\"");

  // Filled beforehand, so the empty result below proves that the call overwrote both.
  QString cls = "x", id = "y";
  p.ResolveReference("", cls, id);
  EXPECT_EQ(cls + id, "");
  // The reference is split at the colon: "0^Material:V1" would give class "Material" and id "V1".
  p.ResolveReference("0^Material:" + firstMaterialID(), cls, id);
  EXPECT_EQ(cls, "Material");
  EXPECT_EQ(id, firstMaterialID());

  // The test server has no main window: a pick chooses nothing. The
  // catalogue program's pick waits for its user; its show request answers
  // at once and keeps the reference.
  QString reference = "0^Material:x";
  if (GetParam().testActions) {
    EXPECT_FALSE(p.SelectObject(true, reference, 0));
    EXPECT_EQ(reference, "");
  } else {
    EXPECT_FALSE(p.SelectObject(false, reference, 0));
    EXPECT_EQ(reference, "0^Material:x");
  }

  // No units server here: values (bit 1) would want their units (error 11).
  const pellund::IBOObject* material = p.ObjectProperties("Material", firstMaterialID(), 2);
  ASSERT_NE(material, nullptr) << "the properties handler answers";
  EXPECT_EQ(material->ObjectID(), firstMaterialID());
  // ObjectProperties works through the provider's own request: it leaves the action name there and
  // passes its last argument, 2, as the "Options" attribute.
  EXPECT_EQ(p.Request().Name(), "properties");
  EXPECT_EQ(p.Request().Attributes().Values("Options"), "2") << "the request comes back filled";
}

TEST_P(AnyServer, StatusSaysWhetherTheUnitsServerIsThere) {
  {
    IPellundProvider p = create();
    EXPECT_EQ(p.Status(), 2) << "no units server registered";
  }
  // The end of the block releases the last provider, so the first server ends. Waiting for that
  // means the second status comes from a newly started server, one that finds the units server
  // registered.
  ASSERT_TRUE(bus.waitForOwner(client, kMaterials, false));
  ASSERT_TRUE(unitstest::RegisterOrvando(bus));
  IPellundProvider p = create();
  EXPECT_EQ(p.Status(), 0);
}

// GetObjects sends the request back as it came, so it carries the bad input
// there and back on any server.
TEST_P(AnyServer, BadInputIsAnsweredOrRefusedWhileOthersAreServed) {
  IPellundProvider p = create();
  // Has its own connection and number 2; asking for that number after every bad call below shows
  // the server still answers others.
  IPellundProvider other = create(bus.connect("other"));

  // 10,000 attributes.
  for (int i = 0; i < 10000; ++i) p.Request().Attributes().Add("A" + QString::number(i), QString::number(i));
  EXPECT_EQ(p.GetObjects("Unobtainium", 0)->ErrorCode(), 1);
  ASSERT_EQ(p.Request().Attributes().Count(), 10000);
  EXPECT_EQ(p.Request().Attributes().Item(9999)->Value(), "9999");
  // GetObjects leaves the request filled, so each part of this test has to clear it before the
  // next one counts.
  p.Request().Attributes().Clear();

  // Request objects 1,000 deep.
  pellund::IBOObjectCollection* level = &p.Request().Objects();
  // Add returns the new object, and the next one goes into that object's own collection, giving a
  // chain instead of 1,000 siblings. The loop below follows the first child down until a
  // collection is empty.
  for (int i = 0; i < 1000; ++i) level = &level->Add("Node", QString::number(i), {})->Objects();
  p.GetObjects("Unobtainium", 0);
  int depth = 0;
  for (const pellund::IBOObjectCollection* l = &p.Request().Objects(); l->Count() > 0;
       l = &l->Item(0)->Objects())
    ++depth;
  EXPECT_EQ(depth, 1000);
  p.Request().Objects().Clear();

  // Any characters the bus carries, in names, values and the error text
  // (which quotes a long one cut short).
  const QString texts[] = {
      "ёЁ «кавычки» \"\\'", "<a>&amp;</a>", "\x01\x02\t\r\n", "😀 𝔘", QString(100000, 'x'), ""};
  for (const QString& text : texts) {
    p.Request().Attributes().Add(text, text);
    pellund::IBOResponse* r = p.GetObjects(text, 0);
    EXPECT_EQ(r->ErrorText(), "GetObjects. Неизвестный класс \"" + com::quotedInError(text) + "\"");
    ASSERT_EQ(p.Request().Attributes().Count(), 1);
    EXPECT_EQ(p.Request().Attributes().Item(0)->Name(), text);
    EXPECT_EQ(p.Request().Attributes().Item(0)->Value(), text);
    p.Request().Attributes().Clear();
    p.Request().SetName(text);
    p.Execute();
    EXPECT_EQ(p.Response().ErrorText(), com::quotedInError(text) + ". Неизвестный запрос");
  }

  // Wrong signatures and malformed values.
  pellund::WireRequest badParent;
  // The first number is the index of the parent attribute, with -1 for none. The list has one
  // entry, so 3 points at nothing.
  badParent.tree.attributes = {{3, "a", "b"}};
  pellund::WireRequest badObject;
  // Belongs to object 0, but the request lists no objects.
  badObject.tree.objectAttributes = {{0, -1, "a", "b"}};
  const struct {
    const char* what;
    QString member;
    QVariantList args;
  } cases[] = {
      {"text for a request", "Execute", {QString("TaskInfo")}},
      {"no arguments", "Execute", {}},
      {"extra argument", "ClientNumber", {1}},
      {"bad parent index", "Execute", {QVariant::fromValue(badParent)}},
      {"attribute of no object", "GetObjects", {QVariant::fromValue(badObject), QString("Material"), 0}},
      {"integer for a text", "SetClientName", {42}},
      {"unknown member", "Frobnicate", {}},
  };
  for (const auto& c : cases) {
    const QDBusMessage r = raw(p, c.member, c.args);
    EXPECT_EQ(r.type(), QDBusMessage::ErrorMessage) << c.what;
    EXPECT_TRUE(r.errorName() == "org.freedesktop.DBus.Error.InvalidArgs" ||
                r.errorName() == "org.freedesktop.DBus.Error.UnknownMethod")
        << c.what << ": " << r.errorName().toStdString();
    EXPECT_EQ(other.ClientNumber(), 2) << "still serving others after " << c.what;
  }
  EXPECT_EQ(p.ClientNumber(), 1);
}

TEST_F(ProviderBus, OthersAreServedWhileARequestWaits) {
  IPellundProvider waiter = create();
  IPellundProvider other = create(bus.connect("other"));
  // A request of its own, sent by hand, because waiter's own request is needed for the nested
  // call.
  pellund::IBORequest request;
  request.SetName("Wait");
  request.Attributes().Add("Marker", "kept");
  QDBusMessage m =
      QDBusMessage::createMethodCall(waiter.ref()->service(), waiter.ref()->path(), kInterface, "Execute");
  m.setArguments({QVariant::fromValue(pellund::toWire(request))});
  // INT_MAX means no timeout, so the call stays pending until "EndWait" releases it. Both go over
  // the same connection, so "Wait" reaches the server first.
  QDBusPendingCall pending = client.asyncCall(m, INT_MAX);
  EXPECT_EQ(other.ClientNumber(), 2);
  // A call on the same provider, nested in the waiting one, has its own
  // request and response.
  waiter.Request().Attributes().Add("Marker", "nested");
  EXPECT_EQ(answer(waiter, "EndWait"), QStringList{"WasWaiting=1"});
  pending.waitForFinished();
  ASSERT_FALSE(pending.isError()) << pending.error().message().toStdString();
  pellund::IBOResponse response;
  // Execute replies with the emptied request as value 0 and the response as value 1. "kept" in it,
  // not "nested", shows that the inner call did not touch the outer request.
  pellund::fromWire(qdbus_cast<pellund::WireResponse>(pending.reply().arguments().value(1)), response);
  EXPECT_EQ(response.Attributes().Values("Waited"), "kept");
}

// A client that is not ours, with the request written as a bus literal.
TEST_P(AnyServer, GdbusCreatesAProviderAndExecutesARequest) {
  // Uses EXPECT because googletest's ASSERT macros need a function returning void, and this one
  // returns the output.
  auto gdbus = [this](const QStringList& args) {
    QProcess p;
    p.setProcessEnvironment(bus.environment());
    p.start("gdbus", QStringList{"call", "--session", "--dest", kMaterials} + args);
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  };
  const QString created =
      gdbus({"--object-path", "/org/veltrano/Materials", "--method",
             "org.veltrano.Automation.ClassFactory.CreateInstance", "Materials.PellundProvider"});
  const QString path = QRegularExpression("'([^']+)'").match(created).captured(1);
  ASSERT_TRUE(path.startsWith("/org/veltrano/Materials/PellundProvider/")) << created.toStdString();
  // The literal holds the name, a flag, the attributes, the objects and the object attributes. The
  // empty arrays carry their type, since it cannot be inferred from no elements.
  const QString answered = gdbus({"--object-path", path, "--method", kInterface + ".Execute",
                                  "('TaskInfo', true, [(-1, 'UserName', '')], @a(isss) [], @a(iiss) [])"});
  // The request comes back emptied, with the answer.
  const QString emptied = "(('TaskInfo', true, @a(iss) [], @a(isss) [], @a(iiss) []), ";
  if (GetParam().testActions) {
    EXPECT_EQ(answered, emptied +
                            "([(-1, 'Handler', 'taskinfo'), (-1, 'AsSent', 'TaskInfo')], @a(isss) [], "
                            "@a(iiss) [], 0, ''))");
  } else {
    // The program's own "taskinfo": version first, no error.
    EXPECT_TRUE(answered.startsWith(emptied + "([(-1, 'Version', ")) << answered.toStdString();
    EXPECT_TRUE(answered.contains("(-1, 'TaskVersion', 'v1.2')")) << answered.toStdString();
    EXPECT_TRUE(answered.endsWith("], @a(isss) [], @a(iiss) [], 0, ''))")) << answered.toStdString();
  }
}

TEST_P(AnyServer, IntrospectionMatchesTheRepositoryXml) {
  IPellundProvider p = create();
  const QString served = comtest::ServedInterface(client, p.ref()->service(), p.ref()->path(), kInterface);
  const QString kept =
      comtest::KeptInterface(QString(AUTOMATION_INTERFACES_DIR) + "/" + kInterface + ".xml", kInterface);
  // Two empty texts would compare equal, so both must be shown to hold something first.
  ASSERT_FALSE(served.isEmpty());
  ASSERT_FALSE(kept.isEmpty());
  EXPECT_EQ(served, kept);
}

// An installed dispatcher plug-in answers what the handlers do not know; one
// dispatcher serves every live provider and goes with the last one. The
// server is started by the user here, so it outlives its providers.
class ProviderWithDispatcher : public ProviderBusBase {
 protected:
  void SetUp() override {
    start({"TestServerWithDispatcher", PROVIDER_TEST_SERVER_DISPATCHER, cattest::generatedCatalogueFile(),
           true});
    // Comes after start(), which supplies the catalogue and the client. Waiting for the name makes
    // sure the providers are created in this process and not in one the bus starts.
    bus.start(PROVIDER_TEST_SERVER_DISPATCHER, {});
    ASSERT_TRUE(bus.waitForOwner(client, kMaterials, true));
  }
};

TEST_F(ProviderWithDispatcher, OneDispatcherForTheLiveProvidersRecreatedAfterTheLast) {
  IPellundProvider first = create();
  IPellundProvider second = create();
  // Raises "Signals" to 1, which the second provider then reads: both share one dispatcher, hence
  // "Created=1" with "Clients=2".
  first.CallDispatcher();
  EXPECT_EQ(answer(second, "FakeCount"),
            (QStringList{"Provider=Materials", "HasSystem=1", "Created=1", "Clients=2", "Signals=1"}));
  second.Request().SetName("Unknown");
  second.Execute();
  EXPECT_EQ(second.Response().ErrorCode(), 10) << "not handled by the dispatcher either";
  second.Request().SetName("FakeError");
  second.Execute();
  EXPECT_EQ(second.Response().ErrorCode(), 7);
  EXPECT_EQ(second.Response().ErrorText(), "Ошибка диспетчера");
  first = IPellundProvider();
  EXPECT_TRUE(answer(second, "fakecount").contains("Clients=1"));
  second = IPellundProvider();
  // Releases are sent without waiting, but in order on this connection.
  IPellundProvider third = create();
  // The number goes on from 2 because the server process lived on, while "Created=2" and
  // "Signals=0" below show a fresh dispatcher.
  EXPECT_EQ(third.ClientNumber(), 3);
  EXPECT_EQ(answer(third, "FakeCount"),
            (QStringList{"Provider=Materials", "HasSystem=1", "Created=2", "Clients=1", "Signals=0"}));
}

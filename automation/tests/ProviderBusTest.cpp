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
#include <QThread>

#include "automation/client/PellundClient.h"
#include "automation/tests/CatalogueFile.h"
#include "core/BORegistry.h"
#include "platform/com/Names.h"
#include "platform/com/testing/PrivateBus.h"
#include "platform/pellund/PellundWire.h"

using automation::IPellundProvider;

namespace {

const QString kMaterials = "org.veltrano.Materials";
const QString kInterface = "org.veltrano.Pellund.IPellundProvider";

class ProviderBus : public ::testing::Test {
 protected:
  void SetUp() override { start(PROVIDER_TEST_SERVER); }
  void start(const QString& server) {
    ASSERT_TRUE(bus.ok()) << "dbus-daemon did not start";
    ASSERT_TRUE(QDir().mkpath(bus.dataHome() + "/veltrano"));
    ASSERT_TRUE(QFile::copy(providertest::SampleCatalogueFile(),
                            bus.dataHome() + "/veltrano/MaterialsAccess.sqlite"));
    ASSERT_EQ(bus.run(server, {"-RegServer"}), 0);
    client = bus.connect("client");
    ASSERT_TRUE(client.isConnected());
  }
  IPellundProvider create(const QDBusConnection& c) { return IPellundProvider::Create(c); }
  IPellundProvider create() { return create(client); }
  bool serverRuns() { return client.interface()->isServiceRegistered(kMaterials).value(); }
  // Runs a test-only action and gives its response attributes as name=value lines.
  QStringList answer(IPellundProvider& p, const QString& action) {
    p.Request().SetName(action);
    p.Execute();
    QStringList out;
    for (int i = 0; i < p.Response().Attributes().Count(); ++i)
      out << p.Response().Attributes().Item(i)->Name() + "=" + p.Response().Attributes().Item(i)->Value();
    return out;
  }
  QDBusMessage raw(const IPellundProvider& p, const QString& member, const QVariantList& args) {
    QDBusMessage m = QDBusMessage::createMethodCall(p.ref()->service(), p.ref()->path(), kInterface, member);
    m.setArguments(args);
    return client.call(m, QDBus::Block, 60000);
  }

  comtest::PrivateBus bus;
  QDBusConnection client{QString()};
};

}  // namespace

TEST_F(ProviderBus, ClientNumbersAreNeverReusedAndNamesFollowTheClients) {
  IPellundProvider first = create();
  IPellundProvider second = create();
  EXPECT_EQ(first.ClientNumber(), 1);
  EXPECT_EQ(second.ClientNumber(), 2);
  EXPECT_EQ(first.ProviderName(), "Materials");
  first.SetClientName("САПР");
  EXPECT_EQ(answer(second, "ClientNames"),
            (QStringList{"Name=САПР", "Name=Неизвестное приложение", "Live=2"}));
  first.ResetClientName();
  EXPECT_EQ(answer(second, "ClientNames"),
            (QStringList{"Name=Неизвестное приложение", "Name=Неизвестное приложение", "Live=2"}));
  first = IPellundProvider();  // released
  IPellundProvider third = create();
  EXPECT_EQ(third.ClientNumber(), 3);
  EXPECT_EQ(answer(third, "clientnames"),
            (QStringList{"Name=Неизвестное приложение", "Name=Неизвестное приложение", "Live=2"}));
}

TEST_F(ProviderBus, AClientThatLeavesFreesItsProviderAndTheLastReleaseEndsTheServer) {
  IPellundProvider mine = create();
  // Another program creates a provider and ends without releasing it.
  QProcess other;
  other.setProcessEnvironment(bus.environment());
  other.start("gdbus", {"call", "--session", "--dest", kMaterials, "--object-path", "/org/veltrano/Materials",
                        "--method", "org.veltrano.Automation.ClassFactory.CreateInstance",
                        "Materials.PellundProvider"});
  ASSERT_TRUE(other.waitForFinished(30000));
  ASSERT_EQ(other.exitCode(), 0);
  EXPECT_TRUE(answer(mine, "ClientNames").contains("Live=2"));
  QStringList names;
  for (int i = 0; i < 100 && !names.contains("Live=1"); ++i) {
    QThread::msleep(100);
    names = answer(mine, "ClientNames");
  }
  EXPECT_TRUE(names.contains("Live=1")) << names.join(", ").toStdString();
  ASSERT_TRUE(serverRuns());
  mine = IPellundProvider();
  EXPECT_TRUE(bus.waitForOwner(client, kMaterials, false))
      << "an automation-started server ends at the last release";
}

TEST_F(ProviderBus, ExecuteDispatchesAnswersUnknownActionsAndEmptiesTheRequest) {
  IPellundProvider p = create();
  EXPECT_EQ(answer(p, "TaskInfo"), (QStringList{"Handler=taskinfo", "AsSent=TaskInfo"}));
  EXPECT_EQ(answer(p, "taskinfo"), (QStringList{"Handler=taskinfo", "AsSent=taskinfo"}));

  p.Request().SetName("NoSuchThing");
  p.Request().Attributes().Add("A", "1");
  p.Request().Objects().Add("Material", "V1", "x");
  p.Execute();
  EXPECT_EQ(p.Response().ErrorCode(), 10);
  EXPECT_EQ(p.Response().ErrorText(), "NoSuchThing. Неизвестный запрос");
  EXPECT_EQ(p.Request().Attributes().Count(), 0);
  EXPECT_EQ(p.Request().Objects().Count(), 0);
  EXPECT_EQ(p.Request().Name(), "NoSuchThing");

  p.Request().SetName("BOError");
  p.Execute();
  EXPECT_EQ(p.Response().ErrorCode(), 4) << "a request error is a response error, the call succeeds";

  p.Request().SetName("Fail");
  p.Request().Attributes().Add("A", "1");
  try {
    p.Execute();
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

TEST_F(ProviderBus, GetObjectsResolveReferenceAndSelectObject) {
  IPellundProvider p = create();
  p.Request().Attributes().Add("Kept", "1");
  pellund::IBOResponse* all = p.GetObjects("MATERIAL", 0);
  EXPECT_EQ(all->Count(), providertest::SampleCatalogueCounts().materials);
  EXPECT_EQ(all->ErrorCode(), 0);
  EXPECT_EQ(all->Item(0)->ClassID(), "Material");
  EXPECT_EQ(p.Request().Attributes().Count(), 1) << "GetObjects leaves the request alone";

  pellund::IBOResponse* none = p.GetObjects("Unobtainium", 0);
  EXPECT_EQ(none->Count(), 0);
  EXPECT_EQ(none->ErrorCode(), 1);
  EXPECT_EQ(none->ErrorText(), "GetObjects. Неизвестный класс \"Unobtainium\"");

  QString cls = "x", id = "y";
  p.ResolveReference("", cls, id);
  EXPECT_EQ(cls + id, "");
  p.ResolveReference("0^Material:" + providertest::FirstMaterialID(), cls, id);
  EXPECT_EQ(cls, "Material");
  EXPECT_EQ(id, providertest::FirstMaterialID());

  QString reference = "0^Material:x";
  EXPECT_FALSE(p.SelectObject(true, reference, 0));
  EXPECT_EQ(reference, "");

  EXPECT_EQ(p.ObjectProperties("Material", providertest::FirstMaterialID(), 3), nullptr)
      << "no properties handler yet";
  EXPECT_EQ(p.Request().Name(), "properties");
  EXPECT_EQ(p.Request().Attributes().Values("Options"), "3") << "the request comes back filled";
}

TEST_F(ProviderBus, StatusSaysWhetherTheUnitsServerIsThere) {
  {
    IPellundProvider p = create();
    EXPECT_EQ(p.Status(), 2) << "no units server registered";
  }
  ASSERT_TRUE(bus.waitForOwner(client, kMaterials, false));
  ASSERT_EQ(bus.run(ORVANDO_PROGRAM, {"/RegServer"}), 0);
  core::TBORegistry settings;
  settings.LoadFromFile(bus.settingsHome() + "/configOrvando.xml");
  settings.OpenKey("\\aliases", true);
  settings.WriteInteger("measurement", 1);
  settings.SaveToFile();
  IPellundProvider p = create();
  EXPECT_EQ(p.Status(), 0);
}

TEST_F(ProviderBus, BadInputIsAnsweredOrRefusedWhileOthersAreServed) {
  IPellundProvider p = create();
  IPellundProvider other = create(bus.connect("other"));

  // 10,000 attributes.
  p.Request().SetName("echo");
  for (int i = 0; i < 10000; ++i) p.Request().Attributes().Add("A" + QString::number(i), QString::number(i));
  p.Execute();
  EXPECT_EQ(p.Response().Attributes().Values("Attributes"), "10000");
  EXPECT_EQ(p.Response().Attributes().Count(), 10002);
  EXPECT_EQ(p.Response().Attributes().Item(10001)->Value(), "9999");

  // Result objects 1,000 deep, there and back.
  p.Request().SetName("echo");
  pellund::IBOObjectCollection* level = &p.Request().Objects();
  for (int i = 0; i < 1000; ++i) level = &level->Add("Node", QString::number(i), {})->Objects();
  p.Execute();
  EXPECT_EQ(p.Response().Attributes().Values("Depth"), "1000");
  int depth = 0;
  for (const pellund::IBOObjectCollection* l = &p.Response(); l->Count() > 0; l = &l->Item(0)->Objects())
    ++depth;
  EXPECT_EQ(depth, 1000);

  // Any characters the bus carries.
  const QString texts[] = {
      "ёЁ «кавычки» \"\\'", "<a>&amp;</a>", "\x01\x02\t\r\n", "😀 𝔘", QString(100000, 'x'), ""};
  for (const QString& text : texts) {
    p.Request().SetName("echo");
    p.Request().Attributes().Add(text, text);
    p.Execute();
    EXPECT_EQ(p.Response().Attributes().Item(2)->Name(), text);
    EXPECT_EQ(p.Response().Attributes().Item(2)->Value(), text);
  }

  // Wrong signatures and malformed values.
  pellund::WireRequest badParent;
  badParent.tree.attributes = {{3, "a", "b"}};
  const struct {
    const char* what;
    QString member;
    QVariantList args;
  } cases[] = {
      {"text for a request", "Execute", {QString("TaskInfo")}},
      {"no arguments", "Execute", {}},
      {"extra argument", "ClientNumber", {1}},
      {"bad parent index", "Execute", {QVariant::fromValue(badParent)}},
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

// An interactive request waits inside its call; other clients are served
// meanwhile, and its reply comes when it ends.
TEST_F(ProviderBus, OthersAreServedWhileARequestWaits) {
  IPellundProvider waiter = create();
  IPellundProvider other = create(bus.connect("other"));
  pellund::IBORequest request;
  request.SetName("Wait");
  request.Attributes().Add("Marker", "kept");
  QDBusMessage m =
      QDBusMessage::createMethodCall(waiter.ref()->service(), waiter.ref()->path(), kInterface, "Execute");
  m.setArguments({QVariant::fromValue(pellund::toWire(request))});
  QDBusPendingCall pending = client.asyncCall(m, INT_MAX);
  EXPECT_EQ(other.ClientNumber(), 2);
  // A call on the same provider, nested in the waiting one, has its own
  // request and response.
  waiter.Request().Attributes().Add("Marker", "nested");
  EXPECT_EQ(answer(waiter, "EndWait"), QStringList{"WasWaiting=1"});
  pending.waitForFinished();
  ASSERT_FALSE(pending.isError()) << pending.error().message().toStdString();
  pellund::IBOResponse response;
  pellund::fromWire(qdbus_cast<pellund::WireResponse>(pending.reply().arguments().value(1)), response);
  EXPECT_EQ(response.Attributes().Values("Waited"), "kept");
}

// A client that is not ours, with the request written as a bus literal.
TEST_F(ProviderBus, GdbusCreatesAProviderAndExecutesARequest) {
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
  const QString answered = gdbus({"--object-path", path, "--method", kInterface + ".Execute",
                                  "('TaskInfo', true, [(-1, 'UserName', '')], @a(isss) [], @a(iiss) [])"});
  EXPECT_EQ(answered,
            "(('TaskInfo', true, @a(iss) [], @a(isss) [], @a(iiss) []), "
            "([(-1, 'Handler', 'taskinfo'), (-1, 'AsSent', 'TaskInfo')], @a(isss) [], @a(iiss) [], 0, ''))");
}

TEST_F(ProviderBus, IntrospectionMatchesTheRepositoryXml) {
  IPellundProvider p = create();
  QDBusMessage m = QDBusMessage::createMethodCall(p.ref()->service(), p.ref()->path(),
                                                  "org.freedesktop.DBus.Introspectable", "Introspect");
  const QString xml = client.call(m).arguments().value(0).toString();
  const QRegularExpression iface(
      QString("<interface name=\"%1\">.*?</interface>").arg(QRegularExpression::escape(kInterface)),
      QRegularExpression::DotMatchesEverythingOption);
  QFile f(QString(AUTOMATION_INTERFACES_DIR) + "/" + kInterface + ".xml");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
  EXPECT_EQ(iface.match(xml).captured(0).simplified(),
            iface.match(QString::fromUtf8(f.readAll())).captured(0).simplified());
}

// An installed dispatcher plug-in answers what the handlers do not know; one
// dispatcher serves every live provider and goes with the last one. The
// server is started by the user here, so it outlives its providers.
class ProviderWithDispatcher : public ProviderBus {
 protected:
  void SetUp() override {
    start(PROVIDER_TEST_SERVER_DISPATCHER);
    bus.start(PROVIDER_TEST_SERVER_DISPATCHER, {});
    ASSERT_TRUE(bus.waitForOwner(client, kMaterials, true));
  }
};

TEST_F(ProviderWithDispatcher, OneDispatcherForTheLiveProvidersRecreatedAfterTheLast) {
  IPellundProvider first = create();
  IPellundProvider second = create();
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
  EXPECT_EQ(third.ClientNumber(), 3);
  EXPECT_EQ(answer(third, "FakeCount"),
            (QStringList{"Provider=Materials", "HasSystem=1", "Created=2", "Clients=1", "Signals=0"}));
}

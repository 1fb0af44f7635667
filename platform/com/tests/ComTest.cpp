// The automation layer against a real bus daemon and a real server process.
#include <gtest/gtest.h>
#include <QDBusConnectionInterface>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include "platform/com/Activation.h"
#include "platform/com/ClientKit.h"
#include "platform/com/Names.h"
#include "platform/com/testing/Introspection.h"
#include "platform/com/testing/PrivateBus.h"

namespace {

const QString kServer = "ComTestServer";
const QString kTester = com::interfaceName("ComTest.ITester");
const QString kChild = com::interfaceName("ComTest.IChild");

QString serviceFile() { return com::busName(kServer) + ".service"; }

// Each test gets its own daemon, data folder and server registration, so no server process or
// activation file carries over from one test to the next.
class ComTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bus.ok()) << "dbus-daemon did not start";
    // Registration has to come before the first create(): the activation file it writes is what
    // lets the daemon start the server on demand.
    ASSERT_EQ(bus.run(COM_TEST_SERVER, {"-RegServer"}), 0);
    client = bus.connect("client");
    ASSERT_TRUE(client.isConnected());
  }
  com::RemoteRefPtr create() { return com::createInstance(client, kServer, "ComTest.CoTester", kTester); }
  // Asks the daemon who owns the name, which does not activate the server, so the check can be
  // used to prove that no server runs.
  bool serverRuns() { return client.interface()->isServiceRegistered(com::busName(kServer)).value(); }

  comtest::PrivateBus bus;
  // QDBusConnection has no default constructor; this unconnected one only holds the place until
  // SetUp assigns the real client.
  QDBusConnection client{QString()};
};

TEST_F(ComTest, RegisterWritesActivationFileAndUnregisterRemovesIt) {
  const QString file = bus.dataHome() + "/dbus-1/services/" + serviceFile();
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // SetUp already ran -RegServer, so the file must exist here. The text is compared whole, and the
  // Exec path stands unquoted, which holds only while the path of the test server has no blanks.
  EXPECT_EQ(
      QString::fromUtf8(f.readAll()),
      QString("[D-BUS Service]\nName=org.veltrano.ComTestServer\nExec=%1 -embedding\n").arg(COM_TEST_SERVER));
  EXPECT_EQ(bus.run(COM_TEST_SERVER, {"/unregserver"}), 0);
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_EQ(bus.run(COM_TEST_SERVER, {"-UNREGSERVER"}), 0) << "removing a missing file succeeds";
}

// Stands outside the ComTest fixture because SetUp there requires a registration that succeeds.
TEST(ComActivation, RegisterFailureEndsWithErrorStatus) {
  comtest::PrivateBus bus;
  // XDG_DATA_HOME's dbus-1 is a plain file: the services folder cannot be made.
  QFile::remove(bus.dataHome() + "/dbus-1/services/");
  // The PrivateBus constructor made dbus-1/services, so the folder has to go before a plain file
  // can take the name dbus-1.
  QDir(bus.dataHome() + "/dbus-1").removeRecursively();
  QFile blocker(bus.dataHome() + "/dbus-1");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  QString err;
  EXPECT_EQ(bus.run(COM_TEST_SERVER, {"-regserver"}, &err), 1);
  EXPECT_FALSE(err.trimmed().isEmpty());
}

// Only a path with a blank gets quotes. A switch counts with either "-" or "/" in front and in any
// case, while the bare word "regserver" sets nothing.
TEST(ComActivation, ExecLineQuotesBlanksAndParsesSwitches) {
  EXPECT_EQ(com::activationExecLine("/opt/my tools/Orvando"), "\"/opt/my tools/Orvando\" -embedding");
  EXPECT_EQ(com::activationExecLine("/opt/x/Orvando"), "/opt/x/Orvando -embedding");
  struct Case {
    QStringList args;
    bool reg, unreg, byAutomation;
  } cases[] = {
      {{"/REGSERVER"}, true, false, false},      {{"-unregserver"}, false, true, false},
      {{"-Embedding"}, false, false, true},      {{"/automation"}, false, false, true},
      {{"regserver", "x"}, false, false, false},
  };
  for (const Case& c : cases) {
    const com::ServerSwitches s = com::parseServerSwitches(c.args);
    EXPECT_EQ(s.regServer, c.reg) << c.args.join(' ').toStdString();
    EXPECT_EQ(s.unregServer, c.unreg) << c.args.join(' ').toStdString();
    EXPECT_EQ(s.byAutomation(), c.byAutomation) << c.args.join(' ').toStdString();
  }
}

TEST_F(ComTest, FirstCallActivatesServerAndLastReleaseEndsIt) {
  EXPECT_FALSE(serverRuns());
  com::RemoteRefPtr tester = create();
  ASSERT_TRUE(tester);
  // Bound to the process that made it, not to the well-known name.
  EXPECT_TRUE(tester->service().startsWith(':'));
  EXPECT_EQ(client.interface()->serviceOwner(com::busName(kServer)).value(), tester->service());
  EXPECT_EQ(tester->call("Echo", {QString("Привет, мир")}).value(0).toString(), "Привет, мир");
  // Dropping the only reference frees the last factory object, after which the server is expected
  // to end and give up its name without any further call.
  tester.reset();
  EXPECT_TRUE(bus.waitForOwner(client, com::busName(kServer), false));
}

TEST_F(ComTest, ChildKeepsServerAliveAfterItsFactoryObjectIsReleased) {
  com::RemoteRefPtr tester = create();
  // The same argument is passed twice on purpose: equal names must still give separate objects,
  // each with its own path.
  com::RemoteRefPtr child = com::adopt(*tester, tester->call("Child", {QString("a")}).value(0), kChild);
  com::RemoteRefPtr other = com::adopt(*tester, tester->call("Child", {QString("a")}).value(0), kChild);
  ASSERT_TRUE(child && other);
  EXPECT_NE(child->path(), other->path()) << "two calls give two objects";
  EXPECT_TRUE(child->path().startsWith("/org/veltrano/ComTestServer/Child/"));
  other.reset();
  tester.reset();
  EXPECT_EQ(child->call("Name").value(0).toString(), "a");
  com::RemoteRefPtr parent = com::adopt(*child, child->call("Parent").value(0), kTester);
  ASSERT_TRUE(parent);
  // After `other` and `tester` are dropped, the client holds only the child, yet the count is 2
  // because the child keeps its factory object alive. Asking for the parent adds a reference to
  // that object, not a third object.
  EXPECT_EQ(parent->call("Live").value(0).toInt(), 2) << "the child and its factory object";
  parent.reset();
  child.reset();
  EXPECT_TRUE(bus.waitForOwner(client, com::busName(kServer), false));
}

TEST_F(ComTest, NullPathAndErrorReplies) {
  com::RemoteRefPtr tester = create();
  EXPECT_EQ(com::adopt(*tester, tester->call("Null").value(0), kTester), nullptr);

  // An empty message means that only the error name is checked, since the wording of those errors
  // is not fixed here.
  struct Case {
    std::function<void()> call;
    QString errorName;
    QString message;
  } cases[] = {
      {[&] { tester->call("Fail", {QString("Ошибка сервера")}); }, com::errorFailed(), "Ошибка сервера"},
      {[&] { com::createInstance(client, kServer, "{00000000-0000-0000-0000-000000000000}", kTester); },
       com::errorClassNotRegistered(),
       {}},
      {[&] { tester->call("Echo", {42}); }, "org.freedesktop.DBus.Error.InvalidArgs", {}},
      {[&] { tester->call("NoSuchMember"); }, "org.freedesktop.DBus.Error.UnknownMethod", {}},
      {[&] {
         com::RemoteRef gone(client, tester->service(), "/org/veltrano/ComTestServer/CoTester/999", kTester);
         gone.call("Echo", {QString("x")});
       },
       "org.freedesktop.DBus.Error.UnknownObject",
       {}},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << "no error for " << c.errorName.toStdString();
    } catch (const com::RemoteError& e) {
      // Only RemoteError is caught, so any other exception fails the test instead of passing for
      // the expected error.
      EXPECT_EQ(e.name(), c.errorName);
      if (!c.message.isEmpty()) {
        EXPECT_EQ(e.message(), c.message);
      }
    }
  }
  // The server stays usable after failures.
  EXPECT_EQ(tester->call("Echo", {QString("ещё")}).value(0).toString(), "ещё");
}

TEST_F(ComTest, ErrorRepliesNeverSendAHugeArgumentBack) {
  com::RemoteRefPtr tester = create();
  // 16 Mi characters, far above the limits of 80 for a quoted text and 1000 for a whole error
  // text.
  const QString huge(16 * 1024 * 1024, QChar('x'));
  // Sends raw messages so that the error comes back as a reply to inspect, not as an exception,
  // and allows 60 seconds for the large transfer.
  auto call = [&](const QString& path, const QString& iface, const QString& member,
                  const QVariantList& args) {
    QDBusMessage m = QDBusMessage::createMethodCall(tester->service(), path, iface, member);
    m.setArguments(args);
    return client.call(m, QDBus::Block, 60000);
  };
  const struct {
    QDBusMessage reply;
    QString error;
  } cases[] = {
      {call("/org/veltrano/ComTestServer", com::classFactoryInterface(), "CreateInstance", {huge}),
       com::errorClassNotRegistered()},
      {call(tester->path(), kTester, "Fail", {huge}), com::errorFailed()},
      {call("/org/veltrano/ComTestServer/CoTester/" + huge.left(1024 * 1024), kTester, "Echo",
            {QString("x")}),
       "org.freedesktop.DBus.Error.UnknownObject"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.reply.errorName(), c.error);
    // The bound of 2000 leaves room above the 1000-character cut, while an argument echoed whole
    // would exceed it by far.
    EXPECT_LT(c.reply.errorMessage().size(), 2000) << c.error.toStdString();
  }
}

TEST_F(ComTest, ReleaseWithAnArgumentIsRefusedAsInvalid) {
  com::RemoteRefPtr tester = create();
  QDBusMessage m = QDBusMessage::createMethodCall(tester->service(), tester->path(), kTester, "Release");
  // Release takes no arguments, so this one integer makes the call malformed.
  m << 1;
  EXPECT_EQ(client.call(m).errorName(), "org.freedesktop.DBus.Error.InvalidArgs");
  EXPECT_EQ(tester->call("Live").value(0).toInt(), 1) << "the reference is still held";
}

// What the introspection advertises, the object answers.
TEST_F(ComTest, AdvertisedPropertiesInterfaceAnswersGetAll) {
  com::RemoteRefPtr tester = create();
  for (const QString& path : {QString("/org/veltrano/ComTestServer"), tester->path()}) {
    const QString xml = client
                            .call(QDBusMessage::createMethodCall(
                                tester->service(), path, "org.freedesktop.DBus.Introspectable", "Introspect"))
                            .arguments()
                            .value(0)
                            .toString();
    ASSERT_FALSE(xml.isEmpty()) << path.toStdString();
    // Only a path whose XML names the Properties interface has to answer GetAll; the others are
    // skipped.
    if (!xml.contains("\"org.freedesktop.DBus.Properties\"")) continue;
    QDBusMessage getAll =
        QDBusMessage::createMethodCall(tester->service(), path, "org.freedesktop.DBus.Properties", "GetAll");
    getAll << kTester;
    const QDBusMessage r = client.call(getAll);
    EXPECT_EQ(r.type(), QDBusMessage::ReplyMessage)
        << path.toStdString() << " " << r.errorName().toStdString();
  }
}

TEST_F(ComTest, APathKeptAcrossAServerRestartNeverReachesTheNewProcess) {
  com::RemoteRefPtr first = create();
  const QString path = first->path();
  const QString firstProcess = first->service();
  first.reset();
  // Without this wait the next create() could still reach the old process, and the old path would
  // not be tested against a new one.
  ASSERT_TRUE(bus.waitForOwner(client, com::busName(kServer), false));
  com::RemoteRefPtr second = create();
  // Unique bus names are not reused while a daemon runs, so a different name proves a different
  // process.
  ASSERT_NE(second->service(), firstProcess);
  // The old path through the well-known name, as a script that kept it calls it.
  QDBusMessage m = QDBusMessage::createMethodCall(com::busName(kServer), path, kTester, "Echo");
  m << QString("x");
  EXPECT_EQ(client.call(m).errorName(), "org.freedesktop.DBus.Error.UnknownObject");
}

TEST_F(ComTest, CallsWaitInALocalLoopWhenAsked) {
  com::RemoteRefPtr tester = create();
  com::setWaitMode(com::WaitMode::KeepPainting);
  const QString echoed = tester->call("Echo", {QString("ждёт")}).value(0).toString();
  // The wait mode is not tied to this proxy, so it goes back to Block before later calls run.
  com::setWaitMode(com::WaitMode::Block);
  EXPECT_EQ(echoed, "ждёт");
}

// Two spellings of the CLSID and two of the ProgID. Echo returns each spelling unchanged, which
// shows that the created object really serves calls.
TEST_F(ComTest, CreationByClsidIgnoresCase) {
  // Registered as "{0E4C1A9B-...}" and "ComTest.CoTester": every spelling makes a tester that answers.
  for (const QString& clsid :
       {QString("{0e4c1a9b-3d2f-4b8e-a6c5-7f1d2e3b4a50}"), QString("{0E4C1A9B-3D2F-4B8E-A6C5-7F1D2E3B4A50}"),
        QString("comtest.cotester"), QString("COMTEST.COTESTER")}) {
    SCOPED_TRACE(clsid.toStdString());
    com::RemoteRefPtr tester;
    ASSERT_NO_THROW(tester = com::createInstance(client, kServer, clsid, kTester));
    ASSERT_TRUE(tester);
    EXPECT_EQ(tester->call("Echo", {clsid}).value(0).toString(), clsid);
  }
}

TEST_F(ComTest, ReleaseNeedsAReferenceOfTheCaller) {
  com::RemoteRefPtr tester = create();
  QDBusConnection other = bus.connect("other");
  auto release = [&](const QDBusConnection& c) {
    return c.call(QDBusMessage::createMethodCall(tester->service(), tester->path(), kTester, "Release"));
  };
  // The refusal goes by the calling connection: `other` was never handed a reference, although the
  // object is alive and held by `client`.
  EXPECT_EQ(release(other).errorName(), "org.freedesktop.DBus.Error.AccessDenied");
  // Another connection of the session may call it, though.
  com::RemoteRef borrowed(other, tester->service(), tester->path(), kTester);
  EXPECT_EQ(tester->call("Live").value(0).toInt(), 1);
}

TEST_F(ComTest, ClientThatDisconnectsWithoutReleaseFreesItsObjects) {
  // Keeps the server running after the other client has left, so that there is still an object to
  // ask for the live count.
  com::RemoteRefPtr keep = create();
  {
    QDBusConnection other = bus.connect("leaver");
    com::RemoteRefPtr a = com::createInstance(other, kServer, "ComTest.CoTester", kTester);
    com::RemoteRefPtr child = com::adopt(*a, a->call("Child", {QString("x")}).value(0), kChild);
    // Three objects: `keep`, the leaver's tester and its child.
    EXPECT_EQ(keep->call("Live").value(0).toInt(), 3);
    QDBusConnection::disconnectFromBus(other.name());
    // The references die with the connection; their Release is never sent.
  }
  // References of a vanished client are dropped only after a grace delay, 2000 ms by default in
  // ObjectTable, so the count is polled until it falls from 3 to 1.
  QDeadlineTimer deadline(20000);
  int live = 0;
  while ((live = keep->call("Live").value(0).toInt()) != 1 && !deadline.hasExpired()) QThread::msleep(100);
  EXPECT_EQ(live, 1);
  keep.reset();
  EXPECT_TRUE(bus.waitForOwner(client, com::busName(kServer), false));
}

TEST_F(ComTest, ReleaseInsideARunningCallFreesAfterTheCall) {
  com::RemoteRefPtr waiter = create();
  const QString service = waiter->service();
  const QString path = waiter->path();
  QDBusMessage wait = QDBusMessage::createMethodCall(service, path, kTester, "Wait");
  // Wait must be sent before the Release below: messages of one connection arrive in order, so the
  // call already runs when its object loses the last client reference. INT_MAX means no timeout,
  // as the call ends only after End.
  QDBusPendingCall pending = client.asyncCall(wait, INT_MAX);
  // Released while Wait runs its nested loop.
  waiter.reset();
  com::RemoteRefPtr ender = create();
  // Counts the waiting object and `ender`; had Release freed the first at once, this would be 1.
  // That create() is answered at all shows that new calls are served while Wait is still running.
  EXPECT_EQ(ender->call("Live").value(0).toInt(), 2) << "the waiting object is held by its call";
  ender->call("End");
  pending.waitForFinished();
  ASSERT_FALSE(pending.isError()) << pending.error().message().toStdString();
  EXPECT_EQ(QDBusPendingReply<int>(pending).value(), 1);
  // With Wait answered, nothing holds its object any more, and only `ender` remains.
  EXPECT_EQ(ender->call("Live").value(0).toInt(), 1);
}

TEST_F(ComTest, ServerQuitsWhenTheBusGoesAway) {
  QProcess* server = bus.start(COM_TEST_SERVER, {});
  // The server has to own its name before the daemon is killed; otherwise the test could see a
  // failed start instead of a reaction to bus loss.
  ASSERT_TRUE(bus.waitForOwner(client, com::busName(kServer), true));
  bus.kill();
  EXPECT_TRUE(server->waitForFinished(20000));
}

TEST_F(ComTest, SecondCopyEndsWhileTheFirstServes) {
  QProcess* first = bus.start(COM_TEST_SERVER, {});
  ASSERT_TRUE(bus.waitForOwner(client, com::busName(kServer), true));
  QString err;
  // Started by hand, the second copy finds the name taken and ends with status 3, without
  // disturbing the owner.
  EXPECT_EQ(bus.run(COM_TEST_SERVER, {}, &err), 3);
  EXPECT_TRUE(err.contains("already running"));
  EXPECT_EQ(first->state(), QProcess::Running);
  // The name still has an owner, so this call goes to the first copy and activates no other.
  com::RemoteRefPtr tester = create();
  EXPECT_EQ(tester->call("Echo", {QString("x")}).value(0).toString(), "x");
}

// The live objects answer exactly the interfaces kept in the repository.
TEST_F(ComTest, IntrospectionMatchesTheRepositoryXml) {
  com::RemoteRefPtr tester = create();
  com::RemoteRefPtr child = com::adopt(*tester, tester->call("Child", {QString("a")}).value(0), kChild);
  // Interfaces with "ComTest" in their name are kept in the test's own folder, the class factory
  // interface in the shared one.
  auto stored = [](const QString& iface) {
    return comtest::KeptInterface(
        QString(iface.contains("ComTest") ? COM_TEST_INTERFACES_DIR : COM_INTERFACES_DIR) + "/" + iface +
            ".xml",
        iface);
  };
  const struct {
    QString path, iface;
  } cases[] = {{"/org/veltrano/ComTestServer", com::classFactoryInterface()},
               {tester->path(), kTester},
               {child->path(), kChild}};
  for (const auto& c : cases) {
    const QString got = comtest::ServedInterface(client, tester->service(), c.path, c.iface);
    // Both helpers return an empty string when the interface is missing, so two missing copies
    // would compare equal without this check.
    EXPECT_FALSE(got.isEmpty()) << c.iface.toStdString();
    EXPECT_EQ(got, stored(c.iface)) << c.iface.toStdString();
  }
}

}  // namespace

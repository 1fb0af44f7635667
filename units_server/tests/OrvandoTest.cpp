// The units server as its clients meet it: a real Orvando process started
// by the bus on a private session bus.
#include <gtest/gtest.h>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <limits>
#include <memory>

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include "platform/com/Names.h"
#include "platform/com/testing/Introspection.h"
#include "platform/ui/UiService.h"
#include "units_server/UOrvandoApp.h"
#include "units_server/tests/OrvandoFixture.h"

using namespace orvandotest;
using orvando::IMEntity;
using orvando::IMNature;
using orvando::IMUnit;
using orvando::IOrvando;

namespace {

// The unique bus name of a process's connection, waiting for it to join;
// empty when it never does.
QString connectionOfProcess(const QDBusConnection& c, qint64 pid) {
  QDeadlineTimer deadline(20000);
  do {
    for (const QString& name : c.interface()->registeredServiceNames().value())
      if (name.startsWith(':') && c.interface()->servicePid(name).value() == pid) return name;
    QThread::msleep(20);
  } while (!deadline.hasExpired());
  return {};
}

template <class Col>
QStringList names(const Col& col) {
  QStringList out;
  for (int i = 0; i < col.Count(); ++i) out << col.Item(i).Name();
  return out;
}

class OrvandoServer : public OrvandoBus {
 protected:
  void SetUp() override {
    OrvandoBus::SetUp();
    writeSettings(1);
  }
};

TEST_F(OrvandoServer, ListsNaturesByNameWithTheirUnitsAndEntities) {
  IOrvando server = create();
  EXPECT_EQ(server.RunCommand("GETSTATE"), 0);
  const orvando::IMNatureCol natures = server.MNatureCol();
  const QStringList natureNames = names(natures);
  EXPECT_GE(natures.Count(), 15);
  QStringList sorted = natureNames;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(natureNames, sorted);
  EXPECT_TRUE(natureNames.contains("Температура"));

  const IMNature length = natures.Item(natureNames.indexOf("Длина"));
  EXPECT_EQ(length.ID(), kLength);
  const IMUnit basic = length.BasicUnit();
  EXPECT_EQ(basic.ID(), kMetre);
  EXPECT_EQ(basic.Designation(), "м");
  EXPECT_EQ(basic.okeiCode(), 6);
  const QStringList unitNames = names(length.MUnitCol());
  EXPECT_TRUE(unitNames.contains("метр")) << "the basic unit is one of the nature's units";
  EXPECT_TRUE(unitNames.contains("миллиметр"));
  EXPECT_EQ(length.MUnitCol().Item(unitNames.indexOf("миллиметр")).FromBasicFactor(), 1000.0);

  const orvando::IMEntityCol entities = length.MEntityCol();
  EXPECT_EQ(names(entities), (QStringList{"Линейный размер", "Шероховатость"}));
  EXPECT_EQ(names(entities.Item(0).MEntityCol()),
            (QStringList{"Диаметр", "Длина изделия", "Толщина", "Ширина"}));
}

TEST_F(OrvandoServer, LooksUpByIdentifierAndAnswersNullForUnknownOnes) {
  IOrvando server = create();
  const IMUnit mm = server.MUnit(kMillimetre);
  ASSERT_FALSE(mm.isNull());
  EXPECT_EQ(mm.ID(), kMillimetre);
  EXPECT_EQ(mm.Designation(), "мм");
  EXPECT_EQ(mm.okeiCode(), 3);
  EXPECT_EQ(mm.okeiIntDesignation(), "MMT");
  EXPECT_EQ(mm.MNature().ID(), kLength);

  EXPECT_TRUE(server.MUnit("VFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF").isNull());
  EXPECT_TRUE(server.MUnit("").isNull());
  EXPECT_TRUE(server.MUnit(kLength).isNull()) << "a nature is not a unit";
  EXPECT_TRUE(server.MNature("").isNull());
  EXPECT_TRUE(server.MNature(kThickness).isNull()) << "a sub-nature is not a nature";

  EXPECT_EQ(server.MEntity(kLength).MNature().ID(), kLength) << "a nature is its own root";
  const IMEntity thickness = server.MEntity(kThickness);
  EXPECT_EQ(thickness.Name(), "Толщина");
  EXPECT_EQ(thickness.MNature().ID(), kLength) << "two levels below its nature";
  EXPECT_EQ(thickness.MEntityCol().Count(), 0);
}

TEST_F(OrvandoServer, ConvertsByFactorAndByFormula) {
  IOrvando server = create();
  const QString fahrenheit = unitNamed(server, "градус Фаренгейта");
  const QString kelvin = unitNamed(server, "кельвин");
  const QString celsius = unitNamed(server, "градус Цельсия");
  const QString kilogram = unitNamed(server, "килограмм");
  ASSERT_FALSE(fahrenheit.isEmpty() || kelvin.isEmpty() || celsius.isEmpty());
  EXPECT_EQ(server.MUnit(fahrenheit).FromBasicFormula(), "PARAM*1.8+32");

  struct Case {
    QString unit;
    double value;
    bool fromBasic;
    double expected;
  } converts[] = {
      {kMillimetre, 0.5, true, 500.0},   {kMillimetre, 500.0, false, 0.5}, {fahrenheit, 100.0, true, 212.0},
      {fahrenheit, 212.0, false, 100.0}, {kelvin, 0.0, true, 273.15},      {kelvin, 273.15, false, 0.0},
      {kMetre, 7.0, true, 7.0},          {celsius, -40.0, false, -40.0},
  };
  for (const Case& c : converts)
    EXPECT_NEAR(server.MUnit(c.unit).Convert(c.value, c.fromBasic), c.expected, 1e-9)
        << c.unit.toStdString() << " " << c.value;

  const IMUnit mm = server.MUnit(kMillimetre);
  struct To {
    IMUnit from;
    QString to;
    double value;
    double expected;
  } tos[] = {
      {mm, kKilometre, 1e6, 1.0},
      {mm, kMetre, 2500.0, 2.5},
      {server.MUnit(fahrenheit), kelvin, 212.0, 373.15},
      {server.MUnit(celsius), fahrenheit, -40.0, -40.0},
      {mm, kilogram, 12.5, 12.5},  // another nature: unchanged
      {mm, kMillimetre, 3.0, 3.0},
      {mm, "VNOSUCHUNIT", 3.0, -999.0},
  };
  for (const To& t : tos)
    EXPECT_NEAR(t.from.ConvertTo(t.value, t.to), t.expected, 1e-9)
        << t.from.Name().toStdString() << " → " << t.to.toStdString();
  // The client does not take the server's -999.0 for a value.
  double result = 1.0;
  EXPECT_FALSE(server.TryConvertTo(mm, 3.0, "VNOSUCHUNIT", result));
  EXPECT_EQ(result, 1.0);
  EXPECT_TRUE(server.TryConvertTo(mm, 2500.0, kMetre, result));
  EXPECT_DOUBLE_EQ(result, 2.5);
}

TEST_F(OrvandoServer, ANonFiniteResultIsAnErrorForFactorAndFormulaUnitsAlike) {
  IOrvando server = create();
  const QString kelvin = unitNamed(server, "кельвин");
  const QString fahrenheit = unitNamed(server, "градус Фаренгейта");
  const IMUnit mm = server.MUnit(kMillimetre);
  const IMUnit degF = server.MUnit(fahrenheit);
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* what;
    std::function<double()> call;
  } cases[] = {
      {"factor, overflow", [&] { return mm.Convert(1e308, true); }},
      {"formula, overflow", [&] { return degF.Convert(1e308, true); }},
      {"factor, infinity", [&] { return mm.Convert(inf, false); }},
      {"formula, infinity", [&] { return degF.Convert(inf, false); }},
      {"factor, NaN", [&] { return mm.Convert(nan, true); }},
      {"formula, NaN", [&] { return degF.Convert(nan, true); }},
      {"ConvertTo through a formula", [&] { return server.MUnit(kelvin).ConvertTo(1e308, fahrenheit); }},
  };
  for (const auto& c : cases) {
    try {
      const double r = c.call();
      ADD_FAILURE() << c.what << ": answered " << r;
    } catch (const com::RemoteError& e) {
      EXPECT_EQ(e.name(), com::errorFailed()) << c.what;
    }
  }
  EXPECT_EQ(mm.Convert(1.0, true), 1000.0) << "the server stays usable";
  EXPECT_NEAR(degF.Convert(0.0, false), -160.0 / 9.0, 1e-9);
  EXPECT_EQ(server.MUnit(unitNamed(server, "градус Цельсия")).Convert(inf, true), inf)
      << "a basic unit converts nothing";
}

TEST_F(OrvandoServer, ItemsHaveTheirOwnIdentityAndOutliveTheirCollection) {
  IOrvando server = create();
  EXPECT_NE(server.MUnit(kMillimetre).path(), server.MUnit(kMillimetre).path())
      << "two look-ups, two objects";
  orvando::IMUnitCol units = server.MUnitCol();
  IMUnit outside = units.Item(-1);
  EXPECT_FALSE(outside.isNull());
  EXPECT_EQ(outside.ID(), "");
  EXPECT_EQ(units.Item(units.Count()).okeiCode(), -1);
  EXPECT_EQ(outside.Convert(5.0, true), 5.0) << "an empty item converts nothing";
  outside = {};

  const int index = names(units).indexOf("миллиметр");
  IMUnit kept = units.Item(index);
  units = {};
  server = {};
  EXPECT_EQ(kept.ID(), kMillimetre);
  EXPECT_EQ(kept.Convert(1.0, true), 1000.0) << "the item keeps its server alive";
  EXPECT_TRUE(serverRuns());
  kept = {};
  EXPECT_TRUE(waitServerGone()) << "the last release ends a server started by the bus";
}

TEST_F(OrvandoServer, FactoryMadeItemsAreEmptyAndKeepTheServerAlive) {
  QDBusConnection other = bus.connect("other");
  auto unit = com::createInstance(client, "Orvando", "Orvando.CoMUnit", com::interfaceName("Orvando.IMUnit"));
  EXPECT_EQ(unit->call("ID").value(0).toString(), "");
  EXPECT_EQ(unit->call("okeiCode").value(0).toInt(), -1);
  EXPECT_EQ(unit->call("FromBasicFactor").value(0).toDouble(), 1.0);
  EXPECT_EQ(unit->call("ConvertTo", {4.0, kMetre}).value(0).toDouble(), 4.0);
  auto col = com::createInstance(client, "Orvando", "{9D53B224-EA94-41EE-B7C9-F207911BAA4B}",
                                 com::interfaceName("Orvando.IMUnitCol"));
  EXPECT_EQ(col->call("Count").value(0).toInt(), 0);
  col.reset();
  EXPECT_TRUE(serverRuns());
  unit.reset();
  EXPECT_TRUE(waitServerGone());
}

TEST_F(OrvandoServer, AClientThatDisconnectsFreesItsObjects) {
  {
    QDBusConnection leaver = bus.connect("leaver");
    IOrvando server = IOrvando::Create(leaver);
    IMUnit unit = server.MUnit(kMillimetre);
    EXPECT_TRUE(serverRuns());
    QDBusConnection::disconnectFromBus(leaver.name());
  }
  EXPECT_TRUE(waitServerGone());
}

TEST_F(OrvandoServer, GdbusCreatesTheServerObjectByProgIdAndCallsRunCommand) {
  QProcess gdbus;
  gdbus.setProcessEnvironment(bus.environment());
  gdbus.start("gdbus", {"call", "--session", "--dest", "org.veltrano.Orvando", "--object-path",
                        "/org/veltrano/Orvando", "--method",
                        "org.veltrano.Automation.ClassFactory.CreateInstance", "Orvando.CoOrvando"});
  ASSERT_TRUE(gdbus.waitForFinished(30000));
  const QString created = QString::fromUtf8(gdbus.readAllStandardOutput());
  const QString path = QRegularExpression("'(/[^']+)'").match(created).captured(1);
  ASSERT_TRUE(path.startsWith("/org/veltrano/Orvando/CoOrvando/")) << created.toStdString();
  gdbus.start("gdbus", {"call", "--session", "--dest", "org.veltrano.Orvando", "--object-path", path,
                        "--method", "org.veltrano.Orvando.IOrvando.RunCommand", "GETSTATE", ""});
  ASSERT_TRUE(gdbus.waitForFinished(30000));
  EXPECT_EQ(QString::fromUtf8(gdbus.readAllStandardOutput()).trimmed(), "(0,)")
      << gdbus.readAllStandardError().toStdString();
}

// The live objects answer exactly the interfaces kept in the repository.
TEST_F(OrvandoServer, IntrospectionMatchesTheRepositoryXml) {
  IOrvando server = create();
  const IMNature nature = server.MNature(kLength);
  const IMUnit unit = server.MUnit(kMillimetre);
  const IMEntity entity = server.MEntity(kThickness);
  const auto natures = server.MNatureCol();
  const auto units = server.MUnitCol();
  const auto entities = nature.MEntityCol();
  const QString service = server.ref()->service();
  const struct {
    QString path, iface;
  } cases[] = {
      {server.ref()->path(), "org.veltrano.Orvando.IOrvando"},
      {nature.path(), "org.veltrano.Orvando.IMNature"},
      {unit.path(), "org.veltrano.Orvando.IMUnit"},
      {entity.path(), "org.veltrano.Orvando.IMEntity"},
      {natures.ref()->path(), "org.veltrano.Orvando.IMNatureCol"},
      {units.ref()->path(), "org.veltrano.Orvando.IMUnitCol"},
      {entities.ref()->path(), "org.veltrano.Orvando.IMEntityCol"},
  };
  for (const auto& c : cases) {
    const QString got = comtest::ServedInterface(client, service, c.path, c.iface);
    EXPECT_FALSE(got.isEmpty()) << c.iface.toStdString();
    EXPECT_EQ(got, comtest::KeptInterface(QString(ORVANDO_INTERFACES_DIR) + "/" + c.iface + ".xml", c.iface))
        << c.iface.toStdString();
  }
}

class OrvandoState : public OrvandoBus {};

TEST_F(OrvandoState, MissingDatabaseGivesMinusOneAndEmptyAnswers) {
  // No settings file: kind 0, alias "MeasurementUnknown", no such database.
  IOrvando server = create();
  EXPECT_EQ(server.RunCommand("getstate"), -1);
  EXPECT_EQ(server.RunCommand("GetState", "ignored"), -1);
  EXPECT_EQ(server.RunCommand("SOMETHING"), 0);
  EXPECT_EQ(server.MNatureCol().Count(), 0);
  EXPECT_EQ(server.MUnitCol().Count(), 0);
  const IMUnit unit = server.MUnit(kMillimetre);
  ASSERT_FALSE(unit.isNull()) << "an empty item, not a null one";
  EXPECT_EQ(unit.ID(), "");
  EXPECT_EQ(unit.okeiCode(), -1);
  EXPECT_EQ(unit.FromBasicFactor(), 1.0);
  EXPECT_EQ(unit.ConvertTo(2.0, kMetre), 2.0);
  EXPECT_TRUE(QFile::exists(bus.settingsHome() + "/configOrvando.xml")) << "created at the first start";
}

TEST_F(OrvandoState, SettingsNamingAMissingFileGiveMinusOne) {
  writeSettings(1);
  defineAlias("MeasurementAccess", bus.dataHome() + "/none.sqlite");
  EXPECT_EQ(create().RunCommand("GETSTATE"), -1);
  EXPECT_FALSE(QFile::exists(bus.dataHome() + "/none.sqlite")) << "a missing database is never created";
}

TEST_F(OrvandoState, ADatabaseWithoutTheModelGivesMinusTwo) {
  writeSettings(1);
  const QString file = bus.dataHome() + "/other.sqlite";
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "other");
    db.setDatabaseName(file);
    ASSERT_TRUE(db.open());
    QSqlQuery(db).exec("CREATE TABLE SOMETHING (X INTEGER)");
    db.close();
  }
  QSqlDatabase::removeDatabase("other");
  defineAlias("MeasurementAccess", file);
  IOrvando server = create();
  EXPECT_EQ(server.RunCommand("GETSTATE"), -2);
  EXPECT_EQ(server.MNatureCol().Count(), 0);
}

TEST_F(OrvandoState, ADamagedSettingsFileIsKeptAside) {
  const QString config = bus.settingsHome() + "/configOrvando.xml";
  QFile f(config);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("<config CRC='{CC329F9D-3FA1-4DF2-B270-65F76544F495}'><key name=\"aliases\"");
  f.close();
  EXPECT_EQ(create().RunCommand("GETSTATE"), -1);
  const QStringList kept = QDir(bus.settingsHome()).entryList({"configOrvando.xml.damaged*"});
  EXPECT_EQ(kept.size(), 1);
}

TEST_F(OrvandoState, ASecondCopyShowsItsBoxAndEndsWhileTheFirstKeepsServing) {
  writeSettings(1);
  QProcess* first = bus.start(ORVANDO_PROGRAM, {});
  ASSERT_TRUE(bus.waitForOwner(client, com::busName("Orvando"), true));
  // The second copy's start runs here, where its box can be answered.
  uikit::ScriptedUiService boxes;
  EXPECT_EQ(orvando::RunOrvando(com::ServerSwitches{}, bus.connect("second")), 0);
  ASSERT_EQ(boxes.boxes().size(), 1);
  EXPECT_EQ(boxes.boxes().at(0).caption, "КАРВЕН:Единицы измерения 1.1");
  EXPECT_EQ(boxes.boxes().at(0).text, "Приложение уже запущено !");
  EXPECT_EQ(first->state(), QProcess::Running);
  EXPECT_EQ(create().RunCommand("GETSTATE"), 0);
}

TEST_F(OrvandoState, AnUnreadableDatabaseKindGivesMinusOneInsteadOfEndingTheServer) {
  for (const QByteArray& text : {QByteArray("abc"), QByteArray(), QByteArray("99999999999")}) {
    QFile f(bus.settingsHome() + "/configOrvando.xml");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(
        "<config CRC='{CC329F9D-3FA1-4DF2-B270-65F76544F495}'><key name=\"aliases\">"
        "<data name=\"measurement\" type=\"integer\">" +
        text + "</data></key></config>");
    f.close();
    int state = 99;
    EXPECT_NO_THROW(state = create().RunCommand("GETSTATE")) << "measurement \"" << text.constData() << '"';
    EXPECT_EQ(state, -1) << text.constData();
    ASSERT_TRUE(waitServerGone());
  }
}

TEST_F(OrvandoState, ACopyStartedByTheBusNeverWaitsOnABox) {
  QDBusConnection holder = bus.connect("holder");
  ASSERT_TRUE(holder.registerService(com::busName("Orvando")));
  QString err;
  EXPECT_EQ(bus.run(ORVANDO_PROGRAM, {"-embedding"}, &err, 10000), 1) << "ended at once, not in a box";
  EXPECT_TRUE(err.contains("Приложение уже запущено !")) << err.toStdString();
}

TEST_F(OrvandoState, ACopyShowingItsBoxEndsWhenTheBusGoesAway) {
  QDBusConnection holder = bus.connect("holder");
  ASSERT_TRUE(holder.registerService(com::busName("Orvando")));
  QProcess* second = bus.start(ORVANDO_PROGRAM, {});
  // Started by hand it shows "already running", which nobody answers here.
  // Proof that it waits in the box: the name stays the holder's, yet the
  // copy's own connection answers a call, which only a running loop does.
  const QString copy = connectionOfProcess(client, second->processId());
  ASSERT_FALSE(copy.isEmpty()) << "the second copy joined the bus";
  QDBusMessage introspect = QDBusMessage::createMethodCall(
      copy, com::basePath("Orvando"), "org.freedesktop.DBus.Introspectable", "Introspect");
  const QDBusMessage answer = client.call(introspect, QDBus::Block, 20000);
  ASSERT_EQ(answer.type(), QDBusMessage::ReplyMessage) << answer.errorMessage().toStdString();
  EXPECT_TRUE(answer.arguments().value(0).toString().contains(com::classFactoryInterface()));
  EXPECT_EQ(client.interface()->serviceOwner(com::busName("Orvando")).value(), holder.baseService());
  EXPECT_EQ(second->state(), QProcess::Running);
  bus.kill();
  EXPECT_TRUE(second->waitForFinished(10000)) << "the bus went away, so does the program";
}

// Each bus of the user has its own copy: the desktop's and every
// dbus-run-session, all with the same runtime folder.
TEST(OrvandoBuses, EachBusHasItsOwnCopyThoughTheRuntimeFolderIsShared) {
  QTemporaryDir runtime;
  comtest::PrivateBus buses[2];
  std::unique_ptr<QProcess> servers[2];
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(buses[i].ok());
    QProcessEnvironment env = buses[i].environment();
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    servers[i] = std::make_unique<QProcess>();
    servers[i]->setProcessEnvironment(env);
    servers[i]->start(ORVANDO_PROGRAM, {});
    QDBusConnection c = buses[i].connect("client");
    ASSERT_TRUE(buses[i].waitForOwner(c, com::busName("Orvando"), true)) << "bus " << i;
    // Not registered for activation: only the copy started here can answer.
    int state = 99;
    EXPECT_NO_THROW(state = IOrvando::Create(c).RunCommand("GETSTATE")) << "bus " << i;
    EXPECT_EQ(state, -1) << "bus " << i;
  }
  for (int i = 0; i < 2; ++i) {
    buses[i].kill();
    if (!servers[i]->waitForFinished(10000)) {
      ADD_FAILURE() << "the copy of bus " << i << " outlived its bus";
      servers[i]->kill();
      servers[i]->waitForFinished();
    }
  }
}

}  // namespace

// scripts/run registers the server from any shell: one without a graphical
// session, or with a DISPLAY left from one that is gone.
TEST(OrvandoRegistration, NeedsNoDisplay) {
  for (const QString display : {"", ":4093"}) {
    SCOPED_TRACE(display.toStdString());
    comtest::PrivateBus bus;
    ASSERT_TRUE(bus.ok());
    bus.dropDisplay(display);
    const QString file = bus.dataHome() + "/dbus-1/services/" + com::busName("Orvando") + ".service";
    QString err;
    EXPECT_EQ(bus.run(ORVANDO_PROGRAM, {"-RegServer"}, &err, 10000), 0) << err.toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
    EXPECT_TRUE(f.readAll().contains(QByteArray(ORVANDO_PROGRAM) + " -embedding"));
    EXPECT_EQ(bus.run(ORVANDO_PROGRAM, {"-UnregServer"}, &err, 10000), 0) << err.toStdString();
    EXPECT_FALSE(QFile::exists(file));
  }
}

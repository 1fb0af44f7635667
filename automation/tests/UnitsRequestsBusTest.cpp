// The units requests of a real Materials, started by the bus over a copy of
// the sample catalogue, when the real Orvando runs without its database.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QTest>

#include "automation/client/PellundClient.h"
#include "model/MaterialClasses_classes.h"
#include "model/testing/CatalogueDb.h"
#include "model/testing/SampleFiles.h"
#include "platform/com/Names.h"
#include "platform/com/testing/PrivateBus.h"
#include "platform/objsys/persist/OclQuery.h"
#include "units_server/client/OrvandoClient.h"
#include "units_server/testing/OrvandoOnBus.h"

using automation::IPellundProvider;

namespace {

const QString kMillimetre = "V3307750B722646E4A5C22E5AE79DBFFC";
const QString kLength = "V6C279BD4B4B24246A12A4C1EC3D94A0D";

TEST(UnitsRequests, WithoutTheUnitsDatabaseTheyAnswerAUnitsErrorNamingTheServersState) {
  comtest::PrivateBus bus;
  ASSERT_TRUE(bus.ok());
  ASSERT_FALSE(cattest::placeShippedSample(bus.dataHome() + "/veltrano").isEmpty());
  ASSERT_EQ(bus.run(MATERIALS_PROGRAM, {"-RegServer"}), 0);
  // No settings file: Orvando looks for a database of kind 0, which no one has.
  ASSERT_EQ(bus.run(ORVANDO_PROGRAM, {"/RegServer"}), 0);
  QDBusConnection client = bus.connect("client");
  ASSERT_EQ(orvando::IOrvando::Create(client).RunCommand("GETSTATE"), -1);

  IPellundProvider p = IPellundProvider::Create(client);
  const QString expected =
      "Сервер единиц измерения не готов (состояние -1): не удалось открыть базу данных единиц измерения";
  struct Case {
    QString action;
    QList<QPair<QString, QString>> attributes;
  } cases[] = {
      {"MeasurementEntities", {}},
      {"measuremententity", {{"ObjectID", kLength}}},
      {"measurementunit", {{"ObjectID", kMillimetre}}},
      {"MeasurementUserUnits", {}},
      // The picker shows the server's tree: no picker over a server that cannot read it.
      {"measurementunitselect", {{"Client", "0"}, {"MUnitID", kMillimetre}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action.toStdString());
    p.Request().SetName(c.action);
    p.Request().Attributes().Clear();
    for (const auto& [name, value] : c.attributes) p.Request().Attributes().Add(name, value);
    p.Execute();
    const pellund::IBOResponse& r = p.Response();
    EXPECT_EQ(r.ErrorCode(), 11);
    EXPECT_EQ(r.ErrorText().toStdString(), expected.toStdString());
    EXPECT_EQ(r.Count(), 0);
    EXPECT_EQ(r.Attributes().Count(), 0);
  }
}

}  // namespace

// A material's numbers carry units: with no units server, or one not ready,
// its properties and a list with values answer error 11 as the units
// requests do (never an empty unit), and Status says so.
TEST(UnitsRequests, PropertiesAndStatusTellAUnitsServerThatCannotAnswer) {
  const struct {
    const char* label;
    bool orvando;  // registered, but without its database
    QString text;
  } cases[] = {
      {"no units server", false, "Сервер единиц измерения недоступен"},
      {"units server without its database", true,
       "Сервер единиц измерения не готов (состояние -1): не удалось открыть базу данных единиц измерения"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    comtest::PrivateBus bus;
    ASSERT_TRUE(bus.ok());
    const QString file = cattest::placeShippedSample(bus.dataHome() + "/veltrano");
    ASSERT_FALSE(file.isEmpty());
    QString steel;
    {
      cattest::CatalogueDb catalogue;
      catalogue.openFile(file);
      steel = static_cast<TMaterial*>(
                  bo::evaluateQuery(*catalogue.mapper, u"Material.allInstances->select(name = 'Сталь 20')")
                      .objects.at(0))
                  ->Get_ObjectID();
    }
    ASSERT_EQ(bus.run(MATERIALS_PROGRAM, {"-RegServer"}), 0);
    if (c.orvando) {
      ASSERT_EQ(bus.run(ORVANDO_PROGRAM, {"/RegServer"}), 0);
    }
    QDBusConnection client = bus.connect("client");
    IPellundProvider p = IPellundProvider::Create(client);
    EXPECT_EQ(p.Status() & 2, 2);

    p.Request().SetName("properties");
    for (const auto& [name, value] : QList<QPair<QString, QString>>{
             {"Action", "get"}, {"ClassID", "Material"}, {"ObjectID", steel}, {"Options", "1"}})
      p.Request().Attributes().Add(name, value);
    p.Execute();
    EXPECT_EQ(p.Response().ErrorCode(), 11);
    EXPECT_EQ(p.Response().ErrorText().toStdString(), c.text.toStdString());
    EXPECT_EQ(p.Response().Count(), 0) << "no half answer";

    const pellund::IBOResponse* list = p.GetObjects("Material", 1);
    EXPECT_EQ(list->ErrorCode(), 11);
    EXPECT_EQ(list->Count(), 0);
    // Without values no unit is needed: answered as always.
    list = p.GetObjects("Material", 0);
    EXPECT_EQ(list->ErrorCode(), 0);
    EXPECT_GT(list->Count(), 5);
  }
}

// A units server that stops answering (stopped, hung) must not hold the
// client's Status: it is answered in a few seconds as "units server not
// ready", and ready again once the server answers.
TEST(UnitsRequests, StatusOfAHungUnitsServerIsNotReadyInsteadOfWaiting) {
  comtest::PrivateBus bus;
  ASSERT_TRUE(bus.ok());
  ASSERT_FALSE(cattest::placeShippedSample(bus.dataHome() + "/veltrano").isEmpty());
  ASSERT_EQ(bus.run(MATERIALS_PROGRAM, {"-RegServer"}), 0);
  ASSERT_TRUE(unitstest::RegisterOrvando(bus));
  QDBusConnection client = bus.connect("client");
  IPellundProvider p = IPellundProvider::Create(client);
  ASSERT_EQ(p.Status(), 0) << "catalogue open, units server ready";
  const uint orvando = client.interface()->servicePid(com::busName("Orvando")).value();
  ASSERT_GT(orvando, 0u);
  // The server just found is the one that answers, before it is stopped.
  ASSERT_EQ(p.Status(), 0);
  ASSERT_EQ(client.interface()->servicePid(com::busName("Orvando")).value(), orvando);

  // Asked with a time-out of the test's own, so a hang fails instead of stopping the run.
  const auto status = [&] {
    QDBusMessage m = QDBusMessage::createMethodCall(p.ref()->service(), p.ref()->path(),
                                                    "org.veltrano.Pellund.IPellundProvider", "Status");
    const QDBusMessage r = client.call(m, QDBus::Block, 25000);
    return r.type() == QDBusMessage::ReplyMessage ? r.arguments().value(0).toInt() : -1;
  };
  ASSERT_EQ(kill(pid_t(orvando), SIGSTOP), 0);
  struct Resume {
    pid_t pid;
    ~Resume() { kill(pid, SIGCONT); }
  } resume{pid_t(orvando)};
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // A hang stops here: every later call would wait behind it.
    ASSERT_EQ(status(), 2) << "answered, the units server not ready";
  }
  // The catalogue's other requests are served meanwhile.
  EXPECT_EQ(p.GetObjects("Material", 0)->ErrorCode(), 0);

  ASSERT_EQ(kill(pid_t(orvando), SIGCONT), 0);
  // Its answer to the question left with it ends the silence.
  EXPECT_TRUE(QTest::qWaitFor([&] { return status() == 0; }, 20000)) << "ready again once it answers";
}

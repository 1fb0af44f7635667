// The units requests of a real Materials, started by the bus over a copy of
// the sample catalogue, when the real Orvando runs without its database.
#include <gtest/gtest.h>

#include "automation/client/PellundClient.h"
#include "model/testing/SampleFiles.h"
#include "platform/com/testing/PrivateBus.h"
#include "units_server/client/OrvandoClient.h"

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

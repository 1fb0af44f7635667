// Designations as an outside client reads them: a real Materials started by
// the bus over a copy of the sample catalogue, its translator beside it.
// Reading changes nothing the program saves when it ends.
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <map>

#include "automation/client/PellundClient.h"
#include "model/testing/SampleFiles.h"
#include "platform/com/testing/PrivateBus.h"
#include "platform/testkit/Printers.h"

using automation::IPellundProvider;

namespace {

const QString kMaterials = "org.veltrano.Materials";
const QString kStale = QStringLiteral("старое имя");

// NAME of every instance by its identifier; with `rename`, all set to it first.
std::map<QString, QString> names(const QString& file, const QString& rename = {}) {
  std::map<QString, QString> out;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "names");
    db.setDatabaseName(file);
    EXPECT_TRUE(db.open());
    QSqlQuery q(db);
    if (!rename.isEmpty()) {
      q.prepare("UPDATE SORTAMENTEX SET NAME = ?");
      q.addBindValue(rename);
      EXPECT_TRUE(q.exec());
    }
    EXPECT_TRUE(q.exec("SELECT OBJECTID, NAME FROM SORTAMENTEX"));
    while (q.next()) out[q.value(0).toString()] = q.value(1).toString();
  }
  QSqlDatabase::removeDatabase("names");
  return out;
}

TEST(DesignationNamesBus, PropertiesOfEveryInstanceAnswerItsDesignationAndStoreNothing) {
  comtest::PrivateBus bus;
  ASSERT_TRUE(bus.ok());
  const QString file = cattest::placeShippedSample(bus.dataHome() + "/veltrano");
  ASSERT_FALSE(file.isEmpty());
  const auto shipped = names(file);
  // Names out of date, as a catalogue filled by an older program may have them.
  const auto before = names(file, kStale);
  ASSERT_EQ(before.size(), 36u);
  ASSERT_EQ(bus.run(MATERIALS_PROGRAM, {"-RegServer"}), 0);
  QDBusConnection client = bus.connect("client");
  {
    IPellundProvider p = IPellundProvider::Create(client);
    for (const auto& [id, stored] : before) {
      p.Request().SetName("properties");
      for (const auto& [name, value] : QList<QPair<QString, QString>>{
               {"Action", "get"}, {"ClassID", "SortamentEx"}, {"ObjectID", id}, {"Options", "0"}})
        p.Request().Attributes().Add(name, value);
      p.Execute();
      pellund::IBOResponse& r = p.Response();
      ASSERT_EQ(r.Count(), 1) << r.ErrorText().toStdString();
      // The designation the sample was built with, for the name and for the request.
      EXPECT_EQ(r.Item(0)->DisplayName(), shipped.at(id));
      const pellund::IBOAttribute* d = r.Item(0)->Attributes().Find("Designation");
      ASSERT_TRUE(d);
      EXPECT_EQ(d->Value(), shipped.at(id));
    }
  }
  // The last client gone, Materials closes the catalogue, saving what is dirty.
  ASSERT_TRUE(bus.waitForOwner(client, kMaterials, false));
  EXPECT_EQ(names(file), before);
}

}  // namespace

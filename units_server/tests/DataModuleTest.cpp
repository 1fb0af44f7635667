// The data module's start-up: settings, alias name, login user, state code.
#include <gtest/gtest.h>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "core/BORegistry.h"
#include "platform/base/Folders.h"
#include "platform/dbalias/AliasStore.h"
#include "platform/testkit/TempHome.h"
#include "units_server/UDataModule.h"

using namespace orvando;

namespace {

TEST(OrvandoDataModule, AliasAndLoginUserFromTheSettings) {
  struct Case {
    OrvandoSettings settings;
    QString alias;
    QString user;
  } cases[] = {
      {{2, "ivanov", "secret"}, "MeasurementInterBase", "ivanov"},
      {{1, "", ""}, "MeasurementAccess", ""},
      {{-1, "", ""}, "MeasurementUnknown", ""},
      {{9, "", ""}, "MeasurementUnknown", ""},
  };
  for (const Case& c : cases) {
    TBDM dm;
    dm.DataModuleCreate(c.settings);
    EXPECT_EQ(dm.Alias(), c.alias) << c.settings.measurement;
    EXPECT_EQ(dm.UserName(), c.user) << c.settings.measurement;
    // None of these databases exists in the test's data folder.
    EXPECT_EQ(dm.State(), StateOpenFailed) << c.settings.measurement;
    EXPECT_EQ(dm.System(), nullptr);
  }
}

TEST(OrvandoDataModule, MissingSettingsFileIsCreatedEmptyAndNeverSaved) {
  const QString file = veltrano::settingsFile("configOrvando.xml");
  QFile::remove(file);
  const OrvandoSettings s = ReadOrvandoSettings();
  EXPECT_EQ(s.measurement, 0);
  EXPECT_EQ(s.UserName, "");
  EXPECT_EQ(s.Password, "");
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "created at the first start";
  EXPECT_FALSE(f.readAll().contains("aliases")) << "the defaults stay in memory";
}

TEST(OrvandoDataModule, AnUnreadableDatabaseKindGivesItsDefaultWithAWarning) {
  struct Case {
    QByteArray stored;
    int measurement;
    bool warned;
  } cases[] = {
      {"<data name=\"measurement\" type=\"integer\">abc</data>", 0, true},
      {"<data name=\"measurement\" type=\"integer\"></data>", 0, true},
      {"<data name=\"measurement\" type=\"integer\">99999999999</data>", 0, true},
      {"<data name=\"measurement\" type=\"integer\">2</data>", 2, false},
  };
  for (const Case& c : cases) {
    testkit::TempHome home;
    testkit::writeFile(home.file("configOrvando.xml"),
                       "<config CRC='{CC329F9D-3FA1-4DF2-B270-65F76544F495}'><key name=\"aliases\">" +
                           c.stored + "<data name=\"UserName\" type=\"string\">ivanov</data></key></config>");
    core::TBORegistry store;
    store.LoadFromFile(home.file("configOrvando.xml"));
    const OrvandoSettings s = ReadOrvandoSettings(store);
    EXPECT_EQ(s.measurement, c.measurement) << c.stored.constData();
    EXPECT_EQ(s.UserName, "ivanov") << "the values after it are still read";
    EXPECT_EQ(s.Warnings.size(), c.warned ? 1 : 0) << c.stored.constData();
    if (c.warned) {
      EXPECT_TRUE(s.Warnings.value(0).contains("measurement")) << s.Warnings.value(0).toStdString();
    }
  }
}

// A copy of the shipped units database changed by one statement, as the
// alias "MeasurementAccess" of the test's settings folder.
QString damagedUnitsDatabase(const testkit::TempHome& home, const QString& statement) {
  const QString file = home.file("units.sqlite");
  EXPECT_TRUE(QFile::copy(ORVANDO_UNITS_DB, file));
  QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "damage");
    db.setDatabaseName(file);
    EXPECT_TRUE(db.open());
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(statement)) << q.lastError().text().toStdString() << " " << statement.toStdString();
    if (statement.startsWith("UPDATE")) {
      EXPECT_GT(q.numRowsAffected(), 0) << statement.toStdString();
    }
  }
  QSqlDatabase::removeDatabase("damage");
  dbalias::AliasStore().define("MeasurementAccess", {"QSQLITE", file, {}, 0, {}, {}});
  return file;
}

TEST(OrvandoDataModule, ADamagedUnitsDatabaseStopsActivationNamingWhatIsWrong) {
  struct Case {
    QString statement;
    QStringList named;
  } cases[] = {
      {"ALTER TABLE DERIVEDUNIT DROP COLUMN FROMBASICFACTOR", {"DERIVEDUNIT", "FROMBASICFACTOR"}},
      {"ALTER TABLE DERIVEDUNIT DROP COLUMN FROMBASICFORMULA", {"DERIVEDUNIT", "FROMBASICFORMULA"}},
      {"ALTER TABLE BASICUNIT DROP COLUMN OKEICODE", {"BASICUNIT", "OKEICODE"}},
      {"ALTER TABLE MNATURE DROP COLUMN OBJECTID", {"MNATURE", "OBJECTID"}},
      {"ALTER TABLE MSUBNATURE DROP COLUMN NAME", {"MSUBNATURE", "NAME"}},
      {"DROP TABLE MSUBNATURE", {"MSUBNATURE"}},
      // A text where a number belongs is not read as 0.
      {"UPDATE DERIVEDUNIT SET FROMBASICFACTOR = 'abc' WHERE NAME = 'миллиметр'",
       {"DERIVEDUNIT", "FROMBASICFACTOR", "abc"}},
      {"UPDATE BASICUNIT SET OKEICODE = 'шесть' WHERE NAME = 'метр'", {"BASICUNIT", "OKEICODE", "шесть"}},
  };
  for (const Case& c : cases) {
    testkit::TempHome home;
    damagedUnitsDatabase(home, c.statement);
    TBDM dm;
    dm.DataModuleCreate({1, "", ""});
    EXPECT_EQ(dm.State(), StateActivateFailed) << c.statement.toStdString();
    EXPECT_EQ(dm.System(), nullptr);
    for (const QString& n : c.named)
      EXPECT_TRUE(dm.LastError().contains(n)) << dm.LastError().toStdString() << " / " << n.toStdString();
  }
  // The undamaged copy activates.
  testkit::TempHome home;
  damagedUnitsDatabase(home, "SELECT 1");
  TBDM dm;
  dm.DataModuleCreate({1, "", ""});
  EXPECT_EQ(dm.State(), StateActive) << dm.LastError().toStdString();
}

}  // namespace

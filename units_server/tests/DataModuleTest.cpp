// The data module's start-up: settings, alias name, login user, state code.
#include <gtest/gtest.h>
#include <QFile>

#include "platform/base/Folders.h"
#include "units_server/UDataModule.h"
#include "units_server/UOrvandoApp.h"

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
    TBDM dm(EvaluateFormula);
    dm.DataModuleCreate(c.settings);
    EXPECT_EQ(dm.Alias(), c.alias) << c.settings.measurement;
    EXPECT_EQ(dm.UserName(), c.user) << c.settings.measurement;
    // None of these databases exists in the test's data folder.
    EXPECT_EQ(dm.State(), StateOpenFailed) << c.settings.measurement;
    EXPECT_EQ(PublishedSystem(), nullptr);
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

}  // namespace

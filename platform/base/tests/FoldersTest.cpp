#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

#include "platform/base/Folders.h"
#include "platform/base/SafeFile.h"
#include "platform/testkit/TempHome.h"

TEST(Folders, SettingsFollowVeltranoHomeAndDataFollowsXdg) {
  testkit::TempHome home;
  EXPECT_EQ(veltrano::settingsFolder(), QDir::cleanPath(home.settingsFolder()));
  EXPECT_TRUE(QDir(home.settingsFolder()).exists());
  EXPECT_EQ(veltrano::dataFolder(), QDir::cleanPath(home.dataFolder()));
  EXPECT_EQ(veltrano::settingsFile("config.xml"), home.settingsFolder() + "/config.xml");
}

TEST(SafeFile, AtomicWriteAndKeepingDamagedFileAside) {
  testkit::TempHome home;
  const QString path = home.file("config.xml");
  ASSERT_TRUE(veltrano::writeFileAtomically(path, "<a/>").isEmpty());
  EXPECT_EQ(testkit::readFile(path), "<a/>");
  const QString kept = veltrano::keepDamagedFile(path);
  ASSERT_FALSE(kept.isEmpty());
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_EQ(testkit::readFile(kept), "<a/>");
  EXPECT_FALSE(veltrano::writeFileAtomically(home.file("missing/dir/x"), "x").isEmpty());
}

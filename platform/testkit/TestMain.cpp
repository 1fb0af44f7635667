// Test entry point shared by every test executable: widget tests need a
// QApplication, and nothing here may need a display.
#include <gtest/gtest.h>
#include <QApplication>
#include <QTemporaryDir>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // No test may touch the user's own settings or databases.
  QTemporaryDir sandbox;
  qputenv("VELTRANO_HOME", (sandbox.path() + "/settings").toUtf8());
  qputenv("XDG_DATA_HOME", (sandbox.path() + "/data").toUtf8());
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

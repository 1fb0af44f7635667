#pragma once
// A copy of the sample catalogue open in a fresh home, boxes answered by the
// test, and a test that fails on any "Ambiguous shortcut" warning.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>

#include "catalogue/BoldDataModule.h"
#include "core/BORegistry.h"
#include "core/Messages.h"
#include "platform/testkit/TempHome.h"
#include "platform/ui/MessageBox.h"

namespace testfixture {

inline QStringList& ambiguousShortcuts() {
  static QStringList messages;
  return messages;
}
inline QtMessageHandler& previousMessageHandler() {
  static QtMessageHandler handler = nullptr;
  return handler;
}
inline void watchShortcuts(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.contains(QStringLiteral("Ambiguous shortcut"))) ambiguousShortcuts() << message;
  if (previousMessageHandler()) previousMessageHandler()(type, context, message);
}

class CatalogueWindowTest : public ::testing::Test {
 protected:
  CatalogueWindowTest() {
    QDir().mkpath(home.dataFolder());
    EXPECT_TRUE(QFile::copy(MATERIALS_SAMPLE, home.dataFolder() + "/MaterialsAccess.sqlite"));
    core::ClearDeferredMessages();
    ambiguousShortcuts().clear();
    previousMessageHandler() = qInstallMessageHandler(watchShortcuts);
    dm = std::make_unique<catalogue::TBoldDataModule>();
    // A new settings file is announced once; these tests start with one.
    core::GetConfigRegistry();
    core::ClearDeferredMessages();
  }
  ~CatalogueWindowTest() override {
    qInstallMessageHandler(previousMessageHandler());
    EXPECT_TRUE(ambiguousShortcuts().isEmpty()) << ambiguousShortcuts().join('\n').toStdString();
    dm.reset();
    core::FreeConfigRegistry();
    core::ClearDeferredMessages();
  }
  testkit::TempHome home;
  uikit::AnsweringUiService ui;
  std::unique_ptr<catalogue::TBoldDataModule> dm;
};

}  // namespace testfixture

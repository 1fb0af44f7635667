#pragma once
// The shipped sample opened as the program opens it, boxes answered by the
// test, and a test that fails on any "Ambiguous shortcut" warning.
#include <gtest/gtest.h>

#include <QStringList>

#include "catalogue/testing/OpenCatalogue.h"
#include "core/Messages.h"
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

// The tests run without a units server: the window's start warning about it
// is dropped where a test counts boxes or needs the window active.
inline void dropStartWarnings() { core::ClearDeferredMessages(); }

class CatalogueWindowTest : public ::testing::Test {
 protected:
  CatalogueWindowTest() {
    ambiguousShortcuts().clear();
    previousMessageHandler() = qInstallMessageHandler(watchShortcuts);
  }
  ~CatalogueWindowTest() override {
    qInstallMessageHandler(previousMessageHandler());
    EXPECT_TRUE(ambiguousShortcuts().isEmpty()) << ambiguousShortcuts().join('\n').toStdString();
  }
  uikit::AnsweringUiService ui;
  cattest::OpenCatalogue sampleCatalogue;
  const testkit::TempHome& home = sampleCatalogue.home();
};

}  // namespace testfixture

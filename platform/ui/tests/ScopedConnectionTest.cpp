// The holder of a connection cuts it when it dies and when it takes another.
#include <gtest/gtest.h>
#include <QObject>

#include "platform/ui/ScopedConnection.h"

namespace {

TEST(ScopedConnection, CutWhenTheHolderDiesOrTakesAnother) {
  QObject sender;
  int first = 0, second = 0;
  auto rename = [&](const char* name) { sender.setObjectName(QString::fromLatin1(name)); };
  {
    uikit::ScopedConnection held = QObject::connect(&sender, &QObject::objectNameChanged, [&] { ++first; });
    rename("a");
    held = QObject::connect(&sender, &QObject::objectNameChanged, [&] { ++second; });
    rename("b");
    uikit::ScopedConnection moved = std::move(held);
    EXPECT_FALSE(held);
    EXPECT_TRUE(moved);
    rename("c");
  }
  rename("d");
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
}

}  // namespace

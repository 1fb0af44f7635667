// Window entries by name: registered, called, replaced for a test, refused
// with a clear error when missing or of another signature.
#include <gtest/gtest.h>

#include "platform/ui/WindowOpener.h"

namespace {

using EditEntry = int(int mode, const QString& object);

TEST(WindowOpener, CallsTheRegisteredEntryAndATestCanReplaceIt) {
  auto& opener = uikit::windowOpener();
  opener.set<EditEntry>("EditThing", [](int mode, const QString& o) { return mode * 10 + int(o.size()); });
  EXPECT_EQ((opener.call<EditEntry>("EditThing", 2, QStringLiteral("abc"))), 23);
  {
    QStringList seen;
    uikit::ScopedWindowEntry replaced("EditThing", std::function<EditEntry>([&](int mode, const QString& o) {
                                        seen << QStringLiteral("%1 %2").arg(mode).arg(o);
                                        return 1;
                                      }));
    EXPECT_EQ((opener.call<EditEntry>("EditThing", 2, QStringLiteral("X"))), 1);
    EXPECT_EQ(seen, QStringList{"2 X"});
  }
  EXPECT_EQ((opener.call<EditEntry>("EditThing", 1, QString())), 10) << "the first entry is back";
  opener.remove("EditThing");
}

TEST(WindowOpener, MissingOrMismatchedEntriesAreErrors) {
  auto& opener = uikit::windowOpener();
  EXPECT_FALSE(opener.get<EditEntry>("Nothing"));
  EXPECT_THROW((opener.call<EditEntry>("Nothing", 0, QString())), veltrano::Error);
  opener.set<EditEntry>("EditThing", [](int, const QString&) { return 0; });
  EXPECT_THROW(opener.get<void()>("EditThing"), veltrano::Error);
  {
    uikit::ScopedWindowEntry added("Other", std::function<void()>([] {}));
    EXPECT_TRUE(opener.has("Other"));
  }
  EXPECT_FALSE(opener.has("Other"));
  opener.remove("EditThing");
}

}  // namespace

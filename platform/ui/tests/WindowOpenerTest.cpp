// Window entries by key: registered, called, replaced for a test, refused
// with a clear error when missing or when two keys of one name disagree;
// wrong arguments and unfitting functions do not compile.
#include <gtest/gtest.h>

#include "platform/ui/WindowOpener.h"

namespace {

// A key joins a name with a function signature, so the compiler can check every call and
// registration made with it.
constexpr uikit::WindowEntry<int(int mode, const QString& object)> kEditThing{"EditThing"};
constexpr uikit::WindowEntry<void()> kOther{"Other"};

// True when the call compiles. A mismatch makes the concept false rather than breaking the build,
// so the assertions below can test for refusals.
template <class Key, class... Args>
concept Callable = requires(const uikit::WindowOpener& opener, Key key, Args... args) {
  opener.call(key, args...);
};
template <class Key, class F>
concept Settable = requires(uikit::WindowOpener& opener, Key key, F f) {
  opener.set(key, f);
};

static_assert(Callable<decltype(kEditThing), int, QString>);
static_assert(!Callable<decltype(kEditThing), QString, int>, "arguments in the wrong order");
static_assert(!Callable<decltype(kEditThing), int>, "an argument missing");
static_assert(!Callable<decltype(kOther), int>, "an argument too many");
static_assert(Settable<decltype(kEditThing), int (*)(int, const QString&)>);
static_assert(!Settable<decltype(kEditThing), void (*)(int, const QString&)>, "no result");
static_assert(!Settable<decltype(kEditThing), int (*)(const char*)>, "other parameters");

TEST(WindowOpener, CallsTheRegisteredEntryAndATestCanReplaceIt) {
  auto& opener = uikit::windowOpener();
  // The result depends on both arguments: mode 2 and "abc" give 2 * 10 + 3 = 23.
  opener.set(kEditThing, [](int mode, const QString& o) { return mode * 10 + int(o.size()); });
  EXPECT_EQ(opener.call(kEditThing, 2, QStringLiteral("abc")), 23);
  {
    // Declared before the replacement, which captures it by reference, so it is destroyed after
    // it.
    QStringList seen;
    uikit::ScopedWindowEntry replaced(kEditThing, [&](int mode, const QString& o) {
      seen << QStringLiteral("%1 %2").arg(mode).arg(o);
      return 1;
    });
    EXPECT_EQ(opener.call(kEditThing, 2, QStringLiteral("X")), 1);
    EXPECT_EQ(seen, QStringList{"2 X"});
  }
  // Mode 1 with an empty string gives 1 * 10 + 0 = 10, a value the replacement, which returns 1,
  // could not produce.
  EXPECT_EQ(opener.call(kEditThing, 1, QString()), 10) << "the first entry is back";
  // The opener is shared between tests, and the next one expects this key to be missing.
  opener.remove(kEditThing);
}

TEST(WindowOpener, MissingOrDisagreeingEntriesAreErrors) {
  auto& opener = uikit::windowOpener();
  EXPECT_FALSE(opener.get(kEditThing));
  EXPECT_THROW(opener.call(kEditThing, 0, QString()), veltrano::Error);
  opener.set(kEditThing, [](int, const QString&) { return 0; });
  // A name registered with another signature throws, while a name not registered at all merely
  // gives an empty entry from get().
  EXPECT_THROW(opener.get(uikit::WindowEntry<void()>{"EditThing"}), veltrano::Error);
  {
    // Nothing was registered under this key before, so the end of the scope leaves it missing
    // again.
    uikit::ScopedWindowEntry added(kOther, [] {});
    EXPECT_TRUE(opener.has(kOther));
  }
  EXPECT_FALSE(opener.has(kOther));
  opener.remove(kEditThing);
}

}  // namespace

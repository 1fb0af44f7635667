// A host that takes the plug-in in only while it needs it: load, ask,
// unload, many times in one process. Qt's libraries stay in the process
// meanwhile, so whatever the plug-in left in them must not reach the next
// load.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include "platform/testkit/Printers.h"
#include "platform/testkit/TempHome.h"
#include "request_plugin/tests/HostRun.h"
#include "request_plugin/tests/InfoFixture.h"
#include "request_plugin/tests/ListFixture.h"

namespace {

constexpr int kCycles = 200;

// One request of each service a cycle; the list walks groups, sizes and
// designations, the information a material's sortaments.
const QStringList kRequests = {
    "list:Options=255|GroupBy=D|MATERIAL/Filter:name/-1=%|SORTAMENTEX/FilterSize:D/5=9",
    "info:Material=VM20",
    "alias",
};

class Reload : public ::testing::Test {
 protected:
  void SetUp() override {
    brellintest::writeTreeCatalogueHome(home);
    plugin = home.file("plugin");
    ASSERT_TRUE(QDir().mkpath(plugin));
    ASSERT_TRUE(QFile::copy(BRELLIN_STUB_TRANSLATOR, plugin + "/libTrevant.so"));
  }

  brellintest::HostRun cycles(const QString& library, const QString& host) const {
    EXPECT_TRUE(QFile::copy(library, plugin + "/libbrellin.so"));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("ASAN_OPTIONS", "detect_leaks=1:exitcode=23");
    // Without the allocator's per-thread cache of freed blocks, which fills
    // over the first cycles and would count as held, the heap figure is
    // what the process really holds.
    env.insert("GLIBC_TUNABLES", "glibc.malloc.tcache_count=0");
    p.setProcessEnvironment(env);
    p.start(host, QStringList{plugin + "/libbrellin.so", "cycles", QString::number(kCycles)} + kRequests);
    return brellintest::finish(p, 300000);
  }

  // Every cycle answered as the first, and the library really went each
  // time.
  static void expectSameEveryCycle(const brellintest::HostRun& r) {
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.lines.contains(QString("cycles=%1 differing=0 kept=0").arg(kCycles)))
        << r.lines.join('\n').toStdString();
    // The first cycle's answers are the real ones, not three failures.
    EXPECT_TRUE(r.lines.value(0).startsWith("list 1 attributes=1 objects=") &&
                r.lines.value(0).contains("error=0:"))
        << r.lines.value(0).toStdString();
    EXPECT_TRUE(r.lines.contains("info 1 attributes=0 objects=2 error=0:"))
        << r.lines.join('\n').toStdString();
    EXPECT_TRUE(r.lines.contains("alias 1 attributes=1 objects=0 error=0: AliasName=materialsAccess"));
  }

  testkit::TempHome home;
  QString plugin;
};

TEST_F(Reload, EveryCycleOfLoadAskUnloadAnswersAsTheFirst) {
  const brellintest::HostRun r = cycles(BRELLIN_LIBRARY, BRELLIN_HOST);
  expectSameEveryCycle(r);
  // After the second cycle a cycle leaves nothing behind: a few bytes of
  // the allocator's own at most, never some per cycle.
  const QRegularExpressionMatch growth =
      QRegularExpression("^heap growth after the second cycle: (-?\\d+) bytes")
          .match(r.lines.value(r.lines.size() - 1));
  ASSERT_TRUE(growth.hasMatch()) << r.lines.join('\n').toStdString();
  std::cout << r.lines.last().toStdString() << std::endl;
  EXPECT_LT(growth.captured(1).toLongLong(), 1024) << r.lines.last().toStdString();
}

// A host that loads and asks the plug-in on a thread of its own and unloads
// it while that thread ends: every object the thread held goes once, none
// is touched after it went, and the library still goes each time.
TEST_F(Reload, ThreadsEndingWhileThePluginIsUnloadedUnderAddressSanitizer) {
  constexpr int kRounds = 100;
  EXPECT_TRUE(QFile::copy(BRELLIN_ASAN_LIBRARY, plugin + "/libbrellin.so"));
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", home.path());
  // Qt takes the first thread that used it for its main thread and keeps
  // that thread's data when it ends; what the plug-in leaks the cycles
  // above look for.
  env.insert("ASAN_OPTIONS", "detect_leaks=0:exitcode=23");
  p.setProcessEnvironment(env);
  p.start(BRELLIN_HOST_ASAN,
          {plugin + "/libbrellin.so", "ending-threads", QString::number(kRounds), kRequests.value(0)});
  const brellintest::HostRun r = brellintest::finish(p, 300000);
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_FALSE(r.err.contains("Sanitizer")) << r.err.toStdString();
  EXPECT_TRUE(r.lines.contains(QString("ending-threads cycles=%1 kept=0").arg(kRounds)))
      << r.lines.join('\n').toStdString();
  EXPECT_TRUE(r.lines.value(0).startsWith("list 1 attributes=1 objects=") &&
              r.lines.value(0).contains("error=0:"))
      << r.lines.value(0).toStdString();
}

TEST_F(Reload, EveryCycleAnswersAsTheFirstUnderAddressSanitizer) {
  const brellintest::HostRun r = cycles(BRELLIN_ASAN_LIBRARY, BRELLIN_HOST_ASAN);
  expectSameEveryCycle(r);
  EXPECT_FALSE(r.err.contains("Sanitizer")) << r.err.toStdString();
}

// A host that loads the plug-in and asks on its main thread, and unloads it
// from a thread of its own: no unload writes a word.
TEST_F(Reload, UnloadingFromAnotherThreadThanTheLoadersWritesNothing) {
  EXPECT_TRUE(QFile::copy(BRELLIN_LIBRARY, plugin + "/libbrellin.so"));
  for (const QString& request : kRequests) {
    SCOPED_TRACE(request.toStdString());
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_RUNTIME_DIR", home.path());
    p.setProcessEnvironment(env);
    p.start(BRELLIN_HOST, {plugin + "/libbrellin.so", "unloaded-elsewhere", "3", request});
    const brellintest::HostRun r = brellintest::finish(p, 120000);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.lines.contains("unloaded-elsewhere cycles=3")) << r.lines.join('\n').toStdString();
    EXPECT_EQ(r.err, "");
  }
}

}  // namespace

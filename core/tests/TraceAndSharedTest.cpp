#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "core/Install.h"
#include "core/SharedServices.h"
#include "core/Trace.h"
#include "platform/testkit/TempHome.h"

using namespace core;

// Tracing is decided once per process, so one test covers the whole run.
TEST(Trace, OnlyWhenTheFileExistsAtStartOneFlushedLinePerStep) {
  testkit::TempHome home;
  const QString log = home.settingsFolder() + "/TRACE.LOG";
  testkit::writeFile(log, "old content\n");
  Install();
  ASSERT_TRUE(TraceOn());
  Trace("шаг");
  // Flushed at once: readable before the file is closed.
  const QStringList lines = QString::fromUtf8(testkit::readFile(log)).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 3);
  const QRegularExpression line("^\\d\\d:\\d\\d:\\d\\d (.*)$");
  const char* texts[] = {"+initialization.MaterialClassesImplementation",
                         "-initialization.MaterialClassesImplementation", "шаг"};
  for (int i = 0; i < 3; ++i) {
    const auto m = line.match(lines[i]);
    ASSERT_TRUE(m.hasMatch()) << lines[i].toStdString();
    EXPECT_EQ(m.captured(1), QString::fromUtf8(texts[i]));
  }
  StopTrace();
  Trace("dropped");
  EXPECT_EQ(QString::fromUtf8(testkit::readFile(log)).count('\n'), 3);
  // Only the first start of a run counts.
  StartTrace(log);
  EXPECT_FALSE(TraceOn());
}

// A plug-in shares the folder with the programs: it adds to their trace.
TEST(Trace, AppendingStartKeepsWhatTheFileHeld) {
  testkit::TempHome home;
  const QString log = home.settingsFolder() + "/TRACE.LOG";
  testkit::writeFile(log, "05:00:00 Application.Initialize begin\n");
  StartTrace({}, TraceStart::Append);
  ASSERT_TRUE(TraceOn());
  Trace("шаг модуля");
  StopTrace();
  const QStringList lines = QString::fromUtf8(testkit::readFile(log)).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], "05:00:00 Application.Initialize begin");
  EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d шаг модуля$").match(lines[1]).hasMatch())
      << lines[1].toStdString();
}

TEST(Trace, NoFileNoTracingAndNoFileMade) {
  testkit::TempHome home;
  // The settings folder is there and writable: only the missing file keeps
  // tracing off. Each test runs in a process of its own, so this start counts.
  ASSERT_TRUE(QDir().mkpath(home.settingsFolder()));
  ASSERT_TRUE(QFileInfo(home.settingsFolder()).isWritable());
  const QString log = home.settingsFolder() + "/TRACE.LOG";
  StartTrace();
  EXPECT_FALSE(TraceOn());
  Trace("x");
  EXPECT_FALSE(QFile::exists(log));
}

namespace {
struct Items : TVariableItems {
  QStringList list;
  int Count() const override { return int(list.size()); }
  QString ItemValue(int i) const override { return list[i]; }
  void SetItemValue(int i, const QString& t) override { list[i] = t; }
  void AddItem(const QString& t) override { list.append(t); }
};
}  // namespace

TEST(NamedSettings, ReadCreatesWriteUpperCasesNamesMatchLiterally) {
  Items items;
  EXPECT_EQ(ReadBoolVariable(items, DesignationPrefixSetting, true), 1);
  EXPECT_EQ(items.list, QStringList({"{8EC688ED-3FE1-4938-9EC8-874F90B82118}~1"}));
  WriteBoolVariable(items, DesignationPrefixSetting, false);
  EXPECT_EQ(items.list, QStringList({"{8EC688ED-3FE1-4938-9EC8-874F90B82118}~0"}));
  EXPECT_EQ(ReadBoolVariable(items, DesignationPrefixSetting, true), 0);

  WriteVariable(items, "mask", "abc~d");
  EXPECT_EQ(ReadVariable(items, "mask", "x"), "ABC~D");
  // A name with pattern characters finds only itself.
  items.list.append("a.c~1");
  EXPECT_EQ(ReadIntVariable(items, "abc", 5), 5);
  EXPECT_EQ(items.list.last(), "abc~5");
  EXPECT_EQ(ReadIntVariable(items, "a.c", 9), 1);
  EXPECT_EQ(ReadIntVariable(items, ".*", 7), 7);
  items.list.append("long~" + QString(300, 'x'));
  EXPECT_EQ(ReadVariable(items, "long", "").size(), 255);
  WriteVariable(items, "mask", "n");
  EXPECT_EQ(items.list.count("mask~N"), 1);
}

TEST(SharedState, CategoriesClientsAndSelectableClasses) {
  EXPECT_EQ(DefaultCategoryString(), QString(32, 'N'));
  EXPECT_TRUE(IsSelectableClass("Material"));
  SelectableClasses() = {"Sortament"};
  EXPECT_FALSE(IsSelectableClass("Material"));
  EXPECT_TRUE(IsSelectableClass("Sortament"));
  SelectableClasses().clear();
  ClientNames().append("Quillet");
  EXPECT_EQ(ClientNames(), QStringList({"Quillet"}));
  ClientNames().clear();
}

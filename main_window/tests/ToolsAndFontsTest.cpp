// Tool entries of the Tools menu, starting a tool, the value input and the
// display fonts.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>

#include "core/BORegistry.h"
#include "core/Messages.h"
#include "main_window/dialogs/InputStringDialog.h"
#include "main_window/dialogs/InputStringLogic.h"
#include "main_window/settings/Fonts.h"
#include "main_window/settings/ToolsLogic.h"
#include "platform/testkit/TempHome.h"

using namespace mainwindow;

namespace {

// Each test gets a registry tied to config.xml in its own temporary home. The home is declared
// first, so it is created before the registry and destroyed after it.
class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    registry.LoadFromFile(home.file("config.xml"));
    core::ClearDeferredMessages();
  }
  testkit::TempHome home;
  core::TBORegistry registry;
};

// Waits for the echoing tool to write its file.
QByteArray waitForFile(const QString& path) {
  // Gives a slow start up to 20 seconds, looking every 20 ms. Existence is the only sign waited
  // for, so the file must appear under this name with its content complete. On a timeout the
  // result is empty and the caller's comparison fails.
  QDeadlineTimer deadline(20000);
  while (!QFile::exists(path) && !deadline.hasExpired()) QThread::msleep(20);
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST_F(Settings, ToolsSaveAndLoadInOrderAndRefuseTitlesThatNameNoKeyOfTheirOwn) {
  ToolsLogic tools;
  tools.LoadTools(registry);
  EXPECT_FALSE(tools.MenuVisible());
  // Stored out of alphabetical order, so the check after reloading shows that entry order survives
  // the file.
  ASSERT_TRUE(tools.Store(-1, {"Калькулятор", "/usr/bin/calc", "", "-x"}));
  ASSERT_TRUE(tools.Store(-1, {"Блокнот", "edit", "/opt/edit", "a b"}));
  EXPECT_TRUE(tools.MenuVisible());
  const struct {
    QString title;
    int row;
    bool refused;
  } cases[] = {
      {"Блокнот", -1, true},     {"Блокнот", 0, true}, {"Блокнот", 1, false},
      {"Папка\\Файл", -1, true}, {"Новый", -1, false},
  };
  // "Блокнот" stands in row 1: a new entry (-1) or row 0 may not take that title, while row 1 may
  // keep its own. The title is also the entry's registry key, where a backslash separates levels,
  // so "Папка\Файл" is refused.
  for (const auto& c : cases)
    EXPECT_EQ(!tools.TitleProblem(c.title, c.row).isEmpty(), c.refused) << c.title.toStdString() << c.row;
  // Store applies the title rule itself and leaves the list untouched on refusal, so callers need
  // not have asked TitleProblem first.
  EXPECT_FALSE(tools.Store(-1, {"Блокнот", "other", "", ""}));
  EXPECT_EQ(tools.Entries().size(), 2u);
  tools.SaveTools(registry);

  core::TBORegistry reread;
  reread.LoadFromFile(home.file("config.xml"));
  ToolsLogic again;
  again.LoadTools(reread);
  ASSERT_EQ(again.Entries().size(), 2u);
  EXPECT_EQ(again.Entries()[0].title, "Калькулятор");
  EXPECT_EQ(again.Entries()[1].workDir, "/opt/edit");
  EXPECT_EQ(again.Entries()[1].params, "a b");
  // A key without its values reads them as empty.
  reread.OpenKey("\\tools\\Пустой", true);
  // Loading replaces the list: with the added key there are three entries, not the old two plus
  // three.
  again.LoadTools(reread);
  ASSERT_EQ(again.Entries().size(), 3u);
  EXPECT_EQ(again.Entries()[2].program, "");
  // Rows move up after each removal, so row 0 is removed three times.
  again.Remove(0);
  again.Remove(0);
  again.Remove(0);
  EXPECT_FALSE(again.MenuVisible());
}

TEST(ToolFile, ProgramWithAFolderIsUsedAsGiven) {
  const struct {
    TToolEntry entry;
    QString expected;
  } cases[] = {
      {{"t", "/usr/bin/tool", "/work", ""}, "/usr/bin/tool"},
      {{"t", "tool", "/work", ""}, "/work/tool"},
      {{"t", "tool", "", ""}, "/opt/materials/tool"},
  };
  // A program with a folder ignores the working directory; a bare name is looked for in the
  // working directory, and without one in the program's folder given as the second argument.
  for (const auto& c : cases)
    EXPECT_EQ(ToolsLogic::ToolFile(c.entry, "/opt/materials"), c.expected) << c.entry.program.toStdString();
}

TEST_F(Settings, AToolGetsItsArgumentsUnchangedAndWithoutAShell) {
  const QString out = home.file("args.bin");
  // The started tool inherits these variables and learns from them where to write.
  qputenv("ECHO_ARGS_FILE", out.toUtf8());
  qputenv("ECHO_ARGS_TEMP", home.file("args.tmp").toUtf8());
  // Quotes group words into one argument, and three quotes in a row stand for one literal quote.
  // The line thus splits into three arguments, the last being: say "hi" $(touch x); *
  const TToolEntry entry{"echo", ECHO_ARGS_PROGRAM, "", R"(plain "two words" "say """hi""" $(touch x); *")"};
  ASSERT_TRUE(ToolsLogic::RunTool(entry, "/nowhere"));
  // RunTool reports that the tool was started, not that it has finished, hence the wait.
  const QByteArray got = waitForFile(out);
  // Removed so that later tests in this process do not pass them on.
  qunsetenv("ECHO_ARGS_FILE");
  qunsetenv("ECHO_ARGS_TEMP");
  // A NUL after each argument keeps the boundaries visible: "two words" split in two would give
  // different bytes.
  QByteArray expected;
  for (const char* arg : {"plain", "two words", "say \"hi\" $(touch x); *"})
    expected.append(arg).append('\0');
  EXPECT_EQ(got, expected);
  // A shell would have run the embedded touch and left a file named x in the current directory.
  EXPECT_FALSE(QFile::exists(QDir::current().filePath("x")));

  // A program that is not there is reported as not started.
  EXPECT_FALSE(ToolsLogic::RunTool({"none", home.file("missing"), "", ""}, "/nowhere"));
}

TEST_F(Settings, NoFontsKeyWritesThirteenAreasOfSevenValues) {
  TTextFontList fonts;
  QFont dialogFont("DejaVu Sans", 8);
  fonts.LoadFonts(registry, dialogFont);
  ASSERT_EQ(fonts.Count(), 13);
  // Opened without permission to create, so success shows that LoadFonts wrote the key itself. The
  // dialog font fills in for each area.
  ASSERT_TRUE(registry.OpenKey("\\fonts", false));
  const QStringList areas = registry.GetKeyNames();
  EXPECT_EQ(areas, TTextFontList::AreaNames());
  for (const QString& area : areas) {
    ASSERT_TRUE(registry.OpenKey("\\fonts\\" + area, false));
    EXPECT_EQ(registry.GetValueNames(),
              (QStringList{"name", "size", "color", "bold", "italic", "underline", "strikeout"}));
    EXPECT_EQ(registry.ReadString("name", false, {}), "DejaVu Sans");
    EXPECT_EQ(registry.ReadInteger("size", false, 0), 8);
  }
  EXPECT_EQ(fonts.GetFont("Избранное").font.pointSize(), 8);
  // Unknown area names throw instead of falling back to some font.
  EXPECT_THROW(fonts.GetFont("Нет такой"), veltrano::Error);
}

TEST_F(Settings, StoredFontsReadBackAndAStrangeColourReadsAsBlack) {
  // 0x123456 and -1 come back as 0, while 0x0000FF and 0xFFFFFF come back unchanged.
  const struct {
    int stored;
    int read;
  } cases[] = {{0x123456, 0}, {0x0000FF, 0x0000FF}, {0xFFFFFF, 0xFFFFFF}, {-1, 0}};
  // Each pass overwrites the same key with a new colour and loads into a fresh list. Three of the
  // seven values are written; loading has to cope with the rest being absent.
  for (const auto& c : cases) {
    registry.OpenKey("\\fonts\\Панель свойств", true);
    registry.WriteInteger("color", c.stored);
    registry.WriteString("name", "No Such Family Here");
    registry.WriteBool("italic", true);
    TTextFontList fonts;
    fonts.LoadFonts(registry, QFont("DejaVu Sans", 8));
    const TTextFont& f = fonts.GetFont("Панель свойств");
    EXPECT_EQ(f.color, c.read) << c.stored;
    EXPECT_EQ(f.font.family(), "No Such Family Here");  // kept as stored
    EXPECT_TRUE(f.font.italic());
    // The stored italic belongs to its own area and must not leak into another one.
    EXPECT_FALSE(fonts.GetFont("Избранное").font.italic());
  }
}

TEST(InputStringPrompt, CaptionAndLabel) {
  const struct {
    QString prompt, caption, label;
  } cases[] = {
      {"Имя", "Ввод значения", "Имя"},
      {"Заметка~Текст", "Заметка", "Текст"},
      {"А~Б~В", "А", "Б~В"},
      {"~" + QString(300, 'x'), "", QString(255, 'x')},
  };
  // Only the first tilde splits: "А~Б~В" gives caption "А" and label "Б~В". Without a tilde the
  // whole prompt is the label under a default caption. A label is cut at 255 characters.
  for (const auto& c : cases) {
    QString caption, label;
    InputStringLogic::SplitPrompt(c.prompt, caption, label);
    EXPECT_EQ(caption, c.caption) << c.prompt.toStdString();
    EXPECT_EQ(label, c.label) << c.prompt.toStdString();
  }
  InputStringDialog dialog("Код~Значение", "  ", false, 80);
  EXPECT_EQ(dialog.windowTitle(), "Код");
  auto* ok = dialog.findChild<QPushButton*>("btnOK");
  EXPECT_FALSE(ok->isEnabled());  // blanks only
  // One character that is not a blank is enough to enable OK, even with blanks around it.
  dialog.findChild<QLineEdit*>("edValue")->setText(" 7 ");
  EXPECT_TRUE(ok->isEnabled());
  // The third argument allows an empty value, so OK is available from the start.
  EXPECT_TRUE(InputStringDialog("x", "", true, 80).findChild<QPushButton*>("btnOK")->isEnabled());
}

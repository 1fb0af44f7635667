// The help pages the build puts beside the programs: every topic number the
// sources give a help command has its page, so a new topic without one (in
// data/help/<Program>.json) fails here.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include "core/widgets/Help.h"
#include "platform/ui/MessageBox.h"

namespace {

const QString kSources = QString::fromUtf8(VELTRANO_SOURCE_DIR);

QString shippedHelp(const QString& program) {
  if (program == "Fennick") return QString::fromUtf8(FENNICK_HELP);
  if (program == "Dorvale") return QString::fromUtf8(DORVALE_HELP);
  return QFileInfo(QString::fromUtf8(MATERIALS_PROGRAM)).absolutePath() + "/help";
}

QString read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The numbers of a text that stand alone (not part of a name or a hex literal).
QList<int> numbersIn(const QString& text) {
  static const QRegularExpression number(QStringLiteral(R"((?<![\w.])(\d+)(?![\w.]))"));
  QList<int> out;
  for (const auto& m : number.globalMatch(text)) out << m.captured(1).toInt();
  return out;
}

// Where the sources give a help topic: the topic table, calls that open or
// carry a topic, constants and functions named for help, command rows
// ("Action...", caption, key, topic), assignments to a help field, a
// control's "helpContext" property and tables of topics ("...Topics").
const QList<QRegularExpression>& topicPatterns() {
  static const QList<QRegularExpression> patterns = {
      QRegularExpression(
          R"((?:ShowHelpContext|AddOkExitHelp|SetHelp|SetActionHelpContext|AttachObjectHelp)\(([^;{]*?)\)\s*[;)}])"),
      QRegularExpression(R"(\bk\w*Help\w*\s*=\s*(\d+))"),
      QRegularExpression(R"re(\{"Action\w+",\s*"(?:[^"\\]|\\.)*",\s*"[^"]*",\s*(\d+))re"),
      QRegularExpression(R"(\w*Help\w*\([^)]*\)\s*\{\s*return ([^;]+);)"),
      QRegularExpression(R"(\b(?:help|context|helpContext|topic)\s*=\s*([^;]+);)"),
      QRegularExpression(R"(setProperty\("helpContext",\s*([^;]*)\);)"),
      QRegularExpression(R"(\b\w*Topics\w*(?:\[\w*\])?\s*=\s*\{([^;]*)\};)"),
  };
  return patterns;
}

struct Topics {
  QMap<int, QString> materials;  // topic -> a source that gives it
  QMap<QString, QSet<int>> satellites;
};

Topics topicsOfTheSources() {
  Topics t;
  const QString helpHeader = read(kSources + "/core/widgets/Help.h");
  const qsizetype start = helpHeader.indexOf("enum Topic");
  const QString table = helpHeader.mid(start, helpHeader.indexOf("};", start) - start);
  for (const auto& m : QRegularExpression(R"((\w+)\s*=\s*(\d+))").globalMatch(table))
    t.materials.insert(m.captured(2).toInt(), "core::help::" + m.captured(1));
  // The satellites' help: the program's own page (what F1 maps to) and
  // their dialogs' pages (0x20000 + dialog id).
  const QString map = read(kSources + "/satellites/shell/HelpMap.cpp");
  for (const auto& m : QRegularExpression(R"(return (0x[0-9A-Fa-f]+);)").globalMatch(map))
    for (const char* p : {"Fennick", "Dorvale"}) t.satellites[p].insert(m.captured(1).toInt(nullptr, 16));
  // Their commands' pages (0x10000 + command id, asked by context help),
  // less the help ids the map sends elsewhere or answers with none.
  QSet<int> mapped;
  for (const auto& m : QRegularExpression(R"(case (0x[0-9A-Fa-f]+):)").globalMatch(map))
    mapped.insert(m.captured(1).toInt(nullptr, 16));
  QMap<QString, int> commandIds;
  const QString commands = read(kSources + "/satellites/shell/Commands.h");
  const qsizetype cmdStart = commands.indexOf("namespace satellites::cmd");
  const QString cmdTable = commands.mid(cmdStart, commands.indexOf("}", cmdStart) - cmdStart);
  for (const auto& m : QRegularExpression(R"((\w+)\s*=\s*(\d+))").globalMatch(cmdTable))
    commandIds.insert(m.captured(1), m.captured(2).toInt());
  const auto addCommands = [&](const QString& text, const QString& program) {
    static const QRegularExpression used(R"(\bcmd::(\w+))");
    for (const auto& m : used.globalMatch(text))
      if (const int id = 0x10000 + commandIds.value(m.captured(1)); id > 0x10000 && !mapped.contains(id))
        t.satellites[program].insert(id);
  };
  // The shared frame makes its own commands in one function.
  const QString frame = read(kSources + "/satellites/shell/MainFrame.cpp");
  const qsizetype made = frame.indexOf("void CMainFrame::buildCommands()");
  const QString shared = frame.mid(made, frame.indexOf("\n}\n", made) - made);
  for (const char* p : {"Fennick", "Dorvale"}) addCommands(shared, p);
  QDirIterator it(kSources, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString relative = QDir(kSources).relativeFilePath(path);
    if (relative.startsWith("build") || relative.startsWith("bench/") || relative.contains("/tests/") ||
        relative.contains("/screens/") || relative.startsWith("."))
      continue;
    const QString text = read(path);
    if (relative.startsWith("satellites/")) {
      for (const char* p : {"Fennick", "Dorvale"}) {
        if (!relative.startsWith("satellites/" + QString(p).toLower() + "/")) continue;
        static const QRegularExpression dialog(R"((?:SatelliteDialog|Dlg\s+\w+)\((\d+))");
        for (const auto& m : dialog.globalMatch(text))
          t.satellites[p].insert(0x20000 + m.captured(1).toInt());
        addCommands(text, p);
      }
      continue;
    }
    for (const QRegularExpression& pattern : topicPatterns())
      for (const auto& m : pattern.globalMatch(text))
        for (int n : numbersIn(m.captured(1)))
          if (n > 0 && !t.materials.contains(n)) t.materials.insert(n, relative);
  }
  return t;
}

QString pageOf(const QString& folder, int topic) { return folder + "/" + QString::number(topic) + ".html"; }

void expectPage(const QString& folder, int topic, const QString& index, const QString& from) {
  const QString page = read(pageOf(folder, topic));
  ASSERT_FALSE(page.isEmpty()) << "no page " << topic << ".html in " << folder.toStdString() << " for "
                               << from.toStdString();
  static const QRegularExpression title(QStringLiteral("<title>[^<]*\\p{Cyrillic}[^<]*</title>"));
  EXPECT_TRUE(title.match(page).hasMatch()) << topic << ": a Russian title";
  EXPECT_TRUE(page.contains("<h1>")) << topic;
  EXPECT_TRUE(index.contains(QStringLiteral("href=\"%1.html\"").arg(topic))) << topic << " in the contents";
}

TEST(HelpPages, EveryTopicTheCodeUsesHasItsPageInTheContents) {
  const Topics t = topicsOfTheSources();
  // The scan itself must work: topics of the table, of literal calls, of
  // the command rows and of the satellites are all found.
  for (int known : {62, 176, 301, 36, 303, 13, 100, 147, 39, 41})
    EXPECT_TRUE(t.materials.contains(known)) << known << " found in the sources";
  // The trees, the path line, the panels, their commands and the tool
  // buttons of the catalogue window, and the tools menu.
  QList<int> window;
  for (int n = 50; n <= 61; ++n) window << n;
  for (int n = 105; n <= 113; ++n) window << n;
  for (int n = 160; n <= 167; ++n) window << n;
  window << 63 << 64 << 65 << 68 << 69 << 173 << 174 << 175 << 177 << 178 << 182 << 402;
  for (int known : window) EXPECT_TRUE(t.materials.contains(known)) << known << " found in the sources";
  EXPECT_TRUE(t.satellites["Fennick"].contains(0x5E801));
  EXPECT_TRUE(t.satellites["Dorvale"].contains(0x20000 + 153));
  // Commands of the shared frame and of each program's own.
  for (const char* p : {"Fennick", "Dorvale"}) {
    EXPECT_TRUE(t.satellites[p].contains(0x10000 + 59393)) << p << ": the status bar's command";
    EXPECT_TRUE(t.satellites[p].contains(0x10000 + 32823)) << p << ": the search";
    EXPECT_FALSE(t.satellites[p].contains(0x10000 + 61448))
        << p << ": the mode button maps to the window's page";
  }
  EXPECT_TRUE(t.satellites["Fennick"].contains(0x10000 + 32833));
  EXPECT_FALSE(t.satellites["Fennick"].contains(0x1E140)) << "the about box gives no help in Fennick";

  const QString materials = shippedHelp("Materials");
  const QString index = read(materials + "/index.html");
  ASSERT_FALSE(index.isEmpty());
  for (auto it = t.materials.begin(); it != t.materials.end(); ++it)
    expectPage(materials, it.key(), index, it.value());
  for (auto it = t.satellites.begin(); it != t.satellites.end(); ++it) {
    const QString folder = shippedHelp(it.key());
    const QString contents = read(folder + "/index.html");
    ASSERT_FALSE(contents.isEmpty()) << it.key().toStdString();
    for (int topic : it.value()) expectPage(folder, topic, contents, it.key());
  }
}

// Every topic the catalogue window opens is there and opens without a box.
TEST(HelpPages, EveryTopicOpensFromBesideTheProgram) {
  uikit::AnsweringUiService ui;
  core::SetHelpFolder(shippedHelp("Materials"));
  const auto topics = topicsOfTheSources().materials.keys();
  ASSERT_FALSE(topics.isEmpty());
  for (int topic : topics) EXPECT_TRUE(core::ShowHelpContext(topic)) << topic;
  EXPECT_TRUE(core::ShowHelpContents());
  EXPECT_EQ(ui.openedUrls().size(), topics.size() + 1);
  EXPECT_TRUE(ui.boxes().isEmpty()) << ui.boxes().value(0).text.toStdString();
  core::SetHelpFolder({});
}

}  // namespace

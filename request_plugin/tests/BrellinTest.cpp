// The plug-in as outside hosts meet it: a plain C host loads libbrellin.so
// with dlopen in a process of its own, with a temporary settings folder and
// temporary ODBC files, and prints what it saw.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <functional>
#include <utility>

#include "platform/dbalias/AliasStore.h"
#include "platform/testkit/Printers.h"
#include "platform/testkit/TempHome.h"
#include "request_plugin/tests/HostRun.h"

namespace {

using testkit::readFile;
using testkit::writeFile;

using brellintest::HostRun;

// Runs the built libraries inside separate host processes and compares the lines they print, and
// the files they leave behind, with the expected ones. A test first writes settings, driver or
// alias files into its temporary home, then calls run(), which points the host's environment at
// that home, and then reads the result. Each run is a new process, so what one run passes to the
// next goes through files. The parameterised fixtures reuse the same steps over tables of aliases
// and buffer sizes.
QByteArray configWith(const QByteArray& aliasesKey) {
  return "<config CRC='{CC329F9D-3FA1-4DF2-B270-65F76544F495}'><key name='startup'/>" + aliasesKey +
         "</config>";
}

// The kind is put in as raw text, so that a case can also give blanks, letters or nothing where a
// number belongs. The tests expect "1" to lead to materialsAccess and "2" to materialsInterBase.
QByteArray materialsEntry(const QByteArray& kind) {
  return configWith("<key name='aliases'><data name='materials' type='integer'>" + kind +
                    "</data><data name='UserName' type='string'>someone</data></key>");
}

class Brellin : public ::testing::Test {
 protected:
  testkit::TempHome home;

  QString settings(const QString& name) const { return home.settingsFolder() + "/" + name; }
  // This file and the folder below are what run() names in ODBCINI and ODBCSYSINI, so the data
  // sources of the machine itself stay out of the tests.
  QString odbcUserFile() const { return home.file("odbc/user.ini"); }
  QString odbcSystemFolder() const { return home.file("odbc/system"); }

  // Runs a host; as root without the right to write past file modes when
  // asked, so that a read-only file holds.
  HostRun run(const QStringList& args, const QString& host = BRELLIN_HOST,
              const QString& library = BRELLIN_LIBRARY, bool asFileModesHold = false) const {
    QProcess p;
    // Starts from the caller's environment, so that the host still finds its libraries and tools,
    // and replaces only what would lead out of the temporary home.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("ODBCINI", odbcUserFile());
    env.insert("ODBCSYSINI", odbcSystemFolder());
    // A leak or memory error ends a sanitizer build with code 23, so a test that expects 0 fails
    // on it even when every printed line is right.
    env.insert("ASAN_OPTIONS", "detect_leaks=1:exitcode=23");
    p.setProcessEnvironment(env);
    // Relative file names given to the host resolve from here; the "new/catalogue.sqlite" case
    // relies on it.
    p.setWorkingDirectory(home.path());
    // The modifier runs in the child between fork and exec. Root gets its capabilities anew at
    // exec, but not those dropped from the bounding set, so the host then obeys file modes. For an
    // ordinary user the calls fail without effect, and modes hold anyway.
    if (asFileModesHold)
      p.setChildProcessModifier([] {
        ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
        ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
      });
    p.start(host, QStringList{library} + args);
    return brellintest::finish(p, 30000);
  }

  // Gives the first line that starts with "answer ", or an empty text when there is none, so that
  // the caller's comparison fails. EXPECT is used because ASSERT can't stand in a function that
  // returns a value.
  QString aliasAnswer() const {
    const HostRun r = run({"alias"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    for (const QString& line : r.lines)
      if (line.startsWith("answer ")) return line;
    return {};
  }

  // The driver library named here need not exist: the tests expect a data source to be written on
  // the strength of this entry alone.
  void registerDriver(const QByteArray& name) {
    writeFile(odbcSystemFolder() + "/odbcinst.ini",
              "[" + name + "]\nDescription=test\nDriver=/nowhere/libdriver.so\n");
  }
};

TEST_F(Brellin, ServicesAndTextsKeepTheHostContractUnderAddressSanitizer) {
  writeFile(settings("config.xml"), materialsEntry("1"));
  const HostRun r = run({"services"}, BRELLIN_HOST_ASAN, BRELLIN_ASAN_LIBRARY);
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_FALSE(r.err.contains("Sanitizer")) << r.err.toStdString();
  // The whole list is compared, so a missing, additional or reordered line fails too. The second
  // alias line expects two attributes of one name: a repeated name stands beside the first and
  // does not replace it. Of the two catalogue failures, only the restrictive list also carries a
  // Count.
  EXPECT_EQ(r.lines, (QStringList{
                         "count=3",
                         "get-null 0",
                         "get 0 1 BOSYSTEM RestrictiveList v1.0",
                         "get 1 1 BOSYSTEM GetAliasName v1.0",
                         "get 2 1 BOSYSTEM SortamentInfo v1.0",
                         // The name keeps the text of the last service found.
                         "get 3 0 BOSYSTEM SortamentInfo v1.0",
                         "get -1 0 BOSYSTEM SortamentInfo v1.0",
                         // Names compare exactly: the response stays untouched.
                         "lower 0 attributes=0 objects=0 error=0:",
                         "unknown 0 attributes=0 objects=0 error=0:",
                         // No catalogue for the alias: none is created.
                         "restrictive 1 attributes=1 objects=0 error=-1:Внешняя ошибка \"Не удалось открыть "
                         "каталог \"materialsAccess\": файл \"" +
                             home.dataFolder() + "/materialsAccess.sqlite\" не найден\" Count=0",
                         "sortament 1 attributes=0 objects=0 error=-1:Не удалось открыть каталог "
                         "\"materialsAccess\": файл \"" +
                             home.dataFolder() + "/materialsAccess.sqlite\" не найден",
                         "alias-1 1 attributes=1 objects=0 error=0: AliasName=materialsAccess",
                         "alias-2 1 attributes=2 objects=0 error=0: AliasName=materialsAccess "
                         "AliasName=materialsAccess",
                         "null 0",
                         "closed",
                     }));
}

// One settings file and the alias expected from it. The name also becomes the last part of the
// test's name, so it must be unique and made of letters, digits or underscores.
struct AliasCase {
  const char* name;
  QByteArray config;  // empty: no settings file
  QString alias;
};
// Found by GoogleTest through the argument's type; a failure then shows the case's name.
void PrintTo(const AliasCase& c, std::ostream* os) { *os << c.name; }

class BrellinAlias : public Brellin, public ::testing::WithParamInterface<AliasCase> {};

TEST_P(BrellinAlias, GetAliasNameReadsMaterialsSettingsFileWithoutChangingIt) {
  if (!GetParam().config.isEmpty()) writeFile(settings("config.xml"), GetParam().config);
  EXPECT_EQ(aliasAnswer(), "answer 1 attributes=1 objects=0 error=0: AliasName=" + GetParam().alias);
  // Read only: a damaged or missing file is neither replaced nor created.
  EXPECT_EQ(readFile(settings("config.xml")), GetParam().config);
  // The pattern also catches a copy or temporary file beside the settings file, so exactly one
  // match means that nothing was added.
  EXPECT_EQ(QDir(home.settingsFolder()).entryList({"config.xml*"}, QDir::Files).size(),
            GetParam().config.isEmpty() ? 0 : 1);
}

// Numbers outside the known kinds still give a name, materialsUnknown, while an entry that is
// missing or can't be read as a number gives an empty alias. Either way the request succeeds with
// error 0 and one attribute. "Materials" with a capital is another entry than "materials", so it
// gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BrellinAlias,
    ::testing::Values(AliasCase{"InterBase", materialsEntry("2"), "materialsInterBase"},
                      AliasCase{"AboveTheKindsIsUnknown", materialsEntry("9"), "materialsUnknown"},
                      AliasCase{"BelowTheKindsIsUnknown", materialsEntry("-1"), "materialsUnknown"},
                      AliasCase{"BlanksAroundTheNumber", materialsEntry(" 1 "), "materialsAccess"},
                      AliasCase{"NoInteger", materialsEntry("x"), ""},
                      AliasCase{"EmptyEntry", materialsEntry(""), ""}, AliasCase{"NoFile", "", ""},
                      AliasCase{"NoEntry", configWith("<key name='aliases'/>"), ""},
                      AliasCase{"OtherBaseName",
                                configWith("<key name='aliases'><data name='Materials'>2</data></key>"), ""},
                      AliasCase{"Damaged", "<config CRC='x'><key name='aliases'><data name='mat", ""}),
    [](const ::testing::TestParamInfo<AliasCase>& info) { return std::string(info.param.name); });

TEST_F(Brellin, LoadsAgainAfterUnloadAndSavesItsOwnSettingsAtUnload) {
  writeFile(settings("config.xml"), materialsEntry("2"));
  // Written by hand with line breaks; the plug-in writes its files raw.
  const QByteArray ownBefore =
      "<config CRC='{CC329F9D-3FA1-4DF2-B270-65F76544F495}'>\n  <key name='properties'>\n    <key "
      "name='bind'/>\n  </key>\n</config>\n";
  writeFile(settings("configBrellin.xml"), ownBefore);
  // The host answers, unloads the library, loads it again and answers once more; "unloaded=1"
  // between the two answers shows that the second one comes from a fresh load.
  const HostRun r = run({"reload"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(r.lines,
            (QStringList{"first 1 attributes=1 objects=0 error=0: AliasName=materialsInterBase", "unloaded=1",
                         "second 1 attributes=1 objects=0 error=0: AliasName=materialsInterBase", "closed"}));
  const QByteArray own = readFile(settings("configBrellin.xml"));
  EXPECT_NE(own, ownBefore) << "saved at unload";
  // The meaning of the file is unchanged, so the vanished line breaks are what shows that it was
  // really written anew.
  EXPECT_FALSE(own.contains('\n')) << own.toStdString();
  EXPECT_TRUE(own.contains("<key name=\"properties\"><key name=\"bind\"")) << own.toStdString();
  // The other program's settings must come through byte for byte; the plug-in saves only its own
  // file.
  EXPECT_EQ(readFile(settings("config.xml")), materialsEntry("2"));
  // Saved atomically: no temporary file is left beside it.
  EXPECT_EQ(QDir(home.settingsFolder()).entryList(QDir::Files),
            (QStringList{"config.xml", "configBrellin.xml"}));
}

TEST_F(Brellin, DamagedOwnSettingsAreKeptAsideWithoutABox) {
  writeFile(settings("config.xml"), materialsEntry("1"));
  writeFile(settings("configBrellin.xml"), "<config CRC='{CC329F9D");
  const HostRun r = run({"alias"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(r.lines,
            (QStringList{"answer 1 attributes=1 objects=0 error=0: AliasName=materialsAccess", "closed"}));
  // The damaged text breaks off after the first group of the identifier, so the full identifier
  // can only come from a newly written file.
  EXPECT_TRUE(readFile(settings("configBrellin.xml")).contains("CC329F9D-3FA1-4DF2-B270-65F76544F495"));
  const QStringList kept =
      QDir(home.settingsFolder()).entryList({"configBrellin.xml.damaged-*"}, QDir::Files);
  // Stops the test here when nothing was kept, because first() below needs an element.
  ASSERT_EQ(kept.size(), 1);
  EXPECT_EQ(readFile(settings(kept.first())), "<config CRC='{CC329F9D");
}

// Nobody sees a box of the plug-in: what the settings store would show goes
// to the trace, when tracing is on, and the plug-in goes on with defaults.
TEST_F(Brellin, OwnSettingsThatFailToLoadAreTracedKeptAsideAndReplaced) {
  const QString own = settings("configBrellin.xml");
  // Each case damages the path in its own way. The second makes a folder of that name with another
  // inside, so the path exists but can't be read as a file.
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"damaged", [&] { writeFile(own, "<config CRC='{CC329F9D"); }},
      {"no file but a folder", [&] { QDir().mkpath(own + "/inside"); }},
  };
  for (const auto& [label, damage] : cases) {
    SCOPED_TRACE(label);
    // Both files are written anew in each round, so that the trace checks below can't be met by
    // lines of the round before.
    writeFile(settings("config.xml"), materialsEntry("1"));
    // Another program's trace: added to, never emptied.
    writeFile(settings("TRACE.LOG"), "05:00:00 Application.Initialize begin\n");
    damage();
    const HostRun r = run({"alias"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.lines,
              (QStringList{"answer 1 attributes=1 objects=0 error=0: AliasName=materialsAccess", "closed"}));
    // All entries are listed, not files alone, because in the second case the thing kept aside is
    // a folder.
    const QStringList kept =
        QDir(home.settingsFolder()).entryList({"configBrellin.xml.damaged-*"}, QDir::AllEntries);
    ASSERT_EQ(kept.size(), 1);
    const QString trace = QString::fromUtf8(readFile(settings("TRACE.LOG")));
    EXPECT_TRUE(trace.startsWith("05:00:00 Application.Initialize begin\n")) << trace.toStdString();
    // The leading line break proves that the entry begins a line of its own after the existing
    // text, and the digits are its time of day.
    EXPECT_TRUE(trace.contains(
        QRegularExpression("\n\\d\\d:\\d\\d:\\d\\d Не найден или поврежден файл конфигурации")))
        << trace.toStdString();
    EXPECT_TRUE(trace.contains("Создан новый\n\"" + own + "\"")) << trace.toStdString();
    EXPECT_TRUE(trace.contains("Прежний файл сохранен как \"" + settings(kept.first()) + "\""))
        << trace.toStdString();
    // Defaults in place of the file, saved at unload.
    EXPECT_TRUE(readFile(own).contains("CC329F9D-3FA1-4DF2-B270-65F76544F495"));
    // Moved out of the settings folder under the case's label, so that the next round again finds
    // exactly one kept entry. The new settings file is removed below for the same reason: the next
    // case has to start from a free path.
    QFile::rename(settings(kept.first()), home.file(QString("kept-%1").arg(label)));
    QFile::remove(own);
  }
  // Without a trace file none is made.
  QFile::remove(settings("TRACE.LOG"));
  writeFile(own, "damaged");
  // The settings are damaged again, so there is something to report; the run must still succeed
  // and must not create the trace file.
  ASSERT_EQ(run({"alias"}).exitCode, 0);
  EXPECT_FALSE(QFile::exists(settings("TRACE.LOG")));
}

TEST_F(Brellin, HostEndingWithoutUnloadingStillSavesThePluginSettings) {
  writeFile(settings("config.xml"), materialsEntry("2"));
  // The host ends without closing the library, so the settings have to be saved during process
  // exit. The sanitizer build is used to catch objects touched after their destruction at that
  // stage.
  const HostRun r = run({"alias", "--no-unload"}, BRELLIN_HOST_ASAN, BRELLIN_ASAN_LIBRARY);
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_FALSE(r.err.contains("Sanitizer")) << r.err.toStdString();
  // No "closed" line is expected, unlike in the runs that unload.
  EXPECT_EQ(r.lines, QStringList{"answer 1 attributes=1 objects=0 error=0: AliasName=materialsInterBase"});
  EXPECT_TRUE(readFile(settings("configBrellin.xml")).contains("CC329F9D-3FA1-4DF2-B270-65F76544F495"));
}

TEST_F(Brellin, LibrariesExportTheirCFunctionsAlone) {
  const auto exported = [](const QString& library) {
    QProcess nm;
    // The dynamic table alone is read, and --defined-only drops the symbols a library merely
    // imports.
    nm.start("nm", {"-D", "--defined-only", library});
    EXPECT_TRUE(nm.waitForFinished(30000));
    QSet<QString> names;
    // The name is the last field of a line, so "0000000000001139 T BOResponse" gives "BOResponse".
    for (const QString& line : QString::fromUtf8(nm.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
      names.insert(line.section(' ', -1));
    return names;
  };
  // Compared as a complete set: a C++ symbol that leaks out fails the test just as a lost function
  // does. A new export has to be entered here.
  EXPECT_EQ(exported(BRELLIN_LIBRARY),
            (QSet<QString>{"BOFreeString", "BOResponseCount", "BOResponseGet", "BOResponse",
                           "CreateMSAccessODBCAlias", "CreateInterBaseBDEAlias", "GetDataBaseFileName",
                           "GetDataBaseFileNameFromConfig", "GetDataBaseFileNameEx",
                           "GetDataBaseFileNameFromConfigEx"}));
  const QString pellundC = QFileInfo(BRELLIN_HOST).absolutePath() + "/../platform/pellund/libpellund_c.so";
  const QSet<QString> pellund = exported(pellundC);
  // Guards the loop below, which would pass without checking anything if nm had printed no names.
  EXPECT_TRUE(pellund.contains("pellund_request_new")) << pellundC.toStdString();
  for (const QString& name : pellund) EXPECT_TRUE(name.startsWith("pellund_")) << name.toStdString();
}

TEST_F(Brellin, AccessDataSourceWrittenTwiceHoldsOneEntryWithTheSecondFile) {
  registerDriver("Microsoft Access Driver (*.mdb)");
  for (const char* file : {"/data/first.mdb", "/data/second.mdb"}) {
    const HostRun r = run({"odbc", "Каталог", file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // In these runs -1 is the answer for success and 0 the one for refusal. value(0) gives an
    // empty text when the host printed nothing, so the check fails instead of reading past the
    // list.
    EXPECT_EQ(r.lines.value(0), "odbc=-1");
  }
  const QString ini = QString::fromUtf8(readFile(odbcUserFile()));
  // The second run has to replace the section; appending another would leave two under one name.
  EXPECT_EQ(ini.count("[Каталог]"), 1) << ini.toStdString();
  // Blanks around the equals sign are allowed, so the check does not depend on how the file is
  // laid out.
  EXPECT_TRUE(ini.contains(QRegularExpression("DBQ\\s*=\\s*/data/second.mdb"))) << ini.toStdString();
  EXPECT_FALSE(ini.contains("first.mdb")) << ini.toStdString();
  EXPECT_TRUE(ini.contains(QRegularExpression("Driver\\s*=\\s*Microsoft Access Driver \\(\\*\\.mdb\\)")))
      << ini.toStdString();
}

TEST_F(Brellin, AccessDataSourceRefusesTextsThatWouldAddEntries) {
  registerDriver("Microsoft Access Driver (*.mdb)");
  // In turn: no name, no file, a name whose bracket and line break would open a second section,
  // and a file name whose line break would add a Driver line of its own.
  const QStringList cases[] = {{"", "/data/a.mdb"},
                               {"Каталог", ""},
                               {"Каталог]\n[Другой", "/data/a.mdb"},
                               {"Каталог", "/data/a.mdb\nDriver=/tmp/evil.so"}};
  for (const QStringList& c : cases) {
    const HostRun r = run({"odbc", c[0], c[1]});
    EXPECT_EQ(r.lines.value(0), "odbc=0") << c.join('|').toStdString();
  }
  // The driver is registered, so the refusals come from the texts alone, and they must come before
  // the file is created.
  EXPECT_FALSE(QFile::exists(odbcUserFile()));
}

// Names that would open a section, end a line, or run to megabytes are
// refused by both set-up exports alike, and nothing is written.
TEST_F(Brellin, DataSourceAndAliasRefuseTheSameNames) {
  registerDriver("Microsoft Access Driver (*.mdb)");
  // Besides brackets and control characters the list holds a name made only of blanks. The last
  // entry is short in letters but too long in bytes.
  const QString refused[] = {"", "  ", "Каталог]", "[Каталог", "Каталог\nДругой", "Каталог\r", "Ката\tлог",
                             "@long:33", "@long:4194304",
                             // 34 bytes in UTF-8
                             QString(17, QChar(0x416))};
  for (const QString& name : refused) {
    // Only the first 40 characters go into a failure message, which keeps the longest names out of
    // the test log.
    EXPECT_EQ(run({"odbc", name, "/data/a.mdb"}).lines.value(0), "odbc=0") << name.left(40).toStdString();
    EXPECT_EQ(run({"define", name, "/data/a.sqlite"}).lines.value(0), "define=0")
        << name.left(40).toStdString();
  }
  EXPECT_FALSE(QFile::exists(odbcUserFile()));
  EXPECT_FALSE(QFile::exists(dbalias::AliasStore().file()));
  // The longest name both take: 32 bytes.
  for (const QString& name : {QString("@long:32"), QString(16, QChar(0x416))}) {
    // Sixteen letters of two UTF-8 bytes each make exactly 32, while the seventeen above made 34
    // and were refused: the limit counts bytes, not characters.
    EXPECT_EQ(run({"odbc", name, "/data/a.mdb"}).lines.value(0), "odbc=-1") << name.toStdString();
    EXPECT_EQ(run({"define", name, "/data/a.sqlite"}).lines.value(0), "define=-1") << name.toStdString();
  }
  // Two names in the store show that both accepted names were kept whole and apart, and that no
  // refused one slipped in.
  EXPECT_EQ(dbalias::AliasStore().names().size(), 2);
}

TEST_F(Brellin, AccessDataSourceNeedsARegisteredAccessDriver) {
  // A driver is present, but not the Access one, so the refusal does not rest on an empty driver
  // list.
  registerDriver("PostgreSQL Unicode");
  const HostRun r = run({"odbc", "Каталог", "/data/first.mdb"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(r.lines.value(0), "odbc=0");
  EXPECT_FALSE(QFile::exists(odbcUserFile()));
}

TEST_F(Brellin, CatalogueAliasIsDefinedReplacedAndItsFileAnswered) {
  ASSERT_EQ(run({"define", "MaterialsInterBase", "old/catalogue.sqlite"}).lines.value(0), "define=-1");
  ASSERT_EQ(run({"define", "MaterialsInterBase", "new/catalogue.sqlite"}).lines.value(0), "define=-1");
  const QString file = home.path() + "/new/catalogue.sqlite";
  // The relative name was completed from the host's working folder before it was stored. Host,
  // port, user and the rest stay empty for a file catalogue.
  EXPECT_EQ(dbalias::AliasStore().find("MaterialsInterBase"),
            (dbalias::AliasDefinition{"QSQLITE", file, {}, 0, {}, {}}));
  EXPECT_EQ(dbalias::AliasStore().names(), QStringList{"MaterialsInterBase"});
  EXPECT_EQ(run({"file-old", "MaterialsInterBase"}).lines.value(0), "text=" + file);
  // Alias names do not distinguish case, as the older aliases did not.
  EXPECT_EQ(run({"file", "materialsinterbase", "4096"}).lines.value(0),
            QString("needed=%1 text=%2 guard=intact").arg(file.toUtf8().size() + 1).arg(file));
  // The settings file of Materials names the alias by its kind.
  writeFile(settings("config.xml"), materialsEntry("2"));
  EXPECT_EQ(run({"file-config", settings("config.xml"), "materials", "4096"}).lines.value(0),
            QString("needed=%1 text=%2 guard=intact").arg(file.toUtf8().size() + 1).arg(file));
  // The base name is plain text, not part of a query.
  EXPECT_EQ(run({"file-config", settings("config.xml"), "x' or @name='materials", "4096"}).lines.value(0),
            "needed=1 text= guard=intact");
}

// An alias the store does not hold is the data folder's file the plug-in
// opens for it, found as the plug-in finds it.
TEST_F(Brellin, AliasOutsideTheStoreAnswersTheFileThePluginOpens) {
  // A size of 1 is the closing zero of an empty text; this is how the tests see "no file".
  const QString answerNone = "needed=1 text= guard=intact";
  EXPECT_EQ(run({"file", "MaterialsAccess", "4096"}).lines.value(0), answerNone) << "no file, none to open";
  const QString file = home.dataFolder() + "/MaterialsAccess.sqlite";
  // An empty file is enough, since the question is only where the catalogue lies, not what it
  // holds.
  writeFile(file, "");
  const QString answer = QString("needed=%1 text=%2 guard=intact").arg(file.toUtf8().size() + 1).arg(file);
  EXPECT_EQ(run({"file", "MaterialsAccess", "4096"}).lines.value(0), answer);
  // File names distinguish case on Linux, so "materialsaccess" can't be met by simply adding the
  // extension to the alias; the answer must still carry the spelling found on disk.
  EXPECT_EQ(run({"file", "materialsaccess", "4096"}).lines.value(0), answer);
  EXPECT_EQ(run({"file-old", "MaterialsAccess"}).lines.value(0), "text=" + file);
  // The alias Materials' settings name, "materialsAccess".
  writeFile(settings("config.xml"), materialsEntry("1"));
  EXPECT_EQ(run({"file-config", settings("config.xml"), "materials", "4096"}).lines.value(0), answer);
  // The store's entry comes first.
  dbalias::AliasStore().define("MaterialsAccess", {"QSQLITE", "/data/other.sqlite", {}, 0, {}, {}});
  EXPECT_EQ(run({"file", "materialsAccess", "4096"}).lines.value(0),
            "needed=19 text=/data/other.sqlite guard=intact");
}

TEST_F(Brellin, ServerAliasAndUnknownAliasHaveNoFile) {
  dbalias::AliasStore().define("MaterialsServer", {"QPSQL", "materials", "localhost", 5432, "engineer", {}});
  // The alias is known, but its database is a name on a server and not a file, so the answer is
  // the same as for an unknown alias.
  EXPECT_EQ(run({"file", "MaterialsServer", "64"}).lines.value(0), "needed=1 text= guard=intact");
  EXPECT_EQ(run({"file", "NoSuchAlias", "64"}).lines.value(0), "needed=1 text= guard=intact");
  EXPECT_EQ(run({"file-old", "NoSuchAlias"}).lines.value(0), "text=");
}

TEST_F(Brellin, FailedReplaceKeepsTheOldAlias) {
  ASSERT_EQ(run({"define", "MaterialsInterBase", "/data/old.sqlite"}).lines.value(0), "define=-1");
  const QString store = dbalias::AliasStore().file();
  const QByteArray before = readFile(store);
  // Replacing the definition has to fail at the write, which needs a file mode that holds even for
  // root; hence the last argument of the run below.
  ASSERT_TRUE(QFile::setPermissions(store, QFile::ReadOwner));
  const HostRun r =
      run({"define", "MaterialsInterBase", "/data/new.sqlite"}, BRELLIN_HOST, BRELLIN_LIBRARY, true);
  // Write access is restored before the checks, because a failed ASSERT leaves the test at once.
  QFile::setPermissions(store, QFile::ReadOwner | QFile::WriteOwner);
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(r.lines.value(0), "define=0");
  // The store must be unchanged to the byte; a half-written or emptied file would lose the other
  // aliases as well.
  EXPECT_EQ(readFile(store), before);
  EXPECT_EQ(dbalias::AliasStore().find("MaterialsInterBase")->database, "/data/old.sqlite");
}

// Sections a user wrote by hand in aliases.ini, named with a space,
// Cyrillic letters or "#", give the host their files.
TEST_F(Brellin, HandWrittenAliasSectionsAreFound) {
  const std::pair<QString, QString> cases[] = {{"Materials Access", "/data/space.sqlite"},
                                               {"Каталог", "/data/cyrillic.sqlite"},
                                               {"Каталог#2", "/data/hash.sqlite"}};
  // The text is put together by hand and not through the store's define, so that the reader is
  // tested on spellings its own writer might not produce.
  QByteArray ini;
  for (const auto& [alias, file] : cases)
    ini += "[" + alias.toUtf8() + "]\ndriver=QSQLITE\ndatabase=" + file.toUtf8() + "\n\n";
  writeFile(dbalias::AliasStore().file(), ini);
  for (const auto& [alias, file] : cases)
    EXPECT_EQ(run({"file", alias, "4096"}).lines.value(0),
              QString("needed=%1 text=%2 guard=intact").arg(file.toUtf8().size() + 1).arg(file));
}

// What is not a regular file of a settings file's size, named as the
// settings file, is refused at once as a missing file is.
TEST_F(Brellin, SettingsFileThatIsNoRegularFileOrTooLargeIsRefused) {
  dbalias::AliasStore().define("materialsAccess", {"QSQLITE", "/data/c.sqlite", {}, 0, {}, {}});
  // A settings file past the limit, which names the alias all the same.
  const QString large = settings("large.xml");
  {
    QFile f(large);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(materialsEntry("1"));
    const QByteArray blanks(1024 * 1024, ' ');
    // The loop runs 17 times, from 0 to 16, so the file grows past 17 MiB while its first bytes
    // are still a complete settings text.
    for (int n = 0; n <= 16; ++n) f.write(blanks);
  }
  const QString pipe = settings("pipe.xml");
  // Opening a pipe for reading waits until a writer appears, and none ever does here, so a host
  // that opened it in the ordinary way would hang. Likewise /dev/zero never comes to an end for a
  // reader that wants the whole file.
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  for (const QString& file : {QString("/dev/zero"), pipe, large}) {
    SCOPED_TRACE(file.toStdString());
    const HostRun r = run({"file-config", file, "materials", "64"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.lines.value(0), "needed=1 text= guard=intact");
  }
  writeFile(settings("small.xml"), materialsEntry("1"));
  // The same settings text in a small regular file is accepted, which shows that the refusals
  // above come from the file's kind or size.
  EXPECT_EQ(run({"file-config", settings("small.xml"), "materials", "64"}).lines.value(0),
            "needed=15 text=/data/c.sqlite guard=intact");
}

// A size below zero is counted from the length needed, as the test works out; other sizes are
// taken as they are.
struct BufferCase {
  const char* name;
  int size;
  bool fits;
};
void PrintTo(const BufferCase& c, std::ostream* os) { *os << c.name; }

class BrellinBuffer : public Brellin, public ::testing::WithParamInterface<BufferCase> {};

TEST_P(BrellinBuffer, FileNameNeverRunsPastTheBuffer) {
  const QString file = "/a/rather/long/folder/name/for/the/catalogue.sqlite";
  // The name is plain ASCII, so its characters equal its bytes: 51, and 52 with the zero.
  const int needed = int(file.size()) + 1;
  dbalias::AliasStore().define("MaterialsInterBase", {"QSQLITE", file, {}, 0, {}, {}});
  // -1: the name with its zero; -2: one byte less.
  const int size = GetParam().size < 0 ? needed + GetParam().size + 1 : GetParam().size;
  // Size 0 leaves no text to print, which the host shows as "-". A buffer that is too small must
  // hold an empty text, never a shortened path that could name another file.
  const QString text = GetParam().size == 0 ? "-" : GetParam().fits ? file : "";
  // The needed size is the same in each case, so a caller can ask first and allocate afterwards.
  // An intact guard means that nothing was written past the size given.
  EXPECT_EQ(run({"file", "MaterialsInterBase", QString::number(size)}).lines.value(0),
            QString("needed=%1 text=%2 guard=intact").arg(needed).arg(text));
}

// The sizes lie on both sides of the exact fit, with the empty and the ample buffer as the
// extremes.
INSTANTIATE_TEST_SUITE_P(Sizes, BrellinBuffer,
                         ::testing::Values(BufferCase{"TenBytes", 10, false},
                                           BufferCase{"OneShort", -2, false}, BufferCase{"Exact", -1, true},
                                           BufferCase{"Nothing", 0, false}, BufferCase{"Ample", 4096, true}),
                         [](const ::testing::TestParamInfo<BufferCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(Brellin, ReadmeHostExampleWorksAsWritten) {
  const QString example =
      QString::fromUtf8(readFile(QString::fromUtf8(BRELLIN_SOURCE_DIR) + "/examples/host_example.c"));
  // An empty text is contained in every other, so without this check a missing example would pass
  // the comparison with the README.
  ASSERT_FALSE(example.isEmpty());
  EXPECT_TRUE(
      QString::fromUtf8(readFile(QString::fromUtf8(BRELLIN_SOURCE_DIR) + "/README.md")).contains(example))
      << "the README shows examples/host_example.c as it stands";
  writeFile(settings("config.xml"), materialsEntry("1"));
  // The argument list is empty, but run() still passes the library's path first, which the example
  // takes as the file to load.
  const HostRun r = run({}, BRELLIN_HOST_EXAMPLE);
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // The example prints the services in the order of their index, then the alias that the settings
  // above lead to.
  EXPECT_EQ(r.lines, (QStringList{"BOSYSTEM RestrictiveList v1.0", "BOSYSTEM GetAliasName v1.0",
                                  "BOSYSTEM SortamentInfo v1.0", "AliasName: materialsAccess"}));
}

}  // namespace

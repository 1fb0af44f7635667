#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

#include "core/BORegistry.h"
#include "core/BOXMLUtils.h"
#include "core/Messages.h"
#include "platform/testkit/TempHome.h"
#include "platform/ui/UiService.h"

using namespace core;
using testkit::readFile;
using testkit::writeFile;

namespace {

const QByteArray kEmpty = "<config CRC='{CC329F9D-3FA1-4DF2-B270-65F76544F495}'/>";

// A store over a file of the fresh settings folder, with its queue empty.
struct Fixture : ::testing::Test {
  testkit::TempHome home;
  QString path = home.settingsFolder() + "/config.xml";
  void SetUp() override {
    QDir().mkpath(home.settingsFolder());
    ClearDeferredMessages();
  }
  void TearDown() override { ClearDeferredMessages(); }
  void load(TBORegistry& r, const QByteArray& content) {
    writeFile(path, content);
    r.LoadFromFile(path);
  }
  QStringList damagedCopies() const {
    return QDir(home.settingsFolder()).entryList({"config.xml.damaged-*"}, QDir::Files);
  }
};

using Registry = Fixture;

QString keyName(const pugi::xml_node& n) { return GetAttribute(n, "name"); }

}  // namespace

TEST(KeyPath, Split) {
  struct Case {
    QString path;
    QStringList parts;
  } cases[] = {
      {"", {}},
      {"\\", {""}},
      {"\\startup\\self", {"", "startup", "self"}},
      {"startup\\self\\", {"startup", "self"}},
      {"a\\\\b", {"a", "", "b"}},
      {"tools", {"tools"}},
  };
  for (const auto& c : cases) {
    QStringList parts{"stale"};
    SplitKeyPath(c.path, parts);
    EXPECT_EQ(parts, c.parts) << c.path.toStdString();
  }
}

TEST_F(Registry, MissingFileIsCreatedEmptyAndWarningQueued) {
  TBORegistry r;
  r.LoadFromFile(path);
  EXPECT_EQ(readFile(path), kEmpty);
  ASSERT_EQ(DeferredMessages().size(), 1);
  const DeferredMessage m = DeferredMessages().first();
  EXPECT_EQ(m.flags, uikit::BoxIconWarning);
  EXPECT_EQ(
      m.text,
      QString("Не найден или поврежден файл конфигурации \"config.xml\".\nСоздан новый\n\"%1\"").arg(path));
  EXPECT_TRUE(damagedCopies().isEmpty());
  EXPECT_EQ(QString(r.CurrentKey().name()), "config");
}

TEST_F(Registry, NewFileThatCannotBeWrittenIsSaidInTheWarning) {
  TBORegistry r;
  const QString elsewhere = home.file("missing/config.xml");
  r.LoadFromFile(elsewhere);
  ASSERT_EQ(DeferredMessages().size(), 1);
  EXPECT_TRUE(
      DeferredMessages().first().text.contains("Не удалось сохранить файл настроек \"" + elsewhere + "\""));
  EXPECT_TRUE(r.OpenKey("\\startup", true));  // the store works in memory all the same
}

TEST_F(Registry, DamagedOrForeignFileIsKeptAsideAndReplaced) {
  const QByteArray cases[] = {
      "<config CRC='{CC329F9D-3FA1-4DF2-B270-65F76544F495}'><key name='a'>",  // not well-formed
      "<config><key name='a'/></config>",                                     // no marker
      "<config CRC='{00000000-0000-0000-0000-000000000000}'/>",               // another marker
      "",                                                                     // empty file
      "\x00\x01\x02 binary",                                                  // not text
  };
  for (const QByteArray& content : cases) {
    for (const QString& f : damagedCopies()) QFile::remove(home.settingsFolder() + "/" + f);
    ClearDeferredMessages();
    TBORegistry r;
    load(r, content);
    EXPECT_EQ(readFile(path), kEmpty) << content.toStdString();
    const QStringList kept = damagedCopies();
    ASSERT_EQ(kept.size(), 1) << content.toStdString();
    EXPECT_EQ(readFile(home.settingsFolder() + "/" + kept.first()), content);
    ASSERT_EQ(DeferredMessages().size(), 1);
    EXPECT_TRUE(DeferredMessages().first().text.contains(kept.first()))
        << DeferredMessages().first().text.toStdString();
  }
}

TEST_F(Registry, MarkerMayStandAnywhereAndDocumentElementIsCurrent) {
  TBORegistry r;
  load(r, "<root><x><config CRC='{CC329F9D-3FA1-4DF2-B270-65F76544F495}'/></x><key name='k'/></root>");
  EXPECT_TRUE(DeferredMessages().isEmpty());
  EXPECT_EQ(QString(r.CurrentKey().name()), "root");
  EXPECT_TRUE(r.OpenKey("k", false));
}

TEST_F(Registry, KeyPathsOpenCreateAndFind) {
  TBORegistry r;
  load(r, kEmpty);
  EXPECT_TRUE(r.OpenKey("\\", false));
  EXPECT_EQ(r.CurrentKey(), r.Document().document_element());
  EXPECT_FALSE(r.FindKey(""));

  EXPECT_TRUE(r.OpenKey("\\startup\\self", true));
  EXPECT_EQ(keyName(r.CurrentKey()), "self");
  EXPECT_TRUE(r.FromRoot());
  EXPECT_EQ(r.KeyParts(), QStringList({"startup", "self"}));

  // A relative path starts at the current key.
  EXPECT_TRUE(r.OpenKey("inner", true));
  EXPECT_EQ(keyName(r.CurrentKey().parent()), "self");
  EXPECT_FALSE(r.FromRoot());

  // Without creation a missing path leaves the current key where it was.
  const pugi::xml_node before = r.CurrentKey();
  EXPECT_FALSE(r.OpenKey("\\no\\such", false));
  EXPECT_EQ(r.CurrentKey(), before);

  // Empty segments are keys with an empty name; names are case-sensitive.
  EXPECT_TRUE(r.OpenKey("\\a\\\\b", true));
  EXPECT_TRUE(r.FindKey("\\a\\\\b"));
  EXPECT_FALSE(r.FindKey("\\A\\\\b"));
}

TEST_F(Registry, CreatingUnderAnExistingKeyDescendsIntoIt) {
  TBORegistry r;
  load(r, kEmpty);
  ASSERT_TRUE(r.OpenKey("\\startup", true));
  ASSERT_TRUE(r.OpenKey("\\startup\\self", true));
  ASSERT_TRUE(r.OpenKey("\\startup\\other\\deep", true));
  int startups = 0;
  for (pugi::xml_node k : r.Document().document_element().children("key"))
    startups += keyName(k) == "startup";
  EXPECT_EQ(startups, 1);
  ASSERT_TRUE(r.OpenKey("\\startup", false));
  EXPECT_EQ(r.GetKeyNames(), QStringList({"self", "other"}));
}

TEST_F(Registry, OlderFilesWithDuplicateChainsStillRead) {
  TBORegistry r;
  load(r,
       "<config CRC='{CC329F9D-3FA1-4DF2-B270-65F76544F495}'>"
       "<key name='startup'><data name='v' type='integer'>1</data></key>"
       "<key name='startup'><key name='self'><data name='Left' type='integer'>42</data></key></key>"
       "</config>");
  ASSERT_TRUE(r.OpenKey("\\startup\\self", false));
  EXPECT_EQ(r.ReadInteger("Left", false, 0), 42);
  // Creating below finds the existing chain instead of adding a third.
  ASSERT_TRUE(r.OpenKey("\\startup\\self\\x", true));
  EXPECT_EQ(keyName(r.CurrentKey().parent()), "self");
  EXPECT_EQ(std::distance(r.Document().document_element().children("key").begin(),
                          r.Document().document_element().children("key").end()),
            2);
}

TEST_F(Registry, NamesAreComparedLiterallyNotAsXPath) {
  TBORegistry r;
  load(r, kEmpty);
  const QString tricky[] = {"Tool \"quoted\"", "a' or '1'='1", "]/key[@name=\"x", "Сварка", "<&>"};
  ASSERT_TRUE(r.OpenKey("\\tools", true));
  for (const QString& t : tricky) {
    ASSERT_TRUE(r.OpenKey("\\tools\\" + t, true)) << t.toStdString();
    r.WriteString("program", t);
  }
  ASSERT_TRUE(r.OpenKey("\\tools", false));
  EXPECT_EQ(r.GetKeyNames(), QStringList(std::begin(tricky), std::end(tricky)));
  for (const QString& t : tricky) {
    ASSERT_TRUE(r.OpenKey("\\tools\\" + t, false)) << t.toStdString();
    EXPECT_EQ(r.ReadString("program", false, {}), t);
  }
  EXPECT_FALSE(r.FindKey("\\tools\\*"));
}

TEST_F(Registry, SubKeysTakeUserTypedNamesWhole) {
  TBORegistry r;
  load(r, kEmpty);
  ASSERT_TRUE(r.OpenKey("\\tools", true));
  ASSERT_TRUE(r.OpenSubKey("C:\\bin\\tool", true));
  r.WriteString("program", "x");
  ASSERT_TRUE(r.OpenKey("\\tools", false));
  EXPECT_EQ(r.GetKeyNames(), QStringList({"C:\\bin\\tool"}));
  EXPECT_FALSE(r.OpenSubKey("other", false));
  ASSERT_TRUE(r.OpenSubKey("C:\\bin\\tool", false));
  EXPECT_EQ(r.ReadString("program", false, {}), "x");
}

TEST_F(Registry, GuardedReadStopsAtTheFirstMissingValue) {
  TBORegistry r;
  load(r,
       "<config CRC='{CC329F9D-3FA1-4DF2-B270-65F76544F495}'><key name='startup'><key name='self'>"
       "<data name='Left' type='integer'>5</data><data name='Width' type='integer'>300</data>"
       "</key></key></config>");
  int left = 0, top = 0, width = 0;
  EXPECT_FALSE(ReadGuarded(r, "\\startup\\self", [&](TBORegistry& s) {
    left = s.ReadInteger("Left", false, left);
    top = s.ReadInteger("Top", false, top);  // missing: the rest keep their defaults
    width = s.ReadInteger("Width", false, width);
  }));
  EXPECT_EQ(left, 5);
  EXPECT_EQ(width, 0);
  EXPECT_TRUE(ReadGuarded(r, "\\new\\key", [](TBORegistry&) {}));
  EXPECT_TRUE(r.FindKey("\\new\\key"));
}

TEST_F(Registry, TypedReadsWriteDefaults) {
  TBORegistry r;
  load(r, kEmpty);
  ASSERT_TRUE(r.OpenKey("\\fonts\\tree", true));
  EXPECT_EQ(r.ReadInteger("size", true, 10), 10);
  EXPECT_EQ(r.ReadBool("bold", true, true), true);
  EXPECT_EQ(r.ReadString("name", true, "Sans"), "Sans");
  struct Case {
    const char* name;
    const char* type;
    const char* text;
  } stored[] = {{"size", "integer", "10"}, {"bold", "bool", "1"}, {"name", "string", "Sans"}};
  for (const auto& c : stored) {
    ASSERT_TRUE(r.ValueExists(c.name));
    EXPECT_STREQ(r.CurrentValue().attribute("type").value(), c.type);
    EXPECT_STREQ(r.CurrentValue().first_attribute().name(), "name");  // name first, type after
    EXPECT_EQ(GetNodeText(r.CurrentValue()), c.text);
  }
  // A second read answers what is stored, not the default.
  r.WriteInteger("size", -7);
  EXPECT_EQ(r.ReadInteger("size", true, 10), -7);
  EXPECT_EQ(r.GetValueNames(), QStringList({"size", "bold", "name"}));
}

TEST_F(Registry, MissingValueWithoutCreationAndBadTextsRaise) {
  TBORegistry r;
  load(r,
       "<config CRC='{CC329F9D-3FA1-4DF2-B270-65F76544F495}'><key name='k'>"
       "<data name='y' type='bool'>Y</data><data name='t' type='bool'>t</data>"
       "<data name='yes' type='bool'>yes</data><data name='n' type='integer'>12a</data>"
       "</key></config>");
  ASSERT_TRUE(r.OpenKey("\\k", false));
  EXPECT_TRUE(r.ReadBool("y", false, false));
  EXPECT_TRUE(r.ReadBool("t", false, false));
  try {
    r.ReadBool("yes", false, false);
    ADD_FAILURE();
  } catch (const EBOConvertError& e) {
    EXPECT_EQ(e.message(), "Ошибка конвертации \"yes\" -> \"bool\"");
  }
  try {
    r.ReadInteger("n", false, 0);
    ADD_FAILURE();
  } catch (const EBOConvertError& e) {
    EXPECT_EQ(e.message(), "Ошибка конвертации \"12a\" -> \"integer\"");
  }
  try {
    r.ReadString("absent", false, "x");
    ADD_FAILURE();
  } catch (const EBOConvertError& e) {
    EXPECT_EQ(e.message(), "Unknown ValueName \"absent\"");
  }
  EXPECT_FALSE(r.ValueExists("absent"));
}

TEST_F(Registry, CdataRoundTrip) {
  TBORegistry r;
  load(r, kEmpty);
  ASSERT_TRUE(r.OpenKey("\\selected", true));
  const QString xml = "<tree><node a=\"1\">x &amp; y</node></tree>";
  r.WriteString("treeview", xml);
  ASSERT_TRUE(r.ValueExists("treeview"));
  EXPECT_EQ(r.CurrentValue().first_child().type(), pugi::node_cdata);
  r.SaveToFile();
  EXPECT_TRUE(readFile(path).contains("<![CDATA[" + xml.toUtf8() + "]]>"));

  TBORegistry again;
  again.LoadFromFile(path);
  ASSERT_TRUE(again.OpenKey("\\selected", false));
  EXPECT_EQ(again.ReadString("treeview", false, {}), xml);
  // A plain text afterwards replaces the section by a text node.
  again.WriteString("treeview", "plain");
  ASSERT_TRUE(again.ValueExists("treeview"));
  EXPECT_EQ(again.CurrentValue().first_child().type(), pugi::node_pcdata);
  EXPECT_FALSE(again.CurrentValue().first_child().next_sibling());
  // A text holding the end of a section survives too.
  again.WriteString("treeview", "a]]>b<");
  again.SaveToFile();
  TBORegistry third;
  third.LoadFromFile(path);
  ASSERT_TRUE(third.OpenKey("\\selected", false));
  EXPECT_EQ(third.ReadString("treeview", false, {}), "a]]>b<");
}

TEST_F(Registry, DeleteKeyRemovesBranchAndParentBecomesCurrent) {
  TBORegistry r;
  load(r, kEmpty);
  ASSERT_TRUE(r.OpenKey("\\filters\\f1\\g1", true));
  ASSERT_TRUE(r.OpenKey("\\filters\\f2", true));
  EXPECT_TRUE(r.DeleteKey("\\filters"));
  EXPECT_EQ(r.CurrentKey(), r.Document().document_element());
  EXPECT_FALSE(r.FindKey("\\filters"));
  EXPECT_FALSE(r.DeleteKey("\\filters"));
  EXPECT_FALSE(r.DeleteKey("\\"));  // the document element stays
}

TEST_F(Registry, FailedSaveIsReported) {
  TBORegistry r;
  load(r, kEmpty);
  const QString target = home.file("no/such/folder/config.xml");
  try {
    r.SaveToFile(target);
    ADD_FAILURE();
  } catch (const ESettingsSaveError& e) {
    EXPECT_TRUE(e.message().contains(target)) << e.message().toStdString();
  }
}

TEST_F(Registry, ProcessWideStoreLivesInSettingsFolderAndSavesOnFree) {
  uikit::ScriptedUiService ui;
  TBORegistry& r = GetConfigRegistry();
  EXPECT_EQ(&r, &GetConfigRegistry());
  EXPECT_EQ(r.FileName(), path);
  ASSERT_TRUE(r.OpenKey("\\aliases", true));
  EXPECT_EQ(r.ReadInteger("materials", true, 0), 0);
  EXPECT_EQ(FreeConfigRegistry(), QString());
  EXPECT_EQ(FreeConfigRegistry(), QString());  // a second call does nothing
  EXPECT_TRUE(readFile(path).contains("name=\"materials\""));

  // A save that fails at close is returned for the caller to show, not
  // lost silently; the store itself shows nothing.
  GetConfigRegistry();
  QDir(home.settingsFolder()).removeRecursively();
  EXPECT_TRUE(FreeConfigRegistry().contains("config.xml"));
  EXPECT_TRUE(ui.boxes().isEmpty());
}

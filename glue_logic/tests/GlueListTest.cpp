// The glue list of a pair and its commands, on a fixture: groups G1 > G2 > a,
// H1 > b, material x, glue g (applicable, with a document) and glue k.
#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <future>
#include <thread>

#include "glue_logic/Form1Logic.h"
#include "glue_logic/tests/GlueFixture.h"
#include "platform/testkit/TestDatabases.h"
#include "platform/ui/UiService.h"

namespace gluetest {
namespace {

// assign, remove (answered Yes) on a pair, by names.
struct Step {
  char op;  // 'A' assign, 'R' remove
  const char *first, *second, *glue;
};
// The list of a pair as "g^*": the glue's name, ^ inherited, * applicable.
struct Listing {
  const char *first, *second, *list;
};
// Each case starts with empty assembly tables; its steps run with inherited glues on and the
// filter off, and the two flags apply only while its listings are read.
struct Case {
  const char* name;
  std::vector<Step> steps;
  std::vector<Listing> listings;
  bool inherited = true;
  bool filter = false;
};

// Members are destroyed in reverse order, so logic goes before the store it was built on, and the
// store before the catalogue file.
class GlueList : public ::testing::Test {
 protected:
  void SetUp() override {
    ids = makeCatalogue(file.db(), cat);
    names = {{"G1", ids.g1}, {"G2", ids.g2}, {"H1", ids.h1}, {"a", ids.a},
             {"b", ids.b},   {"x", ids.x},   {"g", ids.g},   {"k", ids.k}};
    store = std::make_unique<glue::GlueStore>(file.db());
    logic = std::make_unique<glue::Form1Logic>(*store);
    logic->loadTrees();
  }
  // Turns the shown rows into one string by looking each glue's number up backwards in names. A
  // number that names does not hold gives an empty name, so an unexpected glue still shows as a
  // gap or a bare mark. An empty list gives an empty string.
  QString listing() const {
    QStringList out;
    for (const glue::GlueItem& i : logic->items()) {
      QString s = names.key(i.glue);
      if (i.image == glue::kImageInherited) s += '^';
      if (i.applicable) s += '*';
      out << s;
    }
    return out.join(' ');
  }
  // names is a non-const map, so a misspelt name does not fail here but is added with the number
  // 0.
  void pair(const char* first, const char* second) { logic->setPair(names[first], names[second]); }
  void run(const Step& s) {
    pair(s.first, s.second);
    if (s.op == 'A') {
      logic->assignGlue(names[s.glue], s.glue);
      return;
    }
    // The row is found by the glue's number, since the list sets the order. A glue that is not
    // listed leaves the selection as it was, so a removal step must name a glue the pair shows.
    const auto& items = logic->items();
    for (int n = 0; n < int(items.size()); ++n)
      if (items[size_t(n)].glue == names[s.glue]) logic->select(n);
    boxes.answer(uikit::AnswerYes);
    logic->removeSelected();
  }

  testkit::TempCatalogue file;
  cattest::CatalogueDb cat;
  Ids ids;
  QMap<QString, qint64> names;
  std::unique_ptr<glue::GlueStore> store;
  std::unique_ptr<glue::Form1Logic> logic;
  uikit::ScriptedUiService boxes;
};

TEST_F(GlueList, ListsOwnInheritedAndDeniedGluesByTheRulesOfThePair) {
  // The fixture puts a in G2, G2 in G1 and b in H1, so g given to (G1, H1) reaches (a, b) as g^*.
  // Removing it at (G2, H1), where it is only inherited, hides it there and at (a, b), while (G1,
  // H1) still lists g*.
  const Case cases[] = {
      {"a pair of one object lists only its own assemblies",
       {{'A', "a", "a", "g"}, {'A', "a", "x", "k"}},
       {{"a", "a", "g*"}, {"a", "x", "k"}}},
      {"removing from (a, a) keeps (a, x)",
       {{'A', "a", "a", "g"}, {'A', "a", "x", "g"}, {'R', "a", "a", "g"}},
       {{"a", "a", ""}, {"a", "x", "g*"}}},
      {"a glue of the groups is inherited below",
       {{'A', "G1", "H1", "g"}},
       {{"a", "b", "g^*"}, {"G1", "H1", "g*"}}},
      {"a denial hides it below, not at the groups",
       {{'A', "G1", "H1", "g"}, {'R', "G2", "H1", "g"}},
       {{"G2", "H1", ""}, {"a", "b", ""}, {"G1", "H1", "g*"}}},
      {"assigning it again lifts the denial",
       {{'A', "G1", "H1", "g"}, {'R', "G2", "H1", "g"}, {'A', "G2", "H1", "g"}},
       {{"G2", "H1", "g^*"}, {"a", "b", "g^*"}}},
      {"two levels are listed once", {{'A', "G1", "H1", "g"}, {'A', "G2", "H1", "g"}}, {{"a", "b", "g^*"}}},
      {"the applicability filter hides k",
       {{'A', "a", "b", "g"}, {'A', "a", "b", "k"}},
       {{"a", "b", "g*"}},
       true,
       true},
      {"without the filter k is listed", {{'A', "a", "b", "g"}, {'A', "a", "b", "k"}}, {{"a", "b", "g* k"}}},
      {"inherited glues off", {{'A', "G1", "H1", "g"}, {'A', "a", "b", "k"}}, {{"a", "b", "k"}}, false},
      {"the glue is no glued member",
       {{'A', "a", "b", "g"}},
       {{"a", "g", ""}, {"b", "g", ""}, {"g", "a", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one catalogue, so assemblies left by one would show up in the next one's
    // lists.
    ASSERT_TRUE(exec(file.db(), "DELETE FROM ASSEMBLYMEMBER") && exec(file.db(), "DELETE FROM ASSEMBLY"));
    // A removal step finds its glue in the list: taking g off (G2, H1) needs the inherited row to
    // be shown, whatever flags the case before it left.
    logic->setInheritedGlues(true);
    logic->setApplicabilityFilter(false);
    for (const Step& s : c.steps) run(s);
    logic->setInheritedGlues(c.inherited);
    logic->setApplicabilityFilter(c.filter);
    for (const Listing& l : c.listings) {
      pair(l.first, l.second);
      EXPECT_EQ(listing(), QString::fromUtf8(l.list)) << l.first << "," << l.second;
    }
  }
  // The lifted denial left no assembly behind.
  EXPECT_EQ(scalar(file.db(), "SELECT COUNT(*) FROM ASSEMBLYMEMBER WHERE DENIED = 1"), 0);
}

TEST_F(GlueList, TheListedAssemblyIsTheMostGeneralAndCaptionsCarryTheDocument) {
  run({'A', "G1", "H1", "g"});
  const qint64 general = *store->ownAssembly(ids.g1, ids.h1, ids.g);
  run({'A', "G2", "H1", "g"});
  run({'A', "a", "b", "k"});
  pair("a", "b");
  ASSERT_EQ(logic->items().size(), 2u);
  EXPECT_EQ(logic->items()[0].caption, "Клей 'БФ-2'; марка ГОСТ 24064-80");
  EXPECT_EQ(logic->items()[0].assembly, general);
  // A caption is the name, a space and the document, so a glue without a document ends in the
  // space.
  EXPECT_EQ(logic->items()[1].caption, "Клей К ");
  EXPECT_EQ(logic->selected(), 0);
  EXPECT_EQ(logic->referenceOfSelected(), "0^MATERIAL:VGLUEG");
  EXPECT_EQ(logic->sourceOfSelected(), (QStringList{"G1", "H1"}));
}

TEST_F(GlueList, AGlueAlreadyThereIsSaidAndNothingIsWritten) {
  run({'A', "a", "b", "k"});
  const qint64 rows = scalar(file.db(), "SELECT COUNT(*) FROM ASSEMBLYMEMBER");
  // Listed, and hidden by the applicability filter (k is not applicable).
  for (const bool filter : {false, true}) {
    logic->setApplicabilityFilter(filter);
    boxes.clear();
    logic->assignGlue(ids.k, "Клей К");
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, "Такой клей уже задан.");
    EXPECT_EQ(scalar(file.db(), "SELECT COUNT(*) FROM ASSEMBLYMEMBER"), rows);
  }
  // run() assigned k under the name "k", so this text can only come from the refused calls: the
  // name is remembered even when nothing is written.
  EXPECT_EQ(logic->lastGlueName(), "Клей К");
}

// Another editor gives the pair the glue while this one decides: its rows
// are written but not yet committed when the check runs, and committed
// while this write waits for the file.
TEST_F(GlueList, AGlueAnotherEditorAssignsMeanwhileIsNotWrittenTwice) {
  pair("a", "b");
  std::promise<void> holding;
  std::thread other([&, path = file.filePath()] {
    {
      // A Qt connection may be used only in the thread that made it, so the other editor opens its
      // own here.
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "other editor");
      db.setDatabaseName(path);
      QSqlQuery q(db);
      // BEGIN IMMEDIATE takes SQLite's write lock at once, so the store's write has to wait until
      // this transaction ends.
      const bool ok =
          db.open() && q.exec("BEGIN IMMEDIATE") &&
          q.exec(QStringLiteral("INSERT INTO ASSEMBLYMEMBER (BOLD_ID, BOLD_TYPE, ASSEMBLY, REFPHO, "
                                "SVALUE, DENIED) VALUES (900001, 63, 900000, %1, 0, 0), "
                                "(900002, 63, 900000, %2, 0, 0), (900003, 63, 900000, %3, 0, 0)")
                     .arg(ids.a)
                     .arg(ids.b)
                     .arg(ids.k));
      // Signalled even when the inserts failed, or the test would wait for ever; the row count at
      // the end then shows the failure.
      holding.set_value();
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      if (!ok || !q.exec("COMMIT")) q.exec("ROLLBACK");
    }
    // The block above has ended, so no query or handle still uses the connection when it is
    // removed.
    QSqlDatabase::removeDatabase("other editor");
  });
  holding.get_future().wait();
  logic->assignGlue(ids.k, "Клей К");
  other.join();
  ASSERT_EQ(boxes.boxes().size(), 1);
  EXPECT_EQ(boxes.boxes()[0].text, "Такой клей уже задан.");
  // The three rows are the other editor's a, b and k; a second write would make six.
  EXPECT_EQ(scalar(file.db(), "SELECT COUNT(*) FROM ASSEMBLYMEMBER"), 3);
}

TEST_F(GlueList, OnlyAMaterialIsAGlue) {
  // A group without materials has no children in the tree, so being a leaf must not be enough to
  // pass for a glue.
  cat.make<TMaterialGroup>("Пустая группа");
  cat.commit();
  logic->loadTrees();
  const qint64 empty =
      scalar(file.db(), "SELECT BOLD_ID FROM MATERIALGROUP WHERE NAME = ?", {"Пустая группа"});
  EXPECT_TRUE(logic->canBeGlue(ids.k));
  EXPECT_FALSE(logic->canBeGlue(ids.g1));
  EXPECT_FALSE(logic->canBeGlue(empty));
  pair("a", "b");
  logic->assignGlue(empty, "Пустая группа");
  EXPECT_EQ(scalar(file.db(), "SELECT COUNT(*) FROM ASSEMBLY"), 0);
}

TEST_F(GlueList, RemovalAsksAndNoKeepsTheAssignment) {
  run({'A', "a", "b", "g"});
  pair("a", "b");
  boxes.answer(uikit::AnswerNo);
  EXPECT_FALSE(logic->removeSelected());
  ASSERT_EQ(boxes.boxes().size(), 1);
  EXPECT_EQ(boxes.boxes()[0].caption, "Подтвердите удаление.");
  EXPECT_EQ(boxes.boxes()[0].text, "Удалить?");
  EXPECT_EQ(listing(), "g*");
  logic->select(std::nullopt);
  EXPECT_FALSE(logic->detailsGlue());
  EXPECT_EQ(boxes.boxes().last().text, "Не выбран клей.");
}

TEST_F(GlueList, CommandsFollowTheModeTheListAndTheFocus) {
  run({'A', "G1", "H1", "g"});
  // In edit mode on (a, b), g is inherited, so the delete button is off while the delete item and
  // the source menu stay on; on (G1, H1) it is the pair's own and the button comes on. (a, x) has
  // no glue, which leaves only add.
  struct Row {
    bool edit;
    const char *first, *second;
    bool listFocused;
    // add, delete button, delete item, details, details button, source menu, show menu, show button
    std::array<bool, 8> expected;
  } rows[] = {
      {false, "a", "b", true, {false, false, false, true, true, true, false, true}},
      {true, "a", "b", true, {true, false, true, true, true, true, true, true}},
      {true, "G1", "H1", false, {true, true, true, true, false, false, false, true}},
      {true, "a", "x", true, {true, false, false, false, false, false, false, false}},
  };
  for (const Row& r : rows) {
    logic->setEditMode(r.edit);
    pair(r.first, r.second);
    const glue::GlueCommands c = logic->commands(r.listFocused, false);
    EXPECT_EQ((std::array<bool, 8>{c.add, c.deleteButton, c.deleteItem, c.details, c.detailsButton,
                                   c.sourceMenu, c.showMenu, c.showButton}),
              r.expected)
        << r.edit << r.first << r.second;
  }
  EXPECT_EQ(logic->modeText(), "Редактирование");
  logic->toggleMode();
  EXPECT_EQ(logic->modeText(), "Чтение");
  EXPECT_EQ(logic->modeImage(), glue::kImageReadMode);
}

}  // namespace
}  // namespace gluetest

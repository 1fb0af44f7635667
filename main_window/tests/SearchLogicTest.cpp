// The search dialog's rules and commands without widgets, on a copy of the
// sample catalogue.
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>

#include "catalogue/SavedObject.h"
#include "catalogue/Session.h"
#include "catalogue/testing/SearchCatalogue.h"
#include "main_window/search/SearchContextLogic.h"
#include "main_window/search/SearchLogic.h"
#include "platform/ui/MessageBox.h"

using namespace mainwindow;
using namespace catalogue;

namespace {

// The catalogue's names are Cyrillic, so literals are read explicitly as UTF-8. This source has to
// stay saved as UTF-8, or comparisons with names from the database stop matching.
QString u(const char* t) { return QString::fromUtf8(t); }

// Googletest builds a new fixture object for each test, so the recorded boxes start empty every
// time. The tests act as the widgets would: they write into the public controls, call a command,
// then read back states, conditions or results.
class SearchLogicTest : public SearchCatalogueTest {
 protected:
  // A name condition typed into the controls.
  void typeName(SearchLogic& logic, int op, const char* text) {
    // The kind is chosen through the logic, while the other values go straight into the controls.
    // Nothing enters the condition set here: that takes addCondition, or applyChange in change
    // mode.
    logic.chooseConditionKind(ckName);
    logic.controls.textOperator = op;
    logic.controls.sqlLike = false;
    logic.controls.text = u(text);
  }
  // Records the message boxes so that a test can count them and read their text. A size of 1
  // therefore means exactly one box since the test began.
  uikit::AnsweringUiService boxes;
};

TEST_F(SearchLogicTest, CommandStatesFollowTheSetAndTheMode) {
  SearchLogic logic(catalogue::ProgramContext());
  // The states come back by value, a snapshot that later commands do not update. Each step has to
  // call states() again before it checks anything.
  SearchCommandStates s = logic.states();
  EXPECT_FALSE(s.addEnabled) << "no kind chosen";
  EXPECT_FALSE(s.deleteEnabled);
  EXPECT_FALSE(s.clearEnabled);
  EXPECT_FALSE(s.changeModeEnabled);
  EXPECT_TRUE(s.findEnabled);
  EXPECT_TRUE(s.resultKindEnabled);
  EXPECT_FALSE(s.inFoundEnabled) << "nothing searched yet";
  EXPECT_FALSE(s.areaEnabled) << "area not restricted";
  EXPECT_EQ(s.addCaption, kAddConditionCaption);

  typeName(logic, toContains, "ст");
  EXPECT_TRUE(logic.states().addEnabled);
  logic.addCondition();
  s = logic.states();
  EXPECT_TRUE(s.deleteEnabled);
  EXPECT_TRUE(s.clearEnabled);
  EXPECT_TRUE(s.changeModeEnabled);
  EXPECT_FALSE(s.resultKindEnabled) << "the set is not empty";

  // One added condition is enough to enter change mode: no select call is needed between adding
  // and toggling.
  logic.toggleChangeMode();
  s = logic.states();
  EXPECT_TRUE(s.changeModeChecked);
  EXPECT_EQ(s.addCaption, kChangeConditionCaption);
  // The Add command is off in change mode although its caption has switched to the change one. The
  // button has its own flag, addButtonEnabled, which stays on so that it can apply the change.
  EXPECT_FALSE(s.addEnabled);
  EXPECT_FALSE(s.deleteEnabled);
  EXPECT_FALSE(s.findEnabled);
  EXPECT_FALSE(s.loadEnabled);
  EXPECT_FALSE(s.conditionListEnabled);
  EXPECT_FALSE(s.searchByEnabled);
  EXPECT_FALSE(s.propertyBrowseEnabled);
  EXPECT_TRUE(s.cancelChangeEnabled);
  // Clearing the set leaves the mode.
  logic.clearConditions();
  EXPECT_FALSE(logic.changeMode());
}

// Name, code, text and yes/no conditions count as complete with nothing typed. A numeric property
// needs text that reads as a number, with a comma or a point, and a property without a definition
// is never complete.
TEST_F(SearchLogicTest, ValuesThatMakeAConditionComplete) {
  struct Case {
    const char* label;
    int kind;
    const char* code;  // a property definition, or none
    const char* number;
    bool complete;
  } cases[] = {
      {"no kind", -1, nullptr, "", false},
      {"name", ckName, nullptr, "", true},
      {"code", ckCode, nullptr, "", true},
      {"property without a definition", ckProperty, nullptr, "", false},
      {"numeric that reads", ckProperty, "HB", "1,5", true},
      {"numeric with a point", ckProperty, "HB", "1.5", true},
      {"numeric that does not read", ckProperty, "HB", "abc", false},
      {"yes/no", ckProperty, "MAGN", "", true},
      {"text", ckProperty, "NOTE", "", true},
      {"enumeration with its first item", ckProperty, "WELD", "", true},
      {"size not chosen", ckDefinedSize, nullptr, "1", false},
  };
  // A new logic per row keeps one row's kind, definition or number from completing the next. The
  // kind -1 stands for nothing chosen, and the label names the row when a check fails.
  for (const Case& c : cases) {
    SearchLogic logic(catalogue::ProgramContext());
    logic.chooseConditionKind(c.kind);
    if (c.code) logic.choosePropDef(propDef(c.code));
    logic.controls.numberText = u(c.number);
    EXPECT_EQ(logic.controlsComplete(), c.complete) << c.label;
  }
}

TEST_F(SearchLogicTest, ChangeModeWritesOnApplyAndEscRestores) {
  SearchLogic logic(catalogue::ProgramContext());
  typeName(logic, toBeginsWith, "ст");
  logic.addCondition();
  logic.select(0);
  // Change mode works on the selected condition, here row 0. Edits made from now on touch the
  // controls only; the condition in the set keeps its text until applyChange.
  logic.toggleChangeMode();
  EXPECT_EQ(logic.controls.text, u("ст"));
  EXPECT_EQ(logic.controls.textOperator, toBeginsWith);
  logic.controls.text = "x";
  // Cancelling reloads the controls from the condition, so the typed "x" is replaced by "ст" and
  // the set is as it was.
  logic.cancelChange();  // Esc
  EXPECT_FALSE(logic.changeMode());
  EXPECT_EQ(logic.controls.text, u("ст")) << "the controls show the unchanged condition";
  EXPECT_EQ(logic.search().GetItem(0)->Text, u("ст"));

  // Row 0 is still selected after the cancel, so change mode can be entered again without another
  // select.
  logic.toggleChangeMode();
  logic.controls.text = "y";
  // The operator changes along with the text, to show that applying writes the whole condition and
  // not just its text.
  logic.controls.textOperator = toFullMatch;
  logic.applyChange();  // F4
  EXPECT_FALSE(logic.changeMode());
  EXPECT_EQ(logic.search().GetItem(0)->Text, "y");
  EXPECT_EQ(logic.search().GetItem(0)->Operator, toFullMatch);
}

// Each round trip spoils or resets the controls between writing the condition and reading it back.
// Without that, the checks would pass on values that had never left the controls.
TEST_F(SearchLogicTest, ControlsAndConditionCarryEachOther) {
  SearchLogic logic(catalogue::ProgramContext());
  // "Нет" comes back as "Нет".
  logic.chooseConditionKind(ckProperty);
  logic.choosePropDef(propDef("MAGN"));
  logic.controls.booleanNo = true;
  TSearchCondition no(ckProperty);
  logic.controlsToCondition(no);
  EXPECT_EQ(no.Text, u("Нет"));
  // Set to the opposite value first, so the true checked below can only come from the condition's
  // "Нет".
  logic.controls.booleanNo = false;
  logic.conditionToControls(no);
  EXPECT_TRUE(logic.controls.booleanNo);
  EXPECT_EQ(logic.panel(), SearchPanel::Boolean);

  // A numeric condition with partial inclusion and a decimal comma.
  logic.chooseConditionKind(ckProperty);
  logic.choosePropDef(propDef("HB"));
  logic.controls.numberOperator = 5;
  logic.controls.numberText = "250,5";
  // The control and the condition hold opposite senses: partial = true is stored as WholeRange =
  // false and turned round again on the way back.
  logic.controls.partial = true;
  TSearchCondition numeric(ckProperty);
  logic.controlsToCondition(numeric);
  EXPECT_DOUBLE_EQ(numeric.Number, 250.5);
  EXPECT_FALSE(numeric.WholeRange);
  EXPECT_EQ(numeric.Operator, 5);
  // Default controls wipe the typed text, so "250,5" below is formatted anew from the stored
  // 250.5, with a decimal comma.
  logic.controls = SearchControls();
  logic.conditionToControls(numeric);
  EXPECT_EQ(logic.controls.numberText, "250,5");
  EXPECT_TRUE(logic.controls.partial);

  // A defined size keeps the size's own name, not the decorated text.
  logic.controls.sizes = {{u("Диаметр"), u("Диаметр"), false, {}},
                          {u("Диаметр (Вал)"), u("Диаметр"), false, {}},
                          {u("Толщина (б/р)"), u("Толщина"), false, {}}};
  logic.chooseConditionKind(ckDefinedSize);
  // Entry 2 is shown as "Толщина (б/р)" but has the own name "Толщина", and that name is what the
  // condition stores.
  logic.controls.sizeIndex = 2;
  logic.controls.sizeText = "0,004";
  TSearchCondition size(ckDefinedSize);
  logic.controlsToCondition(size);
  EXPECT_EQ(size.Text, u("Толщина"));
  EXPECT_DOUBLE_EQ(size.Number, 0.004);
  // With the index cleared, the entry has to be found again by its own name. "Толщина" belongs to
  // entry 2 alone, whereas "Диаметр" is shared by entries 0 and 1.
  logic.controls.sizeIndex = -1;
  logic.conditionToControls(size);
  EXPECT_EQ(logic.controls.sizeIndex, 2);
}

TEST_F(SearchLogicTest, SearchInFoundNarrowsTheLastSearchAndNothingFoundIsSaid) {
  SearchLogic logic(catalogue::ProgramContext());
  logic.controls.resultKind = srMaterials;
  typeName(logic, toBeginsWith, "ст");
  logic.addCondition();
  QStringList steps;
  // The callback gets the rows read so far and the total, and its result decides whether the
  // search goes on: true continues, false stops it after the current range.
  logic.run(system(), [&](int done, int total) {
    steps << QStringLiteral("%1/%2").arg(done).arg(total);
    return true;
  });
  // The database reads the names' matches; each range read advances the
  // progress, the last one to the end.
  ASSERT_FALSE(steps.isEmpty());
  EXPECT_EQ(steps.back(), QStringLiteral("18/18"));
  EXPECT_EQ(logic.found().size(), 18u);
  EXPECT_TRUE(logic.states().inFoundEnabled);
  // Kept for comparison: a search in the found must leave the source as it is and only extend the
  // filter.
  const QString source = logic.sourceText();

  // Clearing the conditions does not drop the found objects or their filter, which the search in
  // the found builds on.
  logic.clearConditions();
  typeName(logic, toContains, "5");
  logic.addCondition();
  logic.controls.inFound = true;
  // An empty callback is accepted: the search then runs to its end without reporting progress.
  logic.run(system(), {});
  EXPECT_EQ(names(logic.found()), std::set<QString>({u("Сталь 15"), u("Сталь 25"), u("Сталь 35"),
                                                     u("Сталь 45"), u("Сталь 50"), u("Сталь 55")}));
  // The earlier filter and the new one are each put in brackets and joined with "and". "Begins
  // with ст" compares the first two characters in upper case, hence subString(1,2) and 'СТ'. This
  // takes the 18 names down to the six that contain a 5.
  EXPECT_EQ(logic.filterText(), u("(name.subString(1,2).toUpper='СТ')and(name.regExpMatch('5'))"));
  EXPECT_EQ(logic.sourceText(), source);

  // With an empty set the last filter stays.
  logic.clearConditions();
  logic.run(system(), {});
  EXPECT_EQ(logic.found().size(), 6u);
  EXPECT_TRUE(boxes.boxes().isEmpty());

  // Nothing found: said, and searching in the found is off.
  typeName(logic, toFullMatch, "нет такого");
  logic.addCondition();
  // The in-found check is still on, so this search also narrows the six. No name matches in full,
  // which empties the result, shows one box and leaves nothing to search in.
  logic.run(system(), {});
  EXPECT_TRUE(logic.found().empty());
  ASSERT_EQ(boxes.boxes().size(), 1);
  EXPECT_EQ(boxes.boxes()[0].text, kNothingFound);
  EXPECT_FALSE(logic.states().inFoundEnabled);
}

// The database fails under a search: the last results, their current
// object and the filter stay for the next try.
TEST_F(SearchLogicTest, AFailedSearchKeepsTheLastResults) {
  SearchLogic logic(catalogue::ProgramContext());
  logic.controls.resultKind = srMaterials;
  typeName(logic, toBeginsWith, "ст");
  logic.addCondition();
  logic.run(system(), {});
  ASSERT_EQ(logic.found().size(), 18u);
  // A row other than the first, so that a failed search that moved the current object back to the
  // start would be noticed.
  logic.setCurrent(3);
  // A copy, not a reference: it has to hold the results from before the failure while the logic's
  // own list could change.
  const auto before = logic.found();
  const QString filter = logic.filterText(), source = logic.sourceText();
  {
    // A second, separately named connection renames the table behind the program's back, so the
    // next search fails while reading. The block ends the handle's life before removeDatabase,
    // since Qt requires that no QSqlDatabase object still uses a connection being removed.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other-program"));
    db.setDatabaseName(sampleCatalogue->databaseFile());
    ASSERT_TRUE(db.open());
    ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("ALTER TABLE MATERIAL RENAME TO MATERIAL_GONE")));
  }
  QSqlDatabase::removeDatabase(QStringLiteral("other-program"));
  logic.clearConditions();
  typeName(logic, toContains, "5");
  logic.addCondition();
  // The exception reaches the caller, yet running() has to be false afterwards. Results, filter
  // and source may be replaced only once a search has succeeded.
  EXPECT_ANY_THROW(logic.run(system(), {}));
  EXPECT_EQ(logic.found(), before);
  EXPECT_EQ(logic.current(), 3);
  EXPECT_EQ(logic.filterText(), filter);
  EXPECT_EQ(logic.sourceText(), source);
  EXPECT_FALSE(logic.running());
}

TEST_F(SearchLogicTest, AStopEndsTheSearchWithWhatWasFound) {
  // More materials than one range of 250 holds.
  addMaterials(u("Стали"), u("Ряд "), 600);
  SearchLogic logic(catalogue::ProgramContext());
  logic.controls.resultKind = srMaterials;
  typeName(logic, toBeginsWith, "Ряд");
  logic.addCondition();
  QStringList steps;
  // 600 matches are read in ranges of 250, so the calls come at 250, 500 and, for the shorter last
  // range, 600.
  logic.run(system(), [&](int done, int total) {
    steps << QStringLiteral("%1/%2").arg(done).arg(total);
    return true;
  });
  EXPECT_EQ(steps, (QStringList{"250/600", "500/600", "600/600"})) << "the progress per range";
  ASSERT_EQ(logic.found().size(), 600u);

  // Stopped after the second range: the 500 read so far stay, the first current.
  steps.clear();
  logic.run(system(), [&](int done, int total) {
    steps << QStringLiteral("%1/%2").arg(done).arg(total);
    // At 250 the answer is true and reading goes on; at 500 it is false, so the last 100 are never
    // read. The objects already read remain the result.
    return done < 500;
  });
  EXPECT_EQ(steps, (QStringList{"250/600", "500/600"}));
  EXPECT_EQ(logic.found().size(), 500u);
  EXPECT_NE(logic.currentObject(), nullptr);
  EXPECT_EQ(logic.currentObject(), logic.found().front());
  EXPECT_TRUE(logic.states().inFoundEnabled);
  EXPECT_FALSE(logic.running());
  EXPECT_TRUE(boxes.boxes().isEmpty()) << "no \"nothing found\" box";
}

TEST_F(SearchLogicTest, SaveAndLoadAndABadFile) {
  SearchLogic logic(catalogue::ProgramContext());
  logic.controls.resultKind = srMaterials;
  logic.controls.restrictArea = true;
  logic.setContext(group(u("Стали легированные конструкционные")), -1);
  typeName(logic, toContains, "Х");
  logic.addCondition();
  const QString file = home.dataFolder() + "/" + kSearchFileName;
  ASSERT_TRUE(logic.save(file));

  // A second logic, so that everything checked below comes from the file and not from the state of
  // the one that saved it.
  SearchLogic other(catalogue::ProgramContext());
  ASSERT_TRUE(other.load(file, system()));
  EXPECT_EQ(other.search().Count(), 1);
  EXPECT_EQ(other.context(), group(u("Стали легированные конструкционные")));
  EXPECT_TRUE(other.controls.restrictArea);
  EXPECT_EQ(other.selected(), 0);
  EXPECT_EQ(other.controls.text, u("Х")) << "the first condition is shown";
  EXPECT_TRUE(boxes.boxes().isEmpty());

  QFile bad(home.dataFolder() + "/bad.src");
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("1  01  x");
  // Closing flushes the buffered text to disk; load opens the file by name and would otherwise not
  // be sure to see it.
  bad.close();
  EXPECT_FALSE(other.load(bad.fileName(), system()));
  // A failed load does not keep the condition loaded before: the set ends up empty. The single box
  // names the file, then gives the reason after a blank line.
  EXPECT_EQ(other.search().Count(), 0);
  ASSERT_EQ(boxes.boxes().size(), 1);
  EXPECT_EQ(boxes.boxes()[0].text, bad.fileName() + "\n\n" + kBadSearchFile);
}

TEST(SearchContextLogicTest, TabsAreaTextsAndContexts) {
  SearchContextLogic area;
  area.SetContext(nullptr, -1);
  EXPECT_EQ(area.currentTab(), 0) << "classification tab hidden";
  EXPECT_EQ(area.readArea(true).text, u("Материалы.Все")) << "nothing selected";
  // Tab 3 holds the documents. The document class given next makes it current, and readArea(true)
  // then names that class, while readArea(false) ignores the selection and gives all documents.
  area.showTabsFor(3);
  area.SetContext(nullptr, 2);
  EXPECT_EQ(area.currentTab(), 3);
  const SearchArea docs = area.readArea(true);
  EXPECT_EQ(docs.text, u("Документы.Технические условия"));
  EXPECT_EQ(docs.documentClass, 2);
  EXPECT_EQ(area.readArea(false).text, u("Документы.Все"));
  // Another kind while the documents tab is current: the matching group tab,
  // and the area box is checked.
  EXPECT_TRUE(area.showTabsFor(2));
  EXPECT_EQ(area.currentTab(), 2);
  // Documents leave the current tab alone.
  EXPECT_FALSE(area.showTabsFor(3));
  EXPECT_EQ(area.currentTab(), 2);
  int calls = 0;
  area.callback = [&] { ++calls; };
  area.closed();
  EXPECT_EQ(calls, 1);
}

// Commands 0 to 3 go to the first, previous, next and last row. Moves stop at the ends: previous
// from 0 stays at 0, next from 4 of 5 stays at 4. With no current row (-1) next gives row 0, and
// an empty list gives -1.
TEST(SearchNavigator, RowOfEachCommand) {
  struct Case {
    int command, now, rows, row;
  };
  const Case cases[] = {
      {0, 3, 5, 0}, {1, 3, 5, 2}, {1, 0, 5, 0},  {2, 3, 5, 4},
      {2, 4, 5, 4}, {3, 1, 5, 4}, {2, -1, 5, 0}, {0, 0, 0, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NavigatedRow(c.command, c.now, c.rows), c.row) << c.command << " from " << c.now;
}

TEST_F(SearchLogicTest, SearchInFoundAndTheAreaRulesOfTheControls) {
  SearchLogic logic(catalogue::ProgramContext());
  logic.controls.restrictArea = true;
  SearchCommandStates s = logic.states();
  EXPECT_TRUE(s.areaButtonEnabled);
  EXPECT_TRUE(s.restrictAreaEnabled);
  EXPECT_FALSE(s.addButtonEnabled) << "no condition typed";
  // "Искать в найденном" before anything was found: unchecked, and the
  // area stays open.
  logic.controls.inFound = true;
  s = logic.states();
  EXPECT_FALSE(s.areaButtonEnabled) << "the area box follows the check as shown";
  EXPECT_FALSE(s.inFoundChecked);
  EXPECT_TRUE(s.restrictAreaEnabled);
  // While a condition is changed the check stays and locks the area.
  typeName(logic, toContains, "ст");
  logic.addCondition();
  logic.toggleChangeMode();
  s = logic.states();
  EXPECT_TRUE(s.inFoundChecked);
  EXPECT_FALSE(s.restrictAreaEnabled);
  EXPECT_FALSE(s.addEnabled);
  EXPECT_TRUE(s.addButtonEnabled) << "the button changes the condition";
  EXPECT_TRUE(s.changeEnabled);
  EXPECT_FALSE(s.designationEnabled) << "nothing current";
}

TEST_F(SearchLogicTest, ChoicesThatCarryARule) {
  SearchLogic logic(catalogue::ProgramContext());
  logic.chooseResultKind(srMaterials);
  logic.controls.propDef = propDef("HB");
  // Choosing to search by name leaves the definition alone; only choosing by property clears it,
  // so a definition has to be picked after that call and not before.
  logic.chooseSearchBy(ckName);
  EXPECT_EQ(logic.controls.propDef, propDef("HB")) << "kept for another kind";
  logic.chooseSearchBy(ckProperty);
  EXPECT_EQ(logic.controls.propDef, nullptr) << "a property is chosen anew";
  EXPECT_EQ(logic.propertyText(), QString());
  logic.choosePropDef(propDef("HB"));
  EXPECT_EQ(logic.propertyText(), propDef("HB")->Get_Name());

  // Without the area restriction the document class is forgotten, for the
  // documents tab only.
  logic.setContext(nullptr, 2);
  // The same call is made for both kinds to show the difference. For materials, lifting the
  // restriction keeps class 2; for documents, turning it on keeps the class and lifting it resets
  // the class to -1.
  logic.controls.searchedKind = skMaterials;
  logic.setRestrictArea(false);
  EXPECT_EQ(logic.documentClass(), 2);
  logic.controls.searchedKind = skDocuments;
  logic.setRestrictArea(true);
  EXPECT_EQ(logic.documentClass(), 2);
  logic.setRestrictArea(false);
  EXPECT_FALSE(logic.controls.restrictArea);
  EXPECT_EQ(logic.documentClass(), -1);

  logic.controls.numberText = u("1,5");
  logic.controls.sizeText = u("x");
  EXPECT_TRUE(logic.numberValid());
  EXPECT_FALSE(logic.sizeValid());
  EXPECT_FALSE(logic.sizeUnitEnabled()) << "no size chosen";
}

TEST_F(SearchLogicTest, FoundObjectsTextsAndReference) {
  SearchLogic logic(catalogue::ProgramContext());
  TMaterial* steel = material(u("Сталь 45"));
  ASSERT_NE(steel, nullptr);
  EXPECT_EQ(FoundObjectName(steel), u("Сталь 45"));
  EXPECT_EQ(FoundObjectName(nullptr), QString());
  // The description getter returns UTF-8 bytes, so they are converted before being compared with
  // the QString.
  EXPECT_EQ(FoundObjectDescription(steel), QString::fromUtf8(steel->Get_Description()));
  EXPECT_EQ(logic.referenceOf(nullptr), QString());
  EXPECT_EQ(logic.referenceOf(steel), catalogue::GetObjectReference(steel));
  EXPECT_TRUE(logic.descriptionShown());
  logic.chooseResultKind(srClassification);
  EXPECT_FALSE(logic.descriptionShown());
}

TEST(SearchContextLogicTest, RootsShowingAndANewCatalogue) {
  SearchContextLogic area;
  struct Case {
    int current;
    bool classificationVisible, classifier;
    bool processings, shapes, classification;
  };
  // The classification root needs both a visible tab 4 and an available classifier, but tab 4 need
  // not be current: the last row enables it while tab 2 is. The roots of tabs 1 and 2 follow the
  // current tab.
  const Case cases[] = {
      {0, false, true, false, false, false},
      {1, false, false, true, false, false},
      {2, true, false, false, true, false},
      {2, true, true, false, true, true},
  };
  for (const Case& c : cases) {
    area.visible[4] = c.classificationVisible;
    area.classifierAvailable = c.classifier;
    area.setCurrentTab(c.current);
    EXPECT_EQ(area.rootEnabled(1), c.processings) << c.current;
    EXPECT_EQ(area.rootEnabled(2), c.shapes) << c.current;
    EXPECT_EQ(area.rootEnabled(4), c.classification) << c.current;
  }
  area.visible[4] = false;
  area.showing(true);
  EXPECT_TRUE(area.classifierAvailable);
  EXPECT_NE(area.currentTab(), 4) << "hidden: not made current";
  area.visible[4] = true;
  area.showing(false);
  EXPECT_EQ(area.currentTab(), 4);
  area.documentNode = 2;
  // Just a non-null address, not a real business object. It may be compared and overwritten but
  // not dereferenced, so catalogueChanged has to drop the selection without looking into it.
  area.selection[0] = reinterpret_cast<bo::BusinessObject*>(&area);
  area.catalogueChanged();
  EXPECT_EQ(area.documentNode, -1);
  EXPECT_EQ(area.selection[0], nullptr);
}

TEST_F(SearchLogicTest, AContextChainRunsFromTheRootGroup) {
  TMaterial* steel = material(u("Сталь 45"));
  ASSERT_NE(steel, nullptr);
  const std::vector<bo::BusinessObject*> chain = ContextChain(steel);
  // Checked with ASSERT because back() and front() below are undefined on an empty vector.
  ASSERT_GE(chain.size(), 2u);
  EXPECT_EQ(chain.back(), steel);
  // The chain runs from the top down, and its first element having no parent proves that it
  // reaches the root.
  EXPECT_EQ(static_cast<TAbsTreeElement*>(chain.front())->Get_partOf(), nullptr);
  EXPECT_TRUE(ContextChain(nullptr).empty());
}

}  // namespace

// A new run of the program, nothing of the catalogue loaded yet: the
// search reads the database, with the area and without.
TEST_F(SearchLogicTest, AFreshSessionFindsMaterialsItNeverLoaded) {
  // The fixture's catalogue is closed before the same home folder is opened again, so no object
  // loaded earlier can answer the search. From here on, lookups and runs have to go through fresh.
  sampleCatalogue.reset();
  cattest::OpenCatalogue fresh(home);
  ASSERT_TRUE(fresh.opened());
  for (bool inGroup : {false, true}) {
    SearchLogic logic(catalogue::ProgramContext());
    logic.controls.resultKind = srMaterials;
    if (inGroup) {
      logic.controls.restrictArea = true;
      // The group is looked up in the new session, as a pointer from the closed one would no
      // longer be valid. The name is bound to varName in the expression.
      logic.setContext(fresh.find("MaterialGroup.allInstances->select(name=varName)", u("Стали")), -1);
      ASSERT_NE(logic.context(), nullptr);
    }
    typeName(logic, toContains, "40Х");
    logic.addCondition();
    logic.run(fresh.system(), {});
    EXPECT_EQ(names(logic.found()), std::set<QString>{u("40Х")}) << inGroup;
  }
}

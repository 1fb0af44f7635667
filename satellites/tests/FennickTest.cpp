/*
 * Drives the catalogue window of enterprises and groups through its real widgets and checks what
 * reaches the SQLite file. A fixture test first calls open() to seed a database and build the
 * frame over it, then selects an item, installs an answer in the view's execDialog hook and
 * dispatches a command. The answer has to be in place before the dispatch, because the dialog is
 * worked from inside it. Results are read back as table rows, text dumps of the two trees and the
 * message boxes recorded by ui. Tree building and the search step are also checked without the
 * window, on plain data.
 */
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include "SatelliteFixtures.h"
#include "platform/testkit/TempHome.h"
#include "platform/ui/MessageBox.h"
#include "satellites/fennick/FennickDialogs.h"
#include "satellites/fennick/FennickLogic.h"
#include "satellites/fennick/FennickWindow.h"
#include "satellites/fennick/PlantTables.h"
#include "satellites/shell/Commands.h"

using namespace satellites;
using namespace satellites::fennick;

namespace {

// An unreadable file yields a text naming the missing golden, so the comparison that uses it fails
// with the cause in its output.
QString golden(const QString& name) {
  QFile f(QString::fromUtf8(SATELLITES_TEST_DATA) + "/golden/" + name + ".txt");
  if (!f.open(QIODevice::ReadOnly)) return "missing golden " + name;
  return QString::fromUtf8(f.readAll());
}

// Writes the window's two trees in the layout of a golden file after its first line, so both can
// be compared as one string.
QString widgetDump(CFennickFrame& frame) {
  return "Предприятия\n" + DumpTree(frame.workspace()->plantTree()) + "Избранное\n" +
         DumpTree(frame.workspace()->favoritesTree());
}

// The catalogue most command tests start from:
//   G1 Металлургия (favourite)            G4 Металлургия (a namesake, elsewhere)
//     G2 Прокат (favourite)                 under G5 Химия
//       G3 Трубы (favourite)
//         P3 Трубный завод (favourite)
//       P2 Прокатный завод
//     P1 Завод (a namesake of P4 below)
//   P4 Завод in G5
const QStringList kCatalogue = {
    "INSERT INTO GroupPlant VALUES (1, 'Металлургия', -1, 1, 1)",
    "INSERT INTO GroupPlant VALUES (2, 'Прокат', 1, 2, 1)",
    "INSERT INTO GroupPlant VALUES (3, 'Трубы', 2, 3, 1)",
    "INSERT INTO GroupPlant VALUES (5, 'Химия', -1, 5, 0)",
    "INSERT INTO GroupPlant VALUES (4, 'Металлургия', 5, 4, 0)",
    "INSERT INTO NamePlant VALUES (1, 'Завод', 1, 0)",
    "INSERT INTO NamePlant VALUES (2, 'Прокатный завод', 2, 0)",
    "INSERT INTO NamePlant VALUES (3, 'Трубный завод', 3, 1)",
    "INSERT INTO NamePlant VALUES (4, 'Завод', 5, 1)",
    "INSERT INTO ParamPlant VALUES (1, 'Город')",
    "INSERT INTO ParamPlant VALUES (2, 'Телефон')",
    "INSERT INTO ParamPlant VALUES (5, 'Продукция')",
    "INSERT INTO ParamsPlants (ID_Plant, ID_Param, ZValue) VALUES (1, 1, 'Тула')",
    "INSERT INTO ParamsPlants (ID_Plant, ID_Param, ZValue) VALUES (1, 5, 'трубы стальные')",
    "INSERT INTO ParamsPlants (ID_Plant, ID_Param, ZValue) VALUES (2, 1, 'Липецк')",
    "INSERT INTO ParamsPlants (ID_Plant, ID_Param, ZValue) VALUES (3, 1, 'Тула')",
    "INSERT INTO ParamsPlants (ID_Plant, ID_Param, ZValue) VALUES (3, 5, 'Трубы')",
    "INSERT INTO ParamsPlants (ID_Plant, ID_Param, ZValue) VALUES (4, 1, 'Казань')",
};

// Members are destroyed in reverse order, so the frame goes first, while the database file, the
// message box service and the temporary home still exist.
class FennickFixture : public ::testing::Test {
 protected:
  testkit::TempHome home;
  uikit::AnsweringUiService ui;
  ProgramPaths paths;
  std::unique_ptr<sattest::SqliteFile> file;
  std::unique_ptr<CFennickFrame> frame;

  // The tables are created and filled before the frame is built, because the trees are already
  // populated when CreateFennick returns. The create statements must precede the rows that are
  // inserted into them.
  void open(const QStringList& rows) {
    paths = sattest::programIn(home, "Fennick");
    file = std::make_unique<sattest::SqliteFile>(paths.defaultDatabase);
    file->exec(PlantCreateStatements() + rows);
    frame = CreateFennick(paths);
    frame->show();
  }
  // A new frame starts with its editing commands disabled, so tests that dispatch them click this
  // button first.
  void editMode() { QTest::mouseClick(frame->view()->modeButton(), Qt::LeftButton); }
  CWorkspaceBar* bar() { return frame->workspace(); }
  CFennickView* view() { return frame->view(); }
  // ASSERT_TRUE leaves only this helper when the item is missing. The calling test is marked as
  // failed but carries on with the previous selection.
  void selectPlantItem(const ObjectRef& ref) {
    QTreeWidgetItem* item = FindItemByRef(bar()->plantTree(), ref);
    ASSERT_TRUE(item);
    bar()->plantTree()->setCurrentItem(item);
  }
  // A row comes back as one string with its columns joined by a bar, for example "6|-1" for
  // ID_Group 6 and PartOf -1.
  QStringList rows(const QString& sql) const { return file->rows(sql); }
  // A snapshot of the four tables for before-and-after comparisons. The ordering by key keeps it
  // independent of the order in which SQLite happens to return rows.
  QStringList allRows() const {
    return rows("SELECT * FROM GroupPlant ORDER BY ID_Group") +
           rows("SELECT * FROM NamePlant ORDER BY ID_Plant") +
           rows("SELECT * FROM ParamPlant ORDER BY ID_Param") +
           rows("SELECT * FROM ParamsPlants ORDER BY ID_Row");
  }
  // Runs the next plant dialog: name, values of known parameters, new ones.
  void answerPlantDialog(const QString& name, const QHash<QString, QString>& values,
                         const QList<std::pair<QString, QString>>& extra) {
    // The arguments are captured by copy because the hook runs later, during the dispatch, when
    // temporaries passed to answerPlantDialog no longer exist.
    view()->execDialog = [=, this](QDialog& d) {
      // A cast to a reference throws std::bad_cast if the command opens some other dialog, so a
      // wrong dialog cannot pass unnoticed.
      auto& dlg = dynamic_cast<CPlantDlg&>(d);
      // The hook shows the dialog itself. Without this the visibility check after the OK click
      // would be false even when the save was refused.
      dlg.show();
      dlg.nameEdit()->clear();
      sattest::typeText(dlg.nameEdit(), name);
      // Column 0 holds the parameter's name and column 1 its value. Parameters not listed in
      // values keep what the dialog loaded, which is how a test can change the phone and leave the
      // city alone. The table takes ownership of the new item and deletes the one it replaces.
      for (int r = 0; r < dlg.mainGrid()->rowCount(); ++r) {
        const QString param = dlg.mainGrid()->item(r, 0)->text();
        if (values.contains(param)) dlg.mainGrid()->setItem(r, 1, new QTableWidgetItem(values[param]));
      }
      // New parameters go into a separate grid as pairs of name and value, filled from row 0.
      for (int r = 0; r < extra.size(); ++r) {
        dlg.extraGrid()->setItem(r, 0, new QTableWidgetItem(extra[r].first));
        dlg.extraGrid()->setItem(r, 1, new QTableWidgetItem(extra[r].second));
      }
      QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
      if (dlg.isVisible()) {  // a failed write keeps it open; the user gives up
        // The answer is queued before reject(), since reject() asks whether to leave without
        // saving and needs a Yes to close.
        ui.answer(uikit::AnswerYes);
        dlg.reject();
      }
      return dlg.result();
    };
  }
  // The caller's selection decides the parent when root is false. With root true the group is
  // created at the top level whatever is selected.
  void answerGroupDialog(const QString& name, bool root) {
    view()->execDialog = [=](QDialog& d) {
      auto& dlg = dynamic_cast<CAddGroupDlg&>(d);
      dlg.show();
      sattest::typeText(dlg.nameEdit(), name);
      dlg.rootBox()->setChecked(root);
      QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
      return dlg.result();
    };
  }
};

}  // namespace

// Checks each set of rows twice against the same golden text: once through LoadCatalogue and
// BuildTrees alone, once through the trees of a real window. A failure in the second check only
// points at the widgets. The sets include references to groups that have no row, such as group 42
// in "orphan-enterprise" and parent 8 in "sparse-groups".
TEST(FennickTrees, FixturesGiveTheGoldenDumps) {
  struct Case {
    const char* golden;
    QStringList rows;
  } cases[] = {
      {"empty-groups",
       {"INSERT INTO NamePlant VALUES (1, 'Завод А', 5, 0)",
        "INSERT INTO NamePlant VALUES (2, 'Завод Б', 0, 0)"}},
      {"orphan-enterprise",
       {"INSERT INTO GroupPlant VALUES (1, 'Металлургия', -1, 1, 0)",
        "INSERT INTO NamePlant VALUES (1, 'Завод А', 1, 0)",
        "INSERT INTO NamePlant VALUES (2, 'Сирота', 42, 0)"}},
      {"favourite-enterprise",
       {"INSERT INTO GroupPlant VALUES (1, 'Металлургия', -1, 1, 0)",
        "INSERT INTO NamePlant VALUES (1, 'Завод А', 1, 1)"}},
      {"favourite-subgroup",
       {"INSERT INTO GroupPlant VALUES (1, 'Металлургия', -1, 1, 1)",
        "INSERT INTO GroupPlant VALUES (2, 'Прокат', 1, 2, 1)",
        "INSERT INTO NamePlant VALUES (1, 'Завод А', 2, 1)"}},
      {"sparse-groups",
       {"INSERT INTO GroupPlant VALUES (3, 'Литьё', -1, 3, 0)",
        "INSERT INTO GroupPlant VALUES (7, 'Сварка', -1, 7, 0)",
        "INSERT INTO GroupPlant VALUES (9, 'Сирота', 8, 9, 0)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    // A new home per case gives each one its own database file. The program path is the same every
    // time, so a shared home would mix the rows of different cases.
    testkit::TempHome home;
    uikit::AnsweringUiService ui;
    const ProgramPaths paths = sattest::programIn(home, "Fennick");
    sattest::SqliteFile file(paths.defaultDatabase);
    file.exec(PlantCreateStatements() + c.rows);
    DataSource source({}, paths, PlantTableSetup());
    Catalogue catalogue;
    ASSERT_TRUE(LoadCatalogue(source, catalogue));
    const QString expected = golden(c.golden);
    EXPECT_EQ(DumpTrees(catalogue, BuildTrees(catalogue)), expected);
    auto frame = CreateFennick(paths);
    // section('\n', 1) drops the golden's first line, which the widgets do not show: "a\nb\nc"
    // becomes "b\nc".
    EXPECT_EQ(widgetDump(*frame), expected.section('\n', 1));
    // Dangling group references are tolerated on loading without a message to the user.
    EXPECT_TRUE(ui.boxes().isEmpty());
  }
}

// The ids 3, 7 and 9 leave gaps, so the expected 10 rules out both filling the first gap and
// counting the rows, which would give 1 or 4.
TEST_F(FennickFixture, NewGroupsTakeTheLargestIdPlusOne) {
  open({"INSERT INTO GroupPlant VALUES (3, 'Литьё', -1, 3, 0)",
        "INSERT INTO GroupPlant VALUES (7, 'Сварка', -1, 7, 0)",
        "INSERT INTO GroupPlant VALUES (9, 'Сирота', 8, 9, 0)"});
  editMode();
  answerGroupDialog("Новая А", true);
  frame->dispatch(cmd::NewGroup);
  selectPlantItem({Kind::Group, 3});
  answerGroupDialog("Новая Б", false);
  frame->dispatch(cmd::NewGroup);
  // The second group gets 11 because the first has just taken 10. PartOf is -1 for the root and 3
  // for the child of the selected group, the fourth column repeats the new id, and SEL starts at
  // 0.
  EXPECT_EQ(rows("SELECT * FROM GroupPlant WHERE ID_Group >= 10 ORDER BY ID_Group"),
            QStringList({"10|Новая А|-1|10|0", "11|Новая Б|3|11|0"}));
  // G9 names parent 8, which does not exist, so it is absent from the tree, yet its id still
  // counted towards the largest.
  EXPECT_EQ(DumpTree(bar()->plantTree()),
            "  [G3] Литьё\n    [G11] Новая Б\n  [G7] Сварка\n  [G10] Новая А\n");
}

TEST_F(FennickFixture, ANewGroupNeedsASelectedGroupUnlessItIsARoot) {
  open(kCatalogue);
  editMode();
  selectPlantItem({Kind::Plant, 1});
  // The warning keeps the dialog open with the typed name; a tick of the
  // root box then saves it.
  bool openAfterWarning = false;
  QString kept;
  // Presses OK twice within one run of the dialog: first with an enterprise selected and no root
  // tick, then with the tick. The observations are kept in outer variables, so they can be checked
  // after the dispatch returns.
  view()->execDialog = [&](QDialog& d) {
    auto& dlg = dynamic_cast<CAddGroupDlg&>(d);
    dlg.show();
    sattest::typeText(dlg.nameEdit(), "Под заводом");
    QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
    openAfterWarning = dlg.isVisible();
    kept = dlg.nameEdit()->text();
    // Still the five seeded groups: the refused OK wrote nothing.
    EXPECT_EQ(rows("SELECT count(*) FROM GroupPlant"), QStringList({"5"}));
    // Clicks near the left edge at mid-height, where the tick mark is. The default click position
    // is the widget's centre, which in a wide check box can miss the part that reacts.
    QTest::mouseClick(dlg.rootBox(), Qt::LeftButton, {}, QPoint(5, dlg.rootBox()->height() / 2));
    QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
    return dlg.result();
  };
  frame->dispatch(cmd::NewGroup);
  EXPECT_TRUE(openAfterWarning);
  EXPECT_EQ(kept, "Под заводом");
  // Exactly one box shows that the second OK, with the root ticked, raised no further warning.
  ASSERT_EQ(ui.boxes().size(), 1);
  EXPECT_EQ(ui.boxes()[0].caption, "Внимание");
  EXPECT_TRUE(ui.boxes()[0].text.startsWith("Выберите группу предприятий"));
  EXPECT_EQ(rows("SELECT ID_Group, PartOf FROM GroupPlant WHERE NameGroup = 'Под заводом'"),
            QStringList({"6|-1"}));
  // The root tick does not look at the selection.
  answerGroupDialog("Корень", true);
  frame->dispatch(cmd::NewGroup);
  EXPECT_EQ(rows("SELECT ID_Group, PartOf FROM GroupPlant WHERE NameGroup = 'Корень'"),
            QStringList({"7|-1"}));
}

// P2 belongs to G2, so the new enterprise must land beside it with ID_Group 2. Its id is 5, one
// above the largest enterprise id 4.
TEST_F(FennickFixture, AddingWithAnEnterpriseSelectedUsesItsGroup) {
  open(kCatalogue);
  editMode();
  selectPlantItem({Kind::Plant, 2});
  answerPlantDialog("Новый завод", {{"Город", "Орёл"}}, {{"", "без имени"}, {"Сайт", "orel.example"}});
  frame->dispatch(cmd::Add);
  EXPECT_EQ(rows("SELECT * FROM NamePlant WHERE ID_Plant = 5"), QStringList({"5|Новый завод|2|0"}));
  // The extra row without a name writes nothing; the new parameter gets a fresh id.
  EXPECT_EQ(rows("SELECT * FROM ParamPlant ORDER BY ID_Param"),
            QStringList({"1|Город", "2|Телефон", "5|Продукция", "6|Сайт"}));
  // Only parameters given a value get a row. Телефон and Продукция were left blank and are absent,
  // while Сайт uses the id 6 it was just given.
  EXPECT_EQ(rows("SELECT ID_Param, ZValue FROM ParamsPlants WHERE ID_Plant = 5 ORDER BY ID_Row"),
            QStringList({"1|Орёл", "6|orel.example"}));
  // The new enterprise becomes the current item after the save, and the view's grid follows it
  // with its two values.
  QTreeWidgetItem* item = bar()->plantTree()->currentItem();
  ASSERT_TRUE(item);
  EXPECT_EQ(RefOf(item), (ObjectRef{Kind::Plant, 5}));
  EXPECT_EQ(RefOf(item->parent()), (ObjectRef{Kind::Group, 2}));
  EXPECT_EQ(view()->grid()->rowCount(), 2);
}

// P4 is a favourite in a group that is not, so its copy stands at the top level of the favourites,
// second after G1. The rename has to reach that copy as well as the main tree.
TEST_F(FennickFixture, RenamingRenamesTheFavouritesCopyUnderTheSecondTopItem) {
  open(kCatalogue);
  editMode();
  // Favourites: G1 (with G2, G3, P3 below) first, P4 second.
  ASSERT_EQ(bar()->favoritesTree()->topLevelItemCount(), 2);
  selectPlantItem({Kind::Plant, 4});
  answerPlantDialog("Завод имени Кирова", {{"Телефон", "123"}}, {});
  frame->dispatch(cmd::Change);
  EXPECT_EQ(rows("SELECT NamePlant FROM NamePlant ORDER BY ID_Plant"),
            QStringList({"Завод", "Прокатный завод", "Трубный завод", "Завод имени Кирова"}));
  // Город was not touched in the dialog and keeps its value, while Телефон gains its first row.
  EXPECT_EQ(rows("SELECT ID_Param, ZValue FROM ParamsPlants WHERE ID_Plant = 4 ORDER BY ID_Param"),
            QStringList({"1|Казань", "2|123"}));
  EXPECT_EQ(bar()->favoritesTree()->topLevelItem(1)->text(0), "Завод имени Кирова");
  // P1 had the same name as P4 before the change, so this shows that the item is found by id and
  // not by text.
  EXPECT_EQ(FindItemByRef(bar()->plantTree(), {Kind::Plant, 1})->text(0), "Завод");
}

TEST_F(FennickFixture, DeletingASubtreeTakesExactlyItsRows) {
  open(kCatalogue);
  editMode();
  selectPlantItem({Kind::Group, 2});
  int labelShown = 0;
  // The first round declines and the second accepts. Both must offer the same list, which also
  // proves that declining left the subtree intact.
  for (bool ok : {false, true}) {
    view()->execDialog = [&](QDialog& d) {
      auto& dlg = dynamic_cast<CDeleteObjectDlg&>(d);
      // The list runs depth first with subgroups ahead of a group's own enterprises: G2, then G3
      // with its P3, then P2.
      EXPECT_EQ(dlg.objects(),
                (QList<ObjectRef>{{Kind::Group, 2}, {Kind::Group, 3}, {Kind::Plant, 3}, {Kind::Plant, 2}}));
      labelShown += dlg.label()->text() == "Компоненты группы будут удалены!";
      return ok ? QDialog::Accepted : QDialog::Rejected;
    };
    frame->dispatch(cmd::Delete);
    if (!ok) {
      EXPECT_EQ(rows("SELECT count(*) FROM GroupPlant"), QStringList({"5"}));
    }
  }
  EXPECT_EQ(labelShown, 2);
  EXPECT_EQ(rows("SELECT ID_Group FROM GroupPlant ORDER BY ID_Group"), QStringList({"1", "4", "5"}));
  EXPECT_EQ(rows("SELECT ID_Plant FROM NamePlant ORDER BY ID_Plant"), QStringList({"1", "4"}));
  // The parameter values of P2 and P3 must go too, or they would stay behind without an
  // enterprise.
  EXPECT_EQ(rows("SELECT DISTINCT ID_Plant FROM ParamsPlants ORDER BY ID_Plant"), QStringList({"1", "4"}));
  // One enterprise alone: the label says one record.
  selectPlantItem({Kind::Plant, 1});
  view()->execDialog = [&](QDialog& d) {
    EXPECT_EQ(dynamic_cast<CDeleteObjectDlg&>(d).label()->text(), "Будет удалена запись!");
    return int(QDialog::Accepted);
  };
  frame->dispatch(cmd::Delete);
  EXPECT_EQ(rows("SELECT ID_Plant FROM NamePlant"), QStringList({"4"}));
  // The namesake group elsewhere stays.
  EXPECT_EQ(DumpTree(bar()->plantTree()),
            "  [G1] Металлургия\n  [G5] Химия\n    [G4] Металлургия\n    [P4] Завод\n");
}

TEST_F(FennickFixture, FavouritesInAndOutTwoLevelsDown) {
  open(kCatalogue);
  editMode();
  selectPlantItem({Kind::Group, 5});
  frame->dispatch(cmd::IncludeFavorite);
  // Including G5 also marks its subgroup G4. Both had SEL 0 in the seeded rows.
  EXPECT_EQ(rows("SELECT ID_Group, SEL FROM GroupPlant WHERE ID_Group IN (4, 5) ORDER BY ID_Group"),
            QStringList({"4|1", "5|1"}));
  // G1 is first in the favourites; excluding it clears everything below.
  QTreeWidgetItem* first = bar()->favoritesTree()->topLevelItem(0);
  ASSERT_EQ(RefOf(first), (ObjectRef{Kind::Group, 1}));
  bar()->favoritesTree()->setFocus();
  // Excluding acts on the favourites tree and its command is enabled only while that tree is the
  // active one, so the test switches to it before checking and dispatching.
  bar()->setFavoritesActive(true);
  bar()->favoritesTree()->setCurrentItem(first);
  ASSERT_TRUE(frame->command(cmd::ExcludeFavorite)->isEnabled());
  frame->dispatch(cmd::ExcludeFavorite);
  EXPECT_EQ(rows("SELECT ID_Group FROM GroupPlant WHERE SEL = 1 ORDER BY ID_Group"), QStringList({"4", "5"}));
  // P3 hangs below G1 through G2 and G3, so its cleared mark shows that the exclusion goes all the
  // way down. P4 lies under G5 and keeps its own.
  EXPECT_EQ(rows("SELECT ID_Plant FROM NamePlant WHERE SEL = 1"), QStringList({"4"}));
  // P4 is now listed under G5 instead of at the top level, because its group has become a
  // favourite as well.
  EXPECT_EQ(DumpTree(bar()->favoritesTree()), "  [G5] Химия\n    [G4] Металлургия\n    [P4] Завод\n");
}

TEST_F(FennickFixture, AFailedWriteLeavesTablesAndTreesWithOneMessage) {
  open(kCatalogue);
  // ABORT undoes only the statement that failed, not the earlier ones of the same transaction. The
  // tables stay equal to the snapshot only if the command rolls back its change of the
  // enterprise's name or its new enterprise row too.
  file->exec(
      {"CREATE TRIGGER refuse_value BEFORE INSERT ON ParamsPlants WHEN NEW.ZValue = 'сбой' "
       "BEGIN SELECT RAISE(ABORT, 'value refused'); END"});
  editMode();
  const QStringList before = allRows();
  const QString treesBefore = widgetDump(*frame);
  selectPlantItem({Kind::Plant, 1});
  answerPlantDialog("Переименованный", {{"Город", "сбой"}}, {});
  frame->dispatch(cmd::Change);
  selectPlantItem({Kind::Group, 1});
  answerPlantDialog("Новый", {{"Телефон", "сбой"}}, {});
  frame->dispatch(cmd::Add);
  EXPECT_EQ(allRows(), before);
  EXPECT_EQ(widgetDump(*frame), treesBefore);
  QStringList failures;
  // Giving up on the dialog adds a question about leaving without saving, so the boxes are
  // filtered by the trigger's own text before counting.
  for (const auto& box : ui.boxes())
    if (box.text.contains("value refused")) failures << box.text;
  EXPECT_EQ(failures.size(), 2);  // one per command
  EXPECT_TRUE(frame->controlStatusBar()->statusText().startsWith("Изменения не сохранены:"));
  // The next save that goes through takes the failure off the status line.
  answerGroupDialog("Энергетика", true);
  frame->dispatch(cmd::NewGroup);
  EXPECT_EQ(rows("SELECT count(*) FROM GroupPlant WHERE NameGroup = 'Энергетика'"), QStringList({"1"}));
  EXPECT_EQ(frame->controlStatusBar()->statusText(), "");
}

// The parameters' table is away while the command reads and back before OK:
// a dialog opened on the failed read would save its empty grid over every
// value of the enterprise.
TEST_F(FennickFixture, AFailedReadOpensNoDialogLosesNoValueAndIsSaidOnce) {
  open(kCatalogue);
  editMode();
  selectPlantItem({Kind::Plant, 1});
  // Makes sure the enterprise has values to lose, otherwise the comparison at the end would prove
  // little.
  ASSERT_EQ(view()->grid()->rowCount(), 2);
  const QStringList before = allRows();
  bool away = false;
  // Called from the dialog hook and again after the dispatch. The flag makes the second call do
  // nothing, since renaming a table that is already back would fail.
  auto comeBack = [&] {
    if (away) file->exec({"ALTER TABLE ParamPlant_away RENAME TO ParamPlant"});
    away = false;
  };
  int opened = 0;
  answerPlantDialog("Завод", {}, {});
  // The prepared answer is copied out before the hook is replaced. Calling it through execDialog
  // from inside the wrapper would call the wrapper again without end.
  const auto answer = view()->execDialog;
  view()->execDialog = [&](QDialog& d) {
    ++opened;
    comeBack();
    return answer(d);
  };
  // Two failing reads in a row, to show that the same failure is not announced a second time.
  for (int round = 0; round < 2; ++round) {
    file->exec({"ALTER TABLE ParamPlant RENAME TO ParamPlant_away"});
    away = true;
    frame->dispatch(cmd::Change);
    comeBack();
  }
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(allRows(), before);
  sattest::expectReadFailureSaid(ui, *frame, "ParamPlant");
}

TEST_F(FennickFixture, CommandStatesFollowModeAndActiveTree) {
  open(kCatalogue);
  for (int id : {cmd::Add, cmd::Delete, cmd::NewGroup, cmd::Change})
    EXPECT_FALSE(frame->command(id)->isEnabled()) << id;
  editMode();
  for (int id : {cmd::Add, cmd::Delete, cmd::NewGroup, cmd::Change, cmd::IncludeFavorite, cmd::Search})
    EXPECT_TRUE(frame->command(id)->isEnabled()) << id;
  // The enterprises tree is active at first, and there is nothing to exclude from there even in
  // edit mode.
  EXPECT_FALSE(frame->command(cmd::ExcludeFavorite)->isEnabled());
  bar()->setFavoritesActive(true);
  for (int id : {cmd::Add, cmd::Delete, cmd::NewGroup, cmd::Change, cmd::IncludeFavorite})
    EXPECT_FALSE(frame->command(id)->isEnabled()) << id;
  EXPECT_TRUE(frame->command(cmd::ExcludeFavorite)->isEnabled());
  auto menu = bar()->makeContextMenu();
  EXPECT_EQ(menu->objectName(), "menu162");
  bar()->setFavoritesActive(false);
  menu = bar()->makeContextMenu();
  EXPECT_EQ(menu->objectName(), "menu161");
  QStringList texts;
  // Separators are actions too, but they carry no text and would add empty entries to the list.
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) texts << a->text();
  EXPECT_EQ(texts, QStringList({"&Поиск", "&Включить в избранное", "&Новая группа предприятий",
                                "&Добавить данные", "&Удалить"}));
}

// The focus leaving a dying tree or grid must not update the commands of a
// frame already half destroyed.
TEST_F(FennickFixture, DestroyedWhileATreeOrTheGridHoldsTheFocus) {
  // Functions are stored rather than widget pointers, because each round destroys its frame and
  // the next must look the widget up in a new one.
  const std::pair<const char*, QWidget* (*)(CFennickFrame&)> cases[] = {
      {"the enterprises", [](CFennickFrame& f) -> QWidget* { return f.workspace()->plantTree(); }},
      {"the favourites", [](CFennickFrame& f) -> QWidget* { return f.workspace()->favoritesTree(); }},
      {"the grid", [](CFennickFrame& f) -> QWidget* { return f.view()->grid(); }},
  };
  open(kCatalogue);
  for (const auto& [name, widget] : cases) {
    SCOPED_TRACE(name);
    // The first round uses the frame made by open(). Later rounds find the pointer empty after
    // reset() and build another over the same database.
    if (!frame) {
      frame = CreateFennick(paths);
      frame->show();
    }
    editMode();
    frame->activateWindow();
    // A widget holds the application's focus only while its window is active, so the focus check
    // below depends on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    QWidget* focused = widget(*frame);
    // The favourites tree sits on a page that has to be brought to the front first, as a hidden
    // widget cannot take the focus.
    if (focused == bar()->favoritesTree()) bar()->setCurrentWidget(focused);
    focused->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), focused);
    // The step under test: the frame is destroyed while its child holds the focus, so the focus
    // change arrives during destruction.
    frame.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
  }
}

// The grid lists only parameters that have a value, so P1 shows Город and Продукция but no
// Телефон. An edit is put back at once, and selecting a group empties the grid.
TEST_F(FennickFixture, TheParameterGridShowsValuesAndKeepsNoEdit) {
  open(kCatalogue);
  selectPlantItem({Kind::Plant, 1});
  QTableWidget* grid = view()->grid();
  ASSERT_EQ(grid->rowCount(), 2);
  EXPECT_EQ(grid->item(0, 0)->text(), "Город");
  EXPECT_EQ(grid->item(1, 1)->text(), "трубы стальные");
  grid->item(0, 1)->setText("Москва");
  EXPECT_EQ(grid->item(0, 1)->text(), "Тула");
  selectPlantItem({Kind::Group, 1});
  EXPECT_EQ(grid->rowCount(), 0);
}

TEST(FennickLogic, SearchCases) {
  const QList<PlantRow> plants = {
      {1, "Завод", 1, 0}, {2, "Прокатный завод", 2, 0}, {3, "Трубный завод", 3, 1}, {4, "Завод", 5, 1}};
  // The fields are enterprise id, parameter id and text.
  const QList<ValueRow> values = {{1, 1, "Тула"}, {1, 5, "трубы стальные"}, {2, 1, "Липецк"},
                                  {3, 1, "Тула"}, {3, 5, "Трубы"},          {4, 1, "Казань"}};
  struct Case {
    const char* name;
    // Parameter -1 stands for the enterprise's name. All criteria must hold together, and each
    // matches a part of the text regardless of case: "ТРУБЫ" finds "трубы стальные".
    QList<Criterion> criteria;
    // The expected outcome and id of each press of the search. Finished means that the pass had
    // hits and has run out, and the next press starts over. NotFound means that the pass had none,
    // as with no criteria at all.
    QList<std::pair<SearchOutcome, qint64>> presses;
  } cases[] = {
      {"no text", {}, {{SearchOutcome::NotFound, 0}, {SearchOutcome::NotFound, 0}}},
      {"capital Cyrillic name",
       {{-1, "ПРОКАТНЫЙ"}},
       {{SearchOutcome::Hit, 2}, {SearchOutcome::Finished, 0}, {SearchOutcome::Hit, 2}}},
      {"two parameters both hold",
       {{1, "тула"}, {5, "ТРУБЫ"}},
       {{SearchOutcome::Hit, 1},
        {SearchOutcome::Hit, 3},
        {SearchOutcome::Finished, 0},
        {SearchOutcome::Hit, 1}}},
      {"name and parameter",
       {{-1, "завод"}, {1, "казань"}},
       {{SearchOutcome::Hit, 4}, {SearchOutcome::Finished, 0}}},
      {"nothing matches", {{1, "Москва"}}, {{SearchOutcome::NotFound, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One state lives through all presses of a case, since it carries the position from which the
    // next search continues.
    SearchState state;
    for (const auto& [outcome, id] : c.presses) {
      const SearchResult r = FindNextPlant(plants, values, c.criteria, state);
      EXPECT_EQ(r.outcome, outcome);
      EXPECT_EQ(r.plantId, id);
    }
  }
}

TEST_F(FennickFixture, SearchDialogSelectsHitsSaysTheEndAndRestartsOnAClick) {
  open(kCatalogue);
  CSearchPlantDlg dlg(frame->dataSource(), bar(), frame.get());
  ASSERT_TRUE(dlg.ready());
  dlg.show();
  // One row for the name and three for the parameters of the catalogue.
  ASSERT_EQ(dlg.grid()->rowCount(), 4);
  EXPECT_EQ(dlg.grid()->item(0, 0)->text(), "Наименование");
  QTest::mouseClick(dlg.findButton(), Qt::LeftButton);
  ASSERT_EQ(ui.boxes().size(), 1);
  EXPECT_EQ(ui.boxes()[0].caption, "Поиск");
  EXPECT_EQ(ui.boxes()[0].text, "Не найдено предприятий, соответствующих заданным критериям");
  // Row 0 is the name and row 1 is Город. "ЗАВОД" fits all four enterprises, but "Тула" only P1
  // and P3, so those are the two hits that follow.
  dlg.grid()->setItem(0, 1, new QTableWidgetItem("ЗАВОД"));
  dlg.grid()->setItem(1, 1, new QTableWidgetItem("Тула"));
  QTest::mouseClick(dlg.findButton(), Qt::LeftButton);
  EXPECT_EQ(RefOf(bar()->plantTree()->currentItem()), (ObjectRef{Kind::Plant, 1}));
  EXPECT_EQ(view()->grid()->rowCount(), 2);
  QTest::mouseClick(dlg.findButton(), Qt::LeftButton);
  // The favourites copy of P3 lies under the first favourites item's subtree.
  EXPECT_EQ(RefOf(bar()->plantTree()->currentItem()), (ObjectRef{Kind::Plant, 3}));
  EXPECT_EQ(RefOf(bar()->favoritesTree()->currentItem()), (ObjectRef{Kind::Plant, 3}));
  QTest::mouseClick(dlg.findButton(), Qt::LeftButton);
  EXPECT_EQ(ui.boxes().last().text, "Поиск предприятий закончен");
  QTest::mouseClick(dlg.findButton(), Qt::LeftButton);
  EXPECT_EQ(RefOf(bar()->plantTree()->currentItem()), (ObjectRef{Kind::Plant, 1}));
  QTest::mouseClick(dlg.findButton(), Qt::LeftButton);
  // P3 is the third enterprise, so the search would go on from 4. The click on the grid below puts
  // it back to 1.
  EXPECT_EQ(dlg.state().next, 4);
  const QRect cell = dlg.grid()->visualItemRect(dlg.grid()->item(0, 0));
  // Item rectangles are in viewport coordinates and the viewport receives the mouse events, so the
  // click goes there and not to the grid itself.
  QTest::mouseClick(dlg.grid()->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(dlg.state().next, 1);
}

TEST_F(FennickFixture, SearchWithoutParameterTableIsRefused) {
  open(kCatalogue);
  // The table is dropped after the frame has loaded, so the failure belongs to the dialog's own
  // read.
  file->exec({"DROP TABLE ParamPlant"});
  CSearchPlantDlg dlg(frame->dataSource(), bar(), frame.get());
  EXPECT_FALSE(dlg.ready());
  ASSERT_EQ(ui.boxes().size(), 1);
  EXPECT_EQ(ui.boxes()[0].caption, "Внимание");
  EXPECT_EQ(ui.boxes()[0].text, "Режим поиска недоступен");
  EXPECT_EQ(ui.boxes()[0].icon, QMessageBox::Critical);
}

// A separate process sees only committed data, so this proves that the commands finished their
// writes while the frame is still open. It needs the sqlite3 program on the search path. The new
// group is G6, one above the largest seeded id.
TEST_F(FennickFixture, Sqlite3ReadsBackWhatTheCommandsWrote) {
  open(kCatalogue);
  editMode();
  answerGroupDialog("Энергетика", true);
  frame->dispatch(cmd::NewGroup);
  selectPlantItem({Kind::Group, 6});
  answerPlantDialog("ГЭС", {{"Город", "Братск"}}, {});
  frame->dispatch(cmd::Add);
  QProcess sqlite;
  sqlite.start(
      "sqlite3",
      {paths.defaultDatabase,
       "SELECT g.NameGroup, p.NamePlant, v.ZValue FROM GroupPlant g JOIN NamePlant p ON "
       "p.ID_Group = g.ID_Group JOIN ParamsPlants v ON v.ID_Plant = p.ID_Plant WHERE g.ID_Group = 6"});
  // False if the program cannot be started as well as if it takes longer than ten seconds.
  ASSERT_TRUE(sqlite.waitForFinished(10000));
  EXPECT_EQ(QString::fromUtf8(sqlite.readAllStandardOutput()).trimmed(), "Энергетика|ГЭС|Братск");
}

TEST_F(FennickFixture, DialogsAskBeforeLeavingAndTheFontReachesTreesAndGrid) {
  open(kCatalogue);
  // The dialogs have the frame as parent but are owned here. They are destroyed at the end of the
  // test, before the fixture's frame, and a child removes itself from its parent, so nothing is
  // deleted twice.
  std::unique_ptr<QDialog> dialogs[] = {
      std::make_unique<CAddGroupDlg>(frame.get()),
      std::make_unique<CPlantDlg>(154, QString(), QList<std::pair<ParamRow, QString>>{}, frame.get()),
      std::make_unique<CPlantDlg>(155, "Завод", QList<std::pair<ParamRow, QString>>{}, frame.get())};
  for (auto& dlg : dialogs) {
    SCOPED_TRACE(dlg->objectName().toStdString());
    dlg->show();
    // Clears the boxes of the previous dialog, so that the count of one applies to this dialog
    // alone.
    ui.clear();
    ui.answer(uikit::AnswerNo);
    dlg->reject();
    EXPECT_TRUE(dlg->isVisible());
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_EQ(ui.boxes()[0].caption, "Внимание");
    EXPECT_EQ(ui.boxes()[0].text, "Выйти без сохранения?");
    ui.answer(uikit::AnswerYes);
    dlg->reject();
    EXPECT_FALSE(dlg->isVisible());
  }
  // The hook takes the place of the font picker. One choice must reach both trees and the
  // parameter grid.
  view()->chooseFont = [](const QFont&, QWidget*) -> std::optional<QFont> { return QFont("Monospace", 15); };
  frame->dispatch(cmd::Font);
  EXPECT_EQ(bar()->plantTree()->font().pointSize(), 15);
  EXPECT_EQ(bar()->favoritesTree()->font().pointSize(), 15);
  EXPECT_EQ(view()->grid()->font().pointSize(), 15);
}

/*
 * Drives the program's window against a real SQLite file, clicking and typing as a user would, and
 * checks the table from outside with SQL. The fixture fills the file, opens the frame and switches
 * it to edit mode. A test then scripts the next dialog through the view's execDialog, queues
 * answers for the message boxes and dispatches a command; an answer has to be queued before the
 * step that asks for it. The tests outside the fixture check the search and coefficient rules
 * alone, and a table with its columns in another order.
 */
#include <gtest/gtest.h>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <thread>

#include "SatelliteFixtures.h"
#include "platform/testkit/TempHome.h"
#include "platform/ui/MessageBox.h"
#include "satellites/dorvale/DorvaleDialogs.h"
#include "satellites/dorvale/DorvaleLogic.h"
#include "satellites/dorvale/DorvaleWindow.h"
#include "satellites/dorvale/FricTable.h"
#include "satellites/shell/Commands.h"

using namespace satellites;
using namespace satellites::dorvale;

namespace {

// The friction table of the fixtures: two sections, one with twin rows.
const QStringList kFixture = {
    "INSERT INTO fric VALUES (1, 'Сталь 45', 'Сталь', '0,15', 'Металлы')",
    "INSERT INTO fric VALUES (2, 'Медь', 'Сталь', '0,2', 'Металлы')",
    "INSERT INTO fric VALUES (3, 'Резина', 'Бетон', '0,8', 'Прочие')",
    "INSERT INTO fric VALUES (4, 'Резина', 'Бетон', '0,8', 'Прочие')",
    "INSERT INTO fric VALUES (7, 'сталь 20', 'Лёд', '0,02', 'Металлы')",
};

class DorvaleFixture : public ::testing::Test {
 protected:
  // Members go in reverse order, so the frame closes before the helper connection, the message box
  // service and the temporary folder it works with. Keep the frame last.
  testkit::TempHome home;
  uikit::AnsweringUiService ui;
  ProgramPaths paths;
  std::unique_ptr<sattest::SqliteFile> file;
  std::unique_ptr<CDorvaleFrame> frame;

  void SetUp() override {
    paths = sattest::programIn(home, "Dorvale");
    file = std::make_unique<sattest::SqliteFile>(paths.defaultDatabase);
    // The rows must be in the file before CreateDorvale, which loads the section tree from it.
    file->exec(FricCreateStatements() + kFixture);
    frame = CreateDorvale(paths);
    frame->show();
    QTest::mouseClick(frame->view()->modeButton(), Qt::LeftButton);  // edit mode
  }
  CDorvaleView* view() { return frame->view(); }
  // A name without a match selects nothing and reports nothing here; the test notices only in its
  // later checks.
  void select(const QString& section) {
    for (auto* item : frame->sectionBar()->tree()->findItems(section, Qt::MatchExactly))
      item->setSelected(true);
  }
  QStringList table() const { return file->rows("SELECT * FROM fric ORDER BY id"); }
  // Clicks the middle of the cell in the viewport, so the grid's own mouse handling runs as it
  // would for a user. The row needs an item in column 0 to have a rectangle.
  void clickRow(int row) {
    QTableWidget* grid = view()->grid();
    const QRect cell = grid->visualItemRect(grid->item(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
  }
  // Runs the next section dialog: types the name, puts rows at grid rows, OK.
  void answerSectionDialog(const QString& name, const QList<std::pair<int, FricRow>>& rows, bool clickGrid) {
    // Captures by copy because it runs later, inside dispatch, when the caller's arguments are
    // gone. The cast to a reference throws if another kind of dialog comes.
    view()->execDialog = [=](QDialog& d) {
      auto& dlg = dynamic_cast<CSectionGridDlg&>(d);
      // Shown without exec, so no modal loop waits for a user; the clicks are handled at once, and
      // result() then holds what OK left.
      dlg.show();
      if (!name.isEmpty()) sattest::typeText(dlg.nameEdit(), name);
      for (const auto& [row, data] : rows) PutFricRow(dlg.grid(), row, data);
      if (clickGrid) QTest::mouseClick(dlg.grid()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
      QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
      return dlg.result();
    };
  }
};

}  // namespace

TEST_F(DorvaleFixture, SectionsAndRowsLoad) {
  EXPECT_EQ(frame->sectionBar()->sectionNames(), QStringList({"Металлы", "Прочие"}));
  select("Металлы");
  EXPECT_EQ(view()->currentSection(), "Металлы");
  EXPECT_EQ(frame->captionBar()->text(), "Металлы");
  // Ids 1, 2 and 7 belong to this section, so the last grid row is id 7.
  ASSERT_EQ(view()->grid()->rowCount(), 3);
  EXPECT_EQ(view()->grid()->item(2, 0)->text(), "сталь 20");
  for (int id : {cmd::Search, cmd::Change, cmd::Delete}) EXPECT_TRUE(frame->command(id)->isEnabled());
}

TEST_F(DorvaleFixture, AddingSavesRowsWithMaterialAndCoefficientOnly) {
  ui.answer(uikit::AnswerYes);  // "Сохранить изменения?"
  answerSectionDialog("Пластмассы",
                      {{0, {0, "Капрон", "Сталь", "0,3"}},
                       {1, {0, "Фторопласт", "", "0,04"}},
                       {2, {0, "Полиэтилен", "Сталь", ""}},
                       {3, {0, "", "Сталь", "0,5"}}},
                      false);
  frame->dispatch(cmd::Add);
  ASSERT_EQ(ui.boxes().size(), 1);
  EXPECT_EQ(ui.boxes()[0].caption, "Внимание");
  EXPECT_EQ(ui.boxes()[0].text, "Сохранить изменения?");
  // The third row lacks a coefficient and the fourth a material, so both are dropped, while a
  // missing surface is allowed. The largest id was 7, so the two rows kept get 8 and 9.
  EXPECT_EQ(file->rows("SELECT * FROM fric WHERE razdel = 'Пластмассы' ORDER BY id"),
            QStringList({"8|Капрон|Сталь|0,3|Пластмассы", "9|Фторопласт||0,04|Пластмассы"}));
  // The new section comes last although it would sort before "Прочие": the tree is not in
  // alphabetical order.
  EXPECT_EQ(frame->sectionBar()->sectionNames(), QStringList({"Металлы", "Прочие", "Пластмассы"}));
}

TEST_F(DorvaleFixture, AddingUnderAnExistingNameAppends) {
  ui.answer(uikit::AnswerYes);
  answerSectionDialog("Прочие", {{0, {0, "Кожа", "Дерево", "0,4"}}}, false);
  frame->dispatch(cmd::Add);
  // An existing name is no error: the row joins the section as id 8, and the tree gets no second
  // item.
  EXPECT_EQ(file->rows("SELECT id FROM fric WHERE razdel = 'Прочие' ORDER BY id"),
            QStringList({"3", "4", "8"}));
  EXPECT_EQ(frame->sectionBar()->sectionNames(), QStringList({"Металлы", "Прочие"}));
}

TEST_F(DorvaleFixture, ChangingKeepsIdsAndNumbersNewRowsAfterTheLargest) {
  select("Металлы");
  ui.answer(uikit::AnswerYes);
  // Grid row 1 holds id 2 and is written back under that id. Grid row 3 is the first free one
  // after the three loaded rows, and id 0 marks its row as new.
  answerSectionDialog({}, {{1, {2, "Медь М1", "Сталь", "0,21"}}, {3, {0, "Латунь", "Сталь", "0,19"}}}, true);
  frame->dispatch(cmd::Change);
  EXPECT_EQ(file->rows("SELECT * FROM fric WHERE razdel = 'Металлы' ORDER BY id"),
            QStringList({"1|Сталь 45|Сталь|0,15|Металлы", "2|Медь М1|Сталь|0,21|Металлы",
                         "7|сталь 20|Лёд|0,02|Металлы", "8|Латунь|Сталь|0,19|Металлы"}));
  EXPECT_EQ(view()->grid()->rowCount(), 4);
}

TEST_F(DorvaleFixture, TheClickedRowOfTwoTwinsIsTheOneDeleted) {
  select("Прочие");
  // Rows 3 and 4 hold the same text in every field, so only the id behind the clicked grid row
  // tells them apart: grid row 1 is id 4, and id 3 must remain.
  clickRow(1);
  ASSERT_TRUE(view()->clicked());
  ui.answer(uikit::AnswerYes);
  frame->dispatch(cmd::Delete);
  ASSERT_EQ(ui.boxes().size(), 1);
  EXPECT_EQ(ui.boxes()[0].caption, "Удаление записи!");
  EXPECT_EQ(ui.boxes()[0].text, "Удалить?");
  EXPECT_EQ(file->rows("SELECT id FROM fric WHERE razdel = 'Прочие'"), QStringList({"3"}));
  // The last row gone, the section goes with it and the commands go off.
  clickRow(0);
  ui.answer(uikit::AnswerYes);
  frame->dispatch(cmd::Delete);
  EXPECT_EQ(frame->sectionBar()->sectionNames(), QStringList({"Металлы"}));
  EXPECT_EQ(view()->grid()->rowCount(), 0);
  for (int id : {cmd::Search, cmd::Change, cmd::Delete}) EXPECT_FALSE(frame->command(id)->isEnabled());
  // The view still keeps the name of the section, though neither the tree nor the grid shows it
  // any more.
  EXPECT_EQ(view()->currentSection(), "Прочие");
}

TEST_F(DorvaleFixture, DeletingWithoutAClickAsksWithTheSectionDialog) {
  select("Прочие");
  // The refusal goes first: it must leave both rows, which the second pass then deletes.
  for (bool ok : {false, true}) {
    view()->execDialog = [&](QDialog& d) {
      auto& dlg = dynamic_cast<CDeleteSectionDlg&>(d);
      EXPECT_EQ(dlg.objectName(), "dlg156");
      EXPECT_EQ(dlg.grid()->rowCount(), 2);
      EXPECT_EQ(dlg.findChild<QLineEdit*>("ctl1044")->text(), "Прочие");
      return ok ? QDialog::Accepted : QDialog::Rejected;
    };
    frame->dispatch(cmd::Delete);
    EXPECT_EQ(file->rows("SELECT count(*) FROM fric WHERE razdel = 'Прочие'"), QStringList({ok ? "0" : "2"}));
  }
  EXPECT_EQ(frame->sectionBar()->sectionNames(), QStringList({"Металлы"}));
}

TEST_F(DorvaleFixture, AFailedRewriteLeavesTheSectionWholeAndIsSaidOnce) {
  // One trigger counts the inserts that went in, the other raises an error once two are counted.
  // The save thus breaks when part of it is already written, and only undoing the whole of it
  // gives back the old table.
  file->exec({"CREATE TABLE inserts (n INTEGER)", "INSERT INTO inserts VALUES (0)",
              "CREATE TRIGGER count_inserts AFTER INSERT ON fric BEGIN UPDATE inserts SET n = n + 1; END",
              "CREATE TRIGGER refuse_third BEFORE INSERT ON fric WHEN (SELECT n FROM inserts) >= 2 "
              "BEGIN SELECT RAISE(ABORT, 'third insert refused'); END"});
  const QStringList before = table();
  select("Металлы");
  ui.answer(uikit::AnswerYes);
  // A change and three new rows: the third insert fails after the rest was written.
  answerSectionDialog({},
                      {{0, {1, "Сталь 45", "Сталь", "0,5"}},
                       {3, {0, "Латунь", "Сталь", "0,19"}},
                       {4, {0, "Бронза", "Сталь", "0,17"}},
                       {5, {0, "Олово", "Сталь", "0,3"}}},
                      true);
  frame->dispatch(cmd::Change);
  EXPECT_EQ(table(), before);
  // The save question and one failure message; a second report of the same failure would make
  // three.
  ASSERT_EQ(ui.boxes().size(), 2);
  EXPECT_TRUE(ui.boxes()[1].text.contains("third insert refused"));
  EXPECT_EQ(view()->grid()->rowCount(), 3);
}

TEST_F(DorvaleFixture, ALargeSectionLosesNoRowWhenChanged) {
  // One transaction around the inserts spares a commit for each of the 1200 rows.
  QStringList inserts = {"BEGIN"};
  for (int i = 0; i < 1200; ++i)
    inserts << QString("INSERT INTO fric VALUES (%1, 'М%2', 'П', '0,%2', 'Большой')").arg(100 + i).arg(i);
  file->exec(inserts << "COMMIT");
  // The rows were written without the frame's knowledge, so the tree is emptied and loaded again;
  // otherwise there would be no item to select.
  frame->sectionBar()->tree()->DeleteAllItems();
  frame->sectionBar()->LoadSections();
  select("Большой");
  ASSERT_EQ(view()->grid()->rowCount(), 1200);
  int gridRows = 0;
  view()->execDialog = [&](QDialog& d) {
    auto& dlg = dynamic_cast<CSectionGridDlg&>(d);
    gridRows = dlg.grid()->rowCount();
    // The loaded rows fill grid rows 0 to 1199, so 1200 is the first free one. The grid must reach
    // beyond them, which the check on gridRows confirms.
    PutFricRow(dlg.grid(), 1200, {0, "Новый", "П", "0,5"});
    dlg.show();
    QTest::mouseClick(dlg.grid()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
    return dlg.result();
  };
  ui.answer(uikit::AnswerYes);
  frame->dispatch(cmd::Change);
  EXPECT_GT(gridRows, 1200);
  // The loaded ids run from 100 to 1299, so the added row gets 1300 and the count becomes 1201.
  EXPECT_EQ(file->rows("SELECT count(*), min(id), max(id) FROM fric WHERE razdel = 'Большой'"),
            QStringList({"1201|100|1300"}));
}

TEST_F(DorvaleFixture, SectionDialogsAskBeforeLeavingChanges) {
  CSectionGridDlg dlg(155, {}, {}, frame.get());
  dlg.show();
  EXPECT_FALSE(dlg.okButton()->isEnabled());
  sattest::typeText(dlg.nameEdit(), "Новый");
  EXPECT_TRUE(dlg.okButton()->isEnabled());
  // Three attempts to close: No to leaving and No to saving both keep the dialog open, and only
  // Yes to leaving closes it, as rejected. Each answer is queued just before the call that asks.
  ui.answer(uikit::AnswerNo);
  dlg.reject();
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(ui.boxes().last().text, "Выйти без сохранения?");
  ui.answer(uikit::AnswerNo);
  dlg.accept();  // "Сохранить изменения?" No keeps it open
  EXPECT_TRUE(dlg.isVisible());
  ui.answer(uikit::AnswerYes);
  dlg.reject();
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  EXPECT_EQ(table().size(), kFixture.size());
}

TEST_F(DorvaleFixture, SearchWalksTheMaterialsIgnoringCyrillicCase) {
  file->exec({"INSERT INTO fric VALUES (8, 'Медь', 'сталь', '0,3', 'Металлы')"});
  select("Металлы");
  CSearchDlg dlg(view()->grid(), frame.get());
  dlg.show();
  EXPECT_FALSE(dlg.findButton()->isEnabled());
  sattest::typeText(dlg.textEdit(), "СТАЛЬ");
  ASSERT_TRUE(dlg.findButton()->isEnabled());
  QList<int> selected;
  for (int press = 0; press < 4; ++press) {
    QTest::mouseClick(dlg.findButton(), Qt::LeftButton);
    const auto rows = view()->grid()->selectionModel()->selectedRows();
    // -1 stands for no selected row or several, so a lost selection cannot pass for row 0.
    selected << (rows.size() == 1 ? rows[0].row() : -1);
  }
  // Rows 0 and 2 hold the word in the material; row 3 only in the surface.
  EXPECT_EQ(selected, QList<int>({0, 2, 2, 2}));
  // A hit moves the start to the row after it, here from 2 to 3. The two further presses find
  // nothing, keep the selection, and neither wrap round to row 0 nor show a message.
  EXPECT_EQ(dlg.startRow(), 3);
  EXPECT_TRUE(ui.boxes().isEmpty());
}

TEST(DorvaleLogic, FindNextMaterialTable) {
  const QStringList materials = {"Сталь 45", "Медь", "СТАЛЬ 20", ""};
  // The start row itself is searched, and -1 means nothing from there on: "сталь" from 1 passes
  // over row 0 and finds 2, while "45" from 1 misses the only match, in row 0.
  struct Case {
    QString text;
    int start, expected;
  } cases[] = {{"сталь", 0, 0}, {"сталь", 1, 2}, {"сталь", 3, -1},
               {"МЕДЬ", 0, 1},  {"45", 1, -1},   {"x", 0, -1}};
  for (const auto& c : cases) EXPECT_EQ(FindNextMaterial(materials, c.text, c.start), c.expected) << c.start;
}

TEST_F(DorvaleFixture, FontGoesToTheTreeAndTheGrid) {
  QFont chosen("Monospace", 17);
  // Answers in place of the font dialog, which would wait for a user.
  view()->chooseFont = [&](const QFont&, QWidget*) -> std::optional<QFont> { return chosen; };
  frame->dispatch(cmd::Font);
  EXPECT_EQ(view()->grid()->font().pointSize(), 17);
  EXPECT_EQ(frame->sectionBar()->tree()->font().pointSize(), 17);
}

TEST_F(DorvaleFixture, TwoCopiesOnOneFileSeeEachOthersRowsAndWait) {
  // Opened before the new row is written, so its tree does not show the section until it is loaded
  // again below.
  auto second = CreateDorvale(paths);
  ui.answer(uikit::AnswerYes);
  answerSectionDialog("Дерево", {{0, {0, "Дуб", "Сталь", "0,5"}}}, false);
  frame->dispatch(cmd::Add);
  // A third program holds the file for writing a moment; the second waits.
  enum Holder { Starting, Failed, Holding, Releasing, Released };
  // Written by the holder thread and read by the test. The values follow the order of events,
  // which lets a later check ask for "at least Releasing".
  std::atomic<int> holderState{Starting};
  std::thread holder([&] {
    {
      // A Qt database connection belongs to the thread that made it, so it is opened here. The
      // inner block ends the handle before removeDatabase, which must not find the connection in
      // use.
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "holder");
      db.setDatabaseName(paths.defaultDatabase);
      // BEGIN IMMEDIATE takes the write lock at once; a plain BEGIN would take none until the
      // first write.
      if (!db.open() || !QSqlQuery(db).exec("BEGIN IMMEDIATE")) {
        holderState = Failed;
      } else {
        holderState = Holding;
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        // Set before the COMMIT, since the waiting writer may get through the moment the lock
        // goes, before this thread can report Released.
        holderState = Releasing;
        if (QSqlQuery(db).exec("COMMIT")) holderState = Released;
      }
      db.close();
    }
    QSqlDatabase::removeDatabase("holder");
  });
  while (holderState == Starting) std::this_thread::yield();
  // The assertion below returns from the test, and destroying a thread that was not joined would
  // end the whole process.
  if (holderState == Failed) holder.join();
  ASSERT_EQ(holderState, Holding) << "the file is locked for writing before the second copy writes";
  // Has to wait out the 400 milliseconds of the lock instead of failing.
  EXPECT_TRUE(AppendRows(second->dataSource(), "Дерево", {{0, "Ясень", "Сталь", "0,45"}}));
  EXPECT_GE(holderState, Releasing) << "the write came through only once the lock went";
  holder.join();
  EXPECT_EQ(holderState, Released);
  second->sectionBar()->tree()->DeleteAllItems();
  second->sectionBar()->LoadSections();
  EXPECT_EQ(second->sectionBar()->sectionNames(), QStringList({"Металлы", "Прочие", "Дерево"}));
  frame->view()->LoadSection("Дерево");
  // One row from each copy.
  EXPECT_EQ(frame->view()->grid()->rowCount(), 2);
  EXPECT_EQ(ui.boxes().size(), 1);  // the save question only
}

// The table is away while the command reads and back before OK: a dialog
// opened on the failed read would save its empty grid over the section.
TEST_F(DorvaleFixture, AFailedReadOpensNoDialogLosesNoRowAndIsSaidOnce) {
  select("Металлы");
  ASSERT_EQ(view()->grid()->rowCount(), 3);
  const QStringList before = table();
  bool away = false;
  int opened = 0;
  // Called from a dialog, should one open, and again after the dispatch, so it renames only while
  // the table is away.
  auto comeBack = [&] {
    if (away) file->exec({"ALTER TABLE fric_away RENAME TO fric"});
    away = false;
  };
  view()->execDialog = [&](QDialog& d) {
    ++opened;
    comeBack();
    d.show();
    // No dialog should get here. If one does, it is filled and saved, so that lost rows also show
    // in the comparison of the table.
    if (auto* dlg = dynamic_cast<CSectionGridDlg*>(&d)) {
      PutFricRow(dlg->grid(), 0, {0, "Латунь", "Сталь", ""});
      dlg->grid()->item(0, 2)->setText("0,19");  // typed, so the dialog saves
      ui.answer(uikit::AnswerYes);
      QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
      return d.result();
    }
    return int(QDialog::Accepted);
  };
  for (int command : {cmd::Change, cmd::Delete, cmd::Change}) {
    SCOPED_TRACE(command);
    file->exec({"ALTER TABLE fric RENAME TO fric_away"});
    away = true;
    frame->dispatch(command);
    comeBack();
    EXPECT_EQ(table(), before);
  }
  EXPECT_EQ(opened, 0);
  // Asked after all three failed reads, because the failure is to be said once for the lot.
  sattest::expectReadFailureSaid(ui, *frame, "fric");
}

// A table made elsewhere, named in the INI, with its fields in another order.
TEST(DorvaleForeignTable, FieldsAreReadAndWrittenByName) {
  testkit::TempHome home;
  uikit::AnsweringUiService ui;
  const ProgramPaths paths = sattest::programIn(home, "Dorvale");
  const QString path = home.file("foreign.sqlite");
  sattest::SqliteFile file(path);
  file.exec(
      {"CREATE TABLE fric (razdel TEXT, coefficient TEXT, material TEXT, id INTEGER PRIMARY KEY, "
       "surface TEXT)",
       "INSERT INTO fric VALUES ('Металлы', '0,15', 'Сталь 45', 1, 'Сталь')",
       "INSERT INTO fric VALUES ('Прочие', '0,8', 'Резина', 2, 'Бетон')",
       "INSERT INTO fric VALUES ('Металлы', '0,2', 'Медь', 3, 'Лёд')"});
  // The INI must be in place before CreateDorvale, which takes the connection string from it.
  testkit::writeFile(paths.iniFile, ("Provider=SQLite;Data Source=" + path + "\n").toUtf8());
  auto frame = CreateDorvale(paths);
  EXPECT_EQ(frame->sectionBar()->sectionNames(), QStringList({"Металлы", "Прочие"}));
  const auto rows = LoadSectionRows(frame->dataSource(), "Металлы");
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 2);
  EXPECT_EQ(rows->at(1).id, 3);
  EXPECT_EQ(rows->at(1).material, "Медь");
  EXPECT_EQ(rows->at(1).surface, "Лёд");
  EXPECT_EQ(rows->at(1).coefficient, "0,2");
  frame->view()->LoadSection("Металлы");
  EXPECT_EQ(FricRowAt(frame->view()->grid(), 0).material, "Сталь 45");
  auto changed = *rows;
  changed[0].coefficient = "0,16";
  changed << FricRow{0, "Латунь", "Сталь", "0,19"};
  // Gets the rows as read and as wanted, and writes the difference: id 1 takes the new
  // coefficient, id 3 stays as it was, and the row with id 0 is stored as 4, after the largest id.
  ASSERT_TRUE(SaveSectionChanges(frame->dataSource(), "Металлы", *rows, changed));
  EXPECT_EQ(file.rows("SELECT razdel, coefficient, material, id, surface FROM fric ORDER BY id"),
            QStringList({"Металлы|0,16|Сталь 45|1|Сталь", "Прочие|0,8|Резина|2|Бетон",
                         "Металлы|0,2|Медь|3|Лёд", "Металлы|0,19|Латунь|4|Сталь"}));
  EXPECT_TRUE(ui.boxes().isEmpty());
}

// A refused save keeps both section dialogs open with what was typed; once
// the cause is gone, OK saves it.
TEST_F(DorvaleFixture, AFailedSaveKeepsTheDialogOpenWithTheTypedRows) {
  for (int command : {cmd::Add, cmd::Change}) {
    SCOPED_TRACE(command);
    select("Прочие");
    file->exec(
        {"CREATE TRIGGER refuse BEFORE INSERT ON fric BEGIN SELECT RAISE(ABORT, 'insert refused'); END"});
    // Drops the boxes of the pass before, so the count of three and the index of the failure hold
    // in both passes.
    ui.clear();
    const QString name = command == cmd::Add ? "Пластмассы" : "Прочие";
    const FricRow typed{0, "Капрон", "Сталь", "0,3"};
    bool openAfterFailure = false;
    QList<FricRow> kept;
    QString keptName;
    view()->execDialog = [&](QDialog& d) {
      auto& dlg = dynamic_cast<CSectionGridDlg&>(d);
      dlg.show();
      if (command == cmd::Add) sattest::typeText(dlg.nameEdit(), name);
      // Grid row 5 lies below the section's rows with empty ones between. dlg.rows() keeps the
      // grid's positions, so the typed row is found again at index 5.
      PutFricRow(dlg.grid(), 5, typed);
      QTest::mouseClick(dlg.grid()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
      ui.answer(uikit::AnswerYes);
      QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
      // Read between the two OK clicks, while the failure has just been reported and the trigger
      // is still there.
      openAfterFailure = dlg.isVisible();
      kept = dlg.rows();
      keptName = dlg.sectionName();
      file->exec({"DROP TRIGGER refuse"});
      ui.answer(uikit::AnswerYes);
      QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
      return dlg.result();
    };
    frame->dispatch(command);
    EXPECT_TRUE(openAfterFailure);
    EXPECT_EQ(keptName, name);
    ASSERT_GT(kept.size(), 5);
    EXPECT_EQ(kept[5].material, typed.material);
    EXPECT_EQ(kept[5].coefficient, typed.coefficient);
    ASSERT_EQ(ui.boxes().size(), 3);  // the question, the failure, the question again
    EXPECT_TRUE(ui.boxes()[1].text.contains("insert refused"));
    EXPECT_EQ(file->rows("SELECT material FROM fric WHERE razdel = '" + name + "' AND material = 'Капрон'"),
              QStringList({"Капрон"}));
  }
}

// Two copies change one section at once: each save writes only what its own
// user did, so neither loses the other's rows.
TEST_F(DorvaleFixture, TwoCopiesChangingOneSectionKeepEachOthersRows) {
  auto second = CreateDorvale(paths);
  second->show();
  QTest::mouseClick(second->view()->modeButton(), Qt::LeftButton);
  select("Металлы");
  second->view()->LoadSection("Металлы");
  // Answers are used in the order they are queued, and the first user's save runs nested inside
  // the second user's open dialog, so the first user's question comes first.
  ui.answer(uikit::AnswerYes);  // the first user's "Сохранить изменения?"
  ui.answer(uikit::AnswerYes);  // the second user's
  // The second user's dialog is open on the rows it read while the first
  // user adds a row, changes one and deletes one, and saves.
  second->view()->execDialog = [&](QDialog& d) {
    auto& dlg = dynamic_cast<CSectionGridDlg&>(d);
    dlg.show();
    answerSectionDialog({}, {{0, {1, "Сталь 45", "Сталь", "0,16"}}, {3, {0, "Латунь", "Сталь", "0,19"}}},
                        true);
    // Wraps the script that answerSectionDialog has just installed: the capture copies it before
    // the assignment replaces it, and the wrapper empties one more row before letting it fill the
    // others and press OK.
    view()->execDialog = [inner = view()->execDialog](QDialog& first) {
      auto& grid = dynamic_cast<CSectionGridDlg&>(first);
      grid.show();
      PutFricRow(grid.grid(), 2, {7, "", "", ""});  // row 7 emptied: deleted
      return inner(first);
    };
    // When this returns the first save is in the table, while the second dialog still shows ids 1,
    // 2 and 7 as it read them.
    frame->dispatch(cmd::Change);
    PutFricRow(dlg.grid(), 1, {2, "Медь М1", "Сталь", "0.21"});
    PutFricRow(dlg.grid(), 3, {0, "Бронза", "Сталь", "0.17"});
    QTest::mouseClick(dlg.grid()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
    return dlg.result();
  };
  second->dispatch(cmd::Change);
  // Id 1 keeps the first user's 0,16 although the second dialog still held 0,15, because a row its
  // user did not touch is not written back. Id 7 stays deleted, and the two new rows get 8 and 9
  // in the order of the saves.
  EXPECT_EQ(file->rows("SELECT * FROM fric WHERE razdel = 'Металлы' ORDER BY id"),
            QStringList({"1|Сталь 45|Сталь|0,16|Металлы", "2|Медь М1|Сталь|0,21|Металлы",
                         "8|Латунь|Сталь|0,19|Металлы", "9|Бронза|Сталь|0,17|Металлы"}));
  EXPECT_EQ(file->rows("SELECT count(*) FROM fric WHERE razdel = 'Прочие'"), QStringList({"2"}));
  second->view()->LoadSection("Металлы");
  EXPECT_EQ(second->view()->grid()->rowCount(), 4);
}

TEST(DorvaleLogic, CoefficientsAreStoredWithADecimalComma) {
  // A point turns into a comma only when a digit follows: ".5" becomes ",5", but the point that
  // ends "сталь 3." stays. Ranges, exponents and words around the number are kept.
  const std::pair<QString, QString> cases[] = {
      {"0,15", "0,15"},         {"0.18", "0,18"},           {".5", ",5"}, {"1.25e-1", "1,25e-1"},
      {"0.15-0.2", "0,15-0,2"}, {"около 0.3", "около 0,3"}, {"", ""},     {"сталь 3.", "сталь 3."},
  };
  for (const auto& [typed, stored] : cases)
    EXPECT_EQ(NormalizeCoefficient(typed), stored) << typed.toStdString();
}

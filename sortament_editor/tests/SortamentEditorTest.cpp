// The sortament editor on the offscreen platform over a copy of the sample
// catalogue, driven as a user drives it; the pickers stand in for the
// catalogue window's, and what OK commits is read back from the database.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "catalogue/UndoManager.h"
#include "editors/tests/EditorCatalogue.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/ui/Commands.h"
#include "platform/ui/WindowOpener.h"
#include "sortament_editor/SortamentEditor.h"
#include "window_entries/EditorsEntries.h"
#include "window_entries/MainWindowEntries.h"

using namespace editors;
using editors::testing::settle;
using editors::testing::whenModal;
using Part = SortamentEditorLogic::Part;

namespace {

// The fixture's OCL text and the SQL checks both select by this name; it is the standard's, while
// the sortament has a name of its own.
const QString kRound = QStringLiteral("ГОСТ 2590-2006");

class SortamentEditor : public editors::testing::EditorCatalogue {
 protected:
  SortamentEditor() {
    uikit::SetEditingMode(true);
    catalogue::SaveChanges();  // what opening the catalogue set up
    round =
        first<TSortament>(QStringLiteral("Sortament.allInstances->select(gost_Sort.name = varName)"), kRound);
    // A constructor cannot use ASSERT_*, so a missing sortament is recorded as a failure and the
    // test body still runs, with round null.
    EXPECT_NE(round, nullptr);
  }
  template <class T>
  T* named(const QString& cls, const QString& name) {
    // cls must name the model class that T stands for, as the two are given separately. The name
    // travels as the variable varName and is not pasted into the text.
    T* o = first<T>(cls + QStringLiteral(".allInstances->select(name = varName)"), name);
    EXPECT_NE(o, nullptr) << name.toStdString();
    return o;
  }
  TGOST_TU* document(const QString& name) { return named<TGOST_TU>("GOST_TU", name); }
  // Reads the links in memory, so a change shows before OK is pressed. Null means that the
  // material is not linked.
  TSortamentMaterial* linkOf(TMaterial* m) {
    for (bo::BusinessObject* o : round->Get_SortamentMaterial())
      if (static_cast<TSortamentMaterial*>(o)->Get_material() == m)
        return static_cast<TSortamentMaterial*>(o);
    return nullptr;
  }
  static TfrmSortamentEditor* editorOf(QWidget* modal) {
    auto* editor = qobject_cast<TfrmSortamentEditor*>(modal);
    EXPECT_NE(editor, nullptr);
    return editor;
  }
  // Goes by the text in column 0; of equal texts the last row wins, since the loop runs on. ASSERT
  // leaves only this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop as
  // well.
  static void selectRow(TfrmSortamentEditor* editor, const QString& material) {
    QTableWidget* grid = editor->materialsGrid();
    for (int r = 0; r < grid->rowCount(); ++r)
      if (grid->item(r, 0)->text() == material) grid->setCurrentCell(r, 0);
    ASSERT_EQ(grid->item(grid->currentRow(), 0)->text(), material);
  }
  qint64 stored(const QString& sql, const QVariantList& binds = {}) const { return storedNumber(sql, binds); }
  // Links of the round sortament stored with that document.
  qint64 storedLinks(const QString& tu) const {
    // The inner joins drop links without a document. The binds follow the question marks: first
    // the standard's name, then the document's.
    return stored(
        QStringLiteral(
            "SELECT COUNT(*) FROM SORTAMENTMATERIAL l JOIN SORTAMENT s ON l.SORTAMENT = "
            "s.BOLD_ID JOIN GOST_SORT g ON s.GOST_SORT = g.BOLD_ID JOIN GOST_TU t ON l.GOST_TU = t.BOLD_ID "
            "WHERE g.NAME = ? AND t.NAME = ?"),
        {kRound, tu});
  }
  TSortament* round = nullptr;
};

// Mode 2 goes into the editor and must reach the material window's entry as 2. A forced name and a
// press of OK must then leave the object as it was.
TEST_F(SortamentEditor, InformationModeKeepsTheCaptionHidesChangesAndWritesNothing) {
  // Starts at a value other than 2, so the check fails if the material entry is not called.
  int informed = -1;
  uikit::ScopedWindowEntry material(kEditMaterial, [&](int mode, TMaterial*, quintptr) {
    informed = mode;
    return false;
  });
  const QString name = round->Get_Name();
  whenModal([&](QWidget* modal) {
    TfrmSortamentEditor* e = editorOf(modal);
    EXPECT_EQ(e->windowTitle(), "Сортамент");
    for (QAction* a : {e->ActionAddMake, e->ActionDeleteMake, e->ActionUpdateTU})
      EXPECT_FALSE(a->isVisible());
    EXPECT_FALSE(e->tick(SortamentEditorLogic::ShapePart)->isEnabled());
    EXPECT_EQ(e->documentEdit()->text(), kRound);
    EXPECT_GT(e->materialsGrid()->rowCount(), 0);
    // The page is shown and settled before the cell is measured, because a table on a hidden page
    // may not be laid out yet. visualItemRect gives viewport coordinates, so the clicks go to the
    // viewport.
    e->pages()->setCurrentIndex(2);
    settle();
    const QPoint cell = e->materialsGrid()->visualItemRect(e->materialsGrid()->item(0, 0)).center();
    QTest::mouseClick(e->materialsGrid()->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(e->materialsGrid()->viewport(), Qt::LeftButton, {}, cell);
    e->nameEdit()->setText("x");  // not writable; even so nothing is written
    EXPECT_TRUE(e->okButton()->isEnabled());
    QTest::mouseClick(e->okButton(), Qt::LeftButton);
  });
  EditSortament(2, round, 0);
  EXPECT_EQ(informed, 2);
  EXPECT_EQ(level(), -1);
  EXPECT_EQ(round->Get_Name(), name);
  EXPECT_FALSE(sys().hasDirtyObjects());
}

// The first click unticks and drops the shape, the second ticks without opening a picker, and the
// browse button opens it. Closing it without a choice must clear the tick, so that no tick stands
// without a shape.
TEST_F(SortamentEditor, TickingTheShapeOnlyEnablesBrowseAndAPickerClosedEmptyUnticksIt) {
  int pickers = 0;
  uikit::ScopedWindowEntry shapes(mainwindow::kSelectShape,
                                  [&](const catalogue::Session&, bo::BusinessObject*,
                                      mainwindow::TPickerCallback, mainwindow::TPickerCallback notify) {
                                    ++pickers;
                                    int result = 1;
                                    notify(mainwindow::PickerClose, nullptr, result);
                                    return 0;
                                  });
  whenModal([&](QWidget* modal) {
    TfrmSortamentEditor* e = editorOf(modal);
    QCheckBox* tick = e->tick(SortamentEditorLogic::ShapePart);
    // The sample must have a shape, or the first click would tick the box instead of clearing it.
    ASSERT_TRUE(tick->isChecked());
    QTest::mouseClick(tick, Qt::LeftButton);  // unticked: the link goes at once
    EXPECT_EQ(round->Get_shape(), nullptr);
    EXPECT_TRUE(e->pathEdit(SortamentEditorLogic::ShapePart)->text().isEmpty());
    EXPECT_FALSE(e->browseButton(SortamentEditorLogic::ShapePart)->isEnabled());
    QTest::mouseClick(tick, Qt::LeftButton);
    EXPECT_EQ(pickers, 0);
    EXPECT_TRUE(e->browseButton(SortamentEditorLogic::ShapePart)->isEnabled());
    EXPECT_EQ(e->focusWidget(), e->browseButton(SortamentEditorLogic::ShapePart));
    QTest::mouseClick(e->browseButton(SortamentEditorLogic::ShapePart), Qt::LeftButton);
    EXPECT_EQ(pickers, 1);
    EXPECT_FALSE(tick->isChecked());
    QTest::mouseClick(e->okButton(), Qt::LeftButton);
  });
  EditSortament(1, round, 0);
  EXPECT_EQ(round->Get_shape(), nullptr);
  // Asks the database, since the object in memory had lost its shape before OK was pressed.
  EXPECT_EQ(
      stored(
          "SELECT COUNT(*) FROM SORTAMENT s JOIN GOST_SORT g ON s.GOST_SORT = g.BOLD_ID WHERE g.NAME = ? AND "
          "s.SHAPE IS NULL",
          {kRound}),
      1);
}

TEST_F(SortamentEditor, UntickingThenCancelRestoresTheShape) {
  TShape* shape = round->Get_shape();
  // Without a shape at the start, null before and null after would pass as restored.
  ASSERT_NE(shape, nullptr);
  ui.answer(uikit::AnswerYes);  // the rollback question
  whenModal([&](QWidget* modal) {
    TfrmSortamentEditor* e = editorOf(modal);
    QTest::mouseClick(e->tick(SortamentEditorLogic::ShapePart), Qt::LeftButton);
    EXPECT_EQ(round->Get_shape(), nullptr);
    QTest::mouseClick(e->exitButton(), Qt::LeftButton);
  });
  EditSortament(1, round, 0);
  EXPECT_EQ(round->Get_shape(), shape);
  EXPECT_EQ(level(), -1);
}

TEST_F(SortamentEditor, SelectWaitsForADocumentAndAGroupLinksEveryMember) {
  TGOST_TU* gost = document("ГОСТ 1050-2013");
  auto* group = named<TMaterialGroup>("MaterialGroup", "Чугуны");
  const int members = int(bo::ocl::evaluate(sys(), group, u"members").objects.size());
  // With a single member, linking one material would look the same as linking the whole group.
  ASSERT_GT(members, 1);
  uikit::ScopedWindowEntry documents(mainwindow::kSelectDocument,
                                     [&](const catalogue::Session&, bo::BusinessObject*, const QString& cls) {
                                       EXPECT_EQ(cls, "GOST_TU");
                                       return static_cast<bo::BusinessObject*>(gost);
                                     });
  uikit::ScopedWindowEntry picker(
      mainwindow::kShowMaterialSelect,
      [&](const catalogue::Session&, int mode, bo::BusinessObject* start, QWidget* panel,
          mainwindow::TPickerCallback canSelect, mainwindow::TPickerCallback notify) {
        EXPECT_EQ(mode, 1);
        EXPECT_EQ(start, nullptr);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->objectName(), "pnSelectTU");
        // Goes in as 1 and must come back as 0, so the refusal is the callback's own doing. It is
        // set to 1 again before the second question.
        int may = 1;
        canSelect(mainwindow::PickerCanSelect, group, may);
        EXPECT_EQ(may, 0);
        QTest::mouseClick(panel->findChild<QPushButton*>("btnSelectTU"), Qt::LeftButton);
        EXPECT_EQ(panel->findChild<QLineEdit*>("edTU")->text(), "ГОСТ 1050-2013");
        canSelect(mainwindow::PickerCanSelect, group, may = 1);
        EXPECT_EQ(may, 1);
        int keepOpen = 1;
        notify(mainwindow::PickerSelect, group, keepOpen);
        EXPECT_EQ(keepOpen, 1);
      });
  // The document may have links already, so the later check is on the growth.
  const qint64 before = storedLinks("ГОСТ 1050-2013");
  whenModal([&](QWidget* modal) {
    TfrmSortamentEditor* e = editorOf(modal);
    e->ActionAddMake->trigger();
    // The grid starts with four links; a group of three members, for example, would make seven
    // rows.
    EXPECT_EQ(e->materialsGrid()->rowCount(), 4 + members);
    QTest::mouseClick(e->okButton(), Qt::LeftButton);
  });
  EditSortament(1, round, 0);
  EXPECT_EQ(storedLinks("ГОСТ 1050-2013"), before + members);
}

// Drives the logic without a window. materialSelected answers the number of links it made: 0 for a
// linked material, whose link and document must stay as they are even though the logic was given a
// document of its own.
TEST_F(SortamentEditor, ReaddingALinkedMaterialKeepsItsDocument) {
  auto* steel = named<TMaterial>("Material", "Сталь 45");
  TSortamentMaterial* link = linkOf(steel);
  ASSERT_NE(link, nullptr);
  TGOST_TU* old = link->Get_gost_TU();
  SortamentEditorLogic logic(1, round, document("ГОСТ 4543-2016"));
  int keepOpen = 1;
  EXPECT_EQ(logic.materialSelected(mainwindow::PickerSelect, steel, keepOpen), 0);
  EXPECT_EQ(linkOf(steel), link);
  EXPECT_EQ(link->Get_gost_TU(), old);
  // A group links only its members not linked yet.
  auto* group = named<TMaterialGroup>("MaterialGroup", "Чугуны");
  const int members = int(bo::ocl::evaluate(sys(), group, u"members").objects.size());
  // The first selection links all the members; the second finds them linked and makes none.
  EXPECT_EQ(logic.materialSelected(mainwindow::PickerSelect, group, keepOpen), members);
  EXPECT_EQ(logic.materialSelected(mainwindow::PickerSelect, group, keepOpen), 0);
}

// A link with instances is confirmed through the kDeleteSortamentMaterial entry, one without
// through an ordinary message box. The steel takes the first path twice, declined and then
// accepted; the iron takes the second.
TEST_F(SortamentEditor, RemovingALinkWithAndWithoutInstances) {
  auto* steel = named<TMaterial>("Material", "Сталь 45");
  ASSERT_GT(linkOf(steel)->Get_sortamentEx().Count(), 0);
  auto* iron = named<TMaterial>("Material", "СЧ15");
  // Taken in order: the first call answers false and the link stays, the second answers true and
  // it goes. A third would run past the list.
  QList<bool> confirmations = {false, true};
  int asked = 0;
  uikit::ScopedWindowEntry confirm(kDeleteSortamentMaterial, [&](bo::BusinessObject* o) {
    EXPECT_EQ(o, linkOf(steel));
    return confirmations.at(asked++);
  });
  ui.answer(uikit::AnswerYes);
  whenModal([&](QWidget* modal) {
    TfrmSortamentEditor* e = editorOf(modal);
    e->sortamentLogic().addMaterialLink(iron);  // a link without instances
    // The link was added through the logic, so the grid is reloaded before selectRow looks for its
    // row.
    e->ReloadLinks();
    ASSERT_NO_FATAL_FAILURE(selectRow(e, "Сталь 45"));
    e->ActionDeleteMake->trigger();  // declined in the window
    EXPECT_NE(linkOf(steel), nullptr);
    ASSERT_NO_FATAL_FAILURE(selectRow(e, "Сталь 45"));
    e->ActionDeleteMake->trigger();
    EXPECT_EQ(linkOf(steel), nullptr);
    ASSERT_NO_FATAL_FAILURE(selectRow(e, "СЧ15"));
    e->ActionDeleteMake->trigger();
    EXPECT_EQ(linkOf(iron), nullptr);
    QTest::mouseClick(e->okButton(), Qt::LeftButton);
  });
  EditSortament(1, round, 0);
  EXPECT_EQ(asked, 2);
  // This is the iron's box alone: the steel's two questions went to the entry, and OK asked
  // nothing.
  ASSERT_EQ(ui.boxes().size(), 1);
  EXPECT_EQ(ui.boxes().first().text, "Удалить связь с материалом \"" + iron->Get_NameAndDoc() + "\" ?");
}

TEST_F(SortamentEditor, TheSameDocumentChangesNoUsageFlag) {
  auto* steel = named<TMaterial>("Material", "Сталь 45");
  TGOST_TU* same = linkOf(steel)->Get_gost_TU();
  // Hands back the document the editor passes in, like a user who confirms the present choice.
  uikit::ScopedWindowEntry documents(
      mainwindow::kSelectDocument,
      [&](const catalogue::Session&, bo::BusinessObject* current, const QString&) { return current; });
  whenModal([&](QWidget* modal) {
    TfrmSortamentEditor* e = editorOf(modal);
    ASSERT_NO_FATAL_FAILURE(selectRow(e, "Сталь 45"));
    ASSERT_TRUE(e->ActionUpdateTU->isEnabled());
    e->ActionUpdateTU->trigger();
    EXPECT_EQ(linkOf(steel)->Get_gost_TU(), same);
    // Checked while the window is still open, before leaving it could undo anything.
    EXPECT_FALSE(sys().hasDirtyObjects());
    QTest::mouseClick(e->exitButton(), Qt::LeftButton);
  });
  EditSortament(1, round, 0);
  EXPECT_TRUE(ui.boxes().isEmpty());  // nothing changed: no rollback question
}

// Starts from a standard, with no sortament given. The editor proposes a name, the test types
// another, and OK must store exactly one row under it.
TEST_F(SortamentEditor, AddSortamentMakesANewOneUnderTheStandard) {
  auto* standard = named<TGOST_SORT>("GOST_SORT", kRound);
  whenModal([&](QWidget* modal) {
    TfrmSortamentEditor* e = editorOf(modal);
    EXPECT_EQ(e->windowTitle(), "Сортамент");
    EXPECT_EQ(e->nameEdit()->text(), "<Новый сортамент>");
    e->nameEdit()->setText("Круг новый");
    QTest::mouseClick(e->okButton(), Qt::LeftButton);
  });
  AddSortament(standard);
  EXPECT_EQ(level(), -1);
  EXPECT_EQ(stored("SELECT COUNT(*) FROM SORTAMENT WHERE NAME = ?", {QStringLiteral("Круг новый")}), 1);
}

}  // namespace

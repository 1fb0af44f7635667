// The sortament instance editor over a copy of the sample catalogue: its
// rules without widgets (equal property sets, the code table, the name, the
// levels of each mode, editing mode), then the form on the offscreen
// platform as a user drives it.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "catalogue/InstanceHash.h"
#include "catalogue/LookUps.h"
#include "catalogue/PropertyValues.h"
#include "catalogue/Session.h"
#include "catalogue/UndoManager.h"
#include "core/BORegistry.h"
#include "core/Messages.h"
#include "editors/sortamentex/SortamentExEditorDialog.h"
#include "editors/tests/EditorCatalogue.h"
#include "model/MaterialClasses_classes.h"
#include "model/testing/DesignationPattern.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/ui/Commands.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/CodifierEntries.h"
#include "window_entries/EditorsEntries.h"

using namespace editors;
using editors::testing::settle;
using editors::testing::whenModal;

namespace {

// Tests compare these texts with the message box letter for letter. The second may be followed by
// a line break and, in brackets, the display name of the object that holds the code.
const QString kSameSet = QStringLiteral("Уже существует экземпляр сортамента с таким набором свойств !");
const QString kCodeTaken = QStringLiteral("Такой код уже назначен !");

// Each test gets a fresh fixture, so the enumeration and its pattern field below are built and
// saved before the test body starts. A test that reads dirtyObjects() or level() at its end
// therefore sees only what its own steps left behind.
class SortamentExEditor : public editors::testing::EditorCatalogue {
 protected:
  SortamentExEditor() {
    // The mode is set through a free function and so is not tied to one fixture. Setting it here
    // keeps a test that switches it off from affecting the next one.
    uikit::SetEditingMode(true);
    link = catalogue::FindSortamentMaterial(
        named<TMaterial>("Material", "Сталь 45"),
        first<TSortament>(QStringLiteral("Sortament.allInstances->select(gost_Sort.name = varName)"),
                          QStringLiteral("ГОСТ 2590-2006")));
    // A delivery condition the template shows, as an enumeration.
    condition = sys().create<TPropDef>();
    condition->Set_Name(QStringLiteral("Состояние поставки"));
    condition->Set_PropType(1);
    condition->Set_Status(3);
    for (const char* text : {"Холоднотянутый", "Горячекатаный"}) {
      auto* item = sys().create<TPropDefEnumItem>();
      item->Set_ItemValue(QString::fromUtf8(text));
      condition->Get_items().Add(item);
    }
    // The new field puts the chosen delivery condition into the designation, after a space.
    // Without it, assigning a value would not change the picture that the form test compares.
    cattest::FieldSpec field;
    field.type = 1;
    field.propDef = condition;
    field.prefix = QStringLiteral(" ");
    field.alignment = 1;  // right of its parent
    TDesignationPattern* pattern = link->Get_gost_TU()->Get_designationPattern();
    // After the document's name, at the end of the lower line.
    for (auto* f : pattern->Get_fieldDef())
      if (static_cast<TFieldDef*>(f)->Get_Expression() == u"sortamentMaterial.gost_TU.name")
        field.parent = static_cast<TFieldDef*>(f);
    // The ASSERT_ macros of gtest cannot be used in a constructor, so a document field that is not
    // found is recorded as a failure and construction goes on.
    EXPECT_NE(field.parent, nullptr);
    cattest::addField(sys(), pattern, field);
    catalogue::SaveChanges();
  }
  template <class T>
  T* named(const QString& cls, const QString& name) {
    T* o = first<T>(cls + QStringLiteral(".allInstances->select(name = varName)"), name);
    EXPECT_NE(o, nullptr) << name.toStdString();
    return o;
  }
  // Searches the typo-sizes of the link's sortament, whether or not an instance exists on them. A
  // value the sortament lacks gives null.
  TTypoSizeValue* typoSize(const QString& value) {
    for (auto* t : link->Get_sortament()->Get_typoSizeValue())
      if (static_cast<TTypoSizeValue*>(t)->Get_ItemValue() == value) return static_cast<TTypoSizeValue*>(t);
    return nullptr;
  }
  // Returns the first instance of this link on the typo-size, or null when there is none. Tests
  // that edit take an instance the catalogue already has; tests that add go through typoSize().
  TSortamentEx* instanceOf(const QString& value) {
    for (auto* o : link->Get_sortamentEx())
      if (static_cast<TSortamentEx*>(o)->Get_typoSizeValue()->Get_ItemValue() == value)
        return static_cast<TSortamentEx*>(o);
    return nullptr;
  }
  // The index follows the order of itemsOf(), which is by item value and not by creation. So
  // item(0) is Горячекатаный although Холоднотянутый was created first, and item(1) is
  // Холоднотянутый.
  TPropDefEnumItem* item(int i) { return SortamentExEditorLogic::itemsOf(condition)[size_t(i)]; }
  // A new instance on the typo-size through the add flow, its editor's
  // steps run by `edit` on the logic (answering whether OK went through).
  TSortamentEx* add(const QString& value, const std::function<bool(SortamentExEditorLogic&)>& edit) {
    return AddSortamentExWith(typoSize(value), link, [&](TSortamentEx* instance) {
      SortamentExEditorLogic logic(instance, core::EditAdd);
      logic.open();
      // The answer is kept until close() has run, so the logic is closed both after an accepted OK
      // and after a refused one, before the add flow learns the result.
      const bool ok = edit(logic);
      logic.close();
      return ok;
    });
  }
  // Does what pressing OK does: sets the code, raises the OK flag, then asks closeQuery() whether
  // the editor may close. Leaving out the code sets an empty one. After a refusal the same logic
  // can be changed and asked again.
  static bool okWith(SortamentExEditorLogic& logic, const QString& code = {}) {
    logic.setCode(code);
    logic.ok();
    return logic.closeQuery();
  }

  // The pairing of Сталь 45 with ГОСТ 2590-2006; typoSize(), instanceOf() and add() all work
  // within it.
  TSortamentMaterial* link = nullptr;
  TPropDef* condition = nullptr;
};

TEST_F(SortamentExEditor, AnEqualSetOfPropertiesIsRefusedUntilTheStatusDiffers) {
  TSortamentEx* first = add("16", [&](SortamentExEditorLogic& logic) {
    EXPECT_TRUE(logic.assign(item(0)));
    return okWith(logic);
  });
  ASSERT_NE(first, nullptr);
  // level() counts open transaction levels from zero: -1 means none is open, 0 means one. The add
  // flow has to close the level it opened.
  EXPECT_EQ(level(), -1);
  EXPECT_TRUE(ui.boxes().empty());
  TSortamentEx* second = add("16", [&](SortamentExEditorLogic& logic) {
    EXPECT_TRUE(logic.assign(item(0)));
    EXPECT_FALSE(okWith(logic)) << "the same typo-size, material, status and value";
    EXPECT_FALSE(logic.okFlag());
    // Status is part of the compared set. The typo-size, material and value stay equal, so moving
    // the status from 0 to 1 is enough for the second OK to pass.
    logic.setStatus(1);
    return okWith(logic);
  });
  ASSERT_NE(second, nullptr);
  // One box for two attempts: the refused OK showed it, and the accepted one added none.
  ASSERT_EQ(ui.boxes().size(), 1);
  EXPECT_EQ(ui.boxes()[0].text, kSameSet);
  EXPECT_EQ(second->Get_Status(), 1);
  EXPECT_NE(first->Get_HashCode(), second->Get_HashCode());
  EXPECT_TRUE(sys().dirtyObjects().empty()) << "the add flow's level saved both";
}

TEST_F(SortamentExEditor, TheCodeTable) {
  TMaterial* steel = named<TMaterial>("Material", "Сталь 20");
  steel->Set_Code(QStringLiteral("M-20"));
  // Two materials share one code, so there is no single owner to name. That is why the TWICE case
  // expects the bare message while M-20 expects the owner's display name after it.
  for (const char* grade : {"40Х", "Д16"})
    named<TMaterial>("Material", QString::fromUtf8(grade))->Set_Code("TWICE");
  TSortamentEx* own = instanceOf("25");
  own->Set_Code(QStringLiteral("OWN-1"));
  catalogue::SaveChanges();
  // For an accepted code, stored is the text after trimming, so "  K-1  " becomes K-1 and three
  // spaces become an empty code. For a refused one it is the code the instance had before. Typing
  // OWN-1 passes because the instance's own code does not count as taken.
  struct Case {
    const char* typed;
    bool accepted;
    QString stored;
    QString message;
  };
  const Case cases[] = {
      {"", true, "", ""},
      {"   ", true, "", ""},
      {"  K-1  ", true, "K-1", ""},
      {"OWN-1", true, "OWN-1", ""},
      {"M-20", false, "OWN-1", kCodeTaken + "\n(" + steel->Get_DisplayName() + ")"},
      {"TWICE", false, "OWN-1", kCodeTaken},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ui.clear();
    SortamentExEditorLogic logic(own, core::EditChange);
    logic.open();
    // Each pass has to start from OWN-1 again, even after one that stored K-1 or an empty code.
    // The stored code is therefore read before cancel() and close() end the pass.
    EXPECT_EQ(logic.code(), "OWN-1");
    EXPECT_EQ(okWith(logic, QString::fromUtf8(c.typed)), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(own->Get_Code(), c.stored);
      EXPECT_TRUE(ui.boxes().empty());
    } else {
      ASSERT_EQ(ui.boxes().size(), 1);
      EXPECT_EQ(ui.boxes()[0].text, c.message);
      EXPECT_EQ(own->Get_Code(), c.stored) << "a refused code is not written";
    }
    logic.cancel();
    logic.close();
    EXPECT_EQ(level(), -1);
  }
}

TEST_F(SortamentExEditor, ABlankDesignationNamesTheInstanceQuestionMark) {
  // The steps only press OK and set no value or name, so the question mark is supplied by the add
  // flow itself.
  TSortamentEx* made = add("30", [](SortamentExEditorLogic& logic) { return okWith(logic); });
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Get_Name(), "?");
}

TEST_F(SortamentExEditor, InformationModeInsideAnotherLevelLeavesItOpen) {
  // Two calls take the level from -1 to 1. Opening and closing in information mode must neither
  // add a level nor end one of these, which belong to the caller.
  catalogue::BeginTransaction();
  catalogue::BeginTransaction();
  const int outer = level();
  // Both ways out are tried, with OK and without it. As nothing can have changed, closeQuery()
  // lets the editor go in either case.
  for (bool ok : {true, false}) {
    SortamentExEditorLogic logic(instanceOf("20"), core::EditInfo);
    logic.open();
    EXPECT_FALSE(logic.statusEditable());
    EXPECT_FALSE(logic.assign(item(0)));
    if (ok) logic.ok();
    EXPECT_TRUE(logic.closeQuery());
    logic.close();
    EXPECT_EQ(level(), outer);
  }
}

TEST_F(SortamentExEditor, WithoutEditingModeNothingIsEditableInModeOne) {
  TSortamentEx* e = instanceOf("20");
  // A value is set before opening so that the refusals to delete below are due to the editing mode
  // and not to an empty property.
  catalogue::SetSortamentExEnumItem(e, item(1));
  catalogue::SaveChanges();
  uikit::SetEditingMode(false);
  SortamentExEditorLogic logic(e, core::EditChange);
  logic.open();
  EXPECT_FALSE(logic.statusEditable());
  EXPECT_FALSE(logic.codeButtonEnabled());
  EXPECT_FALSE(logic.addEnabled(item(0)));
  EXPECT_FALSE(logic.deleteEnabled(condition));
  // setStatus() is called for its effect alone, so the refusal shows only in the instance, whose
  // status stays 0.
  logic.setStatus(2);
  EXPECT_EQ(e->Get_Status(), 0);
  EXPECT_FALSE(logic.assign(item(0)));
  EXPECT_FALSE(logic.removeValue(condition));
  EXPECT_EQ(logic.valueOf(condition), QStringLiteral("Холоднотянутый"));
  // The logic stays open while the mode changes, which shows that the mode is consulted at each
  // call and not remembered from open().
  uikit::SetEditingMode(true);
  EXPECT_TRUE(logic.deleteEnabled(condition));
  EXPECT_TRUE(logic.removeValue(condition));
  EXPECT_EQ(logic.valueOf(condition), QString());
  // Once the value is gone there is nothing left to delete, so the action is off even in editing
  // mode.
  EXPECT_FALSE(logic.deleteEnabled(condition));
  logic.cancel();
  // The answer has to be in place before closeQuery(), which asks the rollback question during the
  // call because the removed value is an unsaved change.
  ui.answer(uikit::AnswerYes);
  EXPECT_TRUE(logic.closeQuery()) << "the rollback question is answered Yes";
}

TEST_F(SortamentExEditor, OpeningHashesTheInstancesOfItsLinkAndTypoSizeStillWithout) {
  TSortamentEx* e = instanceOf("25");
  e->Set_HashCode(QString::fromLatin1(catalogue::kNoHashCode));
  catalogue::SaveChanges();
  SortamentExEditorLogic logic(e, core::EditChange);
  logic.open();
  EXPECT_EQ(e->Get_HashCode(), catalogue::ComputeHashCode(e));
  // Guards the line above: if ComputeHashCode() itself gave the no-hash marker, the two codes
  // would match without anything having been hashed.
  EXPECT_NE(e->Get_HashCode(), QString::fromLatin1(catalogue::kNoHashCode));
}

TEST_F(SortamentExEditor, PlacementMissingReadsZeroWithoutBeingMadeAndComesBackAsWritten) {
  EXPECT_EQ(SortamentExEditorLogic::readPlacement(catalogue::ProgramContext()).values,
            (std::array<int, 6>{}));
  core::TBORegistry& settings = core::GetConfigRegistry();
  // Holds both when the key does not open and when it opens without the value. The read above
  // comes first, so this shows that reading missing settings leaves no entry behind.
  EXPECT_FALSE(settings.OpenKey(QStringLiteral("\\startup\\self"), false) &&
               settings.ValueExists(QStringLiteral("frmSortamentEx.Left")));
  SortamentExPlacement p;
  // Six different numbers, so two fields swapped between writing and reading would be noticed.
  p.values = {10, 20, 600, 500, 120, 210};
  SortamentExEditorLogic::writePlacement(catalogue::ProgramContext(), p);
  EXPECT_EQ(SortamentExEditorLogic::readPlacement(catalogue::ProgramContext()).values, p.values);
}

// ---- the form

TEST_F(SortamentExEditor, FormAddThenCancelReturnsNoneAndLeavesNoInstance) {
  const int before = link->Get_sortamentEx().Count();
  bool accessShown = false;
  // The callback is registered first because the call further down blocks while the form is modal.
  // What the test wants to know afterwards is copied into locals. The cast to a reference throws
  // if another kind of window appears.
  whenModal([&](QWidget* w) {
    auto& form = dynamic_cast<TfrmSortamentEx&>(*w);
    accessShown = form.pages()->isTabVisible(form.pages()->indexOf(form.categoryPage()));
    ui.answer(uikit::AnswerYes);  // the rollback question
    form.exitButton()->click();
  });
  EXPECT_EQ(uikit::windowOpener().call(kAddSortamentEx, typoSize("16"), link), nullptr);
  EXPECT_TRUE(accessShown) << "the access tab shows in add mode too";
  // The new instance belonged to the level that was rolled back, so the link holds as many
  // instances as before.
  EXPECT_EQ(link->Get_sortamentEx().Count(), before);
  EXPECT_EQ(level(), -1);
  EXPECT_TRUE(sys().dirtyObjects().empty());
}

TEST_F(SortamentExEditor, FormRedrawsTheDesignationAndFollowsTheStatus) {
  TSortamentEx* e = instanceOf("20");
  QStringList values;
  int statusAfter = -1;
  bool pictureMatches = false;
  whenModal([&](QWidget* w) {
    auto& form = dynamic_cast<TfrmSortamentEx&>(*w);
    // Picture and draw count are taken before any input, so the later checks show that the form
    // redrew and that the drawing really differs.
    const QImage before = form.picture();
    const int draws = form.drawCount();
    ASSERT_EQ(form.propGrid()->rowCount(), 1);
    form.propGrid()->setCurrentCell(0, 0);
    ASSERT_EQ(form.enumGrid()->rowCount(), 2);
    form.enumGrid()->setCurrentCell(0, 0);  // by item value: Горячекатаный first
    ASSERT_TRUE(form.actionAdd()->isEnabled());
    // visualItemRect() gives viewport coordinates, so the mouse events go to the viewport and not
    // to the grid. The double click assigns the value under the pointer.
    const QPoint at = form.enumGrid()->visualItemRect(form.enumGrid()->item(0, 0)).center();
    QTest::mouseClick(form.enumGrid()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(form.enumGrid()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_GT(form.drawCount(), draws);
    EXPECT_NE(form.picture(), before) << "the value shows in the designation";

    values << form.propGrid()->item(0, 1)->text();
    EXPECT_TRUE(form.actionDelete()->isEnabled());
    form.statusBox()->setFocus();
    // Two steps down move the status from 0 through 1 to 2. It is read from the instance before OK
    // is pressed, so the change cannot come from the save.
    QTest::keyClick(form.statusBox(), Qt::Key_Down);
    QTest::keyClick(form.statusBox(), Qt::Key_Down);
    statusAfter = e->Get_Status();
    // QPixmap has no equality operator, so both pictures are compared as images.
    pictureMatches = form.statusImage()->pixmap().toImage() == TfrmSortamentEx::statusPicture(2).toImage();
    form.okButton()->click();
  });
  EXPECT_TRUE(uikit::windowOpener().call(kEditSortamentEx, e, 1, 0));
  EXPECT_EQ(values, QStringList{QStringLiteral("Горячекатаный")});
  EXPECT_EQ(statusAfter, 2) << "the status is written at once";
  EXPECT_TRUE(pictureMatches);
  EXPECT_EQ(e->Get_Status(), 2);
  EXPECT_EQ(level(), -1);
  EXPECT_TRUE(sys().dirtyObjects().empty());
}

TEST_F(SortamentExEditor, FormARefusedOkThenTheCloseBoxAsksTheRollbackQuestion) {
  named<TMaterial>("Material", "Сталь 20")->Set_Code(QStringLiteral("M-20"));
  catalogue::SaveChanges();
  TSortamentEx* e = instanceOf("20");
  QString codeShown;
  whenModal([&](QWidget* w) {
    auto& form = dynamic_cast<TfrmSortamentEx&>(*w);
    form.statusBox()->setFocus();
    // Without a real change there would be nothing to roll back and the close box would have no
    // question to ask.
    QTest::keyClick(form.statusBox(), Qt::Key_Down);  // a change to take back
    form.codeEdit()->setFocus();
    QTest::keyClicks(form.codeEdit(), QStringLiteral("M-20"));
    form.okButton()->click();
    ASSERT_TRUE(form.isVisible()) << "the code is refused";
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_TRUE(ui.boxes()[0].text.startsWith(kCodeTaken));
    form.close();  // the window's box: No to the question keeps it open
    ASSERT_EQ(ui.boxes().size(), 2);
    EXPECT_EQ(ui.boxes()[1].text, catalogue::GetUndoManager()->RollbackQuestion());
    EXPECT_TRUE(form.isVisible());
    // A code the codifier assigns shows at once.
    uikit::ScopedWindowEntry codifier(codifier::kShowCodifier,
                                      [&](const catalogue::Session&, bo::BusinessObject* o) {
                                        static_cast<TSortamentEx*>(o)->Set_Code(QStringLiteral("C-7"));
                                      });
    // The entry declared above is scoped to this callback, so the click has to happen while it
    // exists. The edit then shows C-7 in place of the refused M-20.
    form.codeButton()->click();
    codeShown = form.codeEdit()->text();
    ui.answer(uikit::AnswerYes);
    form.close();
  });
  EXPECT_FALSE(uikit::windowOpener().call(kEditSortamentEx, e, 1, 0));
  EXPECT_EQ(codeShown, "C-7");
  EXPECT_EQ(e->Get_Status(), 0) << "rolled back";
  // The codifier wrote C-7 straight to the instance, yet inside the form's level, so the rollback
  // removes it along with the status.
  EXPECT_EQ(e->Get_Code(), QString());
  EXPECT_EQ(level(), -1);
}

// Another program deletes the instance while the form is open: OK's save
// fails, the form stays with its level, and cancel takes the change back.
TEST_F(SortamentExEditor, FormASaveThatFailsKeepsTheFormAndItsLevel) {
  TSortamentEx* e = instanceOf("32");
  deleteAsAnotherProgram(QStringLiteral("SORTAMENTEX"), e->id());
  // A fatal assertion inside a helper returns only from that helper, so the test has to check for
  // it and stop by itself.
  if (HasFatalFailure()) return;
  bool stayed = false;
  // A start value that level() does not give here, so a callback that never ran cannot pass for a
  // measured level.
  int levelAfterFailure = -2;
  whenModal([&](QWidget* w) {
    auto& form = dynamic_cast<TfrmSortamentEx&>(*w);
    form.statusBox()->setFocus();
    QTest::keyClick(form.statusBox(), Qt::Key_Down);
    form.okButton()->click();
    stayed = form.isVisible();
    levelAfterFailure = level();
    ui.answer(uikit::AnswerYes);
    form.exitButton()->click();
  });
  EXPECT_FALSE(uikit::windowOpener().call(kEditSortamentEx, e, 1, 0));
  EXPECT_TRUE(stayed);
  EXPECT_EQ(levelAfterFailure, 0);
  ASSERT_EQ(ui.boxes().size(), 2);
  // The mask test asks only for the error icon and allows other flags, while the rollback question
  // below has to match exactly.
  EXPECT_EQ(ui.boxes()[0].flags & uikit::BoxIconError, uikit::BoxIconError);
  EXPECT_EQ(ui.boxes()[1].flags, uikit::BoxIconWarning | uikit::BoxYesNo) << "the rollback question";
  EXPECT_EQ(e->Get_Status(), 0);
  EXPECT_EQ(level(), -1);
}

TEST_F(SortamentExEditor, FormInInformationModeFromAnotherDialogsLevel) {
  catalogue::BeginTransaction();
  TSortamentEx* e = instanceOf("20");
  whenModal([&](QWidget* w) {
    auto& form = dynamic_cast<TfrmSortamentEx&>(*w);
    EXPECT_FALSE(form.statusBox()->isEnabled());
    EXPECT_FALSE(form.codeButton()->isEnabled());
    EXPECT_FALSE(form.actionAdd()->isEnabled());
    form.okButton()->click();
  });
  // Mode 2 is the read-only one; the edits in the other form tests use mode 1. The level opened by
  // the test must still be there afterwards, so 0 is expected and not -1.
  uikit::windowOpener().call(kEditSortamentEx, e, 2, 0);
  EXPECT_EQ(level(), 0);
}

}  // namespace

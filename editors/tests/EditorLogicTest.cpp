// The editor pattern without widgets: caption and live controls by mode, the
// name rule, the leaving warning, and the close flow with its transaction.
#include <gtest/gtest.h>

#include "catalogue/UndoManager.h"
#include "core/SharedServices.h"
#include "editors/base/AddLogic.h"
#include "editors/base/DescEditorLogic.h"
#include "editors/base/EditorLogic.h"
#include "editors/designation/DesignationViewLogic.h"
#include "editors/tests/NewCatalogue.h"
#include "editors/units/MeasurementUnitPopupLogic.h"
#include "model/MaterialClasses_classes.h"
#include "platform/base/Error.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"

namespace {

using namespace editors;

// Exercises the rules behind the editors by direct calls, without a dialog. An EditorLogic is
// opened on a stored group, takes typed values through its setters, writes them to the object only
// in ok(), asks in closeQuery() whether it may go, and ends the transaction in close(). The tests
// follow that order and watch the object, the boxes shown and level(), where -1 means no open
// transaction. The later tests cover making new leaves and groups, the description editor's
// states, the picture size and the unit choice.
class EditorPattern : public editors::testing::NewCatalogue {
 protected:
  void SetUp() override {
    NewCatalogue::SetUp();
    group = sys->create<TMaterialGroup>();
    group->Set_Name("Стали");
    group->Set_Description("углеродистые");
    mapper->UpdateDatabase();
  }
  TMaterialGroup* group = nullptr;
};

// The two rows for mode 1 differ only in the editing mode, and only the sub-object actions follow
// it. Mode 2 keeps them off even with the editing mode on.
TEST_F(EditorPattern, CaptionAndLiveControlsByMode) {
  struct Case {
    int mode;
    bool editing;
    const char* caption;
    bool edits, ok, access, subObjects;
  };
  const Case cases[] = {
      {0, true, "Добавление", true, true, false, true},
      {1, true, "Изменение", true, true, true, true},
      {1, false, "Изменение", true, true, true, false},
      {2, true, "Информация", false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    uikit::SetEditingMode(c.editing);
    EditorLogic logic(c.mode, group);
    logic.open();
    EXPECT_EQ(logic.caption(), QString::fromUtf8(c.caption));
    EXPECT_EQ(logic.editsEnabled(), c.edits);
    EXPECT_EQ(logic.okEnabled(), c.ok);
    EXPECT_EQ(logic.accessTabVisible(), c.access);
    EXPECT_EQ(logic.subObjectActionsEnabled(), c.subObjects);
    EXPECT_EQ(logic.name(), "Стали");
    EXPECT_EQ(logic.description(), "углеродистые");
    // Each round closes its logic, so a level it opened does not reach into the next case.
    logic.close();
  }
}

// Two conditions must both hold: the object's class carries categories, and the kind of editor
// wants the tab. The sortament fails the first; NoAccess fails the second on a group that
// otherwise passes.
TEST_F(EditorPattern, AccessTabNeedsAClassThatCarriesCategoriesAndAKindThatShowsIt) {
  auto* sortament = sys->create<TSortament>();  // its class carries none
  mapper->UpdateDatabase();
  EXPECT_FALSE(EditorLogic(1, sortament).accessTabVisible());
  struct NoAccess : EditorLogic {
    using EditorLogic::EditorLogic;
    bool kindHasAccessTab() const override { return false; }
  };
  EXPECT_TRUE(EditorLogic(1, group).accessTabVisible());
  EXPECT_FALSE(NoAccess(1, group).accessTabVisible());
}

// The length is counted after trimming: 255 letters with two spaces on each side make 259
// characters and still pass, while 256 letters fail.
TEST_F(EditorPattern, OkNeedsOneTo255CharactersAfterTrimming) {
  struct Case {
    QString name;
    bool ok;
  };
  const Case cases[] = {
      {"", false},
      {"   ", false},
      {"\t \n", false},
      {"x", true},
      {QString(255, 'a'), true},
      {"  " + QString(255, 'a') + "  ", true},
      {QString(256, 'a'), false},
  };
  // One logic takes all the names in turn, so the verdict must follow each new name, also from
  // valid back to invalid in the last row.
  EditorLogic logic(1, group);
  logic.open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.size());
    logic.setName(c.name);
    EXPECT_EQ(logic.okEnabled(), c.ok);
    EXPECT_EQ(logic.nameValid(), c.ok);
  }
  logic.close();
}

// The argument of leaveName() tells whether the focus is going to cancel; a result of true means
// that the user was warned and the focus should come back to the name.
TEST_F(EditorPattern, LeavingAnInvalidNameWarnsExceptTowardCancel) {
  EditorLogic logic(1, group);
  logic.open();
  logic.setName(" ");
  EXPECT_FALSE(logic.leaveName(true));
  EXPECT_TRUE(ui.boxes().isEmpty());
  EXPECT_TRUE(logic.leaveName(false));
  ASSERT_EQ(ui.boxes().size(), 1);
  EXPECT_EQ(ui.boxes()[0].text, "Количество символов должно лежать в диапазоне 1 - 255");
  EXPECT_EQ(ui.boxes()[0].flags & uikit::BoxIconWarning, uikit::BoxIconWarning);
  logic.setName("Стали");
  EXPECT_FALSE(logic.leaveName(false));
  EXPECT_EQ(ui.boxes().size(), 1);
  logic.close();
}

// The level belongs to the caller, as ownsLevel() shows, yet close() commits it after OK: it goes
// from 0 to -1 and the new name stays.
TEST_F(EditorPattern, OkWritesTheTrimmedNameAndTheDescriptionAndCommitsTheCallersLevel) {
  catalogue::BeginTransaction();
  EditorLogic logic(1, group);
  logic.open();
  EXPECT_FALSE(logic.ownsLevel());
  logic.setName("  Стали качественные  ");
  logic.setDescription("  с пробелами  ");
  EXPECT_EQ(group->Get_Name(), "Стали");  // only OK writes
  logic.ok();
  EXPECT_TRUE(logic.okFlag());
  EXPECT_EQ(group->Get_Name(), "Стали качественные");
  EXPECT_EQ(group->Get_Description(), "  с пробелами  ");
  // After OK the query lets the dialog go without asking, although the object has changed.
  EXPECT_TRUE(logic.closeQuery());
  logic.close();
  EXPECT_EQ(level(), -1);
  EXPECT_EQ(group->Get_Name(), "Стали качественные");
  EXPECT_TRUE(ui.boxes().isEmpty());
}

// The same query is put twice. No keeps both the change and the level; Yes allows the close, and
// close() then rolls the status back from 1 to 0.
TEST_F(EditorPattern, CancelAfterChangesAsksTheRollbackQuestionAndDiscardsOnYes) {
  catalogue::BeginTransaction();
  EditorLogic logic(1, group);
  logic.open();
  group->Set_Status(1);  // a link chosen on a page is written at once
  ui.answer(uikit::AnswerNo);
  EXPECT_FALSE(logic.closeQuery());
  ASSERT_EQ(ui.boxes().size(), 1);
  EXPECT_TRUE(ui.boxes()[0].text.endsWith("Отказываетесь от внесенных изменений ?"));
  EXPECT_EQ(group->Get_Status(), 1);  // declined: the dialog keeps everything
  ui.answer(uikit::AnswerYes);
  EXPECT_TRUE(logic.closeQuery());
  logic.close();
  EXPECT_EQ(group->Get_Status(), 0);
  EXPECT_EQ(level(), -1);
}

// A typed name lives only in the logic until ok(), so the object is unchanged and there is nothing
// to ask about.
TEST_F(EditorPattern, CancelWithoutChangesClosesWithoutAQuestion) {
  catalogue::BeginTransaction();
  EditorLogic logic(1, group);
  logic.open();
  logic.setName("typed but not written");
  EXPECT_TRUE(logic.closeQuery());
  logic.close();
  EXPECT_TRUE(ui.boxes().isEmpty());
  EXPECT_EQ(group->Get_Name(), "Стали");
  EXPECT_EQ(level(), -1);
}

// With no level open, open() starts level 0 itself, and close() must end it both ways: rolled back
// after a cancel, committed after OK.
TEST_F(EditorPattern, WithNoLevelOpenTheEditorOpensItsOwnSoCancelUndoes) {
  EditorLogic logic(1, group);
  logic.open();
  EXPECT_TRUE(logic.ownsLevel());
  EXPECT_EQ(level(), 0);
  group->Set_Status(1);
  ui.answer(uikit::AnswerYes);
  EXPECT_TRUE(logic.closeQuery());
  logic.close();
  EXPECT_EQ(group->Get_Status(), 0);
  EXPECT_EQ(level(), -1);

  EditorLogic kept(1, group);
  kept.open();
  kept.setName("Стали новые");
  kept.ok();
  kept.close();
  EXPECT_EQ(level(), -1);
  EXPECT_EQ(group->Get_Name(), "Стали новые");
}

// Neither closeQuery() nor close() is called here; leaving the block destroys the logic, and that
// alone must roll back the level it opened.
TEST_F(EditorPattern, AnEditorDestroyedUnclosedLeavesNoLevelOfItsOwn) {
  {
    EditorLogic logic(1, group);
    logic.open();
    group->Set_Status(1);
  }
  EXPECT_EQ(level(), -1);
  EXPECT_EQ(group->Get_Status(), 0);
}

// No level is opened even though none was there, because nothing can need undoing. ok() still sets
// its flag, but the typed texts do not reach the object.
TEST_F(EditorPattern, InformationModeWritesNothingAndTouchesNoLevel) {
  EditorLogic logic(2, group);
  logic.open();
  EXPECT_EQ(level(), -1);
  logic.setName("changed");
  logic.setDescription("changed");
  logic.ok();
  EXPECT_TRUE(logic.okFlag());
  EXPECT_TRUE(logic.closeQuery());
  logic.close();
  EXPECT_EQ(group->Get_Name(), "Стали");
  EXPECT_EQ(group->Get_Description(), "углеродистые");
  EXPECT_EQ(level(), -1);
  EXPECT_TRUE(ui.boxes().isEmpty());
}

// With EditorTransaction::None the caller stays in charge: a cancel asks nothing, calls
// afterCancel() once, and leaves both the change and level 0 for the caller to settle.
TEST_F(EditorPattern, WithoutATransactionCancelAsksNothingAndLeavesTheCallersLevel) {
  catalogue::BeginTransaction();
  struct Counting : EditorLogic {
    using EditorLogic::EditorLogic;
    int cancels = 0;
    void afterCancel() override { ++cancels; }
  };
  Counting logic(1, group, EditorTransaction::None);
  logic.open();
  group->Set_Status(1);
  EXPECT_TRUE(logic.closeQuery());
  logic.close();
  EXPECT_EQ(logic.cancels, 1);
  EXPECT_EQ(level(), 0);
  EXPECT_EQ(group->Get_Status(), 1);
  EXPECT_TRUE(ui.boxes().isEmpty());
}

// checkAtClose() has the last word after OK. When it fails, closeQuery() refuses, the flag is
// cleared, and the level stays open so that the user can correct and try again.
TEST_F(EditorPattern, AFailedCheckAtCloseClearsTheOkFlagAndKeepsTheDialog) {
  catalogue::BeginTransaction();
  struct Checking : EditorLogic {
    using EditorLogic::EditorLogic;
    bool pass = false;
    bool checkAtClose() override { return pass; }
  };
  Checking logic(1, group);
  logic.open();
  logic.setName("Стали 2");
  logic.ok();
  EXPECT_FALSE(logic.closeQuery());
  EXPECT_FALSE(logic.okFlag());
  EXPECT_EQ(group->Get_Name(), "Стали 2");  // what OK wrote stays inside the level
  EXPECT_EQ(level(), 0);
  logic.pass = true;
  // The failed check cleared the flag, so OK must be given again; without it the next query would
  // be treated as a cancel.
  logic.ok();
  EXPECT_TRUE(logic.closeQuery());
  logic.close();
  EXPECT_EQ(level(), -1);
}

// The add flow: the object made in its group with its placeholder name,
// inside a level the editor closes; an editor that never runs leaves nothing.
TEST_F(EditorPattern, AnAddMakesTheLeafInALevelAndAFailedEditorLeavesNothing) {
  // The callback given to AddLeaf() plays the editor. On true the new leaf is returned, on false
  // the result is null, and if it throws the error is passed on.
  struct Case {
    LeafKind kind;
    const char* name;
    const char* className;
  };
  const Case cases[] = {{LeafKind::Material, "<Новый материал>", "Material"},
                        {LeafKind::Processing, "<Новая обработка>", "Processing"},
                        {LeafKind::Shape, "<Новая форма>", "Shape"}};
  for (const Case& c : cases) {
    TAbsTreeLeaf* seen = nullptr;
    // Starts at -2, which differs from both no level (-1) and the expected 0, so a callback that
    // never ran would be noticed.
    int levelSeen = -2;
    TAbsTreeLeaf* made = AddLeaf(*sys, c.kind, group, [&](TAbsTreeLeaf* leaf) {
      seen = leaf;
      levelSeen = level();
      return true;
    });
    ASSERT_EQ(made, seen) << c.className;
    EXPECT_EQ(made->classInfo().name, QString::fromLatin1(c.className));
    EXPECT_EQ(made->Get_Name(), QString::fromUtf8(c.name));
    EXPECT_EQ(made->Get_partOf(), group);
    EXPECT_EQ(levelSeen, 0) << "the editor runs inside the add's level";
    // AddLeaf() leaves its level open for the editor to close. This callback closes nothing, so
    // the test rolls back in its place.
    catalogue::RollbackTransaction();
    EXPECT_TRUE(made->isDeleted()) << "a cancel removes it again";
  }
  EXPECT_EQ(AddLeaf(*sys, LeafKind::Shape, group, [](TAbsTreeLeaf*) { return false; }), nullptr);
  // The level is still open after a callback that returned false; left alone, it would make the
  // check for -1 below fail.
  catalogue::RollbackTransaction();
  TAbsTreeLeaf* failed = nullptr;
  // Only the throwing case cleans up by itself: no editor is there to close the level, so
  // AddLeaf() rolls it back before the error gets out.
  EXPECT_THROW(AddLeaf(*sys, LeafKind::Material, group,
                       [&](TAbsTreeLeaf* leaf) -> bool {
                         failed = leaf;
                         throw veltrano::Error(QStringLiteral("no window"));
                       }),
               veltrano::Error);
  EXPECT_EQ(level(), -1) << "the level is rolled back";
  ASSERT_NE(failed, nullptr);
  EXPECT_TRUE(failed->isDeleted());
}

TEST_F(EditorPattern, ANewGroupOfEachClassHasItsPlaceholderName) {
  const std::pair<const char*, const char*> cases[] = {{"MaterialGroup", "<Новая группа материалов>"},
                                                       {"ProcessingGroup", "<Новая группа обработок>"},
                                                       {"ShapeGroup", "<Новая группа форм>"},
                                                       {"PropDefGroup", "<Новая группа свойств>"},
                                                       {"ContextGroup", "<Новая группа контекстов>"}};
  for (const auto& [className, name] : cases) {
    TAbsTreeNode* made = MakeGroup(*sys, QString::fromLatin1(className), group);
    EXPECT_EQ(made->classInfo().name, QString::fromLatin1(className));
    EXPECT_EQ(made->Get_Name(), QString::fromUtf8(name));
    EXPECT_EQ(made->Get_partOf(), group);
    EXPECT_EQ(NewGroupName(QString::fromLatin1(className)), QString::fromUtf8(name));
  }
  // Material is a leaf class, not a group. MakeGroup() refuses it with an error, while
  // NewGroupName() just gives an empty name.
  EXPECT_THROW(MakeGroup(*sys, QStringLiteral("Material"), group), veltrano::Error);
  EXPECT_EQ(NewGroupName(QStringLiteral("Material")), QString());
}

// Cut, paste and OK follow editable, and Tab changes the focus exactly when the text is not
// editable. The popup menu goes only when the text is read-only and dropPopup is set. The separate
// window and Esc to the host depend on being docked.
TEST(DescEditorRules, WhatEachStateLeavesLive) {
  struct Case {
    bool editable, dropPopup, docked;
    bool cutPaste, popupMenu, tabChangesFocus, separateWindow;
  };
  const Case cases[] = {
      {true, false, false, true, true, false, false},
      {true, true, true, true, true, false, true},
      {false, false, true, false, true, true, true},
      {false, true, false, false, false, true, false},
  };
  for (const Case& c : cases) {
    DescEditorLogic logic;
    if (c.docked) logic.dock();
    logic.setEditable(c.editable, c.dropPopup);
    const DescCommandStates s = logic.states();
    EXPECT_EQ(s.cutPaste, c.cutPaste);
    EXPECT_EQ(s.ok, c.editable);
    EXPECT_EQ(s.popupMenu, c.popupMenu);
    EXPECT_EQ(s.tabChangesFocus, c.tabChangesFocus);
    EXPECT_EQ(s.separateWindow, c.separateWindow);
    EXPECT_EQ(logic.escapeToHost(true), c.docked);
    // Docked or not, a false argument keeps Esc from going to the host.
    EXPECT_FALSE(logic.escapeToHost(false));
  }
}

// Width and height are treated separately, each taking the larger of picture and box. In the box
// of 488 by 143, a picture of 600 by 40 becomes 600 by 143, and one of 100 by 400 becomes 488 by
// 400.
TEST(DesignationViewRules, ThePictureFillsTheBoxWhereItNeedsNoScrolling) {
  const QSize box(488, 143);
  EXPECT_EQ(ViewPictureSize(QSize(100, 40), box), box);
  EXPECT_EQ(ViewPictureSize(QSize(600, 40), box), QSize(600, 143));
  EXPECT_EQ(ViewPictureSize(QSize(100, 400), box), QSize(488, 400));
  EXPECT_EQ(ViewPictureSize(QSize(), box), box) << "no extent";
}

// Rows count from 0, so row 1 gives "mm". Row -1, meaning no selection, and row 2, just past the
// end, both give an empty text instead of reading outside the list.
TEST(UnitPopupRules, APickHandsOnTheRowsUnit) {
  const QStringList ids = {"m", "mm"};
  EXPECT_EQ(ChosenUnitID(ids, 1), QStringLiteral("mm"));
  EXPECT_EQ(ChosenUnitID(ids, -1), QString());
  EXPECT_EQ(ChosenUnitID(ids, 2), QString());
}

}  // namespace

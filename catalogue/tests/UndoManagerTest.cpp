// The transaction stack on a real SQLite catalogue file, and the questions
// asked before changes are dropped.
#include <stdexcept>

#include "catalogue/tests/UndoOnDatabase.h"
#include "platform/testkit/TestDatabases.h"

namespace {

// Runs the shared cases of UndoOnDatabase on a temporary SQLite file and adds cases for nested
// levels, the questions asked before a rollback, the process-wide stack and the window guards.
// SetUp leaves a saved material "St3" and shape "Round"; a test changes them in memory and
// compares them with the rows read by stored(). Level() is the index of the innermost open level,
// so 0 is the outermost and -1 means none is open. A test that hands its system to the
// process-wide stack must take it away again before the fixture goes.
class UndoOnSqlite : public UndoOnDatabase {
 protected:
  // The base comes first because open() builds the mapper and the undo manager on its sys.
  void SetUp() override {
    UndoOnDatabase::SetUp();
    open(file.db());
  }
  // query_only belongs to the connection, and exec() runs on the one the mapper was given, so the
  // mapper's writes fail while reads still work.
  void setReadOnly(bool on) override { exec(on ? "PRAGMA query_only = ON" : "PRAGMA query_only = OFF"); }
  // As a member the file lasts until the fixture is destroyed, which is after TearDown has reset
  // the undo manager and the mapper using it.
  testkit::TempCatalogue file;
};

TEST_F(UndoOnSqlite, InnerCommitThenOuterRollbackDiscardsAll) { innerCommitThenOuterRollbackDiscardsAll(); }

// The argument picks the second half of the case: true commits again once writing is allowed,
// false rolls the level back.
TEST_F(UndoOnSqlite, FailedSaveKeepsTheLevelOpenThenRetrySaves) { failedSaveKeepsTheLevelOpen(true); }

TEST_F(UndoOnSqlite, FailedSaveKeepsTheLevelOpenThenRollbackDiscards) { failedSaveKeepsTheLevelOpen(false); }

TEST_F(UndoOnSqlite, VanishedRowIsDroppedWhenTheUserAgrees) { vanishedRowIsDroppedWhenTheUserAgrees(); }

TEST_F(UndoOnSqlite, WithoutAUserAVanishedRowIsTakenBackUnasked) {
  withoutUserAVanishedRowIsTakenBackUnasked();
}

TEST_F(UndoOnSqlite, AValueConflictIsReadAgainAndSavesAfterwards) {
  valueConflictIsReadAgainAndSavesAfterwards();
}

TEST_F(UndoOnSqlite, LinksToAGroupAnotherUserDeletedAreRefused) {
  linksToAGroupAnotherUserDeletedAreRefused();
}

TEST_F(UndoOnSqlite, ARefusedDeletionIsTakenBackAndTheRestSaves) {
  refusedDeletionIsTakenBackAndTheRestSaves();
}

TEST_F(UndoOnSqlite, OutermostCommitSavesAndClearsTheUndoHistory) {
  undo->BeginTransaction({});
  material->Set_Name("St4");
  undo->CommitTransaction();
  EXPECT_EQ(stored("MATERIAL", "NAME", material).toString(), "St4");
  // The outermost commit leaves no undo block behind, so a later rollback has nothing of this
  // level to restore.
  EXPECT_EQ(sys->undoHandler().blockCount(), 0);
  EXPECT_FALSE(sys->hasDirtyObjects());
  // Closing an empty stack does nothing.
  undo->CommitTransaction();
  undo->RollbackTransaction();
  EXPECT_EQ(undo->Level(), -1);
}

// A save inside a level cannot be undone in the database: rolling the level
// back then leaves the restored objects dirty, so the next save writes them
// back instead of memory silently disagreeing with the stored rows.
TEST_F(UndoOnSqlite, RollbackAfterASaveInsideTheLevelKeepsTheObjectsDirty) {
  undo->BeginTransaction({});
  material->Set_Name("St4");
  // Writes the rows but leaves the level open: the row now holds St4, while the level still
  // remembers St3 for the rollback.
  undo->UpdateDatabase();
  EXPECT_EQ(stored("MATERIAL", "NAME", material).toString(), "St4");
  undo->RollbackTransaction();
  EXPECT_EQ(material->Get_Name(), "St3");
  EXPECT_TRUE(sys->hasDirtyObjects());
  undo->UpdateDatabase();
  EXPECT_EQ(stored("MATERIAL", "NAME", material).toString(), "St3");
}

// The three levels are 0, 1 and 2. Each inner commit hands its changes to the level outside it and
// writes nothing, so the two commits bring Level() from 2 back to 0 with Oval and the ability
// still pending in "editor".
TEST_F(UndoOnSqlite, RollingBackALevelUndoesWhatItsInnerLevelsCommitted) {
  undo->BeginTransaction("editor");
  material->Set_Name("St4");
  undo->BeginTransaction("dialog");
  undo->BeginTransaction("picker");
  shape->Set_Name("Oval");
  undo->CommitTransaction();
  material->Set_Ability(1);
  undo->CommitTransaction();
  EXPECT_EQ(undo->Level(), 0);
  // Levels() starts with the outermost level, and the first part of an entry is the name given to
  // BeginTransaction.
  EXPECT_EQ(undo->Levels().front().first, "editor");
  undo->BeginTransaction("dialog again");
  material->Set_Code("A1");
  // Only the code set in "dialog again" goes; what the earlier dialog and picker committed now
  // belongs to level 0 and stays.
  undo->RollbackTransaction();
  EXPECT_EQ(material->Get_Code(), "");
  EXPECT_EQ(material->Get_Ability(), 1);
  EXPECT_EQ(shape->Get_Name(), "Oval");
  undo->CommitTransaction();
  EXPECT_EQ(stored("SHAPE", "NAME", shape).toString(), "Oval");
  EXPECT_EQ(stored("MATERIAL", "ABILITY", material).toInt(), 1);
}

TEST_F(UndoOnSqlite, BeginSavesPendingChangesFirst) {
  material->Set_Name("St4");
  // St4 is written before the level starts, so it is not part of it: the rollback below takes back
  // Oval and leaves St4.
  undo->BeginTransaction({});
  EXPECT_EQ(stored("MATERIAL", "NAME", material).toString(), "St4");
  shape->Set_Name("Oval");
  undo->RollbackTransaction();
  EXPECT_EQ(material->Get_Name(), "St4");
  EXPECT_EQ(shape->Get_Name(), "Round");
}

TEST_F(UndoOnSqlite, InnerRollbackKeepsTheOuterChangesAndAsksOnlyForItsOwn) {
  undo->BeginTransaction({});
  material->Set_Name("St4");
  undo->BeginTransaction({});
  shape->Set_Name("Oval");
  // One scripted answer serves one question; with the script empty the answer is No.
  questions.answers << true;
  // ConfirmRollback only asks. The level is closed by the separate RollbackTransaction below.
  EXPECT_TRUE(undo->ConfirmRollback(questions.ask()));
  ASSERT_EQ(questions.asked.size(), 1);
  // The material is changed too, but in the outer level, so its section is not listed here.
  EXPECT_EQ(
      questions.asked[0],
      "Были внесены изменения в следующих разделах:\n1. \"Формы\"\nОтказываетесь от внесенных изменений ?");
  undo->RollbackTransaction();
  EXPECT_EQ(shape->Get_Name(), "Round");
  EXPECT_EQ(material->Get_Name(), "St4");
  EXPECT_EQ(undo->Level(), 0);

  questions.answers << false;
  EXPECT_FALSE(undo->ConfirmRollback(questions.ask()));  // the outer level's own change
  undo->CommitTransaction();
  EXPECT_EQ(stored("MATERIAL", "NAME", material).toString(), "St4");
}

TEST_F(UndoOnSqlite, RollbackQuestionListsSectionsInTableOrder) {
  struct Case {
    const char* name;
    std::function<void()> change;
    const char* lines;
  };
  auto* user = make<TAdmUser>();
  // Saves the new user first, so that the case below renames a stored object instead of adding
  // one.
  undo->UpdateDatabase();
  // The first case changes the shape before the material and still expects the materials first:
  // the order of the lines does not follow the order of the changes.
  const Case cases[] = {
      {"two sections", [&] { shape->Set_Name("Oval"), material->Set_Name("St4"); },
       "\n1. \"Материалы\"\n2. \"Формы\""},
      {"a marked object only",
       [&] {
         user->DirtyStatus = 1;
         user->Set_Name("Admin");
       },
       ""},
      {"a class of no section", [&] { named<TAdmRole>("Readers"); }, ""},
      {"a defined size belongs to the sortaments", [&] { named<TDefinedSizeDef>("Width"); },
       "\n1. \"Сортаменты\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    undo->BeginTransaction({});
    c.change();
    // The question is built from the changes gathered here, so this comes after the change and
    // before RollbackQuestion.
    undo->CollectChanges();
    EXPECT_EQ(undo->RollbackQuestion(), QString("Были внесены изменения в следующих разделах:") +
                                            QString::fromUtf8(c.lines) +
                                            "\nОтказываетесь от внесенных изменений ?");
    // Each case gives back its changes, otherwise they would be pending when the next one begins.
    undo->RollbackTransaction();
  }
}

// Asked with no level open (a dialog closed outside any transaction), the
// question lists no section instead of reading a level that is not there.
TEST_F(UndoOnSqlite, RollbackQuestionWithNoLevelListsNoSection) {
  material->Set_Name("St4");
  ASSERT_EQ(undo->Level(), -1);
  EXPECT_EQ(undo->RollbackQuestion(),
            "Были внесены изменения в следующих разделах:\nОтказываетесь от внесенных изменений ?");
}

TEST_F(UndoOnSqlite, NothingChangedNeedsNoQuestion) {
  // Should anything be asked here, the empty script would answer No and the expectation would
  // fail.
  EXPECT_TRUE(undo->ConfirmRollback(questions.ask()));
  undo->BeginTransaction({});
  EXPECT_TRUE(undo->ConfirmRollback(questions.ask()));
  EXPECT_TRUE(catalogue::ConfirmDiscardChanges(*sys, questions.ask()));
  EXPECT_TRUE(questions.asked.isEmpty());

  material->Set_Name("St4");
  EXPECT_TRUE(catalogue::HasDirtyObjectOfClasses(*sys, {&TMaterial::staticClassInfo()}));
  // The material is the only changed object and does not count for a list that names just another
  // class.
  EXPECT_FALSE(catalogue::HasDirtyObjectOfClasses(*sys, {&TAbsTreeLeaf::staticClassInfo()}));
  questions.answers << false;
  // This question covers the whole system and names no sections, unlike the one ConfirmRollback
  // asks.
  EXPECT_FALSE(catalogue::ConfirmDiscardChanges(*sys, questions.ask()));
  ASSERT_EQ(questions.asked.size(), 1);
  EXPECT_EQ(questions.asked[0], "Отказываетесь от внесенных изменений ?");
  undo->RollbackTransaction();
}

TEST_F(UndoOnSqlite, TheProcessWideStackFollowsTheSystemItIsGiven) {
  // Holds only if every earlier test in the process has detached its system, which is why these
  // tests end with SetUndoSystem(nullptr, nullptr).
  EXPECT_EQ(catalogue::GetUndoManager(), nullptr);
  catalogue::BeginTransaction();  // nothing to act on: nothing happens
  catalogue::SetUndoSystem(sys.get(), mapper.get());
  ASSERT_NE(catalogue::GetUndoManager(), nullptr);
  catalogue::BeginTransaction();
  material->Set_Name("St4");
  catalogue::CommitTransaction();
  EXPECT_EQ(stored("MATERIAL", "NAME", material).toString(), "St4");
  shape->Set_Name("Oval");
  catalogue::SaveChanges();
  EXPECT_EQ(stored("SHAPE", "NAME", shape).toString(), "Oval");
  catalogue::SetUndoSystem(nullptr, nullptr);
  EXPECT_EQ(catalogue::GetUndoManager(), nullptr);
}

// The process-wide stack asks through the catalogue's entry, which the
// catalogue window fills while it is open; without it a vanished row's
// changes are never dropped and the save is refused.
TEST_F(UndoOnSqlite, TheProcessWideStackAsksThroughTheCatalogueEntry) {
  catalogue::SetUndoSystem(sys.get(), mapper.get());
  // Read now because the object is dropped from the system later, and the last lookup goes by
  // number.
  const qint64 id = material->id();
  exec(QStringLiteral("DELETE FROM MATERIAL WHERE BOLD_ID = %1").arg(id));
  material->Set_Name("St4");
  // The refused change stays pending, so the second UpdateDatabase meets the same conflict without
  // a new edit.
  EXPECT_THROW(catalogue::UpdateDatabase(), bo::SaveConflict);
  questions.answers << true;
  catalogue::catalogueServices().askWarning = questions.ask();
  catalogue::UpdateDatabase();
  // The function returned by ask() points to this fixture's questions, so it must not stay in the
  // process-wide entry after the test.
  catalogue::catalogueServices().askWarning = nullptr;
  ASSERT_EQ(questions.asked.size(), 1);
  EXPECT_TRUE(questions.asked[0].contains(QStringLiteral("Материал «St4»")))
      << questions.asked[0].toStdString();
  EXPECT_EQ(sys->find(id), nullptr);
  catalogue::SetUndoSystem(nullptr, nullptr);
}

// A window that fails before it closes the level opened for it must not leave
// the level open: saving would stop for the rest of the session.
TEST_F(UndoOnSqlite, ALevelOpenedForAWindowThatFailsIsRolledBack) {
  catalogue::SetUndoSystem(sys.get(), mapper.get());
  const QString before = material->Get_Name();
  // The exception leaves the block through the guard's destructor, which rolls the level back
  // before the checks below run.
  EXPECT_THROW(
      {
        catalogue::TransactionForWindow transaction;
        material->Set_Name("St4");
        throw std::runtime_error("the window failed");
      },
      std::runtime_error);
  EXPECT_EQ(catalogue::GetUndoManager()->Level(), -1);
  EXPECT_EQ(material->Get_Name(), before);
  // A window that closes its level itself leaves the guard nothing to do.
  {
    catalogue::TransactionForWindow transaction;
    material->Set_Name("St5");
    catalogue::CommitTransaction();
  }
  EXPECT_EQ(stored("MATERIAL", "NAME", material).toString(), "St5");
  // A save that reaches the row shows that the guard left no level open.
  shape->Set_Name("Oval");
  catalogue::SaveChanges();
  EXPECT_EQ(stored("SHAPE", "NAME", shape).toString(), "Oval");
  catalogue::SetUndoSystem(nullptr, nullptr);
}

// A window's own level on the process-wide stack.
class WindowLevelOnSqlite : public UndoOnSqlite {
 protected:
  void SetUp() override {
    UndoOnSqlite::SetUp();
    catalogue::SetUndoSystem(sys.get(), mapper.get());
  }
  void TearDown() override {
    // The stack was given plain pointers, so it lets go of them before the base TearDown destroys
    // the mapper.
    catalogue::SetUndoSystem(nullptr, nullptr);
    UndoOnSqlite::TearDown();
  }
  // Valid only while a system is set, since GetUndoManager() returns null otherwise.
  static int level() { return catalogue::GetUndoManager()->Level(); }
};

TEST_F(WindowLevelOnSqlite, OkCommitsAndTheOutermostSaves) {
  catalogue::WindowLevel window;
  window.open();
  window.open();  // a second show opens no second level
  EXPECT_EQ(level(), 0);
  EXPECT_TRUE(window.owned());
  material->Set_Name("St4");
  // close(true) commits and close(false) rolls back; here the window's level is the outermost, so
  // the commit also saves.
  window.close(true);
  EXPECT_FALSE(window.isOpen());
  EXPECT_EQ(level(), -1);
  EXPECT_EQ(stored("MATERIAL", "NAME", material).toString(), "St4");
}

TEST_F(WindowLevelOnSqlite, AFailedSaveKeepsTheLevelAndRaisesThenCancelRollsBack) {
  catalogue::WindowLevel window;
  window.open();
  material->Set_Name("St4");
  setReadOnly(true);
  // The failed commit leaves the window open and the change in memory, so the user can try again
  // or cancel.
  EXPECT_THROW(window.commit(), bo::PersistError);
  setReadOnly(false);
  EXPECT_TRUE(window.isOpen());
  EXPECT_EQ(level(), 0);
  EXPECT_EQ(material->Get_Name(), "St4");
  EXPECT_EQ(stored("MATERIAL", "NAME", material).toString(), "St3");
  questions.answers << true;
  EXPECT_TRUE(window.confirmRollback(questions.ask()));
  window.close(false);
  EXPECT_EQ(level(), -1);
  EXPECT_EQ(material->Get_Name(), "St3");
}

TEST_F(WindowLevelOnSqlite, CancelAsksOnlyAfterChanges) {
  catalogue::WindowLevel window;
  EXPECT_TRUE(window.confirmRollback(questions.ask()));  // nothing open: nothing asked
  window.open();
  EXPECT_TRUE(window.confirmRollback(questions.ask()));
  EXPECT_TRUE(questions.asked.isEmpty());
  material->Set_Name("St4");
  // The No comes from the empty script.
  EXPECT_FALSE(window.confirmRollback(questions.ask()));  // declined: all kept
  ASSERT_EQ(questions.asked.size(), 1);
  EXPECT_EQ(questions.asked[0], catalogue::GetUndoManager()->RollbackQuestion());
  EXPECT_EQ(material->Get_Name(), "St4");
  EXPECT_TRUE(window.isOpen());
  window.rollback();
  EXPECT_EQ(level(), -1);
  EXPECT_EQ(material->Get_Name(), "St3");
  EXPECT_FALSE(sys->hasDirtyObjects());
}

TEST_F(WindowLevelOnSqlite, DestroyedOpenItRollsBackItsLevelAndWhatWasLeftInside) {
  {
    catalogue::WindowLevel window;
    window.open();
    material->Set_Name("St4");
    catalogue::BeginTransaction();  // a level a failing dialog left open
    shape->Set_Name("Oval");
  }
  // Both levels are gone, the inner one at 1 as well as the window's own at 0; closing just one
  // would leave Level() at 0.
  EXPECT_EQ(level(), -1);
  EXPECT_EQ(material->Get_Name(), "St3");
  EXPECT_EQ(shape->Get_Name(), "Round");
  // Saving goes on afterwards.
  material->Set_Name("St5");
  catalogue::SaveChanges();
  EXPECT_EQ(stored("MATERIAL", "NAME", material).toString(), "St5");
}

TEST_F(WindowLevelOnSqlite, InsideAnOuterLevelOkKeepsTheChangesForTheOuterOne) {
  catalogue::BeginTransaction(QStringLiteral("outer"));
  {
    catalogue::WindowLevel window;
    window.open(QStringLiteral("window"));
    EXPECT_EQ(level(), 1);
    material->Set_Name("St4");
    window.commit();
    EXPECT_EQ(level(), 0);
  }
  EXPECT_EQ(level(), 0);  // the outer level is not the window's to close
  // The window's commit only moved St4 into the outer level, so the row keeps the old name until
  // that level commits.
  EXPECT_EQ(stored("MATERIAL", "NAME", material).toString(), "St3");
  {
    catalogue::WindowLevel window;
    window.open();
    shape->Set_Name("Oval");
  }
  EXPECT_EQ(level(), 0);
  // Destroying the second window undoes its own Oval only; St4, handed over by the first, is still
  // there for the outer commit.
  EXPECT_EQ(shape->Get_Name(), "Round");
  catalogue::CommitTransaction();
  EXPECT_EQ(stored("MATERIAL", "NAME", material).toString(), "St4");
}

// An adopted level was opened by someone else: isOpen() is true but owned() is false, and the
// destructor goes by the ownership. An explicit close acts on the level all the same.
TEST_F(WindowLevelOnSqlite, AnAdoptedLevelIsClosedByOkOrCancelButNotByDestruction) {
  catalogue::BeginTransaction();
  {
    catalogue::WindowLevel window;
    window.adopt();
    EXPECT_TRUE(window.isOpen());
    EXPECT_FALSE(window.owned());
  }
  EXPECT_EQ(level(), 0);
  catalogue::WindowLevel window;
  window.adopt();
  material->Set_Name("St4");
  window.close(false);
  EXPECT_EQ(level(), -1);
  EXPECT_EQ(material->Get_Name(), "St3");
  window.adopt();  // none open: nothing adopted
  EXPECT_FALSE(window.isOpen());
}

// Uses no fixture, so no system is set and open() has no stack to open a level on. The empty
// question function is enough because nothing is asked.
TEST(WindowLevelWithoutCatalogue, DoesNothing) {
  catalogue::WindowLevel window;
  window.open();
  EXPECT_FALSE(window.isOpen());
  EXPECT_TRUE(window.confirmRollback({}));
  window.close(true);
  window.close(false);
}

}  // namespace

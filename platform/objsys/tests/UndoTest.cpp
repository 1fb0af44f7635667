#include <gtest/gtest.h>

#include "platform/objsys/tests/Fixture.h"

namespace {

using UndoTest = TestModelFixture;

TEST_F(UndoTest, UndoOfABlockRestoresAttributesAndLinksInOrder) {
  bo::UndoHandler& u = sys->undoHandler();
  TNode* n = make<TNode>("n");
  TLeaf* a = make<TLeaf>("a");
  TLeaf* b = make<TLeaf>("b");
  TDoc* d = make<TDoc>("d");
  n->Get_parts().Add(a);
  n->Get_parts().Add(b);
  d->Get_leaf().Add(a);
  d->Get_leaf().Add(b);
  TUsage* usageA = d->Get_Usage().GetItem(0);
  u.setEnabled(true);
  u.setCheckPoint("edit");
  a->Set_Name("renamed");
  a->Set_Code(QString());
  n->Get_parts().Remove(a);
  d->Get_leaf().Remove(a);
  b->Set_partOf(nullptr);
  EXPECT_TRUE(usageA->isDeleted());
  EXPECT_EQ(u.blockNames(), QStringList({"edit"}));
  ASSERT_TRUE(u.undoLatest());
  EXPECT_EQ(a->Get_Name(), "a");
  EXPECT_EQ(a->Get_Code(), "X");
  EXPECT_EQ(n->Get_parts().objects(), (std::vector<bo::BusinessObject*>{a, b}));
  EXPECT_EQ(a->Get_partOf(), n);
  EXPECT_EQ(b->Get_partOf(), n);
  EXPECT_EQ(d->Get_leaf().objects(), (std::vector<bo::BusinessObject*>{a, b}));
  EXPECT_FALSE(usageA->isDeleted());  // the same link object, back in place
  EXPECT_EQ(d->Get_Usage().GetItem(0), usageA);
  EXPECT_EQ(a->Get_Usage().GetItem(0), usageA);
  EXPECT_EQ(usageA->Get_leaf(), a);
  EXPECT_FALSE(u.undoLatest());
}

TEST_F(UndoTest, UndoOfCreationAndDeletion) {
  bo::UndoHandler& u = sys->undoHandler();
  u.setEnabled(true);
  TNode* keep = make<TNode>("keep");
  TLeaf* gone = make<TLeaf>("gone");
  keep->Get_parts().Add(gone);
  u.setCheckPoint("create");
  TLeaf* fresh = make<TLeaf>("fresh");
  fresh->Set_partOf(keep);
  fresh->Set_Code("F");
  u.setCheckPoint("delete");
  keep->Delete();
  EXPECT_TRUE(gone->isDeleted());
  EXPECT_TRUE(fresh->isDeleted());
  u.undoLatest();
  EXPECT_FALSE(keep->isDeleted());
  EXPECT_FALSE(gone->isDeleted());
  EXPECT_EQ(keep->Get_parts().objects(), (std::vector<bo::BusinessObject*>{gone, fresh}));
  EXPECT_EQ(fresh->Get_Code(), "F");
  EXPECT_EQ(sys->find(keep->id()), keep);
  EXPECT_EQ(sys->extentObjects(TAbsElement::staticClassInfo()),
            (std::vector<bo::BusinessObject*>{keep, gone, fresh}));
  u.undoLatest();  // the creation
  EXPECT_TRUE(fresh->isDeleted());
  EXPECT_EQ(keep->Get_parts().objects(), (std::vector<bo::BusinessObject*>{gone}));
  EXPECT_EQ(u.blockCount(), 1);
  u.clearAllBlocks();
  EXPECT_FALSE(u.canUndo());
}

TEST_F(UndoTest, SwitchedOffRecordsNothing) {
  bo::UndoHandler& u = sys->undoHandler();
  TLeaf* a = make<TLeaf>("a");
  u.setCheckPoint("off");
  a->Set_Name("b");
  u.undoLatest();
  EXPECT_EQ(a->Get_Name(), "b");
}

TEST_F(UndoTest, RollbackOfAnInMemoryTransaction) {
  bo::UndoHandler& u = sys->undoHandler();
  TLeaf* a = make<TLeaf>("a");
  u.startTransaction();
  a->Set_Name("b");
  TItem* i = make<TItem>();
  i->Set_leaf(a);
  u.startTransaction();
  a->Set_Code("inner");
  u.commitTransaction();
  EXPECT_TRUE(u.inTransaction());
  u.rollbackTransaction();
  EXPECT_FALSE(u.inTransaction());
  EXPECT_EQ(a->Get_Name(), "a");
  EXPECT_EQ(a->Get_Code(), "X");
  EXPECT_TRUE(i->isDeleted());
  EXPECT_EQ(a->Get_items().Count(), 0);
  // Committed changes join the undo block when undo is on.
  u.setEnabled(true);
  u.startTransaction();
  a->Set_Name("c");
  u.commitTransaction();
  u.undoLatest();
  EXPECT_EQ(a->Get_Name(), "a");
}

// A watcher failing during an inner rollback stops it half way; the outer
// rollback must still put back the values from before both, texts included.
TEST_F(UndoTest, AnOuterRollbackAfterAFailedInnerOneRestoresTheValuesFromBefore) {
  bo::UndoHandler& u = sys->undoHandler();
  TLeaf* a = make<TLeaf>("before");
  TItem* i = make<TItem>();
  i->Set_Qty(1);
  bool armed = false;
  auto fail = [&] {
    if (!armed) return;
    armed = false;
    throw bo::ObjectError(QStringLiteral("watcher failed"));
  };
  bo::FunctionSubscriber<decltype(fail)> watcher(fail);
  watcher.subscribeMember(i, i->Get_M_Qty().index());
  u.startTransaction();
  u.startTransaction();
  i->Set_Qty(2);
  a->Set_Name("inner");
  armed = true;
  EXPECT_THROW(u.rollbackTransaction(), bo::ObjectError);
  u.rollbackTransaction();
  EXPECT_EQ(a->Get_Name(), "before");
  EXPECT_EQ(i->Get_Qty(), 1);
}

}  // namespace

namespace {

// Undo keeps working across a save (the mapper's part is simulated here).
TEST_F(UndoTest, UndoAcrossASave) {
  bo::UndoHandler& u = sys->undoHandler();
  u.setEnabled(true);
  u.setCheckPoint("create");
  TLeaf* a = make<TLeaf>("a");
  sys->assignDatabaseId(a, 500);  // saved
  sys->markClean(a);
  EXPECT_TRUE(sys->dirtyObjects().empty());
  u.setCheckPoint("delete");
  a->Delete();
  sys->markClean(a);  // the deletion saved
  u.undoLatest();     // re-created with its identity, to be inserted again
  EXPECT_EQ(a->state(), bo::BusinessObject::State::New);
  EXPECT_EQ(a->id(), 500);
  EXPECT_EQ(sys->find(500), a);
  EXPECT_EQ(sys->dirtyObjects(), (std::vector<bo::BusinessObject*>{a}));
  sys->markClean(a);
  u.undoLatest();  // undoing the saved creation deletes it
  EXPECT_TRUE(a->isDeleted());
  EXPECT_EQ(sys->dirtyObjects(), (std::vector<bo::BusinessObject*>{a}));
}

}  // namespace

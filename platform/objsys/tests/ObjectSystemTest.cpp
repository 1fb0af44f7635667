#include <gtest/gtest.h>

#include "platform/objsys/Internal.h"
#include "platform/objsys/TextDerivation.h"
#include "platform/objsys/tests/Fixture.h"

namespace {

using ObjectSystemTest = TestModelFixture;

TEST_F(ObjectSystemTest, CreationGivesTemporaryIdsStartValuesAndRunsHooksFromTheRootDown) {
  TLeaf* a = make<TLeaf>();
  EXPECT_EQ(testmodel::probe().log, QStringList({"TestRoot", "Named Code=X", "Leaf"}));
  TNode* b = make<TNode>();
  EXPECT_EQ(a->id(), -1);
  EXPECT_EQ(b->id(), -2);
  EXPECT_TRUE(a->isNew());
  EXPECT_EQ(sys->find(-2), b);
  EXPECT_EQ(sys->find(-9), nullptr);
  EXPECT_EQ(a->Get_Name(), "new");  // set by the hook
  EXPECT_EQ(a->Get_Code(), "X");    // initial value
  EXPECT_TRUE(a->isNull(TLeaf::kDescription));
  TItem* i = make<TItem>();
  EXPECT_EQ(i->Get_S1(), "");
  EXPECT_EQ(i->Get_Qty(), 0);
  EXPECT_FALSE(i->Get_Flag());
  EXPECT_TRUE(i->isNull(TItem::kCount));
  EXPECT_EQ(a->Tag, 0);
  EXPECT_EQ(a->DirtyStatus, 0);
  EXPECT_THROW(sys->create(u"Named"), bo::ObjectError);  // abstract
  EXPECT_THROW(sys->create(u"Nothing"), bo::ObjectError);
  EXPECT_EQ(sys->create(u"leaf")->classInfo().name, "Leaf");
}

// Database numbers: near ones in the flat index, far ones in the hash,
// which move into the flat index as it grows; a changed number leaves the old.
TEST_F(ObjectSystemTest, ObjectsAreFoundByAnyDatabaseNumber) {
  const bo::ClassInfo& leaf = *sys->model().findClass(u"Leaf");
  std::vector<std::pair<qint64, bo::BusinessObject*>> made;
  for (qint64 id : {qint64(3), qint64(200000), qint64(1), qint64(5000000000000), qint64(70001)})
    made.push_back({id, sys->createLoaded(leaf, id)});
  for (qint64 id = 10; id < 150000; id += 2) made.push_back({id, sys->createLoaded(leaf, id)});
  for (const auto& [id, o] : made) ASSERT_EQ(sys->find(id), o) << id;
  for (qint64 id : {qint64(0), qint64(2), qint64(11), qint64(199999), qint64(200001), qint64(5000000000001)})
    EXPECT_EQ(sys->find(id), nullptr) << id;
  bo::BusinessObject* far = sys->find(5000000000000);
  sys->assignDatabaseId(far, 4);
  sys->assignDatabaseId(sys->find(200000), 9000000000000);
  EXPECT_EQ(sys->find(5000000000000), nullptr);
  EXPECT_EQ(sys->find(200000), nullptr);
  EXPECT_EQ(sys->find(4), far);
  EXPECT_EQ(sys->find(9000000000000)->id(), 9000000000000);
}

TEST_F(ObjectSystemTest, AttributesConvertAndNullOnlyWhereAllowed) {
  TItem* i = make<TItem>();
  i->setValue(TItem::kQty, QStringLiteral("12"));
  EXPECT_EQ(i->Get_Qty(), 12);
  i->Set_Weight(2.5);
  EXPECT_DOUBLE_EQ(i->value(TItem::kWeight).toDouble(), 2.5);
  i->setValue(TItem::kCount, 3);
  i->setValue(TItem::kCount, QVariant());
  EXPECT_TRUE(i->isNull(TItem::kCount));
  i->setValue(TItem::kQty, QVariant());  // not nullable: reads as 0
  EXPECT_FALSE(i->isNull(TItem::kQty));
  EXPECT_EQ(i->Get_Qty(), 0);
  TLeaf* l = make<TLeaf>();
  EXPECT_THROW(l->setValue(TLeaf::kDisplayName, "x"), bo::ObjectError);  // derived, not settable
  EXPECT_THROW(l->value(TLeaf::kitems), bo::ObjectError);                // a role
}

TEST_F(ObjectSystemTest, LinkingOneEndLinksTheOtherAndSingleEndsMove) {
  TLeaf* leaf1 = make<TLeaf>("one");
  TLeaf* leaf2 = make<TLeaf>("two");
  TItem* item = make<TItem>();
  EXPECT_EQ(item->Get_leaf(), nullptr);  // none, without failure
  item->Set_leaf(leaf1);
  EXPECT_EQ(leaf1->Get_items().Count(), 1);
  EXPECT_EQ(leaf1->Get_items().GetItem(0), item);
  leaf2->Get_items().Add(item);  // moves the single end
  EXPECT_EQ(item->Get_leaf(), leaf2);
  EXPECT_EQ(leaf1->Get_items().Count(), 0);
  EXPECT_TRUE(leaf2->Get_items().Includes(item));
  leaf2->Get_items().Add(item);  // present: no effect
  leaf2->Get_items().Add(nullptr);
  EXPECT_EQ(leaf2->Get_items().Count(), 1);
  item->Set_leaf(nullptr);
  EXPECT_EQ(leaf2->Get_items().IndexOf(item), -1);
  EXPECT_THROW(item->setSingle(TItem::kleaf, make<TNode>()), bo::ObjectError);  // wrong class
}

TEST_F(ObjectSystemTest, MultiRolesKeepAppendOrder) {
  TNode* n = make<TNode>();
  std::vector<TLeaf*> leaves;
  for (int k = 0; k < 5; ++k) leaves.push_back(make<TLeaf>(QString::number(k)));
  for (int k : {3, 1, 4, 0, 2}) n->Get_parts().Add(leaves[k]);
  n->Get_parts().Remove(leaves[4]);
  TAbsElementList parts = n->Get_parts();
  QStringList names;
  for (int k = 0; k < parts.Count(); ++k) names << parts.GetItem(k)->Get_Name();
  EXPECT_EQ(names, QStringList({"3", "1", "0", "2"}));
  EXPECT_THROW(parts.GetItem(9), bo::ObjectError);
}

TEST_F(ObjectSystemTest, LinkClassObjectsStayAlignedWithTheRole) {
  TDoc* doc = make<TDoc>("doc");
  TLeaf* a = make<TLeaf>("a");
  TLeaf* b = make<TLeaf>("b");
  TLeaf* c = make<TLeaf>("c");
  doc->Get_leaf().Add(a);
  doc->Get_leaf().Add(b);
  c->Get_doc().Add(doc);  // from the other end
  auto aligned = [](TDoc* d) {
    TLeafList leaves = d->Get_leaf();
    TUsageList usages = d->Get_Usage();
    if (leaves.Count() != usages.Count()) return false;
    for (int k = 0; k < leaves.Count(); ++k)
      if (usages.GetItem(k)->Get_leaf() != leaves.GetItem(k) || usages.GetItem(k)->Get_doc() != d)
        return false;
    return true;
  };
  ASSERT_EQ(doc->Get_leaf().Count(), 3);
  EXPECT_TRUE(aligned(doc));
  EXPECT_EQ(b->Get_Usage().GetItem(0), doc->Get_Usage().GetItem(1));
  EXPECT_EQ(sys->extentObjects(TUsage::staticClassInfo()).size(), size_t(3));
  TUsage* middle = doc->Get_Usage().GetItem(1);
  middle->Set_Note("kept");
  doc->Get_leaf().Remove(a);  // unlinking deletes the link object
  EXPECT_TRUE(aligned(doc));
  EXPECT_EQ(doc->Get_Usage().GetItem(0), middle);
  EXPECT_EQ(a->Get_doc().Count(), 0);
  EXPECT_EQ(a->Get_Usage().Count(), 0);
  middle->Delete();  // deleting the link object unlinks its pair
  EXPECT_EQ(doc->Get_leaf().Count(), 1);
  EXPECT_EQ(doc->Get_leaf().GetItem(0), c);
  EXPECT_EQ(b->Get_doc().Count(), 0);
  EXPECT_TRUE(aligned(doc));
  EXPECT_EQ(sys->extentObjects(TUsage::staticClassInfo()).size(), size_t(1));
  // Link objects follow their association; they are not added by hand.
  EXPECT_THROW(doc->Get_Usage().Add(sys->create<TUsage>()), bo::ObjectError);
}

TEST_F(ObjectSystemTest, DeleteCascadesCompositePartsAtEveryDepthAndClearsPlainLinks) {
  TNode* root = make<TNode>("root");
  TNode* sub = make<TNode>("sub");
  TLeaf* leaf = make<TLeaf>("leaf");
  TItem* item = make<TItem>();
  TDoc* doc = make<TDoc>("doc");
  root->Get_parts().Add(sub);
  sub->Get_parts().Add(leaf);
  item->Set_leaf(leaf);
  doc->Get_leaf().Add(leaf);
  testmodel::probe().log.clear();
  root->Delete();
  EXPECT_TRUE(root->isDeleted());
  EXPECT_TRUE(sub->isDeleted());
  EXPECT_TRUE(leaf->isDeleted());
  EXPECT_FALSE(item->isDeleted());  // plain link: cleared only
  EXPECT_EQ(item->Get_leaf(), nullptr);
  EXPECT_EQ(doc->Get_leaf().Count(), 0);
  EXPECT_EQ(doc->Get_Usage().Count(), 0);
  EXPECT_TRUE(sys->extentObjects(TUsage::staticClassInfo()).empty());
  EXPECT_EQ(testmodel::probe().log, QStringList({"PrepareDelete Node", "PrepareDelete Node",
                                                 "PrepareDelete Leaf", "PrepareDelete Usage"}));
  // Inert shells: readable, not writable; deleting again does nothing.
  EXPECT_EQ(leaf->Get_Name(), "leaf");
  EXPECT_THROW(leaf->Set_Name("x"), bo::ObjectError);
  EXPECT_THROW(item->Set_leaf(static_cast<TLeaf*>(leaf)), bo::ObjectError);
  root->Delete();
  EXPECT_EQ(sys->find(root->id()), nullptr);
  const auto& named = sys->extentObjects(TNamed::staticClassInfo());
  EXPECT_EQ(named.size(), size_t(1));
  EXPECT_EQ(named.front(), doc);
}

TEST_F(ObjectSystemTest, ExtentsOfAbstractClassesAreLiveInCreationOrder) {
  TLeaf* a = make<TLeaf>();
  TNode* b = make<TNode>();
  TLeaf* c = make<TLeaf>();
  bo::ObjectList all = sys->extent(TAbsElement::staticClassInfo());
  EXPECT_EQ(all.objects(), (std::vector<bo::BusinessObject*>{a, b, c}));
  int fired = 0;
  bo::FunctionSubscriber watch([&] { ++fired; });
  watch.subscribeExtent(*sys, TAbsElement::staticClassInfo());
  TNode* d = make<TNode>();
  a->Delete();
  EXPECT_EQ(fired, 2);
  EXPECT_EQ(all.objects(), (std::vector<bo::BusinessObject*>{b, c, d}));
  make<TItem>();
  EXPECT_EQ(fired, 2);
  EXPECT_THROW(all.add(a), bo::ObjectError);
}

TEST_F(ObjectSystemTest, CodeDerivationRecomputesOnlyAfterADependencyChanged) {
  TNode* n = make<TNode>("n");
  EXPECT_EQ(n->Get_DisplayName(), "n (X)");
  EXPECT_EQ(n->Get_DisplayName(), "n (X)");
  EXPECT_EQ(testmodel::probe().displayNameRuns, 1);
  n->Set_Description("not read by the derivation");
  EXPECT_EQ(n->Get_DisplayName(), "n (X)");
  EXPECT_EQ(testmodel::probe().displayNameRuns, 1);
  n->Set_Code("C1");
  EXPECT_FALSE(n->isCurrent(TNode::kDisplayName));
  EXPECT_EQ(testmodel::probe().displayNameRuns, 1);  // lazily: not before the read
  EXPECT_EQ(n->Get_DisplayName(), "n (C1)");
  EXPECT_EQ(testmodel::probe().displayNameRuns, 2);
  n->Set_Code("C1");  // an equal value changes nothing
  EXPECT_TRUE(n->isCurrent(TNode::kDisplayName));
  // A subclass's own body answers for it.
  TLeaf* l = make<TLeaf>("l");
  EXPECT_EQ(l->Get_DisplayName(), "Leaf l");
  EXPECT_EQ(testmodel::probe().displayNameRuns, 2);
}

TEST_F(ObjectSystemTest, DerivationsChainThroughLinksAndDependentsHearOfChanges) {
  TNode* n = make<TNode>();
  EXPECT_EQ(n->Get_PartCount(), 0);
  int fired = 0;
  bo::FunctionSubscriber watch([&] { ++fired; });
  watch.subscribeMember(n, TNode::kPartCount);
  TLeaf* l = make<TLeaf>();
  l->Set_partOf(n);  // from the other end
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(n->Get_PartCount(), 1);
  EXPECT_EQ(testmodel::probe().partCountRuns, 2);
  l->Delete();
  EXPECT_EQ(n->Get_PartCount(), 0);
  EXPECT_EQ(testmodel::probe().partCountRuns, 3);
}

TEST_F(ObjectSystemTest, SettableDerivedMemberKeepsTheValueRunsReverseAndRefiresOnEqualWrites) {
  TLeaf* l = make<TLeaf>();
  int fired = 0;
  bo::FunctionSubscriber watch([&] { ++fired; });
  watch.subscribeMember(l, TLeaf::kMarker);
  l->Set_Marker(5);
  EXPECT_EQ(l->Get_Marker(), 5);
  EXPECT_EQ(testmodel::probe().markerReverseRuns, 1);
  EXPECT_EQ(fired, 1);
  l->Set_Marker(5);
  EXPECT_EQ(fired, 2);
  EXPECT_EQ(testmodel::probe().markerReverseRuns, 2);
  EXPECT_TRUE(sys->dirtyObjects().size() >= 1);
}

TEST_F(ObjectSystemTest, OneWriteInvalidatesManyDependentsAndThoseThatLeftStayCurrent) {
  TNode* n = make<TNode>("n");
  TNode* other = make<TNode>("other");
  std::vector<TLeaf*> leaves;
  for (int k = 0; k < 300; ++k) {
    leaves.push_back(make<TLeaf>());
    leaves.back()->Set_partOf(n);
    ASSERT_EQ(leaves.back()->Get_ParentName(), "n");
  }
  for (int k = 0; k < 300; k += 3) leaves[k]->Set_partOf(other);  // they read "other" from now on
  for (int k = 0; k < 300; k += 3) ASSERT_EQ(leaves[k]->Get_ParentName(), "other");
  n->Set_Name("m");
  for (int k = 0; k < 300; ++k) {
    EXPECT_EQ(leaves[k]->isCurrent(TLeaf::kParentName), k % 3 == 0) << k;
    EXPECT_EQ(leaves[k]->Get_ParentName(), k % 3 == 0 ? "other" : "m") << k;
  }
  n->Set_Name("again");
  EXPECT_EQ(leaves[1]->Get_ParentName(), "again");
}

TEST_F(ObjectSystemTest, SettableDerivedLinkKeepsTheObjectAssigned) {
  TDoc* d = make<TDoc>();
  TLeaf* l = make<TLeaf>();
  EXPECT_EQ(d->Get_favourite(), nullptr);
  testmodel::probe().log.clear();
  d->Set_favourite(l);
  EXPECT_EQ(d->Get_favourite(), l);
  d->Set_favourite(nullptr);
  EXPECT_EQ(d->Get_favourite(), nullptr);
  EXPECT_EQ(testmodel::probe().log, QStringList({"favourite Leaf", "favourite none"}));
  EXPECT_THROW(d->setSingle(TDoc::kfavourite, make<TNode>()), bo::ObjectError);
}

TEST_F(ObjectSystemTest, AssertionTexts) {
  TItem* item = make<TItem>();
  // A link read from storage that names an object of the wrong class.
  item->setLoadedSingle(TItem::kleaf, make<TNode>());
  try {
    item->Get_leaf();
    ADD_FAILURE() << "no assertion";
  } catch (const bo::AssertionFailure& e) {
    EXPECT_EQ(e.message(), "Object of singlelink (TItem.leaf) is of wrong type (is TNode, should be TLeaf)");
    EXPECT_EQ(e.unit(), "TestClasses");
  }
  // The member check of Get_M_: a member at the fixed position with another name or type.
  struct Probe : TItem {
    using TItem::checkedMember;
  };
  try {
    static_cast<Probe*>(item)->checkedMember(TItem::kQty, "Qty", bo::ValueType::String);
    ADD_FAILURE() << "no assertion";
  } catch (const bo::AssertionFailure& e) {
    EXPECT_EQ(e.message(), "Assertion failure");
    EXPECT_EQ(e.unit(), "TestClasses");
  }
  EXPECT_EQ(item->Get_M_Qty().index(), TItem::kQty);
}

TEST_F(ObjectSystemTest, DirtyListAndTransientObjects) {
  TLeaf* a = make<TLeaf>();
  sys->create(u"Scratchpad")->setValue(0, "not stored");
  EXPECT_EQ(sys->dirtyObjects(), (std::vector<bo::BusinessObject*>{a}));
  a->Delete();  // a new object that is deleted leaves nothing to save
  EXPECT_TRUE(sys->dirtyObjects().empty());
  bo::BusinessObject* loaded = sys->createLoaded(TLeaf::staticClassInfo(), 100);
  EXPECT_EQ(sys->find(100), loaded);
  EXPECT_EQ(loaded->state(), bo::BusinessObject::State::Clean);
  static_cast<TLeaf*>(loaded)->Set_Scratch("transient");
  EXPECT_TRUE(sys->dirtyObjects().empty());
  static_cast<TLeaf*>(loaded)->Set_Name("changed");
  EXPECT_EQ(loaded->state(), bo::BusinessObject::State::Modified);
  EXPECT_EQ(sys->dirtyObjects().size(), size_t(1));
  loaded->Delete();
  EXPECT_EQ(loaded->state(), bo::BusinessObject::State::Deleted);
  EXPECT_EQ(sys->dirtyObjects().size(), size_t(1));  // the mapper deletes its row
}

TEST_F(ObjectSystemTest, TypedListsAndOperations) {
  TNode* n = make<TNode>("n");
  EXPECT_EQ(n->Describe("node "), "node n");
  TLeafList detached;
  TLeaf* l = make<TLeaf>();
  detached.Add(l);
  detached.Add(l);
  detached.Add(nullptr);
  EXPECT_EQ(detached.Count(), 1);
  EXPECT_EQ(detached.IndexOf(make<TLeaf>()), -1);
  TAbsElementList elems = detached;  // a list of a subclass is a list of its superclass
  EXPECT_TRUE(elems.Includes(l));
  EXPECT_THROW(detached.add(make<TNode>()), bo::ObjectError);
}

TEST_F(ObjectSystemTest, OclDerivedMembersRecomputeOnlyAfterWhatTheyReadChanged) {
  TNode* n = make<TNode>("n");
  TLeaf* l = make<TLeaf>("l");
  EXPECT_EQ(l->Get_ParentName(), "");  // nil path: empty text
  l->Set_partOf(n);
  EXPECT_FALSE(l->isCurrent(TLeaf::kParentName));
  EXPECT_EQ(l->Get_ParentName(), "n");
  l->Set_Code("not read");
  n->Set_Code("not read either");
  EXPECT_TRUE(l->isCurrent(TLeaf::kParentName));
  n->Set_Name("m");
  EXPECT_FALSE(l->isCurrent(TLeaf::kParentName));
  EXPECT_EQ(l->Get_ParentName(), "m");
  // A derived association, in the order of the list it selects from.
  n->Get_parts().Add(make<TNode>("sub"));
  TLeaf* l2 = make<TLeaf>("l2");
  EXPECT_EQ(n->Get_leaves().objects(), (std::vector<bo::BusinessObject*>{l}));
  l2->Set_partOf(n);
  EXPECT_EQ(n->Get_leaves().objects(), (std::vector<bo::BusinessObject*>{l, l2}));
  EXPECT_THROW(n->Get_leaves().Add(make<TLeaf>()), bo::ObjectError);
}

TEST_F(ObjectSystemTest, OclDerivedMemberWithoutAnEvaluatorFailsLoudly) {
  TNode* n = make<TNode>("n");
  TLeaf* l = make<TLeaf>("l");
  l->Set_partOf(n);
  ASSERT_NE(bo::textEvaluator(), nullptr);  // installed by linking objsys_ocl
  const bo::TextEvaluator ocl = bo::setTextEvaluator(nullptr);
  try {
    l->Get_ParentName();
    ADD_FAILURE() << "read without an evaluator";
  } catch (const bo::ObjectError& e) {
    EXPECT_TRUE(e.message().contains("partOf.name")) << e.message().toStdString();
  }
  EXPECT_THROW(n->Get_leaves().objects(), bo::ObjectError);
  bo::setTextEvaluator(ocl);
  EXPECT_EQ(l->Get_ParentName(), "n");  // nothing half-done stays behind
  EXPECT_EQ(n->Get_leaves().objects(), (std::vector<bo::BusinessObject*>{l}));
}

}  // namespace

namespace {

TEST(ObjectSystemUnbound, TypedCreationNeedsTheRegistration) {
  bo::ObjectSystem s(TestClasses_model());  // made before any registration
  EXPECT_THROW(s.create<TLeaf>(), bo::ObjectError);
  bo::BusinessObject* generic = s.create(u"Leaf");
  EXPECT_EQ(dynamic_cast<TLeaf*>(generic), nullptr);
  EXPECT_EQ(generic->value(TLeaf::kCode).toString(), "X");
}

}  // namespace

namespace {

// Stands in for the database mapper: completes members on demand.
struct RowLoader : bo::MemberLoader {
  QStringList calls;
  std::function<void(bo::BusinessObject*, const bo::MemberInfo&)> fill;
  void ensureMember(bo::BusinessObject* o, const bo::MemberInfo& m) override {
    calls << m.name;
    fill(o, m);
  }
};

TEST_F(ObjectSystemTest, StoredObjectsAskTheLoaderBeforeReadingOrChangingWhatMayBeUnread) {
  RowLoader loader;
  sys->setMemberLoader(&loader);
  auto* leaf = static_cast<TLeaf*>(sys->createLoaded(TLeaf::staticClassInfo(), 10));
  auto* stored = static_cast<TItem*>(sys->createLoaded(TItem::staticClassInfo(), 11));
  const bo::MemberInfo& itemLeaf = *TItem::staticClassInfo().members[TItem::kleaf];
  loader.fill = [&](bo::BusinessObject* o, const bo::MemberInfo& m) {
    if (m.name == "Description") o->setLoadedValue(m.index, QByteArray("late"));
    if (m.name == "items" && leaf->objects(TLeaf::kitems).empty())  // the loader's own reads do not recurse
      bo::LinkManager::rawLinkPair(stored, itemLeaf, leaf, -1, -1, nullptr);
  };
  EXPECT_EQ(leaf->Get_Name(), "");  // read with the row: no call
  EXPECT_TRUE(loader.calls.isEmpty());
  EXPECT_EQ(leaf->Get_Description(), "late");
  EXPECT_EQ(leaf->Get_items().Count(), 1);
  EXPECT_EQ(loader.calls, QStringList({"Description", "items"}));
  TItem* fresh = make<TItem>();
  fresh->Get_Count();  // a new object has everything in memory
  EXPECT_EQ(loader.calls.size(), 2);
  fresh->Set_leaf(leaf);  // the stored end's list is completed before it changes
  EXPECT_EQ(loader.calls.last(), "items");
  EXPECT_EQ(leaf->Get_items().objects(), (std::vector<bo::BusinessObject*>{stored, fresh}));
  sys->setMemberLoader(nullptr);
}

}  // namespace

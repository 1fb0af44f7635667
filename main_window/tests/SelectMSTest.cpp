// The materials and sortaments window over a copy of the sample catalogue:
// what Select needs on the path for a material leaf and for an instance
// leaf, the prototype it sets, and a reference the applicability switch
// hides.
#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "catalogue/SavedObject.h"
#include "catalogue/UndoManager.h"
#include "main_window/panels/TypoSizesPanel.h"
#include "main_window/pickers/Pickers.h"
#include "main_window/pickers/SelectMSWindow.h"
#include "main_window/tests/PanelsFixture.h"
#include "platform/objsys/views/BoldTreeModel.h"

namespace {

using namespace mainwindow;
using paneltest::settle;

class SelectMS : public paneltest::CatalogueFixture {
 protected:
  TClassificationLeaf* leaf(const QString& extClass) {
    auto* l = system().create<TClassificationLeaf>();
    // Members the external classifier supplies, set as its loader does.
    l->setLoadedValue(TClassificationLeaf::kExtClassID, extClass);
    l->setLoadedValue(TClassificationLeaf::kDesignation, QStringLiteral("Пруток"));
    return l;
  }
  // Opens the materials tree down to the material, then to one of its
  // sortaments when given.
  void current(TfrmSelectMS& w, TMaterial* m, TSortament* s = nullptr) {
    catalogue::TSavedObject ref(m);
    ref.Kind = KindMaterial;
    if (s) ref.Objects.push_back(s);
    ASSERT_TRUE(w.LocateReference(ref, true));
  }
};

TEST_F(SelectMS, AMaterialLeafTakesTheMaterialOnThePath) {
  TfrmSelectMS w(sampleCatalogue.session());
  TClassificationLeaf* l = leaf(QStringLiteral("material"));
  w.SetLeaf(l);
  EXPECT_TRUE(w.MaterialMode());
  w.show();
  settle();
  EXPECT_FALSE(w.ActionSelect->isEnabled());
  w.Tree(KindMaterial)->setCurrentIndex(w.TreeModel(KindMaterial)->index(0, 0));
  EXPECT_FALSE(w.ActionSelect->isEnabled());
  TMaterial* steel = material(QStringLiteral("Сталь 45"));
  TSortament* round = sortament(QStringLiteral("ГОСТ 2590-2006"));
  current(w, steel, round);
  // A node below a material will do.
  EXPECT_EQ(w.State().sortament, round);
  EXPECT_TRUE(w.ActionSelect->isEnabled());
  w.ActionSelect->trigger();
  EXPECT_EQ(l->Get_protoType(), steel);
  EXPECT_TRUE(w.Result());
  EXPECT_FALSE(w.isVisible());
}

TEST_F(SelectMS, AnInstanceLeafNeedsMaterialAndSortamentAndTakesThePickedInstance) {
  TfrmSelectMS w(sampleCatalogue.session());
  TClassificationLeaf* l = leaf(QStringLiteral("SortamentEx"));
  w.SetLeaf(l);
  EXPECT_FALSE(w.MaterialMode());
  w.show();
  settle();
  TMaterial* steel = material(QStringLiteral("Сталь 45"));
  current(w, steel);
  EXPECT_FALSE(w.ActionSelect->isEnabled());
  current(w, steel, sortament(QStringLiteral("ГОСТ 2590-2006")));
  ASSERT_TRUE(w.ActionSelect->isEnabled());
  TSortamentEx* chosen =
      instance(link(QStringLiteral("Сталь 45"), QStringLiteral("ГОСТ 2590-2006")), QStringLiteral("25"));
  QTimer::singleShot(0, qApp, [chosen] {
    auto* picker = qobject_cast<TfrmSelectSE*>(QApplication::activeModalWidget());
    ASSERT_TRUE(picker);
    ASSERT_TRUE(picker->Panel()->LocateSortamentEx(chosen));
    picker->btSelect->click();
  });
  w.ActionSelect->trigger();
  EXPECT_EQ(l->Get_protoType(), chosen);
  EXPECT_TRUE(w.Result());
}

TEST_F(SelectMS, AReferenceHiddenByTheApplicabilitySwitchIsWarnedAbout) {
  TfrmSelectMS w(sampleCatalogue.session());
  w.SetLeaf(leaf(QStringLiteral("MATERIAL")));
  w.show();
  settle();
  // A material without any instance.
  TMaterial* bare = material(QStringLiteral("08Х18Н10"));
  ASSERT_TRUE(bare);
  ASSERT_EQ(bare->Get_SortamentMaterial().Count(), 0);
  catalogue::TSavedObject ref(bare);
  ref.Kind = KindMaterial;
  EXPECT_TRUE(w.LocateReference(ref, true));
  EXPECT_TRUE(ui.boxes().isEmpty());
  w.SetAbility(true);
  settle();
  EXPECT_FALSE(w.LocateReference(ref, true));
  ASSERT_EQ(ui.boxes().size(), 1);
  EXPECT_TRUE(ui.boxes()[0].text.contains(QStringLiteral("Не удается найти объект")));
  EXPECT_TRUE(ui.boxes()[0].text.startsWith(QStringLiteral("08Х18Н10")));
}

// Select without the window: what it does to the leaf and what it hands
// the instance picker.
TEST_F(SelectMS, SelectSetsThePrototypeAndTellsTheFirstOne) {
  TMaterial* steel = material(QStringLiteral("Сталь 45"));
  TSortament* round = sortament(QStringLiteral("ГОСТ 2590-2006"));
  TClassificationLeaf* l = leaf(QStringLiteral("material"));
  SelectMSState state = SelectMSRefresh({round, steel}, true);
  ASSERT_TRUE(state.enabled);
  EXPECT_FALSE(SelectMSApply(l, {}, true, {}).close) << "Select disabled";
  SelectMSOutcome outcome = SelectMSApply(l, state, true, {});
  EXPECT_TRUE(outcome.close);
  EXPECT_TRUE(outcome.firstPrototype);
  EXPECT_EQ(l->Get_protoType(), steel);
  outcome = SelectMSApply(l, state, true, {});
  EXPECT_TRUE(outcome.close);
  EXPECT_FALSE(outcome.firstPrototype) << "the leaf had one";

  TClassificationLeaf* instanceLeaf = leaf(QStringLiteral("SortamentEx"));
  state = SelectMSRefresh({round, steel}, false);
  TSortamentEx* chosen =
      instance(link(QStringLiteral("Сталь 45"), QStringLiteral("ГОСТ 2590-2006")), QStringLiteral("25"));
  bo::BusinessObject* askedLink = nullptr;
  TSelectionEntry asked;
  const auto pick = [&](bo::BusinessObject* link, const TSelectionEntry& selection, bo::BusinessObject*) {
    askedLink = link;
    asked = selection;
    return static_cast<bo::BusinessObject*>(chosen);
  };
  outcome = SelectMSApply(instanceLeaf, state, false, pick);
  EXPECT_EQ(askedLink, link(QStringLiteral("Сталь 45"), QStringLiteral("ГОСТ 2590-2006")));
  EXPECT_EQ(asked.Material, steel);
  EXPECT_EQ(asked.Sortament, round);
  EXPECT_TRUE(outcome.firstPrototype);
  EXPECT_EQ(instanceLeaf->Get_protoType(), chosen);
  // A pick that chooses nothing leaves the leaf and the window.
  TClassificationLeaf* untouched = leaf(QStringLiteral("SortamentEx"));
  outcome = SelectMSApply(untouched, state, false, [](auto*, const auto&, auto*) { return nullptr; });
  EXPECT_FALSE(outcome.close);
  EXPECT_EQ(untouched->Get_protoType(), nullptr);

  // A reference's trailing instance, and the leaf's prototype reference.
  std::vector<bo::BusinessObject*> path{steel, round, chosen};
  EXPECT_EQ(SplitInstance(path), chosen);
  EXPECT_EQ(path.size(), 2u);
  std::vector<bo::BusinessObject*> alone{chosen};
  EXPECT_EQ(SplitInstance(alone), nullptr) << "an instance alone is the path";
  EXPECT_EQ(InstanceSelection(chosen).Material, steel);
  EXPECT_EQ(InstanceSelection(chosen).Sortament, round);
  EXPECT_FALSE(PrototypeReference(untouched).has_value());
  const std::optional<catalogue::TSavedObject> reference = PrototypeReference(l);
  ASSERT_TRUE(reference.has_value());
  ASSERT_FALSE(reference->Objects.empty());
  EXPECT_EQ(reference->Objects.back(), steel);
}

// The technical-conditions tree reads its documents a second after it comes
// up (Shift+T), lets them go while another tree is shown, and waits again
// after the applicability switch.
TEST_F(SelectMS, TechnicalConditionsTreeIsBoundOnItsTimer) {
  // The sample has no technical conditions: one, saved.
  system().create<TGOST_TU>()->Set_Name(QStringLiteral("ТУ 14-1-0000-2020"));
  catalogue::SaveChanges();
  TfrmSelectMS w(sampleCatalogue.session());
  w.SetLeaf(leaf(QStringLiteral("MATERIAL")));
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  auto* timer = w.findChild<QTimer*>(QStringLiteral("Timer1"));
  ASSERT_NE(timer, nullptr);
  auto rows = [&] { return w.TreeModel(KindDocTU)->rowCount(); };
  QTest::keyClick(&w, Qt::Key_T, Qt::ShiftModifier);
  ASSERT_EQ(w.CurrentTree(), KindDocTU);
  EXPECT_TRUE(timer->isActive());
  QCoreApplication::processEvents();
  EXPECT_EQ(rows(), 0) << "not bound before the timer";
  ASSERT_TRUE(QTest::qWaitFor([&] { return rows() > 0; }, 3000));
  EXPECT_FALSE(timer->isActive()) << "stopped after binding";

  QTest::keyClick(&w, Qt::Key_M, Qt::ShiftModifier);
  ASSERT_EQ(w.CurrentTree(), KindDocMat);
  EXPECT_TRUE(QTest::qWaitFor([&] { return rows() == 0; })) << "let go while another tree is shown";
  EXPECT_FALSE(timer->isActive());

  QTest::keyClick(&w, Qt::Key_T, Qt::ShiftModifier);
  ASSERT_TRUE(QTest::qWaitFor([&] { return rows() > 0; }, 3000));
  w.ActionOnlySE->trigger();
  EXPECT_TRUE(timer->isActive()) << "the switch applied while it is current";
  w.ActionOnlySE->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return rows() > 0; }, 3000));
}

}  // namespace

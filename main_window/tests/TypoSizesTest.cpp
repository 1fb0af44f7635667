// The typo-sizes panel over a copy of the sample catalogue on the offscreen
// platform: its lists and applicability, the instances of the link only,
// paste counts, instance references per tree kind, the filter, zoom and the
// select callback; and its command rules by tables of cases.
#include <QAction>
#include <QApplication>
#include <QTableView>
#include <QTest>

#include "catalogue/Designation.h"
#include "catalogue/SavedObject.h"
#include "catalogue/Session.h"
#include "catalogue/UndoManager.h"
#include "catalogue/testing/OwnWindowContext.h"
#include "core/BORegistry.h"
#include "core/Messages.h"
#include "main_window/favourites/FavouritesWindow.h"
#include "main_window/panels/ObjectsLogic.h"
#include "main_window/panels/TypoSizesLogic.h"
#include "main_window/panels/TypoSizesPanel.h"
#include "main_window/tests/PanelsFixture.h"
#include "main_window/window/MainWindowLogic.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Locator.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/EditorsEntries.h"
#include "window_entries/MainWindowEntries.h"

namespace {

using namespace mainwindow;
using paneltest::settle;

// Each case changes one condition of a state in which the instance commands are enabled, so a
// wrong result points to the rule for that condition.
TEST(TypoSizesRules, InstanceCommands) {
  struct Case {
    const char* name;
    InstanceRefreshInput in;
    bool select, copy, newSE, update, zoomMinus;
  };
  InstanceRefreshInput base;
  base.callback = true;
  base.instanceCurrent = true;
  base.editing = true;
  base.linkCurrent = true;
  base.typoSizeCurrent = true;
  // Equal heights mean the rows are already at their smallest, so zooming out is off in the base
  // state. The case with 65 against 60 turns it on.
  base.rowHeight = base.minRowHeight = 60;
  // Works on a copy, so a change made for one case does not reach the next.
  auto with = [&](auto change) {
    InstanceRefreshInput in = base;
    change(in);
    return in;
  };
  // Selecting needs a callback, an instance and a client that accepts the class SortamentEx; an
  // empty class list accepts it. Copying and updating need an instance and edit mode, while a new
  // instance needs a typo-size and edit mode. Selecting is thus the one of these that survives
  // read mode.
  const Case cases[] = {
      {"all there", base, true, true, true, true, false},
      {"no callback", with([](auto& i) { i.callback = false; }), false, true, true, true, false},
      {"client takes other classes", with([](auto& i) { i.acceptedClasses = {"Material"}; }), false, true,
       true, true, false},
      {"client takes instances", with([](auto& i) {
         i.acceptedClasses = {"Material", "SortamentEx"};
       }),
       true, true, true, true, false},
      {"no instance", with([](auto& i) { i.instanceCurrent = false; }), false, false, true, false, false},
      {"read mode", with([](auto& i) { i.editing = false; }), true, false, false, false, false},
      {"no typo-size", with([](auto& i) { i.typoSizeCurrent = false; }), true, true, false, true, false},
      {"zoomed in", with([](auto& i) { i.rowHeight = 65; }), true, true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TypoSizeCommandStates s;
    RefreshInstanceCommands(c.in, s);
    EXPECT_EQ(s.select.enabled, c.select);
    EXPECT_EQ(s.copy.enabled, c.copy);
    EXPECT_EQ(s.newSE.enabled, c.newSE);
    EXPECT_EQ(s.updateSE.enabled, c.update);
    // Deleting follows the same conditions as updating, so both are compared with one column.
    EXPECT_EQ(s.deleteSE.enabled, c.update);
    EXPECT_EQ(s.zoomMinus.enabled, c.zoomMinus);
    // This refresh greys commands out but leaves them visible, even in read mode; hiding them is
    // the work of ApplyEditable.
    EXPECT_TRUE(s.newSE.visible && s.updateSE.visible && s.deleteSE.visible);
  }
}

TEST(TypoSizesRules, TypoSizeCommandsAndEditable) {
  TypoSizeCommandStates s;
  // One state object passes through the calls below, so each refresh must also undo what the
  // previous one set.
  RefreshTypoSizeCommands({true, true, true, 2}, s);
  EXPECT_TRUE(s.edit.visible && s.edit.enabled && s.paste.enabled);
  RefreshTypoSizeCommands({true, true, false, 0}, s);
  EXPECT_TRUE(s.edit.visible);
  EXPECT_FALSE(s.edit.enabled || s.paste.enabled);
  // Edit mode is the first value and the clipboard's count the last: a filled clipboard does not
  // enable paste in read mode.
  RefreshTypoSizeCommands({false, true, true, 1}, s);
  EXPECT_FALSE(s.edit.visible);
  EXPECT_FALSE(s.paste.enabled) << "read mode pastes nothing, whatever the clipboard holds";
  // Leaving edit mode hides the editing commands as a group. The locator and the applicability
  // switch change no data and stay usable.
  ApplyEditable(false, {}, {false, true, true, 1}, s);
  EXPECT_FALSE(s.newSE.visible || s.paste.visible || s.copy.visible || s.edit.visible);
  EXPECT_TRUE(s.locator.enabled && s.ability.enabled);
}

// The first number is the copies made, and the product of the other two the copies attempted. 6 of
// 3 x 2 needs no second part; 5 of 6 reports one refused copy with the reason; 0 of 0 x 1 refuses
// nothing.
TEST(TypoSizesRules, PasteMessages) {
  EXPECT_EQ(PasteMessage(6, 3, 2), QStringLiteral("Скопировано объектов : 6"));
  EXPECT_EQ(PasteMessage(5, 3, 2),
            QStringLiteral(
                "Скопировано объектов : 5\nОтменено копирование : 1\nПричина: объекты уже существуют !"));
  EXPECT_EQ(PasteMessage(0, 0, 1), QStringLiteral("Скопировано объектов : 0"));
}

// Adds a typo-sizes panel to the catalogue fixture. The panel belongs to the derived class, so it
// is destroyed before the base fixture's members.
class TypoSizes : public paneltest::CatalogueFixture {
 protected:
  // The panel is made on first use, so tests of the logic alone, or with a panel of their own, do
  // not build this one. Later calls return the same panel. The exposure check is an EXPECT because
  // an ASSERT cannot be used in a function that returns a value.
  TfrmTypoSizes& panel() {
    if (!panel_) {
      panel_ = std::make_unique<TfrmTypoSizes>(sampleCatalogue.session(), nullptr);
      panel_->resize(800, 300);
      panel_->show();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(panel_.get()));
    }
    return *panel_;
  }
  QStringList typoSizeTexts() {
    return paneltest::texts(panel().TypoSizes(), &TTypoSizeValue::Get_ItemValue);
  }
  std::unique_ptr<TfrmTypoSizes> panel_;
};

TEST_F(TypoSizes, ApplicabilityOffListsAllTypoSizesOnListsOnlyThoseWithInstances) {
  TfrmTypoSizes& p = panel();
  // A link whose sortament has 15 typo-sizes but no instance of it.
  p.SetSortamentMaterial(newLink(QStringLiteral("Д16"), QStringLiteral("ГОСТ 2590-2006")));
  settle();
  // With applicability off the list depends on the sortament alone, so a link without instances
  // still shows its 15 typo-sizes.
  EXPECT_EQ(p.TypoSizes().size(), 15u);
  EXPECT_TRUE(p.Instances().empty());
  p.ActionAbility->trigger();
  settle();
  EXPECT_TRUE(p.Ability());
  // Applicability keeps typo-sizes that have an instance of this link; the new link has none, so
  // the list empties.
  EXPECT_TRUE(p.TypoSizes().empty());
  p.SetSortamentMaterial(link(QStringLiteral("Сталь 45"), QStringLiteral("ГОСТ 2590-2006")));
  settle();
  // The switch stays on across a change of link, and the new link's instances narrow the 15
  // typo-sizes to six.
  EXPECT_EQ(typoSizeTexts(), (QStringList{"16", "20", "25", "32", "40", "50"}));
  p.ActionAbility->trigger();
  settle();
  EXPECT_EQ(p.TypoSizes().size(), 15u);
}

TEST_F(TypoSizes, AnInstanceOfAnotherMaterialsLinkNeverShows) {
  TfrmTypoSizes& p = panel();
  TSortamentMaterial* l = link(QStringLiteral("Сталь 20"), QStringLiteral("ГОСТ 2590-2006"));
  p.SetSortamentMaterial(l);
  settle();
  // Four materials have an instance of typo-size 20; only this link's shows.
  TTypoSizeValue* twenty = typoSize(QStringLiteral("ГОСТ 2590-2006"), QStringLiteral("20"));
  // Guards the test's meaning: with instances of other links on this typo-size, a panel that did
  // not filter by link would list more than one.
  ASSERT_GE(twenty->Get_sortamentEx().Count(), 4);
  p.LocateTypoSize(twenty);
  settle();
  ASSERT_EQ(p.Instances().size(), 1u);
  EXPECT_EQ(static_cast<TSortamentEx*>(p.Instances()[0])->Get_sortamentMaterial(), l);
  // The link of "Сталь 45" has an instance on 16, as the applicability test shows, but this link
  // has none. The instance list must therefore be empty here too.
  p.LocateTypoSize(typoSize(QStringLiteral("ГОСТ 2590-2006"), QStringLiteral("16")));
  settle();
  EXPECT_TRUE(p.Instances().empty());
  // The diameter, then the area and the mass of one metre the standard tabulates.
  EXPECT_EQ(p.dbgSizes->model()->rowCount(), 3);
  EXPECT_EQ(p.dbgSizes->model()->index(0, 0).data().toString(), QStringLiteral("Диаметр"));
}

TEST_F(TypoSizes, PastingTwoInstancesOntoThreeTypoSizesCountsTheCopyThatExists) {
  TfrmTypoSizes& p = panel();
  TSortamentMaterial* l = link(QStringLiteral("Сталь 45"), QStringLiteral("ГОСТ 2590-2006"));
  p.SetSortamentMaterial(l);
  settle();
  // The program's clipboard, which the panel of the fixture pastes from.
  auto& clip = catalogue::GetClipBoard();
  // Statuses apart, so that the copies of the two are not equal instances.
  instance(l, QStringLiteral("16"))->Set_Status(1);
  // Saved with its new hash, as the instance editor leaves it: the shipped
  // sample stores every instance's hash.
  instance(l, QStringLiteral("16"))->Get_DerivedHC();
  // Saved before copying, so the paste starts from a catalogue without pending changes.
  catalogue::SaveChanges();
  clip.Add(instance(l, QStringLiteral("16")));
  clip.Add(instance(l, QStringLiteral("20")));
  // 10 and 12 are free; the instance of 16 stands on 16 already, so its
  // copy there is the one not made.
  const auto listed = p.TypoSizes();
  // The grid's rows follow the order of TypoSizes(), so the position found in that list is used as
  // the row to select.
  for (const char* value : {"10", "12", "16"}) {
    const int row = int(std::find(listed.begin(), listed.end(),
                                  typoSize(QStringLiteral("ГОСТ 2590-2006"), QString::fromUtf8(value))) -
                        listed.begin());
    // Select adds to the selection instead of replacing it, so after three passes three whole rows
    // are marked.
    p.dbgTypoSizes->selectionModel()->select(p.dbgTypoSizes->model()->index(row, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  const int before = l->Get_sortamentEx().Count();
  // Two instances onto three typo-sizes make six attempts, and one is refused, which leaves five.
  // The copy of 20 onto 16 is made because its status differs from that of the instance already
  // there.
  EXPECT_EQ(p.PasteInstances(), 5);
  EXPECT_EQ(l->Get_sortamentEx().Count(), before + 5);
  ASSERT_EQ(ui.boxes().size(), 1);
  EXPECT_EQ(ui.boxes()[0].text,
            QStringLiteral(
                "Скопировано объектов : 5\nОтменено копирование : 1\nПричина: объекты уже существуют !"));
}

TEST_F(TypoSizes, InstanceReferencePathPerTreeKind) {
  TSortamentMaterial* l = link(QStringLiteral("Сталь 45"), QStringLiteral("ГОСТ 2590-2006"));
  TSortamentEx* e = instance(l, QStringLiteral("20"));
  TMaterial* m = l->Get_material();
  TSortament* s = l->Get_sortament();
  bo::BusinessObject* processing = s->Get_processing();
  bo::BusinessObject* shape = s->Get_shape();
  // A null processing or shape would leave holes in the expected paths below, so the test stops
  // here instead.
  ASSERT_TRUE(processing && shape);
  bo::BusinessObject* doc =
      find(QStringLiteral("GOST.allInstances->select(name=varName)"), QStringLiteral("ГОСТ 1050-2013"));
  ASSERT_TRUE(doc);
  TSelectionEntry entry;
  // The document and the processing come from the tree's selection entry; material and sortament
  // are reached from the instance through its link.
  entry.GOST = doc;
  entry.Processing = processing;
  using Path = std::vector<bo::BusinessObject*>;
  struct Case {
    int kind;
    Path path;
  };
  // A path starts at the root of the tree it is for and ends at the instance. Trees by material
  // put the material before the sortament, the others the sortament first, and the classifier's
  // path is the instance alone.
  const Case cases[] = {
      {KindMaterial, {m, s, e}},
      {KindProcessing, {processing, s, m, e}},
      {KindShape, {shape, s, m, e}},
      {KindDocMat, {doc, m, s, e}},
      {KindDocSort, {doc, s, m, e}},
      {KindDocTU, {doc, s, m, e}},
      {KindDocProc, {doc, processing, s, m, e}},
      {KindClassify, {e}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // The function takes the kind by reference and may change it, so a local copy is passed and
    // then checked to be unchanged.
    int kind = c.kind;
    EXPECT_EQ(InstanceReferencePath(kind, e, &entry), c.path);
    EXPECT_EQ(kind, c.kind);
  }
  // Without a document (the picker's selection) the reference is the
  // materials tree's, never one with a hole.
  for (int k : {int(KindDocMat), int(KindDocTU), int(KindDocProc)}) {
    int kind = k;
    // Without an entry the path has no document to start from, so the function returns the
    // materials path and rewrites the kind to match it. Callers have to use the kind as it is
    // after the call.
    EXPECT_EQ(InstanceReferencePath(kind, e, nullptr), (Path{m, s, e}));
    EXPECT_EQ(kind, KindMaterial);
  }
  // The panel builds the reference on the instance tab only.
  TfrmTypoSizes& p = panel();
  TSelectionTable table;
  table[KindDocSort] = entry;
  // The panel is given the table's address, with the document entry already filled in before the
  // instance is located.
  p.SetSelectionTable(&table);
  p.SetTreeView(KindDocSort);
  p.SetSortamentMaterial(l);
  settle();
  ASSERT_TRUE(p.LocateSortamentEx(e));
  auto ref = p.InstanceReference();
  ASSERT_TRUE(ref);
  EXPECT_EQ(ref->Kind, int(KindDocSort));
  EXPECT_EQ(ref->Objects, (Path{doc, s, m, e}));
  EXPECT_TRUE(ref->GetReference().startsWith(QStringLiteral("4;")));
  // Off the instance tab the panel returns no reference, although an instance was located before.
  p.pcSortamentEx->setCurrentIndex(1);
  EXPECT_FALSE(p.InstanceReference());
}

TEST_F(TypoSizes, FilterFullMatchIgnoresCaseAndLocatingAnInstanceClearsIt) {
  TfrmTypoSizes& p = panel();
  TSortamentMaterial* l = link(QStringLiteral("Ст3сп"), QStringLiteral("ГОСТ 8240-97"));
  p.SetSortamentMaterial(l);
  settle();
  ASSERT_EQ(p.TypoSizes().size(), 5u);
  // Opening the locator starts with the "contains" method, and full match has to be chosen
  // explicitly.
  p.ActionLocator->trigger();
  EXPECT_TRUE(p.qvLocator->isVisible());
  EXPECT_TRUE(p.ActionLocatorContain->isChecked());
  p.ActionLocatorFullHit->trigger();
  EXPECT_EQ(p.qvLocator->Method(), uikit::lmFullHit);
  // Blanks around the value are dropped and case is ignored, so " 10у " finds "10У".
  p.qvLocator->SetValue(QStringLiteral(" 10у "));
  EXPECT_TRUE(p.ActionSearch->isEnabled());
  p.ActionSearch->trigger();
  settle();
  EXPECT_EQ(typoSizeTexts(), QStringList{"10У"});
  // A pattern character typed into "contains" is just a character.
  p.qvLocator->SetMethod(uikit::lmContain);
  // No typo-size contains a bracket, so the right result is an empty list. Read as a pattern, a
  // lone bracket would be malformed.
  p.qvLocator->SetValue(QStringLiteral("("));
  p.ActionSearch->trigger();
  settle();
  EXPECT_TRUE(p.TypoSizes().empty());
  // "2У" is part of "12У", which full match would not have found.
  p.qvLocator->SetValue(QStringLiteral("2У"));
  p.ActionSearch->trigger();
  settle();
  EXPECT_EQ(typoSizeTexts(), QStringList{"12У"});
  // The filter in force hides 16У. The panel must therefore drop the filter before it can make the
  // instance current, which the closed locator and the five rows show.
  ASSERT_TRUE(p.LocateSortamentEx(instance(l, QStringLiteral("16У"))));
  settle();
  EXPECT_FALSE(p.qvLocator->isVisible());
  EXPECT_TRUE(p.qvLocator->Value().isEmpty());
  EXPECT_EQ(p.TypoSizes().size(), 5u);
  EXPECT_EQ(p.CurrentInstance(), instance(l, QStringLiteral("16У")));
}

TEST_F(TypoSizes, ZoomOutStopsAtTheRowHeightOfTheFont) {
  TfrmTypoSizes& p = panel();
  TSortamentMaterial* l = link(QStringLiteral("Сталь 45"), QStringLiteral("ГОСТ 2590-2006"));
  p.SetSortamentMaterial(l);
  settle();
  ASSERT_TRUE(p.LocateSortamentEx(instance(l, QStringLiteral("20"))));
  // The font fixes the smallest row height, and the rows start at it, so zooming in is the one
  // direction left.
  p.SetInstanceFont(QFont(QStringLiteral("Sans"), 10));
  EXPECT_FALSE(p.ActionZoomMinus->isEnabled());
  EXPECT_TRUE(p.ActionZoomPlus->isEnabled());
  const int height = p.InstanceRowHeight();
  const int width = p.DesignationWidth();
  p.ActionZoomPlus->trigger();
  // One step adds 5 to the row height and 10 to the designation width; the step back takes off the
  // same amounts and reaches the minimum again.
  EXPECT_EQ(p.InstanceRowHeight(), height + 5);
  EXPECT_EQ(p.DesignationWidth(), width + 10);
  EXPECT_TRUE(p.ActionZoomMinus->isEnabled());
  p.ActionZoomMinus->trigger();
  EXPECT_EQ(p.InstanceRowHeight(), height);
  EXPECT_EQ(p.DesignationWidth(), width);
  EXPECT_FALSE(p.ActionZoomMinus->isEnabled());
}

TEST_F(TypoSizes, SelectHandsTheReferenceAndInstanceOnlyToAcceptingClients) {
  TfrmTypoSizes& p = panel();
  TSortamentMaterial* l = link(QStringLiteral("Сталь 45"), QStringLiteral("ГОСТ 2590-2006"));
  p.SetSortamentMaterial(l);
  settle();
  TSortamentEx* e = instance(l, QStringLiteral("25"));
  ASSERT_TRUE(p.LocateSortamentEx(e));
  // An instance is current, yet without a callback there is nobody to hand it to.
  EXPECT_FALSE(p.ActionSelectSE->isEnabled());
  QString got;
  bo::BusinessObject* chosen = nullptr;
  // The callback receives ownership of the reference, which is destroyed when it returns, so its
  // text is copied out here.
  p.SetSelectCallback([&](std::unique_ptr<catalogue::TSavedObject> ref, bo::BusinessObject* o) {
    got = ref ? ref->GetReference() : QString();
    chosen = o;
  });
  // Setting the callback refreshes the action by itself, unlike the class list below.
  EXPECT_TRUE(p.ActionSelectSE->isEnabled());
  // The accepted classes are a global list changed behind the panel's back, so the panel has to be
  // told to refresh its actions.
  core::SelectableClasses() = QStringList{QStringLiteral("Material")};
  p.RefreshInstanceActions();
  EXPECT_FALSE(p.ActionSelectSE->isEnabled());
  core::SelectableClasses() = QStringList{QStringLiteral("SortamentEx")};
  p.RefreshInstanceActions();
  ASSERT_TRUE(p.ActionSelectSE->isEnabled());
  p.ActionSelectSE->trigger();
  EXPECT_EQ(chosen, e);
  // The text must survive being parsed and written again, otherwise a client could not store it
  // and find the instance later.
  EXPECT_EQ(got, catalogue::TSavedObject::CreateFromText(system(), got).GetReference());
  // No tree kind was set on the panel, and the reference takes the form of the materials tree:
  // from the material down to the instance.
  EXPECT_TRUE(got.startsWith(QStringLiteral("0;Material:")));
  EXPECT_TRUE(got.endsWith(QStringLiteral("^SortamentEx:") + e->Get_ObjectID()));
}

// The instance's delete confirmation (a stand-in here; its question is the
// delete table's) decides: refused, the instance stays listed and on the
// clipboard; deleted, it leaves both and the change is saved.
TEST_F(TypoSizes, DeleteGoesThroughTheInstancesConfirmation) {
  TfrmTypoSizes& p = panel();
  TSortamentMaterial* l = link(QStringLiteral("Сталь 45"), QStringLiteral("ГОСТ 2590-2006"));
  p.SetSortamentMaterial(l);
  p.SetEditable(true);
  settle();
  TSortamentEx* e = instance(l, QStringLiteral("32"));
  // Placed on the clipboard first, so the test can tell whether a refusal leaves it there and a
  // deletion takes it off.
  catalogue::GetClipBoard().Add(e);
  ASSERT_TRUE(p.LocateSortamentEx(e));
  bool consent = false;
  std::vector<bo::BusinessObject*> asked;
  // Replaces the confirmation window for the length of this scope. The entry itself deletes the
  // object on consent; the panel acts on the answer it returns.
  uikit::ScopedWindowEntry confirmation(editors::kDeleteSortamentEx, [&](bo::BusinessObject* o) {
    asked.push_back(o);
    if (consent) o->Delete();
    return consent;
  });
  p.ActionDeleteSE->trigger();
  // The confirmation is asked once, about exactly the current instance.
  EXPECT_EQ(asked, std::vector<bo::BusinessObject*>{e});
  EXPECT_FALSE(e->isDeleted());
  EXPECT_EQ(p.Instances().size(), 1u);
  EXPECT_EQ(catalogue::GetClipBoard().Count(), 1);
  // The lambda captured the flag by reference, so the second trigger is answered with consent.
  consent = true;
  p.ActionDeleteSE->trigger();
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_TRUE(e->isDeleted());
  EXPECT_EQ(catalogue::GetClipBoard().Count(), 0);
  // No dirty objects are left, so the panel saved the deletion without a separate command.
  EXPECT_TRUE(system().dirtyObjects().empty());
  EXPECT_EQ(p.Instances().size(), 0u);
}

// A panel handed a context of its own copies into that context's
// clipboard, the one its paste command follows; the program's stays empty.
TEST_F(TypoSizes, CopyingAnInstanceFillsTheClipboardOfThePanelsContext) {
  // Declared before the panel, so the context with its clipboard outlives the panel that uses it.
  cattest::OwnWindowContext own;
  // Built directly instead of through the fixture's panel(), because that one is made from the
  // plain session. The sample catalogue is the same in both.
  TfrmTypoSizes p(own.over(sampleCatalogue.session()), nullptr);
  p.resize(800, 300);
  p.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
  TSortamentMaterial* l = link(QStringLiteral("Сталь 45"), QStringLiteral("ГОСТ 2590-2006"));
  p.SetSortamentMaterial(l);
  p.SetEditable(true);
  settle();
  TSortamentEx* e = instance(l, QStringLiteral("32"));
  ASSERT_TRUE(p.LocateSortamentEx(e));
  // Paste starts disabled because the context's own clipboard is empty.
  EXPECT_FALSE(p.ActionPasteSE->isEnabled());
  p.ActionCopySE->trigger();
  EXPECT_EQ(own.clipBoard().GetObjects(QStringLiteral("SortamentEx")), std::vector<bo::BusinessObject*>{e});
  EXPECT_EQ(catalogue::GetClipBoard().Count(), 0);
  // The copy alone re-enables paste; no refresh is called for in between.
  EXPECT_TRUE(p.ActionPasteSE->isEnabled());
}

// The panel's logic alone: an instance needs the link's technical
// conditions; the inputs of the typo-size commands come from the link.
TEST_F(TypoSizes, LogicRefusesInstancesWithoutTechnicalConditions) {
  TSortamentMaterial* l = link(QStringLiteral("Сталь 45"), QStringLiteral("ГОСТ 2590-2006"));
  l->Set_gost_TU(nullptr);  // the sample names them for every link
  TypoSizesLogic logic(catalogue::ProgramContext());
  // Before a link is set the input reports none, so the commands that need a link stay off.
  EXPECT_FALSE(logic.TypoSizeInput(true).linkCurrent);
  logic.SetLink(l);
  const TypoSizeRefreshInput in = logic.TypoSizeInput(true);
  EXPECT_TRUE(in.editing && in.linkCurrent);
  EXPECT_EQ(in.linkVisible, l->Get_Visible());
  bool added = false;
  // Stands in for the instance editor and notes whether it was reached; the refusal has to come
  // before the editor opens.
  uikit::ScopedWindowEntry add(editors::kAddSortamentEx,
                               [&](bo::BusinessObject*, bo::BusinessObject*) -> bo::BusinessObject* {
                                 added = true;
                                 return nullptr;
                               });
  EXPECT_FALSE(logic.NewInstance(typoSize(QStringLiteral("ГОСТ 2590-2006"), QStringLiteral("20"))));
  EXPECT_FALSE(added);
  // Copying is refused by the same rule, since a pasted copy would be a new instance as well. The
  // clipboard therefore stays empty.
  logic.CopyInstance(instance(l, QStringLiteral("20")));
  EXPECT_EQ(catalogue::GetClipBoard().Count(), 0);
  // One box from the new instance and one from the copy, both with the same text.
  ASSERT_EQ(ui.boxes().size(), 2);
  for (const auto& box : ui.boxes())
    EXPECT_EQ(box.text, QStringLiteral("Невозможно создать экземпляр сортамента !\nОтсутствует ГОСТ на ТУ."));
  // The parameter accepts a general business object, so a link can be passed; it is turned down
  // with false, and no confirmation entry is needed here.
  EXPECT_FALSE(logic.DeleteInstance(l)) << "only an instance is deleted here";
}

TEST_F(TypoSizes, NewAndCopyWithoutTechnicalConditionsSayWhy) {
  TfrmTypoSizes& p = panel();
  TSortamentMaterial* l = link(QStringLiteral("Сталь 45"), QStringLiteral("ГОСТ 2590-2006"));
  l->Set_gost_TU(nullptr);  // the sample names them for every link
  p.SetSortamentMaterial(l);
  p.SetEditable(true);
  settle();
  ASSERT_TRUE(p.LocateSortamentEx(instance(l, QStringLiteral("20"))));
  // A disabled QAction ignores trigger(), so the action is enabled by hand to reach the check
  // inside the command.
  p.ActionNewSE->setEnabled(true);
  p.ActionNewSE->trigger();
  ASSERT_EQ(ui.boxes().size(), 1);
  EXPECT_EQ(ui.boxes()[0].text,
            QStringLiteral("Невозможно создать экземпляр сортамента !\nОтсутствует ГОСТ на ТУ."));
  // After the refusal the panel works out its actions again, which undoes the enabling forced
  // above.
  EXPECT_FALSE(p.ActionNewSE->isEnabled());
  p.ActionCopySE->setEnabled(true);
  p.ActionCopySE->trigger();
  // The count is cumulative: the second box comes from the copy command.
  EXPECT_EQ(ui.boxes().size(), 2);
  EXPECT_EQ(catalogue::GetClipBoard().Count(), 0);
}

// Every editor a docked panel opens runs with the catalogue window's command
// refresh off (its focus changes must not recompute the window's commands),
// and the refresh is on again afterwards.
TEST_F(TypoSizes, EditorsOpenedFromThePanelsKeepTheWindowsCommandsStill) {
  TSortamentMaterial* l = link(QStringLiteral("Сталь 45"), QStringLiteral("ГОСТ 2590-2006"));
  // Gives the link technical conditions so that NewInstance gets as far as the editor instead of
  // stopping with a message.
  l->Set_gost_TU(system().create<TGOST_TU>());
  TSortamentEx* e = instance(l, QStringLiteral("32"));
  QStringList opened;
  // Notes which editor was entered and whether command refresh was on at that very moment.
  auto record = [&](const char* editor) {
    opened << QStringLiteral("%1 %2").arg(QString::fromLatin1(editor),
                                          uikit::CommandRefresh() ? "on" : "off");
  };
  // The entries record the call and then answer as if cancelled, so no case changes the catalogue
  // for the next one. The cast gives the lambda the pointer type the entry returns; a plain
  // nullptr would be deduced as another type.
  uikit::ScopedWindowEntry add(editors::kAddSortamentEx, [&](bo::BusinessObject*, bo::BusinessObject*) {
    record("add");
    return static_cast<bo::BusinessObject*>(nullptr);
  });
  uikit::ScopedWindowEntry edit(editors::kEditSortamentEx, [&](TSortamentEx*, int, quintptr) {
    record("instance");
    return false;
  });
  uikit::ScopedWindowEntry remove(editors::kDeleteSortamentEx, [&](bo::BusinessObject*) {
    record("delete");
    return false;
  });
  uikit::ScopedWindowEntry typoSizes(editors::kEditTypoSizes,
                                     [&](int, bo::BusinessObject*) { record("typo-sizes"); });
  uikit::ScopedWindowEntry material(editors::kEditMaterial, [&](int, TMaterial*, quintptr) {
    record("material");
    return false;
  });
  TypoSizesLogic logic(catalogue::ProgramContext());
  logic.SetLink(l);
  // Each case pairs the text that would be recorded with refresh left on with the call that opens
  // the editor.
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"add on", [&] { logic.NewInstance(e->Get_typoSizeValue()); }},
      {"instance on", [&] { TypoSizesLogic::EditInstance(e, int(core::EditChange)); }},
      {"delete on", [&] { logic.DeleteInstance(e); }},
      {"typo-sizes on", [&] { logic.EditTypoSizes(); }},
      {"material on",
       [&] { OpenObjectEditor(this->material(QStringLiteral("Сталь 45")), int(core::EditInfo)); }},
  };
  for (const auto& [expected, open] : cases) {
    SCOPED_TRACE(expected);
    // The list is shared by the cases, so each one starts it empty and must then hold exactly one
    // entry.
    opened.clear();
    ASSERT_TRUE(uikit::CommandRefresh());
    open();
    // " on" is turned into " off": the case "add on" expects "add off", so an editor opened with
    // refresh still running fails with a readable difference.
    EXPECT_EQ(opened, QStringList{QString::fromLatin1(expected).replace(" on", " off")});
    EXPECT_TRUE(uikit::CommandRefresh()) << "on again";
  }
}

// The favourites beside the catalogue window follow the panel: a changed
// instance's favourite is read again, a deleted one's goes.
TEST_F(TypoSizes, FavouritesFollowAChangedOrDeletedInstance) {
  TSortamentMaterial* l = link(QStringLiteral("Сталь 45"), QStringLiteral("ГОСТ 2590-2006"));
  TSortamentEx* e = instance(l, QStringLiteral("32"));
  // The window comes back from its opener entry, and the test keeps the pointer to inspect its
  // tree and delete it later.
  auto* favourites = qobject_cast<FavouritesWindow*>(
      uikit::windowOpener().call(kFavouritesWindow, sampleCatalogue.session(), nullptr));
  ASSERT_NE(favourites, nullptr);
  uikit::windowOpener().call(kAddToFavourites, sampleCatalogue.session(), catalogue::GetObjectReference(e));
  FavouriteNode* node = favourites->logic().FindInstanceNode(e);
  ASSERT_NE(node, nullptr);
  // Returning true means the editor was accepted, so the mode alone decides whether the favourite
  // is read again.
  uikit::ScopedWindowEntry edit(editors::kEditSortamentEx,
                                [&](TSortamentEx*, int, quintptr) { return true; });
  // Information leaves the favourite alone; a change reads its caption anew.
  for (int mode : {int(core::EditInfo), int(core::EditChange)}) {
    // A caption that the instance could not have produced is planted in each pass. If it is still
    // there afterwards, the node was not read again.
    node->caption = QStringLiteral("прежнее");
    TypoSizesLogic::EditInstance(e, mode);
    // Looked up again because reading a favourite anew may replace its node; the old pointer is
    // not relied on.
    node = favourites->logic().FindInstanceNode(e);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->caption, mode == int(core::EditInfo) ? QStringLiteral("прежнее")
                                                         : catalogue::GetSortamentExDesignation(e))
        << mode;
  }
  uikit::ScopedWindowEntry remove(editors::kDeleteSortamentEx, [](bo::BusinessObject* o) {
    o->Delete();
    return true;
  });
  // A temporary logic without a link is enough: deleting works on the instance passed in, and the
  // open favourites window still learns of it.
  ASSERT_TRUE(TypoSizesLogic(catalogue::ProgramContext()).DeleteInstance(e));
  EXPECT_EQ(favourites->logic().FindInstanceNode(e), nullptr);
  for (FavouriteNode* n : favourites->logic().Tree().all()) EXPECT_TRUE(n->isFolder()) << "its node went";
  // The window goes before the stored tree is read, so what follows comes from a separate logic
  // object and not from the live window.
  delete favourites;
  // Stored without it: the next start does not bring it back.
  FavouritesLogic stored(catalogue::ProgramContext(), core::GetConfigRegistry(), system(),
                         FavouritesLogic::Use::Picker);
  stored.LoadOnce();
  // Without this the loop below would also pass on an empty tree, as when nothing had been loaded.
  ASSERT_FALSE(stored.Tree().all().empty());
  for (FavouriteNode* n : stored.Tree().all()) EXPECT_TRUE(n->isFolder());
}

// The instance editor names an instance whose designation is blank (no
// translator here) "?"; the new-instance command keeps that name and saves it.
TEST_F(TypoSizes, ANewInstanceWithABlankDesignationKeepsTheQuestionMarkName) {
  TfrmTypoSizes& p = panel();
  TSortamentMaterial* l = link(QStringLiteral("Сталь 45"), QStringLiteral("ГОСТ 2590-2006"));
  TTypoSizeValue* twelve = typoSize(QStringLiteral("ГОСТ 2590-2006"), QStringLiteral("12"));
  // 12 must be free at the start, otherwise the instance found at the end might not be the new
  // one.
  ASSERT_EQ(instance(l, QStringLiteral("12")), nullptr);
  p.SetSortamentMaterial(l);
  p.SetEditable(true);
  settle();
  p.LocateTypoSize(twelve);
  settle();
  // The new instance is made on the current typo-size, so the location has to have taken effect
  // before the command runs.
  ASSERT_EQ(p.CurrentTypoSize(), twelve);
  // What the editor leaves at OK: the instance on the size and link, named.
  uikit::ScopedWindowEntry add(editors::kAddSortamentEx,
                               [&](bo::BusinessObject* size, bo::BusinessObject* on) -> bo::BusinessObject* {
                                 auto* made = system().create<TSortamentEx>();
                                 made->Set_typoSizeValue(static_cast<TTypoSizeValue*>(size));
                                 made->Set_sortamentMaterial(static_cast<TSortamentMaterial*>(on));
                                 made->Set_Name(QStringLiteral("?"));
                                 return made;
                               });
  // Enabled by hand so that trigger() takes effect whatever state the last refresh left.
  p.ActionNewSE->setEnabled(true);
  p.ActionNewSE->trigger();
  settle();
  // Found through the link and the typo-size, not through the entry's pointer, which shows that
  // the instance really stands on both.
  TSortamentEx* made = instance(l, QStringLiteral("12"));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Get_Name(), "?");
  EXPECT_FALSE(system().hasDirtyObjects()) << "the name is saved";
}

}  // namespace

// The pickers over a copy of the sample catalogue on the offscreen
// platform: select rules and the callback protocol of the tree pickers, the
// document picker's search, the group picker's one tab, the instance
// picker's start; the entries reached through the window opener.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QTreeView>

#include "catalogue/UndoManager.h"
#include "main_window/panels/TypoSizesPanel.h"
#include "main_window/pickers/Pickers.h"
#include "main_window/pickers/PickersLogic.h"
#include "main_window/tests/PanelsFixture.h"
#include "main_window/window/MainWindowLogic.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/views/BoldTreeModel.h"
#include "platform/ui/DialogList.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/MainWindowEntries.h"

namespace {

using namespace mainwindow;
using paneltest::settle;

// Runs the pickers in two ways. Some windows are created directly, started, shown and then worked
// through their widgets; others are opened through the window opener, whose call returns only when
// the window closes, so whenModal has to queue the user's actions beforehand. A tree picker
// reports to a callback with an event, an object and a result the callback may change, and the
// tests log these as Call to check their order: change, select, close. The last test checks the
// rules behind the windows without opening one.
struct Call {
  int event;
  bo::BusinessObject* object;
};

class Pickers : public paneltest::CatalogueFixture {
 protected:
  bo::BusinessObject* objectAt(QTreeView* tree, const QModelIndex& i) {
    // The cast is unchecked: it holds for the pickers' trees, whose model is a TBoldTreeModel.
    return static_cast<boviews::TBoldTreeModel*>(tree->model())->objectAt(i);
  }
  // The first node below `parent` whose object is of the class.
  QModelIndex firstOf(QTreeView* tree, const QString& cls, const QModelIndex& parent = {}) {
    auto* m = static_cast<boviews::TBoldTreeModel*>(tree->model());
    // The children are fetched before they are counted; rowCount alone could miss a branch not
    // opened yet.
    m->fetch(parent);
    for (int r = 0; r < m->rowCount(parent); ++r) {
      const QModelIndex i = m->index(r, 0, parent);
      // Depth first in row order: a node is tested before what lies below it, while `parent`
      // itself is not tested. An invalid index means no object of the class was found.
      if (IsOf(m->objectAt(i), cls)) return i;
      const QModelIndex below = firstOf(tree, cls, i);
      if (below.isValid()) return below;
    }
    return {};
  }
  // Runs `act` on the modal window once it shows.
  void whenModal(std::function<void(QWidget*)> act) {
    // A zero timer fires on the next pass of an event loop, here the one the modal window runs. It
    // must therefore be queued before the blocking call, and `act` is held by copy because this
    // function has returned by then.
    QTimer::singleShot(0, qApp, [act] {
      QWidget* w = QApplication::activeModalWidget();
      // Without a modal window the failure is recorded and only this lambda is left, so `act` does
      // not run on a null window.
      ASSERT_TRUE(w);
      // `act` has to end by closing the window, otherwise the opener's call would not return.
      act(w);
    });
  }
};

TEST_F(Pickers, MaterialPickerForbiddingGroupsAndKeepingOpen) {
  TfrmMaterialSelect w(sampleCatalogue.session());
  w.SetMode(0);
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Выбор материала"));
  std::vector<Call> calls;
  int keepOpen = 1;
  w.Start(
      nullptr,
      [](int event, bo::BusinessObject* o, int& result) {
        EXPECT_EQ(event, PickerCanSelect);
        // Only groups are refused. For other objects the result is left as it came, and that
        // allows the selection.
        if (IsOf(o, QStringLiteral("MaterialGroup"))) result = 0;
      },
      [&](int event, bo::BusinessObject* o, int& result) {
        calls.push_back({event, o});
        // Written for the select event alone. `keepOpen` is captured by reference, so changing it
        // later changes the answer of the same callback.
        if (event == PickerSelect) result = keepOpen;
      });
  w.show();
  settle();
  const QModelIndex group = w.tvTree->model()->index(0, 0);
  w.tvTree->setCurrentIndex(group);
  EXPECT_FALSE(w.ActionSelect->isEnabled());
  EXPECT_FALSE(w.btSelect->isEnabled());
  // Drops whatever starting the picker and moving to the group reported, so the counts below begin
  // at zero.
  calls.clear();
  // The signal is emitted directly, so no mouse position is needed. A forbidden group must not be
  // selected this way either.
  emit w.tvTree->doubleClicked(group);
  EXPECT_TRUE(calls.empty());
  const QModelIndex steel = firstOf(w.tvTree, QStringLiteral("Material"));
  ASSERT_TRUE(steel.isValid());
  w.tvTree->setCurrentIndex(steel);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].event, PickerChange);
  EXPECT_EQ(calls[0].object, objectAt(w.tvTree, steel));
  EXPECT_TRUE(w.ActionSelect->isEnabled());
  // A callee that leaves the result at 1 keeps the picker open.
  w.ActionSelect->trigger();
  // Triggered twice to show that the picker still works after a selection that kept it open.
  w.ActionSelect->trigger();
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(uikit::HasOpenDialogs());
  // From here the callback answers 0, which lets the next selection close the window.
  keepOpen = 0;
  emit w.tvTree->doubleClicked(steel);
  EXPECT_FALSE(w.isVisible());
  EXPECT_FALSE(uikit::HasOpenDialogs());
  // One change, two selections that kept it open, one that closed it, and the close: 1 + 2 + 1 +
  // 1.
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[1].event, PickerSelect);
  EXPECT_EQ(calls[3].event, PickerSelect);
  EXPECT_EQ(calls[4].event, PickerClose);
  // The material picker closes with null even after a selection, unlike the shape picker below.
  EXPECT_EQ(calls[4].object, nullptr);
}

TEST_F(Pickers, TreePickerWithoutCallbacksSelectsNothing) {
  TfrmTreeSelect w(TreePickerKind::Processing, sampleCatalogue.session());
  // Without a select rule a leaf may be selected, but there is nobody to report it to, so the
  // window stays open.
  w.Start(nullptr, {}, {});
  w.show();
  settle();
  const QModelIndex leaf = firstOf(w.tvTree, QStringLiteral("Processing"));
  ASSERT_TRUE(leaf.isValid());
  w.tvTree->setCurrentIndex(leaf);
  EXPECT_TRUE(w.ActionSelect->isEnabled());
  w.ActionSelect->trigger();
  EXPECT_TRUE(w.isVisible());
  w.ActionCollapse->trigger();
  // After collapsing, the leaf chosen before is no longer on offer.
  EXPECT_FALSE(w.ActionSelect->isEnabled());
  w.close();
}

TEST_F(Pickers, ShapePickerStartsOnItsObjectAndClosesOnSelect) {
  auto* shape = find(QStringLiteral("Shape.allInstances->select(name=varName)"), QStringLiteral("Круг"));
  ASSERT_TRUE(shape);
  std::vector<Call> calls;
  // Queued before the opener's call below, which blocks until the button is clicked.
  whenModal([](QWidget* w) {
    EXPECT_EQ(w->objectName(), QStringLiteral("frmShapeSelect"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Выбор формы"));
    // Nothing is chosen first: the picker has to stand on the given shape already, or the click
    // would select nothing.
    w->findChild<QPushButton*>(QStringLiteral("btSelect"))->click();
  });
  const int result = uikit::windowOpener().call(
      kSelectShape, sampleCatalogue.session(), shape,
      [](int, bo::BusinessObject* o, int& result) { result = IsOf(o, QStringLiteral("Shape")) ? 1 : 0; },
      [&](int event, bo::BusinessObject* o, int& result) {
        calls.push_back({event, o});
        // A result of 0 on selection lets the window close, and the blocking call then returns
        // Accepted.
        if (event == PickerSelect) result = 0;
      });
  EXPECT_EQ(result, int(QDialog::Accepted));
  // The change event comes from the picker placing itself on the shape at the start, as the test
  // does not move the selection.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].event, PickerChange);
  EXPECT_EQ(calls[0].object, shape);
  EXPECT_EQ(calls[1].event, PickerSelect);
  EXPECT_EQ(calls[2].event, PickerClose);
  // Closing hands over the current shape, where the material picker gives null.
  EXPECT_EQ(calls[2].object, shape);
}

TEST_F(Pickers, DocumentPickerSearchesLiterallyAndGivesBackTheDocumentOnExit) {
  TfrmDocumSelect w(sampleCatalogue.session());
  // Start refuses a class that is not a document, while the case of a document class name does not
  // matter.
  EXPECT_FALSE(w.Start(nullptr, QStringLiteral("Material")));
  ASSERT_TRUE(w.Start(nullptr, QStringLiteral("gost_mat")));
  w.show();
  settle();
  const auto all = w.Documents();
  // Rows 1 and 2 are used further down, so at least three documents are needed.
  ASSERT_GE(all.size(), 3u);
  // Without a current document the first row is preselected.
  EXPECT_EQ(w.dbgDocuments->currentIndex().row(), 0);
  EXPECT_TRUE(w.ActionSelect->isEnabled());
  // The list follows the text at once; no events have to be run in between.
  w.edSearch->setText(QStringLiteral("1050"));
  ASSERT_EQ(w.Documents().size(), 1u);
  EXPECT_EQ(w.dbgDocuments->model()->index(0, 0).data().toString(), QStringLiteral("ГОСТ 1050-2013"));
  // An unclosed bracket would break a regular expression and the apostrophe further down would end
  // a quoted string in a query. Both must be taken as plain text, and no name contains them.
  w.edSearch->setText(QStringLiteral("ГОСТ ("));
  EXPECT_TRUE(w.Documents().empty());
  EXPECT_FALSE(w.ActionSelect->isEnabled());
  w.edSearch->setText(QStringLiteral("'"));
  EXPECT_TRUE(w.Documents().empty());
  w.edSearch->clear();
  EXPECT_EQ(w.Documents().size(), all.size());
  w.ActionExit->trigger();
  // Leaving gives back what Start was given, here null, even though the first row was preselected.
  EXPECT_EQ(w.Result(), nullptr);

  // The same window is started again, so nothing of the former run may remain, neither the search
  // nor the result.
  ASSERT_TRUE(w.Start(all[1], QStringLiteral("GOST_MAT")));
  w.show();
  settle();
  EXPECT_EQ(w.dbgDocuments->currentIndex().row(), 1);
  w.ActionExit->trigger();
  EXPECT_EQ(w.Result(), all[1]);
  ASSERT_TRUE(w.Start(all[1], QStringLiteral("GOST_MAT")));
  w.show();
  settle();
  // Moves off the given document, so the result shows that the choice wins over the starting
  // value.
  w.dbgDocuments->setCurrentIndex(w.dbgDocuments->model()->index(2, 0));
  w.ActionSelect->trigger();
  EXPECT_EQ(w.Result(), all[2]);
}

// The document picker reads the numbers in names as numbers.
TEST_F(Pickers, DocumentPickerSortsTheNumbersInNamesAsNumbers) {
  // Added out of order on purpose. Compared by characters, 19807 would come before 38 because 1
  // sorts before 3; as numbers the order is 38, 380, 4543, 19807.
  for (const char* name : {"ГОСТ 19807-91", "ГОСТ 380-2005", "ГОСТ 38-73", "ГОСТ 4543-2016"}) {
    auto* d = system().create<TGOST_Mat>();
    d->Set_Name(QString::fromUtf8(name));
  }
  // Saved before the picker starts, so the new standards are also in the stored catalogue it lists
  // from.
  catalogue::SaveChanges();
  TfrmDocumSelect w(sampleCatalogue.session());
  ASSERT_TRUE(w.Start(nullptr, QStringLiteral("GOST_Mat")));
  w.show();
  settle();
  QStringList names;
  for (int r = 0; r < w.dbgDocuments->model()->rowCount(); ++r)
    names << w.dbgDocuments->model()->index(r, 0).data().toString();
  const auto at = [&](const char* name) { return names.indexOf(QString::fromUtf8(name)); };
  // indexOf gives -1 for a missing name, which would satisfy a comparison with "less than". With
  // the first name proved present, each later one has to be present too.
  ASSERT_GE(at("ГОСТ 38-73"), 0) << names.join(", ").toStdString();
  EXPECT_LT(at("ГОСТ 38-73"), at("ГОСТ 380-2005"));
  EXPECT_LT(at("ГОСТ 380-2005"), at("ГОСТ 4543-2016"));
  EXPECT_LT(at("ГОСТ 4543-2016"), at("ГОСТ 19807-91")) << names.join(", ").toStdString();
  w.ActionExit->trigger();
}

TEST_F(Pickers, GroupPickerShowsOnlyTheTabAskedFor) {
  // The class name is matched without regard to case; a class without a tab gives -1.
  EXPECT_EQ(GroupTab(QStringLiteral("shape")), 2);
  EXPECT_EQ(GroupTab(QStringLiteral("Material")), 0);
  EXPECT_EQ(GroupTab(QStringLiteral("sortament")), -1);
  // With no tab to show the call returns null at once. No action is queued for it, so a window
  // opening here would block the test.
  EXPECT_EQ(uikit::windowOpener().call(kSelectGroup, sampleCatalogue.session(), QStringLiteral("sortament"),
                                       false, WId(0)),
            nullptr);
  whenModal([](QWidget* w) {
    auto* tabs = w->findChild<QTabWidget*>(QStringLiteral("pcGroups"));
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Формы"));
    auto* tree = w->findChild<QTreeView*>(QStringLiteral("tvTree"));
    auto* select = w->findChild<QPushButton*>(QStringLiteral("btSelect"));
    // No group is current at first, so the click below works only after the first row has been
    // made current.
    EXPECT_FALSE(select->isEnabled());
    ASSERT_GT(tree->model()->rowCount(), 0);
    tree->setCurrentIndex(tree->model()->index(0, 0));
    select->click();
  });
  // The call returns the group picked in the lambda above, and the class name is again given in
  // another case.
  bo::BusinessObject* group = uikit::windowOpener().call(kSelectGroup, sampleCatalogue.session(),
                                                         QStringLiteral("SHAPE"), false, WId(0));
  EXPECT_TRUE(IsOf(group, QStringLiteral("ShapeGroup")));
}

TEST_F(Pickers, InstancePickerStartsWithApplicableTypoSizesAndSelectsAnInstance) {
  TSortamentMaterial* l = link(QStringLiteral("Сталь 45"), QStringLiteral("ГОСТ 2590-2006"));
  TSortamentEx* e = instance(l, QStringLiteral("32"));
  TSelectionEntry entry;
  entry.Material = l->Get_material();
  entry.Sortament = l->Get_sortament();
  whenModal([&](QWidget* w) {
    // The cast relies on the opener showing this class for the instance picker's entry.
    auto* picker = static_cast<TfrmSelectSE*>(w);
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("Выбор экземпляра сортамента"));
    EXPECT_EQ(picker->edMaterial->text(), QStringLiteral("Сталь 45"));
    TfrmTypoSizes* p = picker->Panel();
    settle();
    EXPECT_TRUE(p->Ability());
    // Six is what the sample catalogue has for this link; a change to the sample changes the
    // number.
    EXPECT_EQ(p->TypoSizes().size(), 6u);
    // The typo-size of the instance given is current.
    EXPECT_EQ(p->CurrentTypoSize(), e->Get_typoSizeValue());
    // A current typo-size is not yet a selection: the button waits for an instance, which
    // LocateSortamentEx supplies.
    EXPECT_FALSE(picker->btSelect->isEnabled());
    ASSERT_TRUE(p->LocateSortamentEx(e));
    EXPECT_TRUE(picker->btSelect->isEnabled());
    picker->btSelect->click();
  });
  bo::BusinessObject* chosen =
      uikit::windowOpener().call(kSelectSortamentEx, static_cast<bo::BusinessObject*>(l), int(KindMaterial),
                                 &entry, static_cast<bo::BusinessObject*>(e));
  EXPECT_EQ(chosen, e);
  // The second run is left through the exit button, and the caller then gets null.
  whenModal([](QWidget* w) { static_cast<TfrmSelectSE*>(w)->btExit->click(); });
  EXPECT_EQ(uikit::windowOpener().call(kSelectSortamentEx, static_cast<bo::BusinessObject*>(l),
                                       int(KindMaterial), &entry, nullptr),
            nullptr);
}

// The pickers' rules without their windows.
TEST_F(Pickers, RulesOfTheTreeDocumentAndGroupPickers) {
  EXPECT_EQ(TreePicker(TreePickerKind::Shape).caption, QStringLiteral("Выбор формы"));
  EXPECT_EQ(TreePicker(TreePickerKind::Processing).caption, QStringLiteral("Выбор обработки"));
  // The material picker takes its caption and help from mode 0, the mode it has by default.
  EXPECT_EQ(TreePicker(TreePickerKind::Material).caption, MaterialPickerCaption(0));
  EXPECT_EQ(TreePicker(TreePickerKind::Material).help, MaterialPickerHelp(0));
  EXPECT_EQ(TreePicker(TreePickerKind::Shape).help, 0);

  TMaterial* steel = material(QStringLiteral("Сталь 45"));
  auto* group = steel->Get_partOf();
  // This rule is behind the null in the close event of the material picker; the shape picker hands
  // over its object.
  EXPECT_EQ(PickerCloseObject(TreePickerKind::Material, steel), nullptr);
  EXPECT_EQ(PickerCloseObject(TreePickerKind::Shape, steel), steel);
  // With no callback given, a leaf may be selected and a group may not.
  EXPECT_TRUE(PickerLeafSelectable(steel, {}));
  EXPECT_FALSE(PickerLeafSelectable(group, {})) << "a double click opens a group";
  const TPickerCallback refuse = [](int, bo::BusinessObject*, int& result) { result = 0; };
  // A callback that sets the result to 0 overrules the default for a leaf.
  EXPECT_FALSE(PickerLeafSelectable(steel, refuse));

  bo::BusinessObject* other = material(QStringLiteral("Сталь 20"));
  // The given document wins even when the list does not contain it, as here. Without one the first
  // in the list is taken, and an empty list gives null.
  EXPECT_EQ(DocumentPreselect(steel, {other}), steel);
  EXPECT_EQ(DocumentPreselect(nullptr, {other, steel}), other);
  EXPECT_EQ(DocumentPreselect(nullptr, {}), nullptr);
  EXPECT_EQ(DocumentName(steel), QStringLiteral("Сталь 45"));
  EXPECT_EQ(DocumentDescription(nullptr), QString());

  // Tab 2 is the number GroupTab gives for shapes, so the two functions have to stay in step.
  const GroupTreeSpec shapes = GroupTree(2, false);
  EXPECT_EQ(shapes.groupClass, QStringLiteral("ShapeGroup"));
  EXPECT_EQ(shapes.caption, QStringLiteral("Формы"));
  EXPECT_EQ(GroupTree(1, true).caption, QStringLiteral("Обработки"));

  const InstancePickerTexts texts =
      InstancePickerTextsOf(link(QStringLiteral("Сталь 45"), QStringLiteral("ГОСТ 2590-2006")));
  EXPECT_EQ(texts.material, QStringLiteral("Сталь 45"));
  EXPECT_FALSE(texts.sortament.isEmpty());
  // A null link gives empty texts instead of failing.
  EXPECT_TRUE(InstancePickerTextsOf(nullptr).material.isEmpty());
}

}  // namespace

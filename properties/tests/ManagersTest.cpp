// The property-definition and contexts managers: their rules without
// widgets, then the windows driven on the offscreen platform.
#include <QAbstractItemModelTester>
#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "catalogue/ClipBoard.h"
#include "catalogue/UndoManager.h"
#include "catalogue/testing/OwnWindowContext.h"
#include "editors/base/EditorDialog.h"
#include "platform/objsys/views/BoldTreeModel.h"
#include "platform/ui/WindowOpener.h"
#include "properties/managers/ContextEditor.h"
#include "properties/managers/TreeManager.h"
#include "properties/tests/PropertiesCatalogue.h"
#include "window_entries/EditorsEntries.h"
#include "window_entries/PropertiesEntries.h"

namespace {

using namespace properties;
using namespace properties::testing;

// Exercises the property-definition and context managers on a sample catalogue at two levels: the
// logic objects alone, where a test sets the selection and then asks which commands are allowed,
// and the tree windows, whose buttons, actions and tree are driven by simulated input. Windows
// opened through the window opener block their caller, so the handler given to whenModal must be
// in place before the call that opens them. The tests share the editing mode, the program's
// clipboard and the transaction level, where level() reads -1 when nothing is open and 0 inside a
// manager opened on its own.
class Managers : public PropertiesCatalogue {
 protected:
  // A null parent gives a group that belongs to no other group. The group is returned so that
  // calls can be nested to build a chain from the outside in.
  TPropDefGroup* newGroup(const QString& name, TPropDefGroup* parent) {
    auto* g = sys().create<TPropDefGroup>();
    g->Set_Name(name);
    g->Set_partOf(parent);
    return g;
  }
  TContext* newContext(const QString& name, TContextGroup* group) {
    auto* c = sys().create<TContext>();
    c->Set_Name(name);
    c->Set_partOf(group);
    return c;
  }
  TContextGroup* contextGroup() {
    auto* g = sys().create<TContextGroup>();
    g->Set_Name("Условия испытаний");
    return g;
  }
};

TEST_F(Managers, CutMovesOnlyOntoAGroupOtherThanItselfAndOutsideItsOwnSubGroups) {
  uikit::SetEditingMode(true);
  TPropDefGroup* physical = groupNamed(QStringLiteral("Физические свойства"));
  TPropDefGroup* mechanical = groupNamed(QStringLiteral("Механические свойства"));
  TPropDefGroup* sub = newGroup("Прочность", mechanical);
  TPropDefGroup* subSub = newGroup("Статическая", sub);
  TPropDef* density = byCode("RO");
  // There is no starting element and the callback is empty, so the selection changes only through
  // setSelected and the logic has no host to report to.
  PropDefManagerLogic logic(sample.session(), 11, nullptr, {});
  logic.setSelected(mechanical);
  // Cutting only marks the selected group as pending; its parent stays as it was until paste is
  // called.
  logic.cutSelected();
  struct Case {
    const char* what;
    bo::BusinessObject* target;
    bool may;
  };
  const Case cases[] = {{"itself", mechanical, false},
                        {"its sub-group", sub, false},
                        {"a sub-group below that", subSub, false},
                        {"a sibling", physical, true},
                        {"a definition", density, false}};
  // The check has to climb the whole chain of parents: the lowest sub-group belongs to
  // "Прочность", not directly to the cut group, so a look at the direct parent alone would let it
  // through and the tree would end in a loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(logic.CanMoveCut(c.target), c.may);
  }
  // A cut definition may go into any group.
  logic.setSelected(density);
  // The second cut replaces the first. The same target was refused a moment ago, when it was
  // itself the cut group, and is accepted now that the definition is pending.
  logic.cutSelected();
  EXPECT_TRUE(logic.CanMoveCut(mechanical));
  EXPECT_FALSE(logic.CanMoveCut(byCode("HB")));
  // The selection now plays the part of the target: paste moves the pending object into whatever
  // is selected at that moment.
  logic.setSelected(mechanical);
  EXPECT_TRUE(logic.pasteEnabled());
  // The result counts pasted copies, so a pure move gives 0. The definition keeps its identity and
  // only its parent changes.
  EXPECT_EQ(logic.paste(), 0);
  EXPECT_EQ(density->Get_partOf(), mechanical);
  // A cut serves one paste and is then forgotten, so a second paste cannot repeat the move.
  EXPECT_EQ(logic.pendingCut(), nullptr);
}

// Hiding groups without children leaves out every group with no listed
// definition anywhere below it, after the caller's condition.
TEST_F(Managers, HiddenEmptyGroupsAreThoseWithNoListedDefinitionBelow) {
  TPropDefGroup* empty = newGroup("Пустая", nullptr);
  TPropDefGroup* onlyEmptySubGroups = newGroup("Только подгруппы", nullptr);
  // The inner call runs first, which gives a chain of groups with children but without a
  // definition. The rule must therefore look for definitions below a group and not just for child
  // nodes.
  newGroup("Пустая подгруппа", newGroup("Подгруппа", onlyEmptySubGroups));
  TPropDefGroup* withDefinition = newGroup("С определением", nullptr);
  TPropDefGroup* deepDefinition = newGroup("Определение глубже", nullptr);
  // The definition sits one group further down, so the outer group stays visible only if the
  // search goes below its direct members.
  addDefinition(newGroup("Вложенная", deepDefinition), "T1", 2);
  addDefinition(withDefinition, "N1", 0);
  TPropDefGroup* onlySystem = newGroup("Только системные", nullptr);
  // A definition made with -1 as its last argument is not listed by the manager, so its group
  // counts as empty even without a caller's condition.
  addDefinition(onlySystem, "S1", 0, -1);
  struct Case {
    TPropDefGroup* group;
    bool hiddenAll, hiddenTexts;
  };
  // Three logics look at the same groups: one without a condition, one that lists only propType=2,
  // and one that never gets the hiding option and serves as the control.
  PropDefManagerLogic all(sample.session(), moSelect, nullptr, {});
  PropDefManagerLogic texts(sample.session(), moSelect, nullptr, {}, QStringLiteral("propType=2"));
  PropDefManagerLogic off(sample.session(), moSelect, nullptr, {});
  all.setHideEmptyGroups(true);
  texts.setHideEmptyGroups(true);
  // "С определением" holds N1 of type 0, so it stays for the first logic and is hidden under
  // propType=2. "Определение глубже" holds T1 of type 2 and stays under both.
  for (const Case& c :
       {Case{empty, true, true}, Case{onlyEmptySubGroups, true, true}, Case{withDefinition, false, true},
        Case{deepDefinition, false, false}, Case{onlySystem, true, true}}) {
    SCOPED_TRACE(c.group->Get_Name().toStdString());
    EXPECT_EQ(all.hidesNode(c.group), c.hiddenAll);
    EXPECT_EQ(texts.hidesNode(c.group), c.hiddenTexts);
    EXPECT_FALSE(off.hidesNode(c.group));
  }
  EXPECT_FALSE(all.hidesNode(byCode("HB")));  // definitions are never hidden
}

TEST_F(Managers, PasteOnADefinitionCopiesTheClipboardIntoItsGroupAndLeavesThePendingCut) {
  uikit::SetEditingMode(true);
  TPropDefGroup* mechanical = groupNamed(QStringLiteral("Механические свойства"));
  TPropDef* density = byCode("RO");
  TPropDef* hardness = byCode("HB");
  PropDefManagerLogic logic(sample.session(), 11, nullptr, {});
  // The program's clipboard outlives a single test, so it is emptied here and again at the end.
  // Leftover contents would enable paste in the first check below.
  catalogue::GetClipBoard().Clear(false);
  logic.setSelected(mechanical);
  logic.cutSelected();
  logic.setSelected(hardness);
  EXPECT_FALSE(logic.pasteEnabled());  // the cut cannot go onto a definition
  logic.setSelected(density);
  logic.copy();
  EXPECT_EQ(logic.pendingCut(), nullptr);  // copying drops the cut
  logic.setSelected(mechanical);
  // The group is cut again after the copy, so that a filled clipboard and a pending cut exist
  // together when paste has to pick one.
  logic.cutSelected();
  logic.setSelected(hardness);
  // The pending group still cannot go onto a definition. Paste is enabled only because the
  // clipboard now has something to copy.
  ASSERT_TRUE(logic.pasteEnabled());
  const int before = mechanical->Get_parts().count();
  // One object is copied and counted. It lands in the group of the selected definition, since a
  // definition cannot hold members itself.
  EXPECT_EQ(logic.paste(), 1);
  EXPECT_EQ(mechanical->Get_parts().count(), before + 1);
  // The cut took no part in this paste, so it stays pending and can still be moved to a fitting
  // target.
  EXPECT_EQ(logic.pendingCut(), mechanical);
  ASSERT_EQ(ui.boxes().size(), 1);
  EXPECT_EQ(ui.boxes()[0].text, QStringLiteral("Скопировано объектов : 1"));
  catalogue::GetClipBoard().Clear(false);
}

// A manager handed a window context of its own copies into that context's
// clipboard, and its clipboard command follows that one, not the program's.
TEST_F(Managers, CopiesIntoTheClipboardOfTheContextItIsHanded) {
  uikit::SetEditingMode(true);
  // Declared before the manager so that it is destroyed after it; the manager's session works on
  // this context until the end.
  cattest::OwnWindowContext own;
  catalogue::GetClipBoard().Clear(false);
  // The manager starts on the definition RO, which is why the copy action is enabled without a
  // click in the tree.
  TfrmTreeManager manager(
      std::make_unique<PropDefManagerLogic>(own.over(sample.session()), 11, byCode("RO"), ManagerCallback{}),
      PropDefManagerTexts());
  show(manager);
  auto* clipBoard = manager.findChild<QAction*>("ActionClipBoard");
  auto* copy = manager.findChild<QAction*>("ActionCopy");
  ASSERT_TRUE(clipBoard && copy);
  EXPECT_FALSE(clipBoard->isEnabled());
  ASSERT_TRUE(copy->isEnabled());
  copy->trigger();
  EXPECT_EQ(own.clipBoard().CountOf(QStringLiteral("PropDef")), 1);
  EXPECT_EQ(catalogue::GetClipBoard().Count(), 0);
  EXPECT_TRUE(clipBoard->isEnabled());
  // The clipboard is emptied behind the manager's back, and the action must still switch off
  // without any input in the window.
  own.clipBoard().Clear(true);
  EXPECT_FALSE(clipBoard->isEnabled());
}

TEST_F(Managers, ActionsFollowTheFlagsTheEditingModeAndTheOptions) {
  TPropDef* hardness = byCode("HB");
  // This logic is built and checked before the editing mode is switched on, so the order of the
  // two halves matters.
  PropDefManagerLogic viewing(sample.session(), 4, nullptr, {});
  viewing.setSelected(hardness);
  EXPECT_FALSE(viewing.newGroupVisible());
  EXPECT_FALSE(viewing.deleteVisible());
  EXPECT_TRUE(viewing.infoEnabled());
  EXPECT_TRUE(viewing.valuesEnabled());
  EXPECT_EQ(viewing.doubleClickAction(), DoubleClickAction::Info);

  uikit::SetEditingMode(true);
  PropDefManagerLogic editing(sample.session(), 11, nullptr, {});
  editing.setSelected(hardness);
  EXPECT_TRUE(editing.deleteEnabled());
  EXPECT_EQ(editing.doubleClickAction(), DoubleClickAction::Change);
  // The selection is not set again between rounds, so deleteEnabled has to read the options from
  // the object at each call and not keep what it saw on selection.
  for (int options : {1, 2, 6}) {
    hardness->Set_Options(options);
    EXPECT_FALSE(editing.deleteEnabled()) << options;
  }
  hardness->Set_Options(0);
  editing.setSelected(groupNamed(QStringLiteral("Механические свойства")));
  EXPECT_FALSE(editing.deleteEnabled());  // it has members
  EXPECT_FALSE(editing.valuesEnabled());
  EXPECT_EQ(editing.doubleClickAction(), DoubleClickAction::None);
}

TEST_F(Managers, AManagerInTheEditingModeAsksOnCancelAndCommitsOnOk) {
  uikit::SetEditingMode(true);
  TPropDef* hardness = byCode("HB");
  {
    TfrmTreeManager manager(
        std::make_unique<PropDefManagerLogic>(sample.session(), 11, hardness, ManagerCallback{}),
        PropDefManagerTexts());
    show(manager);
    // Showing the manager opened its own level, from -1 to 0. OK and a confirmed exit both have to
    // close it.
    EXPECT_EQ(level(), 0);
    QAbstractItemModelTester tester(manager.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(manager.logic().selected(), hardness);
    hardness->Set_Name("Твёрдость HB");
    // The answer is lined up before the click because the question is asked while the click is
    // being handled.
    ui.answer(uikit::AnswerNo);
    QTest::mouseClick(manager.exitButton(), Qt::LeftButton);
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_TRUE(manager.isVisible());  // the user kept the changes
    QTest::mouseClick(manager.okButton(), Qt::LeftButton);
    EXPECT_FALSE(manager.isVisible());
    EXPECT_EQ(level(), -1);
  }
  // No dirty object of this class remains, which shows that OK saved the new name and did not
  // merely close the window.
  EXPECT_FALSE(catalogue::HasDirtyObjectOfClasses(sys(), {&hardness->classInfo()}));
  TfrmTreeManager again(
      std::make_unique<PropDefManagerLogic>(sample.session(), 11, hardness, ManagerCallback{}),
      PropDefManagerTexts());
  show(again);
  hardness->Set_Name("Другое");
  ui.answer(uikit::AnswerYes);
  QTest::mouseClick(again.exitButton(), Qt::LeftButton);
  EXPECT_FALSE(again.isVisible());
  // The rollback goes back to the name committed by the first manager, not to the one the sample
  // started with.
  EXPECT_EQ(hardness->Get_Name(), QStringLiteral("Твёрдость HB"));
}

TEST_F(Managers, PickersClosedWithoutAChoiceReturnWhatTheyWereGiven) {
  TPropDef* hardness = byCode("HB");
  TContextGroup* group = contextGroup();
  TContext* hot = newContext("При 20 °C", group);
  // Escape must give back the element that was passed in, not null, so a caller can assign the
  // result without checking whether the user chose.
  whenModal([](QWidget* modal) {
    EXPECT_EQ(modal->objectName(), QStringLiteral("frmPropDefManager"));
    QTest::keyClick(modal, Qt::Key_Escape);
  });
  EXPECT_EQ(uikit::windowOpener().call(kSelectPropDef, sample.session(), hardness, 0), hardness);
  whenModal([](QWidget* modal) {
    EXPECT_EQ(modal->objectName(), QStringLiteral("frmContextManager"));
    auto* tree = modal->findChild<QTreeView*>("tvTree");
    // The tester lives until the handler returns, so it also watches the model while Escape is
    // processed. In Fatal mode a broken model rule aborts the run.
    QAbstractItemModelTester tester(tree->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QTest::keyClick(modal, Qt::Key_Escape);
  });
  EXPECT_EQ(uikit::windowOpener().call(kSelectContext, sample.session(), hot, 0), hot);
  // A choice is returned.
  TContext* cold = newContext("При -40 °C", group);
  whenModal([&](QWidget* modal) {
    auto* manager = static_cast<TfrmTreeManager*>(modal);
    ASSERT_TRUE(manager->Locate(cold));
    QTest::mouseClick(manager->okButton(), Qt::LeftButton);
  });
  // The picker is given one context and returns the other, so the result must come from the
  // selection at OK.
  EXPECT_EQ(uikit::windowOpener().call(kSelectContext, sample.session(), hot, 0), cold);
}

TEST_F(Managers, ACancelledNewContextIsDeletedAndOutsideTheEditingModeNothingCanBeConfirmed) {
  uikit::SetEditingMode(true);
  TContextGroup* group = contextGroup();
  TfrmTreeManager manager(
      std::make_unique<ContextManagerLogic>(sample.session(), 11, group, ManagerCallback{}),
      ContextManagerTexts());
  show(manager);
  ASSERT_EQ(manager.logic().selected(), group);
  TContext* made = nullptr;
  whenModal(
      [&](QWidget* modal) {
        EXPECT_EQ(modal->objectName(), QStringLiteral("frmContextEditor"));
        // The object is caught while its editor is open, since it cannot be reached through the
        // group after the cancel. A null from the cast is caught by the check below.
        made = dynamic_cast<TContext*>(static_cast<editors::EditorDialog*>(modal)->logic().object());
        QTest::mouseClick(modal->findChild<QPushButton*>("btnExit"), Qt::LeftButton);
      },
      &manager);
  // The call returns only after the editor has closed, so the handler has already filled the
  // pointer when the next line reads it.
  manager.action("ActionNew")->trigger();
  ASSERT_NE(made, nullptr);
  // The pointer can still be asked after the deletion: the object is marked as deleted, and the
  // group no longer counts it as a member.
  EXPECT_TRUE(made->isDeleted());
  EXPECT_EQ(group->Get_parts().count(), 0);
  QTest::mouseClick(manager.okButton(), Qt::LeftButton);

  uikit::SetEditingMode(false);
  TContext* hot = newContext("При 20 °C", group);
  editors::EditorDialog editor(std::make_unique<ContextEditorLogic>(1, hot), "frmContextEditor", 14);
  editor.fill();
  show(editor);
  // A changed name would normally be something to confirm, so the disabled button must come from
  // the editing mode being off.
  editor.nameEdit()->setText("Иное");
  EXPECT_FALSE(editor.okButton()->isEnabled());
}

// The catalogue window's "Свойства..." and "Контексты..." open the managers
// through these entries, for editing in the editing mode.
TEST_F(Managers, TheCatalogueWindowsEntriesOpenTheManagersInOneLevel) {
  uikit::SetEditingMode(true);
  struct Case {
    uikit::WindowEntry<bo::BusinessObject*(const catalogue::Session&, int, bo::BusinessObject*)> entry;
    const char* caption;
  };
  for (const Case& c :
       {Case{editors::kShowPropDefManager, "Свойства"}, Case{editors::kShowContextManager, "Контексты"}}) {
    SCOPED_TRACE(c.caption);
    // Starts at a value that no check expects, so a handler that never runs fails the comparison
    // with 0.
    int levelInside = -2;
    whenModal([&](QWidget* modal) {
      EXPECT_EQ(modal->windowTitle(), QString::fromUtf8(c.caption));
      levelInside = level();
      QTest::mouseClick(modal->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    });
    EXPECT_EQ(uikit::windowOpener().call(c.entry, sample.session(), 11, nullptr), nullptr);
    EXPECT_EQ(levelInside, 0);
    EXPECT_EQ(level(), -1);
  }
}

// An editor docks the manager into its panel to choose a definition: it
// fills the panel without buttons or description, a double click hands the
// definition to the editor and the manager stays; its keys act only inside
// it, and it leaves the editor's level alone.
TEST_F(Managers, ADockedManagerChoosesForItsHostAndStaysInIt) {
  uikit::SetEditingMode(true);
  TPropDefGroup* designations = newGroup("Обозначения", nullptr);
  // The last argument, 3, is what the condition status=3 below selects, so this definition is
  // listed and its group stays visible.
  TPropDef* grade = addDefinition(designations, "GR", 1, 3);
  TPropDefGroup* empty = newGroup("Без обозначений", nullptr);
  catalogue::SaveChanges();
  catalogue::BeginTransaction();  // the host editor's own level
  // Taken as the reference for the checks below: the docked manager must neither raise nor lower
  // it, even when it is destroyed.
  const int hostLevel = level();

  QWidget editor;
  auto* column = new QVBoxLayout(&editor);
  auto* name = new QLineEdit(&editor);
  auto* pnProperty = new QWidget(&editor);
  column->addWidget(name);
  column->addWidget(pnProperty, 1);
  editor.resize(500, 600);
  // The callback holds this list by reference, so the manager must be gone before the list is.
  // Deleting the panel further down sees to that.
  std::vector<std::pair<int, bo::BusinessObject*>> heard;
  TfrmTreeManager* manager =
      DockPropDefManager(sample.session(), moSelect, nullptr, QStringLiteral("status=3"), pnProperty, true,
                         [&](int code, bo::BusinessObject* element, int& answer) {
                           heard.emplace_back(code, element);
                           if (code == mnSelect) answer = 0;
                         });
  show(editor);
  ASSERT_TRUE(manager->isVisible());
  EXPECT_FALSE(manager->isWindow());
  // The manager must fill the panel's contents rectangle less the margins of its layout.
  EXPECT_EQ(manager->geometry(),
            pnProperty->contentsRect().marginsRemoved(pnProperty->layout()->contentsMargins()));
  EXPECT_FALSE(manager->okButton()->isVisible());
  EXPECT_FALSE(manager->findChild<QPlainTextEdit*>("memoDescription")->isVisible());
  EXPECT_EQ(level(), hostLevel);

  QTreeView* tree = manager->tree();
  // Starts false, so a group missing from the model fails the check as well. The row must exist in
  // the model and be hidden only in the view.
  bool emptyHidden = false;
  for (int row = 0; row < tree->model()->rowCount(); ++row)
    if (manager->model()->objectAt(tree->model()->index(row, 0)) == empty)
      emptyHidden = tree->isRowHidden(row, {});
  EXPECT_TRUE(emptyHidden);

  ASSERT_TRUE(manager->Locate(grade));
  const QRect cell = tree->visualRect(tree->currentIndex());
  ASSERT_TRUE(cell.isValid()) << cell.x() << "," << cell.y();
  ASSERT_TRUE(manager->action("ActionSelect")->isEnabled());
  // Locating the definition may already have reported to the host, so the list is emptied to leave
  // only what the mouse causes.
  heard.clear();
  // Item views take mouse input on their viewport, and visualRect gives its position in viewport
  // coordinates, so both events go there.
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, cell.center());
  ASSERT_FALSE(heard.empty());
  // Only the last report is compared, because the clicks may send others before it. The casts make
  // the pair's types match those in the list.
  EXPECT_EQ(heard.back(), std::make_pair(int(mnSelect), static_cast<bo::BusinessObject*>(grade)));
  EXPECT_TRUE(manager->isVisible());  // still there for the next choice

  // Ctrl+Enter and F5 typed in the editor's own field are not the manager's.
  heard.clear();
  name->setFocus();
  QTest::keyClick(name, Qt::Key_Return, Qt::ControlModifier);
  QTest::keyClick(name, Qt::Key_F5);
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(manager->model()->objectAt(tree->currentIndex()), grade);

  // The editor's change made while the manager is docked stays in its level.
  grade->Set_Name(QStringLiteral("Марка"));
  // Takes the docked manager down with its panel while the host's change is uncommitted. It must
  // neither save nor undo that change.
  delete pnProperty;
  EXPECT_EQ(level(), hostLevel);
  EXPECT_EQ(grade->Get_Name(), QStringLiteral("Марка"));
  catalogue::CommitTransaction();
}

}  // namespace

// "Экземпляры сортаментов" over a copy of the sample catalogue with two
// access categories: its rules without widgets (the filters, the category
// commands on a selection, deletion, the red codes, the level of editing
// mode), then the window on the offscreen platform opened through its entry
// as the main window opens it.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QTreeView>

#include "admin/AdminCommon.h"
#include "catalogue/Categories.h"
#include "catalogue/SavedObject.h"
#include "catalogue/UndoManager.h"
#include "codifier/testing/CodifierCatalogue.h"
#include "editors/sortamentexall/SortamentExAllDialog.h"
#include "editors/tests/EditorCatalogue.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/ui/Commands.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/CodifierEntries.h"
#include "window_entries/EditorsEntries.h"
#include "window_entries/MainWindowEntries.h"

using namespace editors;
using editors::testing::settle;
using editors::testing::whenModal;

namespace {

// Checks the list of a sortament's instances twice: first its logic alone, then the real modal
// window driven by clicks and keys. The fixture stores two categories with editing mode on, and
// each showing then works on a transaction level of its own, which is rolled back at close unless
// OK committed it. Loops over cases rely on that rollback to start from the same catalogue again.
// Answers to message boxes are queued before the step that raises the box, and in the window tests
// the last one is often meant for the Exit click that open() makes after the step.
const QString kCategory = QStringLiteral("Крупная");

class SortamentExAll : public editors::testing::EditorCatalogue {
 protected:
  // Editing mode is on by default here, so a test of the read-only behaviour has to switch it off
  // before it shows the logic or opens the window, which is when the level is opened or not.
  SortamentExAll() {
    uikit::SetEditingMode(true);
    sortament = first<TSortament>(QStringLiteral("Sortament.allInstances->select(gost_Sort.name = varName)"),
                                  QStringLiteral("ГОСТ 2590-2006"));
    // The new categories hang under the group that has no parent, the top of the tree which the
    // category panel shows.
    auto* root = static_cast<TAdmCategoryGroup*>(
        bo::ocl::evaluate(sys(), nullptr, u"AdmCategoryGroup.allInstances->select(partOf=nil)->first")
            .object);
    large = category(kCategory, root);
    small = category(QStringLiteral("Мелкая"), root);
    // Saved before any showing opens its level, so that a cancel takes back the assignments made
    // in it but leaves the two categories themselves.
    catalogue::SaveChanges();
  }
  TAdmCategory* category(const QString& name, TAdmCategoryGroup* parent) {
    auto* c = sys().create<TAdmCategory>();
    // The free code is looked up anew for each category, after the one before has been given its
    // own, so large and small do not end up with the same code.
    c->Set_Code(admin::FindFreeCategoryCode(sys()));
    c->Set_Name(name);
    c->Set_Status(1);
    c->Set_partOf(parent);
    admin::FindBuiltInRole(sys())->Get_admCategory().Add(c);
    c->Set_Enabled(true);
    return c;
  }
  // The logic of a showing on the sortament.
  std::unique_ptr<SortamentExAllLogic> shown() {
    // In editing mode show() opens a transaction level, so whoever takes this logic has to call
    // close() on it; tests that read the level afterwards expect -1.
    auto logic = std::make_unique<SortamentExAllLogic>(sampleCatalogue.session());
    logic->show();
    logic->setSortament(sortament);
    return logic;
  }
  // The instances of the sortament as the list shows them without a filter.
  std::vector<TSortamentEx*> all() {
    // Without show() no level is opened, so this can be called before, during and after a showing.
    // The order is by name, the same as in the grid, and so instances[0] is also row 0 of the
    // window.
    SortamentExAllLogic logic(sampleCatalogue.session());
    logic.setSortament(sortament);
    return logic.instances();
  }
  // Gives one letter per instance in the order of the vector: "ANAN" means that the first and
  // third hold the category and the others do not.
  static QString letters(const std::vector<TSortamentEx*>& v, TAdmCategory* c) {
    QString out;
    for (TSortamentEx* s : v) out += s->CategorySybmol(c);
    return out;
  }

  TSortament* sortament = nullptr;
  TAdmCategory* large = nullptr;
  TAdmCategory* small = nullptr;
};

TEST_F(SortamentExAll, TheComboListsTheSortamentsWithInstancesByName) {
  SortamentExAllLogic logic(sampleCatalogue.session());
  QStringList names;
  for (TSortament* s : logic.sortaments()) names << s->Get_Name();
  // The names are compared with a sorted copy of themselves, which checks the order without
  // writing the sample's names into the test.
  QStringList sorted = names;
  sorted.sort();
  EXPECT_EQ(names, sorted);
  EXPECT_TRUE(std::find(logic.sortaments().begin(), logic.sortaments().end(), sortament) !=
              logic.sortaments().end());
  // Every sortament of the sample's instance list, none without instances.
  EXPECT_EQ(names.size(), 9) << names.join('|').toStdString();
}

TEST_F(SortamentExAll, TheFilterExpressionsListAllAssignedOrNotAssigned) {
  const auto instances = all();
  ASSERT_GE(instances.size(), 4u);
  // Assigned before the loop opens a level, so both assignments last through all three cases; a
  // close() takes back only what was done after its show(). With n instances this gives 2 assigned
  // and n - 2 not assigned.
  catalogue::ApplyCategoryToSortamentEx(instances[0], large, QLatin1Char('A'));
  catalogue::ApplyCategoryToSortamentEx(instances[2], large, QLatin1Char('A'));
  struct Case {
    const char* name;
    int toggle;  // 0 none, 1 only assigned, 2 only not assigned
    QString expression;
    size_t count;
  };
  const size_t n = instances.size();
  const Case cases[] = {
      {"none", 0, "sortamentMaterial.sortamentEx->select(visibleFlat)->orderby(name)", n},
      {"only assigned", 1,
       "sortamentMaterial.sortamentEx->select(categoryObject->includes(varCategory))->select(visibleFlat)->"
       "orderby(name)",
       2},
      {"only not assigned", 2,
       "sortamentMaterial.sortamentEx->select(not (categoryObject->includes(varCategory)))->select("
       "visibleFlat)->orderby(name)",
       n - 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto showing = shown();
    SortamentExAllLogic& logic = *showing;
    // The category has to be chosen before the toggle, because a filter does not switch on without
    // one.
    logic.selectCategory(large);
    if (c.toggle == 1) logic.toggleOnlyAssigned();
    if (c.toggle == 2) logic.toggleOnlyNotAssigned();
    // The text is compared literally: varCategory stays a variable in the expression, and the
    // filter stands before visibleFlat and the ordering.
    EXPECT_EQ(logic.listExpression(), c.expression);
    const auto listed = logic.instances();
    EXPECT_EQ(listed.size(), c.count);
    // With a filter on, every listed instance must agree with it, so a right count made up of the
    // wrong instances would still fail.
    if (c.toggle != 0) {
      for (TSortamentEx* s : listed) EXPECT_EQ(logic.marked(s), c.toggle == 1) << s->Get_Name().toStdString();
    }
    logic.close();
  }
}

TEST_F(SortamentExAll, FiltersExcludeEachOtherAndAnotherCategoryClearsThem) {
  const auto showing = shown();
  SortamentExAllLogic& logic = *showing;
  logic.toggleOnlyAssigned();
  EXPECT_FALSE(logic.onlyAssigned()) << "no filter without a category";
  // The result tells whether a filter was switched off by the change. It is false here because
  // none was on, and true further down for small and for null, each time with a filter active.
  EXPECT_FALSE(logic.selectCategory(large));
  logic.toggleOnlyAssigned();
  // Switching on the second filter switches the first one off, so the two are not on together at
  // any time.
  logic.toggleOnlyNotAssigned();
  EXPECT_FALSE(logic.onlyAssigned());
  EXPECT_TRUE(logic.onlyNotAssigned());
  EXPECT_TRUE(logic.selectCategory(small)) << "a filter was dropped";
  EXPECT_FALSE(logic.onlyAssigned() || logic.onlyNotAssigned());
  logic.toggleOnlyAssigned();
  EXPECT_TRUE(logic.selectCategory(nullptr));
  EXPECT_FALSE(logic.filtersEnabled());
  logic.close();
}

// Three instances selected, two of which hold the category.
TEST_F(SortamentExAll, CategoryCommandsOnASelectionTouchOnlyThoseConcerned) {
  struct Case {
    const char* name;
    bool assign;
    int answer;
    QString question;
    QString after;  // letters of the three selected, then of one not selected
  };
  // Each case starts from the letters "ANAN". Assign changes only the second instance and gives
  // "AAAN"; remove changes the first and third and gives "NNNN"; a declined remove leaves "ANAN".
  const Case cases[] = {
      {"assign touches the third only", true, 0, {}, "AAAN"},
      {"remove asks in plural and touches the two", false, uikit::AnswerYes,
       QStringLiteral("Удалить связь выделенных объектов\nс категорией \"Крупная\" ?"), "NNNN"},
      {"remove declined changes nothing", false, uikit::AnswerNo,
       QStringLiteral("Удалить связь выделенных объектов\nс категорией \"Крупная\" ?"), "ANAN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto instances = all();
    ASSERT_GE(instances.size(), 4u);
    const auto showing = shown();
    SortamentExAllLogic& logic = *showing;
    // Made after shown(), hence inside the level of this showing, so that close() takes them back
    // and the next case finds no category on the instances.
    catalogue::ApplyCategoryToSortamentEx(instances[0], large, QLatin1Char('A'));
    catalogue::ApplyCategoryToSortamentEx(instances[2], large, QLatin1Char('A'));
    const std::vector<TSortamentEx*> three{instances[0], instances[1], instances[2]};
    // The current row is the one without the category, yet both commands are enabled: they go by
    // the whole selection, which has instances with the category and one without.
    logic.select(instances[1], three);
    logic.selectCategory(large);
    EXPECT_TRUE(logic.assignEnabled());
    EXPECT_TRUE(logic.reassignEnabled());
    ui.clear();
    int after = 0;
    if (c.assign) {
      // The result and the number of callbacks count the instances really changed, here one of the
      // three selected, as the other two already hold the category.
      EXPECT_EQ(logic.assign([&] { ++after; }), 1);
      EXPECT_EQ(after, 1) << "the grid is told after each";
      EXPECT_FALSE(logic.assignEnabled());
    } else {
      ui.answer(c.answer);
      EXPECT_EQ(logic.removeQuestion(), c.question);
      logic.remove([&] { ++after; });
      EXPECT_EQ(after, c.answer == uikit::AnswerYes ? 2 : 0);
      ASSERT_EQ(ui.boxes().size(), 1u);
      EXPECT_EQ(ui.boxes()[0].text, c.question);
    }
    // The fourth instance is not selected and small is not the chosen category, so both would show
    // a command that reached too far.
    EXPECT_EQ(letters({instances[0], instances[1], instances[2], instances[3]}, large), c.after);
    EXPECT_EQ(letters({instances[0], instances[1], instances[2], instances[3]}, small),
              QStringLiteral("NNNN"));
    logic.close();  // rolled back: the next case starts from the sample
    EXPECT_EQ(letters(three, large), QStringLiteral("NNN"));
  }
}

TEST_F(SortamentExAll, RemovingFromOneAsksWithItsNameAndNothingSelectedDoesNothing) {
  const auto instances = all();
  const auto showing = shown();
  SortamentExAllLogic& logic = *showing;
  catalogue::ApplyCategoryToSortamentEx(instances[1], large, QLatin1Char('A'));
  logic.selectCategory(large);
  // A current row with an empty selection is not enough: the question is empty, nothing is removed
  // and no box appears.
  logic.select(instances[1], {});
  EXPECT_EQ(logic.removeQuestion(), QString());
  EXPECT_EQ(logic.remove(), 0);
  EXPECT_TRUE(ui.boxes().empty());
  logic.select(instances[1], {instances[1]});
  ui.answer(uikit::AnswerYes);
  EXPECT_EQ(logic.remove(), 1);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].text, QStringLiteral("Удалить связь объекта \"%1\"\nс категорией \"Крупная\" ?")
                                    .arg(instances[1]->Get_Name()));
  EXPECT_EQ(instances[1]->CategorySybmol(large), QLatin1Char('N'));
  logic.close();
}

TEST_F(SortamentExAll, CommandStatesFollowEditingModeAndTheCurrentRow) {
  struct Case {
    bool editing;
    bool current;
    bool deleteOn, deleteShown, viewShown, viewOn, showObjectOn;
  };
  // Deleting is enabled with editing mode and a current row together, but visible in editing mode
  // alone. Details are the reverse: visible without editing mode, enabled if there is also a
  // current row. Showing the object needs a current row only.
  const Case cases[] = {
      {true, true, true, true, false, false, true},
      {true, false, false, true, false, false, false},
      {false, true, false, false, true, true, true},
      {false, false, false, false, true, false, false},
  };
  const auto instances = all();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "editing " << c.editing << " current " << c.current);
    // Set before shown(), since show() decides by the mode whether to open a level.
    uikit::SetEditingMode(c.editing);
    const auto showing = shown();
    SortamentExAllLogic& logic = *showing;
    EXPECT_EQ(logic.editing(), c.editing);
    EXPECT_EQ(logic.exitCaption(), c.editing ? QStringLiteral("О&тмена") : QStringLiteral("В&ыход"));
    // The level is -1 while no transaction is open, so the first one opened is 0.
    EXPECT_EQ(level(), c.editing ? 0 : -1) << "a level of its own in editing mode only";
    if (c.current) logic.select(instances[0], {instances[0]});
    EXPECT_EQ(logic.deleteEnabled(), c.deleteOn);
    EXPECT_EQ(logic.codificationEnabled(), c.deleteOn);
    EXPECT_EQ(logic.updateEnabled(), c.deleteOn);
    EXPECT_EQ(logic.categoryEnabled(), c.deleteOn);
    EXPECT_EQ(logic.deleteVisible(), c.deleteShown);
    EXPECT_EQ(logic.categoryVisible(), c.deleteShown);
    EXPECT_EQ(logic.viewVisible(), c.viewShown);
    EXPECT_EQ(logic.viewEnabled(), c.viewOn);
    EXPECT_EQ(logic.showObjectEnabled(), c.showObjectOn);
    EXPECT_FALSE(logic.assignEnabled() || logic.reassignEnabled()) << "no category selected";
    EXPECT_TRUE(logic.closeQuery()) << "nothing changed: no question";
    logic.close();
    EXPECT_EQ(level(), -1);
    EXPECT_TRUE(ui.boxes().empty());
  }
}

TEST_F(SortamentExAll, DeletingOneOrManyAsksItsQuestion) {
  struct Case {
    const char* name;
    int selected;
    int answer;
    QString question;
    int deleted;
  };
  // Taken once for all cases, so the later ones depend on the rollback bringing the deleted
  // instances back under the same pointers.
  const auto instances = all();
  const QString one = QStringLiteral("Удалить объект\n\n\"%1\" ?").arg(instances[0]->Get_DisplayName());
  const Case cases[] = {
      {"one, yes", 1, uikit::AnswerYes, one, 1},
      {"one, no", 1, uikit::AnswerNo, one, 0},
      {"three, yes", 3, uikit::AnswerYes, QStringLiteral("Удалить выделенные объекты ?"), 3},
      {"three, no", 3, uikit::AnswerNo, QStringLiteral("Удалить выделенные объекты ?"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The service keeps the boxes of earlier cases, and the check below expects exactly one for
    // this case.
    ui.clear();
    const auto showing = shown();
    SortamentExAllLogic& logic = *showing;
    const std::vector<TSortamentEx*> selection(instances.begin(), instances.begin() + c.selected);
    logic.select(instances[0], selection);
    ui.answer(c.answer);
    EXPECT_EQ(logic.deleteSelected(), c.deleted > 0);
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, c.question);
    // The list is shorter while the level is still open. close() without ok() then rolls the
    // deletion back, which the count after it confirms.
    EXPECT_EQ(logic.instances().size(), instances.size() - size_t(c.deleted));
    logic.close();
    EXPECT_EQ(all().size(), instances.size()) << "the window's level took the deletion back";
  }
}

TEST_F(SortamentExAll, OkCommitsTheWindowsLevelAndCancelAsksBeforeRollingBack) {
  const auto instances = all();
  // Counted in the table and not in the object system, so that the comparison at the end shows
  // that the deletion reached the database.
  const qint64 stored = storedCount(QStringLiteral("SORTAMENTEX"));
  {
    const auto showing = shown();
    SortamentExAllLogic& logic = *showing;
    logic.select(instances[0], {instances[0]});
    ui.answer(uikit::AnswerYes);
    ASSERT_TRUE(logic.deleteSelected());
    // This second answer is for the question of closeQuery(), as the first was used up by the
    // deletion. After ok() the next closeQuery() passes without a further answer.
    ui.answer(uikit::AnswerNo);
    EXPECT_FALSE(logic.closeQuery()) << "declining keeps the window";
    ASSERT_EQ(ui.boxes().size(), 2u);
    logic.ok();
    EXPECT_TRUE(logic.closeQuery());
    logic.close();
  }
  EXPECT_EQ(level(), -1);
  EXPECT_EQ(storedCount(QStringLiteral("SORTAMENTEX")), stored - 1);
}

TEST_F(SortamentExAll, CodesDifferingFromTheCodifiersAreRed) {
  codtest::CodifierCatalogue cc(sampleCatalogue.session());
  TSortamentEx* instance = cc.instance;
  auto* shape = instance->Get_sortamentMaterial()->Get_sortament()->Get_shape();
  struct Case {
    bool coded;
    QString code;
    bool red;
  };
  // The cases without a codification come first, because the loop assigns it once and does not
  // take it away again. With a codification an empty code counts as different and is red; without
  // one no code is red, not even "777".
  const Case cases[] = {
      {false, QString(), false},
      {false, QStringLiteral("777"), false},
      {true, QStringLiteral("010020733"), false},
      {true, QString(), true},
      {true, QStringLiteral("777"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code.toStdString() + (c.coded ? " coded" : ""));
    // Assigned at the first coded case only; the later ones find it set. The resulting code
    // 010020733 ends in the two codes given here, 07 for the profile and 33 for the size.
    if (c.coded && instance->Get_CodificationCode().isEmpty())
      cc.assign(instance, cc.g002,
                {{cc.profileItem,
                  cc.tableCode(cc.profiles, shape, cc.plain->GetHiddenItem(), QStringLiteral("07"))},
                 {cc.sizeItem, cc.typoSizeCode(instance, QStringLiteral("33"))}});
    instance->Set_Code(c.code);
    EXPECT_EQ(SortamentExAllLogic::codeRed(instance), c.red);
    EXPECT_EQ(SortamentExAllLogic::code(instance), c.code);
  }
  EXPECT_EQ(SortamentExAllLogic::codificationCode(instance), QStringLiteral("010020733"));
  // With no instance the answer is simply not red, so the caller need not check for null first.
  EXPECT_FALSE(SortamentExAllLogic::codeRed(nullptr));
}

// ---- the window

class SortamentExAllWindow : public SortamentExAll {
 protected:
  // The window opened through its entry, as the main window's command
  // does; `step` runs inside it.
  void open(TSortament* preselect, std::function<void(TfrmSortamentExAll&)> step) {
    // The handler is registered before the call below, which returns only when the window has
    // closed. ran shows that the handler really met this form; without it a window that failed to
    // appear would skip the checks in step unnoticed.
    bool ran = false;
    whenModal([&, step](QWidget* modal) {
      auto* form = qobject_cast<TfrmSortamentExAll*>(modal);
      EXPECT_NE(form, nullptr);
      // Another modal widget has to be closed here, or the call that opened it would not return
      // and the test would hang.
      if (!form) {
        modal->close();
        return;
      }
      ran = true;
      settle();
      step(*form);
      // Reached even when an ASSERT in step fails, as that leaves only the lambda. A step that
      // leaves changes behind must therefore queue the answer to the closing question before it
      // ends.
      if (form->isVisible()) form->exitButton()->click();
    });
    uikit::windowOpener().call(kShowSortamentExAll, sampleCatalogue.session(), preselect);
    EXPECT_TRUE(ran);
  }
  static QStringList visibleActions(TfrmSortamentExAll& form) {
    QStringList out;
    // Leaves out separators and the record navigation, and keeps the order of the toolbar, so the
    // caller compares the texts in that order.
    for (QAction* a : form.findChild<QToolBar*>(QStringLiteral("ToolBar"))->actions())
      if (a->isVisible() && !a->isSeparator() && !a->objectName().startsWith(QStringLiteral("ActionFirst")) &&
          !QStringList{"ActionPrior", "ActionNext", "ActionLast"}.contains(a->objectName()))
        out << a->text();
    return out;
  }
  static void click(QTableView* grid, int row, Qt::KeyboardModifiers modifiers = {}) {
    // visualRect() is in viewport coordinates, so the click has to go to the viewport and not to
    // the grid itself.
    const QRect cell = grid->visualRect(grid->model()->index(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, cell.center());
  }
};

TEST_F(SortamentExAllWindow, WithoutEditingModeOnlyExitHelpAndDetailsAndNoQuestion) {
  uikit::SetEditingMode(false);
  open(sortament, [&](TfrmSortamentExAll& form) {
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Экземпляры сортаментов"));
    EXPECT_FALSE(form.okButton()->isVisible());
    EXPECT_EQ(form.exitButton()->text(), QStringLiteral("В&ыход"));
    EXPECT_TRUE(form.helpButton()->isVisible());
    EXPECT_EQ(form.sortamentBox()->currentText(), sortament->Get_DisplayName());
    EXPECT_EQ(form.countField()->text(), QString::number(all().size()));
    // Makes a row current first, since the details command is enabled only with one.
    click(form.grid(), 1);
    EXPECT_EQ(visibleActions(form),
              (QStringList{QStringLiteral("Кодификатор..."), QStringLiteral("Подробнее..."),
                           QStringLiteral("Показать объект в справочнике")}));
    EXPECT_FALSE(form.action("ActionCodification")->isEnabled());
    EXPECT_TRUE(form.action("ActionViewSE")->isEnabled());
    EXPECT_FALSE(form.categoryPanel()->isVisible());
    EXPECT_EQ(level(), -1);
  });
  EXPECT_TRUE(ui.boxes().empty()) << "closing asked nothing";
}

TEST_F(SortamentExAllWindow, CancelAfterDeletingInstancesRestoresThem) {
  const size_t before = all().size();
  open(sortament, [&](TfrmSortamentExAll& form) {
    EXPECT_TRUE(form.okButton()->isVisible());
    EXPECT_EQ(form.exitButton()->text(), QStringLiteral("О&тмена"));
    EXPECT_EQ(level(), 0);
    QTableView* grid = form.grid();
    click(grid, 0);
    // Shift extends the selection from row 0 to row 2, so three rows are deleted and before - 3
    // remain.
    click(grid, 2, Qt::ShiftModifier);
    EXPECT_EQ(grid->selectionModel()->selectedRows().size(), 3);
    ui.answer(uikit::AnswerYes);
    QTest::keyClick(grid, Qt::Key_Delete);
    settle();
    EXPECT_EQ(form.countField()->text(), QString::number(before - 3));
    EXPECT_EQ(grid->model()->rowCount(), int(before - 3));
    ui.answer(uikit::AnswerYes);  // the undo manager's question
  });
  // One box for the deletion and one for the cancel, which open() triggers by clicking Exit after
  // the step.
  ASSERT_EQ(ui.boxes().size(), 2u);
  EXPECT_EQ(ui.boxes()[0].text, QStringLiteral("Удалить выделенные объекты ?"));
  EXPECT_EQ(level(), -1);
  EXPECT_EQ(all().size(), before) << "the instances are back";
}

TEST_F(SortamentExAllWindow, TheCategoryPanelMarksAssignsAndFilters) {
  const auto instances = all();
  open(sortament, [&](TfrmSortamentExAll& form) {
    QTableView* grid = form.grid();
    form.action("ActionCategory")->trigger();
    settle();
    EXPECT_TRUE(form.categoryPanel()->isVisible());
    EXPECT_TRUE(grid->verticalHeader()->isVisible()) << "the indicator column";
    QTreeView* tree = form.categoryTree();
    // indexBelow() walks only the rows the tree displays, so a collapsed group would hide the
    // category from the search below.
    tree->expandAll();
    QModelIndex node;
    for (QModelIndex i = tree->model()->index(0, 0); i.isValid(); i = tree->indexBelow(i))
      if (i.data().toString() == kCategory) node = i;
    ASSERT_TRUE(node.isValid()) << "the category is listed";
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(node).center());
    ASSERT_EQ(form.logic()->category(), large);
    click(grid, 0);
    // Control adds the second row to the first, so the assignment covers two instances and the
    // filters then count 2 and all but 2.
    click(grid, 1, Qt::ControlModifier);
    ASSERT_TRUE(form.action("ActionAssign")->isEnabled());
    QTest::keyClick(grid, Qt::Key_Insert, Qt::ControlModifier);
    settle();
    // The mark is the icon in the row's vertical header; a null icon means that the instance does
    // not hold the category.
    auto marked = [&](int row) {
      return !grid->model()->headerData(row, Qt::Vertical, Qt::DecorationRole).value<QIcon>().isNull();
    };
    EXPECT_TRUE(marked(0));
    EXPECT_TRUE(marked(1));
    EXPECT_FALSE(marked(2));
    // Both selected instances hold the category now, so there is nothing left to assign.
    EXPECT_FALSE(form.action("ActionAssign")->isEnabled());
    form.action("ActionOnlyAssigned")->trigger();
    settle();
    EXPECT_EQ(form.countField()->text(), QStringLiteral("2"));
    EXPECT_TRUE(form.action("ActionOnlyAssigned")->isChecked());
    form.action("ActionOnlyNotAssigned")->trigger();
    settle();
    EXPECT_FALSE(form.action("ActionOnlyAssigned")->isChecked());
    EXPECT_EQ(form.countField()->text(), QString::number(instances.size() - 2));
    // Another node drops the filter.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualRect(tree->model()->index(0, 0)).center());
    settle();
    EXPECT_FALSE(form.action("ActionOnlyNotAssigned")->isChecked());
    EXPECT_EQ(form.countField()->text(), QString::number(instances.size()));
    // Queued for the question asked when open() clicks Exit after this step, as the assignments
    // are still uncommitted.
    ui.answer(uikit::AnswerYes);
  });
  EXPECT_EQ(instances[0]->CategorySybmol(large), QLatin1Char('N')) << "cancelled";
}

// Another program deleted the instance the user gives a category: OK's save
// fails, the window and its level stay, and a cancel takes the change back.
TEST_F(SortamentExAllWindow, ASaveThatFailsKeepsTheWindowAndItsLevel) {
  TSortamentEx* gone = all().front();
  // Only the database row goes; the object stays in memory and in the list, so the user can still
  // select it and the trouble shows at the save.
  deleteAsAnotherProgram(QStringLiteral("SORTAMENTEX"), gone->id());
  // A fatal failure inside the helper ends just the helper, so it has to be asked for here before
  // the window is opened.
  if (HasFatalFailure()) return;
  bool stayed = false;
  // -2 is neither a level nor the -1 for none, so a step that did not get this far cannot pass for
  // a result.
  int levelAfterFailure = -2;
  open(sortament, [&](TfrmSortamentExAll& form) {
    form.action("ActionCategory")->trigger();
    settle();
    QTreeView* tree = form.categoryTree();
    tree->expandAll();
    for (QModelIndex i = tree->model()->index(0, 0); i.isValid(); i = tree->indexBelow(i))
      if (i.data().toString() == kCategory) tree->setCurrentIndex(i);
    click(form.grid(), 0);
    ASSERT_EQ(form.logic()->current(), gone);
    QTest::keyClick(form.grid(), Qt::Key_Insert, Qt::ControlModifier);
    ASSERT_EQ(gone->CategorySybmol(large), QLatin1Char('A'));
    form.okButton()->click();
    // Read inside the step, right after OK, because once open() has returned the window is closed
    // and its level gone in any case.
    stayed = form.isVisible();
    levelAfterFailure = level();
    // For the cancel that follows: open() finds the window still visible and clicks Exit.
    ui.answer(uikit::AnswerYes);
  });
  EXPECT_TRUE(stayed);
  EXPECT_EQ(levelAfterFailure, 0);
  ASSERT_GE(ui.boxes().size(), 2);
  // The order of the boxes matters: the first must be the error of the save, the last the question
  // of the cancel.
  EXPECT_EQ(ui.boxes().front().flags & uikit::BoxIconError, uikit::BoxIconError) << "the failed save is said";
  EXPECT_EQ(ui.boxes().back().flags, uikit::BoxIconWarning | uikit::BoxYesNo) << "the rollback question";
  EXPECT_EQ(level(), -1);
  EXPECT_EQ(gone->CategorySybmol(large), QLatin1Char('N'));
}

TEST_F(SortamentExAllWindow, CodifierIsAskedForWithTheCurrentInstance) {
  std::vector<bo::BusinessObject*> asked;
  uikit::ScopedWindowEntry codifier(
      codifier::kShowCodifier, [&](const catalogue::Session&, bo::BusinessObject* o) { asked.push_back(o); });
  TSortamentEx* second = nullptr;
  open(sortament, [&](TfrmSortamentExAll& form) {
    click(form.grid(), 1);
    second = form.logic()->current();
    QTest::keyClick(form.grid(), Qt::Key_F2);
  });
  // Needed before the comparison, as a null current row passed on as a null object would otherwise
  // count as equal.
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(asked, std::vector<bo::BusinessObject*>{second});
}

TEST_F(SortamentExAllWindow, ShowObjectClosesOnlyWhenTheMainWindowFoundIt) {
  for (const bool found : {false, true}) {
    SCOPED_TRACE(found);
    std::vector<bo::BusinessObject*> located;
    // Stands in for the main window and answers whether it found the object; the form closes on
    // true and stays open on false.
    uikit::ScopedWindowEntry locate(mainwindow::kLocateObject, [&](const catalogue::TSavedObject& r, bool) {
      located.push_back(r.GetObject());
      return found;
    });
    bool openAfter = false;
    TSortamentEx* current = nullptr;
    open(sortament, [&](TfrmSortamentExAll& form) {
      click(form.grid(), 0);
      current = form.logic()->current();
      QTest::keyClick(form.grid(), Qt::Key_F, Qt::AltModifier);
      settle();
      // Taken before the step ends, since open() closes a window that stayed. Nothing was changed,
      // so no answer is queued for that.
      openAfter = form.isVisible();
    });
    EXPECT_EQ(openAfter, !found);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(located, std::vector<bo::BusinessObject*>{current});
  }
}

TEST_F(SortamentExAllWindow, DoubleClickChangesInEditingModeAndShowsDetailsWithout) {
  for (const bool editing : {true, false}) {
    uikit::SetEditingMode(editing);
    std::vector<int> modes;
    // Records the mode the editor is asked for: 1 in editing mode, 2 without. It returns false, so
    // the form is not told of a successful edit.
    uikit::ScopedWindowEntry editor(kEditSortamentEx, [&](TSortamentEx*, int mode, quintptr) {
      modes.push_back(mode);
      return false;
    });
    open(sortament, [&](TfrmSortamentExAll& form) {
      const QRect cell = form.grid()->visualRect(form.grid()->model()->index(0, 0));
      QTest::mouseClick(form.grid()->viewport(), Qt::LeftButton, {}, cell.center());
      QTest::mouseDClick(form.grid()->viewport(), Qt::LeftButton, {}, cell.center());
      EXPECT_TRUE(form.grid()->hasFocus());
    });
    // The vector must hold exactly one mode, so an editor opened twice by one double click would
    // fail as well.
    EXPECT_EQ(modes, std::vector<int>{editing ? 1 : 2});
  }
}

TEST_F(SortamentExAllWindow, ChoosingASortamentInTheComboListsItsInstances) {
  open(nullptr, [&](TfrmSortamentExAll& form) {
    EXPECT_EQ(form.grid()->model()->rowCount(), 0);
    QComboBox* box = form.sortamentBox();
    const int at = box->findText(sortament->Get_DisplayName());
    ASSERT_GE(at, 0);
    box->setFocus();
    // The box starts with nothing chosen, so reaching index at takes at + 1 presses: for index 3,
    // four.
    for (int i = 0; i <= at; ++i) QTest::keyClick(box, Qt::Key_Down);
    ASSERT_EQ(box->currentIndex(), at);
    EXPECT_EQ(form.countField()->text(), QString::number(all().size()));
    // The first instance becomes current by itself, which is why the material and size fields are
    // filled without a click in the grid.
    EXPECT_EQ(form.grid()->currentIndex().row(), 0);
    EXPECT_FALSE(form.materialField()->text().isEmpty());
    EXPECT_FALSE(form.typoSizeField()->text().isEmpty());
  });
}

// The one form serves every session of the process: a catalogue closed
// after a showing leaves nothing the next showing on another one reads.
TEST(SortamentExAllForm, ServesACatalogueOpenedAfterTheLastOneClosed) {
  uikit::AnsweringUiService ui;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // Lives for one round only: the second round opens a new catalogue after the first has been
    // closed, while the form stays the same.
    cattest::OpenCatalogue catalogue;
    ASSERT_TRUE(catalogue.opened());
    auto* sortament = catalogue.first<TSortament>(
        QStringLiteral("Sortament.allInstances->select(gost_Sort.name = varName)"),
        QStringLiteral("ГОСТ 2590-2006"));
    int rows = -1;
    whenModal([&](QWidget* modal) {
      auto* form = qobject_cast<TfrmSortamentExAll*>(modal);
      ASSERT_NE(form, nullptr);
      settle();
      // Enabled by force, because editing mode is not switched on in this test and the command
      // depends on it.
      form->action("ActionCategory")->setEnabled(true);
      form->action("ActionCategory")->trigger();
      form->categoryTree()->expandAll();
      rows = form->grid()->model()->rowCount();
      // Makes the last instance, row 13 of 14, current, so the form has been working with objects
      // of a catalogue that is about to close.
      form->grid()->selectRow(rows - 1);
      settle();
      form->exitButton()->click();
    });
    uikit::windowOpener().call(kShowSortamentExAll, catalogue.session(), sortament);
    EXPECT_EQ(rows, 14);
    EXPECT_EQ(&SortamentExAllForm(), &SortamentExAllForm());
  }
  // No handler is left waiting, so each round's window did appear and was dealt with.
  EXPECT_EQ(editors::testing::dropWaitingForModal(), 0);
}

}  // namespace

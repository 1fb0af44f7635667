// The access tab over the shipped sample: command states, assign
// and remove on an object and on a group's members, the filter texts, and
// the tab's trees on the offscreen platform.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

#include "admin/AdminCommon.h"
#include "admin_windows/AccessTab.h"
#include "catalogue/BoldDataModule.h"
#include "catalogue/Categories.h"
#include "catalogue/testing/OpenCatalogue.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/objsys/views/BoldTreeModel.h"
#include "platform/ui/IconTable.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/AdminEntries.h"

namespace {

using namespace admin;

// Handling one event can post another, so several passes are made before a test reads the widgets.
void settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// Gives each test its own open sample with two new categories, coded 3 and 5, under the root
// group, plus three steels and the group they belong to. Nothing is assigned yet: a test sets the
// letters it needs with ApplyCategory. GoogleTest builds a new fixture for every test, so
// assignments do not carry over.
class AccessTab : public ::testing::Test {
 protected:
  AccessTab() {
    // Without the theme the icon names compared below would have nothing to match.
    uikit::UseIconTheme();
    bo::ObjectSystem& s = sampleCatalogue.system();
    auto* root = static_cast<TAdmCategoryGroup*>(
        bo::ocl::evaluate(s, nullptr, u"AdmCategoryGroup.allInstances->select(partOf=nil)->first").object);
    TAdmRole* role = FindBuiltInRole(s);
    // The codes differ from the categories' places in the list, so a mix-up of code and index
    // shows in the filter texts, where 3 and 5 are expected.
    for (const auto& [code, name] : {std::pair{3, "Конструкторские"}, std::pair{5, "Технологические"}}) {
      auto* c = s.create<TAdmCategory>();
      c->Set_Code(code);
      c->Set_Name(QString::fromUtf8(name));
      c->Set_partOf(root);
      role->Get_admCategory().Add(c);
      (code == 3 ? design : process) = c;
    }
    steels = static_cast<TMaterialGroup*>(find(
        "MaterialGroup.allInstances->select(name='Стали углеродистые качественные конструкционные')->first"));
    for (const char* n : {"Сталь 10", "Сталь 15", "Сталь 20"})
      materials.push_back(static_cast<TMaterial*>(
          find(QStringLiteral("Material.allInstances->select(name='%1')->first").arg(QString::fromUtf8(n)))));
  }
  // Queries through the catalogue's mapper. A result may arrive as a list or as a single object;
  // for a list the first entry is taken.
  static bo::BusinessObject* find(const QString& ocl) {
    const auto e = bo::evaluateQuery(*catalogue::CatalogueMapper(), ocl);
    return e.objects.empty() ? e.object : e.objects.front();
  }
  // The tests meet three letters: 'A' after assigning, 'T' on the group above an assigned object,
  // and 'N' after removal.
  static QChar letter(TCategoryObject* o, TAdmCategory* c) { return AccessTabLogic::letter(o, c); }
  // The categories tree's nodes as "name[*]" (* for the assigned picture).
  static QStringList categoryNodes(TfrmCategory& tab) {
    QStringList out;
    QTreeView* tree = tab.categoriesTree();
    // indexBelow steps through the rows the view has laid out, so children of a collapsed node are
    // missing from the result, and an empty tree gives an empty list.
    for (QModelIndex i = tree->model()->index(0, 0); i.isValid(); i = tree->indexBelow(i)) {
      const QIcon icon = i.data(Qt::DecorationRole).value<QIcon>();
      out << i.data().toString() + (icon.name() == "emblem-ok-symbolic" ? "*" : "");
    }
    return out;
  }
  // Finds the first row with exactly this text among the expanded ones; an invalid index means it
  // is not there.
  static QModelIndex nodeOf(QTreeView* tree, const QString& text) {
    for (QModelIndex i = tree->model()->index(0, 0); i.isValid(); i = tree->indexBelow(i))
      if (i.data().toString() == text) return i;
    return {};
  }

  // Declared before the sample, so it is built earlier and destroyed later, and covers boxes
  // raised while the sample opens or closes.
  uikit::AnsweringUiService ui;
  cattest::OpenCatalogue sampleCatalogue;
  TAdmCategory *design = nullptr, *process = nullptr;
  TMaterialGroup* steels = nullptr;
  std::vector<TMaterial*> materials;
};

TEST_F(AccessTab, CommandStatesFollowTheObjectsLetter) {
  TMaterial* m = materials[0];
  catalogue::ApplyCategory(m, design, 'A');
  struct Case {
    bool editable;
    TAdmCategory* category;
    bool assignVisible, assign, remove;
  };
  // The material holds design but not process. Assigning needs an editable tab and a category not
  // yet held, removing needs one that is held, and without a category neither is enabled.
  // Read-only, both commands are hidden and disabled.
  const Case cases[] = {
      {true, design, true, false, true},     {true, process, true, true, false},
      {true, nullptr, true, false, false},   {false, design, false, false, false},
      {false, process, false, false, false},
  };
  for (const Case& c : cases) {
    AccessTabLogic logic(m, c.editable);
    logic.selectCategory(c.category);
    EXPECT_FALSE(logic.groupMode());
    EXPECT_EQ(logic.assignVisible(), c.assignVisible);
    // Both commands share one visibility, so the table has a single column for it.
    EXPECT_EQ(logic.removeVisible(), c.assignVisible);
    EXPECT_EQ(logic.assignEnabled(), c.assign);
    EXPECT_EQ(logic.removeEnabled(), c.remove);
    // For a single object the filters stay enabled in every row, even without a category or
    // read-only.
    EXPECT_TRUE(logic.filtersEnabled());
  }
}

TEST_F(AccessTab, AssignAndRemoveOnTheObjectAskOnlyToRemove) {
  TMaterial* m = materials[1];
  AccessTabLogic logic(m, true);
  logic.selectCategory(process);
  logic.assign();
  EXPECT_EQ(letter(m, process), 'A');
  EXPECT_EQ(letter(m->Get_partOf(), process), 'T');  // passed on to its group
  EXPECT_TRUE(ui.boxes().isEmpty());
  // The answer is set before the call because the box is answered inside remove(). A No must leave
  // the letter as it was.
  ui.answer(uikit::AnswerNo);
  EXPECT_FALSE(logic.remove());
  EXPECT_EQ(letter(m, process), 'A');
  // One box in total: the question from remove(), with none from the earlier assign().
  ASSERT_EQ(ui.boxes().size(), 1);
  EXPECT_EQ(ui.boxes()[0].text,
            "Удалить связь объекта \"" + m->Get_coDisplayName() + "\"\nс категорией \"Технологические\" ?");
  ui.answer(uikit::AnswerYes);
  EXPECT_TRUE(logic.remove());
  EXPECT_EQ(letter(m, process), 'N');
}

TEST_F(AccessTab, InGroupModeTheCommandsActOnTheSelectedMembers) {
  catalogue::ApplyCategory(materials[2], design, 'A');
  // Passing a group instead of a material is what switches the logic to group mode.
  AccessTabLogic logic(steels, true);
  ASSERT_TRUE(logic.groupMode());
  EXPECT_FALSE(logic.filtersEnabled());
  logic.selectCategory(design);
  EXPECT_TRUE(logic.filtersEnabled());
  EXPECT_FALSE(logic.assignEnabled());  // nothing selected
  logic.selectMembers({materials[2]});
  // The one selected member already holds the category, so there is nothing to assign but
  // something to remove.
  EXPECT_FALSE(logic.assignEnabled());
  EXPECT_TRUE(logic.removeEnabled());
  // Groups among the selection do not count.
  logic.selectMembers({materials[0], materials[1], materials[2], steels});
  // Two of the three materials still lack the category, and one such member is enough to enable
  // the command.
  EXPECT_TRUE(logic.assignEnabled());
  logic.assign();
  for (TMaterial* m : materials) EXPECT_EQ(letter(m, design), 'A');
  // Now every selected material holds it, so the same selection no longer allows assigning.
  EXPECT_FALSE(logic.assignEnabled());
  ui.answer(uikit::AnswerYes);
  EXPECT_TRUE(logic.remove());
  // The count of one also shows that assign() did not ask.
  ASSERT_EQ(ui.boxes().size(), 1);
  EXPECT_EQ(ui.boxes()[0].text, "Удалить связь выделенных объектов\nс категорией \"Конструкторские\" ?");
  for (TMaterial* m : materials) EXPECT_EQ(letter(m, design), 'N');
}

TEST_F(AccessTab, FilterTexts) {
  TMaterial* m = materials[0];
  // The fixed start and end of the category expression; each filter puts its condition between
  // them.
  const QString parts = "parts->select(oclIsKindOf(AdmLeaf)).oclAsType(AdmCategory)";
  const QString tail = "->select(assignedToCurrentUser)->orderby(name)";
  AccessTabLogic logic(m, true);
  EXPECT_EQ(logic.categoriesExpression(), parts + tail);
  logic.toggleOnlyAssigned();
  // The object holds no category yet, so the filter becomes select(false) and gives an empty list
  // instead of dropping the condition and showing everything.
  EXPECT_EQ(logic.categoriesExpression(), parts + "->select(false)" + tail);
  catalogue::ApplyCategory(m, design, 'A');
  // The same logic object gives a new text after the assignment, so the expression follows the
  // object's current letters.
  EXPECT_EQ(logic.categoriesExpression(), parts + "->select((code=3))" + tail);
  logic.toggleOnlyNotAssigned();
  // The two filters exclude each other: switching one on switches the other off.
  EXPECT_FALSE(logic.onlyAssigned());
  // Of the codes 3 and 5 the object holds 3, which leaves 5.
  EXPECT_EQ(logic.categoriesExpression(), parts + "->select((code=5))" + tail);
  catalogue::ApplyCategory(m, process, 'A');
  // With both categories held nothing is left to list, so select(false) appears again.
  EXPECT_EQ(logic.categoriesExpression(), parts + "->select(false)" + tail);
  logic.toggleOnlyNotAssigned();
  // Toggling the active filter a second time removes it and brings back the plain text.
  EXPECT_EQ(logic.categoriesExpression(), parts + tail);

  AccessTabLogic group(steels, true);
  EXPECT_EQ(group.memberGroupsExpression(), "parts->filterOnType(AbsTreeNode)->orderby(name)");
  EXPECT_EQ(group.memberLeavesExpression(), "parts->filterOnType(AbsTreeLeaf)->orderby(name)");
  group.selectCategory(process);
  group.toggleOnlyAssigned();
  // In group mode the filter tests each member's category string. Process has code 5, so the fifth
  // character is compared, written as the range 5 to 5.
  EXPECT_EQ(group.memberLeavesExpression(),
            "parts->filterOnType(AbsTreeLeaf)->select(category.subString(5,5)='A')->orderby(name)");
  group.toggleOnlyNotAssigned();
  // The opposite filter differs in the comparison alone, so a member with 'T' or 'N' at that place
  // passes.
  EXPECT_EQ(group.memberLeavesExpression(),
            "parts->filterOnType(AbsTreeLeaf)->select(category.subString(5,5)<>'A')->orderby(name)");
  // Another category shows every member again; the window is told.
  EXPECT_TRUE(group.selectCategory(design));
  EXPECT_FALSE(group.onlyAssigned() || group.onlyNotAssigned());
  EXPECT_FALSE(group.selectCategory(process)) << "no filter was on";
  EXPECT_EQ(group.memberLeavesExpression(), "parts->filterOnType(AbsTreeLeaf)->orderby(name)");
  // The category tree is not filtered in group mode.
  EXPECT_EQ(group.categoriesExpression(), parts + tail);
}

TEST_F(AccessTab, TheAssignedMarkAndTheTrees) {
  TMaterial* m = materials[0];
  catalogue::ApplyCategory(m, design, 'A');
  AccessTabLogic single(m, true);
  EXPECT_TRUE(single.categoryMarked(design));
  EXPECT_FALSE(single.categoryMarked(process));
  AccessTabLogic group(steels, true);
  // The material under this group holds design, yet the category itself stays unmarked here.
  EXPECT_FALSE(group.categoryMarked(design)) << "group mode marks the members";
  EXPECT_FALSE(group.memberMarked(m)) << "no category selected";
  group.selectCategory(design);
  EXPECT_TRUE(group.memberMarked(m));
  EXPECT_FALSE(group.memberMarked(materials[1]));
  // A null member is accepted and counts as unmarked.
  EXPECT_FALSE(group.memberMarked(nullptr));

  const boviews::TreeDescription categories = single.categoriesTree();
  ASSERT_EQ(categories.levels.size(), 2u);
  // The order matters: subgroups are listed ahead of the categories, and below, member groups
  // ahead of the leaves.
  EXPECT_EQ(categories.levels[0].children,
            QStringList({AccessTabLogic::subgroupsExpression(), single.categoriesExpression()}));
  const boviews::TreeDescription members = group.membersTree();
  ASSERT_EQ(members.levels.size(), 2u);
  EXPECT_EQ(members.levels[0].children,
            QStringList({group.memberGroupsExpression(), group.memberLeavesExpression()}));
}

TEST_F(AccessTab, TheTabShowsTheObjectsCategoriesMarked) {
  TMaterial* m = materials[0];
  catalogue::ApplyCategory(m, design, 'A');
  QWidget panel;
  auto* tab = static_cast<TfrmCategory*>(
      uikit::windowOpener().call(kCreateCategoryPanel, &panel, static_cast<TCategoryObject*>(m), true));
  panel.resize(400, 300);
  panel.show();
  // isVisible() and the rows of the view are meaningful once the panel is on screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  settle();
  EXPECT_FALSE(tab->membersPanel()->isVisible());
  EXPECT_EQ(categoryNodes(*tab), (QStringList{"Категории доступа", "Конструкторские*", "Технологические"}));
  // No category has been chosen yet, so there is nothing to assign.
  EXPECT_FALSE(tab->assignAction()->isEnabled());
  tab->categoriesTree()->setCurrentIndex(nodeOf(tab->categoriesTree(), "Технологические"));
  settle();
  EXPECT_TRUE(tab->assignAction()->isEnabled());
  EXPECT_FALSE(tab->removeAction()->isEnabled());
  tab->assignAction()->trigger();
  settle();
  EXPECT_EQ(letter(m, process), 'A');
  // The star on the second category shows that the tree is refreshed after an assignment without
  // being rebuilt by the test.
  EXPECT_EQ(categoryNodes(*tab), (QStringList{"Категории доступа", "Конструкторские*", "Технологические*"}));
  EXPECT_TRUE(tab->removeAction()->isEnabled());

  // Only the ones not assigned: none left.
  tab->onlyNotAssignedAction()->trigger();
  settle();
  // Both categories are assigned by now, so the root node alone remains.
  EXPECT_EQ(categoryNodes(*tab), QStringList{"Категории доступа"});
  tab->onlyAssignedAction()->trigger();
  settle();
  EXPECT_FALSE(tab->onlyNotAssignedAction()->isChecked());
  // Three rows: the root and its two assigned categories.
  EXPECT_EQ(categoryNodes(*tab).size(), 3);
}

// The models are checked where no filter resets them: the tester walks a
// model inside its reset signal, which a model that reads on demand
// cannot take.
TEST_F(AccessTab, ReadOnlyTheCategoryCommandsAreNotShown) {
  QWidget panel;
  TfrmCategory* tab = CreateCategoryPanel(&panel, steels, false);
  // Attached before the panel is shown, so rows read during layout and by expandAll() are checked
  // as they arrive. In Fatal mode a broken model rule aborts the test program.
  QAbstractItemModelTester categories(tab->categoriesModel(),
                                      QAbstractItemModelTester::FailureReportingMode::Fatal);
  QAbstractItemModelTester members(tab->membersModel(),
                                   QAbstractItemModelTester::FailureReportingMode::Fatal);
  panel.resize(500, 300);
  panel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  settle();
  EXPECT_FALSE(tab->assignAction()->isVisible());
  EXPECT_FALSE(tab->removeAction()->isVisible());
  // Filtering changes no data, so it remains available when the tab is read-only.
  EXPECT_TRUE(tab->onlyAssignedAction()->isVisible());
  tab->membersTree()->expandAll();
  settle();
  EXPECT_TRUE(nodeOf(tab->membersTree(), "Сталь 10").isValid());
}

TEST_F(AccessTab, InGroupModeTheMembersAreListedAndSelected) {
  catalogue::ApplyCategory(materials[2], design, 'A');
  QWidget panel;
  TfrmCategory* tab = CreateCategoryPanel(&panel, steels, true);
  panel.resize(500, 300);
  panel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  settle();
  ASSERT_TRUE(tab->membersPanel()->isVisible());
  QTreeView* members = tab->membersTree();
  EXPECT_TRUE(nodeOf(members, "Сталь 10").isValid());
  // In group mode the filters refer to the selected category, and none is selected yet.
  EXPECT_FALSE(tab->onlyAssignedAction()->isEnabled());
  tab->categoriesTree()->setCurrentIndex(nodeOf(tab->categoriesTree(), "Конструкторские"));
  settle();
  EXPECT_TRUE(tab->onlyAssignedAction()->isEnabled());
  // Members holding the category show the assigned picture.
  EXPECT_EQ(nodeOf(members, "Сталь 20").data(Qt::DecorationRole).value<QIcon>().name(), "emblem-ok-symbolic");
  // A member without the category has no picture at all, hence a null icon and not one with
  // another name.
  EXPECT_TRUE(nodeOf(members, "Сталь 10").data(Qt::DecorationRole).value<QIcon>().isNull());
  for (const char* n : {"Сталь 10", "Сталь 15", "Сталь 20"})
    members->selectionModel()->select(nodeOf(members, n), QItemSelectionModel::Select);
  settle();
  EXPECT_TRUE(tab->assignAction()->isEnabled());
  tab->assignAction()->trigger();
  for (TMaterial* m : materials) EXPECT_EQ(letter(m, design), 'A');

  tab->onlyAssignedAction()->trigger();
  settle();
  EXPECT_TRUE(tab->onlyAssignedAction()->isChecked());
  // Another category clears the filter.
  tab->categoriesTree()->setCurrentIndex(nodeOf(tab->categoriesTree(), "Технологические"));
  settle();
  // The logic clears its filter when the category changes; this checks that the action's tick
  // follows.
  EXPECT_FALSE(tab->onlyAssignedAction()->isChecked());
}

// The tab is destroyed with its editor while one of its trees holds the
// focus: the focus change that follows must not reach the half-gone tab.
TEST_F(AccessTab, DestroyedWhileATreeHoldsTheFocus) {
  struct Case {
    const char* name;
    TCategoryObject* object;
    // A pointer to the getter lets one loop body cover both trees, since the tab exists only
    // inside the loop.
    QTreeView* (TfrmCategory::*tree)() const;
  };
  const Case cases[] = {
      {"the categories of an object", materials[0], &TfrmCategory::categoriesTree},
      {"the members of a group", steels, &TfrmCategory::membersTree},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget panel;
    // Another focusable widget in the same panel gives the focus somewhere to go when the tab is
    // deleted.
    auto* other = new QTreeView(&panel);
    TfrmCategory* tab = CreateCategoryPanel(&panel, c.object, true);
    panel.layout()->addWidget(other);
    panel.resize(500, 300);
    panel.show();
    panel.activateWindow();
    // A widget becomes the application's focus widget only in the active window, so being exposed
    // is not enough here.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    QTreeView* tree = (tab->*c.tree)();
    tree->setFocus();
    settle();
    // Asserted because the deletion below would prove nothing if the tree did not hold the focus.
    ASSERT_EQ(QApplication::focusWidget(), tree);
    EXPECT_TRUE(tab->collapseAction()->isEnabled());
    // The tab goes before its panel, which stays alive to take the focus change.
    delete tab;
    settle();
    // tree is dangling by now; its address is compared but not followed.
    EXPECT_NE(QApplication::focusWidget(), tree);
  }
}

}  // namespace

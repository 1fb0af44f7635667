// The category manager over the shipped sample: command states, new,
// deleted, moved categories and groups, the object lists with their
// options and type filter, removing links, the one transaction; and the
// window driven by keys and clicks on the offscreen platform.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTreeView>

#include "admin/AdminCommon.h"
#include "admin_windows/CategoryAllDialog.h"
#include "admin_windows/UserRightsLogic.h"
#include "catalogue/Categories.h"
#include "catalogue/UndoManager.h"
#include "catalogue/testing/OpenCatalogue.h"
#include "model/MaterialClasses_classes.h"
#include "model/Visibility.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/objsys/views/BoldTreeModel.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/AdminEntries.h"

namespace {

using namespace admin;
using Node = CategoryAllLogic::Node;

// Builds one small tree for the tests: root holds the group outer and the category process (code
// 5), and outer holds the group inner and the category design (code 3). Tests tag materials with
// ApplyCategory, drive a CategoryAllLogic over these nodes, then read the result back from the
// same object system. A Node pairs the selected object with the parent it is shown under, so the
// root group has a null parent.
class CategoryAll : public ::testing::Test {
 protected:
  CategoryAll() {
    bo::ObjectSystem& s = sample.system();
    root = static_cast<TAdmCategoryGroup*>(
        bo::ocl::evaluate(s, nullptr, u"AdmCategoryGroup.allInstances->select(partOf=nil)->first").object);
    outer = group("Внешняя", root);
    inner = group("Внутренняя", outer);
    design = category(3, "Конструкторские", outer);
    process = category(5, "Технологические", root);
    // The order matters to the tests: materials[0] is "Сталь 10", [1] is "Сталь 15" and [2] is
    // "Сталь 20".
    for (const char* n : {"Сталь 10", "Сталь 15", "Сталь 20"})
      materials.push_back(sample.first<TMaterial>(
          QStringLiteral("Material.allInstances->select(name=varName)->first"), QString::fromUtf8(n)));
  }
  // The type filter is reached through a static function, so an unticked class would stay off for
  // the next test. The destructor body runs before the members go, so the catalogue is still open
  // here.
  ~CategoryAll() override {
    for (catalogue::TMyCategoryClass* c : CategoryAllLogic::filterClasses()) c->SetEnabled(true);
  }
  TAdmCategoryGroup* group(const char* name, TAdmCategoryGroup* parent) {
    auto* g = sample.system().create<TAdmCategoryGroup>();
    g->Set_Name(QString::fromUtf8(name));
    g->Set_Status(1);
    g->Set_partOf(parent);
    return g;
  }
  // A category counts for the user's rights through the built-in role, so each one made here joins
  // it and is enabled, as a category made by insertCategory is expected to be.
  TAdmCategory* category(int code, const QString& name, TAdmCategoryGroup* parent) {
    auto* c = sample.system().create<TAdmCategory>();
    c->Set_Code(code);
    c->Set_Name(name);
    c->Set_Status(1);
    c->Set_partOf(parent);
    FindBuiltInRole(sample.system())->Get_admCategory().Add(c);
    c->Set_Enabled(true);
    return c;
  }
  // The editor callback takes the place of the edit window: it may change the element, and its
  // result tells whether the user accepted. Tests that open no editor leave it empty. The refresh
  // callback captures this fixture, so the returned logic must not outlive it.
  CategoryAllLogic logic(CategoryAllLogic::ElementEditor editor = {}) {
    return CategoryAllLogic(sample.session(), std::move(editor), [this] { ++rightsRefreshed; });
  }
  // The objects the manager lists under a category.
  std::vector<bo::BusinessObject*> listed(const CategoryAllLogic& l, TAdmCategory* c) {
    // The expression text depends on the code alone, and its cObject is resolved from the category
    // passed as context. Both must therefore come from the same category.
    return bo::ocl::evaluate(sample.system(), c, l.objectsExpression(c->Get_Code())).objects;
  }
  static bool has(const std::vector<bo::BusinessObject*>& v, bo::BusinessObject* o) {
    return std::find(v.begin(), v.end(), o) != v.end();
  }
  // Evaluates against the object system, so objects that were created but not yet saved are found
  // too.
  std::vector<bo::BusinessObject*> inMemory(QStringView ocl) {
    return bo::ocl::evaluate(sample.system(), nullptr, ocl).objects;
  }

  // Declared before the catalogue, so it is constructed first and destroyed last, and any question
  // raised while the catalogue lives meets this service.
  uikit::AnsweringUiService ui;
  cattest::OpenCatalogue sample;
  TAdmCategoryGroup *root = nullptr, *outer = nullptr, *inner = nullptr;
  TAdmCategory *design = nullptr, *process = nullptr;
  std::vector<TMaterial*> materials;
  // Raised by the callback handed out in logic(), so it counts how often the manager reported a
  // change that affects the rights.
  int rightsRefreshed = 0;
};

TEST_F(CategoryAll, CommandStatesFollowTheSelection) {
  catalogue::ApplyCategory(materials[0], design, 'A');
  // One row per kind of selection. The flags follow the order of the checks below, with
  // categoryActions used for both the visible and the enabled state of the category commands.
  struct Case {
    const char* what;
    Node node;
    bool newGroup, newCategory, groupActionsShown, groupActionsLive, categoryActions, cut, object;
  };
  // Group commands stay visible unless a category is selected, but are live only on a sub-group.
  // With nothing selected they are therefore shown and dead, and the root group allows inserting
  // but neither cutting nor changing.
  const Case cases[] = {
      {"nothing", {}, false, false, true, false, false, false, false},
      {"root group", {root, nullptr}, true, true, true, false, false, false, false},
      {"sub-group", {outer, root}, true, true, true, true, false, true, false},
      {"category", {design, outer}, true, true, false, false, true, true, false},
      {"object", {materials[0], design}, true, true, true, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CategoryAllLogic l = logic();
    // A null node stands for no selection and has to become an empty list, not a list holding an
    // empty node.
    l.select(c.node.object ? std::vector<Node>{c.node} : std::vector<Node>{});
    EXPECT_EQ(l.insertGroupEnabled(), c.newGroup);
    EXPECT_EQ(l.insertEnabled(), c.newCategory);
    EXPECT_EQ(l.updateGroupVisible(), c.groupActionsShown);
    EXPECT_EQ(l.updateGroupEnabled(), c.groupActionsLive);
    EXPECT_EQ(l.updateVisible(), c.categoryActions);
    EXPECT_EQ(l.updateEnabled(), c.categoryActions);
    EXPECT_EQ(l.cutEnabled(), c.cut);
    EXPECT_EQ(l.objectSelected(), c.object);
    // The shared keys belong to exactly one command set at a time: to the category commands on a
    // category, and to the group commands for everything else.
    EXPECT_EQ(l.keysOnGroup(), !c.categoryActions);
  }
}

TEST_F(CategoryAll, AGroupIsNeverPastedIntoItselfOrBelowIt) {
  CategoryAllLogic l = logic();
  l.select({{outer, root}});
  l.cut();
  ASSERT_EQ(l.cutElement(), outer);
  struct Case {
    Node target;
    bool paste;
  };
  // With outer cut, a target counts by the group it stands for. design sits in outer, so pasting
  // there would put outer into itself, and inner lies below it. process stands for root, which is
  // allowed although outer is already there.
  const Case cases[] = {{{outer, root}, false},
                        {{inner, outer}, false},
                        {{design, outer}, false},
                        {{process, root}, true},
                        {{root, nullptr}, true}};
  for (const Case& c : cases) {
    l.select({c.target});
    EXPECT_EQ(l.pasteEnabled(), c.paste)
        << static_cast<TAdmElement*>(c.target.object)->Get_Name().toStdString();
  }
  // A category goes into any group, also below the one it sits in.
  l.select({{design, outer}});
  // Replaces the pending cut of outer, which was never pasted. That is why the single paste below
  // leaves the refresh count at 1.
  l.cut();
  l.select({{inner, outer}});
  ASSERT_TRUE(l.paste());
  EXPECT_EQ(design->Get_partOf(), inner);
  // A successful paste uses up the cut element, so the same element can't be pasted twice.
  EXPECT_EQ(l.cutElement(), nullptr);
  EXPECT_EQ(rightsRefreshed, 1);
}

TEST_F(CategoryAll, NewCategoryTakesTheFirstFreeCodeAndJoinsTheBuiltInRole) {
  // Together with 3 and 5 from the fixture, codes 1 to 5 are now taken, so the first free one is
  // 6.
  for (int code : {1, 2, 4}) category(code, QStringLiteral("К%1").arg(code), root);
  TAdmUser* user = sample.session().user;
  UserRightsLogic rights;
  // The user is set before the category exists, so the lines read at the end must pick up a
  // category added later.
  rights.setUser(user);
  // Mode 0 is what the manager passes for a new element. The name set here is how the test finds
  // the category afterwards.
  CategoryAllLogic l = logic([](TAdmElement* e, int mode) {
    EXPECT_EQ(mode, 0);
    e->Set_Name(QStringLiteral("Новая"));
    return true;
  });
  // The selection is a category, not a group, so the new one has to land beside it, in root.
  l.select({{process, root}});
  ASSERT_TRUE(l.insertCategory());
  auto* made = static_cast<TAdmCategory*>(
      bo::ocl::evaluate(sample.system(), nullptr, u"AdmCategory.allInstances->select(name='Новая')->first")
          .object);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->Get_Code(), 6);
  EXPECT_EQ(made->Get_Status(), 1);
  EXPECT_EQ(made->Get_partOf(), root);
  EXPECT_TRUE(FindBuiltInRole(sample.system())->Get_admCategory().Includes(made));
  EXPECT_EQ(rightsRefreshed, 1);
  const auto lines = rights.lines();
  const auto line =
      std::find_if(lines.begin(), lines.end(), [&](const auto& x) { return x.category == made; });
  ASSERT_NE(line, lines.end());
  EXPECT_TRUE(line->checked);
}

TEST_F(CategoryAll, CancelledEditorLeavesNoNewElement) {
  // The editor refuses, so whatever was created to be edited has to be gone again. The extent
  // sizes taken before the calls show that, and a refresh count of 0 shows that nothing was
  // reported.
  CategoryAllLogic l = logic([](TAdmElement*, int) { return false; });
  const size_t groups = sample.system().extentObjects(TAdmCategoryGroup::staticClassInfo()).size();
  const size_t categories = sample.system().extentObjects(TAdmCategory::staticClassInfo()).size();
  l.select({{outer, root}});
  EXPECT_FALSE(l.insertGroup());
  EXPECT_FALSE(l.insertCategory());
  EXPECT_EQ(sample.system().extentObjects(TAdmCategoryGroup::staticClassInfo()).size(), groups);
  EXPECT_EQ(sample.system().extentObjects(TAdmCategory::staticClassInfo()).size(), categories);
  EXPECT_EQ(rightsRefreshed, 0);
}

TEST_F(CategoryAll, NoNewCategoryWhenAll32CodesAreTaken) {
  // The fixture already holds codes 3 and 5, so the 30 made here fill the range 1 to 32.
  for (int code = 1; code <= 32; ++code)
    if (code != 3 && code != 5) category(code, QStringLiteral("К%1").arg(code), root);
  // This editor would accept, so a false result can only come from the lack of a free code.
  CategoryAllLogic l = logic([](TAdmElement* e, int) {
    e->Set_Name(QStringLiteral("Лишняя"));
    return true;
  });
  l.select({{root, nullptr}});
  EXPECT_FALSE(l.insertEnabled());
  // The command refuses by itself as well, not just through its disabled state. Groups carry no
  // code and can still be added.
  EXPECT_FALSE(l.insertCategory());
  EXPECT_TRUE(l.insertGroupEnabled());
}

TEST_F(CategoryAll, DeletingAsksAndTakesContentsAndLettersAlong) {
  catalogue::ApplyCategory(materials[0], design, 'A');
  CategoryAllLogic l = logic();
  l.select({{outer, root}});
  // The answer is set before the call, because the question is put and answered inside
  // deleteSelected.
  ui.answer(uikit::AnswerNo);
  EXPECT_FALSE(l.deleteSelected());
  ASSERT_EQ(ui.boxes().size(), 1);
  EXPECT_EQ(ui.boxes()[0].text, "Удалить группу категорий \"Внешняя\" ?");
  ui.answer(uikit::AnswerYes);
  ASSERT_TRUE(l.deleteSelected());
  // Deleting outer takes design and inner with it, which leaves process as the only category.
  EXPECT_TRUE(sample.system().extentObjects(TAdmCategory::staticClassInfo()).size() == 1u);
  EXPECT_EQ(materials[0]->CategorySybmol(process), 'N');
  // design no longer exists to be asked about, so its letter is read by position: code 3 is place
  // 3 in the material's category string, and it must be back to 'N'.
  EXPECT_EQ(model::CategoryLetterAt(materials[0]->Get_Category(), 3), 'N');
  // The root group is neither changed nor deleted.
  l.select({{root, nullptr}});
  EXPECT_FALSE(l.deleteSelected());
  // Still two boxes, so the root group is refused before any question is asked.
  EXPECT_EQ(ui.boxes().size(), 2);
}

TEST_F(CategoryAll, ObjectListsFollowTheTransparentOptionAndTheTypeFilter) {
  catalogue::ApplyCategory(materials[0], design, 'A');
  catalogue::ApplyCategory(materials[1], process, 'A');
  TAbsTreeNode* steels = materials[0]->Get_partOf();
  // Tagging a material with 'A' marks the node above it 'T', which gives the test an object that
  // only the transparent option lists.
  ASSERT_EQ(steels->CategorySybmol(design), 'T');
  CategoryAllLogic l = logic();
  // The code picks a single character of the category string: code 3 becomes subString(3,3). The
  // type filter is part of the same condition, so an object needs both an enabled class and the
  // right letter.
  EXPECT_EQ(
      l.objectsExpression(3),
      "cObject->select(categoryClassEnabled and((category.subString(3,3)='A')))->orderby(categoryClassName+"
      "coDisplayName)");
  EXPECT_TRUE(has(listed(l, design), materials[0]));
  EXPECT_FALSE(has(listed(l, design), steels));
  // The option widens the list: 'T' objects join the 'A' objects and do not replace them.
  l.setShowTransparent(true);
  EXPECT_TRUE(has(listed(l, design), steels));
  EXPECT_TRUE(has(listed(l, design), materials[0]));
  // Unticking "Материалы" hides materials from every category at once.
  ASSERT_EQ(CategoryAllLogic::filterCaptions().at(1), "Материалы");
  // Index 1 is tied to materials by the caption check above. The group node steels is of another
  // class and stays listed.
  l.setClassEnabled(1, false);
  EXPECT_FALSE(has(listed(l, design), materials[0]));
  EXPECT_FALSE(has(listed(l, process), materials[1]));
  EXPECT_TRUE(has(listed(l, design), steels));
  l.setAllClassesEnabled(true);
  EXPECT_TRUE(has(listed(l, process), materials[1]));
}

TEST_F(CategoryAll, RemovingLinksAsksOnceAndUsesEachNodesCategory) {
  for (TMaterial* m : materials) catalogue::ApplyCategory(m, design, 'A');
  catalogue::ApplyCategory(materials[2], process, 'A');
  CategoryAllLogic l = logic();
  l.select({{materials[0], design}});
  // A single selected object is named in the question together with its category; several get the
  // general wording checked below.
  EXPECT_EQ(l.removeLinksQuestion(), "Удалить связь объекта \"" + materials[0]->Get_coDisplayName() +
                                         "\"\nс категорией \"Конструкторские\" ?");
  // Each node brings its own category as parent, so materials[2] loses process and keeps design,
  // although the other two nodes lose design.
  l.select({{materials[0], design}, {materials[1], design}, {materials[2], process}});
  ui.answer(uikit::AnswerYes);
  ASSERT_TRUE(l.removeLinks());
  ASSERT_EQ(ui.boxes().size(), 1);
  EXPECT_EQ(ui.boxes()[0].text, "Удалить связь выделенных объектов с категорией ?");
  EXPECT_EQ(materials[0]->CategorySybmol(design), 'N');
  EXPECT_EQ(materials[1]->CategorySybmol(design), 'N');
  EXPECT_EQ(materials[2]->CategorySybmol(design), 'A');  // selected under the other category
  EXPECT_EQ(materials[2]->CategorySybmol(process), 'N');
}

// ---- the window

class CategoryAllWindow : public CategoryAll {
 protected:
  CategoryAllWindow() {
    // Saves the fixture's objects before the window opens its undo level. What Cancel rolls back
    // is then only what was done in the window.
    catalogue::SaveChanges();
    form = std::make_unique<TfrmCategoryAll>(sample.session());
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }
  // indexBelow steps through expanded rows only, so the tree is expanded first to reach them all.
  // Returns the first row with this text, or an invalid index if there is none.
  QModelIndex nodeOf(const QString& text) const {
    QTreeView* tree = form->tree();
    tree->expandAll();
    for (QModelIndex i = tree->model()->index(0, 0); i.isValid(); i = tree->indexBelow(i))
      if (i.data().toString() == text) return i;
    return {};
  }
  void click(const QString& text) {
    const QModelIndex i = nodeOf(text);
    ASSERT_TRUE(i.isValid()) << text.toStdString();
    QTreeView* tree = form->tree();
    // visualRect gives viewport coordinates, so the row must be scrolled into view or the click
    // would miss it.
    tree->scrollTo(i);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(i).center());
  }
  void press(QKeySequence key) { QTest::keySequence(form->tree(), key); }

  // A member of the derived class, so the window is destroyed before the catalogue it works on.
  std::unique_ptr<TfrmCategoryAll> form;
};

TEST_F(CategoryAllWindow, KeysActOnTheSelectedKind) {
  click("Внешняя");
  EXPECT_TRUE(form->action("ActionDeleteGroup")->isVisible());
  EXPECT_FALSE(form->action("ActionDelete")->isVisible());
  // The Delete key moves between the two actions with the selection. Qt treats a shortcut held by
  // two live actions as ambiguous and triggers neither, so the other one must be empty.
  EXPECT_EQ(form->action("ActionDeleteGroup")->shortcut(), QKeySequence(Qt::Key_Delete));
  click("Конструкторские");
  EXPECT_EQ(form->action("ActionDelete")->shortcut(), QKeySequence(Qt::Key_Delete));
  EXPECT_TRUE(form->action("ActionDeleteGroup")->shortcut().isEmpty());
  ui.answer(uikit::AnswerYes);
  press(QKeySequence(Qt::Key_Delete));
  ASSERT_EQ(ui.boxes().size(), 1);
  EXPECT_EQ(ui.boxes()[0].text, "Удалить категорию \"Конструкторские\" ?");
  EXPECT_FALSE(nodeOf("Конструкторские").isValid());
}

TEST_F(CategoryAllWindow, CancelAfterCreatingCategoriesLeavesNone) {
  int made = 0;
  // Replaces the edit window for this scope. The counter makes the names "Временная 1" and
  // "Временная 2", and the queries below match both by their first 9 letters.
  uikit::ScopedWindowEntry editor(kEditAdminElement, [&made](int mode, TAdmElement* e, quintptr) {
    EXPECT_EQ(mode, 0);
    e->Set_Name(QStringLiteral("Временная %1").arg(++made));
    return true;
  });
  click("Технологические");
  press(QKeySequence(Qt::Key_Insert));
  // Clicked again so that the second insert starts from the same category, whatever the first one
  // left selected.
  click("Технологические");
  press(QKeySequence(Qt::Key_Insert));
  ASSERT_EQ(inMemory(u"AdmCategory.allInstances->select(name.subString(1,9)='Временная')").size(), 2u);
  ui.answer(uikit::AnswerYes);  // to the discard question
  QTest::mouseClick(form->findChild<QPushButton*>("btnCancel"), Qt::LeftButton);
  EXPECT_FALSE(form->isVisible());
  ASSERT_EQ(ui.boxes().size(), 1);
  EXPECT_EQ(ui.boxes()[0].text, "Отказываетесь от внесенных изменений ?");
  EXPECT_TRUE(inMemory(u"AdmCategory.allInstances->select(name.subString(1,9)='Временная')").empty());
  EXPECT_TRUE(sample.all(QStringLiteral("AdmCategory.allInstances->select(name.subString(1,9)='Временная')"))
                  .empty());
  // -1 means no level is open, so Cancel closed the window's level besides undoing its work.
  EXPECT_EQ(catalogue::GetUndoManager()->Level(), -1);
}

TEST_F(CategoryAllWindow, OkKeepsANewGroupInTheDatabase) {
  uikit::ScopedWindowEntry editor(kEditAdminElement, [](int, TAdmElement* e, quintptr) {
    e->Set_Name(QStringLiteral("Сохраняемая"));
    return true;
  });
  click("Внешняя");
  press(QKeySequence(Qt::CTRL | Qt::Key_Insert));
  QTest::mouseClick(form->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(ui.boxes().isEmpty());
  // Asks the mapper and not the object system, so a group that existed only in memory would not be
  // counted.
  EXPECT_EQ(int(bo::evaluateQuery(sample.mapper(),
                                  QStringLiteral("AdmCategoryGroup.allInstances->select(name='Сохраняемая')"))
                    .objects.size()),
            1);
}

// Another program refuses the save: OK shows the error and the window stays
// with its level; Cancel then rolls it back and leaves no level open.
TEST_F(CategoryAllWindow, ASaveThatFailsKeepsTheWindowAndCancelRollsBack) {
  {
    // The inner block ends the connection's handle before removeDatabase, which Qt requires to be
    // called with no handle left in use.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other-program"));
    db.setDatabaseName(sample.databaseFile());
    ASSERT_TRUE(db.open());
    // Set up after the fixture has saved its own objects, so the first insert it refuses is the
    // one made by OK.
    ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE INSERT ON BOLD_OBJECT BEGIN SELECT RAISE(ABORT, 'refused'); END")));
  }
  QSqlDatabase::removeDatabase(QStringLiteral("other-program"));
  uikit::ScopedWindowEntry editor(kEditAdminElement, [](int, TAdmElement* e, quintptr) {
    e->Set_Name(QStringLiteral("Отвергнутая"));
    return true;
  });
  click("Внешняя");
  press(QKeySequence(Qt::CTRL | Qt::Key_Insert));
  QTest::mouseClick(form->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
  EXPECT_TRUE(form->isVisible());
  ASSERT_EQ(ui.boxes().size(), 1);
  EXPECT_EQ(ui.boxes()[0].flags & uikit::BoxIconError, uikit::BoxIconError);
  // Level 0 is the window's own level, still open after the failed save, so Cancel has something
  // to roll back.
  EXPECT_EQ(catalogue::GetUndoManager()->Level(), 0);
  ui.answer(uikit::AnswerYes);  // to the discard question
  QTest::mouseClick(form->findChild<QPushButton*>("btnCancel"), Qt::LeftButton);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(catalogue::GetUndoManager()->Level(), -1);
  EXPECT_TRUE(inMemory(u"AdmCategoryGroup.allInstances->select(name='Отвергнутая')").empty());
  EXPECT_FALSE(catalogue::HasUnsavedChanges(sample.system()));
}

TEST_F(CategoryAllWindow, ShowObjectsListsTheCategorysObjects) {
  catalogue::ApplyCategory(materials[0], design, 'A');
  EXPECT_FALSE(form->action("ActionInfo")->isVisible());
  // Switches the objects on in the tree. Until then ActionInfo is hidden and the material has no
  // row to click.
  press(QKeySequence(Qt::CTRL | Qt::Key_O));
  EXPECT_TRUE(form->action("ActionInfo")->isVisible());
  click(materials[0]->Get_coDisplayName());
  EXPECT_TRUE(form->action("ActionReassignCategory")->isEnabled());
  ui.answer(uikit::AnswerYes);
  // Removes the link, not the material: the letter returns to 'N' and the row leaves the tree,
  // while the object stays in the catalogue.
  press(QKeySequence(Qt::CTRL | Qt::Key_Delete));
  EXPECT_EQ(materials[0]->CategorySybmol(design), 'N');
  EXPECT_FALSE(nodeOf(materials[0]->Get_coDisplayName()).isValid());
}

}  // namespace

// The editor pattern on the offscreen platform over the sample catalogue:
// the name warning and its focus rule, Esc in the description, the add and
// change flows with their transactions, and information mode.
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

#include "admin/AdminCommon.h"
#include "catalogue/Categories.h"
#include "core/widgets/Help.h"
#include "core/widgets/WindowHelpers.h"
#include "editors/base/DescEditor.h"
#include "editors/base/Editors.h"
#include "editors/group/GroupEditorDialog.h"
#include "editors/processing/ProcessingEditorDialog.h"
#include "editors/tests/EditorCatalogue.h"
#include "model/MaterialClasses_classes.h"
#include "platform/testkit/TempHome.h"
#include "platform/ui/Commands.h"
#include "platform/ui/DialogList.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/EditorsEntries.h"
#include "window_entries/MainWindowEntries.h"

namespace {

using namespace editors;
using mainwindow::kSelectDocument;
using namespace editors::testing;

// Drives the editor dialogs over the sample catalogue and checks the widgets, then the objects in
// memory, then the stored rows. A test either opens a level, builds the dialog itself and shows
// it, or registers a whenModal() callback and then calls a blocking entry such as AddProcessing()
// or EditGroup(). The callback has to come first, because the call returns only after the callback
// has closed the dialog. Answers for message boxes are likewise given before the click that raises
// the box. A level() of -1 afterwards means that no transaction was left open.
class Editors : public EditorCatalogue {
 protected:
  TProcessing* hotRolled() {
    return first<TProcessing>("Processing.allInstances->select(name = varName)", "Горячекатаный");
  }
  TProcessingGroup* processingGroup() {
    return first<TProcessingGroup>("ProcessingGroup.allInstances->select(name = varName)",
                                   "Способы изготовления");
  }
  // A category of the built-in role, so the signed-in user sees it.
  TAdmCategory* newCategory() {
    // The group without a parent is the root of the category tree; this query uses no name, so
    // none is passed.
    auto* root = first<TAdmCategoryGroup>("AdmCategoryGroup.allInstances->select(partOf=nil)");
    auto* category = sys().create<TAdmCategory>();
    category->Set_Code(4);
    category->Set_Name("Закупочные");
    category->Set_partOf(root);
    admin::FindBuiltInRole(sys())->Get_admCategory().Add(category);
    // Nothing is saved here. Both callers run UpdateDatabase() afterwards, so the category is
    // stored before an editor opens its level and a rollback does not take it away.
    return category;
  }
  // QApplication::focusWidget() reports a widget only in the active window, so the focus checks
  // need the dialog exposed, activated and its queued events delivered. A failed ASSERT leaves
  // only this helper; the calling test goes on.
  static void show(QDialog& d) {
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    QApplication::setActiveWindow(&d);
    settle();
  }
};

// The name is left three times: blank toward the exit button, blank toward another control, and
// valid toward that same control. Only the second may raise a box.
TEST_F(Editors, LeavingAnInvalidNameWarnsAndTakesTheFocusBackExceptTowardCancel) {
  // The dialog works inside this level 0, which stands for the one a caller would have opened.
  // Mode 1 is the change mode.
  catalogue::BeginTransaction();
  ProcessingEditorDialog d(std::make_unique<ProcessingEditorLogic>(1, hotRolled()));
  d.fill();
  show(d);
  EXPECT_EQ(QApplication::focusWidget(), d.nameEdit());
  // Three spaces trim to an empty name, which is below the minimum of one character, so OK goes
  // dead while typing and not only on leaving.
  d.nameEdit()->setText("   ");
  EXPECT_FALSE(d.okButton()->isEnabled());

  // The exit button is the way to cancel, and somebody giving up must not be held back by a name
  // that will be thrown away.
  d.exitButton()->setFocus();
  settle();
  EXPECT_TRUE(ui.boxes().isEmpty());
  EXPECT_EQ(QApplication::focusWidget(), d.exitButton());

  d.nameEdit()->setFocus();
  settle();
  // The help button serves as a control that is not cancel, so the same blank name now warns.
  d.helpButton()->setFocus();
  settle();
  ASSERT_EQ(ui.boxes().size(), 1);
  EXPECT_EQ(ui.boxes()[0].text, "Количество символов должно лежать в диапазоне 1 - 255");
  // The box had the activation; the dialog gets it back as on a desktop.
  QApplication::setActiveWindow(&d);
  settle();
  // The dialog's own focusWidget() is remembered even while another window is active; the
  // application's also needs the dialog to be active. Checking both shows that the focus was
  // really moved back and not just remembered.
  EXPECT_EQ(d.focusWidget(), d.nameEdit());
  EXPECT_EQ(QApplication::focusWidget(), d.nameEdit());

  // A valid name leaves quietly.
  d.nameEdit()->setText("Горячекатаный ");
  // The trailing space does not count: 13 characters remain after trimming, well within 1 to 255.
  EXPECT_TRUE(d.okButton()->isEnabled());
  d.helpButton()->setFocus();
  settle();
  // The one box is still the earlier warning; a second would mean that the valid name was
  // questioned too.
  EXPECT_EQ(ui.boxes().size(), 1);
  EXPECT_EQ(QApplication::focusWidget(), d.helpButton());
  d.reject();
}

// The focus leaving the name as the dialog goes must not check the name
// through a logic already destroyed.
TEST_F(Editors, DestroyedWhileTheNameHoldsTheFocus) {
  catalogue::BeginTransaction();
  // Held by pointer so that the test can destroy the dialog at a chosen moment, while the name
  // still has the focus and without closing it first.
  auto d = std::make_unique<ProcessingEditorDialog>(std::make_unique<ProcessingEditorLogic>(1, hotRolled()));
  d->fill();
  show(*d);
  ASSERT_EQ(QApplication::focusWidget(), d->nameEdit());
  QTest::keyClicks(d->nameEdit(), "!");
  // Destroying the dialog takes the focus out of the name edit, so the leaving check could be
  // triggered in the middle of destruction.
  d.reset();
  settle();
  EXPECT_EQ(QApplication::focusWidget(), nullptr);
  EXPECT_TRUE(ui.boxes().isEmpty());
}

// The first Esc in the description only moves the focus to the exit button, so a stray key does
// not lose typed text; the second, pressed there, closes the dialog.
TEST_F(Editors, EscInTheDescriptionGoesToCancelAndASecondEscCancels) {
  catalogue::BeginTransaction();
  ProcessingEditorDialog d(std::make_unique<ProcessingEditorLogic>(1, hotRolled()));
  d.fill();
  show(d);
  QTextEdit* text = d.desc()->Text();
  text->setFocus();
  settle();
  QTest::keyClicks(text, "abc");
  QTest::keyClick(text, Qt::Key_Escape);
  settle();
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(QApplication::focusWidget(), d.exitButton());
  // Typed text is not a change of the object: no question.
  QTest::keyClick(d.exitButton(), Qt::Key_Escape);
  settle();
  EXPECT_FALSE(d.isVisible());
  EXPECT_TRUE(ui.boxes().isEmpty());
  // The test opened level 0 itself, so -1 shows that cancelling closed the caller's level as well.
  EXPECT_EQ(level(), -1);
}

// Mode 2 is the information mode: fields can be read and copied from, but nothing can be typed,
// cut or pasted.
TEST_F(Editors, TheDocumentFollowsTheDescriptionEditorsRules) {
  catalogue::BeginTransaction();
  ProcessingEditorDialog d(std::make_unique<ProcessingEditorLogic>(2, hotRolled()));
  d.fill();
  show(d);
  EXPECT_EQ(d.windowTitle(), "Информация");
  EXPECT_TRUE(d.nameEdit()->isReadOnly());
  EXPECT_FALSE(d.okButton()->isEnabled());
  EXPECT_TRUE(d.desc()->Text()->isReadOnly());
  // Copying changes nothing, so it stays on offer while cut and paste are hidden.
  EXPECT_TRUE(d.desc()->CopyAction()->isVisible());
  EXPECT_FALSE(d.desc()->CutAction()->isVisible());
  EXPECT_FALSE(d.desc()->PasteAction()->isVisible());
  EXPECT_TRUE(d.desc()->SeparateWindowAction()->isVisible());
  // Mode 2 alone does not hide this page: EditorPattern shows it visible for a material group in
  // the same mode. It is the processing that has no access page.
  EXPECT_FALSE(d.pages()->isTabVisible(d.pages()->indexOf(d.categoryPage())));
  d.reject();
}

// The same add is run twice, cancelled first and confirmed second, so the second run also shows
// that the first left nothing in its way.
TEST_F(Editors, ACancelledAddLeavesNoNewObjectAndOkSavesIt) {
  // Counted in the file before anything is added, to be compared after the cancel.
  const qint64 before = storedCount("PROCESSING");
  whenModal([this](QWidget* w) {
    auto* d = static_cast<ProcessingEditorDialog*>(w);
    EXPECT_EQ(d->windowTitle(), "Добавление");
    EXPECT_EQ(d->nameEdit()->text(), "<Новая обработка>");
    EXPECT_FALSE(d->pages()->isTabVisible(d->pages()->indexOf(d->categoryPage())));
    d->nameEdit()->setText("Холоднокатаный");
    // The click below runs the close query and its box before it returns, so the answer must be
    // waiting already.
    ui.answer(uikit::AnswerYes);
    d->exitButton()->click();
  });
  EXPECT_EQ(AddProcessing(sampleCatalogue.session(), processingGroup(), 0), nullptr);
  ASSERT_EQ(ui.boxes().size(), 1);  // the new object is a change: the rollback question
  EXPECT_TRUE(ui.boxes()[0].text.endsWith("Отказываетесь от внесенных изменений ?"));
  EXPECT_EQ(level(), -1);
  EXPECT_EQ(storedCount("PROCESSING"), before);
  // Both names are searched, because a leftover object could carry either the placeholder it was
  // made with or the name typed before the cancel.
  EXPECT_TRUE(all("Processing.allInstances->select(name = varName)", "<Новая обработка>").empty());
  EXPECT_TRUE(all("Processing.allInstances->select(name = varName)", "Холоднокатаный").empty());
  EXPECT_FALSE(uikit::HasOpenDialogs());

  whenModal([](QWidget* w) {
    auto* d = static_cast<ProcessingEditorDialog*>(w);
    EXPECT_TRUE(uikit::HasOpenDialogs());
    // The spaces around the name are there to show that OK trims it before writing.
    d->nameEdit()->setText("  Холоднокатаный  ");
    d->okButton()->click();
  });
  TProcessing* made = AddProcessing(sampleCatalogue.session(), processingGroup(), 0);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Get_Name(), "Холоднокатаный");
  EXPECT_EQ(made->Get_partOf(), processingGroup());
  EXPECT_EQ(level(), -1);
  // The test saves nothing itself, so the row must already be stored when AddProcessing() returns.
  EXPECT_EQ(storedCount("PROCESSING", "Холоднокатаный"), 1);
}

TEST_F(Editors, AnEditorOpenedWithNoLevelUndoesItsChangesOnCancel) {
  TProcessing* p = hotRolled();
  // The standard is created and saved before the editor opens, so that the editor's rollback
  // undoes only the link to it and not the document.
  auto* standard = sys().create<TGost_Proc>();
  standard->Set_Name("ГОСТ 7417-75");
  catalogue::UpdateDatabase();
  ASSERT_EQ(p->Get_gost_PROC(), nullptr);
  // In change mode the sub-object actions, such as choosing a document, are live only while the
  // editing mode is on. The fixture's destructor switches it off again.
  uikit::SetEditingMode(true);
  // Takes the place of the document picker: the browse button gets the prepared standard at once,
  // and the arguments the editor hands over are checked on the way.
  uikit::ScopedWindowEntry picker(
      kSelectDocument,
      [standard](const catalogue::Session&, bo::BusinessObject* current, const QString& className) {
        // The processing has no document yet, so there is no current one to preselect.
        EXPECT_EQ(current, nullptr);
        EXPECT_EQ(className, "GOST_PROC");
        return static_cast<bo::BusinessObject*>(standard);
      });
  // With a level already open the editor would work inside that one, and the check for a level of
  // its own would prove nothing.
  ASSERT_EQ(level(), -1);
  whenModal([this](QWidget* w) {
    auto* d = static_cast<ProcessingEditorDialog*>(w);
    EXPECT_EQ(level(), 0);  // its own
    EXPECT_FALSE(d->removeButton()->isEnabled());
    // The chosen document is linked to the object right away, not at OK, which is why leaving now
    // counts as giving up a change.
    d->browseButton()->click();
    EXPECT_EQ(d->documentEdit()->text(), "ГОСТ 7417-75");
    EXPECT_TRUE(d->openButton()->isEnabled());
    EXPECT_TRUE(d->removeButton()->isEnabled());
    ui.answer(uikit::AnswerNo);
    d->exitButton()->click();  // declined: stays open
    EXPECT_TRUE(d->isVisible());
    ui.answer(uikit::AnswerYes);
    d->exitButton()->click();
  });
  EditProcessing(1, p, 0);
  // One question was declined and one accepted; each press of the exit button asked anew.
  EXPECT_EQ(ui.boxes().size(), 2);
  EXPECT_EQ(p->Get_gost_PROC(), nullptr);
  EXPECT_EQ(level(), -1);
}

// Opens a group editor and a processing editor in mode 2, leaves one by OK and the other by
// cancel, and compares the whole database file byte for byte.
TEST_F(Editors, InformationModeWritesNothing) {
  TProcessing* p = hotRolled();
  TProcessingGroup* g = processingGroup();
  // Anything still waiting to be saved is written before the snapshot, so that a later difference
  // can only come from the editors.
  catalogue::UpdateDatabase();
  const QByteArray stored = testkit::readFile(databaseFile());
  whenModal([](QWidget* w) {
    auto* d = static_cast<GroupEditorDialog*>(w);
    EXPECT_EQ(d->windowTitle(), "Информация");
    EXPECT_TRUE(d->okButton()->isEnabled());  // the group editor keeps OK
    EXPECT_FALSE(d->rootBox()->isEnabled());
    QTest::keyClicks(d->nameEdit(), "xyz");  // read-only: nothing typed
    d->okButton()->click();
  });
  // The result tells whether OK was pressed, not whether something changed, so it is true even in
  // information mode.
  EXPECT_TRUE(EditGroup(2, g, 0));
  whenModal([](QWidget* w) { static_cast<EditorDialog*>(w)->exitButton()->click(); });
  EditProcessing(2, p, 0);
  EXPECT_EQ(g->Get_Name(), "Способы изготовления");
  EXPECT_EQ(level(), -1);
  EXPECT_TRUE(ui.boxes().isEmpty());
  // Saving now would write out any object the editors had marked as changed; without this call
  // such a mark would go unnoticed.
  catalogue::SaveChanges();
  EXPECT_EQ(testkit::readFile(databaseFile()), stored);
}

// Takes one group through its life: a cancelled add, a confirmed add under a parent, a move to the
// root, and a cancelled rename.
TEST_F(Editors, GroupEditorAddCancelRemovesTheGroupAndRootMovesItUp) {
  TProcessingGroup* parent = processingGroup();
  whenModal([](QWidget* w) {
    auto* d = static_cast<GroupEditorDialog*>(w);
    EXPECT_EQ(d->nameEdit()->text(), "<Новая группа обработок>");
    EXPECT_FALSE(d->rootBox()->isChecked());
    // No answer is prepared: cancelling a new group asks nothing, unlike cancelling a new
    // processing.
    d->exitButton()->click();
  });
  EXPECT_EQ(AddGroup(sampleCatalogue.session(), "ProcessingGroup", parent, 0), nullptr);
  EXPECT_TRUE(ui.boxes().isEmpty());  // no close query
  EXPECT_TRUE(
      all("ProcessingGroup.allInstances->select(name = varName)", "<Новая группа обработок>").empty());

  whenModal([](QWidget* w) {
    auto* d = static_cast<GroupEditorDialog*>(w);
    d->nameEdit()->setText("Прокатка");
    d->okButton()->click();
  });
  TAbsTreeNode* sub = AddGroup(sampleCatalogue.session(), "ProcessingGroup", parent, 0);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->Get_partOf(), parent);
  // storedCount() reads the file on a connection of its own, so the group must be saved before it
  // can be counted.
  catalogue::SaveChanges();
  EXPECT_EQ(storedCount("PROCESSINGGROUP", "Прокатка"), 1);

  whenModal([](QWidget* w) {
    auto* d = static_cast<GroupEditorDialog*>(w);
    d->rootBox()->setChecked(true);
    d->okButton()->click();
  });
  EXPECT_TRUE(EditGroup(1, sub, 0));
  // A checked root box means no parent, so OK cuts the link to the former group.
  EXPECT_EQ(sub->Get_partOf(), nullptr);

  // A cancelled change leaves name and root as they were.
  whenModal([](QWidget* w) {
    auto* d = static_cast<GroupEditorDialog*>(w);
    // The box now starts out checked, as it is filled from the missing parent.
    EXPECT_TRUE(d->rootBox()->isChecked());
    d->nameEdit()->setText("другое");
    d->exitButton()->click();
  });
  EXPECT_FALSE(EditGroup(1, sub, 0));
  EXPECT_EQ(sub->Get_Name(), "Прокатка");
}

// A name is trimmed at OK but a description is not: the leading spaces, the line break and the
// trailing space must all come back, from the object and from the stored row.
TEST_F(Editors, TheDescriptionOfAStoredObjectIsShownAndWrittenBack) {
  TProcessing* p = hotRolled();
  // The description is read on first use; it is read before it is set, as
  // the editor does (a lazily read member set unread is lost on save).
  EXPECT_TRUE(p->Get_Description().isEmpty());
  // The object holds the description as UTF-8 bytes, hence the conversion here and in the checks
  // below.
  p->Set_Description(QStringLiteral("Прокат без отделки").toUtf8());
  catalogue::UpdateDatabase();
  whenModal([](QWidget* w) {
    auto* d = static_cast<ProcessingEditorDialog*>(w);
    EXPECT_EQ(d->desc()->GetDescText(), "Прокат без отделки");
    d->desc()->SetDescText("  Прокат с отделкой\nповерхности ");
    d->okButton()->click();
  });
  EditProcessing(1, p, 0);
  EXPECT_EQ(QString::fromUtf8(p->Get_Description()), "  Прокат с отделкой\nповерхности ");
  EXPECT_EQ(level(), -1);
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("desc-check"));
  {
    db.setDatabaseName(databaseFile());
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT DESCRIPTION FROM PROCESSING WHERE NAME = ?"));
    q.addBindValue(QStringLiteral("Горячекатаный"));
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(QString::fromUtf8(q.value(0).toByteArray()), "  Прокат с отделкой\nповерхности ");
  }
  // Qt wants no QSqlDatabase handle or query left alive when a connection is removed. The query
  // ended with the block, and this assignment lets go of the handle declared outside it.
  db = QSqlDatabase();
  QSqlDatabase::removeDatabase(QStringLiteral("desc-check"));
}

// Clicking help must ask for the processing editor's page, 25.html, in the configured folder. The
// address is recorded by ui, so the test can compare it.
TEST_F(Editors, TheHelpButtonOpensTheEditorsTopic) {
  testkit::writeFile(home.file("help/25.html"), "<html></html>");
  core::SetHelpFolder(home.file("help"));
  catalogue::BeginTransaction();
  ProcessingEditorDialog d(std::make_unique<ProcessingEditorLogic>(1, hotRolled()));
  d.fill();
  d.helpButton()->click();
  ASSERT_EQ(ui.openedUrls().size(), 1);
  EXPECT_EQ(ui.openedUrls()[0], QUrl::fromLocalFile(home.file("help/25.html")));
  // The help folder is shared by the whole process and is reset so that later tests do not look in
  // this test's folder.
  core::SetHelpFolder(QString());
}

// The last argument of EditGroup() is the client's window handle. It must be known while the
// dialog is open and back to 0 once it has closed; the other tests pass 0 from the start.
TEST_F(Editors, ForAClientWithTheMainWindowHiddenTheClientWindowIsKeptWhileOpen) {
  QWidget mainWindow;  // never shown: automation mode
  core::SetApplicationWindow(&mainWindow);
  whenModal([](QWidget* w) {
    EXPECT_EQ(uikit::ClientWindow(), WId(4711));
    EXPECT_TRUE(core::ShownForDialog());
    static_cast<EditorDialog*>(w)->exitButton()->click();
  });
  EditGroup(1, processingGroup(), 4711);
  EXPECT_EQ(uikit::ClientWindow(), WId(0));
  EXPECT_FALSE(core::ShownForDialog());
  // The main window is a local of this test, so the shared pointer to it is cleared before it is
  // destroyed.
  core::SetApplicationWindow(nullptr);
}

// The pattern itself, on a kind that carries categories: the access tab is
// hidden while adding, shown while changing, and cancel undoes what it did.
TEST_F(Editors, TheAccessTabShowsOutsideAddModeAndCancelUndoesItsAssignments) {
  auto* material = first<TMaterial>("Material.allInstances->select(name = varName)", "Сталь 45");
  TAdmCategory* category = newCategory();
  // Stored now, so that cancelling below undoes only the assignment and leaves the category itself
  // in place.
  catalogue::UpdateDatabase();
  {
    EditorDialog adding(std::make_unique<EditorLogic>(0, material), "frmEditor", 24);
    adding.fill();
    adding.show();
    settle();
    EXPECT_FALSE(adding.pages()->isTabVisible(adding.pages()->indexOf(adding.categoryPage())));
    // The tab is not merely hidden while adding; its contents are not created at all.
    EXPECT_EQ(adding.accessTab(), nullptr);
    adding.reject();
  }
  // The adding dialog had opened a level of its own. It must be gone, or the changing dialog below
  // would work inside it.
  ASSERT_EQ(level(), -1);
  whenModal([this, category](QWidget* w) {
    auto* d = static_cast<EditorDialog*>(w);
    ASSERT_TRUE(d->pages()->isTabVisible(d->pages()->indexOf(d->categoryPage())));
    ASSERT_NE(d->accessTab(), nullptr);
    auto* assign = d->accessTab()->findChild<QAction*>("ActionAssignCategory");
    ASSERT_NE(assign, nullptr);
    // The tab's own selection, as a click on the category would make it.
    auto* tree = d->accessTab()->findChild<QTreeView*>("tvCategories");
    // indexBelow() steps through the rows in the order the tree displays them and gives an invalid
    // index after the last, which ends the search.
    for (QModelIndex i = tree->model()->index(0, 0); i.isValid(); i = tree->indexBelow(i))
      if (i.data().toString() == category->Get_Name()) tree->setCurrentIndex(i);
    settle();
    ASSERT_TRUE(assign->isEnabled());
    assign->trigger();
    // The symbol is 'A' for assigned and 'N' for not. It changes as soon as the command runs,
    // before any OK, so cancelling really has something to undo.
    EXPECT_EQ(static_cast<TMaterial*>(d->logic().object())->CategorySybmol(category), 'A');
    ui.answer(uikit::AnswerYes);
    d->exitButton()->click();
  });
  EditorDialog changing(std::make_unique<EditorLogic>(1, material), "frmEditor", 24);
  changing.fill();
  changing.run();
  EXPECT_EQ(material->CategorySybmol(category), 'N');
  EXPECT_EQ(level(), -1);
}

// On the access tab of the open group editor, as a user: the tab, the
// category, the member, then the command's tool button.
void change(GroupEditorDialog* d, TMaterial* member, bool assign, TAdmCategory* category) {
  // An ASSERT that fails in here leaves only this helper. The calling callback still presses OK or
  // cancel, so the dialog closes and EditGroup() returns.
  QTabBar* tabs = d->pages()->tabBar();
  const int page = d->pages()->indexOf(d->categoryPage());
  ASSERT_TRUE(tabs->isTabVisible(page));
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
  settle();
  ASSERT_EQ(d->pages()->currentIndex(), page);
  const auto click = [](QTreeView* tree, const QString& text) {
    // Collapsed rows are skipped by indexBelow() and cannot be clicked, so everything is expanded
    // before the search.
    tree->expandAll();
    settle();
    for (QModelIndex i = tree->model()->index(0, 0); i.isValid(); i = tree->indexBelow(i))
      if (i.data().toString() == text) {
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(i).center());
        settle();
        return true;
      }
    return false;
  };
  ASSERT_TRUE(click(d->accessTab()->findChild<QTreeView*>("tvCategories"), category->Get_Name()));
  ASSERT_TRUE(click(d->accessTab()->findChild<QTreeView*>("tvMembers"), member->Get_Name()));
  auto* action =
      d->accessTab()->findChild<QAction*>(assign ? "ActionAssignCategory" : "ActionReassignCategory");
  ASSERT_TRUE(action && action->isEnabled());
  auto* bar = d->accessTab()->findChild<QToolBar*>();
  ASSERT_NE(bar, nullptr);
  // The click goes to the tool button that belongs to the action, so the path from button to
  // command is tested too, not only the action's own trigger().
  QTest::mouseClick(bar->widgetForAction(action), Qt::LeftButton);
  settle();
  // The member changes at once, while the dialog is still open; whether that lasts is decided
  // later by OK or cancel.
  EXPECT_EQ(member->CategorySybmol(category).toLatin1(), assign ? 'A' : 'N');
}

// The group editor's access tab acts on the group's members, whose
// categories reach further than the group: cancel must leave them all as
// they were, in memory and in the database; OK keeps them.
TEST_F(Editors, TheGroupEditorsCancelUndoesTheAccessTabsChanges) {
  auto* steel20 = first<TMaterial>("Material.allInstances->select(name = varName)", "Сталь 20");
  auto* group = static_cast<TMaterialGroup*>(steel20->Get_partOf());
  TAdmCategory* category = newCategory();
  // Gives the removal case something to remove: Сталь 20 starts assigned and stored, while Сталь
  // 10 starts without the category.
  catalogue::ApplyCategory(steel20, category, QLatin1Char('A'));
  catalogue::UpdateDatabase();
  // What another program reads: the members' category texts and links.
  const auto stored = [this] {
    QStringList out;
    {
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "group-categories");
      db.setDatabaseName(databaseFile());
      EXPECT_TRUE(db.open());
      QSqlQuery q(db);
      EXPECT_TRUE(q.exec("SELECT NAME, CATEGORY FROM MATERIAL ORDER BY NAME"));
      while (q.next()) out << q.value(0).toString() + "=" + q.value(1).toString();
      EXPECT_TRUE(q.exec("SELECT COUNT(*) FROM CATEGORIES"));
      // The number of links goes last, so a link left behind shows up even where the category
      // texts agree.
      out << (q.next() ? q.value(0).toString() : "?");
    }
    QSqlDatabase::removeDatabase("group-categories");
    return out.join('\n').toStdString();
  };
  const std::string before = stored();
  // Makes sure that the snapshot holds the real category text; otherwise two equally useless
  // snapshots would compare as equal.
  ASSERT_NE(before.find(("Сталь 20=" + steel20->Get_Category()).toStdString()), std::string::npos);
  struct Case {
    const char* name;
    const char* member;
    bool assign;  // else remove
    bool ok;      // else cancel
    char after;
  } cases[] = {
      {"assign, cancel", "Сталь 10", true, false, 'N'},
      {"remove, cancel", "Сталь 20", false, false, 'A'},
      {"assign, OK", "Сталь 10", true, true, 'A'},
  };
  // The order matters: both cancelled cases compare the file with the first snapshot, so the OK
  // case, which changes the file for good, has to come last.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* member = first<TMaterial>("Material.allInstances->select(name = varName)", c.member);
    const char was = member->CategorySybmol(category).toLatin1();
    ui.answer(uikit::AnswerYes);  // the removal's question
    whenModal([&](QWidget* w) {
      auto* d = static_cast<GroupEditorDialog*>(w);
      change(d, member, c.assign, category);
      (c.ok ? d->okButton() : d->exitButton())->click();
    });
    EXPECT_EQ(EditGroup(1, group, 0), c.ok);
    EXPECT_EQ(level(), -1);
    // After a cancel the symbol must be what it was: 'N' for Сталь 10, 'A' for Сталь 20. After OK
    // it is the case's own result, 'A'.
    EXPECT_EQ(member->CategorySybmol(category).toLatin1(), c.ok ? c.after : was);
    // Saved after a cancel too, so that a change surviving in memory would reach the file and
    // break the comparison.
    catalogue::SaveChanges();
    if (c.ok)
      EXPECT_NE(stored().find((c.member + ("=" + member->Get_Category())).toStdString()), std::string::npos);
    else
      EXPECT_EQ(stored(), before);
  }
}

// Checks only that each entry is registered under its name; no editor is opened.
TEST_F(Editors, TheEntriesAreInTheWindowOpener) {
  auto& opener = uikit::windowOpener();
  EXPECT_TRUE(opener.has(kEditProcessing));
  EXPECT_TRUE(opener.has(kEditShape));
  EXPECT_TRUE(opener.has(kEditGroup));
  EXPECT_TRUE(opener.has(kAddProcessing));
  EXPECT_TRUE(opener.has(kAddShape));
  EXPECT_TRUE(opener.has(kAddGroup));
  EXPECT_TRUE(opener.has(kEditDescModal));
}

}  // namespace

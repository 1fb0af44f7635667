// The codifier on the offscreen platform over the fixture catalogue, opened
// through its entry as the editors and the main window open it, driven by
// clicks and keys: an instance coded through its code forms, a material
// under a template it does not suit, the group a stored code begins with,
// and cut and paste of groups by keys.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <optional>

#include "catalogue/BoldDataModule.h"
#include "codifier/CodificationCommon.h"
#include "codifier/CodificationLogic.h"
#include "codifier/testing/CodifierCatalogue.h"
#include "codifier_windows/CodificationForm.h"
#include "codifier_windows/CodificationImages.h"
#include "codifier_windows/CodificationWindow.h"
#include "codifier_windows/tests/NamedChild.h"
#include "codifier_windows/tests/WhenShown.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/ui/UiService.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/CodifierEntries.h"

namespace {

using codifier::TfrmCodification;
using codtest::child;

// Drives the codifier window with real mouse clicks and key presses and checks both what it shows
// and what it changes in the fixture catalogue. Each test hands its steps to open(), which
// registers them before the window is opened; they run while it is shown, and the checks after
// open() look at what remains once it has returned. The steps address tree nodes by their "code -
// name" text and other controls by component name. An ASSERT inside the steps leaves only their
// lambda, so each test sets a flag as the last step and checks it afterwards.
class CodifierWindow : public ::testing::Test {
 protected:
  static QTreeWidgetItem* node(TfrmCodification* w, const QString& text) {
    // Recursive because groups are nested; the match is on the whole text, and the first hit wins
    // if two nodes read the same. A null result is a valid answer, used to show that a node is
    // gone.
    const auto found =
        child<QTreeWidget>(w, "TreeView")->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
  }
  static void click(TfrmCodification* w, const QString& text) {
    auto* tree = child<QTreeWidget>(w, "TreeView");
    // The asserts here return from this helper alone; a caller's remaining steps still run after a
    // failed click.
    auto* n = node(w, text);
    ASSERT_NE(n, nullptr) << text.toStdString();
    // A node under a collapsed parent has no visible rectangle to click. Only the ancestors are
    // opened, so the node itself keeps its open or closed state.
    for (auto* p = n->parent(); p; p = p->parent()) p->setExpanded(true);
    // Layout and scrolling come before visualItemRect is asked, since that rectangle is in
    // viewport coordinates and changes with both.
    tree->doItemsLayout();
    tree->scrollToItem(n);
    QApplication::processEvents();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(n).center());
    ASSERT_EQ(tree->currentItem(), n);
  }
  static QString currentCode(TfrmCodification* w) { return child<QLineEdit>(w, "edCurrentCode")->text(); }
  static QAction* action(TfrmCodification* w, const char* name) { return child<QAction>(w, name); }
  // Over the fixture's catalogue, or the one a test opened again.
  void open(bo::BusinessObject* object, std::function<void(TfrmCodification*)> steps,
            std::optional<catalogue::Session> session = {}) {
    // Registered before the call, because the steps have to run during it: the tests check their
    // results as soon as the call returns.
    codtest::WhenShown<TfrmCodification>(std::move(steps));
    uikit::windowOpener().call(codifier::kShowCodifier, session.value_or(cc.session()), object);
  }
  TShape* shape() { return cc.instance->Get_sortamentMaterial()->Get_sortament()->Get_shape(); }

  // Declared before the catalogue, so it is constructed first and still exists while the catalogue
  // is torn down.
  uikit::ScriptedUiService boxes;
  codtest::CodifierCatalogue cc;
};

TEST_F(CodifierWindow, AnInstanceIsCodedThroughOneFormPerItem) {
  cc.tableCode(cc.profiles, shape(), cc.plain->GetHiddenItem(), QStringLiteral("07"));
  bool ran = false;
  open(cc.instance, [&](TfrmCodification* w) {
    EXPECT_TRUE(child<QWidget>(w, "pnObject")->isVisible());
    EXPECT_EQ(child<QLineEdit>(w, "beObjectDesignation")->text(), cc.instance->Get_DisplayName());
    EXPECT_FALSE(child<QWidget>(w, "pnGrid")->isVisible());
    click(w, QStringLiteral("001 - Группа 001"));
    EXPECT_EQ(child<QLineEdit>(w, "beTemplate")->text(), cc.profileTemplate->Get_Name());
    EXPECT_EQ(codifier::CodeFormList().size(), 2u);
    auto* items = child<QTableWidget>(w, "bgItems");
    ASSERT_EQ(items->rowCount(), 2);
    EXPECT_EQ(items->item(1, 1)->text(), QStringLiteral("Типоразмер"));
    // The profile's code is there; the typo-size code is missing: in red.
    EXPECT_EQ(currentCode(w), QStringLiteral("0100107??"));
    EXPECT_EQ(items->item(1, 1)->foreground().color(), QColor(Qt::red));
    EXPECT_NE(items->item(0, 1)->foreground().color(), QColor(Qt::red));
    EXPECT_FALSE(action(w, "ActionApplyCode")->isEnabled());
    EXPECT_TRUE(codifier::CodeFormOf(cc.profileItem)->isVisible());
    // Ctrl+Right moves to the next item row, and the visible code form changes with it: one form
    // is shown while the other is hidden.
    QTest::keyClick(items, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(items->currentRow(), 1);
    EXPECT_TRUE(codifier::CodeFormOf(cc.sizeItem)->isVisible());
    EXPECT_FALSE(codifier::CodeFormOf(cc.profileItem)->isVisible());
    // The typo-size code made elsewhere is followed at once.
    cc.typoSizeCode(cc.instance, QStringLiteral("45"));
    // Waits with the event loop running, since the window need not have caught up when
    // typoSizeCode returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return currentCode(w) == QStringLiteral("010010745"); }));
    EXPECT_NE(items->item(1, 1)->foreground().color(), QColor(Qt::red));
    ASSERT_TRUE(action(w, "ActionApplyCode")->isEnabled());
    // Ctrl+Enter applies the code. The object has it as soon as the key is handled, while the
    // field showing it is given time to follow.
    QTest::keyClick(items, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(cc.instance->Get_Code(), QStringLiteral("010010745"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return child<QLineEdit>(w, "beObjectCode")->text() == QStringLiteral("010010745"); }));
    ran = true;
  });
  EXPECT_TRUE(ran);
  // The forms and the item's in-use mark last only as long as the window; either one left behind
  // would carry over into the next opening.
  EXPECT_TRUE(codifier::CodeFormList().empty());
  EXPECT_FALSE(cc.profileItem->Get_InUse());
  // The instance is linked to the chosen group 001 alone, not to its parent 01 as well, although
  // the code contains both.
  ASSERT_EQ(cc.instance->Get_codificationGroup().Count(), 1);
  EXPECT_EQ(cc.instance->Get_codificationGroup().GetItem(0), cc.g001);
}

// The same label gives two different reasons: group 01 has a template that does not suit a
// material, group 02 has none. The current code still shows the group's own part, "01", but it
// cannot be applied.
TEST_F(CodifierWindow, AMaterialUnderATemplateWithATypoSizeItemGetsNoForms) {
  bool ran = false;
  open(cc.material, [&](TfrmCodification* w) {
    click(w, QStringLiteral("01 - Группа 01"));
    EXPECT_TRUE(codifier::CodeFormList().empty());
    auto* dock = child<QLabel>(w, "lblDock");
    EXPECT_TRUE(dock->isVisible());
    EXPECT_EQ(dock->text(), QString::fromUtf8(codifier::rs::TemplateNotForMaterials));
    EXPECT_EQ(currentCode(w), QStringLiteral("01"));
    EXPECT_FALSE(action(w, "ActionApplyCode")->isEnabled());
    click(w, QStringLiteral("02 - Группа 02"));
    EXPECT_EQ(dock->text(), QString::fromUtf8(codifier::rs::NoTemplate));
    ran = true;
  });
  EXPECT_TRUE(ran);
}

TEST_F(CodifierWindow, AnObjectWithoutGroupOpensOnTheGroupItsStoredCodeBeginsWith) {
  // Read from the left, "01" is the top group, "002" its member, and "777" matches no group, so
  // the window opens on 002. The material has no group link here; the stored text alone decides.
  cc.material->Set_Code(QStringLiteral("01002777"));
  bool ran = false;
  open(cc.material, [&](TfrmCodification* w) {
    auto* current = child<QTreeWidget>(w, "TreeView")->currentItem();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->text(0), QStringLiteral("002 - Группа 002"));
    EXPECT_FALSE(action(w, "ActionShowObjects")->isChecked());
    ran = true;
  });
  EXPECT_TRUE(ran);
}

TEST_F(CodifierWindow, WithoutAnObjectGroupsAreCutAndPastedByKeys) {
  // Gives group 002 one object, so that the move can be seen to carry it along.
  cc.assign(cc.material, cc.g002, {});
  bool ran = false;
  open(nullptr, [&](TfrmCodification* w) {
    EXPECT_FALSE(child<QWidget>(w, "pnObject")->isVisible());
    EXPECT_FALSE(child<QWidget>(w, "pnTemplate")->isVisible());
    EXPECT_FALSE(action(w, "ActionApplyCode")->isVisible());
    auto* tree = child<QTreeWidget>(w, "TreeView");
    click(w, QStringLiteral("01 - Группа 01"));
    QTest::keyClick(tree, Qt::Key_X, Qt::ControlModifier);
    click(w, QStringLiteral("001 - Группа 001"));
    EXPECT_FALSE(action(w, "ActionPaste")->isEnabled());  // under its own member
    click(w, QStringLiteral("002 - Группа 002"));
    // A second cut replaces the first: the paste below moves 002, not 01.
    QTest::keyClick(tree, Qt::Key_X, Qt::ControlModifier);
    click(w, QStringLiteral("02 - Группа 02"));
    ASSERT_TRUE(action(w, "ActionPaste")->isEnabled());
    QTest::keyClick(tree, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(cc.g002->Get_partOf(), cc.g02);
    // Looked up afresh by text, so the check does not rely on a tree item surviving the move.
    auto* moved = node(w, QStringLiteral("002 - Группа 002"));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->parent(), node(w, QStringLiteral("02 - Группа 02")));
    // Its objects went with it.
    action(w, "ActionShowObjects")->trigger();
    click(w, QStringLiteral("002 - Группа 002"));
    auto* objects = child<QTableWidget>(w, "bgObjects");
    ASSERT_EQ(objects->rowCount(), 1);
    // The code follows the new place in the tree: "02" from the new parent plus the group's own
    // "002", where it was "01002" before.
    EXPECT_EQ(child<QLineEdit>(w, "beCodificationCode")->text(), QStringLiteral("02002"));
    ran = true;
  });
  EXPECT_TRUE(ran);
}

TEST_F(CodifierWindow, ADeletedGroupLeavesTheTreeOnItsParent) {
  bool ran = false;
  open(nullptr, [&](TfrmCodification* w) {
    click(w, QStringLiteral("002 - Группа 002"));
    // Set up before the Delete key is sent, because the key click returns only after the dialog
    // has been dealt with. Both answers are likewise queued before the button that asks for them
    // is pressed.
    codtest::WhenShown<QDialog>([&](QDialog* deletion) {
      boxes.answer(uikit::AnswerYes);
      boxes.answer(uikit::AnswerYes);
      QTest::mouseClick(child<QPushButton>(deletion, "btnDelete"), Qt::LeftButton);
    });
    QTest::keyClick(child<QTreeWidget>(w, "TreeView"), Qt::Key_Delete);
    EXPECT_TRUE(cc.g002->isDeleted());
    EXPECT_EQ(node(w, QStringLiteral("002 - Группа 002")), nullptr);
    auto* current = child<QTreeWidget>(w, "TreeView")->currentItem();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->text(0), QStringLiteral("01 - Группа 01"));
    EXPECT_EQ(currentCode(w), QStringLiteral("01"));
    ran = true;
  });
  EXPECT_TRUE(ran);
}

// Another program broke the template items' table under a catalogue read
// afresh: taking up a group (the first one as the window opens, then one
// clicked) tells the error each time and shows no half-read template; the
// window goes on once the table is back.
TEST_F(CodifierWindow, AGroupThatCannotBeReadTellsTheErrorAndTheWindowStaysUsable) {
  // Writes the fixture to the file first; the catalogue reopened below has only the file to read
  // from.
  cc.session().mapper->UpdateDatabase();
  const QString file = cc.databaseFile();
  auto* dm = catalogue::BoldDataModule();
  ASSERT_NE(dm, nullptr);
  EXPECT_TRUE(dm->CloseSystem().isEmpty());
  dm->OpenSystem();  // nothing of the templates read yet
  auto onFile = [&](const QString& sql) {
    const QString name = QStringLiteral("other-program");
    {
      auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
      db.setDatabaseName(file);
      ASSERT_TRUE(db.open());
      QSqlQuery q(db);
      ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    }
    QSqlDatabase::removeDatabase(name);
  };
  // Renaming makes reads of the table fail but keeps its rows, so renaming it back restores
  // everything.
  onFile(QStringLiteral("ALTER TABLE CODIFICATIONTEMPLATEITEM RENAME TO ITEMS_AWAY"));
  bool ran = false;
  open(
      nullptr,
      [&](TfrmCodification* w) {
        auto* tree = child<QTreeWidget>(w, "TreeView");
        auto* items = child<QTableWidget>(w, "bgItems");
        ASSERT_EQ(boxes.boxes().size(), 1) << "the group the tree starts on";
        EXPECT_EQ(boxes.boxes()[0].flags & uikit::BoxIconError, uikit::BoxIconError);
        EXPECT_EQ(tree->currentItem(), nullptr);
        auto* n001 = node(w, QStringLiteral("001 - Группа 001"));
        ASSERT_NE(n001, nullptr);
        n001->parent()->setExpanded(true);
        tree->doItemsLayout();
        // Clicked directly instead of through click(), which asserts that the node becomes
        // current; that is not assumed for a group that fails to load.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(n001).center());
        ASSERT_EQ(boxes.boxes().size(), 2);
        EXPECT_EQ(items->rowCount(), 0);
        EXPECT_TRUE(child<QLineEdit>(w, "beTemplate")->text().isEmpty());
        EXPECT_TRUE(currentCode(w).isEmpty());
        EXPECT_FALSE(action(w, "ActionUpdate")->isEnabled()) << "no group was taken up";
        onFile(QStringLiteral("ALTER TABLE ITEMS_AWAY RENAME TO CODIFICATIONTEMPLATEITEM"));
        click(w, QStringLiteral("001 - Группа 001"));
        EXPECT_EQ(items->rowCount(), 2);
        EXPECT_EQ(child<QLineEdit>(w, "beTemplate")->text(), QStringLiteral("Профиль и типоразмер"));
        EXPECT_EQ(currentCode(w), QStringLiteral("01001"));
        EXPECT_TRUE(action(w, "ActionUpdate")->isEnabled());
        EXPECT_EQ(boxes.boxes().size(), 2);
        ran = true;
      },
      dm->session());
  EXPECT_TRUE(ran);
}

// Opened as the catalogue window's "Кодификатор..." opens it (no object, no
// level of a caller), what the user changed is in the file once it closes.
TEST_F(CodifierWindow, WithoutACallersLevelItsChangesAreSavedWhenItCloses) {
  cc.session().mapper->UpdateDatabase();
  const QString parentOf002 =
      QStringLiteral("SELECT PARTOF FROM CODIFICATIONGROUP WHERE BOLD_ID=%1").arg(cc.g002->id());
  // Confirms the starting state in the file, so the final check proves a change and not a value
  // that was already there.
  ASSERT_EQ(cc.saved(parentOf002).toLongLong(), cc.g01->id());
  bool ran = false;
  open(nullptr, [&](TfrmCodification* w) {
    auto* tree = child<QTreeWidget>(w, "TreeView");
    click(w, QStringLiteral("01 - Группа 01"));
    codtest::WhenShown<QDialog>([&](QDialog* editor) {
      // Name and code get the same text, hence the node "003 - 003" below.
      for (const char* name : {"edName", "edCode"}) {
        child<QLineEdit>(editor, name)->setFocus();
        QTest::keyClicks(child<QLineEdit>(editor, name), QStringLiteral("003"));
      }
      QTest::mouseClick(child<QPushButton>(editor, "btnOK"), Qt::LeftButton);
      EXPECT_FALSE(editor->isVisible());
    });
    QTest::keyClick(tree, Qt::Key_Insert);
    ASSERT_NE(node(w, QStringLiteral("003 - 003")), nullptr);
    // The dialog took the activation; Qt matches window shortcuts only in the active window, so
    // this must be regained before more keys are sent.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    // The group editor's own level saved on its OK; the paste after it is the codifier's.
    click(w, QStringLiteral("002 - Группа 002"));
    QTest::keyClick(tree, Qt::Key_X, Qt::ControlModifier);
    click(w, QStringLiteral("02 - Группа 02"));
    QTest::keyClick(tree, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(cc.g002->Get_partOf(), cc.g02);
    // Escape closes the window without any explicit save; the queries after open() then look for
    // the paste in the file.
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    ran = true;
  });
  EXPECT_TRUE(ran);
  EXPECT_EQ(cc.saved(parentOf002).toLongLong(), cc.g02->id());
  EXPECT_EQ(cc.saved(QStringLiteral("SELECT COUNT(*) FROM CODIFICATIONGROUP WHERE CODE='003' AND PARTOF=%1")
                         .arg(cc.g01->id()))
                .toInt(),
            1);
}

// A group shows the closed picture, the open one while it shows its members
// (Right opens it, Left closes it), each drawn apart when selected.
TEST_F(CodifierWindow, GroupsShowTheOpenPictureWhileOpenAndTheirSelectedOnes) {
  // Pictures come in pairs, the plain one at an index and the selected one right after it: 0 and 1
  // for closed, 2 and 3 for open. They are compared as images at their own size, so scaling cannot
  // cause a difference.
  const auto shows = [](QTreeWidgetItem* n, int plain) {
    const QList<QPixmap>& images = codifier::ImageListTreeView();
    const QIcon icon = n->icon(0);
    return icon.pixmap(images[plain].size()).toImage() == images[plain].toImage() &&
           icon.pixmap(images[plain].size(), QIcon::Selected).toImage() == images[plain + 1].toImage();
  };
  bool ran = false;
  open(nullptr, [&](TfrmCodification* w) {
    auto* tree = child<QTreeWidget>(w, "TreeView");
    QTreeWidgetItem* g01 = node(w, QStringLiteral("01 - Группа 01"));
    ASSERT_NE(g01, nullptr);
    // A group without members would stay closed on Right, and the test would show nothing.
    ASSERT_GT(g01->childCount(), 0);
    EXPECT_TRUE(shows(g01, 0)) << "closed";
    click(w, QStringLiteral("01 - Группа 01"));
    QTest::keyClick(tree, Qt::Key_Right);
    ASSERT_TRUE(g01->isExpanded());
    EXPECT_TRUE(shows(g01, 2)) << "open";
    // A member without members of its own stays closed.
    EXPECT_TRUE(shows(node(w, QStringLiteral("001 - Группа 001")), 0));
    QTest::keyClick(tree, Qt::Key_Left);
    ASSERT_FALSE(g01->isExpanded());
    EXPECT_TRUE(shows(g01, 0)) << "closed again";
    ran = true;
  });
  EXPECT_TRUE(ran);
}

}  // namespace

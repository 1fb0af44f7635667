// The group editor on the offscreen platform, reached from the codifier by
// its keys: a code the level holds is refused and the editor stays open,
// a new code makes the group in the tree; "Корневая группа" moves a group
// to the root level, where the root codes count; Cancel takes a new group
// back.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "codifier/CodificationCommon.h"
#include "codifier/CodificationLogic.h"
#include "codifier/testing/CodifierCatalogue.h"
#include "codifier_windows/CodificationGroupDialog.h"
#include "codifier_windows/CodificationWindow.h"
#include "codifier_windows/tests/NamedChild.h"
#include "codifier_windows/tests/WhenShown.h"
#include "core/Messages.h"
#include "platform/ui/UiService.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/CodifierEntries.h"

namespace {

using codifier::TfrmCodification;
using codifier::TfrmCodificationGroup;
using codtest::child;

// The tests open the codifier on a group, press a key on its tree and work in the group editor
// which that key opens. Two windows are nested this way, and the steps for each are queued before
// the call or key that brings it up. When the editor has closed, the codifier's current node is
// copied to a member, so a test can check it after both windows are gone. Refusals and questions
// are read back from the scripted boxes, which are new for each test.
class GroupEditorWindow : public ::testing::Test {
 protected:
  // Empties the field, then sends each character as an event of its own that carries the text with
  // no key code. Cyrillic letters get in this way just as digits do.
  static void type(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    for (const QChar c : text)
      QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
  // The codifier without an object on `group`, then `key` on its tree.
  void fromCodifier(TCodificationGroup* group, Qt::Key key,
                    std::function<void(TfrmCodificationGroup*)> steps) {
    // The expectations sit in callbacks, so an editor that never opened would let the test pass
    // without checking anything. The flag turns that into a failure.
    bool ran = false;
    codtest::WhenShown<TfrmCodification>([&](TfrmCodification* w) {
      // The key acts on the current node: Insert makes a group under it, F4 edits it. So the node
      // is set before the key is pressed.
      w->SelectGroupNode(group);
      codtest::WhenShown<TfrmCodificationGroup>([&](TfrmCodificationGroup* editor) {
        steps(editor);
        ran = true;
      });
      QTest::keyClick(child<QTreeWidget>(w, "TreeView"), key);
      // Cleared first, so a tree with no current node leaves an empty text and not that of an
      // earlier call.
      tree = {};
      auto* t = child<QTreeWidget>(w, "TreeView");
      if (t->currentItem()) tree = t->currentItem()->text(0);
    });
    uikit::windowOpener().call(codifier::kShowCodifier, cc.session(), nullptr);
    EXPECT_TRUE(ran);
  }
  QStringList boxTexts() const {
    QStringList out;
    for (const auto& b : boxes.boxes()) out << b.text;
    return out;
  }

  uikit::ScriptedUiService boxes;
  codtest::CodifierCatalogue cc;
  QString tree;  // the codifier's current node after the editor
};

TEST_F(GroupEditorWindow, ANewGroupNeedsACodeItsLevelDoesNotHold) {
  fromCodifier(cc.g01, Qt::Key_Insert, [&](TfrmCodificationGroup* editor) {
    EXPECT_EQ(editor->windowTitle(), core::EditModeCaption(0));
    auto* ok = child<QPushButton>(editor, "btnOK");
    // OK is off while the fields are empty and is expected on once both name and code are typed.
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(editor, "cbRootGroup")->isChecked());
    EXPECT_FALSE(child<QPushButton>(editor, "btnArticle")->isEnabled());
    type(child<QLineEdit>(editor, "edName"), QStringLiteral("Новая"));
    // 001 is the code of a group already under 01. The button is on all the same: the clash is
    // found only when OK is pressed.
    type(child<QLineEdit>(editor, "edCode"), QStringLiteral("001"));
    ASSERT_TRUE(ok->isEnabled());
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(boxTexts(), QStringList{QString::fromUtf8(codifier::rs::GroupCodesUnique)});
    // 01 holds 001 and 002, so 003 is free, and the same editor can go on after the refusal.
    type(child<QLineEdit>(editor, "edCode"), QStringLiteral("003"));
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(editor->isVisible());
  });
  EXPECT_EQ(tree, QStringLiteral("003 - Новая"));
  auto* made = codifier::FindCodificationGroupByCode(cc.system(), cc.g01, QStringLiteral("003"));
  ASSERT_NE(made, nullptr);
  // The full code is the parent's code followed by the group's own: 01 and 003 give 01003.
  EXPECT_EQ(made->Get_FullCode(), QStringLiteral("01003"));
}

TEST_F(GroupEditorWindow, CancelTakesTheNewGroupBack) {
  const int before = cc.g02->Get_members().Count();
  fromCodifier(cc.g02, Qt::Key_Insert, [&](TfrmCodificationGroup* editor) {
    // The typed name gives Cancel something to drop, which is what the queued Yes agrees to.
    type(child<QLineEdit>(editor, "edName"), QStringLiteral("Лишняя"));
    boxes.answer(uikit::AnswerYes);  // drop it
    QTest::mouseClick(child<QPushButton>(editor, "btnCancel"), Qt::LeftButton);
    EXPECT_FALSE(editor->isVisible());
  });
  EXPECT_EQ(cc.g02->Get_members().Count(), before);
}

TEST_F(GroupEditorWindow, RootGroupMovesAGroupToTheRootWhereRootCodesCount) {
  fromCodifier(cc.g001, Qt::Key_F4, [&](TfrmCodificationGroup* editor) {
    EXPECT_EQ(child<QLineEdit>(editor, "edCode")->text(), QStringLiteral("001"));
    auto* root = child<QCheckBox>(editor, "cbRootGroup");
    ASSERT_TRUE(root->isEnabled());
    root->setFocus();
    // The box is ticked by Space, as from the keyboard, and must be on before the code is changed:
    // it decides which level the code is checked against.
    QTest::keyClick(root, Qt::Key_Space);
    ASSERT_TRUE(root->isChecked());
    // 01 would be free beside 002 but is held by a root group. The refusal shows that the root
    // level is the one checked once the box is ticked.
    type(child<QLineEdit>(editor, "edCode"), QStringLiteral("01"));
    QTest::mouseClick(child<QPushButton>(editor, "btnOK"), Qt::LeftButton);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(boxTexts(), QStringList{QString::fromUtf8(codifier::rs::GroupCodesUnique)});
    // The roots are 01 and 02, so 03 is accepted.
    type(child<QLineEdit>(editor, "edCode"), QStringLiteral("03"));
    QTest::mouseClick(child<QPushButton>(editor, "btnOK"), Qt::LeftButton);
    EXPECT_FALSE(editor->isVisible());
  });
  // A group without a parent is a root group.
  EXPECT_EQ(cc.g001->Get_partOf(), nullptr);
  // The tree has followed the group to its new place: the code is new, the name is the old one.
  EXPECT_EQ(tree, QStringLiteral("03 - Группа 001"));
}

}  // namespace

namespace {

// The question of a Cancel names the section of what it drops.
TEST_F(GroupEditorWindow, CancelsQuestionNamesTheCodificationSection) {
  fromCodifier(cc.g02, Qt::Key_Insert, [&](TfrmCodificationGroup* editor) {
    type(child<QLineEdit>(editor, "edName"), QStringLiteral("Лишняя"));
    boxes.answer(uikit::AnswerYes);
    QTest::mouseClick(child<QPushButton>(editor, "btnCancel"), Qt::LeftButton);
  });
  // The size is asserted and not just expected, because the next line reads the first text.
  ASSERT_EQ(boxTexts().size(), 1);
  EXPECT_TRUE(boxTexts()[0].contains(QStringLiteral("1. \"Кодификация\""))) << boxTexts()[0].toStdString();
}

}  // namespace

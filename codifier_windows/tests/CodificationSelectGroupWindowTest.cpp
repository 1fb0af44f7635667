// The group picker on the offscreen platform, opened through its entry as
// a caller opens it and driven by keys: the preselected group is current
// and visible, Ctrl+Enter chooses, "В&ыход" chooses nothing, the sort order
// and "Свернуть дерево" change the tree.
#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "codifier/testing/CodifierCatalogue.h"
#include "codifier_windows/CodificationSelectGroupWindow.h"
#include "codifier_windows/tests/WhenShown.h"
#include "platform/ui/UiService.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/CodifierEntries.h"

namespace {

using codifier::TfrmCodificationSelectGroup;

// The tests call the picker's entry with a preselected group or with none, drive the window by
// keys and clicks, and compare the group the call returns. The steps are queued before the call,
// because they run while the picker is open. The tree's current node is what links the parts:
// choosing takes it, and the select button and action are on only while there is one. Sorting and
// collapsing are checked by their effect on the root nodes and on that current node.
TEST(CodificationGroupPickerWindow, ThePreselectedGroupIsCurrentAndCtrlEnterChoosesTheCurrentGroup) {
  uikit::ScriptedUiService boxes;
  codtest::CodifierCatalogue cc;
  codtest::WhenShown<TfrmCodificationSelectGroup>([&](TfrmCodificationSelectGroup* w) {
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Выбор группы кодификации"));
    auto* tree = w->findChild<QTreeWidget*>("TreeView");
    ASSERT_NE(tree->currentItem(), nullptr);
    EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("002 - Группа 002"));
    // An open parent is what makes the preselected group visible and not merely current.
    EXPECT_TRUE(tree->currentItem()->parent()->isExpanded());
    EXPECT_TRUE(tree->hasFocus());
    // The current group is moved off the preselected one, so the answer 001 cannot be just the
    // argument 002 handed back.
    QTest::keyClick(tree, Qt::Key_Up);
    EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("001 - Группа 001"));
    QTest::keyClick(tree, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(w->isVisible());
  });
  EXPECT_EQ(uikit::windowOpener().call(codifier::kSelectCodificationGroup, cc.session(), cc.g002), cc.g001);
  EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST(CodificationGroupPickerWindow, ExitChoosesNothingAndSelectNeedsAGroup) {
  codtest::CodifierCatalogue cc;
  codtest::WhenShown<TfrmCodificationSelectGroup>([&](TfrmCodificationSelectGroup* w) {
    auto* tree = w->findChild<QTreeWidget*>("TreeView");
    auto* select = w->findChild<QPushButton*>("btnSelect");
    // The current node is taken away and then given back, to show the button following it both
    // ways.
    tree->setCurrentItem(nullptr);
    EXPECT_FALSE(select->isEnabled());
    tree->setCurrentItem(tree->topLevelItem(0));
    EXPECT_TRUE(select->isEnabled());
    QTest::mouseClick(w->findChild<QPushButton*>("btnExit"), Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
  });
  // A group was current when the window was left, so the null comes from leaving by exit and not
  // from an empty selection.
  EXPECT_EQ(uikit::windowOpener().call(codifier::kSelectCodificationGroup, cc.session(), nullptr), nullptr);
}

TEST(CodificationGroupPickerWindow, SortingByNameAndCollapsing) {
  codtest::CodifierCatalogue cc;
  // By code this group comes second, 02 after 01, but by name it comes first, А before Г. The two
  // sort orders can therefore be told apart.
  cc.g02->Set_Name(QStringLiteral("А-группа"));
  codtest::WhenShown<TfrmCodificationSelectGroup>([&](TfrmCodificationSelectGroup* w) {
    auto* tree = w->findChild<QTreeWidget*>("TreeView");
    // Reads the tree afresh at each call, so it can be compared before and after the sorting.
    auto roots = [tree] {
      QStringList out;
      for (int i = 0; i < tree->topLevelItemCount(); ++i) out << tree->topLevelItem(i)->text(0);
      return out;
    };
    EXPECT_EQ(roots(), QStringList({"01 - Группа 01", "02 - А-группа"}));
    QTest::keyClick(tree, Qt::Key_N, Qt::AltModifier);
    // The new order also turns the node texts round: name first, then code.
    EXPECT_EQ(roots(), QStringList({"А-группа - 02", "Группа 01 - 01"}));
    EXPECT_TRUE(w->findChild<QAction*>("ActionSortByName")->isChecked());
    // Taken after the sorting, when 01 has moved to index 1.
    auto* g01 = tree->topLevelItem(1);
    g01->setExpanded(true);
    tree->setCurrentItem(g01->child(0));
    QTest::keyClick(tree, Qt::Key_F5);
    EXPECT_FALSE(g01->isExpanded());
    // The current node was a child of the collapsed group. Collapsing leaves no current node at
    // all, so there is nothing to select.
    EXPECT_EQ(tree->currentItem(), nullptr);
    EXPECT_FALSE(w->findChild<QAction*>("ActionSelect")->isEnabled());
  });
  uikit::windowOpener().call(codifier::kSelectCodificationGroup, cc.session(), cc.g001);
}

}  // namespace

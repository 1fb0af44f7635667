// The codifier's deletion window on the offscreen platform over the fixture
// catalogue, opened through its entry as the set-up and the codifier open
// it: the tree, "Подробнее о кодифицируемом объекте..." by node, No keeps
// the window open, Yes deletes and closes.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "codifier/testing/CodifierCatalogue.h"
#include "codifier_windows/CodificationDeleteDialog.h"
#include "codifier_windows/tests/WhenShown.h"
#include "platform/ui/UiService.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/CodifierEntries.h"

namespace {

using codifier::TfrmCodificationDelete;

// The tests walk the deletion window for a group and for a template item, then look at what became
// of the catalogue. The steps go to whenShown before the entry is called, since they run while
// that call has its window open, and the result is checked once the call has returned. Answers are
// queued in boxes ahead of the click or key that raises the question, and the boxes shown are
// counted at the end.
class DeleteWindow : public ::testing::Test {
 protected:
  void whenShown(std::function<void(TfrmCodificationDelete*)> steps) { codtest::WhenShown(std::move(steps)); }
  QStringList children(QTreeWidgetItem* item) {
    QStringList out;
    for (int i = 0; i < item->childCount(); ++i) out << item->child(i)->text(0);
    return out;
  }

  uikit::ScriptedUiService boxes;
  codtest::CodifierCatalogue cc;
};

TEST_F(DeleteWindow, TheGroupWindowShowsItsTreeAndDeletesOnlyOnYes) {
  // The material gives the tree a third level under 001, the node the information steps go down
  // to.
  cc.assign(cc.material, cc.g001, {});
  whenShown([&](TfrmCodificationDelete* w) {
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Удаление группы кодификации"));
    EXPECT_EQ(w->findChild<QPushButton*>("btnExit")->text(), QStringLiteral("В&ыход"));
    auto* tree = w->TreeView();
    auto* root = tree->topLevelItem(0);
    EXPECT_EQ(root->text(0), cc.g01->Get_Name());
    EXPECT_EQ(children(root), QStringList({cc.g001->Get_Name(), cc.g002->Get_Name()}));
    auto* inform = w->findChild<QAction*>("ActionInform");
    EXPECT_FALSE(inform->isEnabled());
    // Down to the material under 001: information becomes available.
    tree->setFocus();
    root->child(0)->setExpanded(true);
    tree->setCurrentItem(root->child(0)->child(0));
    EXPECT_EQ(tree->currentItem()->text(0), cc.material->Get_DisplayName());
    EXPECT_TRUE(inform->isEnabled());
    // F5 takes the information away again, although the material was current just before.
    QTest::keyClick(tree, Qt::Key_F5);
    EXPECT_FALSE(inform->isEnabled());

    auto* ok = w->findChild<QPushButton*>("btnDelete");
    // No comes first: it leaves both the window and the group, so the same button can ask a second
    // time. That makes the two boxes counted at the end.
    boxes.answer(uikit::AnswerNo);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(cc.g01->isDeleted());
    boxes.answer(uikit::AnswerYes);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
  });
  uikit::windowOpener().call(codifier::kDeleteCodificationGroup, cc.g01);
  EXPECT_TRUE(cc.g01->isDeleted());
  EXPECT_TRUE(cc.g001->isDeleted());
  EXPECT_FALSE(cc.g02->isDeleted());
  EXPECT_EQ(boxes.boxes().size(), 2);
}

TEST_F(DeleteWindow, TheItemWindowAnswersWhetherItDeleted) {
  // Both passes use the same item, so the one that leaves it alone has to run first.
  for (bool yes : {false, true}) {
    whenShown([&](TfrmCodificationDelete* w) {
      EXPECT_EQ(w->windowTitle(), QStringLiteral("Удаление элемента шаблона кодификации"));
      if (!yes) return;  // the exit button: nothing asked
      boxes.answer(uikit::AnswerYes);
      QTest::keyClick(w->TreeView(), Qt::Key_Delete);
    });
    EXPECT_EQ(uikit::windowOpener().call(codifier::kDeleteCodificationTemplateItem, cc.profileItem), yes);
  }
  EXPECT_TRUE(cc.profileItem->isDeleted());
  // Item numbers count from 0: with the profile item gone, the size item moves up to first place.
  EXPECT_EQ(cc.sizeItem->Get_num(), 0);
  EXPECT_EQ(boxes.boxes().size(), 1);
}

}  // namespace

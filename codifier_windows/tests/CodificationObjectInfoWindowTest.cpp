// The information of a coded object on the offscreen platform, reached as
// a user reaches it: the code classifier's "Подробнее..." (F3) on an
// object of a group; "Показать объект..." opens the object's editor.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include "codifier/testing/CodifierCatalogue.h"
#include "codifier_windows/Codification2Window.h"
#include "codifier_windows/CodificationObjectInfoWindow.h"
#include "codifier_windows/tests/WhenShown.h"
#include "platform/ui/UiService.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/CodifierEntries.h"
#include "window_entries/EditorsEntries.h"

namespace {

using codifier::TfrmCodification2;
using codifier::TfrmCodificationObjectInfo;

// The tests open the information window from the code classifier and check how the full code is
// put together, then call its entry directly for objects that have no code. Handlers registered
// for the editors' entries take the place of the real editors and note how they were called. In
// the first test the information window is nested in the classifier, with its steps queued before
// F3 is pressed. The handlers count or list their calls, so a test can tell one call from none or
// several.
QString textOf(QWidget* w, const char* name) { return w->findChild<QLineEdit*>(name)->text(); }

TEST(CodedObjectInfoWindow, MoreFromTheCodeClassifierShowsHowTheCodeIsMadeUp) {
  uikit::ScriptedUiService boxes;
  codtest::CodifierCatalogue cc;
  auto* shape = cc.instance->Get_sortamentMaterial()->Get_sortament()->Get_shape();
  // The profile code hangs on the shape of the instance's sortament, not on the instance, while
  // the typo-size code below is made for the instance itself.
  auto* profileCode = cc.tableCode(cc.profiles, shape, cc.plain->GetHiddenItem(), QStringLiteral("07"));
  auto* sizeCode = cc.typoSizeCode(cc.instance, QStringLiteral("33"));
  // Each template item is paired with the code that fills it, in the order in which the codes are
  // later listed.
  cc.assign(cc.instance, cc.g002, {{cc.profileItem, profileCode}, {cc.sizeItem, sizeCode}});
  int editorCalls = 0;
  // Null until the information window is up. The handler moves the focus only once a field has
  // been named here.
  QWidget* focusTaker = nullptr;  // where the editor leaves the focus
  // The handler holds references to the two variables above. They are declared before it and so
  // outlive the registration.
  uikit::ScopedWindowEntry editor(editors::kEditSortamentEx, [&](TSortamentEx* x, int mode, quintptr) {
    EXPECT_EQ(x, cc.instance);
    EXPECT_EQ(mode, 2);
    ++editorCalls;
    if (focusTaker) focusTaker->setFocus();
    return true;
  });
  bool shown = false;
  codtest::WhenShown<TfrmCodification2>([&](TfrmCodification2* classifier) {
    auto* tree = classifier->findChild<QTreeWidget*>("TreeView");
    auto* root = tree->findItems(QStringLiteral("01 - Группа 01"), Qt::MatchExactly).value(0);
    ASSERT_NE(root, nullptr);
    root->setExpanded(true);
    // Groups are in code order, 001 then 002, so index 1 is the group the instance was assigned
    // to.
    tree->setCurrentItem(root->child(1));  // 002
    auto* grid = classifier->findChild<QTableWidget*>("bgObjects");
    ASSERT_EQ(grid->rowCount(), 1);
    grid->setFocus();
    grid->setCurrentCell(0, 0);
    codtest::WhenShown<TfrmCodificationObjectInfo>([&](TfrmCodificationObjectInfo* info) {
      shown = true;
      EXPECT_EQ(info->windowTitle(), QStringLiteral("Информация о кодифицированном объекте"));
      EXPECT_EQ(textOf(info, "edObject"), cc.instance->Get_DisplayName());
      // The code is the group's full code with the items' codes after it: 01002, 07 and 33 give
      // 010020733.
      EXPECT_EQ(textOf(info, "edTemplateCode"), QStringLiteral("010020733"));
      EXPECT_EQ(textOf(info, "edGroupCode"), QStringLiteral("01002"));
      EXPECT_EQ(textOf(info, "edTemplate"), QStringLiteral("Профиль и типоразмер"));
      EXPECT_EQ(textOf(info, "edTemplateGroupCode"), QStringLiteral("01"));
      // The deepest group name shows: the field is scrolled to its end.
      auto* group = info->findChild<QLineEdit*>("edGroup");
      EXPECT_EQ(group->cursorPosition(), group->text().size());
      auto* codes = info->findChild<QTableWidget*>("bgCodes");
      // One row for each template item: the profile's 07 first, then the size's 33.
      ASSERT_EQ(codes->rowCount(), 2);
      EXPECT_EQ(codes->item(0, 0)->text(), QStringLiteral("07"));
      EXPECT_EQ(codes->item(1, 0)->text(), QStringLiteral("33"));
      EXPECT_EQ(codes->item(1, 2)->text(), cc.instance->Get_typoSizeValue()->Get_ItemValue());
      EXPECT_EQ(codes->columnWidth(0), 60);
      auto* showAll = info->findChild<QPushButton*>("btnShowAll");
      // The handler will put the focus on this field, so the check after the click shows that the
      // window gave it back to the button, not that it never left.
      focusTaker = info->findChild<QLineEdit*>("edCode");
      // A widget has the focus only while its window is active. Without this wait the focus check
      // below could fail for that reason alone.
      ASSERT_TRUE(QTest::qWaitFor([info] { return QApplication::activeWindow() == info; }));
      QTest::mouseClick(showAll, Qt::LeftButton);
      EXPECT_EQ(editorCalls, 1);
      EXPECT_TRUE(showAll->hasFocus()) << "the focus comes back to the button";
      QTest::mouseClick(info->findChild<QPushButton*>("btnExit"), Qt::LeftButton);
      EXPECT_FALSE(info->isVisible());
    });
    // The key press returns when the information window has closed, so the next line sees the
    // classifier as it is left.
    QTest::keyClick(grid, Qt::Key_F3);
    EXPECT_TRUE(classifier->isVisible()) << "the classifier stays open under it";
  });
  uikit::windowOpener().call(codifier::kShowCodification2, cc.session());
  // Without this the test could pass with the information window never opened, its checks being in
  // the callback.
  EXPECT_TRUE(shown);
  EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST(CodedObjectInfoWindow, AMaterialOutsideTheCodifierOpensInItsEditorInstead) {
  codtest::CodifierCatalogue cc;
  QList<int> modes;
  uikit::ScopedWindowEntry editor(editors::kEditMaterial, [&](int mode, TMaterial* m, quintptr) {
    EXPECT_EQ(m, cc.material);
    modes << mode;
    return true;
  });
  uikit::windowOpener().call(codifier::kShowCodificationObjectInfo, cc.material);
  // The material was assigned to no group here, so its editor is asked for, once and with mode 2.
  EXPECT_EQ(modes, QList<int>({2}));
  // A group is no object with a code: nothing opens.
  uikit::windowOpener().call(codifier::kShowCodificationObjectInfo, cc.g01);
  // Still the one call from the material: the group opened no editor either.
  EXPECT_EQ(modes.size(), 1);
}

}  // namespace

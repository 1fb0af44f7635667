// The table codes window on the offscreen platform over the fixture
// catalogue, opened through its entry as the table code form opens it: a
// new code is typed in place and chosen, or left with Esc and removed.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>

#include "codifier/CodificationCommon.h"
#include "codifier/testing/CodifierCatalogue.h"
#include "codifier_windows/CodeEditor.h"
#include "codifier_windows/CodificationObjectAllWindow.h"
#include "codifier_windows/tests/WhenShown.h"
#include "platform/ui/UiService.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/CodifierEntries.h"

namespace {

using codifier::TfrmCodificationObjectAll;

// The tests make a table code that is still empty, open the codes window on it and either type a
// code or leave with Esc. The code is made before the entry is called, and the steps are queued
// before that call, which answers with the chosen code or null. Typing goes to an editor inside
// the grid that comes and goes by itself, so the steps wait for it and for the effect of each key
// that ends the typing.
class TableCodesWindow : public ::testing::Test {
 protected:
  void whenShown(std::function<void(TfrmCodificationObjectAll*)> steps) {
    codtest::WhenShown(std::move(steps));
  }
  // Waits until an editor is found and visible, as it need not be there when the steps start. On a
  // timeout the result can be null; ASSERT cannot be used in a function that returns a value, so
  // callers check for null themselves.
  codifier::CodeEditor* editor(QWidget* w) {
    codifier::CodeEditor* e = nullptr;
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return (e = w->findChild<codifier::CodeEditor*>()) && e->isVisible(); }));
    return e;
  }
  TCodificationAttributeItem* hot() { return cc.value(cc.supply, QStringLiteral("Горячекатаный")); }

  uikit::ScriptedUiService boxes;
  codtest::CodifierCatalogue cc;
};

TEST_F(TableCodesWindow, ANewCodeIsTypedInPlaceAndChosen) {
  // The code 111 belongs to another material but sits in the same table with the same attribute
  // value. It has to exist before the window opens, or there would be nothing to clash with.
  auto* other = cc.tableCode(cc.grades, cc.instance->Get_sortamentMaterial()->Get_material(), hot(),
                             QStringLiteral("111"));
  auto* fresh = codifier::MakeObjectTableCode(cc.grades, cc.material, hot());
  whenShown([&](TfrmCodificationObjectAll* w) {
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Коды марок материалов"));
    EXPECT_EQ(w->Grid()->model()->rowCount(), 1);  // the object's codes only
    auto* e = editor(w);
    ASSERT_NE(e, nullptr);
    // Another object's code is refused, then a code of its own length taken.
    QTest::keyClicks(e, QStringLiteral("111"));
    QTest::keyClick(e, Qt::Key_Return);
    // A refused code is not written to the object, which stays empty.
    EXPECT_TRUE(fresh->Get_Code().isEmpty());
    // The editor is fetched anew, because the one from before the refusal may no longer be the one
    // on screen. It is cleared so that a leftover 111 cannot run together with 222.
    e = editor(w);
    ASSERT_NE(e, nullptr);
    e->clear();
    QTest::keyClicks(e, QStringLiteral("222"));
    QTest::keyClick(e, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fresh->Get_Code() == QStringLiteral("222"); }));
    auto* select = w->findChild<QPushButton*>("btnSelect");
    ASSERT_TRUE(select->isVisible());
    QTest::mouseClick(select, Qt::LeftButton);
  });
  EXPECT_EQ(uikit::windowOpener().call(codifier::kShowTableCodes, cc.grades, cc.material, fresh, true),
            fresh);
  EXPECT_EQ(other->Get_Code(), QStringLiteral("111"));
  ASSERT_FALSE(boxes.boxes().isEmpty());
  // The first box is the refusal. How many followed is left open.
  EXPECT_EQ(boxes.boxes().front().text, QStringLiteral("Дубликаты кода недопустимы !"));
}

TEST_F(TableCodesWindow, EscOnANewCodeRemovesItWithItsLink) {
  auto* fresh = codifier::MakeObjectTableCode(cc.grades, cc.material, hot());
  // The link is taken while the code still exists, so that it can be checked on its own after the
  // code is removed.
  auto* link = fresh->Get_inTable();
  whenShown([&](TfrmCodificationObjectAll* w) {
    auto* e = editor(w);
    ASSERT_NE(e, nullptr);
    QTest::keyClick(e, Qt::Key_Escape);
    // The removal may come after the key event has returned, so it is waited for before the rows
    // are counted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fresh->isDeleted(); }));
    EXPECT_EQ(w->Grid()->model()->rowCount(), 0);
    EXPECT_FALSE(w->findChild<QPushButton*>("btnSelect")->isEnabled());
  });
  EXPECT_EQ(uikit::windowOpener().call(codifier::kShowTableCodes, cc.grades, cc.material, fresh, true),
            nullptr);
  EXPECT_TRUE(link->isDeleted());
}

}  // namespace

// The typo-size codes window on the offscreen platform over the fixture
// catalogue, opened through its entry: the size spin's arrows store the
// sortament's "CodeSize", a code is typed in place and shows red once the
// size no longer fits it.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include "codifier/testing/CodifierCatalogue.h"
#include "codifier_windows/CodeEditor.h"
#include "codifier_windows/CodificationTSVallWindow.h"
#include "codifier_windows/tests/WhenShown.h"
#include "platform/ui/UiService.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/CodifierEntries.h"

namespace {

using codifier::TfrmCodificationTSVall;

TEST(TypoSizeCodesWindow, TheSpinStoresCodeSizeAndACodeIsTypedInPlace) {
  uikit::ScriptedUiService boxes;
  codtest::CodifierCatalogue cc;
  auto* sortament = cc.instance->Get_sortamentMaterial()->Get_sortament();
  auto* value = cc.instance->Get_typoSizeValue();
  sortament->SetHiddenParam(QStringLiteral("CodeSize"), QStringLiteral("2"));
  codtest::WhenShown<TfrmCodificationTSVall>([&](TfrmCodificationTSVall* w) {
    auto* box = w->findChild<QComboBox*>("bcbSortament");
    EXPECT_EQ(box->currentText(), sortament->Get_DisplayName());
    EXPECT_FALSE(box->isEnabled());  // locked by the caller
    auto* spin = w->findChild<QSpinBox*>("seCodeSize");
    EXPECT_EQ(spin->value(), 2);
    spin->setFocus();
    QTest::keyClick(spin, Qt::Key_Up);
    EXPECT_EQ(sortament->GetHiddenParam(QStringLiteral("CodeSize"), {}), QStringLiteral("3"));
    // The preselected value's code cell opens the editor; three digits fit.
    auto* grid = w->Grid();
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(grid->currentIndex().row(), 1));
    codifier::CodeEditor* editor = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (editor = w->findChild<codifier::CodeEditor*>()) != nullptr; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->hasFocus(); }));
    editor->clear();
    QTest::keyClicks(editor, QStringLiteral("123"));
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return value->Get_codificationTSV() != nullptr; }));
    EXPECT_EQ(value->Get_codificationTSV()->Get_Code(), QStringLiteral("123"));
    // Down to size 2: the code no longer fits and shows red.
    spin->setFocus();
    QTest::keyClick(spin, Qt::Key_Down);
    const QModelIndex code = grid->model()->index(grid->currentIndex().row(), 1);
    EXPECT_EQ(code.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
  });
  uikit::windowOpener().call(codifier::kShowTypoSizeCodes, cc.session(), sortament, value, true);
  EXPECT_EQ(sortament->Get_CodeSize(), 2);
}

}  // namespace

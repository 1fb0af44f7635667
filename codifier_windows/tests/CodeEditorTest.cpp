// The in-place code editor over a real grid on the offscreen platform:
// lengths and duplicates refused in red, the closing keys, a click outside
// as a cancel, and the result told exactly once on every path.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "codifier_windows/CodeEditor.h"
#include "platform/ui/MessageBox.h"

namespace {

using codifier::CodeEditor;

// One call of the editor's closing callback; the tests count these to prove that a close is told
// once.
struct Result {
  QString text;
  int key = 0;
};

class CodeEditorTest : public ::testing::Test {
 protected:
  // Forty rows by twelve columns do not fit into a 500 by 300 window, which gives the scrolling
  // test something to scroll. The window has to be active before a test goes on, because the tests
  // check and move the keyboard focus.
  CodeEditorTest() : model(40, 12), host(std::make_unique<QWidget>()) {
    auto* box = new QVBoxLayout(host.get());
    grid = new QTableView;
    grid->setModel(&model);
    other = new QPushButton(QStringLiteral("Другое"));
    box->addWidget(grid);
    box->addWidget(other);
    host->resize(500, 300);
    host->show();
    host->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(host.get()));
  }

  // Opens the editor over cell (1, 1) and records each report in results. The duplicate check
  // answers the same number for any text: 0 lets a code pass, 1 refuses it. The QPointer turns
  // null when the editor is destroyed, and that is how the tests see it close.
  QPointer<CodeEditor> open(int length, const QString& text, int duplicate = 0) {
    return codifier::ShowCodeEditor(
        grid, codifier::GetGridCellRect(grid, 1, 1), length, text,
        [this](const QString& t, int key) {
          results.push_back({t, key});
        },
        [duplicate](const QString&) { return duplicate; });
  }
  static bool red(CodeEditor* e) { return e->palette().color(QPalette::Text) == QColor(Qt::red); }

  // Real boxes, shown and clicked: a box takes the focus and must not cancel.
  uikit::AnsweringUiService ui;
  // Before the widgets: an editor still open when they go reports here.
  std::vector<Result> results;
  // Declared before host, so it is destroyed after the grid that shows it.
  QStandardItemModel model;
  std::unique_ptr<QWidget> host;
  // The host owns both widgets through its layout, so these pointers dangle once host is reset.
  QTableView* grid = nullptr;
  QPushButton* other = nullptr;
};

// Walks one editor through refusal and success: "12" is too short for length 4 and brings a box,
// red text and no report; typing "34" clears the red, and Return then reports "1234".
TEST_F(CodeEditorTest, AShortCodeIsRefusedInRedAndTypingTurnsItBlack) {
  auto editor = open(4, QStringLiteral("12"));
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->parentWidget(), host.get()) << "over the cell, not a window of its own";
  EXPECT_FALSE(editor->isWindow());
  EXPECT_TRUE(editor->hasFocus());
  // Puts the cursor behind "12", so that the digits typed later are appended and give "1234".
  QTest::keyClick(editor, Qt::Key_End);
  QTest::keyClick(editor, Qt::Key_Return);
  ASSERT_TRUE(editor);
  ASSERT_EQ(ui.boxes().size(), 1);
  EXPECT_EQ(ui.boxes()[0].text, QStringLiteral("Недопустимая размерность кода !"));
  EXPECT_TRUE(red(editor));
  EXPECT_TRUE(results.empty());
  QTest::keyClicks(editor, QStringLiteral("34"));
  EXPECT_FALSE(red(editor));
  QTest::keyClick(editor, Qt::Key_Return);
  // The editor may be destroyed only after the key event has returned, so the test keeps events
  // running until the pointer is null.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !editor; }));
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].text, QStringLiteral("1234"));
  EXPECT_EQ(results[0].key, int(Qt::Key_Return));
  EXPECT_FALSE(codifier::CodeEditCancelled());
}

// The keypad's Enter is expected to be reported as Return, and Left and Right close the editor
// only together with Ctrl. Escape also hands over the text as it stands, so a receiver must look
// at the key to tell a cancel.
TEST_F(CodeEditorTest, EachClosingKeyIsReportedOnce) {
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int reported;
    QString text;
  } cases[] = {
      {Qt::Key_Return, Qt::NoModifier, Qt::Key_Return, QStringLiteral("1234")},
      {Qt::Key_Enter, Qt::KeypadModifier, Qt::Key_Return, QStringLiteral("1234")},
      {Qt::Key_Up, Qt::NoModifier, Qt::Key_Up, QStringLiteral("1234")},
      {Qt::Key_Down, Qt::NoModifier, Qt::Key_Down, QStringLiteral("1234")},
      {Qt::Key_Left, Qt::ControlModifier, Qt::Key_Left, QStringLiteral("1234")},
      {Qt::Key_Right, Qt::ControlModifier, Qt::Key_Right, QStringLiteral("1234")},
      {Qt::Key_Escape, Qt::NoModifier, Qt::Key_Escape, QStringLiteral("1234")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reported);
    results.clear();
    auto editor = open(4, QStringLiteral("1234"));
    QTest::keyClick(editor, c.key, c.modifiers);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor; }));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].key, c.reported);
    EXPECT_EQ(results[0].text, c.text);
    EXPECT_TRUE(ui.boxes().isEmpty());
  }
  // Left alone moves the cursor.
  auto editor = open(4, QStringLiteral("1234"));
  // Drops the Escape left by the last case, so that the empty check below speaks for this editor
  // alone.
  results.clear();
  QTest::keyClick(editor, Qt::Key_Left);
  EXPECT_TRUE(editor && editor->isVisible());
  EXPECT_TRUE(results.empty());
}

// The empty code is filled up to "0000", which has the right length, so Return gets as far as the
// duplicate check. Escape has to close the editor although the code is still a duplicate.
TEST_F(CodeEditorTest, ADuplicateIsRefusedAndEscapeStillCloses) {
  auto editor = open(4, QString(), 1);
  EXPECT_EQ(editor->text(), QStringLiteral("0000")) << "an empty code starts as zeros";
  QTest::keyClick(editor, Qt::Key_Return);
  ASSERT_EQ(ui.boxes().size(), 1);
  EXPECT_EQ(ui.boxes()[0].text, QStringLiteral("Дубликаты кода недопустимы !"));
  ASSERT_TRUE(editor);
  EXPECT_TRUE(red(editor));
  QTest::keyClick(editor, Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !editor; }));
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].key, int(Qt::Key_Escape));
}

TEST_F(CodeEditorTest, AClickOutsideCancels) {
  // Set beforehand, so that the check after opening proves the editor clears a flag left from an
  // earlier cancel.
  codifier::SetCodeEditCancelled(true);
  auto editor = open(4, QStringLiteral("5678"));
  EXPECT_FALSE(codifier::CodeEditCancelled()) << "cleared when shown";
  QTest::keyClicks(editor, QStringLiteral("9"));
  QTest::mouseClick(other, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !editor; }));
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].key, int(Qt::Key_Escape));
  EXPECT_TRUE(codifier::CodeEditCancelled());
}

TEST_F(CodeEditorTest, AnEditorWhoseGridGoesAwayIsToldOnceAsACancel) {
  auto editor = open(0, QStringLiteral("7"));
  // Destroys the grid and the open editor at once, with no event loop in between, so the report
  // must come from the destruction itself. Afterwards only results and model may still be used.
  host.reset();
  EXPECT_FALSE(editor);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].key, int(Qt::Key_Escape));
  EXPECT_EQ(results[0].text, QStringLiteral("7"));
}

TEST_F(CodeEditorTest, TheCellRectangleFollowsTheScrolledGrid) {
  // A width of its own for column 9 makes the width check fail if the rectangle of another column
  // is returned.
  grid->setColumnWidth(9, 140);
  grid->scrollTo(model.index(30, 9), QAbstractItemView::PositionAtTop);
  ASSERT_GT(grid->verticalScrollBar()->value(), 0);
  ASSERT_GT(grid->horizontalScrollBar()->value(), 0);
  for (auto [row, column] : {std::pair{30, 9}, std::pair{31, 10}, std::pair{32, 9}}) {
    SCOPED_TRACE(row * 100 + column);
    const QRect cell = codifier::GetGridCellRect(grid, row, column);
    EXPECT_EQ(cell.width(), grid->columnWidth(column));
    EXPECT_EQ(cell.height(), grid->rowHeight(row));
    // The rectangle is in the host's coordinates, while indexAt expects the viewport's, so the
    // centre is mapped before the grid is asked which cell lies there.
    const QPoint inViewport = grid->viewport()->mapFrom(host.get(), cell.center());
    EXPECT_EQ(grid->indexAt(inViewport), model.index(row, column));
  }
  // The editor covers that cell.
  auto editor = open(0, QStringLiteral("x"));
  // The grid is still scrolled to row 30, so this compares the two for a cell that is out of view.
  EXPECT_EQ(editor->geometry(), codifier::GetGridCellRect(grid, 1, 1));
}

}  // namespace

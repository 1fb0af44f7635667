/*
 * Checks how help topics are found and opened, how an object path is shortened to its field, and
 * how grid columns and rows are sized. The help tests that open pages write small files into a
 * temporary folder, point the help code at it and read back the URLs and boxes the answering UI
 * service recorded. That folder setting outlives a test, so they clear it at the end. The path and
 * column tests run tables of cases with plain numbers first and then repeat the rule on live
 * widgets.
 */
#include <QtCore/qtestsupport_core.h>
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/widgets/GridHelpers.h"
#include "core/widgets/Help.h"
#include "core/widgets/ObjPath.h"
#include "platform/testkit/TempHome.h"
#include "platform/ui/MessageBox.h"

using namespace core;

// The topic number names the page file: TfrmSetup has topic 30 and so opens 30.html, while
// StrInput2 is 301, for which no page is written here.
TEST(Help, TopicOpensItsPageAndMissingPageSaysSo) {
  QTemporaryDir dir;
  SetHelpFolder(dir.path());
  testkit::writeFile(dir.path() + "/30.html", "<html>Настройки</html>");
  testkit::writeFile(dir.path() + "/index.html", "<html/>");
  uikit::AnsweringUiService ui;

  EXPECT_TRUE(ShowHelpContext(help::TopicOfWindow("TfrmSetup")));
  ASSERT_EQ(ui.openedUrls().size(), 1);
  EXPECT_EQ(ui.openedUrls()[0], QUrl::fromLocalFile(dir.path() + "/30.html"));
  EXPECT_TRUE(ShowHelpContents());
  EXPECT_EQ(ui.openedUrls()[1], QUrl::fromLocalFile(dir.path() + "/index.html"));
  EXPECT_TRUE(ui.boxes().isEmpty());

  EXPECT_FALSE(ShowHelpContext(help::StrInput2));
  // Still the two URLs from above: the missing page is noticed before anything is handed to the
  // browser.
  EXPECT_EQ(ui.openedUrls().size(), 2);
  ASSERT_EQ(ui.boxes().size(), 1);
  EXPECT_EQ(ui.boxes()[0].text, "Не найдена страница справки \"" + dir.path() + "/301.html\".");
  EXPECT_EQ(ui.boxes()[0].flags, uikit::BoxIconWarning);

  EXPECT_TRUE(ShowHelpContext(0)) << "a window without a topic opens the contents";
  EXPECT_EQ(ui.openedUrls().last(), QUrl::fromLocalFile(dir.path() + "/index.html"));
  EXPECT_EQ(ui.boxes().size(), 1);

  // The temporary folder is deleted when the test ends, so the setting must not go on naming it.
  SetHelpFolder({});
}

// Without a browser the page shows in a window of the program, its title
// the page's, and a link goes to the other page there; no box.
TEST(Help, WithoutABrowserThePageShowsInTheProgramsWindow) {
  QTemporaryDir dir;
  SetHelpFolder(dir.path());
  testkit::writeFile(dir.path() + "/30.html",
                     "<html><head><title>Настройка</title></head><body><h1>Настройка</h1>"
                     "<a href=\"index.html\">Содержание</a></body></html>");
  testkit::writeFile(dir.path() + "/index.html",
                     "<html><head><title>Содержание</title></head><body>Все страницы</body></html>");
  uikit::AnsweringUiService ui;
  // Opening a URL now reports failure, which is how the help code learns that there is no browser.
  ui.setOpenUrlResult(false);
  ASSERT_TRUE(ShowHelpContext(30));
  EXPECT_TRUE(ui.boxes().isEmpty()) << ui.boxes().value(0).text.toStdString();
  QWidget* viewer = nullptr;
  // ShowHelpContext returns only a bool, so the viewer has to be found by its object name among
  // the top-level windows.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "frmHelpViewer" && w->isVisible()) viewer = w;
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->windowTitle(), "Настройка");
  auto* browser = viewer->findChild<QTextBrowser*>("helpBrowser");
  ASSERT_NE(browser, nullptr);
  EXPECT_TRUE(browser->toPlainText().contains("Настройка"));
  // Stands for a click on the link: the relative address is resolved against the page being shown,
  // and the window title has to follow the new page.
  browser->setSource(QUrl("index.html"));
  EXPECT_EQ(viewer->windowTitle(), "Содержание");
  ASSERT_TRUE(ShowHelpContents());
  int viewers = 0;
  // Hidden windows are counted too, so a second viewer that was made and then hidden would also
  // fail the test.
  for (QWidget* w : QApplication::topLevelWidgets()) viewers += w->objectName() == "frmHelpViewer";
  EXPECT_EQ(viewers, 1) << "one window shows the pages";
  viewer->close();
  SetHelpFolder({});
}

// F1 opens the topic of the focused control, of its nearest parent with
// one, of a tool button's command, of the window, else the contents.
TEST(Help, F1OpensTheTopicOfWhatHasTheFocus) {
  QTemporaryDir dir;
  SetHelpFolder(dir.path());
  for (const char* page : {"index", "26", "36", "29"})
    testkit::writeFile(dir.path() + "/" + page + ".html", "<html/>");
  uikit::AnsweringUiService ui;
  QWidget window;
  // The window's topic comes from its object name; this one gives 29, the page expected when the
  // focused field and its parents below the window have no topic.
  window.setObjectName("frmPropValueEditor");
  auto* own = new QLineEdit(&window);
  auto* inside = new QWidget(&window);
  // Set on the container only, so the nested field can reach 26.html only by way of its parent.
  inside->setProperty("helpContext", 26);
  auto* nested = new QLineEdit(inside);
  auto* button = new QToolButton(&window);
  auto* search = new QAction("Поиск", &window);
  SetActionHelpContext(search, help::Search);
  // The topic sits on the action and not on the button, so the lookup has to go through the
  // default action.
  button->setDefaultAction(search);
  button->setFocusPolicy(Qt::StrongFocus);
  auto* layout = new QVBoxLayout(&window);
  for (QWidget* w : {static_cast<QWidget*>(own), inside, static_cast<QWidget*>(button)}) layout->addWidget(w);
  window.show();
  // Keyboard focus is given only within the active window, so without this the setFocus calls
  // below would not take effect.
  QApplication::setActiveWindow(&window);
  struct Case {
    QWidget* focus;
    QString page;
  };
  const Case cases[] = {{nested, "26.html"}, {button, "36.html"}, {own, "29.html"}};
  for (const Case& c : cases) {
    c.focus->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(c.focus, Qt::Key_F1);
    ASSERT_FALSE(ui.openedUrls().isEmpty());
    EXPECT_EQ(ui.openedUrls().last(), QUrl::fromLocalFile(dir.path() + "/" + c.page)) << c.page.toStdString();
  }
  // The main window has topic 0, so the same field that gave 29.html now falls through to the
  // contents. The focus is still on it, since it was the last case.
  window.setObjectName("frmMain");
  QTest::keyClick(own, Qt::Key_F1);
  EXPECT_EQ(ui.openedUrls().last(), QUrl::fromLocalFile(dir.path() + "/index.html"));
  // Three cases and the contents: each key press opened exactly one page, though the event may
  // pass through several parents.
  EXPECT_EQ(ui.openedUrls().size(), 4);
  EXPECT_TRUE(ui.boxes().isEmpty());
  SetHelpFolder({});
}

// Class names map to topics, several of them possibly to one page (9 here); 0 means that the
// window has no topic of its own.
TEST(Help, TopicsOfWindows) {
  struct Case {
    const char* window;
    int topic;
  } cases[] = {{"TfrmCDelContext", 1}, {"TfrmCDelPropDefDP", 9}, {"TfrmCDelPropDefEnumItem", 9},
               {"TfrmTSVEditor", 43},  {"TfrmSelected", 62},     {"TfrmAbout", 176},
               {"TfrmStrInput2", 301}, {"TfrmMain", 0}};
  for (const auto& c : cases) EXPECT_EQ(help::TopicOfWindow(c.window), c.topic) << c.window;
}

// A table view receives its mouse events on the viewport, yet the handlers must be given the view
// they were attached to.
TEST(Help, ObjectHelpRoutesMouseEventsAndKeepsTheTopic) {
  QTableView grid;
  QAction action("Поиск");
  SetActionHelpContext(&action, help::Search);
  EXPECT_EQ(HelpContextOf(&action), 36);
  int downs = 0, moves = 0;
  QWidget* seen = nullptr;
  AttachObjectHelp(
      &grid, 27, [&](QWidget* w, QMouseEvent*) { ++downs, seen = w; },
      [&](QWidget*, QMouseEvent*) { ++moves; });
  EXPECT_EQ(HelpContextOf(&grid), 27);
  grid.resize(200, 100);
  grid.show();
  const QPointF p(10, 10);
  // Sent straight to the viewport, so the result does not depend on where the real pointer is or
  // on mouse tracking.
  QMouseEvent press(QEvent::MouseButtonPress, p, grid.viewport()->mapToGlobal(p), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(grid.viewport(), &press);
  QMouseEvent move(QEvent::MouseMove, p, grid.viewport()->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(grid.viewport(), &move);
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(moves, 1);
  EXPECT_EQ(seen, &grid);
}

TEST(ObjPath, FitsThePathFromTheEnd) {
  // Every character one pixel wide, so the widths are plain to see.
  int width = 100;
  QLineEdit edit;
  // The width is read through a reference to the local variable, so a case can change it without
  // touching the widget; the text follows at the next Refresh.
  TObjPath path(
      &edit, [](const QString& s) { return int(s.size()); }, [&] { return width; });
  path.AddSegment("AAAA");
  path.AddSegment("BBBB");
  path.AddSegment("CCCC");
  EXPECT_EQ(edit.text(), "AAAA\\BBBB\\CCCC");
  struct Case {
    int width;
    const char* text;
  } cases[] = {
      {14, "AAAA\\BBBB\\CCCC"},                                      // fits exactly
      {13, "...\\BBBB\\CCCC"},                                       // tail from B fits (13 characters)
      {12, "...\\CCCC"},        {8, "...\\CCCC"}, {3, "...\\CCCC"},  // not even the last fits: still the last
  };
  for (const auto& c : cases) {
    width = c.width;
    path.Refresh();
    EXPECT_EQ(edit.text(), c.text) << c.width;
  }
  path.Clear();
  EXPECT_EQ(edit.text(), "");
  path.AddSegment("ОдинДлинныйСегмент");
  EXPECT_EQ(edit.text(), "ОдинДлинныйСегмент");  // one segment is written whole
  path.InsertFirst("Корень");
  // InsertFirst puts the new segment before the existing ones, and AddList appends in order: 2
  // segments and 2 more make the 4 checked below.
  EXPECT_EQ(path.Segments(), QStringList({"Корень", "ОдинДлинныйСегмент"}));
  path.AddList({"x", "y"});
  EXPECT_EQ(path.Segments().size(), 4);
}

// Without measuring functions the path uses the field's own font and width.
TEST(ObjPath, MeasuresWithTheFieldsFont) {
  QLineEdit edit;
  edit.resize(2000, 24);
  TObjPath path(&edit);
  path.AddList({"Материалы", "Стали", "Сталь 20"});
  EXPECT_EQ(edit.text(), "Материалы\\Стали\\Сталь 20");
  // The extra 20 pixels leave room for the frame and margins but are too few for another segment,
  // so only the last one stays.
  edit.resize(edit.fontMetrics().horizontalAdvance("...\\Сталь 20") + 20, 24);
  path.Refresh();
  EXPECT_EQ(edit.text(), "...\\Сталь 20");
}

// A positive share divides what the fixed columns leave, and a negative one is a fixed width in
// pixels. With 440 and {1, 1, -100}, 340 is left and each share gets 170. With 200 and {2.5, 1,
// 0.7}, the last two would get about 48 and 33, so they are held at 70 and 60 and the first takes
// the remaining 70.
TEST(Grids, ColumnWidths) {
  struct Case {
    int room, columns;  // data columns
    QList<double> shares;
    QList<int> least;
    QList<int> widths;  // empty: nothing changes
  } cases[] = {
      {440, 2, {}, {}, {220, 220}},
      {440, 3, {1, 1, -100}, {}, {170, 170, 100}},
      {440, 2, {0, -50}, {}, {}},                            // all fixed: nothing changes
      {440, 2, {1}, {}, {}},                                 // not one entry per column
      {440, 2, {1, 1}, {1}, {}},                             // nor of least widths
      {340, 2, {1, 2}, {}, {113, 227}},                      // the last takes what rounding leaves: no gap
      {300, 3, {-24, 1, -36}, {10, 60, 44}, {24, 232, 44}},  // a fixed column as wide as its title
      {200, 3, {2.5, 1, 0.7}, {0, 70, 60}, {70, 70, 60}},    // shared ones held at their titles
      {100, 2, {1, 1}, {80, 80}, {80, 80}},                  // too narrow: titles whole, the grid scrolls
  };
  for (const auto& c : cases)
    EXPECT_EQ(ColumnWidthsFor(c.room, c.columns, c.shares, c.least), c.widths) << c.room;

  // A grid's columns fill its viewport: no gap, no scroll bar; a title
  // wider than its share keeps its column wide enough, and a picture column
  // narrower than the header allows takes the header's minimum.
  QStandardItemModel model(1, 3);
  model.setHorizontalHeaderLabels(
      {QString(), QStringLiteral("Значение"), QStringLiteral("Единица измерения")});
  QTableView grid;
  grid.setModel(&model);
  grid.resize(440, 200);
  grid.show();
  SetGridColumnWidths(&grid, {-4, 4, 1});
  // Lets the pending layout events run, so that the viewport has its final width before it is
  // compared.
  QCoreApplication::processEvents();
  const QHeaderView* header = grid.horizontalHeader();
  auto fill = [&] { return grid.columnWidth(0) + grid.columnWidth(1) + grid.columnWidth(2); };
  EXPECT_EQ(fill(), grid.viewport()->width());
  EXPECT_FALSE(grid.horizontalScrollBar()->isVisible());
  EXPECT_EQ(grid.columnWidth(0), header->minimumSectionSize());
  EXPECT_GE(grid.columnWidth(2), header->sectionSizeHint(2));
  EXPECT_GT(grid.columnWidth(1), grid.columnWidth(2));
  // Rows enough for the vertical scroll bar: the columns follow the narrower viewport.
  const int before = grid.viewport()->width();
  model.setRowCount(60);
  // The scroll bar appears only once the view has laid out the new rows, so the test waits for the
  // viewport to shrink instead of checking at once.
  ASSERT_TRUE(QTest::qWaitFor([&] { return grid.viewport()->width() < before; }));
  EXPECT_EQ(fill(), grid.viewport()->width());
}

// The expected heights fit (text height + 2) times the factor: 15 × 2.2 = 33, 15 × 1 = 15 and 16 ×
// 1.5 = 24.
TEST(Grids, FontAndRowHeight) {
  EXPECT_EQ(GridRowHeight(13, 2.2), 33);
  EXPECT_EQ(GridRowHeight(13, 1), 15);
  EXPECT_EQ(GridRowHeight(14, 1.5), 24);
  QTableView grid;
  QFont font = grid.font();
  font.setPointSize(15);
  SetGridFont(&grid, font, 2.2);
  EXPECT_EQ(grid.font().pointSize(), 15);
  EXPECT_EQ(grid.verticalHeader()->defaultSectionSize(), GridRowHeight(QFontMetrics(font).height(), 2.2));
}

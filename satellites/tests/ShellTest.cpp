/*
 * Drives the programs' real windows and checks what a user would meet: toolbars, menus, status
 * panes, message boxes and opened help pages. Two tests do without a program window and probe the
 * help id mapping and the status bar alone. The others first make a temporary home and an
 * answering UI service and only then the frame, because the service is not handed to the frame yet
 * has to collect what it says. Input goes in as dispatched commands or simulated clicks and keys;
 * results are read from the frame and from the service's lists of boxes and URLs.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QToolBar>
#include <QWidgetAction>

#include "SatelliteFixtures.h"
#include "core/widgets/Help.h"
#include "platform/testkit/TempHome.h"
#include "platform/ui/MessageBox.h"
#include "satellites/dorvale/DorvaleWindow.h"
#include "satellites/fennick/FennickWindow.h"
#include "satellites/shell/Commands.h"
#include "satellites/shell/HelpMap.h"

using namespace satellites;

namespace {
// The toolbar as ids: 0 a separator, the "Вид" drop-down as its command.
QList<int> toolbarIds(QToolBar* bar) {
  // Walks the bar's whole action list, hidden actions included, so an expected list also proves
  // that a command was taken off the bar and not merely hidden. An action without data would read
  // as 0, like a separator, so command actions must carry their id in data().
  QList<int> ids;
  for (QAction* a : bar->actions()) {
    if (a->isSeparator())
      ids << 0;
    else if (qobject_cast<QWidgetAction*>(a))
      ids << cmd::ViewMenu;
    else
      ids << a->data().toInt();
  }
  return ids;
}
}  // namespace

TEST(HelpIds, MappingPerProgram) {
  // An empty optional means the program has no page for the id. For example 0x1E140 stays 0x1E140
  // in Dorvale and has no page in Fennick, while 0x1F008 leads to 0x5E801 in both.
  struct Case {
    int id;
    std::optional<int> dorvale, fennick;
  } cases[] = {
      {0x10000, 0x5E801, 0x5E801}, {0x1F008, 0x5E801, 0x5E801},
      {0x1EF01, {}, {}},           {0x40002, {}, {}},
      {0x40006, {}, {}},           {0x40008, {}, {}},
      {0x40009, {}, {}},           {0x4000A, {}, {}},
      {0x4000B, {}, {}},           {0x40012, {}, {}},
      {0x40014, {}, {}},           {0x58030, {}, {}},
      {0x5E81B, {}, {}},           {0x1E140, 0x1E140, {}},
      {0x40007, 0x40007, 0x40007}, {0x20000 + 155, 0x20000 + 155, 0x20000 + 155},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MapHelpId(Program::Dorvale, c.id), c.dorvale) << std::hex << c.id;
    EXPECT_EQ(MapHelpId(Program::Fennick, c.id), c.fennick) << std::hex << c.id;
  }
}

TEST(ControlStatusBar, PanesRefuseABadIndexAndADuplicateId) {
  CControlStatusBar bar;
  // With no panes yet both -1 and 1 are out of range; only 0 can take the first pane.
  EXPECT_FALSE(bar.AddPane(100, -1));
  EXPECT_FALSE(bar.AddPane(100, 1));
  EXPECT_TRUE(bar.AddPane(100, 0));
  // The id is what is refused here: 100 already has a pane.
  EXPECT_FALSE(bar.AddPane(100, 1));
  // Inserting at 0 pushes pane 100 from index 0 to 1, so code must look a pane up by its id and
  // not remember its index.
  EXPECT_TRUE(bar.AddPane(200, 0));
  EXPECT_EQ(bar.CommandToIndex(100), 1);
  // A control is tied to a pane by id. No pane has id 300, so the first attempt fails and leaves
  // the control free to go to pane 100. The bar is its parent and deletes it.
  auto* control = new QLineEdit(&bar);
  EXPECT_FALSE(bar.AddPaneControl(control, 300, true));
  EXPECT_TRUE(bar.AddPaneControl(control, 100, true));
  PaneInfo info;
  // Two panes exist, so 2 is just past the end and -1 just before the start.
  EXPECT_FALSE(bar.GetPaneInfo(2, info));
  EXPECT_FALSE(bar.SetPaneInfo(-1, info));
  ASSERT_TRUE(bar.GetPaneInfo(1, info));
  // The record was filled by GetPaneInfo, so the fields not changed here go back as they were
  // read. Width and style must reach the control in the pane, not just the stored record.
  info.width = 77;
  info.style = SBPS_DISABLED;
  ASSERT_TRUE(bar.SetPaneInfo(1, info));
  EXPECT_FALSE(control->isEnabled());
  EXPECT_EQ(control->width(), 77);
  info.style = SBPS_NORMAL;
  bar.SetPaneInfo(1, info);
  EXPECT_TRUE(control->isEnabled());
}

class DorvaleShell : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order: the frame goes first, while the UI service and the
  // home folder it works with still exist.
  testkit::TempHome home;
  uikit::AnsweringUiService ui;
  std::unique_ptr<dorvale::CDorvaleFrame> frame;
  void SetUp() override {
    frame = dorvale::CreateDorvale(sattest::programIn(home, "Dorvale"));
    frame->show();
  }
};

TEST_F(DorvaleShell, StartsInReadModeAndTheButtonSwitchesTwice) {
  QPushButton* button = frame->findChild<QPushButton*>("cmd61448");
  ASSERT_TRUE(button);
  auto* label = frame->findChild<QLineEdit*>("editMode");
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), "Режим");
  EXPECT_TRUE(label->isReadOnly());
  // Leaving edit mode takes Add, Change and Delete away but keeps the separators on both sides of
  // them, hence the two zeros in a row in the shorter list.
  const QList<int> full = {cmd::Search, 0,          cmd::ViewMenu,   0, cmd::Add, cmd::Change, cmd::Delete,
                           0,           cmd::About, cmd::ContextHelp};
  const QList<int> read = {cmd::Search, 0, cmd::ViewMenu, 0, 0, cmd::About, cmd::ContextHelp};
  struct Step {
    int mode;
    QString text;
    QList<int> toolbar;
    bool editor;
  } steps[] = {{kModeRead, "Чтение", read, false},
               {kModeEdit, "Редактирование", full, true},
               {kModeRead, "Чтение", read, false}};
  // Round 0 checks the starting state without a click; each later round clicks once, so the third
  // proves that the button returns to the first state completely.
  for (int i = 0; i < 3; ++i) {
    if (i) QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(frame->mode(), steps[i].mode) << i;
    EXPECT_EQ(frame->view()->mode(), steps[i].mode) << i;
    EXPECT_EQ(button->text(), steps[i].text) << i;
    EXPECT_EQ(toolbarIds(frame->toolBar()), steps[i].toolbar) << i;
    EXPECT_EQ(frame->editorMenu()->menuAction()->isVisible(), steps[i].editor) << i;
  }
  QStringList titles;
  // The frame is back in read mode here, yet the editor menu is still listed: actions() also
  // returns hidden entries.
  for (QAction* a : frame->menuBar()->actions()) titles << a->text();
  EXPECT_EQ(titles, QStringList({"&Файл", "&Редактор", "&Вид", "Сервис", "&?"}));
  EXPECT_TRUE(ui.boxes().isEmpty());
}

TEST_F(DorvaleShell, SearchChangeAndDeleteNeedADataRow) {
  // The database is new and holds no rows. Add stays enabled even though the frame is in read mode
  // and its toolbar doesn't offer it.
  for (int id : {cmd::Search, cmd::Change, cmd::Delete}) EXPECT_FALSE(frame->command(id)->isEnabled()) << id;
  EXPECT_TRUE(frame->command(cmd::Add)->isEnabled());
  EXPECT_TRUE(frame->command(cmd::Font)->isEnabled());
}

TEST_F(DorvaleShell, StatusControlsMadeTwiceSayThePaneError) {
  // The frame made these controls at start, so this second call meets pane ids already in use. One
  // box covers both reasons for a refusal, and the count of 2 shows that no pane was added.
  frame->view()->CreateStatusControls(1);
  ASSERT_EQ(ui.boxes().size(), 1);
  EXPECT_EQ(ui.boxes()[0].text,
            "Номер панели вне допустимых пределов\nили панель с тем же кодом уже есть в строке состояния");
  EXPECT_EQ(ui.boxes()[0].icon, QMessageBox::Critical);
  EXPECT_EQ(frame->controlStatusBar()->paneCount(), 2);
}

TEST_F(DorvaleShell, ViewDropDownAndBarsLayoutKeptAcrossRuns) {
  QMenu* dropDown = frame->viewDropDown();
  QStringList texts;
  for (QAction* a : dropDown->actions()) texts << a->text();
  EXPECT_EQ(texts, QStringList({"&Панель иструментов", "&Разделы данных", "&Строка состояния"}));
  // Entry 1 is the data sections item, which hides the workspace bar.
  dropDown->actions()[1]->trigger();
  EXPECT_FALSE(frame->workspaceBar()->isVisible());
  // Closing the window is what writes the layout to the bars file; the second frame reads it from
  // the same home.
  frame->close();
  EXPECT_TRUE(QSettings(frame->barsFile(), QSettings::IniFormat).contains("Settings/State"));
  auto again = dorvale::CreateDorvale(sattest::programIn(home, "Dorvale"));
  // Children of an unshown window are never visible, so without this call the check that the
  // workspace bar is hidden would prove nothing. The toolbar check guards against that too.
  again->show();
  EXPECT_FALSE(again->workspaceBar()->isVisible());
  EXPECT_TRUE(again->toolBar()->isVisible());
}

TEST_F(DorvaleShell, HelpGoesToTheProgramsPages) {
  const QString folder = frame->paths().helpFolder;
  QDir().mkpath(folder);
  // Page names are the ids in decimal: 0x5E801 gives 387073.html and 0x1E140 gives 123200.html.
  for (int topic : {0x5E801, 0x1E140}) testkit::writeFile(folder + QString("/%1.html").arg(topic), "<html/>");
  frame->dispatch(cmd::HelpF1);
  frame->dispatch(cmd::ContextHelp);
  frame->dispatch(cmd::About);  // asks the help of the command, not the box
  ASSERT_EQ(ui.openedUrls().size(), 2);
  EXPECT_TRUE(ui.openedUrls()[0].toLocalFile().endsWith("/387073.html"));
  EXPECT_TRUE(ui.openedUrls()[1].toLocalFile().endsWith("/123200.html"));
  EXPECT_TRUE(ui.boxes().isEmpty());
  // The help mode lasts for one command, so the same command now runs and shows its box.
  frame->dispatch(cmd::About);
  ASSERT_EQ(ui.boxes().size(), 1);
  EXPECT_EQ(ui.boxes()[0].caption, "О программе");
  EXPECT_EQ(ui.boxes()[0].text, "Коэффициенты трения 1.0");
}

// Shift+F1, then one click: a tool button or menu item asks its command's
// page without running it, also when the command is disabled; the mode
// button and the rest of the window ask the window's page; Escape leaves
// the mode without help. The help cursor shows exactly while the mode lasts.
TEST_F(DorvaleShell, ContextHelpOpensThePageOfTheCommandClicked) {
  const QString folder = frame->paths().helpFolder;
  QDir().mkpath(folder);
  for (int topic : {0x5E801, 98359, 98370, 123200})
    testkit::writeFile(folder + QString("/%1.html").arg(topic), "<html/>");
  // Simulated keys and clicks need a window that is on screen and active.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
  QApplication::setActiveWindow(frame.get());
  // Makes sure the first case really clicks a disabled command.
  ASSERT_FALSE(frame->command(cmd::Search)->isEnabled());
  // The drop-down is found by position, index 2 after Search and a separator, because it sits on
  // the bar as a widget action of its own.
  const auto toolButton = [&](int id) {
    return frame->toolBar()->widgetForAction(id == cmd::ViewMenu ? frame->toolBar()->actions()[2]
                                                                 : frame->command(id));
  };
  // Opens the menu with a real click on its title, then clicks the item. If the menu never shows
  // it returns quietly, and the case fails later for want of an opened page.
  const auto menuItem = [&](const QString& title, const QString& item) {
    QMenuBar* bar = frame->menuBar();
    for (QAction* top : bar->actions()) {
      if (top->text() != title) continue;
      QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
      QMenu* menu = top->menu();
      if (!QTest::qWaitForWindowExposed(menu)) return;
      for (QAction* a : menu->actions())
        if (a->text() == item) QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
    }
  };
  const int mode = frame->mode();
  struct Case {
    const char* what;
    std::function<void()> click;
    QString page;  // empty: no help
  };
  const Case cases[] = {
      {"the disabled search button", [&] { QTest::mouseClick(toolButton(cmd::Search), Qt::LeftButton); },
       "98359"},
      {"the view drop-down", [&] { QTest::mouseClick(toolButton(cmd::ViewMenu), Qt::LeftButton); }, "98370"},
      {"the about item", [&] { menuItem("&?", "&О программе"); }, "123200"},
      {"the mode button",
       [&] { QTest::mouseClick(frame->findChild<QPushButton*>("cmd61448"), Qt::LeftButton); }, "387073"},
      {"the grid", [&] { QTest::mouseClick(frame->view()->grid()->viewport(), Qt::LeftButton); }, "387073"},
      {"Escape", [&] { QTest::keyClick(frame.get(), Qt::Key_Escape); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The service keeps URLs from all cases, so each case counts from here.
    const qsizetype opened = ui.openedUrls().size();
    QTest::keyClick(frame.get(), Qt::Key_F1, Qt::ShiftModifier);
    ASSERT_TRUE(frame->contextHelpActive());
    ASSERT_TRUE(QApplication::overrideCursor());
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WhatsThisCursor);
    c.click();
    // Lets queued events finish before the mode, the cursor and any open popup are checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(frame->contextHelpActive());
    EXPECT_FALSE(QApplication::overrideCursor());
    EXPECT_FALSE(QApplication::activePopupWidget());
    if (c.page.isEmpty()) {
      EXPECT_EQ(ui.openedUrls().size(), opened);
    } else {
      ASSERT_EQ(ui.openedUrls().size(), opened + 1);
      EXPECT_TRUE(ui.openedUrls().back().toLocalFile().endsWith("/" + c.page + ".html"))
          << ui.openedUrls().back().toString().toStdString();
    }
  }
  // Nothing ran: no about box, the mode as it was; then a click runs again.
  EXPECT_TRUE(ui.boxes().isEmpty());
  EXPECT_EQ(frame->mode(), mode);
  // The same click that only asked for help in the loop now switches the mode.
  QTest::mouseClick(frame->findChild<QPushButton*>("cmd61448"), Qt::LeftButton);
  EXPECT_NE(frame->mode(), mode);
}

// Each program started from where the build put it opens the pages the build
// wrote beside it: F1, and Shift+F1 then a click on a tool button.
TEST(SatelliteHelp, OpensThePagesTheBuildWroteBesideTheProgram) {
  struct Case {
    const char* program;
    QString folder;
    std::function<std::unique_ptr<CMainFrame>(const ProgramPaths&)> make;
  };
  const Case cases[] = {
      {"Fennick", QString::fromUtf8(FENNICK_FOLDER),
       [](const ProgramPaths& p) { return fennick::CreateFennick(p); }},
      {"Dorvale", QString::fromUtf8(DORVALE_FOLDER),
       [](const ProgramPaths& p) { return dorvale::CreateDorvale(p); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    // Made anew for each program, so the lists of boxes and URLs start empty and the count of 2
    // below belongs to one program.
    testkit::TempHome home;
    uikit::AnsweringUiService ui;
    const std::unique_ptr<CMainFrame> frame = c.make(BuildProgramPaths(c.program, c.folder));
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    QApplication::setActiveWindow(frame.get());
    QTest::keyClick(frame.get(), Qt::Key_F1, Qt::ShiftModifier);
    ASSERT_TRUE(frame->contextHelpActive());
    QTest::mouseClick(frame->toolBar()->widgetForAction(frame->command(cmd::Search)), Qt::LeftButton);
    // Makes the frame active again after the help click, so that F1 reaches it.
    QApplication::setActiveWindow(frame.get());
    QTest::keyClick(frame.get(), Qt::Key_F1);
    EXPECT_TRUE(ui.boxes().isEmpty()) << ui.boxes().value(0).text.toStdString();
    ASSERT_EQ(ui.openedUrls().size(), 2);
    EXPECT_TRUE(ui.openedUrls()[0].toLocalFile().endsWith("/98359.html"));
    EXPECT_TRUE(ui.openedUrls()[1].toLocalFile().endsWith("/387073.html"));
    // The right name is not enough: the page must exist as a file in the build's folder.
    for (const QUrl& page : ui.openedUrls())
      EXPECT_TRUE(QFileInfo(page.toLocalFile()).isFile()) << page.toLocalFile().toStdString();
  }
}

/*
 * Checks the window helpers against real widgets, with the answering UI service recording the
 * message boxes. The deferred messages, the application window and the client window are
 * process-wide, so the tests clear them where leftovers would change a result.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "core/widgets/WindowHelpers.h"
#include "platform/ui/DialogList.h"
#include "platform/ui/MessageBox.h"

using namespace core;
using uikit::AnsweringUiService;

TEST(Messages, DeferredMessagesShowWhenIdleWhileTheWindowIsVisible) {
  AnsweringUiService ui;
  // Messages left by another test would add boxes to the count below.
  ClearDeferredMessages();
  QWidget window;
  ShowDeferredMessagesWhenIdle(&window);
  AddDeferredMessage("Окно скрыто", 48);
  // Runs a real event loop for 50 ms, which gives the idle signal a chance to come.
  auto spin = [] {
    QEventLoop loop;
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
  };
  spin();
  EXPECT_TRUE(ui.boxes().isEmpty());  // the window is not shown yet
  window.show();
  spin();
  // The message queued while the window was hidden was kept, not dropped.
  ASSERT_EQ(ui.boxes().size(), 1);
  EXPECT_EQ(ui.boxes()[0].text, "Окно скрыто");
  EXPECT_TRUE(DeferredMessages().isEmpty());
}

// White space at both ends does not count: " я " has one character and "\t\nab\r" has two, while
// three spaces have none and miss the minimum of 1. Both limits are inclusive, as 50 of 50 shows.
TEST(Messages, CheckEditLength) {
  struct Case {
    QString text;
    int min, max;
    bool ok;
  } cases[] = {
      {" я ", 1, 255, true},           {"   ", 1, 255, false},
      {"\t\nab\r", 1, 2, true},        {QString(256, 'x'), 1, 255, false},
      {QString(50, 'x'), 1, 50, true}, {"", 0, 5, true},
  };
  AnsweringUiService ui;
  for (const auto& c : cases)
    EXPECT_EQ(CheckEditLength(c.text, c.min, c.max, false), c.ok) << c.text.toStdString();
  EXPECT_TRUE(ui.boxes().isEmpty());
  QLineEdit edit("   ");
  EXPECT_FALSE(CheckEditLength(&edit, 1, 255, true));
  ASSERT_EQ(ui.boxes().size(), 1);
  EXPECT_EQ(ui.boxes()[0].text, "Количество символов должно лежать в диапазоне 1 - 255");
  EXPECT_EQ(ui.boxes()[0].flags, 48);
}

TEST(Messages, DisabledEditCannotBeTabbedToOrTypedInto) {
  QWidget form;
  auto* layout = new QVBoxLayout(&form);
  auto* first = new QLineEdit(&form);
  auto* locked = new QLineEdit("old", &form);
  auto* last = new QLineEdit(&form);
  layout->addWidget(first);
  layout->addWidget(locked);
  layout->addWidget(last);
  SetEditEnabled(locked, false);
  form.show();
  QApplication::setActiveWindow(&form);
  first->setFocus();
  QApplication::processEvents();
  // The focus policy does not change the chain, so being skipped has to be proved by sending a
  // Tab.
  EXPECT_TRUE(first->nextInFocusChain() == locked);  // in the chain, but skipped by Tab
  QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
  QApplication::sendEvent(first, &tab);
  QApplication::processEvents();
  EXPECT_FALSE(locked->hasFocus());
  EXPECT_TRUE(last->hasFocus());
  EXPECT_TRUE(locked->isReadOnly());
  // Sent directly to the field without focus, so it is the read-only state that must refuse the
  // key.
  QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
  QApplication::sendEvent(locked, &key);
  EXPECT_EQ(locked->text(), "old");
  EXPECT_EQ(locked->palette().color(QPalette::Base), QPalette().color(QPalette::Button));

  SetEditEnabled(locked, true);
  EXPECT_FALSE(locked->isReadOnly());
  EXPECT_EQ(locked->focusPolicy(), Qt::StrongFocus);
  EXPECT_EQ(locked->palette().color(QPalette::Base), QPalette().color(QPalette::Base));
}

// A dialog shown for an automation client brings the application forward
// only while its window is hidden, and hands the focus back only then.
TEST(ApplicationWindow, IsShownForADialogOnlyWhileHidden) {
  // Neither widget has been shown yet, so the application window counts as hidden in the first
  // half.
  QWidget app, dialog;
  core::SetApplicationWindow(&app);
  uikit::SetClientWindow(42);
  core::ShowApplicationWindow(&dialog);
  EXPECT_TRUE(core::ShownForDialog());
  EXPECT_TRUE(dialog.isVisible());
  core::HideApplicationWindow();
  EXPECT_FALSE(core::ShownForDialog());
  EXPECT_EQ(uikit::ClientWindow(), WId(0));

  app.show();
  uikit::SetClientWindow(42);
  core::ShowApplicationWindow(&dialog);
  EXPECT_FALSE(core::ShownForDialog());
  core::HideApplicationWindow();
  // The application was already visible, so hiding leaves the client window as it was.
  EXPECT_EQ(uikit::ClientWindow(), WId(42));
  // Resets the shared state before the local widgets are destroyed.
  uikit::SetClientWindow(0);
  core::SetApplicationWindow(nullptr);
}

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QMenu>
#include <QTimer>

#include "platform/ui/DialogList.h"
#include "platform/ui/IdleService.h"
#include "platform/ui/MenuTools.h"
#include "platform/ui/MessageBox.h"

using namespace uikit;

TEST(MessageBoxes, FlagsGiveIconButtonsAndAnswers) {
  struct Case {
    int flags;
    QMessageBox::Icon icon;
    int buttons;
    int answer;    // scripted
    int expected;  // returned
  } cases[] = {
      {BoxIconError, QMessageBox::Critical, 1, AnswerOk, AnswerOk},
      {BoxIconWarning, QMessageBox::Warning, 1, AnswerOk, AnswerOk},
      {BoxIconInformation, QMessageBox::Information, 1, AnswerOk, AnswerOk},
      {BoxIconQuestion | BoxYesNo, QMessageBox::Question, 2, AnswerYes, AnswerYes},
      {BoxIconQuestion | BoxYesNo, QMessageBox::Question, 2, AnswerNo, AnswerNo},
      {BoxIconWarning | BoxYesNo, QMessageBox::Warning, 2, AnswerYes, AnswerYes},
      {BoxIconWarning | BoxYesNoCancel, QMessageBox::Warning, 3, AnswerCancel, AnswerCancel},
  };
  AnsweringUiService ui;
  for (const auto& c : cases) {
    ui.clear();
    ui.answer(c.answer);
    EXPECT_EQ(uiService().messageBox("Cap", "Text", c.flags), c.expected) << c.flags;
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_EQ(ui.boxes()[0].icon, c.icon) << c.flags;
    EXPECT_EQ(ui.boxes()[0].buttons.size(), c.buttons) << c.flags;
  }
}

TEST(MessageBoxes, UnscriptedQuestionsGetTheSafeAnswer) {
  AnsweringUiService ui;
  EXPECT_EQ(uiService().messageBox("c", "t", BoxIconQuestion | BoxYesNo), AnswerNo);
  EXPECT_EQ(uiService().messageBox("c", "t", BoxYesNoCancel), AnswerCancel);
  EXPECT_EQ(uiService().messageBox("c", "t", BoxIconInformation), AnswerOk);
}

TEST(MessageBoxes, WarningBoxShowsCaptionAndLinesOffscreen) {
  AnsweringUiService ui;
  ui.answer(AnswerOk);
  EXPECT_EQ(uiService().messageBox("Вермодан", "первая строка\nвторая строка", BoxIconWarning), AnswerOk);
  ASSERT_EQ(ui.boxes().size(), 1);
  const ShownBox& box = ui.boxes()[0];
  EXPECT_EQ(box.caption, "Вермодан");
  EXPECT_EQ(box.text, "первая строка\nвторая строка");
  EXPECT_EQ(box.icon, QMessageBox::Warning);
  EXPECT_EQ(box.buttons.size(), 1);
}

TEST(MessageBoxes, ServiceRestoresThePreviousOne) {
  UiService* before = &uiService();
  {
    AnsweringUiService outer;
    {
      AnsweringUiService inner;
      EXPECT_EQ(&uiService(), &inner);
    }
    EXPECT_EQ(&uiService(), &outer);
    EXPECT_TRUE(uiService().openUrl(QUrl("file:///x.html")));
    EXPECT_EQ(outer.openedUrls().size(), 1);
  }
  EXPECT_EQ(&uiService(), before);
}

TEST(MessageBoxes, DesktopServiceRunsARealModalBox) {
  // A person would click; here a timer clicks the Yes button of the open box.
  QTimer::singleShot(0, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    box->button(QMessageBox::Yes)->click();
  });
  EXPECT_EQ(uiService().messageBox("c", "t", BoxIconQuestion | BoxYesNo), AnswerYes);
}

TEST(DialogList, RegisterUnregisterAndDestroyedDialogs) {
  EXPECT_FALSE(HasOpenDialogs());
  QDialog a;
  auto* b = new QDialog;
  RegisterDialog(&a);
  RegisterDialog(b);
  RegisterDialog(&a);
  EXPECT_EQ(OpenDialogs().size(), 3);
  UnregisterDialog(&a);  // one entry only
  EXPECT_EQ(OpenDialogs(), QList<QWidget*>({b, &a}));
  QLabel stranger;
  UnregisterDialog(&stranger);  // ignored
  delete b;                     // gone without unregistering
  EXPECT_EQ(OpenDialogs(), QList<QWidget*>({&a}));
  UnregisterDialog(&a);
  EXPECT_FALSE(HasOpenDialogs());
  {
    DialogRegistration guard(&a);
    EXPECT_TRUE(HasOpenDialogs());
  }
  EXPECT_FALSE(HasOpenDialogs());
}

TEST(DialogList, ApplicationWindowForgetsTheClientOnlyInAutomationMode) {
  QWidget main;
  QDialog dialog;
  SetMainWindow(&main);
  SetClientWindow(42);
  ShowApplicationWindow(&dialog);  // main window hidden: automation mode
  HideApplicationWindow();
  EXPECT_EQ(ClientWindow(), WId(0));
  main.show();
  SetClientWindow(42);
  ShowApplicationWindow(&dialog);
  HideApplicationWindow();
  EXPECT_EQ(ClientWindow(), WId(42));
  SetMainWindow(nullptr);
  SetClientWindow(0);
}

TEST(MenuTools, HidesUnusableCommandsAndShowsThemAgain) {
  QMenu menu;
  QAction* usable = menu.addAction("Открыть");
  QAction* disabled = menu.addAction("Удалить");
  disabled->setEnabled(false);
  QAction* blank = menu.addAction("   ");
  QAction* hidden = menu.addAction("Скрытая");
  hidden->setVisible(false);
  QMenu* sub = menu.addMenu("Ещё");
  QAction* subDisabled = sub->addAction("Вложенная");
  subDisabled->setEnabled(false);
  QMenu* kept = menu.addMenu("Своя");
  kept->menuAction()->setProperty("tag", KeepMenuItemTag);
  QAction* keptDisabled = kept->addAction("Не трогать");
  keptDisabled->setEnabled(false);

  HideUnusableMenuItems(&menu);
  EXPECT_TRUE(usable->isVisible());
  EXPECT_FALSE(disabled->isVisible());
  EXPECT_FALSE(blank->isVisible());
  EXPECT_FALSE(hidden->isVisible());
  EXPECT_TRUE(sub->menuAction()->isVisible());
  EXPECT_FALSE(subDisabled->isVisible());
  EXPECT_TRUE(keptDisabled->isVisible());

  // A command hidden here shows again once usable; one its window hid does not.
  disabled->setEnabled(true);
  HideUnusableMenuItems(&menu);
  EXPECT_TRUE(disabled->isVisible());
  EXPECT_FALSE(hidden->isVisible());
}

TEST(IdleService, SignalsOnceTheQueueIsWorkedOff) {
  IdleService& idle = IdleService::instance();
  int signals_ = 0;
  QEventLoop loop;
  auto c = QObject::connect(&idle, &IdleService::idle, [&] {
    ++signals_;
    loop.quit();
  });
  bool ranBefore = false;
  QTimer::singleShot(0, [&] { ranBefore = signals_ == 0; });
  idle.wake();
  idle.wake();  // asked again before the queue was empty: still one signal
  QTimer::singleShot(2000, &loop, &QEventLoop::quit);
  loop.exec();
  // Time for a second signal, were one on its way; timers do not wake the service.
  QEventLoop after;
  QTimer quiet;
  quiet.setSingleShot(true);
  QObject::connect(&quiet, &QTimer::timeout, &after, &QEventLoop::quit);
  quiet.start(100);
  after.exec();
  QObject::disconnect(c);
  EXPECT_EQ(signals_, 1);
  EXPECT_TRUE(ranBefore);
}

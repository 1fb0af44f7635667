/*
 * Exercises the GUI helper library through its global access points: message boxes, Qt's
 * translated texts, the list of open dialogs, the application window, menu pruning and the idle
 * signal. An AnsweringUiService on the stack takes the place of uiService() until its scope ends,
 * so a box is recorded and answered from a script instead of waiting for a click.
 * DesktopServiceRunsARealModalBox declares none and therefore runs against the service installed
 * before it. The dialog list, the main and client windows and the idle service are shared by the
 * whole process, so the tests that use them undo their changes before returning.
 */
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QTimer>

#include "platform/base/Error.h"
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
    // The record is emptied for each row, so boxes()[0] below is the box of this row and not of
    // the one before.
    ui.clear();
    ui.answer(c.answer);
    EXPECT_EQ(uiService().messageBox("Cap", "Text", c.flags), c.expected) << c.flags;
    // ASSERT stops the test here when nothing was recorded; the next lines index the first box.
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_EQ(ui.boxes()[0].icon, c.icon) << c.flags;
    EXPECT_EQ(ui.boxes()[0].buttons.size(), c.buttons) << c.flags;
  }
}

// Qt's own texts come in Russian in every program that links this library:
// the box buttons and the file dialog, as a user sees them.
TEST(QtTexts, BoxButtonsAndTheFileDialogAreRussian) {
  ASSERT_TRUE(LoadQtTranslations()) << "the translations load as the application starts";
  AnsweringUiService ui;
  const struct {
    int flags;
    QStringList buttons;
  } cases[] = {
      {BoxIconQuestion | BoxYesNo, {"&Да", "&Нет"}},
      {BoxIconWarning | BoxYesNoCancel, {"&Да", "&Нет", "Отмена"}},
      {BoxIconInformation | BoxOkCancel, {"OK", "Отмена"}},
  };
  for (const auto& c : cases) {
    ui.clear();
    // No answer is scripted, because only the button labels are examined.
    uiService().messageBox("Вопрос", "Продолжить?", c.flags);
    ASSERT_EQ(ui.boxes().size(), 1);
    QStringList shown = ui.boxes()[0].buttons;
    // Both lists are sorted since the order of the buttons in a box depends on the platform style.
    shown.sort();
    QStringList expected = c.buttons;
    expected.sort();
    EXPECT_EQ(shown, expected) << c.flags;
  }
  QFileDialog dialog(nullptr, "Открыть файл");
  // A native dialog has no Qt child widgets to search. This option makes Qt build its own, and it
  // has to be set before the dialog is shown.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // show() returns at once, where exec() would block until somebody closed the dialog.
  dialog.show();
  QStringList buttons;
  for (QAbstractButton* b : dialog.findChild<QDialogButtonBox*>()->buttons()) buttons << b->text();
  buttons.sort();
  EXPECT_EQ(buttons, (QStringList{"&Открыть", "Отмена"}));
  QStringList labels;
  for (QLabel* l : dialog.findChildren<QLabel*>()) labels << l->text();
  EXPECT_TRUE(labels.contains("&Имя файла:") && labels.contains("Типы файлов:"))
      << labels.join('|').toStdString();
}

// Whoever raises a box, in whichever program, a developer's text never
// reaches the user.
TEST(MessageBoxes, DeveloperTextsNeverReachTheUser) {
  AnsweringUiService ui;
  const QString internal = QString::fromUtf8(veltrano::kInternalFailure);
  const struct {
    // The first two rows carry internal class names in English and come out as the general failure
    // text. The third is Russian and passes unchanged, although it contains the Latin file name
    // a.xml.
    QString text, shown;
  } cases[] = {{"window EditDocument is not available", internal},
               {"veltrano::Error\nQToolButton", internal},
               {"Не найден файл a.xml", "Не найден файл a.xml"}};
  for (const auto& c : cases) {
    ui.clear();
    uiService().messageBox("Вермодан", c.text, BoxIconWarning);
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_EQ(ui.boxes()[0].text, c.shown);
  }
}

// With no scripted answer Yes/No gives No, Yes/No/Cancel gives Cancel and a plain box gives OK, so
// a test that forgets its script does not confirm a question by accident.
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

// Services nest like a stack: each one puts back the service it found. Addresses are compared
// because both services have the same type.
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
    // The URL is recorded by the outer service, which shows that it is fully in use again after
    // the inner one has gone.
    EXPECT_EQ(outer.openedUrls().size(), 1);
  }
  EXPECT_EQ(&uiService(), before);
}

// messageBox() blocks in the event loop of the box, so the click has to be queued beforehand; the
// zero timer fires once that loop runs.
TEST(MessageBoxes, DesktopServiceRunsARealModalBox) {
  // A person would click; here a timer clicks the Yes button of the open box.
  QTimer::singleShot(0, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // ASSERT_NE leaves only the lambda, which is enough to keep a null box from being used.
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
  // The same dialog may be entered twice. The list keeps both entries, giving a, b, a.
  RegisterDialog(&a);
  EXPECT_EQ(OpenDialogs().size(), 3);
  UnregisterDialog(&a);  // one entry only
  // The earliest entry of a is the one removed: a, b, a becomes b, a, whereas dropping the last
  // would leave a, b.
  EXPECT_EQ(OpenDialogs(), QList<QWidget*>({b, &a}));
  QLabel stranger;
  UnregisterDialog(&stranger);  // ignored
  delete b;                     // gone without unregistering
  EXPECT_EQ(OpenDialogs(), QList<QWidget*>({&a}));
  UnregisterDialog(&a);
  EXPECT_FALSE(HasOpenDialogs());
  {
    // The guard registers the dialog when constructed and takes it out at the end of the block.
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
  // A visible main window ends automation mode. The client id is set again below because the first
  // half of the test reset it to 0.
  main.show();
  SetClientWindow(42);
  ShowApplicationWindow(&dialog);
  HideApplicationWindow();
  EXPECT_EQ(ClientWindow(), WId(42));
  // The main window is a local variable, so the global pointer to it is cleared before it is
  // destroyed.
  SetMainWindow(nullptr);
  SetClientWindow(0);
}

TEST(MenuTools, HidesUnusableCommandsAndShowsThemAgain) {
  QMenu menu;
  QAction* usable = menu.addAction("Открыть");
  QAction* disabled = menu.addAction("Удалить");
  disabled->setEnabled(false);
  // A caption of nothing but spaces counts as unusable, even though the action is enabled.
  QAction* blank = menu.addAction("   ");
  QAction* hidden = menu.addAction("Скрытая");
  hidden->setVisible(false);
  QMenu* sub = menu.addMenu("Ещё");
  QAction* subDisabled = sub->addAction("Вложенная");
  subDisabled->setEnabled(false);
  QMenu* kept = menu.addMenu("Своя");
  // The tag sits on the action that represents the submenu and keeps the commands inside from
  // being hidden.
  kept->menuAction()->setProperty("tag", KeepMenuItemTag);
  QAction* keptDisabled = kept->addAction("Не трогать");
  keptDisabled->setEnabled(false);

  HideUnusableMenuItems(&menu);
  EXPECT_TRUE(usable->isVisible());
  EXPECT_FALSE(disabled->isVisible());
  EXPECT_FALSE(blank->isVisible());
  EXPECT_FALSE(hidden->isVisible());
  // The submenu entry stays visible even though its only command has just been hidden.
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
  // The service outlives this test while the lambda refers to local variables, so the connection
  // is kept and cut at the end.
  auto c = QObject::connect(&idle, &IdleService::idle, [&] {
    ++signals_;
    loop.quit();
  });
  bool ranBefore = false;
  // Queued before the wake-up, this timer must run while the count is still 0; otherwise ranBefore
  // stays false.
  QTimer::singleShot(0, [&] { ranBefore = signals_ == 0; });
  idle.wake();
  idle.wake();  // asked again before the queue was empty: still one signal
  // An upper limit of two seconds: if the signal never comes, the loop still ends and the count
  // check fails instead of the test hanging.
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

// "Экземпляры сортаментов" in a real session of the program on the shipped
// sample: opened from the service menu, a sortament chosen, an instance
// shown in the catalogue window, which closes the list.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "apps/Materials/MaterialsApp.h"
#include "catalogue/Install.h"
#include "core/Messages.h"
#include "editors/sortamentexall/SortamentExAllDialog.h"
#include "main_window/window/MainCommands.h"
#include "main_window/window/MainWindow.h"
#include "model/testing/SampleFiles.h"
#include "platform/testkit/TempHome.h"
#include "platform/ui/MessageBox.h"

namespace {

class SortamentExAllSession : public ::testing::Test {
 protected:
  SortamentExAllSession() {
    core::ClearDeferredMessages();
    EXPECT_FALSE(cattest::placeShippedSample(home).isEmpty());
  }
  ~SortamentExAllSession() override { catalogue::Install(QStringList()); }

  testkit::TempHome home;
  uikit::AnsweringUiService ui;
};

TEST_F(SortamentExAllSession, TheServiceMenuOpensItAndShowingAnInstanceClosesIt) {
  bool opened = false, closedAfterShowing = false;
  int rows = 0;
  QTimer::singleShot(0, [&] {
    mainwindow::TfrmMain* w = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* main = qobject_cast<mainwindow::TfrmMain*>(top); main && main->isVisible()) w = main;
    EXPECT_NE(w, nullptr);
    if (!w) return QCoreApplication::exit(3);
    // The list, once up, is driven as a user does.
    auto* poll = new QTimer(w);
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
      auto* list = qobject_cast<editors::TfrmSortamentExAll*>(QApplication::activeModalWidget());
      if (!list || !list->isVisible()) return;
      poll->stop();
      opened = true;
      // Offscreen there is no window manager to hand the new window the focus.
      list->activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(list));
      QComboBox* box = list->sortamentBox();
      box->setFocus();
      QTest::keyClick(box, Qt::Key_Down);
      QTableView* grid = list->grid();
      rows = grid->model()->rowCount();
      QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                        grid->visualRect(grid->model()->index(0, 0)).center());
      QTest::keyClick(grid, Qt::Key_F, Qt::AltModifier);
      closedAfterShowing = !list->isVisible();
      if (list->isVisible()) list->reject();
    });
    poll->start(10);
    w->Command(mainwindow::ActionSortamentExAll)->trigger();
    w->close();
  });
  ASSERT_EQ(materials::RunMaterials({}, QDBusConnection::sessionBus()), 0);
  EXPECT_TRUE(opened) << "the menu command opened the list";
  EXPECT_GT(rows, 0) << "the first sortament's instances";
  EXPECT_TRUE(closedAfterShowing) << "the catalogue window found the instance";
  // The sessions run without a units server: its start warning is the only box.
  // Only the first start's notices: a new settings file, no units server;
  // no warning that the instance was not found.
  for (const auto& box : ui.boxes())
    EXPECT_TRUE(box.text == core::Msg(core::rs::UnitsServerInitFailed) || box.text.contains("config.xml"))
        << box.text.toStdString();
}

}  // namespace

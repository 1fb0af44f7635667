// The favourites over real sessions of the program on the shipped sample:
// what one session adds, the next one shows, and acts on, as a user does.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include "apps/Materials/MaterialsApp.h"
#include "catalogue/BoldDataModule.h"
#include "catalogue/Install.h"
#include "core/Messages.h"
#include "main_window/favourites/FavouritesWindow.h"
#include "main_window/window/MainWindow.h"
#include "model/MaterialClasses_classes.h"
#include "model/testing/SampleFiles.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/testkit/TempHome.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/EditorsEntries.h"

namespace {

mainwindow::TfrmMain* catalogueWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* main = qobject_cast<mainwindow::TfrmMain*>(w); main && main->isVisible()) return main;
  return nullptr;
}

TMaterial* material(const QString& name) {
  bo::ocl::Variables v;
  v.set(QStringLiteral("varName"), bo::ocl::Element::fromValue(name));
  const auto e = bo::evaluateQuery(*catalogue::CatalogueMapper(),
                                   QStringLiteral("Material.allInstances->select(name = varName)"), &v);
  return e.objects.empty() ? nullptr : dynamic_cast<TMaterial*>(e.objects.front());
}

// One session of the program: `act` runs on its window, which closes after.
int session(const std::function<void(mainwindow::TfrmMain&)>& act) {
  QTimer::singleShot(0, [act] {
    mainwindow::TfrmMain* w = catalogueWindow();
    EXPECT_NE(w, nullptr);
    if (!w) return QCoreApplication::exit(3);
    QApplication::setActiveWindow(w);
    act(*w);
    w->close();
  });
  return materials::RunMaterials({}, QDBusConnection::sessionBus());
}

class FavouritesSessions : public ::testing::Test {
 protected:
  FavouritesSessions() {
    core::ClearDeferredMessages();
    EXPECT_FALSE(cattest::placeShippedSample(home).isEmpty());
  }
  ~FavouritesSessions() override { catalogue::Install(QStringList()); }

  testkit::TempHome home;
  uikit::AnsweringUiService ui;
};

TEST_F(FavouritesSessions, WhatOneSessionAddsTheNextShowsWithF6AndF3OpensItsDetails) {
  // First session: the material is found in its tree and put in the
  // favourites with Shift+Ins.
  ASSERT_EQ(session([](mainwindow::TfrmMain& w) {
              TMaterial* steel = material(QStringLiteral("Сталь 20"));
              ASSERT_NE(steel, nullptr);
              ASSERT_TRUE(w.LocateReference(w.MakeReferenceText(steel)));
              QTreeView* tree = w.Tree(mainwindow::KindMaterial);
              tree->setFocus();
              QTest::keyClick(tree, Qt::Key_Insert, Qt::ShiftModifier);
            }),
            0);
  QFile config(home.settingsFolder() + "/config.xml");
  ASSERT_TRUE(config.open(QIODevice::ReadOnly));
  const QString stored = QString::fromUtf8(config.readAll());
  EXPECT_TRUE(stored.contains("selected")) << stored.toStdString();
  EXPECT_TRUE(stored.contains("location")) << "the favourite is saved";
  // The first start's notice of a new settings file, said or still waiting.
  ui.clear();
  core::ClearDeferredMessages();

  // Second session: F6 opens the favourites with the material in them; F3
  // on it opens the material's details.
  QStringList opened, shown;
  bool windowShown = false;
  uikit::ScopedWindowEntry editor(editors::kEditMaterial, [&](int mode, TMaterial* m, quintptr) {
    opened << QStringLiteral("%1 %2").arg(m->Get_Name()).arg(mode);
    return false;
  });
  ASSERT_EQ(session([&](mainwindow::TfrmMain& w) {
              QTest::keyClick(&w, Qt::Key_F6);
              auto* favourites = w.findChild<mainwindow::FavouritesWindow*>();
              ASSERT_NE(favourites, nullptr) << "F6 made the window";
              windowShown = favourites->isVisible() && favourites->isWindow();
              // The user clicks into it (offscreen there is no window manager
              // to hand it the focus), so its keys reach it.
              ASSERT_TRUE(QTest::qWaitForWindowExposed(favourites));
              favourites->activateWindow();
              ASSERT_TRUE(QTest::qWaitForWindowActive(favourites));
              QTreeWidget* tree = favourites->tree();
              QTreeWidgetItem* item = nullptr;
              for (QTreeWidgetItemIterator it(tree); *it; ++it) {
                shown << (*it)->text(0);
                if ((*it)->text(0).contains(QStringLiteral("Сталь 20"))) item = *it;
              }
              ASSERT_NE(item, nullptr);
              QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
              EXPECT_EQ(tree->currentItem(), item);
              QTest::keyClick(tree, Qt::Key_F3);
            }),
            0);
  EXPECT_TRUE(windowShown) << "a window of its own, shown";
  EXPECT_EQ(shown.size(), 2) << shown.join('|').toStdString();
  EXPECT_EQ(opened, QStringList{QStringLiteral("Сталь 20 2")});
  // The sessions run without a units server: its start warning is the only box.
  for (const auto& box : ui.boxes())
    EXPECT_EQ(box.text, core::Msg(core::rs::UnitsServerInitFailed)) << box.text.toStdString();
}

}  // namespace

// A large catalogue: the window shows its first tree after reading only the
// rows that tree shows, not the big classes.
#include <gtest/gtest.h>

#include <QFile>
#include <QTest>
#include <QTreeView>

#include "catalogue/BoldDataModule.h"
#include "catalogue/Install.h"
#include "core/BORegistry.h"
#include "core/Messages.h"
#include "data/sample/SampleCatalogue.h"
#include "main_window/window/MainWindow.h"
#include "model/Install.h"
#include "model/testing/CatalogueDb.h"
#include "model/testing/SampleFiles.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/objsys/views/BoldTreeModel.h"
#include "platform/testkit/TempHome.h"
#include "platform/ui/MessageBox.h"

namespace {

TEST(MainWindowScale, FirstTreeOfAHundredThousandObjectsReadsFewerThanTwoThousand) {
  testkit::TempHome home;
  const QString file = cattest::placeShippedSample(home);
  ASSERT_FALSE(file.isEmpty());
  int stored = 0;
  {
    cattest::CatalogueDb catalogue;
    catalogue.openFile(file);
    bo::ObjectSystem& system = *catalogue.sys;
    bo::PersistenceMapper& mapper = *catalogue.mapper;
    stored = sample::buildCatalogue(system, 100000).objects;
    mapper.UpdateDatabase();
  }
  ASSERT_GE(stored, 100000);

  uikit::AnsweringUiService ui;
  model::Install();
  catalogue::Install();
  {
    catalogue::TBoldDataModule dm;
    ASSERT_TRUE(catalogue::SystemOpened());
    mainwindow::TfrmMain w(dm.session());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::qWait(20);
    auto* model = w.TreeModel(mainwindow::KindMaterial);
    // The sample's groups and the generated catalogue's roots.
    EXPECT_GE(model->rowCount(), 5);
    const int read = catalogue::CatalogueSystem()->objectCount();
    EXPECT_LT(read, 2000) << read << " objects in memory";
    RecordProperty("objectsReadForFirstTree", read);
    // Expanding a generated root reads its groups, not their materials.
    QTreeView* tree = w.Tree(mainwindow::KindMaterial);
    for (int r = 0; r < model->rowCount(); ++r) tree->expand(model->index(r, 0));
    EXPECT_LT(catalogue::CatalogueSystem()->objectCount(), 2000);
    w.close();
  }
  core::FreeConfigRegistry();
  core::ClearDeferredMessages();
}

}  // namespace

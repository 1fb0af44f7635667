// A large catalogue: what the program reads at start, with its secondary
// windows made, and what a client's first CreateInstance makes it read, is
// what the first tree shows, never the materials of the catalogue.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "apps/Materials/MaterialsApp.h"
#include "catalogue/BoldDataModule.h"
#include "catalogue/Install.h"
#include "core/Messages.h"
#include "model/MaterialClasses_classes.h"
#include "model/testing/CatalogueDb.h"
#include "model/testing/SampleFiles.h"
#include "platform/com/Names.h"
#include "platform/com/testing/PrivateBus.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/testkit/TempHome.h"
#include "platform/ui/MessageBox.h"

namespace {

// Objects held in memory by the open catalogue.
int objectsRead() {
  bo::ObjectSystem* system = catalogue::CatalogueSystem();
  return system ? system->objectCount() : -1;
}

// Materials held in memory by the open catalogue.
int materialsRead() {
  int n = 0;
  if (bo::ObjectSystem* system = catalogue::CatalogueSystem())
    for (bo::BusinessObject* o : system->extentObjects(TMaterial::staticClassInfo())) n += !o->isNew();
  return n;
}

class StartupReads : public ::testing::Test {
 protected:
  StartupReads() {
    core::ClearDeferredMessages();
    const QString file = cattest::placeShippedSample(home);
    EXPECT_FALSE(file.isEmpty());
    cattest::CatalogueDb db;
    db.openFile(file);
    materials = sample::buildCatalogue(*db.sys, 20000).materials;
    db.mapper->UpdateDatabase();
  }
  ~StartupReads() override { catalogue::Install(QStringList()); }

  testkit::TempHome home;
  uikit::AnsweringUiService ui;
  int materials = 0;
};

TEST_F(StartupReads, TheWindowAndItsSecondaryWindowsReadNoMaterials) {
  ASSERT_GE(materials, 1000);
  int read = -1, objects = -1;
  QTimer::singleShot(0, [&] {
    read = materialsRead();
    objects = objectsRead();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible()) w->close();
  });
  EXPECT_EQ(materials::RunMaterials({}, QDBusConnection::sessionBus()), 0);
  EXPECT_EQ(read, 0);
  // Nor any other class walked whole: the sample's few objects and the groups.
  EXPECT_LT(objects, 500);
  RecordProperty("objectsRead", objects);
}

TEST_F(StartupReads, AClientsCreateInstanceReadsNoMaterials) {
  ASSERT_GE(materials, 1000);
  comtest::PrivateBus bus;
  ASSERT_TRUE(bus.ok());
  QDBusConnection server = bus.connect("server");
  QDBusConnection client = bus.connect("client");
  int read = -1, objects = -1;
  QString callError = "no reply";
  std::unique_ptr<QDBusPendingCallWatcher> watcher;
  QTimer::singleShot(0, [&] {
    QDBusMessage call = QDBusMessage::createMethodCall(com::busName("Materials"), com::basePath("Materials"),
                                                       com::classFactoryInterface(), "CreateInstance");
    call << QStringLiteral("Materials.PellundProvider");
    watcher = std::make_unique<QDBusPendingCallWatcher>(client.asyncCall(call));
    QObject::connect(watcher.get(), &QDBusPendingCallWatcher::finished, [&] {
      callError = watcher->error().name();
      read = materialsRead();
      objects = objectsRead();
      bus.kill();
    });
  });
  EXPECT_EQ(materials::RunMaterials({"-Embedding"}, server), 0);
  EXPECT_EQ(callError, QString());
  EXPECT_EQ(read, 0);
  // Nor any other class walked whole: the sample's few objects and the groups.
  EXPECT_LT(objects, 500);
  RecordProperty("objectsRead", objects);
}

}  // namespace

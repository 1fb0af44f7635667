#pragma once
// The catalogue's provider of Materials in the test's own process, on a
// private bus: the shipped sample opened as the program opens it, boxes
// answered, the provider published under the program's name as
// RunMaterials does. Clients come on connections of their own; the windows
// a request opens are this process's, so the test acts in them as the user.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <memory>
#include <optional>

#include "apps/Materials/MaterialsApp.h"
#include "automation/CatalogueProviderHost.h"
#include "automation/Install.h"
#include "catalogue/testing/OpenCatalogue.h"
#include "platform/com/ServerKit.h"
#include "platform/com/testing/PrivateBus.h"
#include "platform/ui/MessageBox.h"

namespace materialstest {

class ProviderOnBus : public ::testing::Test {
 protected:
  ProviderOnBus() {
    materials::StartUnits({});
    sampleCatalogue.emplace();
    EXPECT_TRUE(bus.ok());
  }
  ~ProviderOnBus() override {
    stopProvider();
    sampleCatalogue.reset();
  }

  // From now on clients reach the provider.
  void publishProvider() {
    server = bus.connect("server");
    table = std::make_unique<com::ObjectTable>(server, QString::fromLatin1(materials::ServerName));
    automation::Install(*table, host);
    EXPECT_TRUE(table->publish());
    EXPECT_TRUE(table->acquireName());
  }
  // Its objects go before the catalogue they stand for.
  void stopProvider() {
    if (!table) return;
    table->stop();
    table.reset();
  }

  uikit::AnsweringUiService ui;
  comtest::PrivateBus bus;
  QDBusConnection server{QString()};
  std::optional<cattest::OpenCatalogue> sampleCatalogue;
  automation::CatalogueProviderHost host;
  std::unique_ptr<com::ObjectTable> table;
};

}  // namespace materialstest

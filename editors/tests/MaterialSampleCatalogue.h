#pragma once
// A test on a copy of the shipped sample catalogue, opened by the data
// module in a throw-away home, with boxes answered by the test.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <memory>

#include "admin/AdminCommon.h"
#include "catalogue/BoldDataModule.h"
#include "core/BORegistry.h"
#include "core/Messages.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/testkit/TempHome.h"
#include "platform/ui/MessageBox.h"

class SampleCatalogueTest : public ::testing::Test {
 protected:
  SampleCatalogueTest() {
    QDir().mkpath(home.dataFolder());
    EXPECT_TRUE(QFile::copy(MATERIALS_SAMPLE, home.dataFolder() + "/MaterialsAccess.sqlite"));
    admin::InstallAccessAdministration();
    core::ClearDeferredMessages();
    dm = std::make_unique<catalogue::TBoldDataModule>();
    core::GetConfigRegistry();
    core::ClearDeferredMessages();
  }
  ~SampleCatalogueTest() override {
    dm.reset();
    core::FreeConfigRegistry();
    core::ClearDeferredMessages();
  }
  // The object of the class with that name, read from the database.
  static bo::BusinessObject* findByName(const QString& className, const QString& name) {
    bo::ocl::Variables v;
    v.set(QStringLiteral("varName"), bo::ocl::Element::fromValue(name));
    const auto e = bo::evaluateQuery(*catalogue::CatalogueMapper(),
                                     className + QStringLiteral(".allInstances->select(name = varName)"), &v);
    bo::BusinessObject* o = e.objects.empty() ? e.object : e.objects.front();
    EXPECT_NE(o, nullptr) << className.toStdString() << " " << name.toStdString();
    return o;
  }

  testkit::TempHome home;
  uikit::AnsweringUiService ui;
  std::unique_ptr<catalogue::TBoldDataModule> dm;
};

/*
 * Brings up the catalogue in a home folder and runs OCL queries on it. Both constructors end in
 * open(), which puts the sample file in place, installs the layers and then makes the data module.
 * System, mapper and session come from that module, so they hold only while this object lives.
 */
#include "catalogue/testing/OpenCatalogue.h"

#include <gtest/gtest.h>

#include "catalogue/BoldDataModule.h"
#include "catalogue/Install.h"
#include "core/BORegistry.h"
#include "core/Messages.h"
#include "model/Install.h"
#include "model/testing/SampleFiles.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/persist/OclQuery.h"

namespace cattest {

// ownHome_ is declared before home_, so it already exists when its pointer is taken here.
OpenCatalogue::OpenCatalogue() : ownHome_(std::make_unique<testkit::TempHome>()), home_(ownHome_.get()) {
  open();
}

OpenCatalogue::OpenCatalogue(const testkit::TempHome& home) : home_(&home) { open(); }

void OpenCatalogue::open() {
  // A failed copy only records a test failure and the steps below still run, so opened() tells
  // whether the catalogue is usable.
  EXPECT_FALSE(placeShippedSample(*home_).isEmpty());
  model::Install();
  catalogue::Install();
  core::ClearDeferredMessages();
  dm_ = std::make_unique<catalogue::TBoldDataModule>();
  // A new settings file is announced once; the tests start with one.
  core::GetConfigRegistry();
  core::ClearDeferredMessages();
}

OpenCatalogue::~OpenCatalogue() {
  // The module goes first, while the settings registry and the home folder still exist.
  dm_.reset();
  core::FreeConfigRegistry();
  core::ClearDeferredMessages();
}

bool OpenCatalogue::opened() const { return catalogue::SystemOpened(); }

bo::ObjectSystem& OpenCatalogue::system() const { return *dm_->system(); }

bo::PersistenceMapper& OpenCatalogue::mapper() const { return *dm_->mapper(); }

catalogue::Session OpenCatalogue::session() const { return dm_->session(); }

QString OpenCatalogue::databaseFile() const {
  return home_->dataFolder() + QStringLiteral("/MaterialsAccess.sqlite");
}

std::vector<bo::BusinessObject*> OpenCatalogue::all(const QString& ocl, const QString& name) const {
  bo::ocl::Variables v;
  v.set(QStringLiteral("varName"), bo::ocl::Element::fromValue(name));
  const auto e = bo::evaluateQuery(mapper(), ocl, &v);
  // A query that yields a single object may leave the list empty and fill only `object`.
  if (e.objects.empty() && e.object) return {e.object};
  return e.objects;
}

bo::BusinessObject* OpenCatalogue::find(const QString& ocl, const QString& name) const {
  const auto list = all(ocl, name);
  return list.empty() ? nullptr : list.front();
}

}  // namespace cattest

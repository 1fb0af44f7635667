#include "bench/common/SampleBench.h"

#include "catalogue/BoldDataModule.h"
#include "catalogue/testing/OpenCatalogue.h"
#include "core/BORegistry.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/testkit/TempHome.h"

namespace benchsupport {

const testkit::TempHome& SampleHome() {
  static const testkit::TempHome dir;
  return dir;
}

QString SampleFile() { return SampleHome().dataFolder() + QStringLiteral("/MaterialsAccess.sqlite"); }

void MakeSampleOnce(const std::function<void()>& make) {
  static bool done = false;
  if (done) return;
  done = true;
  const cattest::OpenCatalogue catalogue(SampleHome());
  if (!catalogue.opened()) qFatal("the catalogue did not open");
  make();
  core::FreeConfigRegistry();
}

bo::BusinessObject* FirstOf(const QString& ocl) {
  const auto e = bo::evaluateQuery(*catalogue::CatalogueMapper(), ocl);
  return e.objects.empty() ? e.object : e.objects.front();
}

}  // namespace benchsupport

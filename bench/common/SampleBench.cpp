#include "bench/common/SampleBench.h"

#include "admin/AdminCommon.h"
#include "catalogue/BoldDataModule.h"
#include "catalogue/testing/OpenCatalogue.h"
#include "core/BORegistry.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ObjectSystem.h"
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
  const cattest::OpenCatalogue catalogue(SampleHome());
  if (!catalogue.opened()) qFatal("the catalogue did not open");
  make();
  // Made only once make() came through: a run it failed in makes it again.
  done = true;
  core::FreeConfigRegistry();
}

bo::BusinessObject* FirstOf(const QString& ocl) {
  const auto e = bo::evaluateQuery(*catalogue::CatalogueMapper(), ocl);
  return e.objects.empty() ? e.object : e.objects.front();
}

TAdmCategory* MakeCategory(bo::ObjectSystem& system, const QString& name) {
  auto* category = system.create<TAdmCategory>();
  category->Set_Name(name);
  category->Set_Code(admin::FindFreeCategoryCode(system));
  category->Set_Status(1);
  category->Set_partOf(
      static_cast<TAdmNode*>(FirstOf(QStringLiteral("AdmCategoryGroup.allInstances->select(partOf=nil)"))));
  admin::FindBuiltInRole(system)->Get_admCategory().Add(category);
  return category;
}

}  // namespace benchsupport

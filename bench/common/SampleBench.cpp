/*
 * Builds the objects that benchmarks over the sample measure. MakeSampleOnce opens the catalogue
 * in the shared home and runs the caller's maker while it is open; the maker can build its data
 * with MakeCategory and MakeInstances and look objects up with FirstOf. FirstOf asks the current
 * catalogue's mapper and MakeCategory goes through FirstOf, so both need an open catalogue.
 * Neither making function calls for a save, which is left to the maker.
 */
#include "bench/common/SampleBench.h"

#include "admin/AdminCommon.h"
#include "catalogue/BoldDataModule.h"
#include "catalogue/testing/OpenCatalogue.h"
#include "core/BORegistry.h"
#include "core/ValueTexts.h"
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
  // One flag for the whole process: once a maker has come through, a call with a different one
  // does nothing.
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

std::vector<TSortamentEx*> MakeInstances(bo::ObjectSystem& system, TSortamentMaterial* link, int count) {
  TSortament* sortament = link->Get_sortament();
  std::vector<TSortamentEx*> made;
  made.reserve(size_t(count));
  for (int i = 0; i < count; ++i) {
    auto* tsv = system.create<TTypoSizeValue>();
    // i = 9 gives "100x9" and i = 10 gives "101x0", so texts never repeat within a call; another
    // call starts at "100x0" again.
    const QString value = QStringLiteral("%1x%2").arg(100 + i / 10).arg(i % 10);
    tsv->Set_ItemValue(value);
    tsv->Set_ItemKey(core::MakeTypoSizeKey(value));
    tsv->Set_sortament(sortament);
    auto* ex = system.create<TSortamentEx>();
    ex->Set_sortamentMaterial(link);
    ex->Set_typoSizeValue(tsv);
    made.push_back(ex);
  }
  return made;
}

}  // namespace benchsupport

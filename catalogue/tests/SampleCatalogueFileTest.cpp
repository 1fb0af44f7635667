// The sample catalogue the build makes from data/catalogue/sample.json, as
// the program opens it once scripts/run has put it in the data folder.
#include <gtest/gtest.h>

#include "catalogue/BoldDataModule.h"
#include "catalogue/Install.h"
#include "model/Install.h"
#include "model/MaterialClasses_classes.h"
#include "model/testing/SampleFiles.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/testkit/TempHome.h"

namespace {

// Opens the sample catalogue from a temporary home through the data module and checks its contents
// and what is read at opening. The order is fixed: the file is placed, the installs are run, and
// then constructing TBoldDataModule opens the system that CatalogueSystem and CatalogueMapper
// return. The look-up by name binds the name to varName and does not write it into the expression,
// and it gives null when the result is not an object.
bo::BusinessObject* first(const QString& text, const QString& name) {
  bo::ocl::Variables vars;
  vars.set("varName", bo::ocl::Element::fromValue(name));
  const auto e = bo::ocl::evaluate(*catalogue::CatalogueSystem(), nullptr, text, &vars);
  return e.kind == bo::ocl::Element::Kind::Object ? e.object : nullptr;
}

TEST(SampleCatalogueFile, OpensSeededWithItsGradesSizesAndValues) {
  testkit::TempHome home;
  ASSERT_FALSE(cattest::placeShippedSample(home).isEmpty());
  model::Install();
  catalogue::Install();
  catalogue::TBoldDataModule dm;
  ASSERT_TRUE(catalogue::SystemOpened());
  bo::PersistenceMapper& mapper = *catalogue::CatalogueMapper();
  bo::ObjectSystem& s = *catalogue::CatalogueSystem();
  // extentObjects returns what is in memory, so these classes are loaded before their objects are
  // counted.
  for (const bo::ClassInfo* c : {&TMaterial::staticClassInfo(), &TPropDef::staticClassInfo(),
                                 &TSortament::staticClassInfo(), &TAdmCategoryGroup::staticClassInfo()})
    mapper.loadExtent(*c);
  EXPECT_EQ(s.extentObjects(TMaterial::staticClassInfo()).size(), 40u);
  EXPECT_EQ(s.extentObjects(TAdmCategoryGroup::staticClassInfo()).size(), 1u);
  // The shipped version record is kept, not made again.
  EXPECT_EQ(s.extentObjects(TVersion::staticClassInfo()).size(), 1u);
  EXPECT_EQ(catalogue::CurrentVersion()->Get_Num(), 12);

  auto* steel =
      static_cast<TMaterial*>(first("Material.allInstances->select(name=varName)->first", "Сталь 45"));
  ASSERT_NE(steel, nullptr);
  EXPECT_EQ(steel->Get_gost_Mat()->Get_Name(), "ГОСТ 1050-2013");
  EXPECT_EQ(steel->Get_ObjectID().size(), 33);
  // Tensile strength 600 MPa, stored in the basic unit.
  double tensile = 0;
  // The two lists run in parallel: links[i] is the link that joins the material to defs[i], and it
  // holds the values.
  const auto& defs = steel->objects(TMaterial::kpropDef);
  const auto& links = steel->objects(TMaterial::kpropDefProperties);
  for (size_t i = 0; i < defs.size(); ++i)
    if (static_cast<TPropDef*>(defs[i])->Get_Code() == "SIGMA_B") {
      const auto& values = static_cast<TProperties*>(links[i])->objects(TProperties::kpropValue);
      ASSERT_EQ(values.size(), 1u);
      tensile = static_cast<TPropValue*>(values[0])->Get_BU_Origin();
    }
  // 600 MPa is 600e6 Pa. If no definition had the code SIGMA_B, the 0 set at the start would fail
  // here.
  EXPECT_DOUBLE_EQ(tensile, 600e6);

  auto* round = static_cast<TSortament*>(
      first("Sortament.allInstances->select(name=varName)->first", "Круг горячекатаный"));
  ASSERT_NE(round, nullptr);
  EXPECT_EQ(round->Get_gost_SORT()->Get_Name(), "ГОСТ 2590-2006");
  EXPECT_EQ(round->Get_shape()->Get_Name(), "Круг");
  EXPECT_EQ(round->Get_typoSizeValue().Count(), 15);
}

TEST(SampleCatalogueFile, AutomationModeReadsTheGroupTreesAtOpen) {
  // Without parameters the trees are left for later; either the switch or a file name alone is
  // enough to have them read at opening.
  const struct {
    QStringList parameters;
    bool loaded;
  } cases[] = {{{}, false}, {{"-Embedding"}, true}, {{"catalogue.src"}, true}};
  model::Install();
  catalogue::Install();
  for (const auto& c : cases) {
    // Home and data module are new in each round, so an extent loaded in one cannot pass for
    // loaded in the next.
    testkit::TempHome home;
    ASSERT_FALSE(cattest::placeShippedSample(home).isEmpty());
    // Has to come before the data module is made, because the parameters are used while it opens.
    catalogue::Install(c.parameters);
    catalogue::TBoldDataModule dm;
    ASSERT_TRUE(catalogue::SystemOpened());
    for (const bo::ClassInfo* g : {&TMaterialGroup::staticClassInfo(), &TShapeGroup::staticClassInfo(),
                                   &TProcessingGroup::staticClassInfo()})
      EXPECT_EQ(catalogue::CatalogueMapper()->isExtentLoaded(*g), c.loaded)
          << c.parameters.join(' ').toStdString();
  }
  // The parameters outlast this test; an empty list keeps them from changing how a later one opens
  // the catalogue.
  catalogue::Install(QStringList());
}

}  // namespace

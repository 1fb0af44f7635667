// The hooks and derivations the catalogue's model and the plug-in's model
// share, run on both models in one process: what one does the other does.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "model/Install.h"
#include "model/MaterialClasses_classes.h"
#include "model/ModelServices.h"
#include "platform/objsys/ObjectSystem.h"
#include "request_plugin/MClasses.h"

namespace {

// The units both sides are given: the entity "E-LEN" shows in millimetres,
// "E-MASS" in kilograms (numbers unchanged), anything else in the basic unit.
double display(const QString& key, double basic) { return key == "E-LEN" ? basic * 1000 : basic; }
QString designation(const QString& key) { return key == "E-LEN" ? "мм" : key == "E-MASS" ? "кг" : ""; }

struct CatalogueModel {
  using SizeDef = ::TDefinedSizeDef;
  using TypoSize = ::TTypoSizeValue;
  using Size = ::TDefinedSizeValue;
  using Entity = ::TMEntityReference;
  static const bo::ModelInfo& info() {
    model::Install();
    return BusinessClasses_model();
  }
  static void giveUnits() {
    model::modelServices() = model::ModelServices();
    model::modelServices().convertValue.add([](const QString& key, int, double& v) { v = display(key, v); });
    model::modelServices().unitDesignationOfKey.add(
        [](const QString& key, QString& text) { text = designation(key); });
  }
  static void takeUnits() { model::modelServices() = model::ModelServices(); }
};

struct PluginModel {
  using SizeDef = brellin::TDefinedSizeDef;
  using TypoSize = brellin::TTypoSizeValue;
  using Size = brellin::TDefinedSizeValue;
  using Entity = brellin::TMEntityReference;
  static const bo::ModelInfo& info() { return brellin::Model(); }
  static void giveUnits() {
    brellin::modelServices() = brellin::ModelServices();
    brellin::modelServices().toDisplay = display;
    brellin::modelServices().unitDesignation = designation;
  }
  static void takeUnits() { brellin::modelServices() = brellin::ModelServices(); }
};

template <class Model>
class SharedHooks : public ::testing::Test {
 protected:
  void SetUp() override {
    sys = std::make_unique<bo::ObjectSystem>(Model::info());
    Model::giveUnits();
  }
  void TearDown() override {
    sys.reset();
    Model::takeUnits();
  }
  std::unique_ptr<bo::ObjectSystem> sys;
};

using BothModels = ::testing::Types<CatalogueModel, PluginModel>;
TYPED_TEST_SUITE(SharedHooks, BothModels);

// A size value's unit key is the measured entity of its definition: its
// texts follow when the definition gets, changes or loses its entity
// reference, with no unit signal written.
TYPED_TEST(SharedHooks, ASizeFollowsItsDefinitionsEntityReference) {
  using M = TypeParam;
  bo::ObjectSystem& sys = *this->sys;
  auto* def = sys.create<typename M::SizeDef>();
  auto* tsv = sys.create<typename M::TypoSize>();
  tsv->Get_definedSizeDef().Add(def);
  auto* size = static_cast<typename M::Size*>(tsv->Get_DefinedSizeValue().GetItem(0));
  size->Set_FormatType(1);
  size->Set_BU_Origin(0.012);
  auto* entity = sys.create<typename M::Entity>();
  entity->Set_ObjectID("E-LEN");
  struct Step {
    const char* what;
    std::function<void()> change;
    QString format, unit;
    double display;
  } steps[] = {
      {"not measured", [] {}, "0,012", "", 0.012},
      {"measured as a length", [&] { def->Set_mEntityReference(entity); }, "12", "мм", 12},
      {"the reference names a mass", [&] { entity->Set_ObjectID("E-MASS"); }, "0,012", "кг", 0.012},
      {"the reference names a length again", [&] { entity->Set_ObjectID("E-LEN"); }, "12", "мм", 12},
      {"not measured any more", [&] { def->Set_mEntityReference(nullptr); }, "0,012", "", 0.012},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    EXPECT_EQ(size->Get_Format(), step.format);
    EXPECT_EQ(size->Get_MUnitDesignation(), step.unit);
    EXPECT_DOUBLE_EQ(size->Get_DU_Origin(), step.display);
  }
}

}  // namespace

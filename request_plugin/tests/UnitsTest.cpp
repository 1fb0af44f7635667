// The plug-in's display values against a real Orvando on a private bus,
// with the unit bindings of the plug-in's own settings.
#include <gtest/gtest.h>

#include "core/BORegistry.h"
#include "core/ConfigKeys.h"
#include "platform/com/testing/PrivateBus.h"
#include "platform/testkit/TempHome.h"
#include "request_plugin/Units.h"
#include "request_plugin/tests/ModelFixture.h"
#include "units_server/testing/OrvandoOnBus.h"

namespace {

using namespace brellin;

// From data/units/units.json.
const QString kLinearSize = "V034A82C31C6C44CC823E2851EB26E413";  // Линейный размер (м basic)
const QString kMillimetre = "V3307750B722646E4A5C22E5AE79DBFFC";

class BrellinUnits : public brellintest::ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    ASSERT_TRUE(bus.ok()) << "dbus-daemon did not start";
    ASSERT_TRUE(unitstest::RegisterOrvando(bus));
    settings.LoadFromFile(home.settingsFolder() + "/configBrellin.xml");
  }
  void TearDown() override {
    FreeUnits();
    ModelFixture::TearDown();
  }
  void bind(const QString& entity, const QString& unit) {
    settings.OpenKey(QString::fromLatin1(core::cfg::PropertiesBind) + "\\" + entity, true);
    settings.WriteString(QString::fromLatin1(core::cfg::BindUnit), unit);
  }
  // A size value of a definition measuring the entity, and a property value
  // of a definition measuring it.
  std::pair<TDefinedSizeValue*, TPropValue*> values() {
    auto* entity = make<TMEntityReference>();
    entity->Set_ObjectID(kLinearSize);
    auto* sizeDef = make<TDefinedSizeDef>();
    sizeDef->Set_mEntityReference(entity);
    auto* size = make<TTypoSizeValue>();
    size->Get_definedSizeDef().Add(sizeDef);
    TDefinedSizeValue* sizeValue = size->Get_DefinedSizeValue().GetItem(0);
    sizeValue->Set_FormatType(3);
    sizeValue->Set_BU_Origin(0.01);
    sizeValue->Set_BU_Min(0.0095);
    sizeValue->Set_BU_Max(0.01025);

    auto* propDef = make<TPropDef>();
    propDef->Set_mEntityReference(entity);
    auto* holder = make<TMaterial>();
    holder->Get_propDef().Add(propDef);
    auto* propValue = make<TPropValue>();
    propValue->Set_properties(holder->Get_propDefProperties().GetItem(0));
    propValue->Set_BU_Origin(0.5);
    return {sizeValue, propValue};
  }

  testkit::TempHome home;
  comtest::PrivateBus bus;
  core::TBORegistry settings;
};

TEST_F(BrellinUnits, ValuesShowInTheBoundUnitAndInTheBasicOneWithoutBinding) {
  InstallUnits(settings, bus.connect("brellin"));
  SetUnitsSystem(sys.get());
  auto [size, property] = values();
  EXPECT_EQ(size->Get_Format(), "0,01<-0,0005 +0,00025>");
  EXPECT_EQ(property->Get_Format(), "0,5");
  EXPECT_EQ(property->Get_MUnitDesignation(), "м");

  FreeUnits();
  bind(kLinearSize, kMillimetre);
  InstallUnits(settings, bus.connect("brellin-bound"));
  SetUnitsSystem(sys.get());
  auto [boundSize, boundProperty] = values();
  EXPECT_EQ(boundSize->Get_Format(), "10<-0,5 +0,25>");
  EXPECT_DOUBLE_EQ(boundSize->Get_DU_Min(), 9.5);
  EXPECT_EQ(boundSize->Get_MUnitDesignation(), "мм");
  EXPECT_EQ(boundSize->Get_MUnitID(), kMillimetre);
  EXPECT_EQ(boundProperty->Get_Format(), "500");
  EXPECT_EQ(boundProperty->Get_MUnitDesignation(), "мм");
}

// The connection the plug-in opens for itself is closed with the units
// (at unload): Qt's bus machinery, which outlives the plug-in, keeps no
// connection of it.
TEST_F(BrellinUnits, OwnBusConnectionIsClosedWhenTheUnitsGo) {
  if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "no session bus";
  InstallUnits(settings);
  SetUnitsSystem(sys.get());
  auto [size, property] = values();
  (void)property->Get_MUnitDesignation();
  EXPECT_TRUE(QDBusConnection(QStringLiteral("brellin-units")).isConnected());
  FreeUnits();
  EXPECT_FALSE(QDBusConnection(QStringLiteral("brellin-units")).isConnected());
}

}  // namespace

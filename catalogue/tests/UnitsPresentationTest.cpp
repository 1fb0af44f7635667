// The units client against a real Orvando with the shipped units database,
// on the test's own session bus.
#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QFile>
#include <QStandardItemModel>
#include <bit>
#include <cmath>
#include <csignal>
#include <functional>
#include <map>

#include "catalogue/LookUps.h"
#include "catalogue/PropertyValues.h"
#include "catalogue/UnitsPresentation.h"
#include "core/BORegistry.h"
#include "core/ConfigKeys.h"
#include "core/ValueTexts.h"
#include "model/testing/CatalogueDb.h"
#include "platform/com/Names.h"
#include "platform/com/testing/PrivateBus.h"
#include "platform/testkit/TempHome.h"
#include "platform/testkit/TestDatabases.h"
#include "units_server/testing/OrvandoOnBus.h"

using catalogue::PropValuePresentation;

namespace {

// From data/units/units.json.
const QString kMeltingPoint = "V0E2316A9E5A44DCA8CCBC7A55DA12DAE";  // Температура плавления (°C basic)
const QString kFahrenheit = "V28C92E81655A48AEBEA39422E4326CE9";
const QString kKelvin = "V3125926AA78845A0A27DD7EA9E1EDE0F";
const QString kLinearSize = "V034A82C31C6C44CC823E2851EB26E413";  // Линейный размер (м basic)
const QString kThickness = "VD365431448F449839ED0BB225A7754C5";   // under Линейный размер
const QString kMillimetre = "V3307750B722646E4A5C22E5AE79DBFFC";

class UnitsClient : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bus.ok()) << "dbus-daemon did not start";
    client = bus.connect("client");
    sample::catalogueModel();
    model::modelServices() = model::ModelServices();
    catalogue::InstallUnitsServices(model::modelServices());
  }
  void TearDown() override {
    catalogue::FreePropValuePresentation();
    core::FreeConfigRegistry();
  }
  // Registers Orvando on the bus (started on first use) with the shipped database.
  void installOrvando() { ASSERT_TRUE(unitstest::RegisterOrvando(bus)); }
  catalogue::TClientPropValuePresentation& units() { return *catalogue::CreatePropValuePresentation(client); }
  QString configText() {
    QFile f(home.settingsFolder() + "/config.xml");
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }

  testkit::TempHome home;
  comtest::PrivateBus bus;
  QDBusConnection client{QString()};
};

// The rule is core's (core/tests/UnitConversionTest.cpp); the client shows a
// refused conversion as no number, never as the value in another unit.
TEST(UnitInfo, ARefusedConversionGivesNoNumber) {
  catalogue::TMeasurementUnitInfo info;
  EXPECT_TRUE(info.ByFactor());
  EXPECT_DOUBLE_EQ(info.Convert(1, 7.5), 7.5) << "no unit data: 1:1";
  info.SetConversion(0, "", "");
  EXPECT_EQ(info.Convert(1, 5), 0);
  EXPECT_TRUE(std::isnan(info.Convert(0, 5))) << "a zero factor divides nothing";
  info.SetConversion(1, "PARAM*1.8+32", "(PARAM-32)/1.8");
  EXPECT_FALSE(info.ByFactor());
  EXPECT_DOUBLE_EQ(info.Convert(1, 100), 212);
  EXPECT_DOUBLE_EQ(info.Convert(0, 212), 100);
  EXPECT_TRUE(std::isnan(info.Convert(1, 1e308)));
  EXPECT_EQ(core::ValueWriter().FormatValue(info.Convert(1, 1e308)), "NAN");
}

TEST_F(UnitsClient, ConvertsByFormulaAndByFactorInTheBoundUnit) {
  installOrvando();
  auto& u = units();
  ASSERT_NE(u.Server(), nullptr);
  EXPECT_DOUBLE_EQ(u.ConvertValue(kMeltingPoint, 1, 100), 100) << "no binding: the basic unit";
  EXPECT_EQ(u.GetDesignation(kMeltingPoint), "°C");

  catalogue::BindEntityUnit(kMeltingPoint, kFahrenheit);
  EXPECT_DOUBLE_EQ(u.ConvertValue(kMeltingPoint, 1, 100), 212);
  EXPECT_DOUBLE_EQ(u.ConvertValue(kMeltingPoint, 0, 212), 100);
  EXPECT_EQ(u.GetDesignation(kMeltingPoint), "°F");
  EXPECT_EQ(u.GetUnitID(kMeltingPoint), kFahrenheit);
  EXPECT_TRUE(configText().contains("градус Фаренгейта"));
  EXPECT_EQ(catalogue::ReadUnitBinding(core::GetConfigRegistry(), kMeltingPoint), kFahrenheit);

  catalogue::BindEntityUnit(kLinearSize, kMillimetre);
  EXPECT_DOUBLE_EQ(u.ConvertValue(kLinearSize, 1, 0.5), 500);
  EXPECT_DOUBLE_EQ(u.ConvertValue(kLinearSize, 0, 500), 0.5);
  // Refused (an overflow), by factor and by formula, also on the path that
  // reuses the last key's data.
  for (const QString& key : {kLinearSize, kMeltingPoint})
    for (int run = 0; run < 2; ++run)
      EXPECT_TRUE(std::isnan(u.ConvertValue(key, 1, 1e308))) << key.toStdString() << " " << run;
  EXPECT_EQ(u.GetDesignation(kLinearSize), "мм");
  EXPECT_EQ(u.GetDesignation(kThickness), "м") << "a sub-entity has a binding of its own";

  EXPECT_NEAR(u.ConvertUnitToUnit(kFahrenheit, kKelvin, 212), 373.15, 1e-9);
  EXPECT_DOUBLE_EQ(u.ConvertByUnitID(1, kMillimetre, 2), 2000);
  EXPECT_DOUBLE_EQ(u.ConvertByUnitID(1, "Vunknown", 2), 2);
  EXPECT_TRUE(std::isnan(u.ConvertByUnitID(1, kMillimetre, 1e308)));
  EXPECT_EQ(u.UnitDesignation(kKelvin), "К");  // Cyrillic, as the classifier writes it
  EXPECT_EQ(u.UnitDesignation("Vunknown"), "");
  // An unknown bound unit: the basic unit of the entity's nature.
  catalogue::BindEntityUnit(kMeltingPoint, "Vunknown");
  EXPECT_DOUBLE_EQ(u.ConvertValue(kMeltingPoint, 1, 100), 100);
  EXPECT_EQ(u.GetDesignation(kMeltingPoint), "°C");
}

// Callers hold their own copies of a key (a definition's identifier read
// anew); any number of keys may come in turn, more than the client keeps at
// hand, and a rebinding is seen through every copy.
TEST_F(UnitsClient, KeysAreKnownByValueWhateverStringHoldsThem) {
  installOrvando();
  auto& u = units();
  catalogue::BindEntityUnit(kMeltingPoint, kFahrenheit);
  catalogue::BindEntityUnit(kLinearSize, kMillimetre);
  const auto copy = [](const QString& key) { return QString::fromUtf8(key.toUtf8()); };
  struct Case {
    QString key;
    double basic, bound;
  };
  const std::vector<Case> cases = {{kMeltingPoint, 100, 212}, {kLinearSize, 0.5, 500}, {kThickness, 2, 2},
                                   {kKelvin, 3, 3},           {kMillimetre, 4, 4},     {"Vnone", 5, 5}};
  for (int round = 0; round < 3; ++round)
    for (const Case& c : cases) {
      const QString key = copy(c.key);
      ASSERT_NE(key.constData(), c.key.constData());
      EXPECT_DOUBLE_EQ(u.ConvertValue(key, 1, c.basic), c.bound) << c.key.toStdString() << " " << round;
      EXPECT_DOUBLE_EQ(u.ConvertValue(c.key, 0, c.bound), c.basic) << c.key.toStdString() << " " << round;
    }
  const QString held = copy(kLinearSize);
  EXPECT_DOUBLE_EQ(u.ConvertValue(held, 1, 0.5), 500);
  catalogue::BindEntityUnit(kLinearSize, "");
  EXPECT_DOUBLE_EQ(u.ConvertValue(held, 1, 0.5), 0.5) << "unbound: the basic unit again";
  EXPECT_DOUBLE_EQ(u.ConvertValue(copy(kLinearSize), 1, 0.5), 0.5);
  EXPECT_EQ(u.GetDesignation(copy(kMeltingPoint)), "°F");
}

// Whatever path a key takes (the newest entry or the one its slot indexes,
// found by address or by value, taking a shared slot, dropped for a newer key
// and loaded again), its conversions are the rule's on the unit's data, bit
// for bit: signed zeros, subnormals, overflows, infinities and NaN included.
TEST_F(UnitsClient, CachedConversionsAreTheRuleBitForBit) {
  installOrvando();
  auto& u = units();
  catalogue::BindEntityUnit(kMeltingPoint, kFahrenheit);  // v·1.8 + 32, (v - 32) / 1.8
  catalogue::BindEntityUnit(kLinearSize, kMillimetre);    // ×1000, ÷1000
  catalogue::BindEntityUnit(kThickness, kMillimetre);
  const auto copy = [](const QString& key) { return QString::fromUtf8(key.toUtf8()); };
  // Kelvin's identifier as a key names no entity: 1:1, as does "Vnone".
  const QString keys[] = {kMeltingPoint, kLinearSize, kThickness, kKelvin, "Vnone"};
  const double values[] = {0,         -0.0,    1,        -1,      100,      212,      0.1,       1e-310,
                           -4.9e-324, 1.7e305, -1.7e305, 1.7e308, -1.7e308, INFINITY, -INFINITY, NAN};
  std::map<QString, std::function<double(int, double)>> rule;
  for (const QString& key : keys) {
    const catalogue::TMeasurementUnitInfo* info = u.GetUnitInfo(key);
    ASSERT_NE(info, nullptr) << key.toStdString();
    const catalogue::TMeasurementUnitInfo data = *info;
    rule[key] = [data](int direction, double v) {
      return core::ConvertByUnitData(direction, data.FromBasicFormula, data.ToBasicFormula,
                                     data.FromBasicFactor, v)
          .orNaN();
    };
  }
  ASSERT_EQ(rule[kLinearSize](1, 0.5), 500);
  ASSERT_EQ(rule[kMeltingPoint](1, 100), 212);

  const QString held[] = {copy(keys[0]), copy(keys[1]), copy(keys[2]), copy(keys[3]), copy(keys[4])};
  struct Pattern {
    const char* name;
    std::vector<int> turn;  // indices into keys, in turn
    bool freshCopies;       // a string of its own for every call
  };
  const Pattern patterns[] = {
      {"one key", {0}, false},
      {"one key, a new string each call", {1}, true},
      {"two keys in turn", {0, 1}, false},
      {"two keys in turn, new strings", {0, 1}, true},
      {"three keys in turn", {0, 1, 2}, false},
      {"five keys in turn", {0, 1, 2, 3, 4}, false},
      {"a run, then another key", {1, 1, 1, 0, 0, 0, 4, 1}, false},
  };
  for (const Pattern& p : patterns)
    for (int round = 0; round < 3; ++round)
      for (double v : values)
        for (int direction : {1, 0, 1, 2})  // 2: any direction other than 1 is into the basic unit
          for (int k : p.turn) {
            const QString key = p.freshCopies ? copy(keys[k]) : held[k];
            const double want = rule[keys[k]](direction, v);
            const double got = u.ConvertValue(key, direction, v);
            ASSERT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(want))
                << p.name << ": " << keys[k].toStdString() << " direction " << direction << " at " << v
                << " = " << got << ", want " << want;
          }
}

// A grid of many definitions reads their values row by row: every key is
// kept, found by its address wherever it sits, and every change that
// drops cached data (a rebinding, a touched definition, another catalogue,
// another copy of the server) reaches keys far from the front too.
TEST_F(UnitsClient, AGridOfManyKeysFollowsEveryChange) {
  installOrvando();
  auto sys = std::make_unique<bo::ObjectSystem>(sample::catalogueModel());
  auto& u = units();
  u.SetSystem(sys.get());
  // Entity, a factor unit bound to it and its factor, from data/units/units.json.
  struct Binding {
    QString entity, unit;
    double factor;
  };
  const std::vector<Binding> bindings = {
      {kLinearSize, kMillimetre, 1000},
      {"V924E1B1553B24879BC7F0180DBFE7F6F", "V7F3C5112A0F24A4DBA298D3028CDBB8D", 1e6},
      {"VA381F98FFD6D4CC1B74A530D3C44CEED", "V2A67356489934BB28B8E10C722913BE4", 1000},
      {"V9BF33ED669114CF9BAFC986A3FD7A872", "VB56CC6AB381A445B9931F32735F6C3C5", 1.0 / 60},
      {"VA4DBE0EC0A0C48B4BD896E1457D8B3C7", "V9498990DF19645929B8F391C0944394E", 0.001},
      {"V7D2042040F9048DC8A5AC5C93C2C7DE3", "V48FF16C4D79C476D90E6D4371ECE0DC4", 0.001},
      {"V2D58BBDCCA654E3397B9CED02D715E1A", "V7538AF49010D4558A428532BEEC3EECF", 0.001},
      {"VAA57C9617DD24D6CAD731FFCE06FB7F2", "V8533926C42D249E9BF805071FBA2EC80", 3.6},
  };
  const auto copy = [](const QString& key) { return QString::fromUtf8(key.toUtf8()); };
  // Keys in turn: a definition of each entity, then each entity itself.
  std::vector<QString> keys;
  std::vector<double> factor;
  std::vector<TPropDef*> defs;
  for (const Binding& b : bindings) {
    auto* entity = sys->create<TMEntityReference>();
    entity->Set_ObjectID(b.entity);
    auto* def = sys->create<TPropDef>();
    def->Set_mEntityReference(entity);
    defs.push_back(def);
    keys.push_back(copy(def->Get_ObjectID()));
    factor.push_back(b.factor);
  }
  for (const Binding& b : bindings) {
    catalogue::BindEntityUnit(b.entity, b.unit);
    keys.push_back(copy(b.entity));
    factor.push_back(b.factor);
  }
  const auto expectGrid = [&](const char* stage, std::size_t count) {
    for (int round = 0; round < 3; ++round)
      for (std::size_t k = 0; k < count; ++k) {
        EXPECT_DOUBLE_EQ(u.ConvertValue(keys[k], 1, 2), 2 * factor[k]) << stage << ", key " << k;
        EXPECT_DOUBLE_EQ(u.ConvertValue(keys[k], 0, 2 * factor[k]), 2) << stage << ", key " << k;
      }
  };
  expectGrid("eight definitions", 8);
  expectGrid("eight definitions and their entities", keys.size());
  keys.push_back(copy(kMeltingPoint));
  factor.push_back(1);  // unbound: the basic unit
  expectGrid("more keys than are kept", keys.size());
  keys.pop_back();
  factor.pop_back();
  // From here the sixteen are all kept (the last round found each at hand),
  // so a change must reach entries far from the front.
  expectGrid("sixteen keys", keys.size());

  // A rebinding reaches the entity's definition and the entity itself.
  catalogue::BindEntityUnit(bindings[3].entity, "");
  factor[3] = factor[8 + 3] = 1;
  expectGrid("after a rebinding", keys.size());

  // A touched definition follows its new entity.
  auto* moved = sys->create<TMEntityReference>();
  moved->Set_ObjectID(kLinearSize);
  defs[5]->Set_mEntityReference(moved);
  defs[5]->Set_xUnit("XX");
  factor[5] = 1000;
  expectGrid("after a definition moved", keys.size());

  // Another copy of the server: everything is asked again, the same answers.
  u.ServerChanged();
  expectGrid("after a new server", keys.size());

  // Without the catalogue a definition's identifier names no entity.
  u.SetSystem(nullptr);
  for (std::size_t k = 0; k < 8; ++k) factor[k] = 1;
  expectGrid("without the catalogue", keys.size());
}

TEST_F(UnitsClient, ValuesShowInTheBoundUnitAndFollowARebinding) {
  installOrvando();
  auto sys = std::make_unique<bo::ObjectSystem>(sample::catalogueModel());
  units().SetSystem(sys.get());
  auto* entity = sys->create<TMEntityReference>();
  entity->Set_ObjectID(kMeltingPoint);
  auto* def = sys->create<TPropDef>();
  def->Set_mEntityReference(entity);
  auto* plainDef = sys->create<TPropDef>();
  // One material per value: a material holds one value of a definition.
  const auto valueOf = [&](TPropDef* d, catalogue::TPropValueRec rec) {
    return catalogue::SetPropertyValue(sys->create<TMaterial>(), d, {}, rec);
  };
  TPropValue* single = valueOf(def, {1, 100, 0, 0, 0, 0, nullptr, {}, 1});
  TPropValue* range = valueOf(def, {2, 0, 0, 100, 0, 0, nullptr, {}, 1});
  TPropValue* unconverted = valueOf(plainDef, {1, 100, 0, 0, 0, 0, nullptr, {}, 1});
  TPropValue* yes = sys->create<TPropValue>();
  yes->Set_properties(single->Get_properties());
  yes->Set_FormatType(6);
  yes->Set_BU_Origin(0.0001);

  EXPECT_EQ(single->Get_Format(), "100");
  EXPECT_EQ(single->Get_MUnitDesignation(), "°C");
  EXPECT_EQ(range->Get_Format(), "0 .. 100");
  catalogue::BindEntityUnit(kMeltingPoint, kFahrenheit);
  EXPECT_EQ(single->Get_Format(), "212") << "the text shown before is computed again";
  EXPECT_DOUBLE_EQ(single->Get_DU_Origin(), 212);
  EXPECT_EQ(single->Get_MUnitDesignation(), "°F");
  EXPECT_EQ(single->Get_MUnitID(), kFahrenheit);
  EXPECT_EQ(range->Get_Format(), "32 .. 212");
  EXPECT_EQ(yes->Get_Format(), "Да") << "yes/no reads the basic-unit number";
  catalogue::BindEntityUnit(kMeltingPoint, kKelvin);
  EXPECT_EQ(single->Get_Format(), "373,15");
  EXPECT_EQ(unconverted->Get_Format(), "100");
  EXPECT_EQ(unconverted->Get_MUnitDesignation(), "");
  EXPECT_DOUBLE_EQ(single->Get_BU_Origin(), 100) << "no stored value changes";

  // Values typed in kelvin are stored in °C; a tolerance keeps its size.
  TPropValue* tolerance = valueOf(def, {3, 300, 0, 0, 0.2, -0.2, nullptr, {}, 0});
  EXPECT_NEAR(tolerance->Get_BU_Origin(), 26.85, 1e-9);
  EXPECT_NEAR(tolerance->Get_BU_Min(), 26.65, 1e-9);
  EXPECT_NEAR(tolerance->Get_BU_Max(), 27.05, 1e-9);
  EXPECT_EQ(tolerance->Get_Format(), "300<-0,2 +0,2>");

  // A size value follows its definition's entity.
  auto* sizeDef = sys->create<TDefinedSizeDef>();
  auto* sizeEntity = sys->create<TMEntityReference>();
  sizeEntity->Set_ObjectID(kLinearSize);
  sizeDef->Set_mEntityReference(sizeEntity);
  auto* tsv = sys->create<TTypoSizeValue>();
  tsv->Get_definedSizeDef().Add(sizeDef);
  auto* size = static_cast<TDefinedSizeValue*>(tsv->Get_DefinedSizeValue().GetItem(0));
  size->Set_FormatType(1);
  size->Set_BU_Origin(0.012);
  EXPECT_EQ(size->Get_Format(), "0,012");
  catalogue::BindEntityUnit(kLinearSize, kMillimetre);
  EXPECT_EQ(size->Get_Format(), "12");
  EXPECT_EQ(size->Get_MUnitDesignation(), "мм");
}

TEST_F(UnitsClient, WithoutOrvandoValuesPassUnconvertedUntilItIsStarted) {
  auto& u = units();
  EXPECT_EQ(u.Server(), nullptr);
  catalogue::BindEntityUnit(kMeltingPoint, kFahrenheit);
  EXPECT_DOUBLE_EQ(u.ConvertValue(kMeltingPoint, 1, 100), 100);
  EXPECT_DOUBLE_EQ(u.ConvertValue(kMeltingPoint, 0, 100), 100);
  EXPECT_EQ(u.GetDesignation(kMeltingPoint), "");
  EXPECT_DOUBLE_EQ(u.ConvertUnitToUnit(kFahrenheit, kKelvin, 5), 5);
  EXPECT_DOUBLE_EQ(u.ConvertByUnitID(1, kMillimetre, 5), 5);
  EXPECT_EQ(u.UnitDesignation(kKelvin), "");

  installOrvando();
  EXPECT_DOUBLE_EQ(u.ConvertValue(kMeltingPoint, 1, 100), 212) << "the failed load was not kept";
  EXPECT_NE(u.Server(), nullptr);
  EXPECT_EQ(u.GetDesignation(kMeltingPoint), "°F");
}

TEST_F(UnitsClient, AServerKilledMidRunCostsNoException) {
  installOrvando();
  auto& u = units();
  catalogue::BindEntityUnit(kMeltingPoint, kFahrenheit);
  ASSERT_DOUBLE_EQ(u.ConvertValue(kMeltingPoint, 1, 100), 212);
  const QString name = com::busName("Orvando");
  const uint pid = client.interface()->servicePid(name).value();
  ASSERT_GT(pid, 0u);
  ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
  ASSERT_TRUE(bus.waitForOwner(client, name, false));
  EXPECT_DOUBLE_EQ(u.ConvertValue(kMeltingPoint, 1, 100), 212) << "cached";
  // A new entity asks the bus, which starts the server again.
  catalogue::BindEntityUnit(kLinearSize, kMillimetre);
  EXPECT_DOUBLE_EQ(u.ConvertValue(kLinearSize, 1, 0.5), 500);
}

TEST_F(UnitsClient, EntityTreeHoldsNaturesAndTheirEntitiesToAnyDepth) {
  installOrvando();
  auto& u = units();
  ASSERT_NE(u.Server(), nullptr);
  QStandardItemModel tree;
  tree.appendRow(new QStandardItem("old"));
  QStandardItem* selected = catalogue::FillEntityTree(*u.Server(), tree, kThickness);
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(selected->text(), "Толщина");
  EXPECT_EQ(selected->data(catalogue::ItemKindRole).toInt(), 1);
  EXPECT_EQ(selected->parent()->text(), "Линейный размер");
  EXPECT_EQ(selected->parent()->parent()->text(), "Длина");
  EXPECT_EQ(selected->parent()->parent()->data(catalogue::ItemKindRole).toInt(), 0);
  EXPECT_EQ(tree.rowCount(), u.Server()->MNatureCol().Count()) << "the old rows are gone";
  EXPECT_EQ(catalogue::SelectItemNode(tree, kMeltingPoint)->text(), "Температура плавления");
  EXPECT_EQ(catalogue::FillEntityTree(*u.Server(), tree, "Vnone"), nullptr);
}

TEST_F(UnitsClient, DefinitionsAreFoundInTheDatabaseAndFollowTheirEntity) {
  installOrvando();
  testkit::TempCatalogue file;
  cattest::CatalogueDb c;
  // The catalogue starts with the model's entries cleared: the units client
  // answers them again, as in the program.
  catalogue::InstallUnitsServices(model::modelServices());
  c.create(file.db());
  const auto entity = [&](const QString& id) {
    auto* ref = c.sys->create<TMEntityReference>();
    ref->Set_ObjectID(id);
    return ref;
  };
  auto* def = c.make<TPropDef>("Температура плавления");
  def->Set_mEntityReference(entity(kMeltingPoint));
  auto* sizeDef = c.make<TDefinedSizeDef>("Диаметр");
  sizeDef->Set_sortament(c.make<TSortament>("Круг"));
  sizeDef->Set_mEntityReference(entity(kLinearSize));
  const QString defId = def->Get_ObjectID(), sizeDefId = sizeDef->Get_ObjectID();
  c.commit();
  c.reopen();
  ASSERT_TRUE(c.sys->extentObjects(TPropDef::staticClassInfo()).empty()) << "nothing loaded yet";

  auto& u = units();
  u.SetSystem(c.sys.get());
  catalogue::BindEntityUnit(kMeltingPoint, kFahrenheit);
  catalogue::BindEntityUnit(kLinearSize, kMillimetre);
  EXPECT_DOUBLE_EQ(u.ConvertValue(defId, 1, 100), 212);
  EXPECT_DOUBLE_EQ(u.ConvertValue(sizeDefId, 1, 0.5), 500);
  EXPECT_EQ(u.GetDesignation(sizeDefId), "мм");

  // Another entity counts once the definition is touched.
  auto* stored = static_cast<TPropDef*>(catalogue::FindObjectByID(*c.sys, "PropDef", defId, true));
  ASSERT_NE(stored, nullptr);
  stored->Set_mEntityReference(entity(kLinearSize));
  EXPECT_DOUBLE_EQ(u.ConvertValue(defId, 1, 100), 212) << "not a dependency until the signal";
  stored->Set_xUnit("XX");
  EXPECT_DOUBLE_EQ(u.ConvertValue(defId, 1, 0.5), 500);
  EXPECT_EQ(u.GetDesignation(defId), "мм");
  u.SetSystem(nullptr);
}

}  // namespace

// Conditions with units of measure, against a real Orvando with the shipped
// units database on the test's own bus.
#include <gtest/gtest.h>

#include "catalogue/SearchCondition.h"
#include "catalogue/SearchStream.h"
#include "catalogue/UnitsPresentation.h"
#include "catalogue/testing/SearchCatalogue.h"
#include "core/BORegistry.h"
#include "platform/com/testing/PrivateBus.h"
#include "units_server/testing/OrvandoOnBus.h"

using namespace catalogue;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }

// From data/units/units.json.
const QString kMegapascal = "V86959C70AAA54182A91C95B8796F984F";
const QString kMetre = "V689DA594A71A4B2FBF96E4FDC38E780F";
const QString kMillimetre = "V3307750B722646E4A5C22E5AE79DBFFC";

class SearchUnits : public SearchCatalogueTest {
 protected:
  // The order matters: the server is registered on the bus before the client connects, and the
  // presentation exists before the catalogue is set up. A failed ASSERT here skips the test body,
  // but GoogleTest still runs TearDown.
  void SetUp() override {
    ASSERT_TRUE(bus.ok()) << "dbus-daemon did not start";
    ASSERT_TRUE(unitstest::RegisterOrvando(bus));
    client = bus.connect("client");
    CreatePropValuePresentation(client);  // the data module keeps it
    SearchCatalogueTest::SetUp();
  }
  // Undoes SetUp in reverse, so the catalogue goes while the presentation still exists.
  void TearDown() override {
    SearchCatalogueTest::TearDown();
    FreePropValuePresentation();
    core::FreeConfigRegistry();
  }
  orvando::IMUnit unit(const QString& id) {
    // Without a server the result is a null unit, which a test has to check before relying on it.
    const orvando::IOrvando* server = PropValuePresentation()->Server();
    return server ? server->MUnit(id) : orvando::IMUnit();
  }

  comtest::PrivateBus bus;
  // QDBusConnection has no default constructor, so it starts with a placeholder that SetUp
  // replaces. Declared after the bus, it is destroyed before it.
  QDBusConnection client{QString()};
};

TEST_F(SearchUnits, NumberInAnotherUnitIsConvertedToTheBasicOne) {
  const orvando::IMUnit mpa = unit(kMegapascal);
  ASSERT_FALSE(mpa.isNull());
  TSearchConditionList search;
  search.ResultKind = srMaterials;
  search.SearchedKind = skMaterials;
  TSearchCondition* c = search.AddCondition(ckProperty);
  c->PropDef = propDef("SIGMA_B");
  c->Operator = 0;
  c->Number = 400;
  c->WholeRange = false;
  c->SetUnit(mpa);
  // 400 MPa is 400000000 in the basic unit, widened by a relative 1e-12, here 0.0004, on both
  // sides. With WholeRange off, a stored range matches if it overlaps that interval: its minimum
  // is not above the upper bound and its maximum not below the lower one.
  EXPECT_EQ(c->GetExpression(), "inhProp->select(propDef.objectID='" + c->PropDef->Get_ObjectID() +
                                    "').propValue->exists((propType=0)and(bu_min<=400000000.0004)and(bu_max>="
                                    "399999999.9996))");
  // The text shows the number and unit as entered, not the converted value.
  EXPECT_EQ(c->GetDisplayText(),
            u("Временное сопротивление (предел прочности) = 400 МПа (частичное вхождение)"));
  EXPECT_EQ(names(RunSearch(system(), search)), std::set<QString>({u("Ст3сп"), u("Ст3пс"), u("ВЧ40")}));

  // The unit goes into the file as its identifier and comes back.
  TSearchStream s;
  search.SaveToStream(s);
  TSearchStream r = TSearchStream::FromBytes(s.Bytes());
  TSearchConditionList back;
  back.LoadFromStream(r, system());
  ASSERT_EQ(back.Count(), 1);
  EXPECT_EQ(back.GetItem(0)->Unit.ID(), kMegapascal);
  // Equal expressions show that the number came back unconverted beside its unit; a number saved
  // as 400000000 would be converted a second time.
  EXPECT_EQ(back.GetItem(0)->GetExpression(), c->GetExpression());
}

TEST_F(SearchUnits, ExternalNumberConvertsIntoTheDefinitionsOwnUnitOrIsRefused) {
  TExternalPropDef* def = addExternalLeaves();
  def->Set_MUnitOriginal(kMillimetre);
  TSearchConditionList search;
  search.ResultKind = srClassification;
  search.SearchedKind = skClassification;
  TSearchCondition* c = search.AddCondition(ckProperty);
  c->ExternalPropDef = def;
  c->Operator = 5;
  c->Number = 0.012;
  c->SetUnit(unit(kMetre));
  // 0.012 m becomes 12 mm, and "at least" lowers the bound by the same relative 1e-12: 12 -
  // 0.000000000012 = 11.999999999988. The apostrophe in the key K'1 is doubled inside the quoted
  // literal.
  EXPECT_EQ(c->GetExpression(),
            "externalProp->select(externalPropDef.extKey='K''1')->exists((propType=0)and(numberOriginal>="
            "11.999999999988))");
  EXPECT_EQ(names(RunSearch(system(), search)), std::set<QString>({u("Л-2"), u("Л-3")}));
  // In the definition's own unit nothing is converted.
  c->Number = 12;
  c->SetUnit(unit(kMillimetre));
  // The tolerance applies without a conversion too, so both ways of entering 12 mm give the same
  // expression.
  EXPECT_EQ(c->GetExpression(),
            "externalProp->select(externalPropDef.extKey='K''1')->exists((propType=0)and(numberOriginal>="
            "11.999999999988))");
  // A unit the server does not know cannot be converted to: refused, never
  // compared unconverted.
  def->Set_MUnitOriginal("V00000000000000000000000000000000");
  // The condition itself was not touched: the expression is built from the definition's unit at
  // the time of the call.
  EXPECT_EQ(c->GetExpression(), QString());
  int refused = -1;
  // One refused condition empties the whole joined expression, and its index goes to the second
  // argument. Starting from -1 shows that the 0 was really written.
  EXPECT_EQ(search.JoinedExpression("and(%1)", &refused), QString());
  EXPECT_EQ(refused, 0);
}

}  // namespace

// Property values set through the value record, read back from the database.
#include <gtest/gtest.h>

#include <limits>

#include "catalogue/LookUps.h"
#include "catalogue/PropertyValues.h"
#include "model/testing/CatalogueDb.h"
#include "platform/testkit/TestDatabases.h"

using catalogue::TPropValueRec;

namespace {

// Sets property values on materials and sortament instances and checks what is kept: numbers in
// basic units, contexts, enumeration items, copies and pasted values. A value does not hang on its
// owner directly but on a link object between the owner and a property definition. One link can
// carry several values, told apart by their context, and setting a value for the same owner,
// definition and context changes the one already there. The fixture makes a new database for each
// test, so codes such as "N" can be used again.
class PropertyValues : public ::testing::Test {
 protected:
  void SetUp() override { c.create(file.db()); }
  // Makes a new definition on every call and does not look for one with the same code. A test that
  // needs the same definition twice has to keep the pointer, as the first test does with enumDef.
  TPropDef* definition(const QString& code) {
    auto* d = c.make<TPropDef>("Свойство " + code);
    d->Set_Code(code);
    return d;
  }
  testkit::TempCatalogue file;
  cattest::CatalogueDb c;
};

TEST_F(PropertyValues, EveryKindIsStoredInBasicUnitsAndReadsBackAfterAReopen) {
  auto* material = c.make<TMaterial>("Сталь 20");
  auto* context = c.make<TContext>("При 20 °C");
  auto* enumDef = definition("E");
  auto* item = c.make<TPropDefEnumItem>();
  item->Set_ItemValue("Горячекатаный");
  enumDef->Get_items().Add(item);
  // How the records turn into stored numbers: "N" is 2.5 times a factor of 1000, so 2500, and both
  // limits take the same number. "R" runs from 1.5 to 3 and its nominal takes the lower limit. "T"
  // is 10 with deviations +0.2 and -0.1, which gives the limits 10.2 and 9.9. "B" keeps its 1 in
  // the nominal only, and the limits stay 0.
  struct Case {
    const char* code;
    TPropValueRec rec;
    bool inContext;
    int formatType;
    double origin, min, max;
    QString text, enumText;
  } cases[] = {
      {"N", {1, 2.5, 0, 0, 0, 0, nullptr, {}, 1000}, false, 1, 2500, 2500, 2500, {}, {}},
      {"R", {2, 0, 1.5, 3, 0, 0, nullptr, {}, 1}, true, 2, 1.5, 1.5, 3, {}, {}},
      {"T", {3, 10, 0, 0, 0.2, -0.1, nullptr, {}, 1}, false, 3, 10, 9.9, 10.2, {}, {}},
      {"X", {4, 0, 0, 0, 0, 0, nullptr, "O'Brien 100%_", 0}, false, 4, 0, 0, 0, "O'Brien 100%_", {}},
      {"E", {5, 0, 0, 0, 0, 0, item, {}, 0}, false, 5, 0, 0, 0, {}, "Горячекатаный"},
      {"B", {6, 1, 0, 0, 0, 0, nullptr, {}, 0}, false, 6, 1, 0, 0, {}, {}},
  };
  for (Case& k : cases) {
    // The enumeration row must use the definition that owns the item made above; a new one would
    // have no items.
    TPropDef* def = k.code == QString("E") ? enumDef : definition(k.code);
    catalogue::SetPropertyValue(material, def, k.inContext ? context->Get_ObjectID() : QString(), k.rec);
  }
  const QString materialId = material->Get_ObjectID(), contextId = context->Get_ObjectID();
  c.commit();
  c.reopen();

  auto* stored = static_cast<TMaterial*>(catalogue::FindObjectByID(*c.sys, "Material", materialId, true));
  ASSERT_NE(stored, nullptr);
  // The search by code below goes through the definitions in memory only, and after the reopen
  // they have to be read first.
  c.mapper->loadExtent(TPropDef::staticClassInfo());
  for (const Case& k : cases) {
    SCOPED_TRACE(k.code);
    TPropDef* def = nullptr;
    for (bo::BusinessObject* d : c.sys->extentObjects(TPropDef::staticClassInfo()))
      if (static_cast<TPropDef*>(d)->Get_Code() == k.code) def = static_cast<TPropDef*>(d);
    ASSERT_NE(def, nullptr);
    TPropValue* v = catalogue::FindContextPropValue(stored, def, k.inContext ? contextId : QString());
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Get_FormatType(), k.formatType);
    EXPECT_DOUBLE_EQ(v->Get_BU_Origin(), k.origin);
    EXPECT_DOUBLE_EQ(v->Get_BU_Min(), k.min);
    EXPECT_DOUBLE_EQ(v->Get_BU_Max(), k.max);
    EXPECT_EQ(v->Get_TextValue(), k.text);
    // Only the enumeration row has an item. For the others null is read as an empty text, to match
    // the empty enumText of the row.
    EXPECT_EQ(v->Get_enumItem() ? v->Get_enumItem()->Get_ItemValue() : QString(), k.enumText);
    EXPECT_EQ(v->Get_context() != nullptr, k.inContext);
  }
}

TEST_F(PropertyValues, ContextsKeepSeparateValuesOnOneLink) {
  auto* material = c.make<TMaterial>("Сталь 20");
  auto* context = c.make<TContext>("При 20 °C");
  auto* def = definition("P");
  TPropValue* plain = catalogue::SetPropertyValue(material, def, {}, {1, 5, 0, 0, 0, 0, nullptr, {}, 1});
  TPropValue* inContext =
      catalogue::SetPropertyValue(material, def, context->Get_ObjectID(), {1, 7, 0, 0, 0, 0, nullptr, {}, 1});
  EXPECT_NE(plain, inContext);
  // Two values, but one link: the context belongs to the value and not to the link.
  EXPECT_EQ(plain->Get_properties(), inContext->Get_properties());
  // The second context must not have joined the definition to the material again.
  EXPECT_EQ(material->Get_propDef().Count(), 1);
  // Setting again changes the same value.
  EXPECT_EQ(catalogue::SetPropertyValue(material, def, {}, {1, 6, 0, 0, 0, 0, nullptr, {}, 1}), plain);
  EXPECT_DOUBLE_EQ(plain->Get_BU_Origin(), 6);

  // An empty context identifier is "no context"; an unknown one finds nothing.
  EXPECT_EQ(catalogue::FindContextPropValue(material, def, {}), plain);
  EXPECT_EQ(catalogue::FindContextPropValue(material, def, context->Get_ObjectID()), inContext);
  // The quotes are plain characters of an identifier that no context has. The text must not act as
  // a condition, which would be true for any value.
  EXPECT_EQ(catalogue::FindContextPropValue(material, def, "' or true or '"), nullptr);
  // Starts as true, so the false expected below shows that the call has set it.
  bool foreign = true;
  std::vector<bo::BusinessObject*> links(material->Get_propDefProperties().begin(),
                                         material->Get_propDefProperties().end());
  EXPECT_EQ(catalogue::FindPropValue(material, links, def, foreign, {}), plain);
  EXPECT_FALSE(foreign);
  auto* other = c.make<TMaterial>("Сталь 45");
  // The links still belong to the first material. The value is found through them all the same,
  // and the flag tells the caller that it is not the object's own.
  EXPECT_EQ(catalogue::FindPropValue(other, links, def, foreign, context->Get_ObjectID()), inContext);
  EXPECT_TRUE(foreign);

  // A context that resolves to nothing leaves the value without one.
  TPropValue* lost = catalogue::SetPropertyValue(other, def, "Vnothing", {1, 1, 0, 0, 0, 0, nullptr, {}, 1});
  EXPECT_EQ(lost->Get_context(), nullptr);

  // Pasting onto another object gives it its own value; onto the owner
  // itself, the same value.
  auto* target = c.make<TMaterial>("Сталь 10");
  EXPECT_TRUE(catalogue::PasteNumericPropValue(inContext, target));
  // The context is pasted along with the number, so the value is found under the same context on
  // the target.
  TPropValue* pasted = catalogue::FindContextPropValue(target, def, context->Get_ObjectID());
  ASSERT_NE(pasted, nullptr);
  EXPECT_DOUBLE_EQ(pasted->Get_BU_Origin(), 7);
  EXPECT_EQ(pasted->Get_FormatType(), 1);
  // The result says whether another object received a value; pasting onto the owner gives false.
  EXPECT_FALSE(catalogue::PasteNumericPropValue(inContext, material));

  // This value hangs on no link. The copy takes the context and the numbers and needs no owner for
  // it.
  auto* copy = c.make<TPropValue>();
  catalogue::CopyPropValue(inContext, copy);
  EXPECT_EQ(copy->Get_context(), context);
  // A plain number keeps its nominal in both limits too, so the upper limit is 7 like the nominal.
  EXPECT_DOUBLE_EQ(copy->Get_BU_Max(), 7);
}

// A number is marked as not shown only among the numbers its format shows,
// each of them on its own: the nominal of a number, the limits of a range,
// the nominal and both limits of a tolerance.
TEST_F(PropertyValues, ANumberNotStoredIsMarkedWhereItsFormatShowsIt) {
  // NaN stands for a number that is not stored. It is unequal even to itself, so it cannot be
  // found by comparing with ==.
  const double none = std::numeric_limits<double>::quiet_NaN();
  const QString mark = QStringLiteral("Число значения не записано");
  const struct {
    const char* what;
    int type;
    double origin, min, max;
    bool marked;
  } cases[] = {
      {"number, all stored", 1, 5, 5, 5, false},
      {"number without its nominal", 1, none, 5, 5, true},
      {"number: limits it does not show", 1, 5, none, none, false},
      {"range, all stored", 2, 5, 4, 6, false},
      {"range without its lower limit", 2, 5, none, 6, true},
      {"range without its upper limit", 2, 5, 4, none, true},
      {"range: a nominal it does not show", 2, none, 4, 6, false},
      {"tolerance, all stored", 3, 5, 4, 6, false},
      {"tolerance without its nominal", 3, none, 4, 6, true},
      {"tolerance with its nominal, without its lower limit", 3, 5, none, 6, true},
      {"tolerance with its nominal, without its upper limit", 3, 5, 4, none, true},
  };
  // One value serves all the rows, so each row has to set the type and all three numbers; anything
  // left out would carry over from the row before. They are set directly because SetPropertyValue
  // works out the limits itself.
  auto* value = static_cast<TPropValueNumeric*>(catalogue::SetPropertyValue(
      c.make<TMaterial>("Сталь 20"), definition("N"), {}, {1, 5, 0, 0, 0, 0, nullptr, {}, 1}));
  for (const auto& k : cases) {
    value->Set_FormatType(k.type);
    value->Set_BU_Origin(k.origin);
    value->Set_BU_Min(k.min);
    value->Set_BU_Max(k.max);
    EXPECT_EQ(catalogue::ValueNumberProblem(value).toStdString(), (k.marked ? mark : QString()).toStdString())
        << k.what;
  }
}

TEST_F(PropertyValues, EnumerationItemsByText) {
  auto* def = definition("E");
  std::vector<TOrderedItem*> items;
  for (const char* text : {"Горячекатаный", "O'Brien", "a_b"}) {
    auto* item = c.make<TPropDefEnumItem>();
    item->Set_ItemValue(text);
    def->Get_items().Add(item);
    items.push_back(item);
  }
  int made = 0;
  // The list gets the items, a function that makes a new one, and a pointer that is handed back to
  // that function unchanged as its owner.
  catalogue::TEnumList list(
      items,
      [&](void* owner) -> TOrderedItem* {
        ++made;
        EXPECT_EQ(owner, this);
        auto* item = c.make<TPropDefEnumItem>();
        // The new item is joined to the definition here but gets no text. FindOrAdd has to write
        // the text, as the check of `added` below shows.
        def->Get_items().Add(item);
        return item;
      },
      this);
  EXPECT_EQ(list.Find("O'Brien"), items[1]);
  // '%' is not a wildcard, so it does not match "a_b".
  EXPECT_EQ(list.Find("a%b"), nullptr);
  EXPECT_EQ(list.FindOrAdd("a_b"), items[2]);
  // Finding "a_b" must not have called the function that makes items.
  EXPECT_EQ(made, 0);
  TOrderedItem* added = list.FindOrAdd("Холоднотянутый");
  EXPECT_EQ(made, 1);
  EXPECT_EQ(added->Get_ItemValue(), "Холоднотянутый");
  EXPECT_EQ(list.Find("Холоднотянутый"), added);
  list.Delete("O'Brien");
  // Deleting from the list deletes the object itself and not just its entry. From here on only
  // items[0] and items[2] can be used.
  EXPECT_TRUE(items[1]->isDeleted());
  EXPECT_EQ(list.Find("O'Brien"), nullptr);

  // The enumeration value of a sortament instance.
  sample::buildCatalogue(*c.sys, 200);
  auto* instance = c.first<TSortamentEx>();
  // An instance without a value for this definition gives null.
  EXPECT_EQ(catalogue::GetSortamentExEnumItem(instance, def), nullptr);
  // No definition is passed; the value is filed under the one the item belongs to, as the look-up
  // with `def` below confirms.
  TPropValue* v = catalogue::SetSortamentExEnumItem(instance, static_cast<TPropDefEnumItem*>(items[0]));
  EXPECT_EQ(v->Get_FormatType(), 5);
  // The text of the item is stored beside the reference to it. SetPropertyValue, in the first
  // test, leaves the text of an enumeration value empty.
  EXPECT_EQ(v->Get_TextValue(), "Горячекатаный");
  EXPECT_EQ(catalogue::GetSortamentExEnumItem(instance, def), items[0]);
  // Choosing another item changes the existing value and does not add a second one.
  EXPECT_EQ(catalogue::SetSortamentExEnumItem(instance, static_cast<TPropDefEnumItem*>(items[2])), v);
  EXPECT_EQ(catalogue::GetSortamentExEnumItem(instance, def), items[2]);
}

}  // namespace

namespace {

// What the properties panel gets as the owner of an object's inherited
// property links.
TEST_F(PropertyValues, InheritedPropertiesOfAnObject) {
  EXPECT_EQ(catalogue::InheritedPropertiesOf(nullptr), nullptr);
  auto* material = c.make<TMaterial>("Сталь 20");
  catalogue::SetPropertyValue(material, definition("N"), {}, {1, 2.5, 0, 0, 0, 0, nullptr, {}, 1});
  // Shows that there are inherited links, so the null below cannot come from their absence.
  ASSERT_FALSE(material->Get_inhProp().isEmpty());
  EXPECT_EQ(catalogue::InheritedPropertiesOf(material), nullptr) << "a list is no single owner";
  EXPECT_EQ(catalogue::InheritedPropertiesOf(c.make<TPropDefEnumItem>()), nullptr) << "no such member";
}

}  // namespace

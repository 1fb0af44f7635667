// The hash of a sortament instance, its look-ups, and the typo-size key.
#include <QSqlDatabase>

#include "catalogue/DataStream.h"
#include "catalogue/InstanceHash.h"
#include "catalogue/tests/DesignationFixture.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/testkit/TestDatabases.h"

using namespace catalogue;

namespace {

// Checks the hash that identifies a sortament instance by what its designation shows. The fixture
// builds a pattern, a link and an instance, and the tests then change one input at a time and
// compare hashes, or write the expected stream by hand and compare its CRC64. ComputeHashCode only
// calculates, while reading Get_DerivedHC also leaves the result in HashCode, the stored field
// that IsHashCodeUnique looks up in a database file. The last test covers the sortable key that a
// typo-size derives from its text.
class InstanceHash : public DesignationTest {
 protected:
  // An instance whose pattern shows property "Марка" but not "Примечание".
  void SetUp() override {
    DesignationTest::SetUp();
    tu = named<TGOST_TU>("ТУ 14-1");
    pattern = emptyPattern(tu);
    grade = named<TPropDef>("Марка");
    note = named<TPropDef>("Примечание");
    // The inner field shows the typo-size and the outer one the grade. No field names the note, so
    // its value must stay out of the hash.
    field(pattern, {1, "", "", field(pattern, {0, "typoSizeValue.itemValue"}), 1, grade});
    link = linkOf("Ст3", "Круг 10", tu);
    instance = instanceOf(link, "10x2");
  }
  // Format type 4 is set together with the text, because formats such as 1 and 2 take their text
  // from the BU numbers instead.
  TPropValue* textValue(TSortamentEx* ex, TPropDef* def, const QString& text) {
    TPropValue* v = valueOf(ex, def);
    v->Set_FormatType(4);
    v->Set_TextValue(text);
    return v;
  }

  TGOST_TU* tu = nullptr;
  TDesignationPattern* pattern = nullptr;
  TPropDef *grade = nullptr, *note = nullptr;
  TSortamentMaterial* link = nullptr;
  TSortamentEx* instance = nullptr;
};

}  // namespace

TEST_F(InstanceHash, StreamOfTheInstance) {
  TPropValue* shown = textValue(instance, grade, "Б");
  textValue(instance, note, "не в обозначении");
  auto* context = named<TContext>("20 °C");
  shown->Set_context(context);

  // The order of writes is part of the hash: sortament, material, typo-size text, an integer, then
  // context, property and value text for the shown property. The note's value is absent although
  // the instance has one.
  TDataStream expected;
  expected.WriteString(link->Get_sortament()->Get_ObjectID());
  expected.WriteString(link->Get_material()->Get_ObjectID());
  expected.WriteString("10x2");
  expected.WriteInteger(0);
  expected.WriteString(context->Get_ObjectID());
  expected.WriteString(grade->Get_ObjectID());
  expected.WriteString("Б");
  EXPECT_EQ(ComputeHashCode(instance), HashCodeText(expected.GetCRC64()));

  // The same value without a context leaves its ObjectID out.
  shown->Set_context(nullptr);
  TDataStream withoutContext;
  withoutContext.WriteString(link->Get_sortament()->Get_ObjectID());
  withoutContext.WriteString(link->Get_material()->Get_ObjectID());
  withoutContext.WriteString("10x2");
  withoutContext.WriteInteger(0);
  withoutContext.WriteString(grade->Get_ObjectID());
  withoutContext.WriteString("Б");
  EXPECT_EQ(ComputeHashCode(instance), HashCodeText(withoutContext.GetCRC64()));
}

TEST_F(InstanceHash, WhatChangesTheHash) {
  TPropValue* shown = textValue(instance, grade, "Б");
  TPropValue* hidden = textValue(instance, note, "первое");
  const QString first = instance->Get_DerivedHC();
  // The hash was never set here; reading Get_DerivedHC on the line above stored it. An instance
  // whose hash was not derived reads NOTHASHCODE, as the recompute test expects.
  EXPECT_EQ(instance->Get_HashCode(), first);

  hidden->Set_TextValue("второе");  // not in the designation
  EXPECT_EQ(instance->Get_DerivedHC(), first);
  shown->Set_TextValue("В");
  const QString second = instance->Get_DerivedHC();
  EXPECT_NE(second, first);
  EXPECT_EQ(instance->Get_HashCode(), second);
  instance->Set_Status(1);
  EXPECT_NE(instance->Get_DerivedHC(), second);
  // Going back to status 0 restores the old hash, so it depends on the present state and not on
  // the number of changes.
  instance->Set_Status(0);
  EXPECT_EQ(instance->Get_DerivedHC(), second);
  instance->Get_typoSizeValue()->Set_ItemValue("12x2");
  EXPECT_NE(instance->Get_DerivedHC(), second);
}

TEST_F(InstanceHash, InstancesDifferingOnlyOutsideTheDesignationAreEqual) {
  TSortamentEx* twin = instanceOf(link, "10x2");
  textValue(instance, grade, "Б");
  textValue(twin, grade, "Б");
  textValue(twin, note, "другое");
  EXPECT_EQ(ComputeHashCode(instance), ComputeHashCode(twin));
  // An instance without a link or typo-size still hashes.
  auto* loose = sys->create<TSortamentEx>();
  EXPECT_EQ(ComputeHashCode(loose), ComputeHashCode(sys->create<TSortamentEx>()));
}

TEST_F(InstanceHash, ValuesEnterInBasicUnits) {
  auto* length = named<TPropDef>("Длина");
  // The property needs a field in the pattern, or its value would not enter the hash and the last
  // check would fail.
  field(pattern, {1, "", "", nullptr, 0, length});
  TPropValue* v = valueOf(instance, length);
  struct Row {
    int formatType;
    double origin, min, max;
    QString text;
  } rows[] = {
      {1, 1000.5, 0, 0, "1000,5"}, {2, 0, 1.5, 2, "1,5 .. 2"}, {6, 0.0001, 0, 0, "Да"},
      {6, 0, 0, 0, "Нет"},         {5, 0, 0, 0, ""},
  };
  // One value object serves all rows, so each row sets all three numbers and nothing is left from
  // the row before. In format 6 any non-zero origin, even 0.0001, reads as yes.
  for (const Row& row : rows) {
    v->Set_FormatType(row.formatType);
    v->Set_BU_Origin(row.origin);
    v->Set_BU_Min(row.min);
    v->Set_BU_Max(row.max);
    EXPECT_EQ(HashValueText(v), row.text) << row.formatType;
  }
  // The last row left format 5, whose text is empty; with it the change of origin from 0 to 7
  // below could not show in the hash.
  v->Set_FormatType(1);
  const QString before = instance->Get_DerivedHC();
  // Binding another display unit changes no stored value, and not the hash.
  length->Set_xUnit("mm");
  EXPECT_EQ(instance->Get_DerivedHC(), before);
  v->Set_BU_Origin(7);
  EXPECT_NE(instance->Get_DerivedHC(), before);
}

TEST_F(InstanceHash, UniqueAmongSavedInstances) {
  testkit::TempCatalogue file;
  bo::PersistenceMapper mapper(*sys, file.db());
  mapper.createSchema();
  TSortamentEx* twin = instanceOf(link, "10x2");
  // The two instances have equal content but different stored codes, which shows that uniqueness
  // goes by HashCode and not by a fresh calculation.
  instance->Set_HashCode("42");
  twin->Set_HashCode("43");
  ASSERT_NO_THROW(mapper.UpdateDatabase());

  EXPECT_TRUE(IsHashCodeUnique(mapper, instance));  // only itself
  auto* fresh = instanceOf(link, "12x2");
  fresh->Set_HashCode("44");
  EXPECT_TRUE(IsHashCodeUnique(mapper, fresh));  // not saved, nobody else has it
  // The code 42 belongs to the saved instance, so an object not yet saved already counts as a
  // duplicate.
  fresh->Set_HashCode("42");
  EXPECT_FALSE(IsHashCodeUnique(mapper, fresh));
  // A hash text that would break a query written with it is only a value.
  fresh->Set_HashCode("42' or '1'='1");
  EXPECT_TRUE(IsHashCodeUnique(mapper, fresh));
  twin->Set_HashCode("42");
  ASSERT_NO_THROW(mapper.UpdateDatabase());
  EXPECT_FALSE(IsHashCodeUnique(mapper, instance));
}

TEST_F(InstanceHash, AnotherProgramsSavedInstanceCounts) {
  testkit::TempCatalogue file;
  bo::PersistenceMapper mapper(*sys, file.db());
  mapper.createSchema();
  instance->Set_HashCode("77");
  EXPECT_TRUE(IsHashCodeUnique(mapper, instance));

  // A second program, with its own connection, saves an equal instance.
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "second program");
    db.setDatabaseName(file.filePath());
    ASSERT_TRUE(db.open());
    // A separate object system keeps the new instance out of the first one's memory, so the check
    // below can only find it by reading the file.
    bo::ObjectSystem other(BusinessClasses_model());
    bo::PersistenceMapper otherMapper(other, db);
    otherMapper.open();
    other.create<TSortamentEx>()->Set_HashCode("77");
    ASSERT_NO_THROW(otherMapper.UpdateDatabase());
  }
  // Qt requires that no QSqlDatabase object for the connection is still in use when it is removed,
  // hence the inner block that ends first.
  QSqlDatabase::removeDatabase("second program");
  EXPECT_FALSE(IsHashCodeUnique(mapper, instance));
}

TEST_F(InstanceHash, RecomputeForATypedTypoSize) {
  // The quote and bracket would end a string in a query built from this text, so the recompute
  // must treat it purely as a value.
  const QString typed = "10'x2') or (true";
  TSortamentEx* quoted = instanceOf(link, typed);
  TSortamentEx* other = instanceOf(link, "10x2");
  TSortamentEx* done = instanceOf(link, typed);
  done->Set_HashCode("5");
  RecomputeHashCodes(link, quoted->Get_typoSizeValue());
  EXPECT_EQ(quoted->Get_HashCode(), ComputeHashCode(quoted));
  EXPECT_EQ(other->Get_HashCode(), "NOTHASHCODE");
  EXPECT_EQ(instance->Get_HashCode(), "NOTHASHCODE");
  EXPECT_EQ(done->Get_HashCode(), "5");  // only instances still without a hash
}

TEST_F(InstanceHash, TypoSizeKeyOfTheText) {
  TTypoSizeValue* size = instance->Get_typoSizeValue();
  EXPECT_EQ(size->Get_DerivedItemKey(), "");
  // Each number is multiplied by 100 and padded to six digits: 10 gives 001000 and 2 gives 000200.
  // Compared as text, 8x1.5 therefore sorts before 10x2.
  EXPECT_EQ(size->Get_ItemKey(), "001000000200");
  size->Set_ItemValue("8x1.5");
  // The written x does not reach the key, which still follows from the item value: 8 gives 000800
  // and 1.5 gives 000150.
  size->Set_DerivedItemKey("x");
  EXPECT_EQ(size->Get_ItemKey(), "000800000150");
}

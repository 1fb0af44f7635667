// The plug-in's own model beside the catalogue's in one process: its
// classes against the catalogue layout the catalogue model writes, its
// creation hooks and its derivations.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <memory>

#include "model/Install.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "request_plugin/MClasses.h"
#include "request_plugin/tests/ModelFixture.h"

namespace {

using namespace brellin;

// Adds nothing to the shared fixture but the suite's name, so each test starts with an empty
// object system and default model services.
class BrellinModel : public brellintest::ModelFixture {};

// Every class of the plug-in's model is a class of the catalogue; every
// stored member finds its column in the tables the catalogue model makes,
// except the identity and name members the designation tables never had.
TEST_F(BrellinModel, EveryStoredMemberHasItsColumnInTheCatalogueLayout) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString connection = QStringLiteral("brellin-census");
  {
    // The handle and the objects that use it live in this block, so they are gone before the
    // connection is removed at the end of the test.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(dir.filePath(QStringLiteral("catalogue.sqlite")));
    ASSERT_TRUE(db.open());
    // The lookup below goes by the registered name, so the catalogue's model has to be in place
    // first.
    model::Install();
    const bo::ModelRegistration* catalogue = bo::findModelRegistration(u"BusinessClasses");
    ASSERT_NE(catalogue, nullptr);
    {
      // This system and its mapper serve only to write the tables. They end with the block, and
      // the plug-in's own mapper then opens the finished layout on the same connection.
      bo::ObjectSystem mainSystem(*catalogue->model);
      bo::PersistenceMapper(mainSystem, db).createSchema();
    }
    const bo::ModelInfo& own = Model();
    EXPECT_EQ(own.name(), QStringLiteral("BrellinClasses"));
    // The count is fixed on purpose: adding a class to the plug-in's model or taking one away
    // means changing this number too.
    EXPECT_EQ(own.classes().size(), 39u);
    bo::PersistenceMapper mapper(*sys, db);
    mapper.open(bo::PersistenceMapper::OpenMode::ReadOnly);
    QStringList missing, stored;
    for (const bo::ClassInfo* c : own.classes()) {
      EXPECT_NE(catalogue->model->findClass(c->name), nullptr) << c->name.toStdString();
      // A null table is tolerated here, as the abstract and transient classes and the root are
      // skipped below. For the rest the table is required.
      const bo::TableMap* table = mapper.tableOf(*c);
      // The root's table is the object register.
      if (c->abstract || c->transient || !c->super) continue;
      ASSERT_NE(table, nullptr) << c->name.toStdString();
      EXPECT_TRUE(table->found) << table->table.toStdString();
      // The columns and the present flags run in parallel by index. A gap is noted as class and
      // member, for example "FieldDef.Name".
      for (size_t i = 0; i < table->columns.size(); ++i) {
        stored << c->name + '.' + table->columns[i]->name;
        if (!table->present[i]) missing << c->name + '.' + table->columns[i]->name;
      }
    }
    missing.sort();
    // The comparison is exact both ways: a newly missing column fails it, and so does a listed one
    // that turns up. Sorting makes the result independent of the order of the classes.
    EXPECT_EQ(missing, QStringList({"DesignationPattern.Description", "DesignationPattern.Name",
                                    "DesignationPattern.ObjectID", "DesignationPattern.VersionID",
                                    "FieldDef.Description", "FieldDef.Name", "FieldDef.ObjectID",
                                    "FieldDef.VersionID"}));
    // The members that matter to the requests are among those read.
    for (const char* member :
         {"Material.Status", "SortamentEx.typoSizeValue", "DefinedSizeValue.definedSizeDef",
          "TypoSizeValue.ItemKey", "SortamentMaterial.gost_TU", "Sortament.processing"})
      EXPECT_TRUE(stored.contains(QString::fromLatin1(member))) << member;
    const bo::ClassInfo* reference = own.findClass(u"ExternalReference");
    for (const char* member : {"SourceID", "VersionID", "ClassID"})
      EXPECT_EQ(reference->findMember(QString::fromLatin1(member))->storage, bo::Storage::Transient)
          << member;
  }
  QSqlDatabase::removeDatabase(connection);
}

// The objects are made without a name, and the fixture then never calls Set_Name, so the names
// seen here come from creation itself.
TEST_F(BrellinModel, CreationHooksGiveTheStartValues) {
  auto* tu = make<TGOST_TU>();
  const QRegularExpression id(QStringLiteral("^V[0-9A-F]{32}$"));
  EXPECT_TRUE(id.match(tu->Get_ObjectID()).hasMatch()) << tu->Get_ObjectID().toStdString();
  EXPECT_EQ(tu->Get_VersionID(), QStringLiteral("v1.0"));
  // Creating the document is enough to get a pattern linked back to it and one field in that
  // pattern; the test makes neither.
  TDesignationPattern* pattern = tu->Get_designationPattern();
  ASSERT_NE(pattern, nullptr);
  EXPECT_EQ(pattern->Get_gost_TU(), tu);
  ASSERT_EQ(pattern->Get_fieldDef().Count(), 1);
  TFieldDef* first = pattern->Get_fieldDef().GetItem(0);
  EXPECT_EQ(first->Get_FieldType(), 3);
  // The field made along with a document starts with alignment 0, while one created by itself
  // below starts with 1.
  EXPECT_EQ(first->Get_Alignment(), 0);
  EXPECT_EQ(first->Get_basedOn(), nullptr);
  EXPECT_EQ(first->Get_Name(), QStringLiteral("FieldDef"));

  auto* field = make<TFieldDef>();
  EXPECT_EQ(field->Get_Name(), QStringLiteral("FieldDef"));
  EXPECT_EQ(field->Get_FieldType(), 3);
  EXPECT_EQ(field->Get_Alignment(), 1);
  EXPECT_EQ(field->Get_GroupIndex(), 0);
  EXPECT_EQ(field->Get_Status(), 0);
  EXPECT_EQ(field->Get_Expression(), QString());
  EXPECT_EQ(field->Get_DisplayName(), QStringLiteral("Текст"));

  // The casts give both pointers the base type, which the braced list needs to have a single
  // element type. These definitions start with status 1, whereas a definition group starts with 0.
  for (TPropDefAbs* def :
       {static_cast<TPropDefAbs*>(make<TPropDef>()), static_cast<TPropDefAbs*>(make<TDefinedSizeDef>())}) {
    EXPECT_EQ(def->Get_PropType(), 0);
    EXPECT_EQ(def->Get_Status(), 1);
  }
  EXPECT_EQ(make<TPropDefGroup>()->Get_Status(), 0);
  auto* instance = make<TSortamentEx>();
  EXPECT_EQ(instance->Get_Status(), 0);
  EXPECT_EQ(instance->Get_Code(), QString());
  EXPECT_EQ(make<TPropValue>()->Get_FormatType(), 1);
  EXPECT_EQ(make<TDefinedSizeValue>()->Get_FormatType(), 1);
  EXPECT_EQ(make<TMaterial>()->Get_ClassID(), QStringLiteral("Material"));
}

TEST_F(BrellinModel, PathAndDisplayNames) {
  auto* root = make<TMaterialGroup>(QStringLiteral("Металлы"));
  auto* group = make<TMaterialGroup>(QStringLiteral("Стали"));
  auto* steel = make<TMaterial>(QStringLiteral("Ст3"));
  group->Set_partOf(root);
  steel->Set_partOf(group);
  EXPECT_EQ(steel->Get_Path(), QStringLiteral("Металлы\\Стали\\Ст3"));
  // Renaming a group in the middle must show in the path of the material below it, although the
  // material itself is not touched.
  group->Set_Name(QStringLiteral("Стали углеродистые"));
  EXPECT_EQ(steel->Get_Path(), QStringLiteral("Металлы\\Стали углеродистые\\Ст3"));

  auto* doc = make<TGOST_Mat>();
  steel->Set_gost_Mat(doc);
  // Long runs of the letter "я", in either case or mixed, disappear from the start, middle or end
  // of the shown name. A run of three stays, as the last row shows.
  struct Case {
    const char* name;
    const char* shown;
  } cases[] = {{"яяяяяяяяяяГОСТ 380-2005", "ГОСТ 380-2005"},
               {"ГОСТ ЯЯЯЯЯЯЯЯЯЯ380", "ГОСТ 380"},
               {"ЯяЯяЯяЯяЯяТУ 14-1яяяяяяяяяя", "ТУ 14-1"},
               {"ГОСТ яяя", "ГОСТ яяя"}};
  for (const Case& c : cases) {
    doc->Set_Name(QString::fromUtf8(c.name));
    EXPECT_EQ(doc->Get_DisplayName(), QString::fromUtf8(c.shown)) << c.name;
  }
  doc->Set_Name(QStringLiteral("ГОСТ 380"));
  EXPECT_EQ(steel->Get_NameAndDoc(), QStringLiteral("Ст3 ГОСТ 380"));
  auto* size = make<TTypoSizeValue>();
  size->Set_ItemValue(QStringLiteral("10x20.5"));
  // The key reads as two groups of six digits, each number times 100 and padded with zeros: 10
  // gives 001000 and 20.5 gives 002050.
  EXPECT_EQ(size->Get_DerivedItemKey(), QStringLiteral("001000002050"));
}

TEST_F(BrellinModel, FormatOfNumericValuesByFormType) {
  // Form 1 shows the origin, form 2 the bounds, and form 3 the origin with the bounds' deviations
  // from it: 9.5 - 10 = -0,5 and 10.25 - 10 = +0,25. The long row pins 15 significant digits
  // without further rounding, since 10.2 - 10 falls just below 0.2 in binary.
  struct Case {
    int formatType;
    double origin, min, max;
    const char* format;
  } cases[] = {
      {1, 10, 0, 0, "10"},
      {1, 2.5, 0, 0, "2,5"},
      {2, 0, 8, 12, "8 .. 12"},
      {3, 10, 9.5, 10.25, "10<-0,5 +0,25>"},
      {3, 10, 10, 10.5, "10<0 +0,5>"},
      {3, 10, 10.2, 10.2, "10<+0,199999999999999 +0,199999999999999>"},
      {7, 10, 0, 0, ""},
  };
  auto* def = make<TDefinedSizeDef>();
  for (const Case& c : cases) {
    auto* size = make<TTypoSizeValue>();
    // Adding the definition creates the value object that joins it to the typo-size. The typo-size
    // is new in each case, so item 0 is always this case's value.
    size->Get_definedSizeDef().Add(def);
    TDefinedSizeValue* value = size->Get_DefinedSizeValue().GetItem(0);
    value->Set_FormatType(c.formatType);
    value->Set_BU_Origin(c.origin);
    value->Set_BU_Min(c.min);
    value->Set_BU_Max(c.max);
    EXPECT_EQ(value->Get_Format(), QString::fromUtf8(c.format)) << c.formatType << " " << c.format;
  }
}

TEST_F(BrellinModel, PropertyValueTextsAndDisplayUnits) {
  auto* def = make<TPropDef>();
  auto* holder = make<TMaterial>();
  holder->Get_propDef().Add(def);
  // The link object appears when the definition is added to the material; the values made below
  // hang on it.
  TProperties* link = holder->Get_propDefProperties().GetItem(0);
  auto makeValue = [&] {
    auto* v = make<TPropValue>();
    v->Set_properties(link);
    v->Set_BU_Origin(0.002);
    return v;
  };
  auto* basic = makeValue();
  // With default services the stored number is shown as it is, with a decimal comma and no unit.
  EXPECT_EQ(basic->Get_Format(), QStringLiteral("0,002"));
  EXPECT_EQ(basic->Get_MUnitDesignation(), QString());

  // A unit bound to the definition's key shows the values in it.
  modelServices().toDisplay = [&](const QString& key, double v) {
    // Only this definition's key is scaled, so 0.002 * 1000 shows as 2. The lambda refers to
    // locals of the test, and the fixture's TearDown puts the default services back.
    return key == def->Get_ObjectID() ? v * 1000 : v;
  };
  modelServices().unitDesignation = [](const QString&) { return QStringLiteral("мм"); };
  modelServices().unitID = [](const QString&) { return QStringLiteral("VMM"); };
  auto* value = makeValue();
  EXPECT_EQ(value->Get_Format(), QStringLiteral("2"));
  EXPECT_DOUBLE_EQ(value->Get_DU_Origin(), 2.0);
  EXPECT_EQ(value->Get_MUnitDesignation(), QStringLiteral("мм"));
  EXPECT_EQ(value->Get_MUnitID(), QStringLiteral("VMM"));

  value->Set_TextValue(QStringLiteral("по запросу"));
  value->Set_FormatType(4);
  EXPECT_EQ(value->Get_Format(), QStringLiteral("по запросу"));
  value->Set_FormatType(5);
  // Form 5 ignores the text value that is still set, and stays empty until an enumeration item is
  // linked below.
  EXPECT_EQ(value->Get_Format(), QString());
  auto* item = make<TPropDefEnumItem>();
  item->Set_ItemValue(QStringLiteral("красный"));
  item->Set_propDef(def);
  value->Set_enumItem(item);
  EXPECT_EQ(value->Get_Format(), QStringLiteral("красный"));
}

// A yes/no value has no text in this model, unlike the catalogue's.
TEST_F(BrellinModel, AYesNoValueHasNoText) {
  // Both 0 and 1 are tried, so neither answer may produce a text.
  for (double yes : {0.0, 1.0}) {
    auto* value = make<TPropValue>();
    value->Set_FormatType(6);
    value->Set_BU_Origin(yes);
    EXPECT_EQ(value->Get_Format(), QString()) << yes;
  }
}

}  // namespace

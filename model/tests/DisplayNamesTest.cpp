// Display names, paths, dotted names and code texts of the catalogue objects.
#include <QTemporaryDir>

#include "model/CodeTexts.h"
#include "model/testing/CatalogueDb.h"
#include "model/testing/CatalogueTest.h"
#include "model/testing/SampleFiles.h"

namespace {

const QString kMarker = QStringLiteral("яяяяяяяяяя");

class ModelDisplayNames : public cattest::CatalogueTest {};

}  // namespace

TEST_F(ModelDisplayNames, EveryKindOfObject) {
  auto* standard = named<TGOST_SORT>(kMarker + "ГОСТ 2590-2006");
  auto* round = named<TSortament>("Круг");
  round->Set_gost_SORT(standard);
  auto* bare = named<TSortament>("Лист");
  auto* item = make<TCodificationTemplateItem>();
  auto* topic = named<TCodificationTopic>("Марки");
  auto* attribute = named<TCodificationAttribute>("Сталь");
  attribute->Set_codificationTopic(topic);
  auto* table = named<TCodificationTable>("Таблица");
  table->Set_attribute(attribute);
  auto* itemWithTable = make<TCodificationTemplateItem>();
  itemWithTable->Set_codificationTable(table);
  auto field = [&](int type) {
    auto* f = make<TFieldDef>();
    f->Set_FieldType(type);
    return f;
  };

  struct Row {
    const char* kind;
    std::function<QString()> name;
    QString expected;
  } rows[] = {
      {"material", [&] { return named<TMaterial>("Ст3")->Get_DisplayName(); }, "Ст3"},
      {"material group", [&] { return named<TMaterialGroup>("Стали")->Get_DisplayName(); }, "Стали"},
      {"standard with marker", [&] { return named<TGOST_Mat>(kMarker + "380-2005")->Get_DisplayName(); },
       "380-2005"},
      {"marker in upper case", [&] { return named<TGOST_TU>(kMarker.toUpper() + "14-1")->Get_DisplayName(); },
       "14-1"},
      {"sortament keeps the stored standard name", [&] { return round->Get_DisplayName(); },
       "Круг " + kMarker + "ГОСТ 2590-2006"},
      {"sortament without standard", [&] { return bare->Get_DisplayName(); }, "Лист "},
      {"field 0", [&] { return field(0)->Get_DisplayName(); }, "Атрибут"},
      {"field 1", [&] { return field(1)->Get_DisplayName(); }, "Свойство"},
      {"field 2", [&] { return field(2)->Get_DisplayName(); }, "Спец.символ"},
      {"field 3", [&] { return field(3)->Get_DisplayName(); }, "Текст"},
      {"field 7", [&] { return field(7)->Get_DisplayName(); }, ""},
      {"template item without table", [&] { return item->Get_DisplayName(); }, "Типоразмер"},
      {"template item with table", [&] { return itemWithTable->Get_DisplayName(); }, "Материал.Сталь"},
      {"shape", [&] { return named<TShape>("Круглый")->Get_DisplayName(); }, "Круглый"},
      {"property definition", [&] { return named<TPropDef>("Плотность")->Get_DisplayName(); }, "Плотность"},
  };
  for (const Row& row : rows) EXPECT_EQ(row.name(), row.expected) << row.kind;
}

// The shipped sample as the program reads it: every sortament shows its
// name, a blank and its standard, the standard once.
TEST(ShippedSampleNames, EverySortamentNamesItsStandardOnce) {
  QTemporaryDir dir;
  const QString file = dir.path() + "/sample.sqlite";
  ASSERT_TRUE(cattest::copyShippedSample(file));
  cattest::CatalogueDb catalogue;
  catalogue.openFile(file);
  catalogue.mapper->loadAll();
  const auto& sortaments = catalogue.sys->extentObjects(TSortament::staticClassInfo());
  ASSERT_GE(sortaments.size(), 9u);
  for (bo::BusinessObject* o : sortaments) {
    auto* sortament = static_cast<TSortament*>(o);
    const QString shown = sortament->Get_DisplayName();
    TGOST_SORT* standard = sortament->Get_gost_SORT();
    ASSERT_NE(standard, nullptr) << shown.toStdString();
    const QString standardName = standard->Get_DisplayName();
    ASSERT_FALSE(standardName.isEmpty()) << shown.toStdString();
    EXPECT_EQ(shown, sortament->Get_Name() + " " + standardName);
    EXPECT_EQ(shown.count(standardName), 1) << shown.toStdString();
  }
}

TEST_F(ModelDisplayNames, CodificationAttributeFullName) {
  struct Row {
    int topic;
    QString expected;
  } rows[] = {{0, "Материал.Сталь"}, {1, "Профиль.Сталь"}, {2, "Сталь"}};
  for (const Row& row : rows) {
    auto* topic = named<TCodificationTopic>("Тема");
    topic->Set_Topic(row.topic);
    auto* attribute = named<TCodificationAttribute>("Сталь");
    attribute->Set_codificationTopic(topic);
    EXPECT_EQ(attribute->Get_FullName(), row.expected) << row.topic;
  }
}

TEST_F(ModelDisplayNames, TreePathFollowsRenamesAndMoves) {
  auto* a = named<TMaterialGroup>("A");
  auto* b = named<TMaterialGroup>("B");
  auto* steel = named<TMaterial>("C");
  b->Set_partOf(a);
  steel->Set_partOf(b);
  EXPECT_EQ(steel->Get_Path(), "A\\B\\C");
  EXPECT_EQ(a->Get_Path(), "A");

  a->Set_Name("Сплавы");
  EXPECT_EQ(steel->Get_Path(), "Сплавы\\B\\C");
  auto* other = named<TMaterialGroup>("Другие");
  b->Set_partOf(other);
  EXPECT_EQ(steel->Get_Path(), "Другие\\B\\C");
  steel->Set_Name("D");
  EXPECT_EQ(steel->Get_Path(), "Другие\\B\\D");
}

TEST_F(ModelDisplayNames, CodificationGroupNameAndCode) {
  auto* top = named<TCodificationGroup>("Верх");
  top->Set_Code("01");
  auto* middle = named<TCodificationGroup>("Середина");
  middle->Set_Code("2");
  middle->Set_partOf(top);
  auto* own = named<TCodificationGroup>("Низ");
  own->Set_Code("345");
  own->Set_partOf(middle);
  EXPECT_EQ(own->Get_FullCode(), "012345");
  EXPECT_EQ(own->Get_FullName(), "Верх\\Середина\\Низ");
  top->Set_Code("9");
  top->Set_Name("Корень");
  EXPECT_EQ(own->Get_FullCode(), "92345");
  EXPECT_EQ(own->Get_FullName(), "Корень\\Середина\\Низ");
}

TEST_F(ModelDisplayNames, AdministrationDottedNames) {
  auto* a = named<TAdmUserGroup>("A");
  auto* b = named<TAdmUserGroup>("B");
  b->Set_partOf(a);
  auto* c = named<TAdmUserGroup>("C");
  c->Set_partOf(b);
  auto* l = named<TAdmUser>("L");
  l->Set_partOf(c);
  auto* direct = named<TAdmUser>("L");
  direct->Set_partOf(a);
  auto* alone = named<TAdmUser>("Один");

  struct Row {
    const char* what;
    QString name, expected;
  } rows[] = {
      {"top node", a->Get_QName(), ""},
      {"node under top", b->Get_QName(), "B"},
      {"node two down", c->Get_QName(), "B. C"},
      {"leaf under it", l->Get_QName(), "B. C. L"},
      {"leaf under top", direct->Get_QName(), "L"},
      {"leaf without parent", alone->Get_QName(), "Один"},
  };
  for (const Row& row : rows) EXPECT_EQ(row.name, row.expected) << row.what;
  b->Set_Name("Б");
  EXPECT_EQ(l->Get_QName(), "Б. C. L");
}

TEST_F(ModelDisplayNames, CodeTexts) {
  auto* steel = named<TMaterial>("Ст3");
  steel->Set_Code("M-17");
  auto* instance = make<TSortamentEx>();
  instance->Set_Code("E-1");
  auto* standard = named<TGOST_Mat>("ГОСТ");
  EXPECT_EQ(steel->Get_PersistentCodificationCode(), "M-17");
  EXPECT_EQ(instance->Get_PersistentCodificationCode(), "E-1");
  EXPECT_EQ(standard->Get_PersistentCodificationCode(), "");
  EXPECT_EQ(steel->Get_CodificationCode(), "");  // in no codification group

  auto* top = named<TCodificationGroup>("Верх");
  top->Set_Code("01");
  auto* group = named<TCodificationGroup>("Группа");
  group->Set_Code("7");
  group->Set_partOf(top);
  steel->Get_codificationGroup().Add(group);
  EXPECT_EQ(steel->Get_CodificationCode(), "017");
  group->Set_Code("8");
  EXPECT_EQ(steel->Get_CodificationCode(), "018");
}

TEST(ModelTopicTexts, ActionsAndTopics) {
  EXPECT_EQ(model::GetTopicText(0, 2), "Типоразмер");
  EXPECT_EQ(model::GetTopicText(1, 0), "Код марки материала");
  EXPECT_EQ(model::GetTopicText(4, 1), "Коды профилей");
  EXPECT_EQ(model::GetTopicText(5, 2), "Типоразмер");
  EXPECT_EQ(model::GetTopicText(1, 2), "");
  EXPECT_EQ(model::GetTopicText(6, 0), "");
  EXPECT_EQ(model::GetTopicText(0, 3), "");
}

TEST_F(ModelDisplayNames, ClassificationPathsAndLevels) {
  // Classification objects come from outside; they are filled the way the
  // mapper fills them.
  auto node = [&](const QString& name, TClassificationNode* parent) {
    auto* n = make<TClassificationNode>();
    n->setLoadedValue(TClassificationNode::kName, name);
    if (parent) n->setLoadedSingle(TClassificationNode::kpartOfG, parent);
    return n;
  };
  TClassificationNode* r = node("R", nullptr);
  TClassificationNode* s = node("S", r);
  TClassificationNode* t = node("T", s);
  auto* leaf = make<TClassificationLeaf>();
  leaf->setLoadedValue(TClassificationLeaf::kDesignation, QStringLiteral("X1"));
  leaf->setLoadedSingle(TClassificationLeaf::kpartOfM, s);

  struct Row {
    const char* what;
    QVariant value, expected;
  } rows[] = {
      {"top path", r->Get_Path(), "R"},
      {"node path", s->Get_Path(), "R\\S"},
      {"leaf path", leaf->Get_Path(), "R\\S\\X1"},
      {"top level", r->Get_Level(), 0},
      {"level two down", t->Get_Level(), 2},
  };
  for (const Row& row : rows) EXPECT_EQ(row.value, row.expected) << row.what;
}

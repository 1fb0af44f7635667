// Codification flags, operations and in-use marks, and the rights of actions.
#include "model/Visibility.h"
#include "model/testing/CatalogueTest.h"

namespace {

class CodificationRules : public cattest::CatalogueTest {
 protected:
  void SetUp() override {
    cattest::CatalogueTest::SetUp();
    topic = make<TCodificationTopic>();
    topic->Set_Topic(1);
    attribute = make<TCodificationAttribute>();
    attribute->Set_codificationTopic(topic);
    table = make<TCodificationTable>();
    table->Set_attribute(attribute);
    tmpl = make<TCodificationTemplate>();
    item = make<TCodificationTemplateItem>();
    item->Set_template(tmpl);
  }
  void TearDown() override {
    model::SetCurrentUser(nullptr);
    cattest::CatalogueTest::TearDown();
  }
  TCodificationTopic* topic;
  TCodificationAttribute* attribute;
  TCodificationTable* table;
  TCodificationTemplate* tmpl;
  TCodificationTemplateItem* item;
};

TEST_F(CodificationRules, StatusBits) {
  struct Row {
    int status;
    bool hidden, grouping, details;
  };
  for (const Row& r : {Row{0, false, false, false}, Row{1, true, false, false}, Row{6, false, true, true},
                       Row{7, true, true, true}}) {
    SCOPED_TRACE(r.status);
    attribute->Set_Status(r.status);
    EXPECT_EQ(attribute->Get_Hidden(), r.hidden);
    EXPECT_EQ(attribute->Get_Grouping(), r.grouping);
    EXPECT_EQ(attribute->Get_Details(), r.details);
  }
  auto* group = make<TCodificationGroup>();
  auto* value = make<TCodificationAttributeItem>();
  group->Set_Status(3);
  value->Set_Status(2);
  EXPECT_TRUE(group->Get_Hidden());
  EXPECT_FALSE(value->Get_Hidden());
}

TEST_F(CodificationRules, TopicOfATemplateItemFollowsItsTable) {
  EXPECT_EQ(item->Get_Topic(), 2);
  item->Set_codificationTable(table);
  EXPECT_EQ(item->Get_Topic(), 1);
  topic->Set_Topic(0);
  EXPECT_EQ(item->Get_Topic(), 0);
}

TEST_F(CodificationRules, MarkingATemplateItemInUseMarksItsTemplateTableAndAttribute) {
  item->Set_codificationTable(table);
  auto* other = make<TCodificationTemplateItem>();
  other->Set_template(make<TCodificationTemplate>());
  item->Set_InUse(true);
  EXPECT_TRUE(item->Get_InUse());
  EXPECT_TRUE(tmpl->Get_InUse());
  EXPECT_TRUE(table->Get_InUse());
  EXPECT_TRUE(attribute->Get_InUse());
  EXPECT_FALSE(other->Get_template()->Get_InUse());
  item->Set_InUse(false);
  EXPECT_FALSE(tmpl->Get_InUse());
  EXPECT_FALSE(table->Get_InUse());
  EXPECT_FALSE(attribute->Get_InUse());
  // Any other in-use object keeps only its own mark.
  table->Set_InUse(true);
  EXPECT_FALSE(attribute->Get_InUse());
}

TEST_F(CodificationRules, HiddenItemIsMadeOnce) {
  auto* shown = make<TCodificationAttributeItem>();
  shown->Set_attribute(attribute);
  auto* hidden = attribute->GetHiddenItem();
  ASSERT_NE(hidden, nullptr);
  EXPECT_NE(hidden, shown);
  EXPECT_EQ(hidden->Get_ItemValue(), " PRIVATE");
  EXPECT_EQ(hidden->Get_Status(), 1);
  EXPECT_EQ(hidden->Get_attribute(), attribute);
  EXPECT_EQ(attribute->GetHiddenItem(), hidden);
  EXPECT_EQ(attribute->Get_items().Count(), 2);
}

TEST_F(CodificationRules, GroupingAttributeAndTexts) {
  EXPECT_EQ(topic->GetGroupingAttribute(), nullptr);
  auto* grouping = make<TCodificationAttribute>();
  grouping->Set_codificationTopic(topic);
  grouping->Set_Status(2);
  EXPECT_EQ(topic->GetGroupingAttribute(), grouping);
  EXPECT_EQ(topic->GetText(0), "Профиль");
  EXPECT_EQ(topic->GetText(1), "Код профиля");
  topic->Set_Topic(2);
  EXPECT_EQ(topic->GetText(1), "");
}

TEST_F(CodificationRules, CodificationObjectByTopic) {
  auto* material = named<TMaterial>("St3");
  auto* shape = named<TShape>("Round");
  auto* sortament = named<TSortament>("Bar");
  sortament->Set_shape(shape);
  sortament->Get_material().Add(material);
  auto* instance = make<TSortamentEx>();
  instance->Set_sortamentMaterial(sortament->Get_SortamentMaterial().GetItem(0));
  auto* loose = make<TSortamentEx>();

  struct Row {
    int topic;
    TIDAbleObject* object;
    TIDAbleObject* expected;
    const char* expression;
  };
  const Row rows[] = {
      {1, instance, shape, "self.oclAsType(SortamentEx).sortamentMaterial.sortament.shape.displayName"},
      {0, instance, material, "self.oclAsType(SortamentEx).sortamentMaterial.material.nameAndDoc"},
      {2, instance, nullptr, ""},
      {1, loose, nullptr, "self.oclAsType(SortamentEx).sortamentMaterial.sortament.shape.displayName"},
      {2, material, material, "self.oclAsType(Material).nameAndDoc"},
      {0, shape, nullptr, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.expression);
    topic->Set_Topic(r.topic);
    QString expression = QStringLiteral("left over");
    EXPECT_EQ(topic->GetCodificationObject(r.object, expression), r.expected);
    EXPECT_EQ(expression, QString::fromLatin1(r.expression));
  }
}

TEST_F(CodificationRules, TemplateGroupIsTheNearestWithATemplate) {
  auto* top = make<TCodificationGroup>();
  auto* middle = make<TCodificationGroup>();
  auto* low = make<TCodificationGroup>();
  middle->Set_partOf(top);
  low->Set_partOf(middle);
  EXPECT_EQ(low->GetTemplateGroup(), nullptr);
  top->Set_template(tmpl);
  EXPECT_EQ(low->GetTemplateGroup(), top);
  EXPECT_EQ(middle->Get_templateGroup(), top);
  middle->Set_template(make<TCodificationTemplate>());
  EXPECT_EQ(low->Get_templateGroup(), middle);  // the parent's template is a dependency
  low->Set_template(tmpl);
  EXPECT_EQ(low->Get_templateGroup(), low);
}

TEST_F(CodificationRules, RightsOfTheCurrentUser) {
  auto* user = make<TAdmUser>();
  auto* role = make<TAdmRole>();
  auto* action = make<TAdmAction>();
  auto* other = make<TAdmAction>();
  action->Set_Code(12);
  other->Set_Code(13);
  role->Get_admAction().Add(action);
  user->Get_admRole().Add(role);
  model::SetCurrentUser(user);
  EXPECT_TRUE(user->CanExecute(12));
  EXPECT_FALSE(user->CanExecute(91));
  EXPECT_TRUE(action->Get_Enabled());
  EXPECT_FALSE(other->Get_Enabled());
  EXPECT_FALSE(make<TAdmUser>()->CanExecute(12));
}

}  // namespace

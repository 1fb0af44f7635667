// Which property values an object shows, on a catalogue read back from its
// file: own over inherited by definition and context, the user's visible
// definitions, the caller's definition filter and the inherited switch.
#include <gtest/gtest.h>

#include "catalogue/LookUps.h"
#include "catalogue/PropertyValues.h"
#include "catalogue/ShownPropertyValues.h"
#include "model/Visibility.h"
#include "model/testing/CatalogueDb.h"
#include "platform/testkit/TestDatabases.h"

namespace {

using catalogue::ShownPropValuesRule;

// A group "Стали" with values of A (plain and in a context), B and a
// definition the user may not see; its material "Сталь 20" holds its own A
// without context, "Сталь 45" its own A in the context; a classification
// leaf stands for "Сталь 20". The user
// has category 1 of 1 and 7; the hidden definition is in category 7 only.
class ShownValues : public ::testing::Test {
 protected:
  void SetUp() override {
    c.create(file.db());
    auto* mine = c.make<TAdmCategory>();
    mine->Set_Code(1);
    mine->Set_Enabled(true);
    auto* other = c.make<TAdmCategory>();
    other->Set_Code(7);
    other->Set_Enabled(true);
    auto* role = c.make<TAdmRole>();
    role->Get_admCategory().Add(mine);
    auto* user = c.make<TAdmUser>();
    user->Get_admRole().Add(role);

    auto* group = c.make<TMaterialGroup>("Стали");
    auto* material = c.make<TMaterial>("Сталь 20");
    material->Set_partOf(group);
    auto* context = c.make<TContext>("При 20 °C");
    TPropDef* a = definition("A");
    TPropDef* hidden = definition("H");
    QString category = model::NoCategory();
    category[6] = QLatin1Char('A');
    hidden->Set_Category(category);
    put(group, a, {}, 1);
    put(group, a, context->Get_ObjectID(), 2);
    put(group, definition("B"), {}, 3);
    put(group, hidden, {}, 4);
    put(material, a, {}, 5);
    auto* inContext = c.make<TMaterial>("Сталь 45");
    inContext->Set_partOf(group);
    put(inContext, a, context->Get_ObjectID(), 6);
    c.make<TClassificationLeaf>()->Set_protoType(material);
    c.commit();
    reopen();
  }
  void TearDown() override { model::SetCurrentUser(nullptr); }

  TPropDef* definition(const QString& code) {
    auto* d = c.make<TPropDef>("Свойство " + code);
    d->Set_Code(code);
    return d;
  }
  static void put(TPropHavingObject* owner, TPropDef* def, const QString& context, double n) {
    catalogue::SetPropertyValue(owner, def, context, {1, n, 0, 0, 0, 0, nullptr, {}, 1});
  }
  // As a new run of the program: every object read back from the file.
  void reopen() {
    model::SetCurrentUser(nullptr);
    c.reopen();
    for (const bo::ClassInfo* cls :
         {&TAdmUser::staticClassInfo(), &TPropDef::staticClassInfo(), &TMaterialGroup::staticClassInfo(),
          &TMaterial::staticClassInfo(), &TClassificationLeaf::staticClassInfo()})
      c.mapper->loadExtent(*cls);
    auto* user = c.first<TAdmUser>();
    ASSERT_NE(user, nullptr);
    user->Set_EnabledPublicCategories(true);  // a session setting, never stored
    model::SetCurrentUser(user);
  }
  template <class T>
  T* named(const QString& name) {
    for (bo::BusinessObject* o : c.sys->extentObjects(T::staticClassInfo()))
      if (static_cast<T*>(o)->Get_Name() == name) return static_cast<T*>(o);
    return nullptr;
  }
  // Each shown value as "<code> <number> <owner> own|inherited", sorted,
  // joined by "; ".
  static std::string texts(const std::vector<catalogue::ShownPropValue>& shown) {
    QStringList out;
    for (const auto& s : shown)
      out << QStringLiteral("%1 %2 %3 %4")
                 .arg(s.def->Get_Code())
                 .arg(s.value->Get_BU_Origin())
                 .arg(s.owner ? s.owner->Get_Name() : QString(), s.inherited ? "inherited" : "own");
    out.sort();
    return out.join("; ").toStdString();
  }

  testkit::TempCatalogue file;
  cattest::CatalogueDb c;
};

TEST_F(ShownValues, OwnOverInheritedVisibleOnlyFilteredAndSwitched) {
  ShownPropValuesRule onlyOwn;
  onlyOwn.inherited = false;
  ShownPropValuesRule codeB;
  codeB.definition = [](TPropDef* def) { return def->Get_Code() == "B"; };
  ShownPropValuesRule codeA;
  codeA.definition = [](TPropDef* def) { return def->Get_Code() == "A"; };
  bo::BusinessObject* leaf = c.first<TClassificationLeaf>();
  struct Case {
    const char* what;
    bo::BusinessObject* object;
    ShownPropValuesRule rule;
    std::string expected;
  } cases[] = {
      {"material: its own A hides the group's plain A, not the one in a context",
       named<TMaterial>("Сталь 20"),
       {},
       "A 2 Стали inherited; A 5 Сталь 20 own; B 3 Стали inherited"},
      {"material: its own A in the context hides the group's A in that context, not the plain one",
       named<TMaterial>("Сталь 45"),
       {},
       "A 1 Стали inherited; A 6 Сталь 45 own; B 3 Стали inherited"},
      {"material, own values only", named<TMaterial>("Сталь 20"), onlyOwn, "A 5 Сталь 20 own"},
      {"material, definitions filtered", named<TMaterial>("Сталь 20"), codeB, "B 3 Стали inherited"},
      {"material, filter and own over inherited together", named<TMaterial>("Сталь 20"), codeA,
       "A 2 Стали inherited; A 5 Сталь 20 own"},
      {"group: all its own visible values",
       named<TMaterialGroup>("Стали"),
       {},
       "A 1 Стали own; A 2 Стали own; B 3 Стали own"},
      // A leaf holds no values itself: nothing it shows is hidden by another.
      {"leaf: every value of the material, none its own",
       leaf,
       {},
       "A 1 Стали inherited; A 2 Стали inherited; A 5 Сталь 20 inherited; B 3 Стали inherited"},
      {"leaf, own values only", leaf, onlyOwn, ""},
      {"a definition has no property records", named<TPropDef>("Свойство A"), {}, ""},
      {"no object", nullptr, {}, ""},
  };
  ASSERT_NE(leaf, nullptr);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(texts(catalogue::ShownPropertyValues(k.object, k.rule)), k.expected);
  }
}

TEST_F(ShownValues, TheOwnValueDeletedShowsTheInheritedOneAgainAlsoAfterAReopen) {
  auto* material = named<TMaterial>("Сталь 20");
  ASSERT_NE(material, nullptr);
  const std::string inheritedA = "A 1 Стали inherited; A 2 Стали inherited; B 3 Стали inherited";
  for (bo::BusinessObject* l : material->Get_propDefProperties())
    for (bo::BusinessObject* v : static_cast<TProperties*>(l)->Get_propValue()) v->Delete();
  EXPECT_EQ(texts(catalogue::ShownPropertyValues(material)), inheritedA);
  c.commit();
  reopen();
  EXPECT_EQ(texts(catalogue::ShownPropertyValues(named<TMaterial>("Сталь 20"))), inheritedA);
}

}  // namespace

// Visibility of catalogue objects for the current user: the rules as one
// table of cases, and when the members compute again.
#include "model/Visibility.h"
#include "model/testing/CatalogueTest.h"

namespace {

// Checks what the visibility members of catalogue objects answer for the current user. SetUp
// builds a small catalogue around one material, its sortament and one instance, and grant decides
// which categories the user has and which are enabled. The case table combines these with category
// letters, the display mode, the material's ability and the switch for public categories. The
// later tests look at when a computed answer is dropped: a new category on the object itself does
// it, while changed rights or mode wait for an assignment to EnabledPublicCategories. User and
// mode live outside the fixture, so TearDown resets them.
const char* const kAllNine[] = {"Visible",   "VisibleM",  "VisibleP",  "VisibleS",   "VisibleDM",
                                "VisibleDP", "VisibleDS", "VisibleDT", "VisibleFlat"};

// Whose categories the current user has: every category, all enabled; only
// category 1 enabled (5 disabled, 7 not his); no enabled category.
enum class Rights { All, Only1, NoneEnabled };
// Stands for an object of the fixture, so that the constant case table can refer to objects that
// exist only once SetUp has run.
enum class Subject {
  Material,
  Instance,
  PropDef,
  LinkWithoutInstance,
  MaterialGroup,
  Shape,
  ShapeGroup,
  Processing
};

class Visibility : public cattest::CatalogueTest {
 protected:
  void SetUp() override {
    cattest::CatalogueTest::SetUp();
    for (int code : {1, 5, 7}) {
      auto* c = make<TAdmCategory>();
      c->Set_Code(code);
      cats[code] = c;
    }
    user = make<TAdmUser>();
    role = make<TAdmRole>();
    // The role has no categories yet. They come with grant, which a test calls after SetUp.
    user->Get_admRole().Add(role);
    model::SetCurrentUser(user);

    group = named<TMaterialGroup>("Steels");
    material = named<TMaterial>("St3");
    material->Set_partOf(group);
    auto* gost = named<TGOST_SORT>("GOST 2590");
    sortament = named<TSortament>("Bar");
    sortament->Set_gost_SORT(gost);
    sortament->Get_material().Add(material);
    // Adding the material created the link object, and as the sortament's first it is item 0. The
    // instance hangs on this link, which is how the material, the shape and the processing can all
    // be seen through it.
    link = sortament->Get_SortamentMaterial().GetItem(0);
    instance = make<TSortamentEx>();
    instance->Set_sortamentMaterial(link);
    shapeGroup = named<TShapeGroup>("Bars");
    shape = named<TShape>("Round");
    shape->Set_partOf(shapeGroup);
    sortament->Set_shape(shape);
    processing = named<TProcessing>("Hot rolled");
    sortament->Set_processing(processing);
    propDef = named<TPropDef>("Density");
    // A second sortament and material whose link gets no instance, for the cases about a bare
    // link.
    auto* strip = named<TSortament>("Strip");
    strip->Get_material().Add(named<TMaterial>("St20"));
    bareLink = strip->Get_SortamentMaterial().GetItem(0);
  }
  void TearDown() override {
    model::SetCurrentUser(nullptr);
    model::SetApplicabilityDisplayMode(false);
    cattest::CatalogueTest::TearDown();
  }
  // Adds to what the role already has, so it is meant to be called once after each SetUp.
  void grant(Rights r) {
    const std::vector<int> codes = r == Rights::All     ? std::vector<int>{1, 5, 7}
                                   : r == Rights::Only1 ? std::vector<int>{1, 5}
                                                        : std::vector<int>{5};
    for (int code : codes) role->Get_admCategory().Add(cats[code]);
    // Enabled is set on all three categories, whether the user has them or not. With NoneEnabled,
    // category 1 is still switched on, but the role holds only 5, so none of the user's own
    // categories is enabled. With Only1 the role holds 1 and 5, and only 1 is enabled.
    for (auto& [code, c] : cats) c->Set_Enabled(r == Rights::All || code == 1);
  }
  // "1A 5T": letters at codes; every other letter "N".
  static QString letters(const char* spec) {
    // Code n sits at index n - 1: "1A 5T" puts A at index 0 and T at index 4. An empty spec leaves
    // the text as NoCategory gives it. A code must lie within that text's length.
    QString s = model::NoCategory();
    for (const QString& part : QString::fromLatin1(spec).split(' ', Qt::SkipEmptyParts))
      s[part.left(part.size() - 1).toInt() - 1] = part.back();
    return s;
  }
  // Gives the pointer of the current setup. The objects are made anew by every SetUp, so a result
  // must not be kept across one.
  TCategoryObject* subject(Subject s) {
    switch (s) {
      case Subject::Material:
        return material;
      case Subject::Instance:
        return instance;
      case Subject::PropDef:
        return propDef;
      case Subject::LinkWithoutInstance:
        return bareLink;
      case Subject::MaterialGroup:
        return group;
      case Subject::Shape:
        return shape;
      case Subject::ShapeGroup:
        return shapeGroup;
      case Subject::Processing:
        return processing;
    }
    // The switch covers all values of the enum; this return only closes the path that the compiler
    // still sees.
    return nullptr;
  }
  // Finds the member by name in the object's own class, which lets the table hold plain names. The
  // name must exist there, since the result is used without a check.
  static bool read(TCategoryObject* o, const char* member) {
    return o->value(o->classInfo().findMember(QString::fromLatin1(member))->index).toBool();
  }

  std::map<int, TAdmCategory*> cats;
  TAdmUser* user;
  TAdmRole* role;
  TMaterialGroup* group;
  TMaterial* material;
  TSortament* sortament;
  TSortamentMaterial *link, *bareLink;
  TSortamentEx* instance;
  TPropDef* propDef;
  TShapeGroup* shapeGroup;
  TShape* shape;
  TProcessing* processing;
};

// One row holds the state that MatrixOfCases sets up, so no row depends on another. The instance
// letters go to the fixture's single instance whatever the subject is, because other objects may
// be seen through it. When the subject is that instance, both letter fields name the same object
// and carry the same text.
struct Case {
  const char* name;
  Subject subject;
  const char* letters;          // of the subject
  const char* instanceLetters;  // of the material's instance
  Rights rights;
  bool publicShown;    // EnabledPublicCategories
  bool mode;           // applicability display mode
  int ability;         // of the material
  const char* member;  // "*": all nine
  bool expected;
};

// Rows are best read in groups that differ in one input. With Only1 and public categories shown, a
// material without letters has VisibleM true with the mode off, false with the mode on at ability
// 0 and true at ability 1. With "1A" it is true in that mode even at ability 0. With "1T 5A" it is
// false: being assigned in disabled category 5 outweighs being transparent in enabled category 1.
const Case kCases[] = {
    {"sees all", Subject::Material, "1A", "", Rights::All, true, true, 0, "*", true},
    {"sees all, an instance", Subject::Instance, "5T", "5T", Rights::All, true, false, 0, "*", true},
    {"sees nothing", Subject::Material, "", "", Rights::NoneEnabled, false, false, 1, "*", false},
    {"sees nothing, a property", Subject::PropDef, "", "", Rights::NoneEnabled, false, false, 0, "*", false},
    {"a material has no Visible row", Subject::Material, "1A", "", Rights::Only1, true, false, 1, "Visible",
     false},
    {"a property shows in flat lists", Subject::PropDef, "1A", "", Rights::Only1, false, false, 0,
     "VisibleFlat", true},
    {"a property without category", Subject::PropDef, "", "", Rights::Only1, false, false, 0, "Visible",
     true},
    {"a property in an enabled category", Subject::PropDef, "1T", "", Rights::Only1, false, false, 0,
     "Visible", true},
    {"a property in a disabled category", Subject::PropDef, "5A", "", Rights::Only1, true, false, 0,
     "Visible", false},
    {"transparent only is public, shown", Subject::Instance, "1T 5T", "1T 5T", Rights::Only1, true, false, 0,
     "VisibleFlat", true},
    {"transparent only is public, hidden", Subject::Instance, "1T 5T", "1T 5T", Rights::Only1, false, false,
     0, "VisibleFlat", false},
    {"an instance assigned to an enabled category", Subject::Instance, "1A", "1A", Rights::Only1, false,
     false, 0, "Visible", true},
    {"an instance assigned to a disabled category", Subject::Instance, "5A", "5A", Rights::Only1, true, false,
     0, "Visible", false},
    {"a link without instances", Subject::LinkWithoutInstance, "1A", "", Rights::Only1, true, false, 0,
     "Visible", false},
    {"public material", Subject::Material, "", "", Rights::Only1, true, false, 0, "VisibleM", true},
    {"public material, mode on, not applicable", Subject::Material, "", "", Rights::Only1, true, true, 0,
     "VisibleM", false},
    {"public material, mode on, applicable", Subject::Material, "", "", Rights::Only1, true, true, 1,
     "VisibleM", true},
    {"assigned material, mode on", Subject::Material, "1A", "", Rights::Only1, true, true, 0, "VisibleM",
     true},
    {"material in a disabled category", Subject::Material, "5A", "", Rights::Only1, true, false, 1,
     "VisibleM", false},
    {"assigned in a disabled category, transparent in an enabled one", Subject::Material, "1T 5A", "",
     Rights::Only1, true, false, 0, "VisibleM", false},
    {"an instance assigned in a disabled category, transparent in an enabled one", Subject::Instance, "1T 5A",
     "1T 5A", Rights::Only1, true, false, 0, "VisibleFlat", false},
    {"transparent material, public hidden", Subject::Material, "1T", "", Rights::Only1, false, false, 0,
     "VisibleM", true},
    {"no category, mode on, public hidden", Subject::Material, "", "1A", Rights::Only1, false, true, 1,
     "VisibleM", false},
    {"assigned, mode on, public hidden, applicable", Subject::Material, "1A", "", Rights::Only1, false, true,
     1, "VisibleM", true},
    {"transparent, mode on, public hidden, a visible instance", Subject::Material, "5T", "1A", Rights::Only1,
     false, true, 0, "VisibleP", true},
    {"transparent, mode on, public hidden, no visible instance", Subject::Material, "5T", "5A", Rights::Only1,
     false, true, 0, "VisibleDM", false},
    {"group of a visible material", Subject::MaterialGroup, "1T", "", Rights::Only1, false, false, 0,
     "VisibleM", false},
    {"group falls back to the open default", Subject::MaterialGroup, "", "", Rights::Only1, true, false, 0,
     "VisibleM", true},
    {"a shape seen through an instance of its sortament", Subject::Shape, "", "1A", Rights::Only1, false,
     false, 0, "VisibleS", true},
    {"a shape whose instances are in a disabled category", Subject::Shape, "", "5A", Rights::Only1, false,
     false, 0, "VisibleS", false},
    {"a shape, mode on, its sortament not in use", Subject::Shape, "", "1A", Rights::Only1, false, true, 0,
     "VisibleS", false},
    {"a shape group of a shape seen", Subject::ShapeGroup, "", "1A", Rights::Only1, false, false, 0,
     "VisibleS", true},
    {"a processing seen through an instance of its sortament", Subject::Processing, "", "1A", Rights::Only1,
     false, false, 0, "VisibleP", true},
    {"a processing has no shape row", Subject::Processing, "", "1A", Rights::Only1, false, false, 0,
     "VisibleS", false},
    {"a shape has no processing row", Subject::Shape, "", "1A", Rights::Only1, false, false, 0, "VisibleP",
     false},
};

TEST_F(Visibility, MatrixOfCases) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Every row needs a fresh catalogue, since grant only adds to the role. The calls stay paired:
    // the first TearDown ends the framework's own SetUp, and the last SetUp is ended by the
    // framework's TearDown.
    TearDown();
    SetUp();
    grant(c.rights);
    model::SetApplicabilityDisplayMode(c.mode);
    material->Set_Ability(c.ability);
    instance->Set_Category(letters(c.instanceLetters));
    // Set after the instance's letters, so the subject's own letters are the ones that stay if
    // both are the same object.
    subject(c.subject)->Set_Category(letters(c.letters));
    // Comes last because this assignment is what makes the visibility members take up the rights
    // and the mode set above.
    user->Set_EnabledPublicCategories(c.publicShown);
    // Wrapped in QByteArray so that the characters are compared and not two pointers.
    if (QByteArray(c.member) == "*") {
      for (const char* m : kAllNine) EXPECT_EQ(read(subject(c.subject), m), c.expected) << m;
    } else {
      EXPECT_EQ(read(subject(c.subject), c.member), c.expected) << c.member;
    }
  }
}

// The group's material is in category 1 and shown, so the group is too.
TEST_F(Visibility, GroupShowsWhatItsMaterialsShow) {
  grant(Rights::Only1);
  material->Set_Category(letters("1A"));
  user->Set_EnabledPublicCategories(false);
  // The group has been given no letters of its own here; the answer comes from St3, which is in
  // it.
  EXPECT_TRUE(group->Get_VisibleM());
  material->Set_Category(letters("5A"));
  user->Set_EnabledPublicCategories(false);  // the refresh the windows make
  EXPECT_FALSE(group->Get_VisibleM());
}

TEST_F(Visibility, OtherInputsTakeEffectOnlyWhenPublicCategoriesAreAssigned) {
  grant(Rights::Only1);
  material->Set_Category(letters("1A"));
  auto* publicMaterial = named<TMaterial>("St10");
  user->Set_EnabledPublicCategories(true);
  ASSERT_TRUE(material->Get_VisibleM());
  ASSERT_TRUE(publicMaterial->Get_VisibleM());

  // Both changes would hide the materials, yet the answers read before them still stand and count
  // as current.
  cats[1]->Set_Enabled(false);
  model::SetApplicabilityDisplayMode(true);
  EXPECT_TRUE(material->Get_VisibleM());
  EXPECT_TRUE(publicMaterial->Get_VisibleM());
  EXPECT_TRUE(material->isCurrent(TCategoryObject::kVisibleM));

  // Assigns the value it already has. The assignment alone, not a change of value, drops the
  // computed answers.
  user->Set_EnabledPublicCategories(true);
  // Must come before the next read, which computes the member and makes it current again.
  EXPECT_FALSE(material->isCurrent(TCategoryObject::kVisibleM));
  // Now computed with category 1 disabled, so the material assigned to it is hidden.
  EXPECT_FALSE(material->Get_VisibleM());
  EXPECT_FALSE(publicMaterial->Get_VisibleM());  // not applicable in that mode
}

TEST_F(Visibility, ChangingTheCategoryComputesAgain) {
  grant(Rights::Only1);
  user->Set_EnabledPublicCategories(false);
  material->Set_Category(letters("5A"));
  // This read makes the member hold an answer, so the next check shows that a new category
  // replaces it. Category 5 is disabled under Only1 and category 1 is enabled.
  ASSERT_FALSE(material->Get_VisibleFlat());
  material->Set_Category(letters("1A"));
  EXPECT_TRUE(material->Get_VisibleFlat());
}

// Reading other objects' members does not tie a visibility member to them.
TEST_F(Visibility, ReadsDoNotSubscribeBeyondTheRuleInputs) {
  grant(Rights::Only1);
  user->Set_EnabledPublicCategories(false);
  material->Set_Category(letters("5T"));
  instance->Set_Category(letters("1A"));
  model::SetApplicabilityDisplayMode(true);
  // The material is only transparent in category 5, and with the mode on and public categories
  // hidden it shows because its instance is assigned to enabled category 1.
  ASSERT_TRUE(material->Get_VisibleM());
  // Takes that reason away, but the material's answer stays current until the assignment below,
  // after which it computes to false.
  instance->Set_Category(letters("5A"));
  EXPECT_TRUE(material->isCurrent(TCategoryObject::kVisibleM));
  user->Set_EnabledPublicCategories(false);
  EXPECT_FALSE(material->Get_VisibleM());
}

TEST_F(Visibility, CategoryOperations) {
  auto* c5 = cats[5];
  material->Set_Category(letters("5T"));
  EXPECT_EQ(material->CategorySybmol(c5), QLatin1Char('T'));
  EXPECT_EQ(material->CategorySybmol(cats[1]), QLatin1Char('N'));
  // An empty category text is not the same as one full of N: the symbol is then E.
  material->Set_Category(QString());
  EXPECT_EQ(material->CategorySybmol(c5), QLatin1Char('E'));

  // A material's members: its sortaments and its instances.
  auto* second = named<TSortament>("Sheet");
  second->Get_material().Add(material);
  sortament->Set_Category(letters("5A"));
  second->Set_Category(letters("5T"));
  instance->Set_Category(letters("1A"));
  // In category 5 the two sortaments count, one with A and one with T, while the instance has N
  // there. Only the A counts as assigned, which gives 1. In category 1 the instance alone counts.
  EXPECT_EQ(material->MemberCount(c5), 2);
  EXPECT_EQ(material->AssignedMemberCount(c5), 1);
  EXPECT_EQ(material->MemberCount(cats[1]), 1);
}

TEST_F(Visibility, DeletingACategoryClearsOnlyItsLetter) {
  material->Set_Category(letters("1A 5A 7T"));
  material->Get_categoryObject().Add(cats[5]);
  // The pointer in cats is not reset by this, so nothing after it may use cats[5].
  cats[5]->Delete();
  EXPECT_EQ(material->Get_Category(), letters("1A 7T"));
}

TEST_F(Visibility, DisplayNamesAndTheUsersCategories) {
  grant(Rights::Only1);
  EXPECT_EQ(material->Get_coDisplayName(), "St3");
  // The sortament has the name "Bar" but shows no display name of its own; the link joins the
  // sortament's and the material's names.
  EXPECT_EQ(sortament->Get_coDisplayName(), "");
  EXPECT_EQ(link->Get_coDisplayName(), "Bar St3");
  material->Set_Name("St4");
  EXPECT_EQ(link->Get_coDisplayName(), "Bar St4");
  // Assigned means that one of the user's roles has the category. Category 5 is disabled here and
  // still counts, while 7 was never given to the role.
  EXPECT_TRUE(cats[5]->Get_AssignedToCurrentUser());
  EXPECT_FALSE(cats[7]->Get_AssignedToCurrentUser());
  EXPECT_EQ(material->Get_activeUser(), user);
}

}  // namespace

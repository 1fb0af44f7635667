// The model as described: counts, registration, member numbering.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "model/MaterialClasses_classes.h"

namespace {

// The tests below read the class descriptions directly through this reference. Only the
// registration test goes through the process-wide registry, whose state other tests may share, and
// it therefore has to empty and restore it.
const bo::ModelInfo& M() { return BusinessClasses_model(); }

// Lists the names in the order of the member numbers, inherited members included. The class is
// dereferenced unchecked, so a misspelt name crashes instead of failing an expectation.
QStringList memberNames(const QString& cls) {
  QStringList out;
  for (const bo::MemberInfo* m : M().findClass(cls)->members) out << m->name;
  return out;
}

// The uses other tests of this process still hold (the shipped sample
// installs the model once for the whole process), given up for a check that
// starts from no registration and taken again afterwards.
class HeldUses {
 public:
  // Gives up one use at a time until the registry no longer finds the model, counting as it goes:
  // with two uses held, held_ ends at 2 and the registration is gone.
  HeldUses() {
    for (; held_ < kMost && bo::findModelRegistration(u"BusinessClasses"); ++held_)
      UnregisterBusinessClasses();
  }
  // Takes back exactly as many uses as were given up. As a destructor it also runs when an ASSERT
  // leaves the test early, so later tests find the model registered as before.
  ~HeldUses() {
    for (int i = 0; i < held_; ++i) RegisterBusinessClasses();
  }
  // A copy would take the same uses back a second time and leave the count too high.
  HeldUses(const HeldUses&) = delete;
  HeldUses& operator=(const HeldUses&) = delete;

 private:
  static constexpr int kMost = 1000;  // a registration not made by a use is never given up
  int held_ = 0;
};

}  // namespace

TEST(ModelCensus, ClassCounts) {
  int abstract = 0;
  QStringList transients;
  for (const bo::ClassInfo* c : M().classes()) {
    // The flag adds 1 for an abstract class and 0 for any other.
    abstract += c->abstract;
    if (c->transient) transients << c->name;
  }
  EXPECT_EQ(M().classes().size(), 90u);
  EXPECT_EQ(abstract, 23);
  // The figures are tied together: 90 classes less 23 abstract leave 67, and 90 less the 3
  // transient ones leave 87. A new class changes the total and at least one of the two remainders.
  EXPECT_EQ(int(M().classes().size()) - abstract, 67);
  EXPECT_EQ(int(M().classes().size()) - transients.size(), 87);
  // Sorted so that the comparison does not depend on the order in which the model lists its
  // classes.
  transients.sort();
  EXPECT_EQ(transients, (QStringList{"Dummy", "MEntity", "MUnit"}));
  EXPECT_EQ(M().name(), "BusinessClasses");
  EXPECT_EQ(M().unit(), "MaterialClasses");
  EXPECT_EQ(M().root().name, "BusinessClassesRoot");
}

TEST(ModelCensus, AttributesCountTheTwoPlainFieldsOfTheRoot) {
  // A class's member list also holds what it inherits. The owner test counts each attribute once,
  // at the class that declares it.
  int members = 0;
  for (const bo::ClassInfo* c : M().classes())
    for (const bo::MemberInfo* m : c->members)
      if (m->owner == c && m->isAttribute()) ++members;
  // Tag and DirtyStatus are fields of every object, not members.
  EXPECT_EQ(members, 147);
  QFile f(QString::fromUtf8(MODEL_JSON));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  int described = 0;
  // A missing or unreadable array counts as empty, so a damaged description shows up as a wrong
  // total rather than as an error.
  for (const QJsonValue c : QJsonDocument::fromJson(f.readAll()).object().value("classes").toArray())
    described += c.toObject().value("attributes").toArray().size();
  // The description lists the root's two plain fields as attributes, hence 147 + 2 = 149.
  EXPECT_EQ(described, 149);
}

TEST(ModelCensus, AssociationsAndLinkClasses) {
  int stored = 0, external = 0, derived = 0;
  QStringList links;
  for (const bo::AssociationInfo* a : M().associations()) {
    switch (a->storage) {
      case bo::Storage::Stored:
        ++stored;
        break;
      case bo::Storage::External:
        ++external;
        break;
      // Both kinds of derived association share one counter; the 26 below does not tell them
      // apart.
      case bo::Storage::DerivedOcl:
      case bo::Storage::DerivedCode:
        ++derived;
        break;
      // Counted nowhere. As 49 + 9 + 26 already makes the 84 associations, an association of this
      // kind would make the figures disagree.
      case bo::Storage::Transient:
        break;
    }
    // Most associations have no link class, and the pointer is then null.
    if (a->linkClass) links << a->linkClass->name;
  }
  EXPECT_EQ(M().associations().size(), 84u);
  EXPECT_EQ(stored, 49);
  EXPECT_EQ(external, 9);
  EXPECT_EQ(derived, 26);
  links.sort();
  EXPECT_EQ(links,
            (QStringList{"Categories", "CodificationCode", "CodificationObject", "CodificationObjectCode",
                         "CodificationObjectInTable", "DefinedSizeValue", "Properties", "RoleAction",
                         "RoleCategory", "RoleUser", "SortamentMaterial", "Substitution"}));
}

TEST(ModelCensus, RegistrationOrderAndChecksum) {
  // The names are split at single spaces, so each piece of the literal except the last must end
  // with one space. Without it two names merge; a doubled space yields an empty name.
  const QStringList expected =
      QStringLiteral(
          "BusinessClassesRoot AccessStatus AdmElement Article ArticleAbleObject AssemblyMember "
          "ClassificationElement CodificationAbsCode CodificationAttributeItem CodificationObject "
          "CodificationObjectCode CodificationObjectInTable DesignationPattern Dummy ExternalReference "
          "FieldDef "
          "OrderedItem Properties PropValueNumeric Substitution Version Categories RoleAction RoleCategory "
          "RoleUser AdmLeaf AdmNode CategoryObject CodificationInUseObject Classification "
          "ClassificationObject "
          "ExternalEnum ExternalProp ExternalPropDef ExternalPropDefCategory CodificationCode "
          "CodificationTSV "
          "MEntityReference PropDefEnumItem TypoSizeValue DefinedSizeValue PropValue AdmAction AdmCategory "
          "AdmRole AdmUser AdmActionGroup AdmCategoryGroup AdmRoleGroup AdmUserGroup IDAbleObject "
          "SortamentMaterial CodificationNamedObject CodificationTemplateItem ClassificationLeaf "
          "ClassificationNode VersionAbleObject CodificationAttribute CodificationGroup CodificationTable "
          "CodificationTemplate CodificationTopic NameAbleObject ExtApp GOST PropHavingObject Sortament "
          "GOST_Mat Gost_Proc GOST_SORT GOST_TU AbsTreeElement Assembly SortamentEx AbsTreeLeaf AbsTreeNode "
          "Context Material MUnit Processing PropDefAbs Shape ContextGroup MaterialGroup MEntity "
          "ProcessingGroup PropDefGroup ShapeGroup DefinedSizeDef PropDef")
          .split(' ');
  // Must come before the check below and live to the end of the test: its constructor empties the
  // registry, and its destructor restores the earlier uses after this test has given up its own
  // two.
  const HeldUses held;
  ASSERT_FALSE(bo::findModelRegistration(u"BusinessClasses"));
  RegisterBusinessClasses();
  RegisterBusinessClasses();  // nested start-up: counted, no second registration
  const bo::ModelRegistration* r = bo::findModelRegistration(u"BusinessClasses");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->checksum, "1840877567");
  QStringList bound, lists;
  // Each binding carries the class name and the name of its list class, so the two lists run in
  // parallel and their ends can be checked against the first and last class.
  for (const bo::ClassBinding& b : r->bindings) {
    bound << b.className;
    lists << b.listClassName;
  }
  EXPECT_EQ(bound, expected);
  EXPECT_EQ(lists.front(), "TBusinessClassesRootList");
  EXPECT_EQ(lists.back(), "TPropDefList");
  // Two registrations were counted, so the first release leaves the model registered and only the
  // second removes it. The pointer r is not used from here on.
  UnregisterBusinessClasses();
  EXPECT_TRUE(bo::findModelRegistration(u"BusinessClasses"));
  UnregisterBusinessClasses();
  EXPECT_FALSE(bo::findModelRegistration(u"BusinessClasses"));
}

// Inherited members first, from the root down; then attributes, then roles
// by association order, each link-class role followed by its link objects;
// a link class ends with its two link ends.
TEST(ModelCensus, MemberNumbering) {
  const QStringList categoryObject =
      QStringLiteral(
          "ClassID BoldID bCR article Visible Status AbilityVisible Category coDisplayName VisibleM VisibleP "
          "VisibleS VisibleDM VisibleDP VisibleDS VisibleDT VisibleFlat CategoryClassCanAssign "
          "CategoryClassEnabled CategoryClassIsGroup CategoryClassName CategoryClassVisible "
          "CategoryClassEvent "
          "categoryObject Categories allCategories notPresentCategories cMembers activeUser")
          .split(' ');
  // Built on the list above, as numbering continues from the parent class. The first list fills
  // numbers 0 to 28, so ObjectID gets 29, and parents, the last one here, gets 48.
  const QStringList treeElement =
      categoryObject +
      QStringLiteral(
          "ObjectID DisplayName externalReference VersionID Name Description CodificationCode "
          "PersistentCodificationCode codificationTable CodificationObjectInTable codificationGroup "
          "CodificationObject classificationLeaf assemblyMember propDef propDefProperties Path "
          "inhProp partOf parents")
          .split(' ');
  // Each row gives the full list, so a member inserted in a base class shifts the numbers of every
  // class below it and has to be added to the shared lists above.
  struct Case {
    const char* cls;
    QStringList members;
  } cases[] = {
      {"Properties",
       {"ClassID", "BoldID", "bCR", "sortamentMaterial", "propValue", "propDef", "propHavingObject"}},
      {"SortamentMaterial",
       categoryObject + QStringList{"inhProp", "sortamentEx", "gost_TU", "sortament", "material"}},
      {"Material",
       treeElement + QStringLiteral("NameAndDoc Code Ability gost_Mat substitutes "
                                    "substitutesSubstitution substitutedby substitutedbySubstitution "
                                    "sortament SortamentMaterial")
                         .split(' ')},
      {"PropDef", treeElement + QStringLiteral("Code PropType xUnit mEntityReference Options fieldDef items "
                                               "propHavingObject propHavingObjectProperties")
                                    .split(' ')},
      {"Substitution", {"ClassID", "BoldID", "bCR", "Description", "substitutedby", "substitutes"}},
  };
  for (const Case& c : cases) EXPECT_EQ(memberNames(c.cls), c.members) << c.cls;
  // The generated constants must equal the positions in the lists: 49 inherited members take 0 to
  // 48, so NameAndDoc, the first of Material's own, is 49, and SortamentMaterial, nine places on,
  // is 58.
  EXPECT_EQ(TMaterial::kNameAndDoc, 49);
  EXPECT_EQ(TMaterial::kSortamentMaterial, 58);
  EXPECT_EQ(TBusinessClassesRoot::kClassID, 0);
  EXPECT_EQ(TBusinessClassesRoot::kBoldID, 1);
}

// Class numbers are separate from the registration order: Properties has number 4 but is the
// eighteenth class registered, and AssemblyMember follows Assembly here although it is registered
// long before it.
TEST(ModelCensus, FixedClassNumbersTablesAndColumns) {
  struct Case {
    const char* cls;
    int number;
  } cases[] = {{"Properties", 4}, {"PropValue", 13},      {"ExtApp", 61},
               {"Assembly", 62},  {"AssemblyMember", 63}, {"Version", 85}};
  for (const Case& c : cases)
    EXPECT_EQ(M().findClass(QString::fromLatin1(c.cls))->typeNumber, c.number) << c.cls;
  EXPECT_EQ(M().root().table, "BOLD_OBJECT");
  EXPECT_EQ(M().findClass(u"GOST_Mat")->table, "GOST_MAT");
  // The two single roles held by the other end have no column of their own.
  EXPECT_TRUE(M().findClass(u"GOST_TU")->findMember(u"designationPattern")->column.isEmpty());
  EXPECT_TRUE(M().findClass(u"TypoSizeValue")->findMember(u"codificationTSV")->column.isEmpty());
  // This column alone holds the link, so the conditions reach their pattern by searching the
  // patterns and not by a value of their own.
  EXPECT_EQ(M().findClass(u"DesignationPattern")->findMember(u"gost_TU")->column, "GOST_TU");
}

TEST(ModelCensus, CascadeRoles) {
  // Filled only with roles the class itself declares. Without the owner test
  // ArticleAbleObject.article would appear again for Material and every other class that inherits
  // it.
  QStringList cascade;
  for (const bo::ClassInfo* c : M().classes())
    for (const bo::MemberInfo* m : c->members)
      if (m->owner == c && m->isRole() && m->deleteAction == bo::DeleteAction::Cascade)
        cascade << c->name + "." + m->name;
  cascade.sort();
  // Each entry names the class whose deletion spreads and the role it spreads along. SortamentEx
  // can be reached from two sides: deleting either its SortamentMaterial or its TypoSizeValue
  // deletes it too.
  EXPECT_EQ(cascade, (QStringList{"AbsTreeNode.parts", "AdmNode.parts", "ArticleAbleObject.article",
                                  "CodificationAttribute.items", "CodificationGroup.members",
                                  "CodificationTemplate.items", "FieldDef.baseTo", "GOST_SORT.sortament",
                                  "PropDef.items", "PropDefEnumItem.propValue", "Properties.propValue",
                                  "SortamentMaterial.sortamentEx", "TypoSizeValue.sortamentEx"}));
}

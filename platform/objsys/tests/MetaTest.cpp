#include <gtest/gtest.h>

#include "platform/objsys/Meta.h"
#include "platform/objsys/tests/Fixture.h"

namespace {

QStringList memberNames(const bo::ClassInfo& c) {
  QStringList out;
  for (const bo::MemberInfo* m : c.members) out << m->name;
  return out;
}

TEST(Meta, MemberOrderInheritedFirstThenAttributesThenRolesWithLinkListsAndLinkEnds) {
  const bo::ModelInfo& m = TestClasses_model();
  // Plain fields are no members; the root has none left.
  EXPECT_EQ(m.root().memberCount(), 0);
  EXPECT_EQ(memberNames(*m.findClass(u"Leaf")),
            QStringList({"Name", "Code", "Description", "DisplayName", "partOf", "Marker", "Scratch",
                         "ParentName", "items", "doc", "Usage"}));
  EXPECT_EQ(memberNames(*m.findClass(u"Node")), QStringList({"Name", "Code", "Description", "DisplayName",
                                                             "partOf", "PartCount", "parts", "leaves"}));
  // A non-navigable end of a stored association is still a member.
  EXPECT_EQ(memberNames(*m.findClass(u"Doc")), QStringList({"Name", "Code", "Description", "DisplayName",
                                                            "leaf", "Usage", "watcher", "favourite"}));
  EXPECT_EQ(memberNames(*m.findClass(u"Usage")), QStringList({"Note", "doc", "leaf"}));
  // Generated index constants agree with the metadata.
  EXPECT_EQ(TLeaf::kitems, m.findClass(u"Leaf")->findMember(u"items")->index);
  EXPECT_EQ(TNode::kparts, 6);
}

TEST(Meta, ClassOrderIsRootThenLevelByLevelByNameWithoutCase) {
  QStringList names;
  for (const bo::ClassInfo* c : TestClasses_model().classes()) names << c->name;
  EXPECT_EQ(names, QStringList({"TestRoot", "Item", "Named", "Scratchpad", "Usage", "AbsElement", "Doc",
                                "Leaf", "Node"}));
  RegisterTestClasses();
  const bo::ModelRegistration* reg = bo::findModelRegistration(u"testclasses");
  ASSERT_TRUE(reg);
  EXPECT_EQ(reg->checksum, "42");
  ASSERT_EQ(reg->bindings.size(), size_t(9));
  EXPECT_EQ(reg->bindings[0].className, "TestRoot");
  EXPECT_EQ(reg->bindings[8].listClassName, "TNodeList");
  // Counted: a nested registration is undone by its own unregistration only.
  RegisterTestClasses();
  UnregisterTestClasses();
  EXPECT_TRUE(bo::findModelRegistration(u"TestClasses"));
  UnregisterTestClasses();
  EXPECT_FALSE(bo::findModelRegistration(u"TestClasses"));
}

TEST(Meta, LookUpsIgnoreCaseAndConformanceFollowsTheTree) {
  const bo::ModelInfo& m = TestClasses_model();
  const bo::ClassInfo* leaf = m.findClass(u"LEAF");
  ASSERT_TRUE(leaf);
  EXPECT_EQ(leaf->findMember(u"PARTOF"), leaf->findMember(u"partOf"));
  EXPECT_EQ(leaf->findMember(u"nosuch"), nullptr);
  EXPECT_EQ(m.findClass(u"nosuch"), nullptr);
  EXPECT_TRUE(leaf->isA(*m.findClass(u"named")));
  EXPECT_FALSE(m.findClass(u"Named")->isA(*leaf));
  EXPECT_EQ(leaf->typeName, "TLeaf");
  EXPECT_EQ(leaf->typeNumber, 8);
  EXPECT_EQ(leaf->table, "LEAF");
  EXPECT_TRUE(m.findClass(u"Named")->table.isEmpty());
}

TEST(Meta, MemberPropertiesAndEnds) {
  const bo::ModelInfo& m = TestClasses_model();
  const bo::ClassInfo& leaf = *m.findClass(u"Leaf");
  const bo::MemberInfo* code = leaf.findMember(u"Code");
  EXPECT_EQ(code->length, 20);
  EXPECT_TRUE(code->nullable);
  EXPECT_EQ(code->initial.toString(), "X");
  EXPECT_EQ(code->column, "CODE");
  EXPECT_EQ(leaf.findMember(u"Name")->length, 50);
  EXPECT_EQ(m.findClass(u"Item")->findMember(u"S1")->length, 100);  // the model's default
  EXPECT_TRUE(leaf.findMember(u"Description")->fetchOnFirstUse);
  EXPECT_TRUE(leaf.findMember(u"Scratch")->column.isEmpty());
  EXPECT_TRUE(leaf.findMember(u"Marker")->settable);
  const bo::MemberInfo* parts = m.findClass(u"Node")->findMember(u"parts");
  EXPECT_EQ(parts->deleteAction, bo::DeleteAction::Cascade);  // composite
  EXPECT_EQ(parts->otherEnd, leaf.findMember(u"partOf"));
  EXPECT_EQ(leaf.findMember(u"partOf")->column, "PARTOF");
  const bo::MemberInfo* doc = leaf.findMember(u"doc");
  EXPECT_EQ(doc->linkObjects, leaf.findMember(u"Usage"));
  EXPECT_EQ(doc->linkObjects->otherEnd, m.findClass(u"Usage")->findMember(u"leaf"));
  EXPECT_EQ(m.findClass(u"Item")->findMember(u"Count")->initial.isValid(), false);
  EXPECT_EQ(m.findClass(u"Named")->concreteClasses().size(), size_t(3));
}

// Malformed descriptions are refused with a message naming the fault.
TEST(Meta, ChecksOfTheDescription) {
  const char* base = R"({"model":"M","root":"R","unit":"U","classes":[{"name":"R"},%1],"associations":[%2]})";
  struct Case {
    const char* classes;
    const char* assocs;
    const char* message;
  } cases[] = {
      {R"({"name":"A"},{"name":"a"})", "", "class name a is used twice"},
      {R"({"name":"A","super":"B"})", "", "unknown superclass B"},
      {R"({"name":"A","attributes":[{"name":"x"},{"name":"X"}]})", "", "member name X is used twice"},
      {R"({"name":"A","attributes":[{"name":"x","type":"Date"}]})", "", "unknown type \"Date\""},
      {R"({"name":"A","attributes":[{"name":"x","storage":"derivedOcl"}]})", "", "\"ocl\" is given exactly"},
      {R"({"name":"A","attributes":[{"name":"x","settable":true}]})", "",
       "\"settable\" is for storage derivedCode"},
      {R"({"name":"A","colour":1})", "", "unknown key \"colour\""},
      {R"({"name":"A","attributes":[{"name":"x","storage":"derivedCode"}]},{"name":"B","super":"A",)"
       R"("reverseOverrides":["x"]})",
       "", "\"reverseOverrides\" names x, which is no inherited settable member"},
      {R"({"name":"A","typeNumber":3},{"name":"B","typeNumber":3})", "", "type number 3 is given twice"},
      {R"({"name":"A"})",
       R"({"name":"X","ends":[{"class":"A","role":"r","target":"R"},{"class":"A","role":"s","target":"A"}]})",
       "end 1 targets R but the other end belongs to A"},
      {R"({"name":"A"},{"name":"L"})",
       R"({"name":"X","linkClass":"L","linkEnds":[{"role":"r","target":"A"},{"role":"q","target":"R"}],)"
       R"("ends":[{"class":"R","role":"r","target":"A","mult":"*","linkRole":"L"},)"
       R"({"class":"A","role":"s","target":"R","mult":"*","linkRole":"L"}]})",
       "\"linkEnds\" must name the role and target of each end"},
      {R"({"name":"A"})",
       R"({"name":"X","ends":[{"class":"A","role":"r","target":"R","mult":"2"},{"class":"R","role":"s","target":"A"}]})",
       "unknown multiplicity \"2\""},
  };
  for (const Case& c : cases) {
    const QByteArray json =
        QString::fromLatin1(base).arg(QLatin1String(c.classes), QLatin1String(c.assocs)).toUtf8();
    try {
      bo::ModelInfo::fromJson(json);
      ADD_FAILURE() << "accepted: " << c.classes << c.assocs;
    } catch (const bo::ModelError& e) {
      EXPECT_TRUE(e.message().contains(QLatin1String(c.message))) << qPrintable(e.message());
    }
  }
}

}  // namespace

// Persistence adapters: the interfaces the model gives them, their method
// order, and reading and writing stored contents through them.
#include <gtest/gtest.h>

#include <QSet>
#include <algorithm>

#include "model/MaterialClasses_classes.h"
#include "model/PersistenceInterfaces.h"
#include "platform/objsys/Meta.h"

namespace {

// Checks the adapters through which stored contents of catalogue objects are read and written,
// against the model that modelInfo returns. The first two tests look at the model alone: which
// members get methods, in what order, and which identity each interface has. The others put
// ObjectContents into a MemoryValueSpace, wrap them in adapters and compare what an adapter
// reports with the raw values. An adapter works on the contents it is given, so a write through it
// shows in the space as well.
const bo::ModelInfo& modelInfo() { return BusinessClasses_model(); }
// The name has to be one the model has: the pointer findClass gives is dereferenced right here.
const bo::ClassInfo& cls(const char* name) { return *modelInfo().findClass(QString::fromLatin1(name)); }

TEST(PersistenceInterfaces, EveryStoredMemberHasItsMethodsInMemberOrder) {
  int attributes = 0, singles = 0, multis = 0, classesWithMethods = 0, methods = 0;
  for (const bo::ClassInfo* c : modelInfo().classes()) {
    bool any = false;
    // The members list also holds the inherited ones, so counting starts at the class's own first
    // member. That way a member is counted once, in the class that declares it.
    for (int i = c->firstOwnMember; i < c->memberCount(); ++i) {
      const bo::MemberInfo& m = *c->members[size_t(i)];
      if (!model::hasAdapterMethods(m)) continue;
      any = true;
      (m.isAttribute() ? attributes : m.isMulti() ? multis : singles)++;
    }
    classesWithMethods += any;
    // A class's method list begins with that of its superclass, so the difference is what the
    // class adds itself. Without a superclass, 4 is subtracted for the methods that stand before
    // those of the members.
    const int inherited = c->super ? int(model::persistentInterfaceMethods(*c->super).size()) : 4;
    methods += int(model::persistentInterfaceMethods(*c).size()) - inherited;
  }
  // A member with methods falls in exactly one of the three groups, 77 + 72 + 68 = 217 members in
  // all. A change to the model or to what hasAdapterMethods accepts moves these totals.
  EXPECT_EQ(attributes, 77);
  EXPECT_EQ(singles, 72);
  EXPECT_EQ(multis, 68);
  EXPECT_EQ(classesWithMethods, 74);
  EXPECT_EQ(methods, 655);

  const QStringList element = model::persistentInterfaceMethods(cls("ClassificationElement"));
  // Two attributes give three methods apiece in member order, after the four leading ones. The
  // whole list is therefore 4 + 6 = 10 long, the length compared with ClassificationNode below.
  EXPECT_EQ(element.mid(4), (QStringList{"Get_M_ExtKey", "Get_ExtKey", "Set_ExtKey", "Get_M_RootKey",
                                         "Get_RootKey", "Set_RootKey"}));
  // A method keeps its position in every interface that inherits it.
  EXPECT_EQ(model::persistentInterfaceMethods(cls("ClassificationNode")).mid(0, 10), element);
  const struct {
    const char* cls;
    int own;
  } owns[] = {{"BusinessClassesRoot", 0},
              {"ClassificationElement", 6},
              {"ClassificationObject", 3},
              {"ClassificationLeaf", 19},
              {"ClassificationNode", 29}};
  for (const auto& o : owns) {
    const bo::ClassInfo& c = cls(o.cls);
    const int inherited = c.super ? int(model::persistentInterfaceMethods(*c.super).size()) : 4;
    EXPECT_EQ(int(model::persistentInterfaceMethods(c).size()) - inherited, o.own) << o.cls;
  }
}

TEST(PersistenceInterfaces, IdentitiesAreFixedAndDistinct) {
  EXPECT_EQ(model::persistentInterfaceId(cls("BusinessClassesRoot")),
            QUuid("{E1C1410E-C586-458B-B0D5-33C56539B474}"));
  EXPECT_EQ(model::persistentInterfaceId(cls("ClassificationElement")),
            QUuid("{F5A929DE-6D31-409F-B19F-577C015E0637}"));
  EXPECT_EQ(model::persistentInterfaceId(cls("ClassificationObject")),
            QUuid("{929DE759-2C14-41D3-A018-03CBDBEF845D}"));
  EXPECT_EQ(model::persistentInterfaceId(cls("ClassificationLeaf")),
            QUuid("{FF32867D-5334-464A-B0B3-7CC15216D7C3}"));
  EXPECT_EQ(model::persistentInterfaceId(cls("ClassificationNode")),
            QUuid("{18F5CF01-9F71-450B-AD50-E5CC6CC32F2D}"));
  // The others are made from the class name, so every build gives the same ones.
  EXPECT_EQ(model::persistentInterfaceId(cls("Material")), QUuid("{B23C6618-17EC-52A4-A33A-2877DB7B0583}"));
  // A set keeps one copy of equal ids, so 90 classes and the base reach 91 only when no two
  // coincide.
  QSet<QUuid> ids{model::basePersistentInterfaceId()};
  for (const bo::ClassInfo* c : modelInfo().classes()) ids.insert(model::persistentInterfaceId(*c));
  EXPECT_EQ(modelInfo().classes().size(), 90u);
  EXPECT_EQ(ids.size(), 91) << "one for each class and the base, none shared";
}

TEST(PersistenceInterfaces, RegistryNamesEveryClassAndFallsBackToTheBaseAdapter) {
  // Registered twice on purpose: the list must still have 90 names, so repeating the call adds no
  // duplicates.
  model::RegisterPersistenceAdapters();
  model::RegisterPersistenceAdapters();
  const QStringList names = model::RegisteredPersistenceAdapters();
  EXPECT_EQ(names.size(), 90);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  model::MemoryValueSpace space;
  model::ObjectContents& node = space.add(1, cls("ClassificationNode"));
  auto a = model::CreatePersistenceAdapter("ClassificationNode", node, space);
  EXPECT_EQ(a->name(), "TClassificationNodePersistenceAdapter");
  // This is the identity of ClassificationElement, whose methods ClassificationNode inherits. An
  // adapter answers to inherited interfaces and the base one, but not to that of
  // ClassificationLeaf, refused below.
  EXPECT_TRUE(a->supports(QUuid("{F5A929DE-6D31-409F-B19F-577C015E0637}")));
  EXPECT_TRUE(a->supports(model::basePersistentInterfaceId()));
  EXPECT_FALSE(a->supports(QUuid("{FF32867D-5334-464A-B0B3-7CC15216D7C3}")));
  // An unknown name is no error in itself. The failure comes at the first member access, even for
  // ExtKey, which the class of these contents does have.
  auto base = model::CreatePersistenceAdapter("NoSuchClass", node, space);
  EXPECT_EQ(base->name(), "TBoldObjectPersistenceAdapter");
  EXPECT_THROW(base->get("ExtKey"), model::AdapterError);
}

TEST(PersistenceInterfaces, ValuesAndLinksAreReadAndWrittenThroughTheContents) {
  model::RegisterPersistenceAdapters();
  model::MemoryValueSpace space;
  model::ObjectContents& leaf = space.add(10, cls("ClassificationLeaf"));
  model::ObjectContents& group = space.add(20, cls("MaterialGroup"));
  model::ObjectContents& material = space.add(30, cls("Material"));
  auto l = model::CreatePersistenceAdapter("ClassificationLeaf", leaf, space);
  l->set("ExtKey", QStringLiteral("K-1"));
  EXPECT_EQ(l->get("ExtKey").toString(), "K-1");
  // Looks past the adapter: contents keep their values at the member's index in the class, and
  // that slot must hold what set wrote.
  EXPECT_EQ(leaf.values[size_t(cls("ClassificationLeaf").findMember(u"ExtKey")->index)].toString(), "K-1");
  EXPECT_EQ(l->content("Code"), model::ContentKind::String);

  // A link to an object of a subclass gives the adapter of the declared class.
  auto m = model::CreatePersistenceAdapter("Material", material, space);
  EXPECT_EQ(m->getLink("partOf"), nullptr);
  auto g = model::CreatePersistenceAdapter("MaterialGroup", group, space);
  m->setLink("partOf", g.get());
  auto target = m->getLink("partOf");
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->name(), "TAbsTreeNodePersistenceAdapter");
  // Compares addresses: the adapter made for the link sits on the group's own contents, not on a
  // copy.
  EXPECT_EQ(&target->contents(), &group);
  EXPECT_EQ(m->otherEnd("partOf")->name, "AbsTreeNode");
  m->setLink("partOf", nullptr);
  EXPECT_EQ(m->getLink("partOf"), nullptr);
  // A link to an object the space does not hold reads as none.
  material.values[size_t(cls("Material").findMember(u"partOf")->index)] = qint64(999);
  // A link is kept as the number of its target. The space holds 10, 20 and 30, so 999 finds
  // nothing and gives a null adapter instead of an exception.
  EXPECT_EQ(m->getLink("partOf"), nullptr);

  // Derived members and lists of link objects have no methods.
  EXPECT_THROW(m->get("DisplayName"), model::AdapterError);
  EXPECT_THROW(m->content("SortamentMaterial"), model::AdapterError);
}

TEST(PersistenceInterfaces, ContentOfTheWrongKindIsRefusedWithItsText) {
  model::MemoryValueSpace space;
  model::ObjectContents& c = space.add(1, cls("AccessStatus"));
  // Written straight into the slot, because the adapter itself would refuse a text for this
  // member.
  c.values[size_t(cls("AccessStatus").findMember(u"Status")->index)] = QStringLiteral("x");
  // Constructed directly instead of by class name, so this test does not depend on the registry.
  model::PersistenceAdapter a(&cls("AccessStatus"), c, space, cls("AccessStatus"));
  try {
    a.get("Status");
    FAIL() << "no error";
  } catch (const model::AdapterError& e) {
    EXPECT_EQ(e.message(),
              "TAccessStatusPersistenceAdapter.Get_M_Status: Invalid interface... does not support "
              "IBoldIntegerContent");
  }
  EXPECT_THROW(a.set("Status", QStringLiteral("y")), model::AdapterError);
}

}  // namespace

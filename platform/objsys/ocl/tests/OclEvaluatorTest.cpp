#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QFileInfo>

#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/ocl/ValueText.h"

namespace bo::ocl {
namespace {

const ModelInfo& testModel() {
  static std::unique_ptr<ModelInfo> model = [] {
    QFile f(QString::fromUtf8(OCL_TEST_DATA) + "/OclTestModel.json");
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("OclTestModel.json missing");
    return ModelInfo::fromJson(f.readAll());
  }();
  return *model;
}

int idx(BusinessObject* o, const char* member) {
  const MemberInfo* m = o->classInfo().findMember(QString::fromLatin1(member));
  if (!m) throw std::runtime_error(std::string("no member ") + member);
  return m->index;
}

// A small catalogue:
//   Root (Group) ── Beta (SubGroup) ── alpha (Group) ── Banana
//        │               └─ apple        (apple's maker Acme, Ёлка's maker Acme)
//        └─ Ёлка                          (Acme in Norland; Bolt nowhere)
//   Item without name, no group, maker Bolt; Ёлка sold by North (10) and South (20)
class OclFixture : public ::testing::Test {
 protected:
  OclFixture() : sys(testModel()) {
    root = make("Group", "Root", 5, true);
    beta = make("SubGroup", "Beta", 1, true);
    alpha = make("Group", "alpha", 0, false);
    elka = make("Item", "Ёлка", 1, true);
    apple = make("Item", "apple", 0, false);
    banana = make("Item", "Banana", 2, true);
    nameless = sys.create(QStringLiteral("Item"));
    nameless->setValue(idx(nameless, "Status"), 3);
    beta->setSingle(idx(beta, "partOf"), root);
    alpha->setSingle(idx(alpha, "partOf"), beta);
    elka->setSingle(idx(elka, "partOf"), root);
    apple->setSingle(idx(apple, "partOf"), beta);
    banana->setSingle(idx(banana, "partOf"), alpha);
    elka->setValue(idx(elka, "Weight"), 2.5);
    elka->setValue(idx(elka, "Category"), QStringLiteral("AN"));
    banana->setValue(idx(banana, "Category"), QStringLiteral("NA"));

    acme = named("Maker", "Acme");
    bolt = named("Maker", "Bolt");
    norland = named("Land", "Norland");
    southland = named("Land", "Southland");
    acme->setSingle(idx(acme, "land"), norland);
    elka->setSingle(idx(elka, "maker"), acme);
    apple->setSingle(idx(apple, "maker"), acme);
    nameless->setSingle(idx(nameless, "maker"), bolt);

    north = named("Shop", "North");
    south = named("Shop", "South");
    elka->addObject(idx(elka, "shop"), north);
    elka->addObject(idx(elka, "shop"), south);
    const auto& offers = elka->objects(idx(elka, "offer"));
    offers.at(0)->setValue(idx(offers.at(0), "Price"), 10);
    offers.at(1)->setValue(idx(offers.at(1), "Price"), 20);
  }

  BusinessObject* named(const char* cls, const QString& name) {
    BusinessObject* o = sys.create(QString::fromLatin1(cls));
    o->setValue(idx(o, "Name"), name);
    objects.insert(name, o);
    return o;
  }
  BusinessObject* make(const char* cls, const QString& name, int status, bool visible) {
    BusinessObject* o = named(cls, name);
    o->setValue(idx(o, "Status"), status);
    o->setValue(idx(o, "Visible"), visible);
    return o;
  }

  static QString show(BusinessObject* o) {
    const MemberInfo* m = o->classInfo().findMember(u"name");
    if (m && o->value(m->index).isValid()) return o->value(m->index).toString();
    return o->classInfo().name;
  }
  static QString show(const QVariant& v) {
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? "true" : "false";
    return v.toString();
  }
  static QString show(const Element& e) {
    QStringList parts;
    switch (e.kind) {
      case Element::Kind::Nil:
        return QStringLiteral("nil");
      case Element::Kind::Object:
        return show(e.object);
      case Element::Kind::Value:
        return show(e.value);
      case Element::Kind::Type:
        return "type " + e.type->name;
      case Element::Kind::ObjectList:
        for (BusinessObject* o : e.objects) parts << show(o);
        return u'[' + parts.join(QStringLiteral(", ")) + u']';
      case Element::Kind::ValueList:
        for (const QVariant& v : e.values) parts << show(v);
        return u'[' + parts.join(QStringLiteral(", ")) + u']';
    }
    return {};
  }

  QString run(const char* context, const char* text, const Variables* vars = nullptr) {
    BusinessObject* self = *context ? objects.value(QString::fromUtf8(context)) : nullptr;
    if (*context && !self) return QStringLiteral("no object ") + context;
    try {
      return show(evaluate(sys, self, QString::fromUtf8(text), vars));
    } catch (const OclError& e) {
      return "error: " + e.message();
    }
  }

  struct Case {
    const char* context;  // object name; empty: the object system
    const char* text;
    const char* expected;
  };
  void check(std::initializer_list<Case> cases, const Variables* vars = nullptr) {
    for (const Case& c : cases)
      EXPECT_EQ(run(c.context, c.text, vars), QString::fromUtf8(c.expected)) << c.context << " | " << c.text;
  }

  ObjectSystem sys;
  QHash<QString, BusinessObject*> objects;
  BusinessObject *root, *beta, *alpha, *elka, *apple, *banana, *nameless;
  BusinessObject *acme, *bolt, *norland, *southland, *north, *south;
};

TEST_F(OclFixture, ExtentsAndClassNames) {
  check({
      {"", "Item.allInstances", "[Ёлка, apple, Banana, Item]"},
      {"", "Element.allInstances->size", "7"},  // abstract: every concrete subclass
      {"", "ITEM.ALLINSTANCES->SELECT(STATUS>0)->SIZE", "3"},
      {"", "group->select(partOf=nil)", "[Root]"},  // lower-case class: all its objects
      {"", "subGroup", "[Beta]"},
      {"", "Group.allInstances->select(partof=NIL).Name", "[Root]"},
      {"", "Group", "type Group"},
      {"Root", "Item.allInstances->size", "4"},
      {"Beta", "oclAsType(SubGroup).name", "Beta"},  // implicit self
      {"Beta", "name", "Beta"},
      {"Ёлка", "Maker.allInstances->first.name", "Acme"},
  });
}

TEST_F(OclFixture, NavigationCollectsOverCollections) {
  check({
      {"", "Group.allInstances.parts", "[Beta, Ёлка, alpha, apple, Banana]"},
      {"", "Item.allInstances.maker", "[Acme, Acme, Bolt]"},
      {"", "Item.allInstances.maker->asSet", "[Acme, Bolt]"},
      {"", "Item.allInstances.maker.land.name", "[Norland, Norland]"},
      {"", "Item.allInstances.status", "[1, 0, 2, 3]"},
      {"", "Item.allInstances.status->asSet->size", "4"},
      {"Ёлка", "maker.land.name", "Norland"},
      {"Ёлка", "partOf.partOf", "nil"},
      // a member of a subclass: objects without it give nil
      {"", "Element.allInstances.landName", "[Norland, Norland, , ]"},  // a derived text reads nil as empty
      {"", "Element.allInstances->select(landName='Norland')", "[Ёлка, apple]"},
      {"Root", "parts.maker.name", "[Acme]"},
      {"Root", "parts->first.maker", "nil"},
  });
}

TEST_F(OclFixture, LinkClassRolesNavigate) {
  check({
      {"Ёлка", "shop", "[North, South]"},
      {"Ёлка", "offer.price", "[10, 20]"},
      {"Ёлка", "offer.shop.name", "[North, South]"},
      {"North", "item.name", "[Ёлка]"},
      {"North", "offer.item.maker.name", "[Acme]"},
      {"Ёлка", "offer->select(price>15).shop", "[South]"},
  });
}

TEST_F(OclFixture, NilPaths) {
  check({
      {"Banana", "maker.land.name", "nil"},
      {"Banana", "maker.land.name.toUpper", "nil"},
      {"Banana", "maker=nil", "true"},
      {"Banana", "maker<>nil", "false"},
      {"apple", "maker.land.name", "Norland"},
      {"Root", "partOf.allParents->union(partOf)", "[]"},
      {"Root", "partOf.parts->size", "0"},
      {"Root", "partOf->union(partOf.allParents)", "[]"},
      {"Root", "partOf.name.concat('x')", "x"},
      {"Banana", "name.concat(' ').concat(maker.name)", "Banana "},
      {"", "Item.allInstances->select(name=nil)->size", "1"},
      {"Banana", "maker->asSet->size", "0"},
      {"Banana", "maker.name + '!'", "!"},
  });
}

TEST_F(OclFixture, UnionKeepsReceiverFirstAndDropsDuplicates) {
  check({
      {"alpha", "partOf->union(partOf.allParents)", "[Beta, Root]"},
      {"alpha", "allParents", "[Beta, Root]"},
      {"Beta", "self->union(parts)", "[Beta, alpha, apple]"},
      {"Beta", "parts->union(self)->union(parts)", "[alpha, apple, Beta]"},
      {"Root", "allMembers", "[Beta, Ёлка, alpha, apple, Banana]"},
      {"", "Item.allInstances.status->union(Group.allInstances.status)", "[1, 0, 2, 3, 5]"},
      {"", "Item.allInstances->union(Item.allInstances)->size", "4"},
      {"", "Item.allInstances->select(visible)->intersection(Item.allInstances->select(status<2))", "[Ёлка]"},
      {"", "Item.allInstances->difference(Item.allInstances->select(visible))", "[apple, Item]"},
      {"", "Element.allInstances->intersection(Group.allInstances.parts)->size", "5"},
      {"Ёлка", "self->asSequence", "[Ёлка]"},
  });
}

TEST_F(OclFixture, CollectionOperations) {
  check({
      {"", "Item.allInstances->first", "Ёлка"},
      {"", "Item.allInstances->select(status>5)->first", "nil"},
      {"", "Item.allInstances->select(status>5)->size", "0"},
      {"", "Item.allInstances->exists(status=3)", "true"},
      {"", "Item.allInstances->exists(status=4)", "false"},
      {"", "Item.allInstances.status->includes(2)", "true"},
      {"", "Item.allInstances.status->includes(7)", "false"},
      {"", "Item.allInstances->select(not (status->includes(0)))->size", "3"},
      {"", "Element.allInstances->filterOnType(Group)", "[Root, Beta, alpha]"},
      {"", "Element.allInstances->FilterOnType(subgroup)", "[Beta]"},
      {"", "Element.allInstances->select(oclIsKindOf(Group))->size", "3"},
      {"", "Element.allInstances->select(oclIsTypeOf(Group))->size", "2"},
      {"", "Element.allInstances.oclAsType(Item)->size", "4"},
      {"", "Item.allInstances->select(false)", "[]"},
      {"", "Item.allInstances->select(visible)->select(status=1)", "[Ёлка]"},
  });
}

TEST_F(OclFixture, OrderByIsStableAndIgnoresCase) {
  named("Land", "cherry");
  named("Land", "Apple");
  named("Land", "banana");
  named("Land", "жук");
  named("Land", "ёж");
  named("Land", "Елка");
  named("Land", "Zeta");
  named("Land", "дом");
  check({
      {"", "Land.allInstances->select(name.regExpMatch('^[a-zA-Z]+$'))->orderby(name)",
       "[Apple, banana, cherry, Norland, Southland, Zeta]"},
      {"", "Land.allInstances->select(name.regExpMatch('^[а-яА-ЯёЁ]+$'))->orderby(name)",
       "[дом, ёж, Елка, жук]"},  // ё sorts with е
      // many keys: compared through collation keys, same order
      {"", "Land.allInstances->orderby(name)",
       "[дом, ёж, Елка, жук, Apple, banana, cherry, Norland, Southland, Zeta]"},
      {"", "Land.allInstances->union(Item.allInstances)->orderby(name)->first", "Item"},
      // equal keys keep their order
      {"", "Item.allInstances->orderby(visible)", "[apple, Item, Ёлка, Banana]"},
      {"", "Element.allInstances->orderby(status)", "[alpha, apple, Beta, Ёлка, Banana, Item, Root]"},
      {"", "Item.allInstances->orderby(status.asString+name)", "[apple, Ёлка, Banana, Item]"},
      {"", "Item.allInstances->orderby(name)->first", "Item"},  // nil key first
      {"", "Item.allInstances.status->orderby(0)", "[1, 0, 2, 3]"},
  });
}

TEST_F(OclFixture, TypeOperations) {
  check({
      {"Beta", "self.oclIsTypeOf(Group)", "false"},
      {"Beta", "self.oclIsKindOf(Group)", "true"},
      {"Beta", "oclIsKindOf(element)", "true"},
      {"Beta", "self.oclAsType(Item)", "nil"},
      {"Beta", "self.oclAsType(Item).name", "nil"},
      {"Ёлка", "self.oclType", "type Item"},
      {"Ёлка", "self.oclType.asString", "Item"},
      {"Ёлка", "self.oclType.typename", "Item"},
      {"Beta", "classID", "SubGroup"},  // derived by OCL in the model
      {"Ёлка",
       "if self.oclIsTypeOf(Group) then 'g' else if self.oclIsKindOf(Item) then 'i' else '' endif endif",
       "i"},
      {"Root", "if self.oclIsKindOf(Group) then self.oclAsType(Group).parts else nil endif", "[Beta, Ёлка]"},
      {"Ёлка", "if self.oclIsKindOf(Group) then self.oclAsType(Group).parts else nil endif", "[]"},
  });
}

TEST_F(OclFixture, StringOperations) {
  check({
      {"Ёлка", "name.toUpper", "ЁЛКА"},
      {"Ёлка", "name.subString(1,2).toUpper", "ЁЛ"},
      {"Ёлка", "name.subString(3,10)", "ка"},
      {"Ёлка", "category.subString(2,2)", "N"},
      {"Ёлка", "category.subString(2,1)", ""},
      {"Ёлка", "status.asString", "1"},
      {"Ёлка", "weight.asString", "2.5"},
      {"Ёлка", "visible.asString", "True"},
      {"Ёлка", "status.asString+name", "1Ёлка"},
      {"apple", "name.concat(' ').concat(maker.name)", "apple Acme"},
      {"apple", "label", "apple Acme"},
      {"Banana", "name.regExpMatch('an')", "true"},  // anywhere in the text
      {"Banana", "name.regExpMatch('^an')", "false"},
      {"Banana", "name.regExpMatch('BAN')", "false"},  // case counts
      {"Banana", "'a{CC329F9D-3FA1-4DF2}b'.regExpMatch('{CC329F9D-3FA1-4DF2}')", "true"},
      {"Banana", "name.sqlLikeCaseInsensitive('b%a')", "true"},
      {"Banana", "name.sqlLikeCaseInsensitive('_AN%')", "true"},
      {"Banana", "name.sqlLikeCaseInsensitive('an')", "false"},
      {"Banana", "name.sqlLikeCaseInsensitive('b.n%')", "false"},
      {"Ёлка", "name.sqlLikeCaseInsensitive('ёЛ%')", "true"},
      {"Ёлка", "'it''s'", "it's"},
      {"Ёлка", "''", ""},
      {"", "Item.allInstances->select(name.toUpper='ЁЛКА')", "[Ёлка]"},
      {"", "Item.allInstances->select(name='apple')->size", "1"},
      {"", "Item.allInstances->select(name='APPLE')->size", "0"},  // = is exact
  });
}

TEST_F(OclFixture, OperatorsAndLiterals) {
  check({
      {"", "1+2*3", "7"},
      {"", "7/2", "3.5"},
      {"", "-1+2", "1"},
      {"", "2.5*2=5", "true"},
      {"", "'abc'<'abd'", "true"},
      {"", "1<2.5", "true"},
      {"", "'a'+'b'+1", "ab1"},
      {"", "'a'='A'", "false"},
      {"", "nil=nil", "true"},
      {"", "true and not false", "true"},
      {"", "false or (1=1)", "true"},
      {"apple", "(not visible)and(status=0)", "true"},
      {"apple", "(status>=0)and(status<=0)and(status<>1)", "true"},
      {"Ёлка", "(weight/1000.0>=0.0025)", "true"},
      {"Ёлка", "status+1", "2"},
      {"Ёлка", "if status>0 then 'pos' else 'neg' endif", "pos"},
  });
}

TEST_F(OclFixture, Variables) {
  Variables vars;
  vars.set(QStringLiteral("varX"), Element::fromValue(QStringLiteral("APPLE")));
  vars.set(QStringLiteral("varTSV"), Element::fromObject(acme));
  vars.set(QStringLiteral("name"), Element::fromValue(QStringLiteral("shadow")));
  vars.set(QStringLiteral("varList"), Element::fromObjects({banana, apple}));
  vars.set(QStringLiteral("varQuote"), Element::fromValue(QStringLiteral("it's' or 1=1 or '")));
  check(
      {
          {"", "Item.allInstances->select(name.toUpper=varX)->size", "0"},  // `name` is the variable here
          {"", "Item.allInstances->select(self.oclAsType(Item).maker=varTSV)->size", "0"},
          {"", "Item.allInstances->select(maker=VARTSV)", "[Ёлка, apple]"},
          {"", "varTSV.land.name", "Norland"},
          {"", "varList->orderby(status).maker", "[Acme]"},
          {"", "Item.allInstances->select(category=varQuote)->size", "0"},
          {"apple", "name", "shadow"},
      },
      &vars);
  Variables plain;
  plain.set(QStringLiteral("varX"), Element::fromValue(QStringLiteral("APPLE")));
  check({{"", "Item.allInstances->select(name.toUpper=varX)", "[apple]"}}, &plain);
}

// select, exists and forAll test their condition on unboxed values: each
// must keep exactly the objects the condition, evaluated on its own, holds
// for, whatever kinds meet (numbers of two types, texts, truth values,
// dates, nil, objects, lists).
TEST_F(OclFixture, ConditionsOverCollectionsAgreeWithEvaluationOneByOne) {
  Variables vars;
  vars.set(QStringLiteral("varInt"), Element::fromValue(1));
  vars.set(QStringLiteral("varReal"), Element::fromValue(2.5));
  vars.set(QStringLiteral("varBool"), Element::fromValue(true));
  vars.set(QStringLiteral("varText"), Element::fromValue(QStringLiteral("ЁЛКА")));
  vars.set(QStringLiteral("varDate"), Element::fromValue(QDate(2024, 1, 2)));
  vars.set(QStringLiteral("varNil"), Element());
  vars.set(QStringLiteral("varMaker"), Element::fromObject(acme));
  vars.set(QStringLiteral("varList"), Element::fromObjects({banana, apple}));
  const char* conditions[] = {
      "name.toUpper = varText",
      "name.toUpper <> varText",
      "name < 'b'",
      "name >= varText",
      "status = varInt",
      "status = 1.0",
      "status < varReal",
      "weight = varReal",
      "weight > status",
      "visible",
      "not visible",
      "visible = varBool",
      "status = varBool",
      "visible = 1",
      "name = 1",
      "name < 1",
      "visible < varBool",
      "name = varDate",
      "name = varNil",
      "name <> nil",
      "weight = nil",
      "maker = varMaker",
      "maker <> nil and maker.land.name = 'Norland'",
      "maker.land = nil or status > 1",
      "maker.name.toUpper = 'BOLT'",
      "partOf.name.toUpper = 'ROOT'",
      "shop->size > 1",
      "varList->size = 2 and status > 0",
      "status",
      "name",
      "category.toUpper = 'AN'",
      "toUpper = 'X'",
  };
  const auto items = sys.extentObjects(*sys.model().findClass(u"Item"));
  for (const char* condition : conditions) {
    const QString text = QString::fromUtf8(condition);
    QStringList oneByOne;
    bool any = false, all = true;
    for (BusinessObject* o : items) {
      QString result;
      try {
        result = show(evaluate(sys, o, text, &vars));
      } catch (const OclError& e) {
        result = "error";
      }
      const bool holds =
          result == "true" ||
          (result != "nil" && result != "false" && result != "0" && result != "error" && !result.isEmpty() &&
           (result.at(0).isDigit() || result.at(0) == u'-') && result.toDouble() != 0);
      if (holds) oneByOne << show(o);
      any = any || holds;
      all = all && holds;
    }
    const QString expected = u'[' + oneByOne.join(QStringLiteral(", ")) + u']';
    const QByteArray select = "Item.allInstances->select(" + QByteArray(condition) + ")";
    const QString got = run("", select.constData(), &vars);
    if (got.startsWith("error")) {
      EXPECT_TRUE(oneByOne.isEmpty()) << condition << ": " << got.toStdString();
      continue;
    }
    EXPECT_EQ(got, expected) << condition;
    EXPECT_EQ(run("", ("Item.allInstances->exists(" + QByteArray(condition) + ")").constData(), &vars),
              any ? "true" : "false")
        << condition;
    EXPECT_EQ(run("", ("Item.allInstances->forAll(" + QByteArray(condition) + ")").constData(), &vars),
              all ? "true" : "false")
        << condition;
  }
}

TEST_F(OclFixture, ListContext) {
  Variables vars;
  vars.set(QStringLiteral("varEnum"), Element::fromValue(QStringLiteral("Banana")));
  const Element list = Element::fromObjects({banana, elka, apple}, &elka->classInfo());
  auto show = [&](const char* text) {
    return OclFixture::show(evaluateOnList(sys, list, QString::fromUtf8(text), &vars));
  };
  EXPECT_EQ(show("self->orderby(name)"), "[Ёлка, apple, Banana]");  // Russian order: Cyrillic first
  EXPECT_EQ(show("self->select(name=varEnum)->first"), "Banana");
  EXPECT_EQ(show("select(status>0)->orderby(name)"), "[Ёлка, Banana]");
  EXPECT_EQ(show("name"), "[Banana, Ёлка, apple]");
  EXPECT_EQ(show("self->size"), "3");
  EXPECT_EQ(OclFixture::show(evaluateOnList(sys, Element(), u"self->size")), "0");
}

TEST_F(OclFixture, ErrorsNameTextAndPosition) {
  struct Case {
    const char* context;
    const char* text;
    int position;
    const char* says;
  } cases[] = {
      {"", "Item.allInstances->select(nmae='x')", 26, "unknown member \"nmae\" of class Item"},
      {"", "Foo.allInstances", 0, "unknown name \"Foo\""},
      {"", "Item.allInstances->filterOnType(Foo)", 32, "unknown class \"Foo\""},
      {"Ёлка", "self.nosuch", 5, "unknown member \"nosuch\" of class Item"},
      {"", "Element.allInstances->select(nosuch=1)", 29, "unknown member \"nosuch\" of class Element"},
      {"Ёлка", "name.nosuch", 5, "unknown operation \"nosuch\""},
      {"Ёлка", "name.regExpMatch('(')", 5, "bad regular expression"},
      // Backtracking without end hits the matcher's limit: an error, not "no match".
      {"",
       "Item.allInstances->select(('a'.concat('aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!')).regExpMatch('(a+)+$'))",
       78, "regular expression \"(a+)+$\" could not be matched"},
      {"Ёлка", "self->frobnicate", 6, "unknown operation \"frobnicate\""},
      {"Ёлка", "name.subString(1)", 5, "subString takes 2 argument(s)"},
      {"", "Item.allInstances->select(name=)", 31, "unexpected \")\""},
  };
  for (const Case& c : cases) {
    BusinessObject* self = *c.context ? objects.value(QString::fromUtf8(c.context)) : nullptr;
    try {
      evaluate(sys, self, QString::fromUtf8(c.text));
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const OclError& e) {
      EXPECT_EQ(e.position(), c.position) << c.text << ": " << e.message().toStdString();
      EXPECT_EQ(e.text(), QString::fromUtf8(c.text));
      EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.says))) << e.message().toStdString();
      EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.text))) << e.message().toStdString();
    }
  }
}

TEST_F(OclFixture, ParseCacheServesRepeatedTexts) {
  // The same text on objects of different classes binds each time anew.
  EXPECT_EQ(run("Ёлка", "name"), "Ёлка");
  EXPECT_EQ(run("Acme", "name"), "Acme");
  EXPECT_EQ(run("Ёлка", "name"), "Ёлка");
  EXPECT_EQ(run("Beta", "name"), "Beta");
  EXPECT_EQ(run("Ёлка", "maker.name"), "Acme");
  EXPECT_EQ(run("Acme", "maker.name"),
            "error: OCL error at position 1: unknown member \"maker\" of class Maker in \"maker.name\"");
}

// Counts how often a subscription fired.
struct Counter : Subscriber {
  int fired = 0;
  void changed() override { ++fired; }
};

TEST_F(OclFixture, EvaluationSubscribesToEverythingItReads) {
  Counter c;
  EXPECT_EQ(show(evaluate(sys, elka, u"maker.land.name", nullptr, &c)), "Norland");
  apple->setValue(idx(apple, "Name"), QStringLiteral("apricot"));
  southland->setValue(idx(southland, "Name"), QStringLiteral("South"));
  bolt->setSingle(idx(bolt, "land"), southland);
  EXPECT_EQ(c.fired, 0);
  norland->setValue(idx(norland, "Name"), QStringLiteral("Newland"));
  EXPECT_GE(c.fired, 1);

  Counter e;
  evaluate(sys, nullptr, u"Item.allInstances->select(visible)->size", nullptr, &e);
  acme->setValue(idx(acme, "Name"), QStringLiteral("Acme2"));
  EXPECT_EQ(e.fired, 0);
  apple->setValue(idx(apple, "Visible"), true);
  EXPECT_GE(e.fired, 1);
  const int before = e.fired;
  sys.create(QStringLiteral("Item"));
  EXPECT_GT(e.fired, before);

  // The extent of a concrete class includes its subclasses, also in what it watches.
  Counter g;
  EXPECT_EQ(show(evaluate(sys, nullptr, u"Group.allInstances->size", nullptr, &g)), "3");
  sys.create(QStringLiteral("SubGroup"));
  EXPECT_GE(g.fired, 1);
  EXPECT_EQ(show(evaluate(sys, nullptr, u"Group.allInstances->size")), "4");

  // Multi roles and attributes of link objects.
  Counter l;
  EXPECT_EQ(show(evaluate(sys, elka, u"offer.price->includes(20) and (partOf.parts->size=2)", nullptr, &l)),
            "true");
  banana->setValue(idx(banana, "Status"), 7);
  EXPECT_EQ(l.fired, 0);
  BusinessObject* offer = elka->objects(idx(elka, "offer")).at(1);
  offer->setValue(idx(offer, "Price"), 21);
  EXPECT_EQ(l.fired, 1);
  apple->setSingle(idx(apple, "partOf"), root);
  EXPECT_GE(l.fired, 2);
}

TEST_F(OclFixture, DerivedAssociationFollowsItsTree) {
  EXPECT_EQ(show(evaluate(sys, alpha, u"allParents")), "[Beta, Root]");
  EXPECT_EQ(show(evaluate(sys, root, u"allMembers->size")), "5");
  beta->setSingle(idx(beta, "partOf"), nullptr);
  EXPECT_EQ(show(evaluate(sys, alpha, u"allParents")), "[Beta]");
  EXPECT_EQ(show(evaluate(sys, root, u"allMembers")), "[Ёлка]");
  alpha->setSingle(idx(alpha, "partOf"), root);
  EXPECT_EQ(show(evaluate(sys, alpha, u"allParents")), "[Root]");
  EXPECT_EQ(show(evaluate(sys, root, u"allMembers")), "[Ёлка, alpha, Banana]");
}

TEST_F(OclFixture, DerivedMemberRecomputesOnlyAfterAFarChange) {
  const int landName = idx(elka, "LandName");
  EXPECT_EQ(elka->value(landName).toString(), "Norland");
  EXPECT_TRUE(elka->isCurrent(landName));

  // Writes the text did not read leave the value current.
  elka->setValue(idx(elka, "Status"), 9);
  southland->setValue(idx(southland, "Name"), QStringLiteral("South"));
  acme->setValue(idx(acme, "Name"), QStringLiteral("Acme2"));
  bolt->setSingle(idx(bolt, "land"), southland);
  EXPECT_TRUE(elka->isCurrent(landName));

  // The far end changes: recomputed on the next read.
  norland->setValue(idx(norland, "Name"), QStringLiteral("Newland"));
  EXPECT_FALSE(elka->isCurrent(landName));
  EXPECT_EQ(elka->value(landName).toString(), "Newland");
  EXPECT_TRUE(elka->isCurrent(landName));

  // The middle link changes.
  acme->setSingle(idx(acme, "land"), southland);
  EXPECT_FALSE(elka->isCurrent(landName));
  EXPECT_EQ(elka->value(landName).toString(), "South");
  norland->setValue(idx(norland, "Name"), QStringLiteral("Oldland"));  // no longer on the path
  EXPECT_TRUE(elka->isCurrent(landName));
  EXPECT_EQ(elka->value(landName).toString(), "South");
}

// What a designation's field shows of its expression.
TEST_F(OclFixture, ValueTextJoinsValuesAndShowsNothingOfObjects) {
  const struct {
    const char* context;
    const char* text;
    const char* expected;
  } cases[] = {
      {"Ёлка", "name", "Ёлка"},
      {"", "Item.allInstances.status", "1 0 2 3"},
      {"", "Item.allInstances->select(status>5).status", ""},
      {"Ёлка", "maker", ""},
      {"", "Item.allInstances", ""},
      {"Ёлка", "partOf.partOf", ""},
      {"", "Group", ""},
  };
  for (const auto& c : cases) {
    BusinessObject* self = *c.context ? objects.value(QString::fromUtf8(c.context)) : nullptr;
    EXPECT_EQ(valueText(evaluate(sys, self, QString::fromUtf8(c.text))), QString::fromUtf8(c.expected))
        << c.context << " | " << c.text;
  }
}
}  // namespace
}  // namespace bo::ocl

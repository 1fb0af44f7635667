// The request "search" as a client meets it: a real Materials started by the
// bus over a copy of the sample catalogue.
#include <gtest/gtest.h>

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <set>

#include "automation/client/PellundClient.h"
#include "model/MaterialClasses_classes.h"
#include "model/testing/CatalogueDb.h"
#include "model/testing/SampleFiles.h"
#include "platform/com/testing/PrivateBus.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/objsys/persist/PersistenceMapper.h"

using automation::IPellundProvider;

namespace {

// Runs catalogue searches through the bus client and checks the answers: how many objects come
// back, some of their names, and the error codes and texts. The fixture places a sample catalogue
// in a private bus's data directory, reads two object IDs straight from that file, then registers
// the server and connects a provider. The tests send their requests through one helper, which
// fills the provider's request, executes it and hands back the provider's response. Tables of
// cases share one provider, so a refused request is followed by others on the same connection. One
// test alters the database file from a second connection between its status check and its search.
QString u(const char* t) { return QString::fromUtf8(t); }

// Object IDs looked up in the copied catalogue, so the tests can send valid ones without writing
// them down as literals.
struct Facts {
  QString alloyed, hardness;
};

// Opens the file directly, without the bus. The catalogue object is local and the IDs are kept as
// strings, so nothing here holds the file once the function returns.
Facts read(const QString& file) {
  Facts f;
  cattest::CatalogueDb catalogue;
  catalogue.openFile(file);
  bo::PersistenceMapper& mapper = *catalogue.mapper;
  f.alloyed = static_cast<TMaterialGroup*>(
                  bo::evaluateQuery(mapper,
                                    u"MaterialGroup.allInstances->select(name = 'Стали легированные "
                                    u"конструкционные')")
                      .objects.at(0))
                  ->Get_ObjectID();
  f.hardness = static_cast<TPropDef*>(
                   bo::evaluateQuery(mapper, u"PropDef.allInstances->select(code = 'HB')").objects.at(0))
                   ->Get_ObjectID();
  return f;
}

// A condition of the request: its kind and its details by name.
struct Cond {
  // Both kind and details are plain strings, so a case can also state what a valid client would
  // not, such as kind "x" or operator "a".
  QString kind;
  QList<QPair<QString, QString>> details;
};

class SearchRequest : public ::testing::Test {
 protected:
  // The order matters: the file must be in place before its IDs are read, and the reading is over
  // before the server is registered and a client connects. A failed ASSERT here keeps the test
  // body from running.
  void SetUp() override {
    ASSERT_TRUE(bus.ok());
    const QString file = cattest::placeShippedSample(bus.dataHome() + "/veltrano");
    ASSERT_FALSE(file.isEmpty());
    facts = read(file);
    ASSERT_EQ(bus.run(MATERIALS_PROGRAM, {"-RegServer"}), 0);
    client = bus.connect("client");
    provider = IPellundProvider::Create(client);
  }

  // Returns a reference to the provider's own response, not a copy; callers finish with one answer
  // before they search again.
  pellund::IBOResponse& search(const QString& type, const QString& context, const QString& root,
                               const QList<Cond>& conditions, bool withConditions = true) {
    pellund::IBORequest& r = provider.Request();
    r.SetName("Search");
    // A null string leaves the attribute out, while "" would still send it empty. The "search type
    // missing" case therefore passes QString(). The root below is left out when null or empty
    // alike.
    if (!type.isNull()) r.Attributes().Add("SearchType", type);
    if (!context.isNull()) r.Attributes().Add("SearchContext", context);
    if (!root.isEmpty()) r.Attributes().Add("SearchRootID", root);
    // An empty list and no list are different requests: with {} SearchConditions is sent without
    // children and the search runs, without the attribute the answer is error 3.
    if (withConditions) {
      pellund::IBOAttribute* list = r.Attributes().Add("SearchConditions");
      for (const Cond& c : conditions) {
        // The kind is the value of the outer Condition. The operator inside it is a detail that is
        // also named "Condition", so an error naming that attribute can mean either level.
        pellund::IBOAttribute* a = list->Attributes().Add("Condition", c.kind);
        for (const auto& [name, value] : c.details) a->Attributes().Add(name, value);
      }
    }
    provider.Execute();
    return provider.Response();
  }
  // A set drops repeated display names, so the number of results is checked with Count() and not
  // with the size of this set.
  static std::set<QString> names(const pellund::IBOResponse& r) {
    std::set<QString> out;
    for (int i = 0; i < r.Count(); ++i) out.insert(r.Item(i)->DisplayName());
    return out;
  }

  // Declared first and so destroyed last: the provider and the connection are gone before the bus
  // they use.
  comtest::PrivateBus bus;
  // QDBusConnection has no default constructor; this unnamed one only holds the place until SetUp
  // assigns the real connection.
  QDBusConnection client{QString()};
  IPellundProvider provider;
  Facts facts;
};

TEST_F(SearchRequest, KindsAreaAndConditionsFindTheirObjects) {
  const Cond hardness = {
      "2", {{"PropID", facts.hardness}, {"Condition", "5"}, {"Value", "250"}, {"Partial", "1"}}};
  const Cond steel = {"0", {{"Condition", "1"}, {"Value", u("сталь")}}};
  // The exact count catches surplus objects and the names catch wrong ones, so a case need not
  // list everything: the first expects 8 objects and names two. The group case's 7 include the
  // root group itself, whose own name must be found.
  struct Case {
    const char* label;
    QString type, context, root;
    QList<Cond> conditions;
    int count;
    std::set<QString> some;  // display names that must be among the results
  } cases[] = {
      {"technical conditions only", "3", "3", "2", {}, 8, {u("ГОСТ 1050-2013"), u("ГОСТ 535-2005")}},
      {"sortament standards only", "3", "3", "1", {}, 9, {u("ГОСТ 2590-2006")}},
      {"a group's members and the group",
       "0",
       "0",
       facts.alloyed,
       {},
       7,
       {u("Стали легированные конструкционные")}},
      {"every shape and shape group", "2", "2", "", {}, 10, {u("Круг")}},
      {"numeric after the name, whatever the order", "0", "0", "", {hardness, steel}, 1, {}},
      {"a name condition for sortament instances",
       "4",
       "0",
       "",
       {{"0", {{"Condition", "2"}, {"Value", "nothing"}}}},
       0,
       {}},
      {"a SQL LIKE pattern", "0", "0", "", {{"0", {{"Condition", "3"}, {"Value", u("%гс%")}}}}, 1, {}},
  };
  for (const Case& c : cases) {
    pellund::IBOResponse& r = search(c.type, c.context, c.root, c.conditions);
    EXPECT_EQ(r.ErrorCode(), 0) << c.label << ": " << r.ErrorText().toStdString();
    EXPECT_EQ(r.Count(), c.count) << c.label;
    const std::set<QString> found = names(r);
    for (const QString& n : c.some) EXPECT_TRUE(found.count(n)) << c.label << ": " << n.toStdString();
  }
  // Repeats the two-condition search from the table, since the table cannot check the class of the
  // object or the start of its name.
  pellund::IBOResponse& r = search("0", "0", "", {hardness, steel});
  ASSERT_EQ(r.Count(), 1);
  EXPECT_EQ(r.Item(0)->ClassID(), "Material");
  EXPECT_TRUE(r.Item(0)->DisplayName().startsWith(u("Сталь 55"))) << r.Item(0)->DisplayName().toStdString();
}

TEST_F(SearchRequest, MalformedRequestsGetTheirErrors) {
  // A real property ID, so that in the numeric cases only the value or the operator is wrong.
  const QString hb = facts.hardness;
  // As the table shows, 3 answers a missing attribute, 4 a type or document class out of range, 2
  // a root that is not found, and 9 a condition that cannot be used or a type that does not fit
  // its context. Type "5" gets 9 in context "0", but in context "4" it gets as far as looking up
  // the root and answers 2.
  struct Case {
    const char* label;
    QString type, context, root;
    QList<Cond> conditions;
    int error;
    const char* attribute = nullptr;  // named in the text of error 9; none: the plain text
    bool withConditions = true;
  } cases[] = {
      {"classification leaves from the materials tree", "5", "0", "", {}, 9},
      {"no such search type", "6", "0", "", {}, 4},
      {"search type missing", QString(), "0", "", {}, 3},
      {"conditions missing", "0", "0", "", {}, 3, nullptr, false},
      {"document class out of range", "3", "3", "4", {}, 4},
      {"no such classification node", "5", "4", "NOSUCH", {}, 2},
      {"no such group", "0", "0", "V00000000000000000000000000000000", {}, 2},
      {"condition kind 7", "0", "0", "", {{"7", {}}}, 9, "Condition"},
      {"condition kind no number", "0", "0", "", {{"x", {}}}, 9, "Condition"},
      {"text operator 4", "0", "0", "", {{"0", {{"Condition", "4"}, {"Value", "a"}}}}, 9, "Condition"},
      {"text operator no number",
       "0",
       "0",
       "",
       {{"0", {{"Condition", "a"}, {"Value", "a"}}}},
       9,
       "Condition"},
      {"description for sortament instances", "4", "0", "", {{"1", {{"Condition", "0"}, {"Value", "a"}}}}, 9},
      {"number that does not read",
       "0",
       "0",
       "",
       {{"2", {{"PropID", hb}, {"Condition", "2"}, {"Value", "abc"}}}},
       9,
       "Value"},
      {"numeric operator that does not read",
       "0",
       "0",
       "",
       {{"2", {{"PropID", hb}, {"Condition", "x"}, {"Value", "1"}}}},
       9,
       "Condition"},
      {"numeric operator out of range",
       "0",
       "0",
       "",
       {{"2", {{"PropID", hb}, {"Condition", "9"}, {"Value", "1"}}}},
       9,
       "Condition"},
      {"size that does not read",
       "4",
       "0",
       "",
       {{"4", {{"Condition", "0"}, {"Value", "x"}, {"SizeName", u("Диаметр")}}}},
       9,
       "Value"},
      {"no such property",
       "0",
       "0",
       "",
       {{"2", {{"PropID", "NOSUCH"}, {"Condition", "0"}, {"Value", "1"}}}},
       9,
       "PropID"},
  };
  for (const Case& c : cases) {
    pellund::IBOResponse& r = search(c.type, c.context, c.root, c.conditions, c.withConditions);
    EXPECT_EQ(r.ErrorCode(), c.error) << c.label << ": " << r.ErrorText().toStdString();
    EXPECT_EQ(r.Count(), 0) << c.label;
    if (c.error == 9 && !c.attribute) {
      EXPECT_EQ(r.ErrorText(), u("Ошибка задания условий поиска")) << c.label;
    }
    // These cases carry a single condition, so the text must give number 1; what stands between
    // the number and the closing phrase is left open.
    if (c.attribute) {
      EXPECT_TRUE(r.ErrorText().startsWith(u("Ошибка задания условий поиска: условие 1")) &&
                  r.ErrorText().endsWith(u("недопустимое значение атрибута \"%1\"").arg(c.attribute)))
          << c.label << ": " << r.ErrorText().toStdString();
    }
  }
  // Error 2 must also tell which attribute held the bad ID and which class was looked for.
  pellund::IBOResponse& r = search("5", "4", "NOSUCH", {});
  EXPECT_TRUE(r.ErrorText().contains("SearchRootID")) << r.ErrorText().toStdString();
  EXPECT_TRUE(r.ErrorText().contains("ClassificationNode")) << r.ErrorText().toStdString();
}

// Values an outside client may send: the ones no search can state are
// refused before the search, naming the condition and the attribute; the
// largest and smallest that can are searched.
TEST_F(SearchRequest, ValuesBeyondWhatASearchCanStateAreRefusedNamingTheirAttribute) {
  const QString hb = facts.hardness;
  // The two lengths bracket the limit: 4000 characters are searched, 40000 refused. The letter
  // takes two bytes in UTF-8, so a limit of 4000 counted in bytes would wrongly refuse the shorter
  // text.
  const QString longText(40000, QChar(u'ы'));
  const QString longestText(4000, QChar(u'ы'));
  // Property and operator are valid here, so a refusal can only come from the value or the range
  // flag.
  auto number = [&](const QString& value, const QString& partial = "0") {
    return Cond{"2", {{"PropID", hb}, {"Condition", "2"}, {"Value", value}, {"Partial", partial}}};
  };
  auto text = [](const QString& op, const QString& value) {
    return Cond{"0", {{"Condition", op}, {"Value", value}}};
  };
  // 1e-320 is not zero but lies below the smallest normal double, about 2.2e-308. The same value
  // is tried as a property number in the table.
  const Cond size = {"4", {{"Condition", "0"}, {"Value", "1e-320"}, {"SizeName", u("Диаметр")}}};
  struct Case {
    const char* label;
    QString type;
    QList<Cond> conditions;
    const char* attribute;  // null: searched without error
  } cases[] = {
      {"not a number", "0", {number("nan")}, "Value"},
      {"infinite", "0", {number("inf")}, "Value"},
      {"a denormal", "0", {number("1e-320")}, "Value"},
      {"beyond the largest", "0", {number("-1e301")}, "Value"},
      {"a denormal size", "4", {size}, "Value"},
      {"a range flag that is no flag", "0", {number("250", "maybe")}, "Partial"},
      {"a contained text of 40000 characters", "0", {text("2", longText)}, "Value"},
      {"a pattern of 40000 characters", "0", {text("3", longText)}, "Value"},
      {"the second condition", "0", {text("1", u("сталь")), number("nan")}, "Value"},
      {"the largest number", "0", {number("1e300")}, nullptr},
      {"the smallest number", "0", {number("-1e-300")}, nullptr},
      {"zero", "0", {number("0")}, nullptr},
      {"a contained text of 4000 characters", "0", {text("2", longestText)}, nullptr},
  };
  for (const Case& c : cases) {
    pellund::IBOResponse& r = search(c.type, "0", "", c.conditions);
    // For accepted values only the absence of an error matters; how many objects they find is not
    // checked.
    if (!c.attribute) {
      EXPECT_EQ(r.ErrorCode(), 0) << c.label << ": " << r.ErrorText().toStdString();
      continue;
    }
    EXPECT_EQ(r.ErrorCode(), 9) << c.label << ": " << r.ErrorText().toStdString();
    EXPECT_EQ(r.Count(), 0) << c.label;
    // Only one case has two conditions, and its first is valid, so the text must say 2. This shows
    // that the number is the condition's place in the request, counted from 1.
    const QString which = c.conditions.size() == 2 ? "2" : "1";
    EXPECT_TRUE(r.ErrorText().startsWith(u("Ошибка задания условий поиска: условие ") + which + ", "))
        << c.label << ": " << r.ErrorText().toStdString();
    EXPECT_TRUE(r.ErrorText().endsWith(u("недопустимое значение атрибута \"%1\"").arg(c.attribute)))
        << c.label << ": " << r.ErrorText().toStdString();
    EXPECT_LE(r.ErrorText().size(), 300) << c.label << ": a long value is quoted cut";
  }
  // A refused value leaves the provider serving.
  EXPECT_EQ(search("0", "0", "", {text("1", u("сталь"))}).ErrorCode(), 0);
}

// Another program breaks the catalogue under a running Materials: the search
// answers with the database's code and cause, not as a fault of the client.
TEST_F(SearchRequest, ADatabaseFailureIsAnsweredWithItsOwnCodeAndCause) {
  const Cond steel = {"0", {{"Condition", "1"}, {"Value", u("сталь")}}};
  // Asked before the table is renamed, so the failure meets a catalogue already open. Only bit 1
  // is tested, because this fixture registers no units server and the other bits may be set.
  ASSERT_EQ(provider.Status() & 1, 0) << "the catalogue is open";
  {
    // The inner block destroys the query and the connection object before removeDatabase, which Qt
    // requires for a connection no longer in use.
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "breaker");
    db.setDatabaseName(bus.dataHome() + "/veltrano/MaterialsAccess.sqlite");
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("ALTER TABLE MATERIAL RENAME TO MATERIAL_AWAY")) << q.lastError().text().toStdString();
  }
  QSqlDatabase::removeDatabase("breaker");
  pellund::IBOResponse& r = search("0", "0", "", {steel});
  EXPECT_EQ(r.ErrorCode(), 12) << r.ErrorText().toStdString();
  EXPECT_TRUE(r.ErrorText().startsWith(u("Ошибка базы данных: "))) << r.ErrorText().toStdString();
  // The cause must name the table that is gone, in whatever case the database writes it.
  EXPECT_TRUE(r.ErrorText().contains("MATERIAL", Qt::CaseInsensitive)) << r.ErrorText().toStdString();
  EXPECT_EQ(r.Count(), 0);
}

}  // namespace

// A defined size is named by its name or by its code; a code several
// sizes carry finds by each of them.
TEST_F(SearchRequest, ADefinedSizeIsFoundByItsNameOrItsCode) {
  // The return type is spelled out because a lambda would otherwise deduce a value and try to copy
  // the response.
  const auto bySize = [&](const QString& size) -> pellund::IBOResponse& {
    return search("4", "0", "", {{"4", {{"Condition", "5"}, {"Value", "0"}, {"SizeName", size}}}});
  };
  // "D" must stay last: the two names before it fill byName, which its own results are compared
  // with.
  const struct {
    QString size;
    const char* label;
  } sizes[] = {{u("Диаметр"), "name"}, {u("Наружный диаметр"), "another name"}, {"D", "the code of both"}};
  std::set<QString> byName;
  for (const auto& s : sizes) {
    const pellund::IBOResponse& r = bySize(s.size);
    ASSERT_EQ(r.ErrorCode(), 0) << s.label << ": " << r.ErrorText().toStdString();
    const std::set<QString> found = names(r);
    EXPECT_FALSE(found.empty()) << s.label;
    if (s.size != "D") {
      byName.insert(found.begin(), found.end());
      continue;
    }
    // Equality works both ways: the code may neither miss an object found by a name nor add one.
    // Each search was also checked to be non-empty, so two empty sets cannot pass.
    EXPECT_EQ(found, byName) << "the code finds what its names find";
  }
  EXPECT_EQ(bySize(u("Нет такого")).Count(), 0) << "a size nobody defined finds nothing";
}

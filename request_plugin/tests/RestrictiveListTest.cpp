// "RestrictiveList" on a small catalogue in a SQLite file: the request's
// errors, the query texts built from its entries, what the queries find,
// the option bits and the size conditions.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "platform/objsys/persist/OclQuery.h"
#include "platform/testkit/Printers.h"
#include "request_plugin/RestrictiveList.h"
#include "request_plugin/tests/InfoFixture.h"
#include "request_plugin/tests/ListFixture.h"
#include "request_plugin/tests/ModelFixture.h"

namespace {

using brellin::ExceptionRL;
using brellin::Model;
using brellin::RestrictiveListMessage;
using brellin::TCondition;
using brellin::TRestrictiveList;
using brellin::TSizeValue;
using brellintest::ListRequest;
using brellintest::responseText;
using brellintest::sorted;
using brellintest::sortedNames;
using Build = std::function<void(ListRequest&)>;

// The folder is made on first use and lasts until the process ends, when its destructor deletes
// it. Every test of the suite can therefore read the one catalogue written there.
QTemporaryDir& folder() {
  static QTemporaryDir dir;
  return dir;
}

// Opens the shared catalogue read-only for each test, with an object system and mapper of its own.
// Tests send a request through answer() and then look at the handler's lists and counters, which
// tell more than the response does.
class RestrictiveList : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const QString file = folder().filePath("list.sqlite");
    // The file outlives the suite, so a second run in the same process, as when tests are
    // repeated, finds it built and leaves it alone.
    if (QFile::exists(file)) return;
    {
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "list-fixture");
      db.setDatabaseName(file);
      ASSERT_TRUE(db.open());
      brellintest::buildListCatalogue(db);
    }
    // The handle had to go out of scope first, as Qt warns when a connection is removed while
    // still in use.
    QSqlDatabase::removeDatabase("list-fixture");
  }
  void SetUp() override {
    // The services are shared by the whole process, and this fixture does not derive from
    // ModelFixture, so it clears them itself.
    brellin::modelServices() = brellin::ModelServices();
    db = QSqlDatabase::addDatabase("QSQLITE", "list");
    db.setDatabaseName(folder().filePath("list.sqlite"));
    // Connect options take effect only when set before open(). Read-only access keeps a test from
    // changing the catalogue the others share.
    db.setConnectOptions("QSQLITE_OPEN_READONLY");
    ASSERT_TRUE(db.open());
    openSystem();
  }
  void TearDown() override {
    // The order matters: the mapper refers to both the system and the connection, so it goes
    // first. The member handle is then replaced by an empty one, so that nothing holds the
    // connection when it is removed.
    mapper.reset();
    sys.reset();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("list");
  }
  // Starts again with nothing loaded, over the connection already open. The old mapper goes before
  // the system it refers to is replaced. Pointers to objects of the earlier system are dead
  // afterwards, so handlers still holding them must not be read.
  void openSystem() {
    mapper.reset();
    sys = std::make_unique<bo::ObjectSystem>(brellin::Model());
    mapper = std::make_unique<bo::PersistenceMapper>(*sys, db);
    mapper->open(bo::PersistenceMapper::OpenMode::ReadOnly);
  }
  // Answers the request; the handler's state stays for the checks.
  QString answer(const ListRequest& request, std::unique_ptr<TRestrictiveList>& handler) {
    // The handler is handed to the caller because its lists point into the current object system;
    // they can be read until openSystem() is called again.
    handler = std::make_unique<TRestrictiveList>(*mapper);
    PellundResponse* response = pellund_response_new();
    handler->Answer(request.get(), response);
    // The text is copied out before the response is released.
    const QString text = responseText(response);
    pellund_response_release(response);
    return text;
  }

  QSqlDatabase db;
  std::unique_ptr<bo::ObjectSystem> sys;
  std::unique_ptr<bo::PersistenceMapper> mapper;
};

TEST_F(RestrictiveList, RequestErrorsAnswerTheirCodeAndTextWithCountZero) {
  // An expected answer is the error code, a colon, the message, then the attributes and the number
  // of objects.
  struct Case {
    Build build;
    QString answer;
  } cases[] = {
      {[](ListRequest& r) {
         // Operator 4 is unknown to a Filter, although the size conditions further down accept it.
         r.add("MATERIAL", "Filter", {{"name/4", "x"}});
       },
       "3:Недопустимая операция \"4\" Count=0 objects=0"},
      {[](ListRequest& r) {
         r.add("MATERIAL", "Filter", {{"colour/0", "x"}});
       },
       "1:Недопустимый атрибут \"colour\" Count=0 objects=0"},
      {[](ListRequest& r) {
         // The path begins with a document link that materials do not have, so the whole path is
         // reported as the wrong attribute.
         r.add("MATERIAL", "Filter", {{"gost_sort.name/0", "x"}});
       },
       "1:Недопустимый атрибут \"gost_sort.name\" Count=0 objects=0"},
      {[](ListRequest& r) {
         r.add("MaterialGroup", "filter", {{"gost_mat.name/0", "x"}});
       },
       "1:Недопустимый атрибут \"gost_mat.name\" Count=0 objects=0"},
      // Paths compare without regard to case.
      {[](ListRequest& r) {
         // The complaint is about the operation, which shows that the path in mixed case was
         // accepted.
         r.add("SORTAMENT", "Filter", {{"Shape.NAME/-2", "x"}});
       },
       "3:Недопустимая операция \"-2\" Count=0 objects=0"},
      {[](ListRequest& r) {
         r.add("MATERIAL", "Filter", {{"name", "x"}});
       },
       "2:Недопустимый формат выражения \"name\" Count=0 objects=0"},
      {[](ListRequest& r) {
         // One bad entry fails the whole request, even after a good one in the same Filter.
         r.add("MATERIAL", "Filter", {{"name/0", "x"}, {"name/zero", "x"}});
       },
       "3:Недопустимая операция \"zero\" Count=0 objects=0"},
      {[](ListRequest& r) {
         // A comma and a point in one number are refused, and the valid Filter beside it is not
         // answered on its own.
         r.add("MATERIAL", "Filter", {{"name/0", "x"}}).add("SORTAMENTEX", "FilterSize", {{"s/2", "1,5.0"}});
       },
       "4:Недопустимый числовой формат \"1,5.0\" Count=0 objects=0"},
      {[](ListRequest& r) {
         // Size operators run from 0 to 5, so 6 is the first one past the end.
         r.add("SORTAMENTEX", "FilterSize", {{"s/6", "1"}});
       },
       "3:Недопустимая операция \"6\" Count=0 objects=0"},
      {[](ListRequest& r) {
         r.add("SORTAMENTEX", "FilterSize", {{"s", "1"}});
       },
       "2:Недопустимый формат выражения \"s\" Count=0 objects=0"},
      // Size conditions are read first.
      {[](ListRequest& r) {
         // Both entries are wrong; the answer carries code 4 for the size and not code 3 for the
         // operator.
         r.add("MATERIAL", "Filter", {{"name/9", "x"}}).add("SORTAMENTEX", "FilterSize", {{"s/2", "abc"}});
       },
       "4:Недопустимый числовой формат \"abc\" Count=0 objects=0"},
  };
  for (const Case& c : cases) {
    ListRequest request;
    c.build(request);
    std::unique_ptr<TRestrictiveList> handler;
    EXPECT_EQ(answer(request, handler), c.answer);
    // A request that fails while being read leaves no materials and has run no query.
    EXPECT_TRUE(handler->Materials.empty());
    EXPECT_EQ(handler->Evaluated, 0);
  }
}

TEST_F(RestrictiveList, QueryTextsCarryValuesAsVariables) {
  // Pasted into a query as it stands, this value would close the string and add a condition of its
  // own. As a variable it is only compared.
  const QString quoted = "x' or name<>'";
  struct Case {
    Build build;
    QString g, m, s, t, x;
    // Variable names are built from the class, the number of its Filter and the number of the
    // entry in that Filter: varMaterial2_1 is the first entry of the second Material Filter. A
    // prefix comparison adds a length variable, here 1 for "A". Only the variables listed are
    // checked.
    std::vector<std::pair<const char*, QVariant>> variables;
  } cases[] = {
      // The worked example: one Filter, two entries joined by "or".
      {[](ListRequest& r) {
         r.add("MATERIAL", "Filter", {{"name/1", "A"}, {"gost_mat.name/0", "B"}});
       },
       "",
       "(Material.allInstances->select(((name.subString(1,lenMaterial1_1)=varMaterial1_1)or(gost_mat.name="
       "varMaterial1_2))))",
       "",
       "Sortament.allInstances",
       "(Material.allInstances->select(((name.subString(1,lenMaterial1_1)=varMaterial1_1)or(gost_mat.name="
       "varMaterial1_2))))",
       {{"varMaterial1_1", "A"}, {"lenMaterial1_1", 1}, {"varMaterial1_2", "B"}}},
      // Quotes, LIKE's characters and OCL words stay values.
      {[&](ListRequest& r) {
         // Attribute names are written in lower case whatever the request used. Operator 0 becomes
         // "=", -1 the case-insensitive LIKE and 3 "<>".
         r.add("MATERIAL", "Filter", {{"NAME/0", quoted}, {"name/-1", "%_'"}, {"objectid/3", "or not and"}});
       },
       "",
       "(Material.allInstances->select(((name=varMaterial1_1)or(name.sqlLikeCaseInsensitive(varMaterial1_2))"
       "or(objectid<>varMaterial1_3))))",
       "",
       "Sortament.allInstances",
       "(Material.allInstances->select(((name=varMaterial1_1)or(name.sqlLikeCaseInsensitive(varMaterial1_2))"
       "or(objectid<>varMaterial1_3))))",
       {{"varMaterial1_1", quoted}, {"varMaterial1_2", "%_'"}, {"varMaterial1_3", "or not and"}}},
      // Every class; two Filters of one class intersect; the groups lead.
      {[](ListRequest& r) {
         // Entries of one Filter are joined by "or", separate Filters by an intersection. Groups
         // are turned into materials through all their members, and sortaments through their
         // material link, so that the parts can be intersected with each other.
         r.add("MATERIALGROUP", "Filter", {{"partof.name/-1", "Мет%"}})
             .add("MATERIAL", "Filter", {{"name/3", "a"}})
             .addToLast("MATERIAL", "Filter", {{"gost_mat.url/0", "b"}})
             .add("SORTAMENT", "Filter", {{"processing.gost_proc.name/2", "^Г"}});
       },
       "(MaterialGroup.allInstances->select(((partof.name.sqlLikeCaseInsensitive(varMaterialGroup1_1))))"
       ".allMembers->filterOnType(Material))",
       "(Material.allInstances->select(((name<>varMaterial1_1))))\n->intersection(Material.allInstances->"
       "select(((gost_mat.url=varMaterial2_1))))",
       "(Sortament.allInstances->select(((processing.gost_proc.name.regExpMatch(varSortament1_1))))."
       "material)",
       "(Sortament.allInstances->select(((processing.gost_proc.name.regExpMatch(varSortament1_1)))))",
       "(((MaterialGroup.allInstances->select(((partof.name.sqlLikeCaseInsensitive(varMaterialGroup1_1))))"
       ".allMembers->filterOnType(Material)))\n->intersection((Material.allInstances->select(((name<>"
       "varMaterial1_1))))\n->intersection(Material.allInstances->select(((gost_mat.url=varMaterial2_1)))))"
       ")\n->intersection((Sortament.allInstances->select(((processing.gost_proc.name.regExpMatch("
       "varSortament1_1)))).material))",
       {{"varMaterialGroup1_1", "Мет%"}, {"varSortament1_1", "^Г"}}},
      // Without materials: the groups, then the sortaments.
      {[](ListRequest& r) {
         // The part for materials is left out altogether rather than intersected as an empty text.
         // The empty variable list means that none are checked in this case, not that the request
         // has none.
         r.add("MATERIALGROUP", "Filter", {{"name/0", "a"}}).add("SORTAMENT", "Filter", {{"name/0", "b"}});
       },
       "(MaterialGroup.allInstances->select(((name=varMaterialGroup1_1))).allMembers->filterOnType(Material)"
       ")",
       "",
       "(Sortament.allInstances->select(((name=varSortament1_1))).material)",
       "(Sortament.allInstances->select(((name=varSortament1_1))))",
       "((MaterialGroup.allInstances->select(((name=varMaterialGroup1_1))).allMembers->filterOnType("
       "Material)))\n->intersection((Sortament.allInstances->select(((name=varSortament1_1))).material))",
       {}},
      // A Filter without entries adds nothing.
      {[](ListRequest& r) { r.add("MATERIAL", "Filter", {}); }, "", "", "", "Sortament.allInstances", "", {}},
  };
  for (const Case& c : cases) {
    ListRequest request;
    c.build(request);
    TRestrictiveList handler(*mapper);
    // Only the reading step is run, so the texts are compared without asking the database.
    handler.ReadRequest(request.get());
    EXPECT_EQ(handler.G, c.g);
    EXPECT_EQ(handler.M, c.m);
    EXPECT_EQ(handler.S, c.s);
    EXPECT_EQ(handler.T, c.t);
    EXPECT_EQ(handler.X, c.x);
    for (const auto& [name, value] : c.variables) {
      const bo::ocl::Element* e = handler.Variables.find(QString::fromUtf8(name));
      ASSERT_NE(e, nullptr) << name;
      EXPECT_EQ(e->value, value) << name;
    }
  }
}

// Each case once on SQLite here and once on PostgreSQL.
TEST_F(RestrictiveList, QueriesFindTheMaterialsGroupsAndSortaments) {
  const QStringList allSortaments = {"Круг", "Лист", "Проволока"};
  for (const brellintest::FindCase& c : brellintest::findCases()) {
    SCOPED_TRACE(c.label);
    // A fresh system keeps objects loaded by one case from taking part in the next.
    openSystem();
    ListRequest request;
    c.build(request);
    std::unique_ptr<TRestrictiveList> handler;
    // The response shows no results whatever was found, so the finds are checked in the handler's
    // lists below.
    EXPECT_EQ(answer(request, handler), "0: Count=0 objects=0");
    EXPECT_EQ(sortedNames(handler->Materials), sorted(c.materials));
    // A case without groups leaves them unchecked, whereas one without sortaments expects all
    // three of them.
    if (!c.groups.isEmpty()) {
      EXPECT_EQ(sortedNames(handler->Groups), sorted(c.groups));
    }
    EXPECT_EQ(sortedNames(handler->Sortaments),
              sorted(c.sortaments.isEmpty() ? allSortaments : c.sortaments));
    // The parts taken one by one give what the whole text gives in memory.
    QStringList found;
    // The identifiers, the query text and the variables are copied here, since the handler and the
    // objects it points to are about to go.
    for (brellin::TMaterial* m : handler->Materials) found << m->Get_ObjectID();
    const QString x = handler->X;
    const bo::ocl::Variables variables = handler->Variables;
    handler.reset();
    openSystem();
    // The same text is evaluated again on an empty system, entirely in memory. asSet drops the
    // duplicates that a path through several objects can bring.
    const bo::ocl::Element whole =
        bo::evaluateQuery(*mapper, "(" + x + ")->asSet", &variables, bo::EvalMode::Memory);
    QStringList wholeIds;
    for (bo::BusinessObject* o : whole.objects)
      wholeIds << static_cast<brellin::TMaterial*>(o)->Get_ObjectID();
    // The lists are compared unsorted, so both ways must give the materials in the same order.
    EXPECT_EQ(found, wholeIds);
  }
}

TEST_F(RestrictiveList, ComparisonsOnStoredColumnsRunInTheDatabase) {
  // The catalogue holds six materials. A condition answered by the database loads only its
  // matches: 1 for "=" and the other 5 for "<>". One evaluated in memory has to load all 6 first.
  struct Case {
    const char* entry;
    QString value;
    int inDatabase;
    int loaded;  // materials in memory afterwards
  } cases[] = {
      {"name/0", "Сталь 20", 1, 1},
      {"name/-1", "сталь%", 1, 3},
      {"name/3", "Сталь 20", 1, 5},
      {"gost_mat.name/0", "ГОСТ 1050-88", 1, 2},
      {"name/1", "Сталь", 1, 3},
      // No SQL form: every material is read.
      {"partof.name/-1", "стал%", 0, 6},
  };
  for (const auto& c : cases) {
    openSystem();
    ListRequest request;
    // Options 2 does not ask for sortaments, so the material query is the only one evaluated; with
    // sortaments the count would be 2.
    request.attribute("Options", "2").add("MATERIAL", "Filter", {{c.entry, c.value}});
    std::unique_ptr<TRestrictiveList> handler;
    answer(request, handler);
    EXPECT_EQ(handler->Evaluated, 1) << c.entry;
    EXPECT_EQ(handler->InDatabase, c.inDatabase) << c.entry;
    // Only materials already in memory are counted, which is why each case needs a system of its
    // own.
    EXPECT_EQ(sys->extentObjects(brellin::TMaterial::staticClassInfo()).size(), size_t(c.loaded)) << c.entry;
  }
}

TEST_F(RestrictiveList, OptionsAndTheNumberOfMaterialsFound) {
  // The handler changes its options once it knows how many materials there are. With one found, 9
  // = 8 + 1 gains bit 4 and loses bit 1, giving 12. With several, 8 gains 4 and 2, giving 14, and
  // 5 gains 2, giving 7. A missing attribute and one that is not a number both count as 255.
  struct Case {
    const char* options;  // null: no attribute
    const char* name;     // begins with
    int after;
    bool groups, sortaments;
  } cases[] = {
      {nullptr, "Сталь 20", 255, true, true},
      {"много", "Сталь 20", 255, true, true},
      {"0", "Сталь 20", 0, false, false},
      {"3", "Сталь", 3, true, false},
      // Bit 8 sets bit 4; one material: no groups, sortaments at the top.
      {"8", "Сталь 20", 12, false, true},
      {"9", "Сталь 20", 12, false, true},
      // Several: the materials are listed too.
      {"8", "Сталь", 14, false, true},
      {"5", "Сталь", 7, true, true},
      // None found: nothing changes.
      {"5", "Нет такой", 5, true, true},
  };
  for (const auto& c : cases) {
    openSystem();
    ListRequest request;
    if (c.options) request.attribute("Options", c.options);
    // Operator 1 compares the beginning of the name, so the short "Сталь" finds several materials
    // and "Сталь 20" just one.
    request.add("MATERIAL", "Filter", {{"name/1", c.name}});
    std::unique_ptr<TRestrictiveList> handler;
    const std::string label = std::string(c.options ? c.options : "none") + " " + c.name;
    // One "Count", the number of results written.
    EXPECT_TRUE(
        QRegularExpression("^0: Count=(\\d+) objects=\\d+$").match(answer(request, handler)).hasMatch())
        << label;
    EXPECT_EQ(handler->Options, c.after) << label;
    // The materials take one evaluation, and the sortaments, if asked for, a second one.
    EXPECT_EQ(handler->Evaluated, 1 + (c.sortaments ? 1 : 0)) << label;
    // Groups are expected only when there are materials, as the case that finds none still asks
    // for them.
    if (c.groups && !handler->Materials.empty()) {
      EXPECT_FALSE(handler->Groups.empty()) << label;
    }
    if (!c.groups) {
      EXPECT_TRUE(handler->Groups.empty()) << label;
    }
    // The sortaments do not depend on the materials found: the case with no material still expects
    // some.
    EXPECT_EQ(!handler->Sortaments.empty(), c.sortaments) << label;
  }
}

TEST_F(RestrictiveList, GroupByNamesTheTypoSizeOrASizeCode) {
  // The word "TypoSizeValue", in any case, selects grouping by typo-size. Any other text is taken
  // as a size code and put in upper case, even the nearly equal "TypoSizeValues". A missing or
  // empty attribute selects neither.
  struct Case {
    const char* groupBy;  // null: no attribute
    bool typoSize;
    QString code;
  } cases[] = {
      {nullptr, false, ""},
      {"", false, ""},
      {"TypoSizeValue", true, ""},
      {"typosizevalue", true, ""},
      {"d", false, "D"},
      {"толщина", false, "ТОЛЩИНА"},
      {"TypoSizeValues", false, "TYPOSIZEVALUES"},
  };
  for (const Case& c : cases) {
    ListRequest request;
    if (c.groupBy) request.attribute("GroupBy", QString::fromUtf8(c.groupBy));
    TRestrictiveList handler(*mapper);
    handler.ReadRequest(request.get());
    EXPECT_EQ(handler.GroupByTypoSize, c.typoSize) << (c.groupBy ? c.groupBy : "none");
    EXPECT_EQ(handler.GroupBySizeCode, c.code) << (c.groupBy ? c.groupBy : "none");
  }
}

TEST_F(RestrictiveList, SizeConditionsAloneFindNothing) {
  ListRequest request;
  // A size condition gives no query text, and neither does the empty Filter, so there is nothing
  // to evaluate.
  request.add("SORTAMENTEX", "FilterSize", {{"s/2", "10"}}).add("SORTAMENT", "Filter", {});
  std::unique_ptr<TRestrictiveList> handler;
  EXPECT_EQ(answer(request, handler), "0: Count=0 objects=0");
  EXPECT_TRUE(handler->X.isEmpty());
  EXPECT_EQ(handler->Evaluated, 0);
  // The condition was read all the same and is kept under its code in upper case: "s" became "S".
  EXPECT_TRUE(handler->Block.HasAttribute("S"));
  // Not a single object may have been loaded from the catalogue.
  EXPECT_EQ(sys->objectCount(), 0);
}

TEST_F(RestrictiveList, BadOrRunawayPatternIsAnExternalErrorNamingIt) {
  // The first pattern does not compile. The second compiles, but its nested repetition can split a
  // run of "а" in exponentially many ways. The matching must give up and report an error instead
  // of running on or counting as no match.
  struct Case {
    const char* entry;
    QString pattern;
  } cases[] = {
      {"name/2", "(Сталь"},
      // Backtracking without end over a long name.
      {"gost_mat.name/2", QString("(%1+)+$").arg(QChar(0x430))},
  };
  for (const auto& c : cases) {
    openSystem();
    ListRequest request;
    request.add("MATERIAL", "Filter", {{c.entry, c.pattern}});
    std::unique_ptr<TRestrictiveList> handler;
    QElapsedTimer timer;
    timer.start();
    const QString text = answer(request, handler);
    // The time is only recorded with the test's results, one property for each entry, and is not
    // compared with a limit.
    RecordProperty(c.entry, int(timer.elapsed()));
    EXPECT_TRUE(text.startsWith("-1:Внешняя ошибка \"")) << text.toStdString();
    // The message must quote the pattern itself, so that the sender can tell which entry failed.
    EXPECT_TRUE(text.contains("\"" + c.pattern + "\"")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(" Count=0 objects=0")) << text.toStdString();
  }
}

// Whatever the response held, a failure leaves the error and "Count" "0".
TEST_F(RestrictiveList, FailureLeavesNoResultObjectsAndOneCount) {
  ListRequest request;
  // The unclosed pattern fails only when the query is evaluated, after the request has been read
  // without error.
  request.add("MATERIAL", "Filter", {{"name/2", "(("}});
  PellundResponse* response = pellund_response_new();
  // The response is filled beforehand with an object and a "Count" of 1. Were they not cleared,
  // the text would end with objects=1 or show two counts.
  pellund_objects_add(pellund_response_objects(response), "Material", "VM20", "Сталь 20");
  pellund_attributes_add(pellund_response_attributes(response), "Count", "1");
  TRestrictiveList(*mapper).Answer(request.get(), response);
  const QString text = responseText(response);
  pellund_response_release(response);
  EXPECT_TRUE(text.startsWith("-1:Внешняя ошибка")) << text.toStdString();
  EXPECT_TRUE(text.endsWith("\" Count=0 objects=0")) << text.toStdString();
}

TEST(RestrictiveListSizes, NumbersTakeADecimalCommaOrPoint) {
  // NaN marks the texts that must be refused. It is tested with isnan, because NaN does not
  // compare equal even to itself. "inf" and the overflowing "1e999" are refused too, so a size is
  // always finite.
  struct Case {
    const char* text;
    double value;  // NaN: error 4
  } cases[] = {
      {"1,5", 1.5},    {"1.5", 1.5},    {" 2,25 ", 2.25}, {"-0,5", -0.5}, {"10", 10},
      {"1,5E3", 1500}, {"1e-3", 0.001}, {"1,5.0", NAN},   {"1,,5", NAN},  {"1 5", NAN},
      {"", NAN},       {"abc", NAN},    {"inf", NAN},     {"1e999", NAN},
  };
  for (const Case& c : cases) {
    if (std::isnan(c.value)) {
      // The exception is caught by hand so that its code and attribute can be checked; getting
      // past the call counts as a failure.
      try {
        TRestrictiveList::ParseSizeCondition("d/2", c.text);
        ADD_FAILURE() << c.text;
      } catch (const ExceptionRL& e) {
        EXPECT_EQ(e.Code, 4) << c.text;
        // The error carries the text as it was sent, with its commas not yet replaced.
        EXPECT_EQ(e.Attribute, QString::fromUtf8(c.text)) << c.text;
      }
    } else {
      EXPECT_DOUBLE_EQ(TRestrictiveList::ParseSizeCondition("d/2", c.text).Value, c.value) << c.text;
    }
  }
  // Whatever the process's number format.
  const QLocale before;
  // This locale writes a decimal comma, yet both forms must read as 1.5. The default is shared by
  // the process, so the former one is put back afterwards.
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  EXPECT_DOUBLE_EQ(TRestrictiveList::ParseSizeCondition("d/2", "1.5").Value, 1.5);
  EXPECT_DOUBLE_EQ(TRestrictiveList::ParseSizeCondition("d/2", "1,5").Value, 1.5);
  QLocale::setDefault(before);
}

TEST(RestrictiveListSizes, EachOperatorOnValuesRangesAndTolerances) {
  // The fields are the form, the origin, the lower and the upper bound. Form 1 is judged by its
  // origin alone, so its zero bounds play no part.
  const TSizeValue single{1, 10, 0, 0}, range{2, 0, 8, 12}, tolerance{3, 10, 9.5, 10.25};
  // Operators 0 to 5 are =, <>, >, <, <= and >=, with the size on the left. In strict mode both
  // bounds must meet the operator: for 8 to 12, "> 7" holds and "> 10" does not. Otherwise it is
  // enough that part of the range meets it, so "> 10" holds through 12. Operator 1 differs:
  // without strict mode the number must lie outside the range, so "<> 10" fails there but holds in
  // strict mode.
  struct Case {
    int op;
    double c;
    TSizeValue v;
    bool overlap, strict;
  } cases[] = {
      {0, 10, single, true, true},         {0, 10.5, single, false, false}, {1, 10, single, false, false},
      {2, 9, single, true, true},          {3, 11, single, true, true},     {4, 10, single, true, true},
      {5, 10.1, single, false, false},     {0, 10, range, true, false},     {0, 13, range, false, false},
      {1, 10, range, false, true},         {1, 13, range, true, true},      {1, 8, range, false, false},
      {2, 10, range, true, false},         {2, 7, range, true, true},       {3, 10, range, true, false},
      {3, 13, range, true, true},          {4, 8, range, true, false},      {4, 12, range, true, true},
      {5, 12, range, true, false},         {5, 8, range, true, true},       {0, 10, tolerance, true, false},
      {2, 10.25, tolerance, false, false},
  };
  for (const Case& c : cases) {
    const TCondition condition{"s", c.op, c.c};
    EXPECT_EQ(condition.Matches(c.v, false), c.overlap) << c.op << " " << c.c << " form " << c.v.FormatType;
    // The second argument turns strict mode on; each row is tried both ways.
    EXPECT_EQ(condition.Matches(c.v, true), c.strict) << c.op << " " << c.c << " form " << c.v.FormatType;
  }
}

// Instances built in memory, conditions read from requests.
class RestrictiveListInstances : public brellintest::ModelFixture {
 protected:
  // An instance whose typo-size has the values of the codes given.
  brellin::TSortamentEx* instance(std::initializer_list<std::pair<const char*, TSizeValue>> values) {
    auto* ex = make<brellin::TSortamentEx>();
    auto* tsv = make<brellin::TTypoSizeValue>();
    // The typo-size is linked even when the list is empty, which gives an instance without sizes
    // as distinct from one without a typo-size.
    ex->Set_typoSizeValue(tsv);
    for (const auto& [code, v] : values) {
      auto* def = make<brellin::TDefinedSizeDef>();
      def->Set_Code(QString::fromUtf8(code));
      tsv->Get_definedSizeDef().Add(def);
      brellin::TDefinedSizeValueList list = tsv->Get_DefinedSizeValue();
      // Adding the definition has just appended its value object, so the last item of the list
      // belongs to this code.
      brellin::TDefinedSizeValue* value = list.GetItem(list.Count() - 1);
      value->Set_FormatType(v.FormatType);
      value->Set_BU_Origin(v.Origin);
      value->Set_BU_Min(v.Min);
      value->Set_BU_Max(v.Max);
    }
    return ex;
  }
};

TEST_F(RestrictiveListInstances, SizeMatrix) {
  QTemporaryDir dir;
  QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "sizes");
  // The database stays empty. The handler needs a mapper to be constructed, but the instances
  // tested live in the fixture's own system.
  db.setDatabaseName(dir.filePath("empty.sqlite"));
  ASSERT_TRUE(db.open());
  auto single = [](double x) { return TSizeValue{1, x, 0, 0}; };
  struct Case {
    const char* label;
    Build build;
    brellin::TSortamentEx* ex;
    bool matches;
  };
  // Both conditions stand in one FilterSize, so either is enough: 5 passes because it is below 20,
  // and 25 because it is above 10.
  auto oneGroup = [](ListRequest& r) { r.add("SORTAMENTEX", "FilterSize", {{"s/2", "10"}, {"s/3", "20"}}); };
  // Here each condition has its own FilterSize and both must hold, which leaves the sizes between
  // 10 and 20 without the ends.
  auto twoGroups = [](ListRequest& r) {
    r.add("SORTAMENTEX", "FilterSize", {{"s/2", "10"}})
        .addToLast("SORTAMENTEX", "FilterSize", {{"S/3", "20"}});
  };
  // Conditions spread over two attributes combine like two groups. "2e1" is 20, and thus covers
  // the exponent form as well.
  auto twoAttributes = [](ListRequest& r) {
    r.add("SORTAMENTEX", "FilterSize", {{"s/2", "10"}}).add("SORTAMENTEX", "FilterSize", {{"s/3", "2e1"}});
  };
  // Without "Options" (255) ranges are strict.
  auto overlapTen = [](ListRequest& r) {
    // The range 8 to 12 contains 10, so it matches under Options 8. Under the default both bounds
    // would have to equal 10.
    r.attribute("Options", "8").add("SORTAMENTEX", "FilterSize", {{"d/0", "10"}});
  };
  auto strictTen = [](ListRequest& r) { r.add("SORTAMENTEX", "FilterSize", {{"d/0", "10"}}); };
  // Two cases share this instance, so their different results come from the options alone.
  brellin::TSortamentEx* range = instance({{"D", {2, 0, 8, 12}}});
  // Without conditions any instance here passes. With them, a missing typo-size, an empty one or
  // one lacking the constrained code is turned down.
  Case cases[] = {
      {"alternatives: 5", oneGroup, instance({{"S", single(5)}}), true},
      {"alternatives: 25", oneGroup, instance({{"s", single(25)}}), true},
      {"both groups: 5", twoGroups, instance({{"s", single(5)}}), false},
      {"both groups: 15", twoGroups, instance({{"s", single(15)}}), true},
      {"both groups: 25", twoGroups, instance({{"s", single(25)}}), false},
      {"both groups: 20", twoGroups, instance({{"s", single(20)}}), false},
      {"groups across attributes: 15", twoAttributes, instance({{"s", single(15)}}), true},
      {"groups across attributes: 25", twoAttributes, instance({{"s", single(25)}}), false},
      {"overlap", overlapTen, range, true},
      {"strict", strictTen, range, false},
      // Every constrained code must hold; others do not count.
      {"other code too", twoGroups, instance({{"d", single(1)}, {"s", single(15)}}), true},
      {"no constrained code", twoGroups, instance({{"d", single(15)}}), false},
      {"no values", twoGroups, instance({}), false},
      {"no typo-size", twoGroups, make<brellin::TSortamentEx>(), false},
      {"no conditions", [](ListRequest&) {}, instance({{"d", single(15)}}), true},
  };
  {
    // The system and the mapper end with this block, before the connection is given up and
    // removed.
    bo::ObjectSystem emptySystem(Model());
    bo::PersistenceMapper mapper(emptySystem, db);
    for (const Case& c : cases) {
      ListRequest request;
      c.build(request);
      // Each case has its own handler, so conditions read for one do not reach another.
      TRestrictiveList handler(mapper);
      handler.ReadRequest(request.get());
      EXPECT_EQ(handler.MatchesSizeFilters(c.ex), c.matches) << c.label;
    }
  }
  db = QSqlDatabase();
  QSqlDatabase::removeDatabase("sizes");
}

// The plain C host asks the plug-in over the catalogue Materials' settings name.
TEST(RestrictiveListHost, AnswersErrorsAndCountThroughTheExports) {
  testkit::TempHome home;
  // The settings and the catalogue are laid out in a temporary home, which the host started below
  // gets as its HOME.
  testkit::writeFile(home.settingsFolder() + "/config.xml", brellintest::configOfKind(1));
  QDir().mkpath(home.dataFolder());
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "list-host");
    db.setDatabaseName(home.dataFolder() + "/MaterialsAccess.sqlite");
    ASSERT_TRUE(db.open());
    brellintest::buildListCatalogue(db);
  }
  // The catalogue is finished and its connection closed before another process opens the file.
  QSqlDatabase::removeDatabase("list-host");
  const QString ok = "list 1 attributes=1 objects=0 error=0: Count=0";
  // The first arg() fills in the code and the second the message.
  const QString failed = "list 1 attributes=1 objects=0 error=%1:%2 Count=0";
  struct Case {
    const char* request;
    QString answer;
  } cases[] = {
      {"Options=2|MATERIAL/Filter:name/0=Сталь 20",
       "list 1 attributes=1 objects=1 error=0: Count=1\n"
       "  Material|VM20|Сталь 20 Location=0^Material:VM20 Gost_Mat.Name=ГОСТ 1050-88"},
      {"MATERIAL/Filter:name/-1=сталь%|SORTAMENT/Filter:name/0=Круг", ok},
      {"SORTAMENTEX/FilterSize:s/2=10", ok},
      {"MATERIAL/Filter:name/4=x", failed.arg(3).arg("Недопустимая операция \"4\"")},
      {"MATERIAL/Filter:colour/0=x", failed.arg(1).arg("Недопустимый атрибут \"colour\"")},
      {"MATERIAL/Filter:gost_sort.name/0=x", failed.arg(1).arg("Недопустимый атрибут \"gost_sort.name\"")},
      {"MATERIAL/Filter:name=x", failed.arg(2).arg("Недопустимый формат выражения \"name\"")},
      {"MATERIAL/Filter:name/0=x|SORTAMENTEX/FilterSize:s/2=1,,5",
       failed.arg(4).arg("Недопустимый числовой формат \"1,,5\"")},
      // A decimal comma is read as a point.
      {"MATERIAL/Filter:name/0=x|SORTAMENTEX/FilterSize:s/2=1,5", ok},
  };
  QStringList requests, expected;
  for (const Case& c : cases) {
    requests << QString::fromUtf8(c.request);
    // An answer that lists an object takes two lines of output, so it is split to compare line by
    // line.
    expected << c.answer.split('\n');
  }
  // This request is kept apart from the table because only the start and end of its message are
  // checked, not the wording between them.
  requests << "MATERIAL/Filter:name/2=(";
  // All requests given go to one host process, so each answer must also be unaffected by the
  // errors before it.
  auto run = [&](const QStringList& arguments) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    p.setProcessEnvironment(env);
    p.start(BRELLIN_HOST, QStringList{BRELLIN_LIBRARY, "list"} + arguments);
    return brellintest::finish(p);
  };
  // Evaluated in memory, then the library unloaded, or kept to the exit.
  const brellintest::HostRun kept = run({"MATERIAL/Filter:name/1=Сталь", "--no-unload"});
  EXPECT_EQ(kept.exitCode, 0) << kept.err.toStdString();
  // When the library is kept loaded, the answer is the only line; "closed" is not printed.
  EXPECT_EQ(kept.lines, QStringList{ok});
  const brellintest::HostRun r = run(requests);
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // The two extra lines are the answer to the broken pattern and the final "closed". The test
  // stops here on a wrong count, as the lines below are taken by index.
  ASSERT_EQ(r.lines.size(), expected.size() + 2) << r.lines.join('\n').toStdString();
  EXPECT_EQ(r.lines.mid(0, expected.size()), expected);
  EXPECT_TRUE(r.lines[expected.size()].startsWith("list 1 attributes=1 objects=0 error=-1:Внешняя ошибка \""))
      << r.lines[expected.size()].toStdString();
  EXPECT_TRUE(r.lines[expected.size()].endsWith(" Count=0"));
  EXPECT_EQ(r.lines.last(), "closed");
}

TEST(RestrictiveListMessages, EveryCodeHasItsText) {
  EXPECT_EQ(RestrictiveListMessage(1, "a"), "Недопустимый атрибут \"a\"");
  // The text for code 5 has no place for the attribute, so the argument is dropped.
  EXPECT_EQ(RestrictiveListMessage(5, "a"), "Недопустимый формат запроса");
  EXPECT_EQ(RestrictiveListMessage(-1, "сбой"), "Внешняя ошибка \"сбой\"");
  const ExceptionRL e(4, "1,5");
  EXPECT_EQ(e.Code, 4);
  EXPECT_EQ(e.Attribute, "1,5");
  // The exception builds its message from its own code and attribute, in the same wording as the
  // table of texts.
  EXPECT_EQ(e.message(), "Недопустимый числовой формат \"1,5\"");
}

}  // namespace

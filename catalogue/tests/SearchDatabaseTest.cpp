// Searches read the database: a fresh session finds objects it never
// loaded, with a handful of statements however many objects there are.
#include <gtest/gtest.h>

#include <QSqlDatabase>

#include "catalogue/tests/SearchDatabaseChecks.h"
#include "data/sample/SampleCatalogue.h"
#include "platform/testkit/TempHome.h"

using namespace catalogue;

namespace {

class SqliteFreshSearch : public cattest::FreshSearchTest {
 protected:
  QSqlDatabase second() {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fresh_search");
    db.setDatabaseName(sampleCatalogue->databaseFile());
    EXPECT_TRUE(db.open());
    return db;
  }
  void TearDown() override {
    QSqlDatabase::removeDatabase("fresh_search");
    cattest::FreshSearchTest::TearDown();
  }
};

TEST_F(SqliteFreshSearch, FindsWhatWasNeverLoadedAsMemoryFindsItOverEverything) {
  QSqlDatabase db = second();
  checkFreshSessions(db);
}

TEST_F(SqliteFreshSearch, EveryStoredSizeAndNumberValueIsFoundByEquals) {
  QSqlDatabase db = second();
  const QStringList missed = missedByEquals(db);
  EXPECT_TRUE(missed.isEmpty()) << missed.size() << " missed: " << missed.join("; ").toStdString();
}

TEST_F(SqliteFreshSearch, Contains40XOverTheWholeSampleAndInAGroup) {
  QSqlDatabase db = second();
  for (bool inGroup : {false, true}) {
    cattest::FreshSession fresh(system().model(), db);
    TSearchConditionList search;
    search.ResultKind = srMaterials;
    search.SearchedKind = skMaterials;
    if (inGroup) {
      bo::ocl::Variables vars;
      vars.set("varV", bo::ocl::Element::fromValue(QString::fromUtf8("Стали")));
      search.Context =
          bo::evaluateQuery(fresh.mapper, u"MaterialGroup.allInstances->select(name=varV)", &vars)
              .objects.at(0);
    }
    TSearchCondition* c = search.AddCondition(ckName);
    c->Operator = toContains;
    c->Text = QString::fromUtf8("40Х");
    EXPECT_EQ(names(RunSearch(fresh.system, search)), std::set<QString>{QString::fromUtf8("40Х")}) << inGroup;
  }
}

// A second definition with the same identifier but of another type, whose
// value carries numbers: a number test on the first never finds its holder.
TEST_F(SqliteFreshSearch, ANumberTestKeepsToItsDefinitionsType) {
  TPropDef* other = system().create<TPropDef>();
  other->Set_Name(QString::fromUtf8("Твёрдость, перечень"));
  other->Set_PropType(1);
  other->Set_ObjectID(propDef("HB")->Get_ObjectID());
  TMaterial* holder = system().create<TMaterial>();
  holder->Set_Name(QString::fromUtf8("Пробный"));
  holder->Get_propDef().Add(other);
  TPropertiesList links = holder->Get_propDefProperties();
  TPropValue* value = system().create<TPropValue>();
  value->Set_properties(links.GetItem(links.Count() - 1));
  value->Set_BU_Min(100);
  value->Set_BU_Max(100);
  ASSERT_NO_THROW(mapper().UpdateDatabase());
  QSqlDatabase db = second();
  cattest::FreshSession fresh(system().model(), db);
  TSearchConditionList search;
  search.ResultKind = srMaterials;
  search.SearchedKind = skMaterials;
  // Not equal to 241, partial: below or above it.
  number("HB", 1, 241, false)(*search.AddCondition(ckProperty));
  const std::set<QString> found = names(RunSearch(fresh.system, search));
  EXPECT_FALSE(found.empty());
  EXPECT_EQ(found.count(QString::fromUtf8("Пробный")), 0u);
}

// A generated catalogue with about 1,000 materials, values on every fourth.
class SearchStatements : public ::testing::Test {
 protected:
  void SetUp() override {
    db = QSqlDatabase::addDatabase("QSQLITE", "statements");
    db.setDatabaseName(home.path() + "/thousand.sqlite");
    ASSERT_TRUE(db.open());
    bo::ObjectSystem system(sample::catalogueModel());
    bo::PersistenceMapper mapper(system, db);
    mapper.createSchema();
    materials = sample::buildCatalogue(system, 9800).materials;
    mapper.UpdateDatabase();
  }
  void TearDown() override {
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("statements");
  }
  testkit::TempHome home;
  QSqlDatabase db;
  int materials = 0;
};

TEST_F(SearchStatements, AHandfulForASearchOverAThousandMaterials) {
  ASSERT_GE(materials, 1000);
  struct Case {
    const char* label;
    std::function<void(TSearchConditionList&, TPropDef*)> fill;
    qint64 most;
  };
  const Case cases[] = {
      {"a value at least",
       [](TSearchConditionList& s, TPropDef* def) {
         TSearchCondition* c = s.AddCondition(ckProperty);
         c->PropDef = def;
         c->Operator = 5;
         c->Number = 500;
       },
       10},
      {"a name and a value",
       [](TSearchConditionList& s, TPropDef* def) {
         TSearchCondition* n = s.AddCondition(ckName);
         n->Operator = toSqlLike;
         n->Text = QString::fromUtf8("сталь%");
         TSearchCondition* c = s.AddCondition(ckProperty);
         c->PropDef = def;
         c->Operator = 2;
         c->Number = 100;
       },
       10},
      // Stored as bytes: tested in memory, the descriptions read with each
      // range of 250 candidates; every material is found.
      {"a description",
       [](TSearchConditionList& s, TPropDef*) {
         TSearchCondition* c = s.AddCondition(ckDescription);
         c->Operator = toContains;
         c->Text = QString::fromUtf8("применение");
       },
       20},
  };
  for (const Case& c : cases) {
    size_t expected = 0;
    {
      // Everything loaded, evaluated in memory.
      bo::ObjectSystem all(sample::catalogueModel());
      bo::PersistenceMapper mapper(all, db);
      mapper.open(bo::PersistenceMapper::OpenMode::ReadOnly);
      mapper.loadAll();
      TSearchConditionList search;
      c.fill(search,
             static_cast<TPropDef*>(bo::ocl::evaluate(all, nullptr, u"PropDef.allInstances->first").object));
      expected = bo::ocl::evaluate(all, nullptr,
                                   "MaterialGroup.allInstances->union(Material.allInstances)->select(" +
                                       search.JoinedExpression("and(%1)") + ")")
                     .objects.size();
    }
    bo::ObjectSystem fresh(sample::catalogueModel());
    bo::PersistenceMapper mapper(fresh, db);
    mapper.open(bo::PersistenceMapper::OpenMode::ReadOnly);
    auto* def = static_cast<TPropDef*>(bo::evaluateQuery(mapper, u"PropDef.allInstances").objects.at(0));
    TSearchConditionList search;
    search.ResultKind = srMaterials;
    search.SearchedKind = skMaterials;
    c.fill(search, def);
    const qint64 before = mapper.readStatements();
    const size_t found = RunSearch(fresh, search).size();
    EXPECT_EQ(found, expected) << c.label;
    EXPECT_GT(found, 0u) << c.label;
    EXPECT_LE(mapper.readStatements() - before, c.most) << c.label;
  }
}

// Case-insensitive name conditions on Cyrillic run in SQL: the session
// reads the materials found, not every material in ranges.
TEST_F(SearchStatements, CyrillicNameSearchesReadOnlyWhatTheyFind) {
  struct Case {
    int op;
    const char* text;
  };
  const Case cases[] = {
      {toFullMatch, "сТАЛЬ 10"},
      {toBeginsWith, "чугун 10"},
      {toSqlLike, "%ЛАТУНЬ 1_"},
  };
  for (const Case& c : cases) {
    TSearchConditionList search;
    search.ResultKind = srMaterials;
    search.SearchedKind = skMaterials;
    TSearchCondition* n = search.AddCondition(ckName);
    n->Operator = c.op;
    n->Text = QString::fromUtf8(c.text);
    size_t expected = 0;
    {
      bo::ObjectSystem all(sample::catalogueModel());
      bo::PersistenceMapper mapper(all, db);
      mapper.open(bo::PersistenceMapper::OpenMode::ReadOnly);
      mapper.loadAll();
      expected =
          bo::ocl::evaluate(all, nullptr,
                            "Material.allInstances->select(" + search.JoinedExpression("and(%1)") + ")")
              .objects.size();
    }
    bo::ObjectSystem fresh(sample::catalogueModel());
    bo::PersistenceMapper mapper(fresh, db);
    mapper.open(bo::PersistenceMapper::OpenMode::ReadOnly);
    ASSERT_TRUE(mapper.dialect().foldsCyrillic);
    const int before = fresh.objectCount();
    const size_t found = RunSearch(fresh, search).size();
    EXPECT_EQ(found, expected) << c.text;
    EXPECT_GT(found, 0u) << c.text;
    // The found materials and what they need around them, far from the thousand.
    EXPECT_LT(fresh.objectCount() - before, 50) << c.text;
  }
}

}  // namespace

namespace {

// A save while a user action's reads share one SQLite transaction (an
// automation request served while the search dialog runs) ends that
// transaction first and lands; the reads after it go on.
TEST_F(SqliteFreshSearch, ASaveDuringAnActionsReadsLands) {
  QSqlDatabase db = second();
  {
    bo::PersistenceMapper::ReadAction action(mapper());
    TMaterial* m = material(QString::fromUtf8("40Х"));
    m->Set_Name(QString::fromUtf8("40Х новый"));
    ASSERT_NO_THROW(mapper().UpdateDatabase());
    EXPECT_NE(group(QString::fromUtf8("Стали")), nullptr);
  }
  cattest::FreshSession fresh(system().model(), db);
  TSearchConditionList search;
  search.ResultKind = srMaterials;
  search.SearchedKind = skMaterials;
  TSearchCondition* c = search.AddCondition(ckName);
  c->Operator = toFullMatch;
  c->Text = QString::fromUtf8("40х НОВЫЙ");
  EXPECT_EQ(names(RunSearch(fresh.system, search)), std::set<QString>{QString::fromUtf8("40Х новый")});
}

// A search reads its candidates in ranges of 250 and tells the progress
// after each; a stop between ranges ends it with the rows read so far.
TEST_F(SqliteFreshSearch, ReadsInRangesOf250WithProgressAndStopsBetweenThem) {
  addMaterials(QString::fromUtf8("Стали"), QString::fromUtf8("Ряд "), 600);
  QSqlDatabase db = second();
  const struct {
    const char* what;
    int stopAfter;  // calls answered true before the stop; -1 never
    QStringList calls;
    size_t found;
  } cases[] = {
      {"whole", -1, {"250/600", "500/600", "600/600"}, 600},
      {"stopped after the first range", 0, {"250/600"}, 250},
      {"stopped after the second range", 1, {"250/600", "500/600"}, 500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cattest::FreshSession fresh(system().model(), db);
    TSearchConditionList search;
    search.ResultKind = srMaterials;
    search.SearchedKind = skMaterials;
    TSearchCondition* name = search.AddCondition(ckName);
    name->Operator = toBeginsWith;
    name->Text = QString::fromUtf8("Ряд");
    QStringList calls;
    const auto found = RunSearch(fresh.system, search, [&](qsizetype done, qsizetype total) {
      calls << QStringLiteral("%1/%2").arg(done).arg(total);
      return c.stopAfter < 0 || calls.size() <= c.stopAfter;
    });
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(found.size(), c.found);
  }
}

}  // namespace

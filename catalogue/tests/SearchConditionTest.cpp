// Search conditions and their OCL texts, run against a copy of the sample
// catalogue with a few values of every property type added.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <functional>
#include <set>

#include "admin/AdminCommon.h"
#include "catalogue/BoldDataModule.h"
#include "catalogue/PropertyValues.h"
#include "catalogue/SearchCondition.h"
#include "catalogue/testing/SearchCatalogue.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/ocl/OclText.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/testkit/TempHome.h"

using namespace catalogue;

namespace {

// Builds search conditions field by field, compares the OCL text each one yields with an exact
// string, then runs the search and compares what it finds with expected names or counts. Most
// tests are tables: a row fills a fresh condition or list, and one loop does the checks for every
// row. The expected sets rest on the values in the prepared catalogue, so changing its data can
// break rows whose OCL text is still right. Other tests cover joining and refusing conditions,
// testing in memory by ranges, the tables of offered kinds and the display texts. Texts go through
// a UTF-8 conversion because names and operators are Cyrillic.
QString u(const char* t) { return QString::fromUtf8(t); }

using Names = std::set<QString>;

// The materials expected when any positive hardness will do, as in the rows "greater than -250"
// and "greater than 0". Materials outside the set, such as Ст3сп, must stay out: having no
// matching value is not the same as having zero.
const Names kWithHB = {u("Сталь 10"), u("Сталь 15"), u("Сталь 20"), u("Сталь 25"), u("Сталь 30"),
                       u("Сталь 35"), u("Сталь 40"), u("Сталь 45"), u("Сталь 50"), u("Сталь 55"),
                       u("20Х"),      u("40Х"),      u("12ХН3А"),   u("18ХГТ"),    u("30ХГСА"),
                       u("38Х2МЮА"),  u("СЧ15"),     u("СЧ20"),     u("СЧ25"),     u("ВЧ40"),
                       u("ВЧ50"),     u("ВЧ60"),     u("АД1"),      u("АМг3"),     u("АМг6"),
                       u("Д16"),      u("Л63"),      u("ЛС59-1"),   u("ВТ1-0")};

// Adds nothing to the base fixture and only gives the suite its name. Helpers such as system and
// propDef are inherited, which is why the lambdas below capture this.
class SearchConditions : public SearchCatalogueTest {};

// One condition per row, searched for materials in the materials tree.
TEST_F(SearchConditions, EveryKindAndOperatorFindsExactlyItsObjects) {
  struct Case {
    const char* label;
    // Runs on a condition already inside a list, so it has to set every field its row depends on,
    // the kind included.
    std::function<void(TSearchCondition&)> fill;
    QString expression;
    Names found;
  };
  // Captures by value because the returned function outlives this call's parameters. The code is
  // kept as a pointer, so pass string literals. The definition is looked up when the row runs, not
  // when the table is built.
  auto number = [this](const char* code, int op, double value, bool whole) {
    return [=, this](TSearchCondition& c) {
      c.Kind = ckProperty;
      c.PropDef = propDef(code);
      c.Operator = op;
      c.Number = value;
      c.WholeRange = whole;
    };
  };
  // For text operators, -1 is LIKE, 0 a full match, 1 begins with and 2 contains. Property rows
  // for numbers read the same codes as comparisons, so a code means nothing without the kind of
  // value.
  auto text = [](int kind, int op, const char* value) {
    return [=](TSearchCondition& c) {
      c.Kind = kind;
      c.Operator = op;
      c.Text = u(value);
    };
  };
  // Serves enumeration, boolean and text properties alike: the row gives only text, and the type
  // of the definition decides which test comes out, for example bu_origin<>0 for "Да" on MAGN.
  auto prop = [this](const char* code, int op, const char* value) {
    return [=, this](TSearchCondition& c) {
      c.Kind = ckProperty;
      c.PropDef = propDef(code);
      c.Operator = op;
      c.Text = u(value);
    };
  };
  // The prefix stops inside an open "exists(", so each row that uses it must end with one extra
  // closing bracket. The ObjectID is read from the catalogue instead of being written into the
  // expected text.
  const QString hb =
      "inhProp->select(propDef.objectID='" + propDef("HB")->Get_ObjectID() + "').propValue->exists(";
  const QString sb =
      "inhProp->select(propDef.objectID='" + propDef("SIGMA_B")->Get_ObjectID() + "').propValue->exists(";
  const QString ro =
      "inhProp->select(propDef.objectID='" + propDef("RO")->Get_ObjectID() + "').propValue->exists(";
  // Unlike the prefixes above, this closes the "exists(" itself, so rows pass only the inner test.
  auto onProp = [this](const char* code, const QString& test) {
    return "inhProp->select(propDef.objectID='" + propDef(code)->Get_ObjectID() + "').propValue->exists(" +
           test + ")";
  };
  // Collected at run time, so the density rows keep expecting every material when the sample gains
  // one, provided the new one has a density above 10.
  Names all;
  for (auto* m : system().extentObjects(TMaterial::staticClassInfo()))
    all.insert(static_cast<TMaterial*>(m)->Get_Name());

  // Bounds are widened or narrowed by 1e-12 of the number's absolute value: "at least 250" becomes
  // 250 - 0.00000000025 = 249.99999999975, "greater than -250" becomes -249.99999999975, and 0
  // gets no margin. With the whole range, "at least" tests bu_min, so the entire stored range must
  // qualify; with a partial one it tests bu_max, so reaching the bound is enough. That is why the
  // partial 250 row adds СЧ25 and ВЧ60 to Сталь 55.
  const Case cases[] = {
      {"250 whole",
       number("HB", 5, 250, true),
       hb + "(propType=0)and(bu_min>=249.99999999975))",
       {u("Сталь 55")}},
      {"250 partial",
       number("HB", 5, 250, false),
       hb + "(propType=0)and(bu_max>=249.99999999975))",
       {u("Сталь 55"), u("СЧ25"), u("ВЧ60")}},
      {"-250", number("HB", 2, -250, true), hb + "(propType=0)and(bu_min>-249.99999999975))", kWithHB},
      {"0", number("HB", 2, 0, true), hb + "(propType=0)and(bu_min>0))", kWithHB},
      {"0 partial equal", number("HB", 0, 0, false), hb + "(propType=0)and(bu_min<=0)and(bu_max>=0))", {}},
      {"1", number("RO", 5, 1, true), ro + "(propType=0)and(bu_min>=0.999999999999))", all},
      {"10", number("RO", 2, 10, true), ro + "(propType=0)and(bu_min>10.00000000001))", all},
      {"partial inclusion prefix",
       number("SIGMA_B", 0, 400e6, false),
       sb + "(propType=0)and(bu_min<=400000000.0004)and(bu_max>=399999999.9996))",
       {u("Ст3сп"), u("Ст3пс"), u("ВЧ40")}},
      {"whole range equal",
       number("SIGMA_B", 0, 400e6, true),
       sb +
           "(propType=0)and(bu_min>=399999999.9996)and(bu_min<=400000000.0004)and(bu_max>=399999999.9996)and("
           "bu_max<=400000000.0004))",
       {u("ВЧ40")}},
      {"not equal partial",
       number("HB", 1, 241, false),
       hb + "(propType=0)and(bu_min>241.000000000241)or(bu_max<240.999999999759))",
       {u("Сталь 10"), u("Сталь 15"), u("Сталь 20"), u("Сталь 25"), u("Сталь 30"), u("Сталь 35"),
        u("Сталь 40"), u("Сталь 45"), u("Сталь 55"), u("20Х"),      u("40Х"),      u("12ХН3А"),
        u("18ХГТ"),    u("30ХГСА"),   u("38Х2МЮА"),  u("ВЧ40"),     u("АД1"),      u("АМг3"),
        u("АМг6"),     u("Д16"),      u("Л63"),      u("ЛС59-1"),   u("ВТ1-0")}},
      {"less, at most",
       number("HB", 4, 149, true),
       hb + "(propType=0)and(bu_max<=149.000000000149))",
       {u("Сталь 10"), u("Сталь 15"), u("АД1"), u("АМг3"), u("АМг6"), u("Д16"), u("Л63"), u("ЛС59-1")}},
      {"less",
       number("HB", 3, 149, true),
       hb + "(propType=0)and(bu_max<148.999999999851))",
       {u("Сталь 10"), u("АД1"), u("АМг3"), u("АМг6"), u("Д16"), u("Л63"), u("ЛС59-1")}},
      {"enumeration equal",
       prop("WELD", 0, "ограниченно"),
       onProp("WELD", u("(propType=1)and(enumItem.itemValue='ограниченно')")),
       {u("40Х")}},
      {"enumeration not equal",
       prop("WELD", 1, "ограниченно"),
       onProp("WELD", u("(propType=1)and(enumItem.itemValue<>'ограниченно')")),
       {u("Сталь 20")}},
      {"boolean yes",
       prop("MAGN", 0, "Да"),
       onProp("MAGN", "(propType=3)and(bu_origin<>0)"),
       {u("Сталь 20")}},
      {"boolean yes in lower case",
       prop("MAGN", 0, "да"),
       onProp("MAGN", "(propType=3)and(bu_origin<>0)"),
       {u("Сталь 20")}},
      {"boolean 1", prop("MAGN", 0, "1"), onProp("MAGN", "(propType=3)and(bu_origin<>0)"), {u("Сталь 20")}},
      {"boolean no",
       prop("MAGN", 0, "Нет"),
       onProp("MAGN", "(propType=3)and(bu_origin=0)"),
       {u("12Х18Н10Т")}},
      {"text contains with expression characters",
       prop("NOTE", 2, "(улучш"),
       onProp("NOTE", u("(propType=2)and(textValue.regExpMatch('\\(улучш'))")),
       {u("Сталь 45")}},
      {"text full match with a quote",
       prop("NOTE", 0, "o'hara сплав"),
       onProp("NOTE", u("(propType=2)and(textValue.toUpper='O''HARA СПЛАВ')")),
       {u("Д16")}},
      {"name begins with, Cyrillic",
       text(ckName, 1, "ст"),
       u("name.subString(1,2).toUpper='СТ'"),
       {u("Сталь 10"), u("Сталь 15"), u("Сталь 20"), u("Сталь 25"), u("Сталь 30"), u("Сталь 35"),
        u("Сталь 40"), u("Сталь 45"), u("Сталь 50"), u("Сталь 55"), u("Ст3сп"), u("Ст3пс"), u("Стали"),
        u("Стали углеродистые качественные конструкционные"), u("Стали углеродистые обыкновенного качества"),
        u("Стали легированные конструкционные"), u("Стали рессорно-пружинные"),
        u("Стали коррозионно-стойкие")}},
      {"name contains",
       text(ckName, 2, "Х18"),
       u("name.regExpMatch('Х18')"),
       {u("12Х18Н10Т"), u("08Х18Н10")}},
      {"name full match", text(ckName, 0, "сталь 45"), u("name.toUpper='СТАЛЬ 45'"), {u("Сталь 45")}},
      {"name SQL LIKE", text(ckName, -1, "%гс%"), u("name.sqlLikeCaseInsensitive('%гс%')"), {u("30ХГСА")}},
      {"name with a quote", text(ckName, 0, "a'b"), u("name.toUpper='A''B'"), {}},
  };
  for (const Case& c : cases) {
    // A new list for each row keeps conditions from piling up from one row to the next.
    TSearchConditionList search;
    search.ResultKind = srMaterials;
    search.SearchedKind = skMaterials;
    // The kind given here is only a start; the row's function replaces it, with ckProperty for
    // instance.
    c.fill(*search.AddCondition(ckName));
    // The text is compared character by character, so even a changed bracket or digit count fails
    // here though the search might still find the same objects. The label tells which row failed.
    EXPECT_EQ(search.GetItem(0)->GetExpression(), c.expression) << c.label;
    // Names are compared as a set, so the order of the results is not checked here.
    EXPECT_EQ(names(RunSearch(system(), search)), c.found) << c.label;
  }
}

TEST_F(SearchConditions, DefinedSizesAndCodesOfSortamentInstances) {
  struct Case {
    const char* label;
    // Operators follow the kind again: 0 is "equal" for a defined size but a full match for a code
    // or a name.
    int kind, op;
    double number;
    const char* text;
    QString expression;
    Names found;
  };
  // The marker %1 stands twice and both places are filled by one argument, so a size is found by
  // its name or by its code. The marker %2 takes the test of the range.
  const QString size =
      u("typoSizeValue.definedSizeValue->select((definedSizeDef.name='%1')or(definedSizeDef.code='%1'))->"
        "exists(%2)");
  // Sizes always get the partial forms here: "less than 0.1" tests bu_min<0.0999999999999, where
  // the whole range would test bu_max. The quoted size name must arrive doubled, Д'x as Д''x, or
  // it would end the OCL string early. "Begins with" takes its length from the text: к-45 has four
  // characters, hence subString(1,4).
  const Case cases[] = {
      {"0.05",
       ckDefinedSize,
       0,
       0.05,
       "Диаметр",
       size.arg(u("Диаметр"), "(bu_min<=0.050000000000050004)and(bu_max>=0.04999999999995)"),
       {u("Сталь 45/50")}},
      {"0.004 with the partial forms whatever the range flag",
       ckDefinedSize,
       0,
       0.004,
       "Толщина полки",
       size.arg(u("Толщина полки"), "(bu_min<=0.004000000000004)and(bu_max>=0.003999999999996)"),
       {u("Ст3сп/40×40×4")}},
      {"0.1",
       ckDefinedSize,
       3,
       0.1,
       "Ширина полки",
       size.arg(u("Ширина полки"), "(bu_min<0.0999999999999)"),
       {u("Ст3сп/40×40×4"), u("Ст3сп/50×50×5"), u("Ст3сп/63×63×6"), u("Ст3сп/75×75×6"), u("Ст3сп/10У"),
        u("Ст3сп/12У"), u("Ст3сп/16У"), u("Ст3сп/20У")}},
      {"quote in a size name",
       ckDefinedSize,
       0,
       1,
       "Д'x",
       size.arg(u("Д''x"), "(bu_min<=1.000000000001)and(bu_max>=0.999999999999)"),
       {}},
      {"code begins with", ckCode, 1, 0, "к-45", u("code.subString(1,4).toUpper='К-45'"), {u("Сталь 45/20")}},
      {"name and instance", ckName, 2, 0, "nothing", u("name.regExpMatch('nothing')"), {}},
  };
  for (const Case& c : cases) {
    TSearchConditionList search;
    search.ResultKind = srSortamentEx;
    search.SearchedKind = skMaterials;
    TSearchCondition* cond = search.AddCondition(c.kind);
    cond->Operator = c.op;
    // A defined size needs both fields, the text to name the size and the number to compare. The
    // code and name rows use the text alone, so their number is just 0.
    cond->Number = c.number;
    cond->Text = u(c.text);
    // Set on purpose for every row: the expected texts show that sizes ignore it.
    cond->WholeRange = true;
    EXPECT_EQ(cond->GetExpression(), c.expression) << c.label;
    EXPECT_EQ(names(RunSearch(system(), search)), c.found) << c.label;
  }
}

TEST_F(SearchConditions, ExternalNumericWithoutConversion) {
  // Creates the external definition this test searches by; its key K'1 contains a quote, so the
  // expected text also checks the doubling to K''1.
  TExternalPropDef* def = addExternalLeaves();
  TSearchConditionList search;
  search.ResultKind = srClassification;
  search.SearchedKind = skClassification;
  TSearchCondition* c = search.AddCondition(ckProperty);
  // The kind stays ckProperty; filling ExternalPropDef instead of PropDef leads to the
  // externalProp path and to numberOriginal, a single number in place of the bu_min and bu_max
  // pair.
  c->ExternalPropDef = def;
  c->Operator = 5;
  // "At least 12" becomes 12 - 0.000000000012 = 11.999999999988, the same relative margin as for
  // the catalogue's own properties.
  c->Number = 12;
  EXPECT_EQ(c->GetExpression(),
            "externalProp->select(externalPropDef.extKey='K''1')->exists((propType=0)and(numberOriginal>="
            "11.999999999988))");
  // Being not simple is what moves this condition behind the designation in the join below,
  // although it was added first.
  EXPECT_FALSE(c->IsSimpleCondition());
  EXPECT_EQ(names(RunSearch(system(), search)), Names({u("Л-2"), u("Л-3")}));
  // The designation, a simple condition, goes first in the joined text.
  TSearchCondition* d = search.AddCondition(ckDesignation);
  d->Operator = 0;
  d->Text = u("л-3");
  // The pattern wraps the condition that follows the first one. The pointer c is used again after
  // a second AddCondition, so the list must keep its conditions at stable addresses.
  EXPECT_EQ(search.JoinedExpression(" and(%1)"),
            u("(designation.toUpper='Л-3') and(") + c->GetExpression() + ")");
  // Joining with "and" narrows the earlier result: Л-2 passes the number but not the designation.
  EXPECT_EQ(names(RunSearch(system(), search)), Names({u("Л-3")}));
}

TEST_F(SearchConditions, SourceAndResultExpressionsByKindsAndContext) {
  // The group serves as the context of two rows, which search inside it instead of the whole
  // catalogue.
  TMaterialGroup* alloyed = group(u("Стали легированные конструкционные"));
  struct Case {
    int result, searched;
    bo::BusinessObject* context;
    // Here -1 means no document class is chosen.
    int documentClass;
    bool restrict;
    // The source is the set the search starts from, and the navigation leads from those objects to
    // the wanted kind of result. "self" means the source objects are already the result.
    QString source, navigation;
    size_t found;
  };
  const QString alloyedSource = "materialGroup->select(objectID='" + alloyed->Get_ObjectID() + "')";
  // The two rows for class 1 differ only in the restrict flag: with it the source is filtered to
  // GOST_SORT and gives 9 objects, without it the class is ignored and all 29 come back. In the
  // context row with 6 + 1, the union adds the groups the materials belong to.
  const Case cases[] = {
      {0, 0, nullptr, -1, false, "MaterialGroup.allInstances->union(Material.allInstances)",
       "self->orderby(name)", 40 + 11},
      {1, 0, nullptr, -1, false, "Material.allInstances",
       "sortament.processing->asSet->union(sortament.processing.partOf->asSet)->orderby(name)", 4 + 1},
      {4, 0, nullptr, -1, false, "SortamentEx.allInstances->orderby(name)", "self", 36},
      // Instances from the processings or shapes tree start at their objects.
      {4, 1, nullptr, -1, false, "Processing.allInstances",
       "sortament.sortamentMaterial.sortamentEx->asSet->orderby(name)", 36},
      {4, 2, nullptr, -1, false, "Shape.allInstances",
       "sortament.sortamentMaterial.sortamentEx->asSet->orderby(name)", 36},
      {3, 3, nullptr, 1, true, "GOST.allInstances->filterOnType(GOST_SORT)", "self", 9},
      // Twelve grade and nine sortament standards, eight technical conditions.
      {3, 3, nullptr, 1, false, "GOST.allInstances", "self", 21 + 8},
      {3, 0, nullptr, -1, false, "Material.allInstances", "gost_Mat->asSet->orderby(name)", 12},
      {0, 0, alloyed, -1, true, alloyedSource,
       "allmembers->select(oclIsTypeOf(Material)).oclAsType(Material)->asSet->union(allmembers->select("
       "oclIsTypeOf("
       "Material)).oclAsType(Material).partOf->asSet)->orderby(name)",
       6 + 1},
      {4, 0, alloyed, -1, true, alloyedSource,
       "members.oclAsType(Material).sortamentMaterial.sortamentEx->orderby(name)", 3},
      {5, 4, nullptr, -1, false, "ClassificationNode.allInstances.partsM->orderby(designation)", "self", 0},
  };
  // No condition is added, so each search returns everything its source and navigation reach, and
  // the count checks those two expressions alone.
  for (const Case& c : cases) {
    TSearchConditionList search;
    search.ResultKind = c.result;
    search.SearchedKind = c.searched;
    search.Context = c.context;
    search.DocumentClass = c.documentClass;
    search.RestrictArea = c.restrict;
    const QString label = QString("%1/%2").arg(c.result).arg(c.searched);
    EXPECT_EQ(search.GetSourceExpression(), c.source) << label.toStdString();
    EXPECT_EQ(search.GetResultExpression(), c.navigation) << label.toStdString();
    // Only the number of objects is compared, so adding objects to the sample means revisiting
    // these counts.
    EXPECT_EQ(RunSearch(system(), search).size(), c.found) << label.toStdString();
  }
}

TEST_F(SearchConditions, ConditionsThatCannotBeTestedAreRefused) {
  TSearchConditionList search;
  search.ResultKind = srMaterials;
  search.SearchedKind = skMaterials;
  TSearchCondition* name = search.AddCondition(ckName);
  name->Operator = 0;
  name->Text = "x";
  search.AddCondition(ckProperty);  // no definition
  int refused = -1;
  // One condition that cannot be tested empties the whole text; the valid name condition is not
  // searched on its own, which would find too much.
  EXPECT_EQ(search.JoinedExpression(" and(%1)", &refused), QString());
  // The index counts from zero in the order of the list, so 1 is the property added second.
  EXPECT_EQ(refused, 1);
  // Running such a list throws instead of returning an empty result, which a caller could take for
  // "nothing found".
  EXPECT_THROW(RunSearch(system(), search), SearchError);
  // Removes the refused condition, so the next one added takes index 1 again.
  search.Delete(1);
  TSearchCondition* numeric = search.AddCondition(ckProperty);
  numeric->PropDef = propDef("HB");
  // The comparisons for numbers end at 5, "at least"; 6 is the first code past them and yields an
  // empty text.
  numeric->Operator = 6;  // out of range
  EXPECT_EQ(numeric->GetExpression(), QString());
  EXPECT_EQ(search.JoinedExpression(" and(%1)", &refused), QString());
  EXPECT_EQ(refused, 1);
  // The change is made through the pointer and seen by the list at once, because the text is built
  // anew on each call.
  numeric->Operator = 2;
  EXPECT_NE(search.JoinedExpression(" and(%1)", &refused), QString());
  // Success must reset the index: the variable still held 1 from the refusal before.
  EXPECT_EQ(refused, -1);
  // An empty list joins to nothing and searches everything.
  search.Clear();
  EXPECT_EQ(search.JoinedExpression(" and(%1)", &refused), QString());
  // An empty text comes both from a refusal and from an empty list; only the index tells them
  // apart, so callers should check it and not the text.
  EXPECT_EQ(refused, -1);
}

// Testing in memory (a search in the found) goes in ranges of 250 with the
// progress after each; a stop between ranges keeps what passed so far.
TEST_F(SearchConditions, TestsInMemoryInRangesAndAStopKeepsWhatPassed) {
  // 600 is chosen to give two full ranges of 250 and a shorter last one of 100.
  addMaterials(u("Стали"), u("Ряд "), 600);
  std::vector<bo::BusinessObject*> rows;
  for (bo::BusinessObject* o : system().extentObjects(TMaterial::staticClassInfo()))
    if (static_cast<TMaterial*>(o)->Get_Name().startsWith(u("Ряд "))) rows.push_back(o);
  // The numbers in the names are padded with zeros, so sorting by text is sorting by number. Each
  // range then holds known names: 000 to 249, 250 to 499 and 500 to 599.
  std::sort(rows.begin(), rows.end(), [](bo::BusinessObject* a, bo::BusinessObject* b) {
    return static_cast<TMaterial*>(a)->Get_Name() < static_cast<TMaterial*>(b)->Get_Name();
  });
  // Stops the test at once, since every expected progress text and name below relies on exactly
  // 600 rows.
  ASSERT_EQ(rows.size(), 600u);
  const struct {
    const char* what;
    int stopAfter;  // calls answered true before the stop; -1 never
    QStringList calls;
    // The expression matches names ending in 00, so the first range gives 000, 100 and 200, the
    // second 300 and 400, and the third 500. A stop after the second range therefore loses only
    // 500.
    Names found;
  } cases[] = {
      {"whole",
       -1,
       {"250/600", "500/600", "600/600"},
       {u("Ряд 000"), u("Ряд 100"), u("Ряд 200"), u("Ряд 300"), u("Ряд 400"), u("Ряд 500")}},
      {"stopped after the first range", 0, {"250/600"}, {u("Ряд 000"), u("Ряд 100"), u("Ряд 200")}},
      {"stopped after the second range",
       1,
       {"250/600", "500/600"},
       {u("Ряд 000"), u("Ряд 100"), u("Ряд 200"), u("Ряд 300"), u("Ряд 400")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QStringList calls;
    const auto found =
        TestInRanges(system(), rows, u("name.regExpMatch('00$')"), [&](qsizetype done, qsizetype total) {
          calls << QStringLiteral("%1/%2").arg(done).arg(total);
          // The call being answered is already in the list. With stopAfter 0 the first call
          // compares 1 <= 0 and stops; with 1 the first passes and the second, 2 <= 1, stops.
          return c.stopAfter < 0 || calls.size() <= c.stopAfter;
        });
    // Checks that no further call comes after a false answer, as well as the numbers reported.
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(names(found), c.found);
  }
}

// Uses TEST without the fixture because tables, escaping and the kind of a bare condition need no
// catalogue.
TEST(SearchKindTables, OfferedKindsIndexesAndSimpleConditions) {
  EXPECT_EQ(FillConditionKinds(3).size(), 2u);
  // The same condition kind can sit at different places depending on the first argument, so an
  // index must be looked up for each and not carried over.
  EXPECT_EQ(ConditionKindIndex(3, 1), 0);
  EXPECT_EQ(ConditionKindIndex(3, 2), 1);
  EXPECT_EQ(ConditionKindIndex(4, 3), 1);
  EXPECT_EQ(ConditionKindIndex(4, 0), 2);
  EXPECT_EQ(ConditionKindIndex(4, 4), 3);
  EXPECT_EQ(ConditionKindIndex(5, 3), 1);
  EXPECT_EQ(ConditionKindIndex(5, 0), 2);
  EXPECT_EQ(ConditionKindIndex(0, 2), 1);
  EXPECT_EQ(ConditionKindIndex(0, 0), 2);
  EXPECT_EQ(ConditionKindIndex(-1, 4), 0);
  // An unset kind, -1, offers the same list as 0 instead of an empty one.
  EXPECT_EQ(FillConditionKinds(-1), FillConditionKinds(0));
  EXPECT_EQ(FillConditionKinds(5).front().first, u("обозначению объекта"));
  // OCL strings escape a quote by doubling it; the rows with o'hara and a'b above depend on this.
  EXPECT_EQ(bo::ocl::stringLiteral("it's"), "'it''s'");
  // Only characters special to regular expressions get a backslash, and letters stay as they are.
  // This lets a "contains" search for "(улучш" look for a real bracket.
  EXPECT_EQ(bo::ocl::escapeRegExp(u("a.b(c)*сталь")), u("a\\.b\\(c\\)\\*сталь"));
  TSearchCondition c(ckName);
  EXPECT_TRUE(c.IsSimpleCondition());
  // The answer follows the current kind, so it is asked again after the change on the same object.
  c.Kind = ckDefinedSize;
  EXPECT_TRUE(c.IsSimpleCondition());
}

TEST_F(SearchConditions, DisplayTexts) {
  struct Case {
    std::function<void(TSearchCondition&)> fill;
    QString text;
  };
  // The wording depends on the value's type as well as the operator: 2 reads as ">" for HB but as
  // "Содержит" for NOTE, and 0 on MAGN gives "=" where a name gives "Полностью совпадает с".
  // Numbers appear as entered, without the search margin and with a decimal comma.
  const Case cases[] = {
      {[](TSearchCondition& c) { c.Kind = ckName, c.Operator = 0, c.Text = "X"; },
       u("(Наименование)->Полностью совпадает с \"X\"")},
      {[](TSearchCondition& c) { c.Kind = ckDescription, c.Operator = 1, c.Text = "X"; },
       u("(Описание)->Начинается с \"X\"")},
      {[](TSearchCondition& c) { c.Kind = ckCode, c.Operator = 2, c.Text = "X"; },
       u("(Код)->Содержит \"X\"")},
      {[](TSearchCondition& c) { c.Kind = ckDesignation, c.Operator = -1, c.Text = "X%"; },
       u("(Обозначение)->SQLLike \"X%\"")},
      {[](TSearchCondition& c) {
         c.Kind = ckDefinedSize, c.Operator = 5, c.Number = 0.25, c.Text = u("Диаметр");
       },
       u("Диаметр >= 0,25")},
      {[this](TSearchCondition& c) {
         // Turning the whole range off is what adds the note in brackets about partial inclusion.
         c.Kind = ckProperty, c.PropDef = propDef("HB"), c.Operator = 2, c.Number = 250, c.WholeRange = false;
       },
       u("Твёрдость по Бринеллю > 250 (частичное вхождение)")},
      {[this](TSearchCondition& c) {
         c.Kind = ckProperty, c.PropDef = propDef("MAGN"), c.Operator = 0, c.Text = u("Нет");
       },
       u("Магнитный = \"Нет\"")},
      {[this](TSearchCondition& c) {
         c.Kind = ckProperty, c.PropDef = propDef("NOTE"), c.Operator = 2, c.Text = "v";
       },
       u("Примечание->Содержит \"v\"")},
  };
  for (const Case& c : cases) {
    // The condition stands alone, outside any list, so its display text must come from its own
    // fields.
    TSearchCondition condition(ckName);
    c.fill(condition);
    EXPECT_EQ(condition.GetDisplayText(), c.text);
  }
}

}  // namespace

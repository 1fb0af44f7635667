#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include "platform/objsys/Meta.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/ocl/OclExpr.h"
#include "platform/objsys/ocl/OclSyntax.h"

namespace bo::ocl {
namespace {

QStringList corpus() {
  QFile f(QString(OCL_TEST_DATA_DIR) + "/corpus.txt");
  if (!f.open(QIODevice::ReadOnly)) return {};
  QStringList texts;
  for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    texts << QString(line).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
  }
  return texts;
}

TEST(OclParser, ParsesEveryTextOfTheCorpus) {
  const QStringList texts = corpus();
  ASSERT_GT(texts.size(), 300);
  for (const QString& t : texts) {
    try {
      auto tree = parse(t);
      // The written-back form parses to the same tree.
      EXPECT_EQ(dump(*parse(dump(*tree))), dump(*tree)) << t.toStdString();
    } catch (const OclError& e) {
      ADD_FAILURE() << e.message().toStdString();
    }
  }
}

// Every text names classes and members the catalogue model has: each binds
// in some context (the object system, an object or a list of some class).
TEST(OclParser, BindsEveryTextAgainstTheCatalogueModel) {
  QFile f(CATALOGUE_MODEL_FILE);
  if (!f.open(QIODevice::ReadOnly)) GTEST_SKIP() << "no catalogue model";
  const auto model = ModelInfo::fromJson(f.readAll());
  std::vector<StaticType> contexts{StaticType::of(StaticType::Kind::Nil)};
  for (const ClassInfo* c : model->classes()) {
    contexts.push_back(StaticType::object(c, false));
    contexts.push_back(StaticType::object(c, true));
  }
  Variables vars;
  vars.set(QStringLiteral("varEnum"), Element::fromValue(QString()));
  vars.set(QStringLiteral("varTSV"), Element());
  // Texts of the units server, whose model is a different one.
  const QRegularExpression unitsModel(QStringLiteral("BasicUnit|MSubNature|MNature|MUnit|^units|^subentity"));
  int bound = 0;
  for (const QString& t : corpus()) {
    if (unitsModel.match(t).hasMatch()) continue;
    QString firstError;
    bool ok = false;
    for (const StaticType& c : contexts) {
      try {
        boundText(*model, c, t, &vars);
        ok = true;
        break;
      } catch (const OclError& e) {
        if (firstError.isEmpty() || c.kind != StaticType::Kind::Nil) firstError = e.message();
      }
    }
    if (ok)
      ++bound;
    else
      ADD_FAILURE() << firstError.toStdString();
  }
  EXPECT_GT(bound, 300);
  forgetModel(*model);
}

TEST(OclParser, Precedence) {
  struct Case {
    const char* text;
    const char* tree;
  } cases[] = {
      {"a or b and c", "(a or (b and c))"},
      {"not a and b", "((not a) and b)"},
      {"(not hidden)and(not grouping)", "((not hidden) and (not grouping))"},
      {"a+b*c>=d-1", "((a+(b*c))>=(d-1))"},
      {"bu_min/1000.0>=0.25", "((bu_min/1000)>=0.25)"},
      {"code=-1", "(code=(-1))"},
      {"x.y->select(z=nil)->first.w", "x.y->select((z=nil))->first.w"},
      {"if a then 'x' else if b then '' else nil endif endif",
       "if a then 'x' else if b then '' else nil endif endif"},
      {"'it''s'", "'it''s'"},
      {"oclAsType(Material).code", "oclAsType(Material).code"},
      {"name.subString(1,2).toUpper='AB'", "(name.subString(1,2).toUpper='AB')"},
      {"a -> union( b )\n->intersection(c)", "a->union(b)->intersection(c)"},
      {"SELF.Name", "self.Name"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dump(*parse(QString::fromUtf8(c.text))), QString::fromUtf8(c.tree)) << c.text;
}

TEST(OclParser, ErrorsNameTextAndPosition) {
  struct Case {
    const char* text;
    int position;
  } cases[] = {
      {"name = ", 7}, {"a->select(b", 11},       {"'abc", 0}, {"a..b", 2}, {"a # b", 2},
      {"", 0},        {"if a then b endif", 12}, {"a b", 2},  {"x->", 3},
  };
  for (const Case& c : cases) {
    try {
      parse(QString::fromUtf8(c.text));
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const OclError& e) {
      EXPECT_EQ(e.position(), c.position) << c.text;
      EXPECT_EQ(e.text(), QString::fromUtf8(c.text));
      EXPECT_TRUE(e.message().contains(QStringLiteral("position %1").arg(c.position + 1)))
          << e.message().toStdString();
      EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.text))) << e.message().toStdString();
    }
  }
}

}  // namespace
}  // namespace bo::ocl

/*
 * Checks the OCL parser from outside: texts are parsed, and the written-back tree or the raised
 * OclError is compared with what is expected. dump() puts brackets around operations, so the
 * grouping the parser chose can be compared as plain text.
 */
#include <gtest/gtest.h>

#include <QFileInfo>

#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/ocl/OclSyntax.h"
#include "platform/objsys/ocl/testing/OclCorpus.h"

namespace bo::ocl {
namespace {

using testing::corpus;

TEST(OclParser, ParsesEveryTextOfTheCorpus) {
  const QStringList texts = corpus();
  // A nearly empty corpus would let the loop below pass without testing anything, so the test
  // stops here.
  ASSERT_GT(texts.size(), 300);
  for (const QString& t : texts) {
    // Caught inside the loop, so a text that fails is reported and the rest still run.
    try {
      auto tree = parse(t);
      // The written-back form parses to the same tree.
      EXPECT_EQ(dump(*parse(dump(*tree))), dump(*tree)) << t.toStdString();
    } catch (const OclError& e) {
      ADD_FAILURE() << e.message().toStdString();
    }
  }
}

// Arithmetic binds tighter than comparison, `not` tighter than `and`, and `and` tighter than `or`.
// The trees also pin the written-back form: 1000.0 becomes 1000, SELF becomes self, and blanks
// around `->` go.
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

// Positions count from 0. A text that ends too early reports its length ("name = " gives 7), an
// unclosed string its opening quote.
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
      // Reached only when parse() returns normally; without it a missing error would pass
      // unnoticed.
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const OclError& e) {
      EXPECT_EQ(e.position(), c.position) << c.text;
      EXPECT_EQ(e.text(), QString::fromUtf8(c.text));
      // The message counts from 1, so position 7 reads "position 8".
      EXPECT_TRUE(e.message().contains(QStringLiteral("position %1").arg(c.position + 1)))
          << e.message().toStdString();
      EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.text))) << e.message().toStdString();
    }
  }
}

}  // namespace
}  // namespace bo::ocl

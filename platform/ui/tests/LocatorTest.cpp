// The filter bar on the offscreen platform: the clause per method, its
// events and the apply command.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "platform/ui/Locator.h"

namespace {

using namespace uikit;

// One row: the trace name, the method, the text as typed and the whole clause expected.
struct ClauseCase {
  const char* name;
  TqvLocatorMethod method;
  const char* typed;
  const char* clause;
};

TEST(Locator, ClausePerMethod) {
  // The expected clauses show the escaping. A quote is doubled, so o'k becomes 'O''K'; for
  // "contains" the bracket in 10(2 also gets a backslash, since the text goes into a regular
  // expression. "  ст " is trimmed to two letters, which gives subString(1,2).
  const ClauseCase cases[] = {
      {"Cyrillic begins-with, blanks trimmed", lmBeginFrom, "  ст ",
       "->select(itemValue.subString(1,2).toUpper='СТ')"},
      {"full match in upper case", lmFullHit, "ab", "->select(itemValue.toUpper='AB')"},
      {"a quote stays one literal", lmFullHit, "o'k", "->select(itemValue.toUpper='O''K')"},
      {"contains takes the text literally", lmContain, "10(2", "->select(itemValue.regExpMatch('10\\(2'))"},
      {"contains with a quote", lmContain, "a'b", "->select(itemValue.regExpMatch('a''b'))"},
      {"SQL like keeps the pattern", lmSQLLike, "1_%'",
       "->select(itemValue.sqlLikeCaseInsensitive('1_%'''))"},
      {"empty value, no clause", lmFullHit, "   ", ""},
  };
  TqvLocator bar;
  bar.SetAttribute(QStringLiteral("itemValue"));
  // One bar serves all rows, so each sets both method and value and nothing carries over from the
  // row before.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bar.SetMethod(c.method);
    bar.SetValue(QString::fromUtf8(c.typed));
    EXPECT_EQ(bar.Expression(), QString::fromUtf8(c.clause));
  }
}

TEST(Locator, StartsWithContainsAndSetMethodSelectsQuietly) {
  TqvLocator bar;
  // The box lists begins-with at 0, contains at 1, full match at 2 and SQL like at 3; the tests
  // below rely on these positions.
  EXPECT_EQ(bar.Method(), lmContain);
  EXPECT_EQ(bar.MethodBox()->currentIndex(), 1);
  EXPECT_EQ(bar.MethodBox()->itemText(2), QStringLiteral("Полностью совпадает"));
  QSignalSpy changed(&bar, &TqvLocator::methodChanged);
  bar.SetMethod(lmFullHit);
  EXPECT_EQ(bar.MethodBox()->currentIndex(), 2);
  // Setting the method from code moves the box but sends no signal, unlike a choice made in the
  // box.
  EXPECT_EQ(changed.size(), 0);
}

TEST(Locator, ChoosingInTheBoxSetsMethodAndTells) {
  TqvLocator bar;
  bar.show();
  QSignalSpy changed(&bar, &TqvLocator::methodChanged);
  // Emits the box's own signal, as a user's pick would; setCurrentIndex() would not send
  // activated.
  bar.MethodBox()->activated(0);
  EXPECT_EQ(bar.Method(), lmBeginFrom);
  EXPECT_EQ(changed.size(), 1);
}

TEST(Locator, ApplyOnlyWithAValue) {
  TqvLocator bar;
  bar.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
  QSignalSpy search(&bar, &TqvLocator::search);
  QSignalSpy value(&bar, &TqvLocator::valueChanged);
  EXPECT_FALSE(bar.SearchAction()->isEnabled());
  bar.ValueEdit()->setFocus();
  // With the field empty the shortcut must do nothing, just as the action is disabled.
  QTest::keyClick(bar.ValueEdit(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(search.size(), 0);
  QTest::keyClicks(bar.ValueEdit(), QStringLiteral("  "));
  // Blanks alone count as no value, since the value is trimmed.
  EXPECT_FALSE(bar.SearchAction()->isEnabled());
  QTest::keyClicks(bar.ValueEdit(), QStringLiteral("12"));
  EXPECT_TRUE(bar.SearchAction()->isEnabled());
  // Two blanks and two digits make four edits, and the blanks are told too although the trimmed
  // value stays empty.
  EXPECT_EQ(value.size(), 4);
  QTest::keyClick(bar.ValueEdit(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(search.size(), 1);
  bar.SearchAction()->trigger();
  // Shortcut and action each add one search, so the count goes from 1 to 2.
  EXPECT_EQ(search.size(), 2);
  EXPECT_EQ(bar.Value(), QStringLiteral("12"));
}

TEST(Locator, LocalizedCaptionsKeepTheMethods) {
  TqvLocator bar;
  // The callback changes the caption in place, so the box no longer shows the original texts.
  bar.SetLocalize([](QString& caption) { caption = QLatin1Char('<') + caption + QLatin1Char('>'); });
  EXPECT_EQ(bar.MethodBox()->itemText(3), QStringLiteral("<SQL Like>"));
  // Entry 3 now reads "<SQL Like>" and must still give lmSQLLike, so the method cannot hang on the
  // caption.
  bar.MethodBox()->activated(3);
  EXPECT_EQ(bar.Method(), lmSQLLike);
}

}  // namespace

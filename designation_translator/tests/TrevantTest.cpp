// The translator as Materials calls it: a UTF-16 description in, a text
// made with malloc out.
#include <gtest/gtest.h>

#include <QString>
#include <cstdlib>

#include "designation_translator/Trevant.h"
#include "platform/testkit/Printers.h"

namespace {

// The text for `xml` in `mode`, and whether the translator wrote anything.
struct Answer {
  // Kept apart from the text, since a null result and a written but empty text would both read as
  // an empty QString.
  bool written = false;
  QString text;
};
Answer translate(const QString& xml, int mode = 1) {
  char16_t* result = nullptr;
  TranslateSortamentExDesignation(&result, reinterpret_cast<const char16_t*>(xml.utf16()), mode);
  Answer a;
  a.written = result != nullptr;
  if (result) {
    a.text = QString::fromUtf16(result);
    std::free(result);
  }
  return a;
}

// Builds one FieldDef with its children nested inside it. The parent finds a child by its
// alignment: 1 continues to the right, 2 stands above, 3 below. Value and prefix are escaped
// because they go into double-quoted attributes, where a quote or an ampersand would break the
// XML.
QString field(int type, const QString& value, const QString& prefix = {}, int alignment = 0,
              const QString& children = {}) {
  QString escaped = value.toHtmlEscaped();
  QString p = prefix.toHtmlEscaped();
  // The last three texts go in through one arg call, which fills them in a single pass, so a
  // percent sign followed by a digit in a value is not taken for a placeholder.
  return QStringLiteral(
             R"(<FieldDef FieldType="%1" Alignment="%2" Status="0" Prefix="%3" Value="%4">%5</FieldDef>)")
      .arg(type)
      .arg(alignment)
      .arg(p, escaped, children);
}

// Options "0" keeps the prefix of the first shown field in each run; any other text drops it.
QString description(const QString& fields, const QString& options = "1") {
  return "<FieldDefs><Options>" + options + "</Options>" + fields +
         "<Masks><Mask>Сталь</Mask></Masks></FieldDefs>";
}

// Круг 20 ГОСТ 2590-2006 over 45 ГОСТ 1050-2013, as the sample's patterns are built.
QString roundBar(const QString& size, const QString& grade, const QString& options = "1") {
  // The size stands above the line and carries its standard as a right-hand child, so the two form
  // one run: "20 ГОСТ 2590-2006". The grade below the line is built the same way.
  const QString upper = field(0, size, " ", 2, field(0, "ГОСТ 2590-2006", " ", 1));
  const QString lower = field(0, grade, " ", 3, field(0, "ГОСТ 1050-2013", " ", 1));
  return description(field(0, "Круг", " ", 0, field(4, "", " ", 1, upper + lower)), options);
}

// Both round bar cases expect the same text: with options "0" the leading blank prefixes are kept,
// but the blanks at the ends of each chain are trimmed. A property without value is skipped before
// the shown fields are counted, so the "20" after it counts as first and loses its prefix "x".
TEST(Trevant, WritesTheDescriptionAsEngineersWriteIt) {
  const struct {
    const char* what;
    QString xml;
    QString text;
  } cases[] = {
      {"a fraction: size and standard over grade and conditions", roundBar("20", "45"),
       "Круг 20 ГОСТ 2590-2006 / 45 ГОСТ 1050-2013"},
      {"prefixes kept when the leading-prefix setting is off", roundBar("20", "45", "0"),
       "Круг 20 ГОСТ 2590-2006 / 45 ГОСТ 1050-2013"},
      {"a run to the right, first prefix dropped",
       description(field(3, "Пруток", " ", 0, field(0, "Д16", " ", 1, field(0, "20", " ", 1)))),
       "Пруток Д16 20"},
      {"an empty attribute drops its prefix",
       description(field(3, "Лист", "", 0, field(0, "", " Б-", 1, field(0, "4", " ", 1)))), "Лист 4"},
      {"a property without value is not shown, the next field leads",
       description(field(1, "", "-", 0, field(0, "20", "x", 1))), "20"},
      {"a property with value keeps its prefix",
       description(field(3, "Круг", "", 0, field(1, "20", "-В ", 1))), "Круг-В 20"},
      {"special characters of the symbol font and of any other font",
       description(field(3, "Уголок 50", "", 0, field(2, "Symbol:180", "", 1, field(3, "50", "", 1)))) +
           QString(),
       "Уголок 50×50"},
      {"a character code of another font is its own letter",
       description(field(2, "Arial:8960", "", 0, field(3, "20", "", 1))), "⌀20"},
      {"quotes, ampersands and angle brackets in values",
       description(field(3, R"(Лента "особая" <А&Б>)", "", 0, field(0, "ТУ 'х'", " ", 1))),
       R"(Лента "особая" <А&Б> ТУ 'х')"},
      {"letters beyond the basic plane survive", description(field(3, "Знак 𝔸", "", 0)), "Знак 𝔸"},
      {"a fraction without a denominator",
       description(field(3, "Круг", "", 0, field(4, "", "", 1, field(0, "20", "", 2)))), "Круг 20"},
      {"blocks after a fraction follow it",
       description(field(
           3, "Круг", "", 0,
           field(4, "", "", 1, field(0, "20", "", 2) + field(0, "45", "", 3) + field(3, "мм", " ", 1)))),
       "Круг 20 / 45 мм"},
  };
  for (const auto& c : cases) {
    for (int mode : {1, 0}) {
      const Answer a = translate(c.xml, mode);
      EXPECT_TRUE(a.written) << c.what;
      EXPECT_EQ(a.text, c.text) << c.what << " mode " << mode;
    }
  }
}

// The blank field does produce text, three blanks, but trimming leaves nothing, so it ends like
// the missing pattern: the result stays null.
TEST(Trevant, LeavesTheResultEmptyWithoutAPatternOrADescription) {
  const QString cases[] = {
      "<FieldDefs><Options>1</Options></FieldDefs>",  // no technical-conditions document
      description(field(3, "   ")),                   // a blank text field
      description(field(1, "", " ")),                 // a property the instance lacks
      "not xml at all",
      "<FieldDefs><Options>1</Options><FieldDef FieldType=",
      "",
      "<Other/>",
  };
  for (const QString& xml : cases) {
    const Answer a = translate(xml);
    EXPECT_FALSE(a.written) << xml.toStdString();
  }
  // Starts from a pointer that is not null, so the check below passes only if the call clears the
  // result before it returns on the null description.
  char16_t* result = reinterpret_cast<char16_t*>(&result);  // whatever was there is replaced
  TranslateSortamentExDesignation(&result, nullptr, 1);
  EXPECT_EQ(result, nullptr);
  TranslateSortamentExDesignation(nullptr, u"<FieldDefs/>", 1);  // nowhere to write: nothing happens
}

TEST(Trevant, TranslatesAMegabyteDescription) {
  // A long chain of fields, nested one in the next as the builder writes them,
  // with a long value at the end: about one megabyte.
  const int count = 20000;
  // Opening and closing tags are collected apart, because each field has to enclose all the later
  // ones.
  QString open, close;
  for (int i = 0; i < count; ++i) {
    open += QStringLiteral(R"(<FieldDef FieldType="3" Alignment="%1" Status="0" Prefix=" " Value="ы%2">)")
                .arg(i == 0 ? 0 : 1)
                .arg(i % 10);
    close += "</FieldDef>";
  }
  const QString tail = QString(300000, QChar(u'ж'));
  const QString xml = description(open + field(3, tail, " ", 1) + close);
  // size() counts UTF-16 units of two bytes each, hence the doubling.
  ASSERT_GT(xml.size() * 2, 1000000);
  const Answer a = translate(xml);
  ASSERT_TRUE(a.written);
  EXPECT_TRUE(a.text.startsWith("ы0 ы1 ы2"));
  EXPECT_TRUE(a.text.endsWith("ы9 " + tail));
  // Each of the 20000 fields gives two letters and a blank, less the first blank, whose prefix is
  // dropped: 59999. One blank and the tail of 300000 letters follow, 360000 in all.
  EXPECT_EQ(a.text.size(), count * 3 - 1 + 1 + tail.size());

  // Fractions nested past any real pattern: written down to a bound, no crash.
  QString deep = field(3, "низ", "", 3);
  // Each turn makes the text so far the denominator of a new line field with "x" above it. The
  // translator opens stacks only at depths 0 to 199, so 200 of the 5000 numerators are written and
  // the innermost "низ" is never reached.
  for (int i = 0; i < 5000; ++i) deep = field(4, "", "", 3, field(3, "x", "", 2) + deep);
  EXPECT_TRUE(translate(description(deep)).written);
}

}  // namespace

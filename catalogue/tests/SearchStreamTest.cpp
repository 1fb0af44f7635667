// Search-condition files: the field layout byte for byte, round trips, and
// the error of each malformed file.
#include <gtest/gtest.h>

#include "catalogue/SearchCondition.h"
#include "catalogue/SearchStream.h"
#include "catalogue/testing/SearchCatalogue.h"

using namespace catalogue;

namespace {

// Decodes a literal as UTF-8. The bytes a stream should produce are spelled out in code page 1251
// instead, as in kSteel1251.
QString u(const char* t) { return QString::fromUtf8(t); }

// "сталь" in code page 1251.
const QByteArray kSteel1251("\xF1\xF2\xE0\xEB\xFC");

// A field is its length in three characters, left-justified and padded with spaces, followed by
// the value.
TEST(SearchStream, FieldForms) {
  EXPECT_EQ(TSearchStream::FormatLength(0), "0  ");
  EXPECT_EQ(TSearchStream::FormatLength(12), "12 ");
  EXPECT_EQ(TSearchStream::FormatLength(999), "999");
  TSearchStream s;
  s.WriteInteger(-1);
  s.WriteString("");
  s.WriteString("abcdefghijkl");
  s.WriteFloat(0.25);
  s.WriteFloat(1e20);
  s.WriteFloat(-1.5e-7);
  s.WriteBool(true);
  s.WriteString(u("сталь"));
  // Fields follow each other without a separator, so digits run together: "0.254" is the value
  // 0.25 and then the 4 that opens the next field, "4  1E20". The empty string is its length
  // alone, and an exponent is written with a capital E and no plus sign.
  EXPECT_EQ(s.Bytes(), QByteArray("2  -10  12 abcdefghijkl4  0.254  1E207  -1.5E-71  15  ") + kSteel1251);
  TSearchStream r = TSearchStream::FromBytes(s.Bytes());
  EXPECT_EQ(r.ReadInteger(), -1);
  EXPECT_EQ(r.ReadString(), "");
  EXPECT_EQ(r.ReadString(), "abcdefghijkl");
  EXPECT_DOUBLE_EQ(r.ReadFloat(), 0.25);
  EXPECT_DOUBLE_EQ(r.ReadFloat(), 1e20);
  EXPECT_DOUBLE_EQ(r.ReadFloat(), -1.5e-7);
  EXPECT_TRUE(r.ReadBool());
  EXPECT_EQ(r.ReadString(), u("сталь"));
}

TEST(SearchStream, ReadsEitherDecimalSeparatorAndOnlyOneAsTrue) {
  // The values are "0,25", "0.25", "0", "Y", "true" and "1", each behind its length. A boolean
  // other than "1" reads as false and raises no error.
  TSearchStream r = TSearchStream::FromBytes("4  0,254  0.251  01  Y4  true1  1");
  EXPECT_DOUBLE_EQ(r.ReadFloat(), 0.25);
  EXPECT_DOUBLE_EQ(r.ReadFloat(), 0.25);
  EXPECT_FALSE(r.ReadBool());
  EXPECT_FALSE(r.ReadBool());
  EXPECT_FALSE(r.ReadBool());
  EXPECT_TRUE(r.ReadBool());
}

TEST(SearchStream, ValuesLongerThan999CharactersAreRefused) {
  TSearchStream s;
  // 999 is the largest length that three digits can hold.
  EXPECT_NO_THROW(s.WriteString(QString(999, 'a')));
  EXPECT_THROW(s.WriteString(QString(1000, 'a')), TSearchFileError);
  // The refused string left nothing behind, not even its length: the stream holds the three length
  // characters and 999 bytes of the first string.
  EXPECT_EQ(s.Bytes().size(), 3 + 999);
}

// Every byte of the code page reads as its character; the one byte the code
// page leaves empty reads as "?".
TEST(SearchStream, FieldsReadEveryByteOfTheCodePage) {
  QByteArray bytes;
  // Starting at 1 puts byte b at index b - 1 of the text, and the 255 bytes still fit into one
  // field.
  for (int b = 1; b < 256; ++b) bytes.append(char(b));
  QByteArray field = TSearchStream::FormatLength(int(bytes.size())).toLatin1() + bytes;
  const QString text = TSearchStream::FromBytes(field).ReadField();
  ASSERT_EQ(text.size(), 255);
  for (int b = 1; b < 256; ++b) {
    const QChar c = text.at(b - 1);
    // This byte skips the round trip below, since a "?" written back is the ordinary question
    // mark, 0x3F.
    if (b == 0x98) {
      EXPECT_EQ(c, QLatin1Char('?'));
      continue;
    }
    EXPECT_EQ(TSearchStream::FromBytes("1  " + QByteArray(1, char(b))).ReadField(), QString(c)) << b;
    TSearchStream back;
    back.WriteString(QString(c));
    EXPECT_EQ(back.Bytes(), "1  " + QByteArray(1, char(b))) << b;
  }
  // The loop compares the reader only with itself and with the writer, so a mapping wrong in the
  // same way in both would pass it. These three tie bytes to known characters: А, Ё and №.
  EXPECT_EQ(text.at(0xC0 - 1), QChar(0x0410));
  EXPECT_EQ(text.at(0xA8 - 1), QChar(0x0401));
  EXPECT_EQ(text.at(0xB9 - 1), QChar(0x2116));
}

class SearchFiles : public SearchCatalogueTest {};

TEST_F(SearchFiles, TheSeventyCharacterExampleByteForByte) {
  TSearchConditionList search(0);
  search.ResultKind = srMaterials;
  search.SearchedKind = skMaterials;
  search.RestrictArea = true;
  TSearchCondition* c = search.AddCondition(ckName);
  c->Operator = toContains;
  c->Text = u("сталь");
  TSearchStream s;
  search.SaveToStream(s);
  // Reserved, result kind, searched kind, document class, context, restricted, count.
  const QByteArray head = QByteArray("1  0") + "1  0" + "1  0" + "2  -1" + "0  0  " + "1  1" + "1  1";
  // Kind, operator, definition, external definition, unit, number, whole range, text.
  const QByteArray condition =
      QByteArray("1  1") + "1  2" + "0  0  " + "0  0  " + "0  " + "1  0" + "1  1" + "5  " + kSteel1251;
  // The head takes 4 + 4 + 4 + 5 + 6 + 4 + 4 = 31 bytes and the condition 4 + 4 + 6 + 6 + 3 + 4 +
  // 4 + 3 + 5 = 39. A reference that is not set still takes two empty fields, six bytes.
  const QByteArray expected = head + condition;
  EXPECT_EQ(s.Bytes(), expected);
  EXPECT_EQ(s.Bytes().size(), 70);

  // The trip through a real file shows that saving and loading add or change no byte.
  const QString file = home.dataFolder() + u("/Условия поиска.src");
  s.SaveToFile(file);
  TSearchStream r = TSearchStream::CreateFromFile(file);
  EXPECT_EQ(r.Bytes(), expected);
  TSearchConditionList back;
  back.LoadFromStream(r, system());
  // Literals, not the enumeration names, because these numbers stand in saved files: renumbering
  // the enumeration must fail here.
  EXPECT_EQ(back.ResultKind, 0);
  EXPECT_EQ(back.SearchedKind, 0);
  EXPECT_EQ(back.DocumentClass, -1);
  EXPECT_EQ(back.Context, nullptr);
  EXPECT_TRUE(back.RestrictArea);
  ASSERT_EQ(back.Count(), 1);
  EXPECT_EQ(back.GetItem(0)->Owner, &back);
  EXPECT_EQ(back.GetItem(0)->GetExpression(), u("name.regExpMatch('сталь')"));
}

TEST_F(SearchFiles, RoundTripKeepsContextDefinitionsAndValues) {
  TSearchConditionList search(0);
  search.ResultKind = srSortamentEx;
  search.SearchedKind = skMaterials;
  search.Context = group(u("Стали легированные конструкционные"));
  search.RestrictArea = true;
  TSearchCondition* numeric = search.AddCondition(ckProperty);
  numeric->PropDef = propDef("HB");
  numeric->Operator = 5;
  numeric->Number = 0.125;
  numeric->WholeRange = false;
  TSearchCondition* size = search.AddCondition(ckDefinedSize);
  size->Operator = 3;
  size->Number = -2.5e-9;
  size->Text = u("Диаметр");
  TSearchCondition* text = search.AddCondition(ckName);
  text->Operator = toSqlLike;
  // Quotes, a wildcard and two trailing spaces. The length field says 5, so the spaces belong to
  // the value and are not taken for padding.
  text->Text = u("%'\"  ");
  TSearchStream s;
  search.SaveToStream(s);
  TSearchStream r = TSearchStream::FromBytes(s.Bytes());
  TSearchConditionList back;
  back.LoadFromStream(r, system());
  // The file names objects by class and identifier. Comparing pointers works because the list is
  // loaded into the same object system it was saved from.
  EXPECT_EQ(back.Context, search.Context);
  EXPECT_EQ(back.ResultKind, search.ResultKind);
  ASSERT_EQ(back.Count(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(back.GetItem(i)->GetExpression(), search.GetItem(i)->GetExpression()) << i;
    EXPECT_EQ(back.GetItem(i)->GetDisplayText(), search.GetItem(i)->GetDisplayText()) << i;
    EXPECT_EQ(back.GetItem(i)->WholeRange, search.GetItem(i)->WholeRange) << i;
    EXPECT_TRUE(back.GetItem(i)->Unit.isNull());
  }
  EXPECT_EQ(back.GetItem(0)->PropDef, propDef("HB"));
  EXPECT_DOUBLE_EQ(back.GetItem(1)->Number, -2.5e-9);
  // Saved again, the file is the same.
  TSearchStream again;
  // Comparing bytes also covers what is not checked one by one above, such as the searched kind
  // and the restricted area.
  back.SaveToStream(again);
  EXPECT_EQ(again.Bytes(), s.Bytes());
}

TEST_F(SearchFiles, EachMalformedFileGetsItsError) {
  // Stops just before the number of conditions, so a case that goes on from here adds the count
  // first.
  const QByteArray head = "1  01  01  02  -10  0  1  1";
  const QString hb = propDef("HB")->Get_ObjectID();
  // A material that does exist, so the cases using it fail because of its class and not because
  // the identifier is missing.
  const QString steel = material(u("Сталь 45"))->Get_ObjectID();
  // A reference as the file holds it: the class name in one field, the identifier in the next.
  auto object = [](const QString& cls, const QString& id) {
    TSearchStream s;
    s.WriteString(cls);
    s.WriteString(id);
    return s.Bytes();
  };
  // A complete file with one condition in which only the definition varies. The loading check at
  // the end uses it too, which shows that the rest of these bytes is well formed.
  auto condition = [&](const QByteArray& def) {
    return head + "1  1" + "1  01  0" + def + "0  0  0  1  01  10  ";
  };
  // Where a case breaks the layout, the bad field comes after valid ones: "ab " stands in the
  // place of a length, and "2  -" promises two characters but holds one.
  const struct {
    const char* label;
    QByteArray bytes;
  } cases[] = {
      {"empty file", ""},
      {"ends where a length is expected", head},
      {"length is no number", "1  01  01  0ab -1"},
      {"ends inside a field", "1  01  01  02  -"},
      {"integer field is no integer", "1  01  x"},
      {"number field is no number", head + "1  1" + "1  01  00  0  0  0  0  3  1.x1  10  "},
      {"a property definition that is a material", condition(object("Material", steel))},
      {"a property definition that no longer exists",
       condition(object("PropDef", "V00000000000000000000000000000000"))},
      {"a class the model does not know", condition(object("NoSuchClass", hb))},
      {"a context that is no group",
       QByteArray("1  01  01  02  -1") + object("Material", steel) + "1  11  0"},
      {"a unit the units server does not know", head + "1  1" + "1  01  00  0  0  0  3  V991  01  10  "},
      {"fewer conditions than counted", head + "1  2" + "1  11  20  0  0  0  0  0  1  01  10  "},
  };
  for (const auto& c : cases) {
    TSearchStream r = TSearchStream::FromBytes(c.bytes);
    TSearchConditionList back;
    EXPECT_THROW(back.LoadFromStream(r, system()), TSearchFileError) << c.label;
    // A failed load leaves the list empty, so conditions read before the error are not kept.
    EXPECT_EQ(back.Count(), 0) << c.label;
  }
  // The same condition naming a definition that exists loads.
  TSearchStream good = TSearchStream::FromBytes(condition(object("PropDef", hb)));
  TSearchConditionList back;
  back.LoadFromStream(good, system());
  ASSERT_EQ(back.Count(), 1);
  EXPECT_EQ(back.GetItem(0)->PropDef, propDef("HB"));
}

}  // namespace

// How the mapper's parts write statement texts and move values between
// members and columns, on the catalogue model's own members.
#include <gtest/gtest.h>

#include "data/sample/SampleCatalogue.h"
#include "platform/objsys/persist/ColumnValues.h"
#include "platform/objsys/persist/MappingState.h"
#include "platform/objsys/persist/SqlText.h"

namespace {

using namespace bo::mapping;

const bo::MemberInfo& memberOf(const char* cls, const char* name) {
  return *sample::catalogueModel().findClass(QString::fromLatin1(cls))->findMember(QString::fromLatin1(name));
}

const bo::MemberInfo& firstOfType(bo::ValueType type) {
  for (const bo::ClassInfo* c : sample::catalogueModel().classes())
    for (const bo::MemberInfo* m : c->members)
      if (m->isAttribute() && m->valueType == type) return *m;
  throw std::runtime_error("no member of the type");
}

TEST(MappingTexts, PlaceholdersAndBoundNamesAreWrittenAsTheStatementsBindThem) {
  EXPECT_EQ(placeholders(0), QString());
  EXPECT_EQ(placeholders(3), QStringLiteral("?,?,?"));
  EXPECT_EQ(valueList(3), QStringLiteral(":v0,:v1,:v2"));
  EXPECT_EQ(valueRows(2, 2), QStringLiteral("(:v0,:v1),(:v2,:v3)"));
  EXPECT_EQ(valueRows(1, 3), QStringLiteral("(:v0,:v1,:v2)"));
  // A full insert batch of the widest row SQLite allows still has names.
  EXPECT_EQ(valueName(kMaxBoundValues - 1), QStringLiteral(":v998"));
  QList<qint64> ids;
  for (qint64 i = 1; i <= 2 * kChunk + 1; ++i) ids << i;
  QList<qsizetype> sizes;
  forChunks(ids, [&](const QList<qint64>& chunk) { sizes << chunk.size(); });
  EXPECT_EQ(sizes, (QList<qsizetype>{kChunk, kChunk, 1}));
}

// A number column may hold any text on SQLite: only a real number reads.
TEST(MappingValues, ANumberColumnReadsOnlyWhatIsANumber) {
  const bo::MemberInfo& integer = firstOfType(bo::ValueType::Integer);
  const bo::MemberInfo& real = firstOfType(bo::ValueType::Float);
  const bo::MemberInfo& text = firstOfType(bo::ValueType::String);
  struct Case {
    QVariant read;
    const bo::MemberInfo* member;
    bool number;
  } cases[] = {
      {QString("12"), &integer, true},   {QString("abc"), &integer, false},
      {QString("1.5"), &integer, false}, {QString("1.5"), &real, true},
      {QString("1,5"), &real, false},    {QVariant(qlonglong(5)), &integer, true},
      {QString("abc"), &text, true},     {QVariant(2.5), &real, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(readsAsNumber(c.read, *c.member), c.number)
        << c.read.toString().toStdString() << " as " << c.member->name.toStdString();
  EXPECT_EQ(readNumber(QVariant(qlonglong(42))), 42);
  EXPECT_EQ(readNumber(QVariant()), -1);
  EXPECT_EQ(readNumber(QVariant(QString("7"))), 7);
}

// A link column as read: numbers below 1 and NULL are no link; two link
// values are the same when both are none or both name one number.
TEST(MappingValues, LinkColumnsReadAndCompareAsNumbers) {
  const bo::MemberInfo& role = memberOf("Material", "partOf");
  EXPECT_FALSE(fromColumn(QVariant(), role).isValid());
  EXPECT_FALSE(fromColumn(QVariant(qlonglong(0)), role).isValid());
  EXPECT_FALSE(fromColumn(QVariant(qlonglong(-1)), role).isValid());
  EXPECT_EQ(fromColumn(QVariant(42), role), QVariant(qint64(42)));
  struct Case {
    QVariant a, b;
    bool same;
  } cases[] = {
      {QVariant(), QVariant(), true},
      {QVariant(qint64(5)), QVariant(5), true},
      {QVariant(), QVariant(qint64(5)), false},
      {QVariant(qint64(5)), QVariant(qint64(6)), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sameColumn(c.a, c.b, role), c.same)
        << c.a.toString().toStdString() << "/" << c.b.toString().toStdString();
}

// Which columns hold a kept value: the first 64 in bits, the rest in a
// list, and nothing kept once every column is cleared again.
TEST(MappingValues, KeptValuesKnowTheirColumnsPastTheFirstSixtyFour) {
  Snapshot s;
  s.values.assign(100, QVariant());
  s.knownMore.assign(100 - 64, false);
  EXPECT_TRUE(s.empty());
  for (size_t i : {size_t(0), size_t(63), size_t(64), size_t(99)}) {
    s.setKnown(i);
    EXPECT_TRUE(s.known(i)) << i;
  }
  EXPECT_FALSE(s.known(1));
  EXPECT_FALSE(s.known(65));
  for (size_t i : {size_t(0), size_t(63), size_t(64)}) s.clearKnown(i);
  EXPECT_FALSE(s.empty());
  s.clearKnown(99);
  EXPECT_TRUE(s.empty());
}

}  // namespace

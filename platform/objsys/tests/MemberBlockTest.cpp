// The block of members each object holds: its layout per class, start
// values, and every value type written, compared, made null and undone
// through the general QVariant interface and the generated accessors.
#include <gtest/gtest.h>

#include <memory>

#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/tests/Fixture.h"

namespace {

// One class with every value type: plain, nullable, with an initial value;
// a subclass adding members after the inherited ones; roles.
const char* kModel = R"({"model":"Blocks","root":"R","unit":"Blocks","classes":[
  {"name":"R"},
  {"name":"Every","attributes":[
    {"name":"T","type":"String"},{"name":"TN","type":"String","nullable":true},
    {"name":"TI","type":"String","initial":"start"},
    {"name":"I","type":"Integer"},{"name":"IN","type":"Integer","nullable":true},
    {"name":"II","type":"Integer","initial":7},
    {"name":"B","type":"Boolean"},{"name":"BN","type":"Boolean","nullable":true},
    {"name":"BI","type":"Boolean","initial":true},
    {"name":"F","type":"Float"},{"name":"FN","type":"Float","nullable":true},
    {"name":"FI","type":"Float","initial":2.5},
    {"name":"Y","type":"Blob"},{"name":"YN","type":"Blob","nullable":true},
    {"name":"Scratch","type":"String","storage":"transient"}]},
  {"name":"More","super":"Every","attributes":[{"name":"Flag","type":"Boolean"},{"name":"Note","type":"String"}]},
  {"name":"Holder","attributes":[{"name":"Name","type":"String"}]}],
 "associations":[{"name":"Held","ends":[
   {"class":"Every","role":"holder","target":"Holder","mult":"0..1"},
   {"class":"Holder","role":"held","target":"Every","mult":"0..*"}]}]})";

const bo::ModelInfo& blocksModel() {
  static const std::unique_ptr<bo::ModelInfo> m = bo::ModelInfo::fromJson(kModel);
  return *m;
}

TEST(MemberBlock, CellsTileTheBlockAlignedWithoutOverlapOrPadding) {
  for (const bo::ClassInfo* c : blocksModel().classes()) {
    SCOPED_TRACE(c->name.toStdString());
    ASSERT_EQ(c->cells().size(), c->members.size());
    std::vector<char> used(c->valueBitsOffset(), 0);
    quint32 total = 0;
    for (const bo::MemberInfo* m : c->members) {
      const bo::MemberCell& cell = c->cells()[size_t(m->index)];
      const quint32 size = bo::cellSize(cell.kind);
      EXPECT_EQ(cell.offset % std::min<quint32>(size, 8), 0u) << m->name.toStdString();
      ASSERT_LE(cell.offset + size, c->valueBitsOffset()) << m->name.toStdString();
      for (quint32 b = cell.offset; b < cell.offset + size; ++b)
        EXPECT_EQ(used[b]++, 0) << m->name.toStdString();
      total += size;
      EXPECT_EQ(cell.kind == bo::CellKind::Pointer, m->isRole() || m->isDerived());
      EXPECT_EQ(cell.direct, m->isAttribute() && !m->isDerived() && !m->fetchOnFirstUse);
    }
    EXPECT_EQ(total, c->valueBitsOffset()) << "no padding between cells";
    EXPECT_GE(c->blockSize(), c->valueBitsOffset() + (c->members.size() + 7) / 8);
    EXPECT_LT(c->blockSize(), c->valueBitsOffset() + (c->members.size() + 7) / 8 + 8);
    EXPECT_EQ(c->blockSize() % 8, 0u);
  }
  // Texts, bytes and pointers of 8-byte alignment first, then integers, then booleans.
  const bo::ClassInfo& every = *blocksModel().findClass(u"Every");
  EXPECT_LT(every.cells()[size_t(every.findMember(u"F")->index)].offset,
            every.cells()[size_t(every.findMember(u"I")->index)].offset);
  EXPECT_LT(every.cells()[size_t(every.findMember(u"I")->index)].offset,
            every.cells()[size_t(every.findMember(u"B")->index)].offset);
}

class MemberBlockValues : public ::testing::Test {
 protected:
  void SetUp() override { sys = std::make_unique<bo::ObjectSystem>(blocksModel()); }
  int index(bo::BusinessObject* o, const char* name) {
    return o->classInfo().findMember(QString::fromLatin1(name))->index;
  }
  std::unique_ptr<bo::ObjectSystem> sys;
};

struct ValueCase {
  const char* member;
  QVariant start;    // invalid: null
  QVariant written;  // a different value of the member's type
  QVariant afterNull;
};

const ValueCase kCases[] = {
    {"T", QString(""), QString("text"), QString("")},
    {"TN", QVariant(), QString("text"), QVariant()},
    {"TI", QString("start"), QString("other"), QString("")},
    {"I", 0, 42, 0},
    {"IN", QVariant(), -5, QVariant()},
    {"II", 7, 8, 0},
    {"B", false, true, false},
    {"BN", QVariant(), false, QVariant()},
    {"BI", true, false, false},
    {"F", 0.0, 1.25, 0.0},
    {"FN", QVariant(), -0.5, QVariant()},
    {"FI", 2.5, 3.5, 0.0},
    {"Y", QByteArray(""), QByteArray("\x00\x01", 2), QByteArray("")},
    {"YN", QVariant(), QByteArray("b"), QVariant()},
    {"Scratch", QString(""), QString("temp"), QString("")},
};

void expectValue(bo::BusinessObject* o, int i, const QVariant& want, const char* what) {
  const QVariant got = o->value(i);
  EXPECT_EQ(got.isValid(), want.isValid()) << what;
  EXPECT_EQ(o->isNull(i), !want.isValid()) << what;
  if (want.isValid()) {
    EXPECT_EQ(got.metaType(), want.metaType()) << what;
    EXPECT_EQ(got, want) << what;
  }
}

TEST_F(MemberBlockValues, EveryKindStartsWrittenNulledAndUndone) {
  for (const char* cls : {"Every", "More"}) {
    for (const ValueCase& c : kCases) {
      SCOPED_TRACE(std::string(cls) + "." + c.member);
      bo::UndoHandler& u = sys->undoHandler();
      u.setEnabled(false);
      bo::BusinessObject* o = sys->create(QString::fromLatin1(cls));
      const int i = index(o, c.member);
      expectValue(o, i, c.start, "start");
      int told = 0;
      auto counter = [&told] { ++told; };
      bo::FunctionSubscriber<decltype(counter)> watch(counter);
      watch.subscribeMember(o, i);
      u.setEnabled(true);
      u.setCheckPoint("equal");
      o->setValue(i, c.start);
      EXPECT_EQ(told, 0) << "an equal value is no change";
      u.setCheckPoint("write");
      o->setValue(i, c.written);
      expectValue(o, i, c.written, "written");
      EXPECT_EQ(told, 1);
      u.setCheckPoint("null");
      o->setValue(i, QVariant());
      expectValue(o, i, c.afterNull, "made null");
      ASSERT_TRUE(u.undoLatest());
      expectValue(o, i, c.written, "null undone");
      ASSERT_TRUE(u.undoLatest());
      expectValue(o, i, c.start, "write undone");
      o->setValue(i, c.written);  // and again after the undo
      expectValue(o, i, c.written, "written again");
      u.clearAllBlocks();
    }
  }
}

TEST_F(MemberBlockValues, ValuesOfAnotherTypeAreConverted) {
  bo::BusinessObject* o = sys->create(u"Every");
  o->setValue(index(o, "I"), QString("42"));
  EXPECT_EQ(o->value(index(o, "I")), QVariant(42));
  o->setValue(index(o, "T"), 5);
  EXPECT_EQ(o->value(index(o, "T")), QVariant(QString("5")));
  o->setValue(index(o, "F"), QString("1.5"));
  EXPECT_EQ(o->value(index(o, "F")), QVariant(1.5));
  const double* f = static_cast<const double*>(o->valueData(index(o, "F")));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(*f, 1.5);
  EXPECT_EQ(o->valueData(index(o, "IN")), nullptr);
}

TEST_F(MemberBlockValues, RolesAndValuesShareTheBlockWithoutDisturbingEachOther) {
  bo::BusinessObject* h = sys->create(u"Holder");
  bo::BusinessObject* a = sys->create(u"More");
  bo::BusinessObject* b = sys->create(u"More");
  a->setValue(index(a, "Note"), QString("a"));
  a->setSingle(index(a, "holder"), h);
  b->setSingle(index(b, "holder"), h);
  b->setValue(index(b, "Flag"), true);
  EXPECT_EQ(h->objects(index(h, "held")), (std::vector<bo::BusinessObject*>{a, b}));
  EXPECT_EQ(a->single(index(a, "holder")), h);
  EXPECT_EQ(a->value(index(a, "Note")), QVariant(QString("a")));
  EXPECT_EQ(b->value(index(b, "Flag")), QVariant(true));
  EXPECT_EQ(a->value(index(a, "FI")), QVariant(2.5));
  a->Delete();
  EXPECT_EQ(h->objects(index(h, "held")), (std::vector<bo::BusinessObject*>{b}));
  EXPECT_EQ(a->value(index(a, "Note")), QVariant(QString("a"))) << "a deleted object keeps its values";
}

TEST_F(MemberBlockValues, MembersAReadRowWillSetStartNullTheOthersAsNew) {
  const bo::ClassInfo& cls = *blocksModel().findClass(u"Every");
  bo::BusinessObject* o = sys->createLoaded(cls, 5);
  std::vector<char> loaded(size_t(cls.memberCount()), 0);
  for (const char* m : {"TI", "II", "BI", "FI", "Y"}) loaded[size_t(index(o, m))] = 1;
  o->startLoaded(loaded);
  for (const char* m : {"TI", "II", "BI", "FI", "Y"}) EXPECT_TRUE(o->isNull(index(o, m))) << m;
  EXPECT_EQ(*static_cast<const int*>(o->valueData(index(o, "I"))), 0);
  EXPECT_EQ(o->value(index(o, "T")), QVariant(QString("")));
  o->setLoadedValue(index(o, "II"), QString("12"));
  EXPECT_EQ(o->value(index(o, "II")), QVariant(12));
  EXPECT_EQ(o->state(), bo::BusinessObject::State::Clean);
}

// The generated accessors read and write the block directly.
using GeneratedAccessors = TestModelFixture;

TEST_F(GeneratedAccessors, TypedSettersKeepUndoNullsAndEquality) {
  TItem* p = make<TItem>();
  EXPECT_EQ(p->Get_S1(), QString(""));
  EXPECT_FALSE(p->Get_S1().isNull());
  EXPECT_TRUE(p->Get_M_Count().isNull());
  EXPECT_EQ(p->Get_Count(), 0);
  bo::UndoHandler& u = sys->undoHandler();
  u.setEnabled(true);
  u.setCheckPoint("edit");
  p->Set_S1("one");
  p->Set_Qty(3);
  p->Set_Weight(0.75);
  p->Set_Flag(true);
  p->Set_Count(0);
  EXPECT_FALSE(p->Get_M_Count().isNull()) << "0 written is a value, not null";
  EXPECT_EQ(p->Get_S1(), "one");
  EXPECT_EQ(p->Get_Qty(), 3);
  EXPECT_EQ(p->Get_Weight(), 0.75);
  EXPECT_TRUE(p->Get_Flag());
  ASSERT_TRUE(u.undoLatest());
  EXPECT_EQ(p->Get_S1(), "");
  EXPECT_EQ(p->Get_Qty(), 0);
  EXPECT_EQ(p->Get_Weight(), 0.0);
  EXPECT_FALSE(p->Get_Flag());
  EXPECT_TRUE(p->Get_M_Count().isNull());
  p->Delete();
  EXPECT_THROW(p->Set_S1("late"), bo::ObjectError);
}

}  // namespace

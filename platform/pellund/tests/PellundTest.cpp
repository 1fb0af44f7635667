// The rules callers rely on: look-up without regard to case, AllowMissing,
// order and duplicates, typed values read back as text, errors, Count reset.
#include <gtest/gtest.h>
#include <QLocale>

#include "platform/pellund/Pellund.h"

using namespace pellund;

// Equal names stay separate items. Look-up by name answers with the first of them, and only an
// index reaches the later ones.
TEST(Pellund, LooksUpByNameIgnoringCaseAndKeepsOrderAndDuplicates) {
  IBORequest request;
  request.Attributes().Add("UserName", "first");
  request.Attributes().Add("Filter", "a");
  request.Attributes().Add("Filter", "b");
  EXPECT_EQ(request.Attribute("username")->Value(), "first");
  EXPECT_EQ(request.Attributes().Values("FILTER"), "a") << "the first of equal names";
  QStringList inOrder;
  for (int i = 0; i < request.Attributes().Count(); ++i)
    inOrder << request.Attributes().Item(i)->Name() + "=" + request.Attributes().Item(i)->Value();
  EXPECT_EQ(inOrder, (QStringList{"UserName=first", "Filter=a", "Filter=b"}));
  // Three items make 0 to 2 the valid range, so 3 and -1 test the nearest index on either side.
  EXPECT_THROW(request.Attributes().Item(3), PellundError);
  EXPECT_THROW(request.Attributes().Item(-1), PellundError);
}

TEST(Pellund, AllowMissingDecidesWhetherAnAbsentNameFailsOrIsAdded) {
  IBORequest request;
  EXPECT_TRUE(request.Attributes().AllowMissing()) << "a new request allows missing names";
  // Reading is enough to change the collection: the absent name is added with an empty value,
  // which the count of 1 confirms.
  EXPECT_EQ(request.Attribute("Absent")->Value(), "");
  EXPECT_EQ(request.Attributes().Count(), 1);

  request.Attributes().SetAllowMissing(false);
  EXPECT_THROW(request.Attribute("Other"), PellundError);
  EXPECT_THROW(request.Attributes().Values("Other"), PellundError);
  EXPECT_THROW(request.Attributes().SetValues("Other", "x"), PellundError);
  // The only item is still "Absent" from the first half, so none of the three refused calls left
  // anything behind, not even the write.
  EXPECT_EQ(request.Attributes().Count(), 1);

  // Objects and attributes always add an absent sub-attribute.
  IBOResponse response;
  IBOObject* o = response.Add("Material", "V1", "Сталь 10");
  // Each Attribute() call goes one level down and adds what is absent, so this line creates
  // "Properties" and, inside it, "PropCode".
  o->Attribute("Properties")->Attribute("PropCode")->SetValue("7");
  EXPECT_EQ(o->Attribute("properties")->Attribute("propcode")->Value(), "7");
  // The look-up in lower case met the existing item. A comparison that regarded case would have
  // added a second one and made this 2.
  EXPECT_EQ(o->Attributes().Count(), 1);
}

TEST(Pellund, TypedWritersReadBackAsText) {
  IBOAttributeCollection c;
  IBOAttribute* a = c.Add("x");
  // Numbers are written with the decimal point of the system's locale, so the expected text is
  // built from it: "2,5" on some machines, "2.5" on others.
  const QString point = QLocale::system().decimalPoint();
  a->SetAsFloat(2.5);
  EXPECT_EQ(a->Value(), "2" + point + "5");
  EXPECT_DOUBLE_EQ(a->AsFloat(), 2.5);
  a->SetAsInteger(-12);
  EXPECT_EQ(a->AsString(), "-12");
  a->SetAsBoolean(true);
  EXPECT_EQ(a->Value(), "1");
  a->SetAsBoolean(false);
  EXPECT_EQ(a->Value(), "0");
  a->SetAsString("текст");
  EXPECT_EQ(a->Value(), "текст");

  // Each text is read both as a number and as a boolean. Any number other than 0 counts as true,
  // so "2,5" and "-1" give true and " 0 " gives false. The words true and false work in any case
  // but are no numbers. An empty text and "12a" fail both ways. asFloat is compared only where
  // floatOk is set.
  const struct {
    const char* text;
    double asFloat;
    bool floatOk;
    int asBoolean;  // -1: fails
  } cases[] = {
      {"2,5", 2.5, true, 1}, {"2.5", 2.5, true, 1},  {" 0 ", 0, true, 0}, {"-1", -1, true, 1},
      {"TRUE", 0, false, 1}, {"false", 0, false, 0}, {"", 0, false, -1},  {"12a", 0, false, -1},
  };
  for (const auto& c2 : cases) {
    a->SetValue(QString::fromUtf8(c2.text));
    if (c2.floatOk)
      EXPECT_DOUBLE_EQ(a->AsFloat(), c2.asFloat) << c2.text;
    else
      EXPECT_THROW(a->AsFloat(), PellundError) << c2.text;
    if (c2.asBoolean < 0)
      EXPECT_THROW(a->AsBoolean(), PellundError) << c2.text;
    else
      EXPECT_EQ(a->AsBoolean(), c2.asBoolean == 1) << c2.text;
  }
  // Spaces around an integer are ignored, but a trailing letter makes the whole text fail rather
  // than read as 12.
  a->SetValue(" 12 ");
  EXPECT_EQ(a->AsInteger(), 12);
  a->SetValue("12a");
  EXPECT_THROW(a->AsInteger(), PellundError);
}

TEST(Pellund, ClearDeleteSetErrorAndCountReset) {
  IBOResponse response;
  response.Add("Material", "V1", "a");
  response.Add("Material", "V2", "b");
  response.Add("Material", "V3", "c");
  response.Delete(1);
  ASSERT_EQ(response.Count(), 2);
  // Deleting index 1 takes out "V2", and "V3" moves down from index 2 to 1.
  EXPECT_EQ(response.Item(1)->ObjectID(), "V3");
  response.Clear();
  EXPECT_EQ(response.Count(), 0);

  response.SetError(3, "first");
  response.SetError(4, "last");
  EXPECT_EQ(response.ErrorCode(), 4);
  EXPECT_EQ(response.ErrorText(), "last");
  // A later error replaces the earlier one, so code 0 with an empty text brings the response back
  // to no error.
  response.SetError(0, "");
  EXPECT_EQ(response.ErrorCode(), 0);

  response.Attributes().Add("Count", "5");
  response.Attributes().Add("Other", "x");
  // A reset to 0 removes "Count" without writing a new one. Only "Other" is left, and adding "7"
  // gives 2 attributes. A "Count" of "0" left behind would make it 3.
  response.Attributes().ResponseCountReset(0);
  response.Attributes().Add("Count", "7");
  ASSERT_EQ(response.Attributes().Count(), 2);
  EXPECT_EQ(response.Attributes().Values("count"), "7");
}

TEST(Pellund, TreesDeeperThanTheStackAreFreed) {
  constexpr int kDepth = 200000;
  // Every item keeps a copy of these strings, so they are shared until the last item is gone.
  const QString classId = QString::fromLatin1("Node");
  const QString name = QString::fromLatin1("a");
  // isDetached() is true while a string is the only owner of its buffer. That must hold now, or
  // the same check after the free would prove nothing.
  ASSERT_TRUE(classId.isDetached() && name.isDetached());
  auto response = std::make_unique<IBOResponse>();
  IBOObjectCollection* objects = response.get();
  IBOAttributeCollection* attributes = &response->Attributes();
  for (int i = 0; i < kDepth; ++i) {
    // Both pointers step into the item just added, so the loop builds one chain of objects and one
    // of attributes, each a single item wide and kDepth levels deep.
    objects = &objects->Add(classId, QString::number(i), {})->Objects();
    attributes = &attributes->Add(name)->Attributes();
  }
  int objectDepth = 0;
  // The depth is counted with a loop because a recursive walk over 200000 levels could itself
  // exhaust the stack.
  for (const IBOObjectCollection* c = response.get(); c->Count() == 1; c = &c->Item(0)->Objects())
    ++objectDepth;
  int attributeDepth = 0;
  for (const IBOAttributeCollection* c = &response->Attributes(); c->Count() == 1;
       c = &c->Item(0)->Attributes())
    ++attributeDepth;
  EXPECT_EQ(objectDepth, kDepth);
  EXPECT_EQ(attributeDepth, kDepth);
  // The tree must be sharing both buffers at this point. Only then does sole ownership after
  // reset() show that every copy is gone.
  EXPECT_FALSE(classId.isDetached() || name.isDetached());
  response.reset();  // a recursive free would overflow the stack here
  EXPECT_TRUE(classId.isDetached()) << "some result objects were not freed";
  EXPECT_TRUE(name.isDetached()) << "some attributes were not freed";
}

// Hidden parameters, the code size of a sortament, typo-size keys and the
// visibility of sortament instances.
#include "model/CodeTexts.h"
#include "model/testing/CatalogueTest.h"

namespace {

// The tests follow one note per object, the one that keeps hidden parameters as "name=value"
// lines. They read its text through lines() and count an object's notes through notes(), so both
// what is stored and how many notes were made can be checked after each call.
class ModelInstances : public cattest::CatalogueTest {
 protected:
  // The found note is dereferenced without a check, so the lookup must yield a note for the object
  // passed in.
  QString lines(TIDAbleObject* o) {
    return QString::fromUtf8(model::GetHiddenAttributesArticle(o)->Get_Lines());
  }
  // Counts every note linked to the object, whatever its theme or status, so a count of 1 also
  // proves that no second note appeared.
  int notes(TIDAbleObject* o) { return o->Get_article().Count(); }
};

}  // namespace

TEST_F(ModelInstances, HiddenParameterIsMadeOnFirstRead) {
  auto* sortament = named<TSortament>("Круг");
  // A read that finds no line returns the given default and also stores it: the note is made here
  // and receives "CodeSize=2".
  EXPECT_EQ(sortament->GetHiddenParam("CodeSize", "2"), "2");
  ASSERT_EQ(notes(sortament), 1);
  TArticle* note = sortament->Get_article().GetItem(0);
  EXPECT_EQ(note->Get_Theme(), "Attributes.Hidden");
  EXPECT_EQ(note->Get_Status(), 1);
  EXPECT_EQ(note->DirtyStatus, 1);
  EXPECT_EQ(lines(sortament), "CodeSize=2\r\n");

  EXPECT_EQ(sortament->GetHiddenParam("CodeSize", "7"), "2");  // found: nothing changes
  EXPECT_EQ(notes(sortament), 1);
  EXPECT_EQ(lines(sortament), "CodeSize=2\r\n");
}

TEST_F(ModelInstances, HiddenParameterNamesIgnoreCase) {
  auto* sortament = named<TSortament>("Круг");
  // A note of another theme or status is not the hidden one.
  auto* other = make<TArticle>();
  // Linked first and with the right theme, this note differs only in its status 0. A lookup by
  // theme alone would answer "9" below instead of "5".
  other->Set_Theme("Attributes.Hidden");
  other->Set_Status(0);
  other->Set_Lines("CodeSize=9");
  other->Set_articleAbleObject(sortament);
  auto* note = make<TArticle>();
  note->Set_Theme("Attributes.Hidden");
  note->Set_Status(1);
  // Mixes a line feed and a lone carriage return as line ends. A value starts after the first "=",
  // so "b=x=y" gives the name "b" and the value "x=y".
  note->Set_Lines("a=1\ncodesize=5\rb=x=y");
  note->Set_articleAbleObject(sortament);

  EXPECT_EQ(sortament->GetHiddenParam("CodeSize", "2"), "5");
  EXPECT_EQ(sortament->GetHiddenParam("B", ""), "x=y");
  EXPECT_EQ(sortament->Get_CodeSize(), 5);
}

TEST_F(ModelInstances, SetHiddenParameter) {
  auto* material = named<TMaterial>("Ст3");
  struct Step {
    // The steps build on each other: each row's lines are the whole text left after that row and
    // all rows above it, so rows can't be reordered alone.
    QString name, value, lines;
  } steps[] = {
      {"A", "1", "A=1\r\n"},        {"B", "2", "A=1\r\nB=2\r\n"},
      {"a", "3", "a=3\r\nB=2\r\n"},  // the first line of the name is replaced
      {"A", "", "B=2\r\n"},          // an empty value deletes the line
      {"Z", "", "B=2\r\n"},
  };
  for (const Step& s : steps) {
    material->SetHiddenParam(s.name, s.value);
    EXPECT_EQ(lines(material), s.lines) << s.name.toStdString() << "=" << s.value.toStdString();
  }
  EXPECT_EQ(material->GetHiddenParam("Missing", ""), "");
  EXPECT_EQ(lines(material), "B=2\r\n");  // an empty default stores nothing
}

TEST_F(ModelInstances, CodeSizeDefaultsAndAssignmentIsKept) {
  auto* sortament = named<TSortament>("Круг");
  // Even this typed read stores its default: the note holds "CodeSize=2" afterwards.
  EXPECT_EQ(sortament->Get_CodeSize(), 2);
  EXPECT_EQ(lines(sortament), "CodeSize=2\r\n");

  sortament->Set_CodeSize(4);
  EXPECT_EQ(sortament->Get_CodeSize(), 4);
  EXPECT_EQ(lines(sortament), "CodeSize=4\r\n");

  // Written past Set_CodeSize, yet the next Get_CodeSize must return 6, so an earlier answer of 4
  // may not outlive a change of the note.
  sortament->SetHiddenParam("CodeSize", "6");  // as the codifier's window stores it
  EXPECT_EQ(sortament->Get_CodeSize(), 6);
}

TEST_F(ModelInstances, CodeSizeThatIsNoNumberFails) {
  auto* sortament = named<TSortament>("Круг");
  // Storing accepts any text; the conversion to a number fails only when Get_CodeSize reads it.
  sortament->SetHiddenParam("CodeSize", "abc");
  EXPECT_THROW(sortament->Get_CodeSize(), veltrano::Error);
}

TEST_F(ModelInstances, TypoSizeKeyWithoutTheKeyServiceStaysAsItIs) {
  auto* size = make<TTypoSizeValue>();
  size->Set_ItemKey("old");
  size->Set_ItemValue("10x2");
  // No listener is added in this test, so the derived key is empty, and that empty result must not
  // overwrite the stored "old".
  EXPECT_EQ(size->Get_DerivedItemKey(), "");
  EXPECT_EQ(size->Get_ItemKey(), "old");
}

TEST_F(ModelInstances, TypoSizeKeyFollowsTheTextWhenRead) {
  // The listener returns its result through the reference: "10x2" becomes "key:10x2".
  model::modelServices().typoSizeKey.add([](const QString& v, QString& key) { key = "key:" + v; });
  auto* size = make<TTypoSizeValue>();
  size->Set_ItemValue("10x2");
  EXPECT_EQ(size->Get_ItemKey(), "");
  // The result is dropped on purpose: the read itself writes the computed key into ItemKey.
  size->Get_DerivedItemKey();
  EXPECT_EQ(size->Get_ItemKey(), "key:10x2");
  size->Set_ItemValue("12x3");
  EXPECT_EQ(size->Get_ItemKey(), "key:10x2");  // until read or assigned
  // Assigning also stores the key of the current text, "key:12x3", in ItemKey. The assigned "x"
  // itself goes only to the derived member.
  size->Set_DerivedItemKey("x");
  EXPECT_EQ(size->Get_ItemKey(), "key:12x3");
  EXPECT_EQ(size->Get_DerivedItemKey(), "x");
}

TEST_F(ModelInstances, VisibilityByStatus) {
  auto* instance = make<TSortamentEx>();
  struct Row {
    int status;
    bool visible;
  } rows[] = {{0, true}, {1, false}, {2, false}, {3, false}};  // the built-in user holds no actions
  for (const Row& row : rows) {
    instance->Set_Status(row.status);
    EXPECT_EQ(instance->Get_VisibleForCurrentUser(), row.visible) << row.status;
  }
}

TEST_F(ModelInstances, HashIsStoredWhenDerived) {
  int calls = 0;
  model::modelServices().sortamentExHashCode.add([&](TSortamentEx* o, QString& text) {
    ++calls;
    // Makes the text depend on Status: 0 gives 0 * 10 + 1 = "1", and 2 gives "21".
    text = QString::number(o->Get_Status() * 10 + 1);
  });
  auto* instance = make<TSortamentEx>();
  EXPECT_EQ(instance->Get_HashCode(), "NOTHASHCODE");
  EXPECT_EQ(instance->Get_DerivedHC(), "1");
  EXPECT_EQ(instance->Get_HashCode(), "1");
  instance->Get_DerivedHC();
  EXPECT_EQ(calls, 1);  // kept until a dependency changes
  // The change of Status drops the kept text; the next derived read calls the listener again and
  // stores "21" over "1".
  instance->Set_Status(2);
  EXPECT_EQ(instance->Get_DerivedHC(), "21");
  EXPECT_EQ(instance->Get_HashCode(), "21");
}

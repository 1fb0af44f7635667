// The definition editor's and the enumeration panel's rules without widgets,
// over the shipped sample.
#include "catalogue/Session.h"
#include "catalogue/UndoManager.h"
#include "properties/definition/PropDefEditorLogic.h"
#include "properties/enums/EnumsLogic.h"
#include "properties/tests/PropertiesCatalogue.h"

namespace {

using namespace properties;
using namespace properties::testing;

// Checks the rules of the definition editor and the enumeration panel by calling their logic
// objects directly. The editor cases take a definition through open(), the choices a user would
// make, then ok() and close(), and read the result from the TPropDef itself. The panel cases bind
// an EnumsLogic to an owner and a role with SetItemList(), start input with beginInput() and feed
// texts to AcceptValue(), which makes items through the callback given to the constructor. Message
// boxes land in the fixture's ui, where an answer has to be queued before the call that asks.
class PropDefLogic : public PropertiesCatalogue {
 protected:
  TPropDefGroup* group() { return groupNamed(QStringLiteral("Механические свойства")); }
};

TEST_F(PropDefLogic, RadiosStoreTheirTypeAndStatusAndAreReadBack) {
  struct Case {
    TypeRadio radio;
    int propType, status;
  };
  // Enumeration and designation share type 1 and differ only in the status, 1 against 3, so
  // RadioOf() needs both numbers to find the radio.
  const Case cases[] = {{TypeRadio::Number, 0, 1},
                        {TypeRadio::Enumeration, 1, 1},
                        {TypeRadio::Designation, 1, 3},
                        {TypeRadio::Text, 2, 1},
                        {TypeRadio::Boolean, 3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.propType * 10 + c.status);
    EXPECT_EQ(PropTypeOf(c.radio), c.propType);
    EXPECT_EQ(StatusOf(c.radio), c.status);
    EXPECT_EQ(RadioOf(c.propType, c.status), c.radio);

    catalogue::BeginTransaction();
    // Starts as type 0, so for the other types the stored number can only come from ok().
    TPropDef* def = addDefinition(group(), QStringLiteral("T%1").arg(int(c.radio)), 0);
    def->Set_Options(6);  // bits this editor does not read
    PropDefEditorLogic logic(0, def, catalogue::ProgramContext());
    logic.open();
    logic.selectRadio(c.radio);
    logic.setForbidDeletion(true);
    logic.ok();
    logic.close();
    EXPECT_EQ(def->Get_PropType(), c.propType);
    EXPECT_EQ(def->Get_Status(), c.status);
    // 6 is binary 110; forbidding deletion sets the lowest bit and keeps the other two, which
    // gives 111, or 7.
    EXPECT_EQ(def->Get_Options(), 7);
    // Read without open(): the constructor alone has to take the radio and the flag from the
    // definition.
    PropDefEditorLogic reopened(1, def, catalogue::ProgramContext());
    EXPECT_EQ(reopened.radio(), c.radio);
    EXPECT_TRUE(reopened.forbidDeletion());
  }
}

TEST_F(PropDefLogic, OkNeedsNameAndCodeInRangeAndABoundEntityWhenMeasured) {
  catalogue::BeginTransaction();
  TPropDef* def = addDefinition(group(), QStringLiteral("X"), 0);
  PropDefEditorLogic logic(1, def, catalogue::ProgramContext());
  logic.open();
  struct Case {
    int name, code;
    bool ok;
  };
  // Each row varies one length and holds the other at a valid one: names pass from 1 to 255
  // characters, codes from 1 to 50.
  const Case cases[] = {{0, 5, false},  {1, 5, true},  {255, 5, true}, {256, 5, false},
                        {10, 0, false}, {10, 1, true}, {10, 50, true}, {10, 51, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1/%2").arg(c.name).arg(c.code).toStdString());
    logic.setName(QString(c.name, QChar('n')));
    logic.setCode(QString(c.code, QChar('c')));
    EXPECT_EQ(logic.okEnabled(), c.ok);
  }
  logic.setName("n");
  logic.setCode("c");
  logic.setMeasured(true);
  EXPECT_FALSE(logic.okEnabled());
  EXPECT_TRUE(logic.bindingHintVisible());
  EXPECT_EQ(logic.bindingHint(), QStringLiteral("Установите связь свойства с измеряемой сущностью"));
  logic.setBoundEntity("V1");
  EXPECT_TRUE(logic.okEnabled());
  EXPECT_FALSE(logic.bindingHintVisible());
}

TEST_F(PropDefLogic, ANumberIsMeasuredExactlyWhenBoundAndOtherTypesDropTheFlag) {
  TPropDef* strength = byCode("SIGMA_B");
  catalogue::BeginTransaction();
  PropDefEditorLogic logic(1, strength, catalogue::ProgramContext());
  logic.open();
  EXPECT_TRUE(logic.measured());
  EXPECT_TRUE(logic.entityTreeVisible());
  // Leaving the number type clears the flag but not the entity chosen in the tree, which is why
  // going back to it below restores the flag.
  logic.selectRadio(TypeRadio::Enumeration);
  EXPECT_FALSE(logic.measured());
  EXPECT_FALSE(logic.measuredEnabled());
  EXPECT_TRUE(logic.enumPanelVisible());
  EXPECT_TRUE(logic.rightPanelVisible());
  logic.selectRadio(TypeRadio::Text);
  EXPECT_FALSE(logic.rightPanelVisible());
  logic.selectRadio(TypeRadio::Number);
  EXPECT_TRUE(logic.measured());  // the tree still holds its entity
}

TEST_F(PropDefLogic, ADefinedSizeIsANumberWithoutTypeChoiceAndACancelledNewOneIsDeleted) {
  auto* size = sys().create<TDefinedSizeDef>();
  size->Set_Name("d");
  size->Set_Code("d");
  PropDefEditorLogic logic(0, size, catalogue::ProgramContext());
  logic.open();
  EXPECT_TRUE(logic.definedSize());
  EXPECT_FALSE(logic.typeEnabled());
  EXPECT_FALSE(logic.forbidDeletionVisible());
  EXPECT_FALSE(logic.kindHasAccessTab());
  // The choice is ignored, not just greyed out: the radio stays at the number even when set by
  // code.
  logic.selectRadio(TypeRadio::Text);
  EXPECT_EQ(logic.radio(), TypeRadio::Number);
  EXPECT_EQ(logic.bindingHint(), QStringLiteral("Установите связь размера с измеряемой сущностью"));
  // No to the question means stay, so closeQuery() returns false; Yes lets the editor go.
  ui.answer(uikit::AnswerNo);
  EXPECT_FALSE(logic.closeQuery());
  ASSERT_EQ(ui.boxes().size(), 1);
  EXPECT_EQ(ui.boxes()[0].text, QStringLiteral("Отказываетесь от внесенных изменений ?"));
  ui.answer(uikit::AnswerYes);
  EXPECT_TRUE(logic.closeQuery());
  // Mode 0 is used for a new object, so closing without ok() deletes the one created above.
  logic.close();
  EXPECT_TRUE(size->isDeleted());
}

TEST_F(PropDefLogic, AcceptValueRefusesDuplicatesAndDoubledSeparatorsOfTypoSizes) {
  uikit::SetEditingMode(true);
  catalogue::BeginTransaction();
  TPropDef* def = addDefinition(group(), QStringLiteral("E"), 1);
  // The callback must attach the item to its owner, or the item would not appear in the list the
  // panel reads.
  EnumsLogic enums(11, true,
                   [&] {
                     auto* item = sys().create<TPropDefEnumItem>();
                     item->Set_propDef(def);
                     return static_cast<TOrderedItem*>(item);
                   },
                   {});
  enums.SetItemList(def, QStringLiteral("items"));
  EXPECT_EQ(enums.listExpression(QString()), QStringLiteral("items->orderby(itemValue)"));
  // false starts input of new values and stays in force for the calls after it; true edits the
  // current item.
  enums.beginInput(false);
  EXPECT_TRUE(enums.AcceptValue("1.5"));
  EXPECT_TRUE(enums.AcceptValue("1,5"));  // compared as texts: two items
  EXPECT_EQ(def->Get_items().count(), 2);
  EXPECT_FALSE(enums.AcceptValue("1.5"));
  ASSERT_EQ(ui.boxes().size(), 1);
  EXPECT_EQ(ui.boxes()[0].text, QStringLiteral("Дубликаты значений недопустимы !"));

  // Renaming an item to its own value is accepted; to another's is not.
  enums.beginInput(true);
  // The refused duplicate did not move the current item, which is still the last one accepted.
  EXPECT_EQ(enums.current()->Get_ItemValue(), QStringLiteral("1,5"));
  EXPECT_TRUE(enums.AcceptValue("1,5"));
  EXPECT_FALSE(enums.AcceptValue("1.5"));
  EXPECT_TRUE(enums.AcceptValue("2"));
  EXPECT_EQ(enums.current()->Get_ItemValue(), QStringLiteral("2"));

  // Doubled separators pass in an enumeration, not in typo-size values.
  enums.beginInput(false);
  EXPECT_TRUE(enums.AcceptValue("1..5"));
  // Emptied so that the four boxes counted below are one for each refused text.
  ui.clear();
  for (const char* text : {"1..5", "1.,5", "1,,5", "1,.5"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(CheckTypoSizeSeparators(QString::fromLatin1(text)));
  }
  EXPECT_TRUE(CheckTypoSizeSeparators("1.5,2"));
  ASSERT_EQ(ui.boxes().size(), 4);
  EXPECT_TRUE(ui.boxes()[0].text.startsWith(QStringLiteral("При вводе значения типоразмера недопустимы")));
}

TEST_F(PropDefLogic, TypoSizeValuesRefuseDoubledSeparatorsAndSortByKey) {
  uikit::SetEditingMode(true);
  auto* sortament = first<TSortament>("Sortament.allInstances->first");
  ASSERT_NE(sortament, nullptr);
  EnumsLogic enums(11, false,
                   [&] {
                     auto* item = sys().create<TTypoSizeValue>();
                     item->Set_sortament(sortament);
                     return static_cast<TOrderedItem*>(item);
                   },
                   {});
  enums.SetItemList(sortament, QStringLiteral("typoSizeValue"));
  EXPECT_TRUE(enums.typoSizes());
  EXPECT_EQ(enums.sortAttribute(), QStringLiteral("itemKey"));
  // The sortament may bring sizes of its own, so the counts are compared with this one.
  const auto before = enums.items().size();
  enums.beginInput(false);
  EXPECT_FALSE(enums.AcceptValue("1..5"));
  EXPECT_EQ(enums.items().size(), before);
  EXPECT_TRUE(enums.AcceptValue("77.5"));
  EXPECT_EQ(enums.items().size(), before + 1);
}

TEST_F(PropDefLogic, DeletingAnItemAsksTheOwnerAndKeepsItOnZero) {
  uikit::SetEditingMode(true);
  catalogue::BeginTransaction();
  TPropDef* def = addDefinition(group(), QStringLiteral("E"), 1);
  // Captured by reference, so changing it later changes what the owner answers to the next
  // deletion.
  int answerWith = 0;
  std::vector<int> codes;
  EnumsLogic enums(
      11, true,
      [&] {
        auto* item = sys().create<TPropDefEnumItem>();
        item->Set_propDef(def);
        return static_cast<TOrderedItem*>(item);
      },
      [&](int code, TOrderedItem*, int& answer) {
        codes.push_back(code);
        if (code == enDelete) answer = answerWith;
      });
  enums.SetItemList(def, QStringLiteral("items"));
  enums.beginInput(false);
  ASSERT_TRUE(enums.AcceptValue("a"));
  EXPECT_FALSE(enums.deleteCurrent());
  EXPECT_EQ(def->Get_items().count(), 1);
  answerWith = 1;
  EXPECT_TRUE(enums.deleteCurrent());
  EXPECT_EQ(def->Get_items().count(), 0);
  // The refused deletion is reported as well: one addition, then enDelete for the try answered 0
  // and for the one answered 1.
  EXPECT_EQ(codes, (std::vector<int>{enAdded, enDelete, enDelete}));
}

}  // namespace

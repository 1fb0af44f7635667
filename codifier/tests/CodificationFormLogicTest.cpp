// The rules of the code forms on the fixture catalogue, without widgets:
// binding, the detail and filter boxes, sections, "Таблица кодификации..."
// and the typo-size code followed as it changes elsewhere.
#include <gtest/gtest.h>

#include "codifier/CodificationCommon.h"
#include "codifier/CodificationFormLogic.h"
#include "codifier/testing/CodifierCatalogue.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/CodifierEntries.h"

namespace {

using codifier::CodificationObjectLogic;
using codifier::CodificationTSVLogic;

// Googletest builds a new fixture object, and with it a new cc, for each test. A test therefore
// sees the bare catalogue plus the codes it adds itself, and no test may count on what another one
// left.
class CodeFormLogic : public ::testing::Test {
 protected:
  // The shape is reached from the instance through its sortament material and sortament. Codes of
  // the profile table hang on this object, not on the instance the form is bound to.
  TShape* shape() { return cc.instance->Get_sortamentMaterial()->Get_sortament()->Get_shape(); }
  TCodificationAttributeItem* hot() { return cc.value(cc.supply, QStringLiteral("Горячекатаный")); }
  TCodificationAttributeItem* cold() { return cc.value(cc.supply, QStringLiteral("Холоднотянутый")); }
  TCodificationAttributeItem* section(const char* name) {
    return cc.value(cc.sections, QString::fromUtf8(name));
  }

  codtest::CodifierCatalogue cc;
};

TEST_F(CodeFormLogic, AnAttributeWithoutVisibleValuesCodesThroughItsHiddenValue) {
  // The code is made before the form is bound, on the shape and the hidden item of the attribute,
  // so that SetObject already finds it in the table.
  auto* code = cc.tableCode(cc.profiles, shape(), cc.plain->GetHiddenItem(), QStringLiteral("07"));
  CodificationObjectLogic logic;
  logic.SetObject(cc.instance, cc.profileItem);
  EXPECT_EQ(logic.Topic(), 1);
  EXPECT_EQ(logic.FrameCaption(), QStringLiteral("Код профиля"));
  EXPECT_EQ(logic.TableLabel(), QStringLiteral("Таблица кодификации, определяющая код профиля"));
  EXPECT_EQ(logic.ObjectLabel(), QStringLiteral("Профиль"));
  // The form was given the instance but codes the shape behind it. A code looked up on the
  // instance itself would not be the one entered above.
  EXPECT_EQ(logic.CodedObject(), shape());
  EXPECT_EQ(logic.ObjectText(), shape()->Get_DisplayName());
  EXPECT_FALSE(logic.DetailEnabled());
  EXPECT_FALSE(logic.Detail());
  EXPECT_TRUE(logic.AllValues().empty());
  EXPECT_EQ(logic.CurrentCode(), code);
  EXPECT_EQ(logic.CodeText(), QStringLiteral("07"));
  // The choice is also readable through the template item, without the form. Code that composes
  // the whole number reads it there, so each change of the current code has to reach it.
  EXPECT_EQ(codifier::ChosenCode(cc.profileItem), code);
  // In use with its template, table and attribute while a form is bound.
  for (bool inUse : {cc.profileItem->Get_InUse(), cc.profileTemplate->Get_InUse(), cc.profiles->Get_InUse(),
                     cc.plain->Get_InUse()})
    EXPECT_TRUE(inUse);
  // Releasing the item releases its table as well, although the logic object is still in scope.
  codifier::SetItemInUse(cc.profileItem, false);
  EXPECT_FALSE(cc.profiles->Get_InUse());
}

TEST_F(CodeFormLogic, TheValueChosenTellsTheCodeAndUntickingTakesTheHiddenValuesCode) {
  // Two codes for one material in one table, told apart by the attribute value: "111" for a
  // visible value with a section, "000" for the hidden value without one.
  auto* hotCode = cc.tableCode(cc.grades, cc.material, hot(), QStringLiteral("111"), section("Раздел А"));
  auto* plainCode = cc.tableCode(cc.grades, cc.material, cc.supply->GetHiddenItem(), QStringLiteral("000"));
  CodificationObjectLogic logic;
  logic.SetObject(cc.material, cc.gradeItem);
  EXPECT_EQ(logic.FrameCaption(), QStringLiteral("Код марки материала"));
  EXPECT_EQ(logic.ObjectLabel(), QStringLiteral("Материал"));
  EXPECT_EQ(logic.CodedObject(), cc.material);
  EXPECT_TRUE(logic.DetailEnabled());
  EXPECT_TRUE(logic.Detail());
  // The hidden item is not counted among the three values, even though it has a code in the table.
  ASSERT_EQ(logic.AllValues().size(), 3u);
  EXPECT_EQ(logic.AllValues().front()->Get_ItemValue(), QStringLiteral("Горячекатаный")) << "by ItemValue";
  EXPECT_EQ(logic.Sections(), (CodificationObjectLogic::Values{section("Раздел А"), section("Раздел Б")}));
  EXPECT_EQ(logic.CurrentCode(), plainCode) << "nothing chosen: the hidden value";

  logic.SelectValue(hot());
  EXPECT_EQ(logic.CurrentCode(), hotCode);
  EXPECT_EQ(logic.SelectedSection(), section("Раздел А"));
  EXPECT_TRUE(logic.ClearSectionEnabled());
  EXPECT_EQ(codifier::ChosenCode(cc.gradeItem), hotCode);

  // A chosen value without a code does not fall back to the hidden value's "000". The text shows
  // one "?" for each of the three characters, and the choice on the template item is cleared, so
  // the earlier "111" cannot linger there.
  logic.SelectValue(cold());
  EXPECT_EQ(logic.CurrentCode(), nullptr);
  EXPECT_EQ(logic.CodeText(), QStringLiteral("???"));
  EXPECT_EQ(codifier::ChosenCode(cc.gradeItem), nullptr);

  logic.SelectValue(hot());
  // Unticking the detail box forgets the chosen value. The lookup then goes to the hidden value
  // again and "000" becomes the choice on the template item.
  logic.SetDetail(false);
  EXPECT_EQ(logic.SelectedValue(), nullptr);
  EXPECT_EQ(logic.CurrentCode(), plainCode);
  EXPECT_EQ(codifier::ChosenCode(cc.gradeItem), plainCode);
}

TEST_F(CodeFormLogic, ABoundObjectShowsTheCodeItWasGiven) {
  auto* hotCode = cc.tableCode(cc.grades, cc.material, hot(), QStringLiteral("111"), section("Раздел Б"));
  cc.tableCode(cc.grades, cc.material, cc.supply->GetHiddenItem(), QStringLiteral("000"));
  // The assignment stores which code was used for the grade item. On binding, that stored code
  // wins over the hidden value's "000", which an object without an assignment would show.
  cc.assign(cc.material, cc.g02, {{cc.gradeItem, hotCode}});
  CodificationObjectLogic logic;
  logic.SetObject(cc.material, cc.gradeItem);
  EXPECT_EQ(logic.CurrentCode(), hotCode);
  EXPECT_EQ(logic.SelectedValue(), hot());
  // Value and section are both read back from the stored code, so the boxes agree with it without
  // any selection by the user.
  EXPECT_EQ(logic.SelectedSection(), section("Раздел Б"));
  EXPECT_TRUE(logic.Detail());
}

TEST_F(CodeFormLogic, SectionsAreWrittenToTheCurrentCodeAtOnce) {
  auto* hotCode = cc.tableCode(cc.grades, cc.material, hot(), QStringLiteral("111"));
  CodificationObjectLogic logic;
  logic.SetObject(cc.material, cc.gradeItem);
  // A section is written to the current code, so a value that has a code must be selected before
  // SelectSection can change anything stored.
  logic.SelectValue(hot());
  EXPECT_FALSE(logic.ClearSectionEnabled());
  logic.SelectSection(section("Раздел Б"));
  EXPECT_EQ(hotCode->Get_groupingItem(), section("Раздел Б"));
  // Clearing stores the hidden item of the section attribute, not null, while the form reports it
  // as no selected section. Code that asks whether a stored code has a section must compare with
  // the hidden item.
  logic.ClearSection();
  EXPECT_EQ(hotCode->Get_groupingItem(), cc.sections->GetHiddenItem());
  EXPECT_EQ(logic.SelectedSection(), nullptr);
}

TEST_F(CodeFormLogic, OnlyValuesInUseAreOfferedWithTheFilter) {
  cc.tableCode(cc.grades, cc.material, hot(), QStringLiteral("111"));
  cc.tableCode(cc.grades, cc.material, cc.supply->GetHiddenItem(), QStringLiteral("000"));
  CodificationObjectLogic logic;
  logic.SetObject(cc.material, cc.gradeItem);
  // This value has no code in the table, so it can be selected only while the filter is off.
  logic.SelectValue(cold());
  // With the filter on, the offer shrinks from three values to the one that has a code. The hidden
  // value has a code too, "000", but is still not offered.
  logic.SetFilter(true);
  EXPECT_EQ(logic.OfferedValues(), (CodificationObjectLogic::Values{hot()}));
  EXPECT_EQ(logic.SelectedValue(), nullptr) << "the remembered value is not in use";
  logic.SelectValue(hot());
  // Switching the filter off and on again keeps a selection that passes it; only a value outside
  // the offer is dropped.
  logic.SetFilter(false);
  EXPECT_EQ(logic.OfferedValues().size(), 3u);
  EXPECT_EQ(logic.SelectedValue(), hot());
  logic.SetFilter(true);
  EXPECT_EQ(logic.SelectedValue(), hot());
  EXPECT_EQ(logic.CurrentCode()->Get_Code(), QStringLiteral("111"));
}

TEST_F(CodeFormLogic, TheCodeTableOpensOnANewCodeOfZeros) {
  // The text is copied at the moment of the call, because the code object behind the pointer can
  // change later, as it does below when it becomes "042".
  struct Call {
    TCodificationTable* table;
    bo::BusinessObject* object;
    TCodificationCode* code;
    QString text;
    bool newCode;
  };
  std::vector<Call> calls;
  // The stub takes the place of the table window while it is in scope. Handing back the code it
  // received acts like a user who accepts the row the window opened on.
  uikit::ScopedWindowEntry stub(
      codifier::kShowTableCodes,
      [&](TCodificationTable* table, bo::BusinessObject* object, TCodificationCode* code, bool newCode) {
        calls.push_back({table, object, code, code ? code->Get_Code() : QString(), newCode});
        return code;
      });
  CodificationObjectLogic logic;
  logic.SetObject(cc.material, cc.gradeItem);
  logic.SelectValue(cold());
  logic.SelectSection(section("Раздел А"));
  // No code exists for this value, which is what makes ShowTable create one instead of opening on
  // an existing code.
  ASSERT_EQ(logic.CurrentCode(), nullptr);
  logic.ShowTable();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].table, cc.grades);
  EXPECT_EQ(calls[0].object, cc.material);
  EXPECT_EQ(calls[0].text, QStringLiteral("000"));
  EXPECT_TRUE(calls[0].newCode);
  ASSERT_NE(calls[0].code, nullptr);
  EXPECT_EQ(calls[0].code->Get_attributeItem(), cold());
  // The section was selected while there was no code to write it to. The form keeps it and gives
  // it to the new code, together with the value.
  EXPECT_EQ(calls[0].code->Get_groupingItem(), section("Раздел А"));
  EXPECT_EQ(logic.CurrentCode(), calls[0].code);
  EXPECT_EQ(logic.SelectedValue(), cold());
  EXPECT_EQ(codifier::ChosenCode(cc.gradeItem), calls[0].code);
  // Adding the code also links the material to the table; the later count of one shows that a
  // second opening reuses that link.
  EXPECT_TRUE(cc.material->Get_codificationTable().Includes(cc.grades));

  // Again on the code that is current now: nothing new.
  calls[0].code->Set_Code(QStringLiteral("042"));
  logic.ShowTable();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_FALSE(calls[1].newCode);
  EXPECT_EQ(calls[1].code, calls[0].code);
  EXPECT_EQ(calls[1].text, QStringLiteral("042"));
  EXPECT_EQ(cc.material->Get_CodificationObjectInTable().Count(), 1);
}

TEST_F(CodeFormLogic, WithoutTheCodeTableNothingIsAddedToTheTable) {
  CodificationObjectLogic logic;
  logic.SetObject(cc.material, cc.gradeItem);
  logic.SelectValue(cold());
  // The extent is counted before the attempt, so that a code created and then left behind would
  // show up as a difference afterwards.
  const int codes = int(cc.system().extentObjects(TCodificationCode::staticClassInfo()).size());
  // No entry is registered for the window here, so opening it throws. The table must be left as it
  // was: no link, no new code and no current code.
  EXPECT_THROW(logic.ShowTable(), uikit::WindowNotAvailable);
  EXPECT_EQ(cc.material->Get_CodificationObjectInTable().Count(), 0);
  EXPECT_EQ(int(cc.system().extentObjects(TCodificationCode::staticClassInfo()).size()), codes);
  EXPECT_EQ(logic.CurrentCode(), nullptr);
}

TEST_F(CodeFormLogic, TheTypoSizeCodeIsFollowedAsItChangesElsewhere) {
  CodificationTSVLogic logic;
  int told = 0;
  logic.changed = [&] { ++told; };
  logic.SetObject(cc.instance, cc.sizeItem);
  EXPECT_EQ(logic.Instance(), cc.instance);
  EXPECT_EQ(logic.Code(), nullptr);
  EXPECT_EQ(logic.GetCodeLength(), 2) << "the sortament's default";
  EXPECT_EQ(logic.CodeText(), QStringLiteral("??"));
  EXPECT_EQ(logic.TypoSizeText(), cc.instance->Get_typoSizeValue()->Get_ItemValue());
  EXPECT_FALSE(logic.SortamentText().isEmpty());

  // Binding may itself report changes, so the counter is reset to see only what the new code
  // causes.
  told = 0;
  // The code is created through the catalogue, not through the form. The form picks it up without
  // being bound again and tells its listener.
  auto* code = cc.typoSizeCode(cc.instance, QStringLiteral("35"));
  EXPECT_GT(told, 0);
  EXPECT_EQ(logic.Code(), code);
  EXPECT_EQ(codifier::ChosenCode(cc.sizeItem), code);
  EXPECT_EQ(logic.CodeText(), QStringLiteral("35"));
  // After the deletion the form must give up its pointer. The text then falls back to question
  // marks, whose number follows the sortament's size as it is now: four after the change from two.
  code->Delete();
  EXPECT_EQ(logic.Code(), nullptr);
  cc.instance->Get_typoSizeValue()->Get_sortament()->Set_CodeSize(4);
  EXPECT_EQ(logic.CodeText(), QStringLiteral("????"));

  std::vector<std::tuple<bo::BusinessObject*, bo::BusinessObject*, bool>> calls;
  uikit::ScopedWindowEntry stub(codifier::kShowTypoSizeCodes,
                                [&](const catalogue::Session& session, bo::BusinessObject* sortament,
                                    bo::BusinessObject* value, bool locked) {
                                  EXPECT_EQ(session.system, &cc.system());
                                  calls.emplace_back(sortament, value, locked);
                                });
  logic.ShowAll();
  CodificationTSVLogic other;
  // A material has no typo-size, so the length is 0. The window still opens, but with no
  // sortament, no value and unlocked, whereas the instance opens it locked on its own value.
  other.SetObject(cc.material, cc.sizeItem);
  EXPECT_EQ(other.GetCodeLength(), 0);
  other.ShowAll();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], std::make_tuple(
                          static_cast<bo::BusinessObject*>(cc.instance->Get_typoSizeValue()->Get_sortament()),
                          static_cast<bo::BusinessObject*>(cc.instance->Get_typoSizeValue()), true));
  EXPECT_EQ(calls[1], std::make_tuple(static_cast<bo::BusinessObject*>(nullptr),
                                      static_cast<bo::BusinessObject*>(nullptr), false));
}

}  // namespace

// The codifier's routines on the fixture catalogue: look-ups of groups by
// code and code path, the check of group code lengths, the template a group
// takes, hidden values, full codes, node images and the code size text.
#include <gtest/gtest.h>

#include "codifier/CodificationCommon.h"
#include "codifier/testing/CodifierCatalogue.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/ui/UiService.h"

namespace {

// GoogleTest makes a new fixture object for each test, so every test starts from a freshly opened
// sample and may change codes, templates and numbers freely.
class Codification : public ::testing::Test {
 protected:
  codtest::CodifierCatalogue cc;
};

// The path is cut level by level, each piece as long as that level's codes. "01002XY" gives "01"
// for the root 01, then "002" for its member 002, which has no members, so "XY" is left.
TEST_F(Codification, CodePathFindsTheDeepestGroupAndLeavesTheRest) {
  const struct {
    QString path;
    TCodificationGroup* group;
    QString rest;
  } cases[] = {
      {QStringLiteral("01002XY"), cc.g002, QStringLiteral("XY")},
      {QStringLiteral("01001"), cc.g001, QString()},
      {QStringLiteral("01"), cc.g01, QString()},
      // No root 03: none, and the first level's piece is gone.
      {QStringLiteral("03001XY"), nullptr, QStringLiteral("001XY")},
      // 01 matches; "00" matches no member and stays removed.
      {QStringLiteral("0100"), cc.g01, QString()},
      {QString(), nullptr, QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    // The look-up cuts the matched pieces off the string it is given, so it gets a copy, and the
    // copy is then compared with the expected rest.
    QString code = c.path;
    EXPECT_EQ(codifier::FindCodificationGroupByCodePath(cc.system(), code), c.group);
    EXPECT_EQ(code, c.rest);
  }
}

TEST_F(Codification, CodePathLeavesHiddenGroupsOut) {
  auto* hidden = codifier::GetHiddenCodificationGroup(cc.system());
  ASSERT_TRUE(hidden->Get_Hidden());
  // A hidden group first among the roots would give the length 0 and match
  // its empty code; it takes no part.
  QString code = QStringLiteral("02");
  EXPECT_EQ(codifier::FindCodificationGroupByCodePath(cc.system(), code), cc.g02);
  // Asking again must give the same group, not make a second hidden one.
  EXPECT_EQ(codifier::GetHiddenCodificationGroup(cc.system()), hidden);
}

// The codes "1" and "22" have lengths 1 and 2 on one level. The check is run from each of the two
// groups, since the warning must not depend on which of them was edited.
TEST_F(Codification, GroupsOfOneLevelWithCodesOfDifferentLengthsWarn) {
  uikit::ScriptedUiService ui;
  const QString warning = QString::fromUtf8(codifier::rs::GroupCodeLengths);
  cc.g01->Set_Code(QStringLiteral("1"));
  cc.g02->Set_Code(QStringLiteral("22"));
  for (auto* g : {cc.g01, cc.g02}) {
    ui.clear();
    codifier::CheckGroupCodeLengths(g);
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_EQ(ui.boxes()[0].text, warning);
    // Compares only the bits of the warning icon, so the box may carry other flags.
    EXPECT_EQ(ui.boxes()[0].flags & uikit::BoxIconWarning, uikit::BoxIconWarning);
  }
  EXPECT_EQ(cc.g02->Get_Code(), QStringLiteral("22")) << "a warning only";
  cc.g02->Set_Code(QStringLiteral("2"));
  ui.clear();
  // Now both roots have codes of length 1, and 001 and 002 both have length 3, so neither level
  // warns. A null group is accepted and shows nothing.
  codifier::CheckGroupCodeLengths(cc.g01);
  codifier::CheckGroupCodeLengths(cc.g001);
  codifier::CheckGroupCodeLengths(nullptr);
  EXPECT_TRUE(ui.boxes().isEmpty());
  // Members: 001 beside 02.
  cc.g002->Set_Code(QStringLiteral("02"));
  codifier::CheckGroupCodeLengths(cc.g001);
  EXPECT_EQ(ui.boxes().size(), 1);
}

// A code may hold both kinds of quotes and still be found. The text "' or code<>'" would become a
// condition matching other groups if it were pasted into a query, so it must find nothing.
TEST_F(Codification, GroupByCodeComparesTheCodeAsAValue) {
  auto* quoted = cc.system().create<TCodificationGroup>();
  quoted->Set_Code(QStringLiteral("A'B\""));
  auto* member = cc.system().create<TCodificationGroup>();
  member->Set_Code(QStringLiteral("01"));
  // This gives the code "01" twice, as a root and as a member of 02. A null parent must find the
  // root, the parent 02 the member, and the parent 01 neither.
  member->Set_partOf(cc.g02);
  const struct {
    TCodificationGroup* parent;
    QString code;
    TCodificationGroup* expected;
  } cases[] = {
      {nullptr, QStringLiteral("A'B\""), quoted}, {nullptr, QStringLiteral("' or code<>'"), nullptr},
      {nullptr, QStringLiteral("01"), cc.g01},    {cc.g02, QStringLiteral("01"), member},
      {cc.g01, QStringLiteral("002"), cc.g002},   {cc.g01, QStringLiteral("01"), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code.toStdString());
    EXPECT_EQ(codifier::FindCodificationGroupByCode(cc.system(), c.parent, c.code), c.expected);
  }
}

// Get_templateGroup() gives the group whose template applies: the group itself if it has one,
// otherwise the parent that does, or null if there is none. A template set on 002 leaves its
// sibling 001 with that of 01.
TEST_F(Codification, AGroupTakesItsParentsTemplateUntilItHasItsOwn) {
  EXPECT_EQ(cc.g002->Get_templateGroup(), cc.g01);
  EXPECT_EQ(cc.g02->Get_templateGroup(), nullptr);
  cc.g002->Set_template(cc.gradeTemplate);
  EXPECT_EQ(cc.g002->Get_templateGroup(), cc.g002);
  EXPECT_EQ(cc.g001->Get_templateGroup(), cc.g01);
}

TEST_F(Codification, TheHiddenValueIsMadeOnce) {
  // Counted before the first call, so the check below shows that the two calls together added
  // exactly one item.
  const int before = int(cc.supply->Get_items().Count());
  auto* hidden = codifier::GetHiddenAttributeItem(cc.supply);
  ASSERT_NE(hidden, nullptr);
  // The text starts with a space; code that looks for the hidden value by its text has to keep it.
  EXPECT_EQ(hidden->Get_ItemValue(), QStringLiteral(" PRIVATE"));
  EXPECT_EQ(hidden->Get_Status(), 1);
  EXPECT_TRUE(hidden->Get_Hidden());
  EXPECT_EQ(codifier::GetHiddenAttributeItem(cc.supply), hidden);
  EXPECT_EQ(cc.supply->Get_items().Count(), before + 1);
  EXPECT_EQ(codifier::GetHiddenAttributeItem(nullptr), nullptr);
}

// The full code is the group codes from the root down, then the codes in order of the items' num:
// "01", "002", "07" and "33" give "010020733".
TEST_F(Codification, AnInstanceCodeIsGroupTableAndTypoSizeCodesInItemOrder) {
  auto* shape = cc.instance->Get_sortamentMaterial()->Get_sortament()->Get_shape();
  // The profile table codes the shape, not the instance. The instance gets this code only through
  // assign().
  auto* profileCode = cc.tableCode(cc.profiles, shape, cc.plain->GetHiddenItem(), QStringLiteral("07"));
  auto* sizeCode = cc.typoSizeCode(cc.instance, QStringLiteral("33"));
  // Both codes exist by now, so the empty text comes from the missing group alone.
  EXPECT_EQ(codifier::GetCodificationCodeText(cc.instance), QString()) << "no group yet";
  cc.assign(cc.instance, cc.g002, {{cc.profileItem, profileCode}, {cc.sizeItem, sizeCode}});
  EXPECT_EQ(codifier::GetCodificationCodeText(cc.instance), QStringLiteral("010020733"));
  EXPECT_EQ(cc.instance->Get_CodificationCode(), QStringLiteral("010020733"));
  // With the numbers swapped the typo-size code comes first: "01", "002", "33", "07".
  cc.profileItem->Set_num(1);
  cc.sizeItem->Set_num(0);
  EXPECT_EQ(codifier::GetCodificationCodeText(cc.instance), QStringLiteral("010023307"));
  EXPECT_EQ(cc.instance->Get_CodificationCode(), QStringLiteral("010023307"));
  // The instance is not touched here; its code still follows the changed part, giving "44" in
  // place of "33".
  sizeCode->Set_Code(QStringLiteral("44"));
  EXPECT_EQ(cc.instance->Get_CodificationCode(), QStringLiteral("010024407"));
}

// Item, object and value must all fit: another value, a null object or an item of another table
// gives null, although the material does have a code.
TEST_F(Codification, TheObjectsTableCodeIsFoundByItemAndValue) {
  auto* hot = cc.value(cc.supply, QStringLiteral("Горячекатаный"));
  auto* cold = cc.value(cc.supply, QStringLiteral("Холоднотянутый"));
  auto* code = cc.tableCode(cc.grades, cc.material, hot, QStringLiteral("123"));
  EXPECT_EQ(codifier::FindObjectTableCode(cc.gradeItem, cc.material, hot), code);
  EXPECT_EQ(codifier::FindObjectTableCode(cc.gradeItem, cc.material, cold), nullptr);
  EXPECT_EQ(codifier::FindObjectTableCode(cc.gradeItem, nullptr, hot), nullptr);
  EXPECT_EQ(codifier::FindObjectTableCode(cc.profileItem, cc.material, hot), nullptr) << "another table";
}

// A group has four images: selected adds 1 and open adds 2, so 01 with both gives 0 + 1 + 2 = 3.
// The other kinds have a pair, with selected adding 1, as in 7 for the selected instance. A topic
// and null have no image and give -1.
TEST_F(Codification, NodeImagesAndTheCodeSizeText) {
  auto* attributeValue = cc.value(cc.supply, QStringLiteral("Калиброванный"));
  auto* shape = cc.instance->Get_sortamentMaterial()->Get_sortament()->Get_shape();
  const struct {
    bo::BusinessObject* object;
    bool selected;
    bool open;
    int image;
  } cases[] = {
      {cc.g01, false, false, 0},
      {cc.g01, true, false, 1},
      {cc.g01, false, true, 2},
      {cc.g01, true, true, 3},
      {cc.material, false, false, 4},
      {cc.instance, true, false, 7},
      {shape, false, false, 8},
      {cc.grades, true, false, 11},
      {cc.gradeTemplate, false, false, 12},
      {cc.supply, false, false, 14},
      {cc.gradeItem, true, false, 17},
      {attributeValue, false, false, 18},
      {cc.materialTopic, false, false, -1},
      {nullptr, false, false, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.image);
    EXPECT_EQ(codifier::NodeImageIndex(c.object, c.selected, c.open), c.image);
  }
  EXPECT_EQ(codifier::CodeSizeText(cc.gradeItem), QStringLiteral("3"));
  // The typo-size item has no table to take a size from, so the text is empty.
  EXPECT_EQ(codifier::CodeSizeText(cc.sizeItem), QString());
}

TEST_F(Codification, TheChosenCodeOfAnItemStaysInMemory) {
  auto* code = cc.typoSizeCode(cc.instance, QStringLiteral("12"));
  EXPECT_EQ(codifier::ChosenCode(cc.sizeItem), nullptr);
  codifier::SetChosenCode(cc.sizeItem, code);
  EXPECT_EQ(codifier::ChosenCode(cc.sizeItem), code);
  // A save gives the new code its database number; it stays the chosen one.
  cc.session().mapper->UpdateDatabase();
  // Makes sure the save really reached the code; otherwise the next check would say nothing about
  // the change of number.
  ASSERT_FALSE(code->isNew());
  EXPECT_EQ(codifier::ChosenCode(cc.sizeItem), code);
  codifier::SetChosenCode(cc.sizeItem, nullptr);
  EXPECT_EQ(codifier::ChosenCode(cc.sizeItem), nullptr);
  // A deleted code is chosen no more.
  codifier::SetChosenCode(cc.sizeItem, code);
  // The deletion is not saved here: the choice has to be dropped as soon as the object is deleted
  // in memory.
  code->Delete();
  EXPECT_EQ(codifier::ChosenCode(cc.sizeItem), nullptr);
}

}  // namespace

// The set-up's rules without widgets on the fixture catalogue: one
// typo-size item per template and a table used once, renumbering after a
// deletion, moving items, objects the codifier uses locked, Cancel taking
// new tables and templates back, and codes of an old size kept in red.
#include <gtest/gtest.h>

#include "codifier/CodificationDeleteLogic.h"
#include "codifier/CodificationFormLogic.h"
#include "codifier/CodificationObjectAllLogic.h"
#include "codifier/CodificationSetupLogic.h"
#include "codifier/testing/CodifierCatalogue.h"
#include "platform/ui/UiService.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/CodifierEntries.h"
#include "window_entries/MainWindowEntries.h"

namespace {

using codifier::CodificationSetupLogic;
using codifier::SetupItems;
using codifier::TemplateItemRules;

// Each test gets a fresh catalogue and a set-up already begun on its session. Members are built in
// declaration order, so cc has to stand before logic, whose constructor takes cc's session.
class SetupRules : public ::testing::Test {
 protected:
  SetupRules() : logic(cc.session()) { logic.Begin(); }
  // Gives the numbers in the order SetupItems lists the items, so an expected {0, 1, 2} checks
  // both the order and the absence of gaps.
  std::vector<int> nums(TCodificationTemplate* t) {
    std::vector<int> out;
    for (auto* i : SetupItems(t)) out.push_back(i->Get_num());
    return out;
  }
  // Runs NewItem with a scripted editor: the new item is handed to the registered entry, whose
  // handler fills it in through Ok and returns whether it was accepted. A null table asks for a
  // typo-size item. The entry is registered only until this method returns, so a test can put its
  // own in place afterwards.
  TCodificationTemplateItem* addItem(TCodificationTemplate* t, TCodificationTable* table) {
    uikit::ScopedWindowEntry editor(codifier::kEditCodificationTemplateItem,
                                    [&](TCodificationTemplateItem* item, bool readOnly, bool isNew) {
                                      EXPECT_FALSE(readOnly);
                                      EXPECT_TRUE(isNew);
                                      return TemplateItemRules(item, false, true).Ok(table == nullptr, table);
                                    });
    return logic.NewItem(t);
  }

  uikit::ScriptedUiService boxes;
  codtest::CodifierCatalogue cc;
  CodificationSetupLogic logic;
};

TEST_F(SetupRules, ATemplateHoldsOneTypoSizeItemAndUsesATableOnce) {
  auto* item = addItem(cc.profileTemplate, cc.grades);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->Get_num(), 2);
  TemplateItemRules rules(item, false, false);
  EXPECT_FALSE(rules.TypoSizeEnabled());
  EXPECT_TRUE(rules.TableChosenAtStart());
  // Refused because sizeItem is already the typo-size item of this template.
  EXPECT_FALSE(rules.OkEnabled(true, nullptr));
  EXPECT_EQ(rules.Tables(), std::vector<TCodificationTable*>{cc.grades});  // "Профили" is used
  // An item is offered its own table and the unused ones. The size item has no table, and its
  // neighbours have taken both profiles and grades, so nothing is left.
  EXPECT_EQ(TemplateItemRules(cc.sizeItem, false, false).Tables(), std::vector<TCodificationTable*>{});
  EXPECT_TRUE(TemplateItemRules(cc.sizeItem, false, false).TypoSizeEnabled());
  EXPECT_EQ(TemplateItemRules(item, false, true).Caption(), QStringLiteral("Добавление элемента шаблона"));
  EXPECT_FALSE(TemplateItemRules(item, true, false).OkEnabled(false, cc.grades));

  // A cancelled editor leaves no item.
  uikit::ScopedWindowEntry cancel(codifier::kEditCodificationTemplateItem,
                                  [](TCodificationTemplateItem*, bool, bool) { return false; });
  EXPECT_EQ(logic.NewItem(cc.profileTemplate), nullptr);
  EXPECT_EQ(nums(cc.profileTemplate), (std::vector<int>{0, 1, 2}));
}

TEST_F(SetupRules, DeletingTheMiddleOfThreeItemsRenumbersAndMovesSwap) {
  auto* second = addItem(cc.gradeTemplate, cc.profiles);
  auto* third = addItem(cc.gradeTemplate, nullptr);
  ASSERT_TRUE(second && third);
  EXPECT_EQ(nums(cc.gradeTemplate), (std::vector<int>{0, 1, 2}));

  EXPECT_FALSE(logic.MoveUpEnabled(cc.gradeItem));
  EXPECT_FALSE(logic.MoveDownEnabled(third));
  ASSERT_TRUE(logic.MoveDownEnabled(cc.gradeItem));
  // Moving down swaps the item with the next one: grade, second, third becomes second, grade,
  // third. Moving up swaps it back.
  logic.MoveDown(cc.gradeItem);
  EXPECT_EQ(SetupItems(cc.gradeTemplate),
            (std::vector<TCodificationTemplateItem*>{second, cc.gradeItem, third}));
  logic.MoveUp(cc.gradeItem);
  EXPECT_EQ(SetupItems(cc.gradeTemplate).front(), cc.gradeItem);

  // DeleteItem leaves the deleting to this entry, and returning true reports that it was done.
  uikit::ScopedWindowEntry deletion(codifier::kDeleteCodificationTemplateItem, [](bo::BusinessObject* o) {
    codifier::DeleteTemplateItem(static_cast<TCodificationTemplateItem*>(o));
    return true;
  });
  // Adding and moving items have not set the flag; the deletion below does.
  EXPECT_FALSE(logic.Changed());
  ASSERT_TRUE(logic.DeleteItem(second));
  EXPECT_EQ(SetupItems(cc.gradeTemplate), (std::vector<TCodificationTemplateItem*>{cc.gradeItem, third}));
  EXPECT_EQ(nums(cc.gradeTemplate), (std::vector<int>{0, 1}));
  EXPECT_TRUE(logic.Changed());
}

// Marking an item as in use locks what it codes with: the item, its template, its table, the
// table's attribute and that attribute's value. The grade template, its table and its attribute
// are not touched by the marks and stay editable.
TEST_F(SetupRules, WhatTheCodifierCodesWithIsLocked) {
  // The codifier's code forms hold both items of the template.
  codifier::SetItemInUse(cc.profileItem, true);
  codifier::SetItemInUse(cc.sizeItem, true);
  EXPECT_FALSE(logic.TemplateEditable(cc.profileTemplate));
  EXPECT_FALSE(logic.ItemEditable(cc.profileItem));
  EXPECT_FALSE(logic.ItemEditable(cc.sizeItem));
  // By its position this first item of two could move down; the lock alone forbids it.
  EXPECT_FALSE(logic.MoveDownEnabled(cc.profileItem));
  EXPECT_FALSE(logic.TableEditable(cc.profiles));
  EXPECT_FALSE(logic.AttributeEditable(cc.plain));
  EXPECT_FALSE(logic.ValueEditable(cc.plain, cc.plain->GetHiddenItem()));
  EXPECT_TRUE(logic.TemplateEditable(cc.gradeTemplate));
  EXPECT_TRUE(logic.TableEditable(cc.grades));
  EXPECT_TRUE(logic.AttributeEditable(cc.supply));
  EXPECT_FALSE(logic.AttributeEditable(cc.sections));  // grouping
  EXPECT_EQ(logic.NewItem(cc.profileTemplate), nullptr);

  const struct {
    bo::BusinessObject* watched;
    QString caption;
  } cases[] = {{cc.profileTemplate, cc.profileTemplate->Get_Name()},
               {cc.profileItem, cc.profileItem->Get_FullName()},
               {cc.profiles, cc.profiles->Get_Name()},
               {cc.plain, cc.plain->Get_FullName()}};
  // Watch sets the object whose lock is shown. The caption is the plain name for a template or
  // table and the full name for an item or attribute.
  for (const auto& c : cases) {
    logic.Watch(c.watched);
    EXPECT_TRUE(logic.DisableEditVisible());
    EXPECT_EQ(logic.DisableEditCaption(), c.caption);
  }
  logic.Watch(cc.grades);
  EXPECT_FALSE(logic.DisableEditVisible());
  codifier::SetItemInUse(cc.profileItem, false);
  codifier::SetItemInUse(cc.sizeItem, false);
  EXPECT_TRUE(logic.TemplateEditable(cc.profileTemplate));
}

// A null object passed to an Ok rule means that a new one is created. It exists as soon as Ok
// returns, as the count before closing shows, so cancelling has to remove it again.
TEST_F(SetupRules, CancelLeavesNoNewTableNorTemplate) {
  const auto tables = codifier::SetupTables(cc.session()).size();
  const auto templates = codifier::SetupTemplates(cc.session()).size();
  auto* table =
      codifier::TableEditorRules::Ok(cc.session(), nullptr, QStringLiteral(" Новая "), 0, cc.supply);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->Get_Name(), QStringLiteral("Новая"));
  EXPECT_EQ(table->Get_CodeSize(), 1);  // an emptied size is the minimum
  ASSERT_NE(codifier::TemplateEditorRules::Ok(cc.session(), nullptr, QStringLiteral("Новый"), {}), nullptr);
  EXPECT_EQ(codifier::TemplateEditorRules::Ok(cc.session(), nullptr, QStringLiteral("  "), {}), nullptr);
  EXPECT_EQ(codifier::SetupTables(cc.session()).size(), tables + 1);
  // Each answer is set before the call that raises the box: No keeps the set-up open, Yes lets it
  // close.
  boxes.answer(uikit::AnswerNo);
  EXPECT_FALSE(logic.CloseQuery());
  boxes.answer(uikit::AnswerYes);
  ASSERT_TRUE(logic.CloseQuery());
  logic.Close();
  EXPECT_EQ(codifier::SetupTables(cc.session()).size(), tables);
  EXPECT_EQ(codifier::SetupTemplates(cc.session()).size(), templates);
}

TEST_F(SetupRules, NewAttributeValuesComeFromTheInputAndSetTheChangedFlag) {
  QString prompt;
  uikit::ScopedWindowEntry input(mainwindow::kInputString,
                                 [&](const QString& p, QString& value, bool empty, int) {
                                   prompt = p;
                                   EXPECT_TRUE(empty);
                                   value = QStringLiteral("Шлифованный");
                                   return true;
                                 });
  // NewValue asks for the text through the entry above, with the attribute's full name as the
  // prompt, and attaches the value to that attribute.
  auto* value = logic.NewValue(cc.supply);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(prompt, cc.supply->Get_FullName());
  EXPECT_EQ(value->Get_attribute(), cc.supply);
  EXPECT_TRUE(logic.Changed());
  auto* attribute = codifier::AttributeEditorRules::Ok(cc.session(), nullptr, QStringLiteral("Покрытие"),
                                                       cc.materialTopic, {});
  ASSERT_NE(attribute, nullptr);
  // A new attribute has its hidden item at once, but SetupValues leaves that item out, hence the
  // empty list.
  EXPECT_NE(attribute->GetHiddenItem(), nullptr);
  EXPECT_TRUE(codifier::SetupValues(attribute).empty());
}

// Raising the code size neither rewrites nor drops existing codes: 111 keeps its three characters
// in a table that now wants four, and this mismatch makes its row red.
TEST_F(SetupRules, ASizeChangedFrom3To4LeavesTheOldCodesShownRed) {
  auto* code = cc.tableCode(cc.grades, cc.material, cc.value(cc.supply, QStringLiteral("Горячекатаный")),
                            QStringLiteral("111"));
  ASSERT_EQ(codifier::TableEditorRules::Ok(cc.session(), cc.grades, cc.grades->Get_Name(), 4, cc.supply),
            cc.grades);
  EXPECT_EQ(cc.grades->Get_CodeSize(), 4);
  EXPECT_EQ(code->Get_Code(), QStringLiteral("111"));
  codifier::CodificationObjectAllLogic table(cc.grades);
  bool found = false;
  for (const auto& row : table.AllRows())
    if (row.code == code) {
      found = true;
      EXPECT_TRUE(table.Red(row));
    }
  // Without this the test would also pass if no row held the code.
  EXPECT_TRUE(found);
}

}  // namespace

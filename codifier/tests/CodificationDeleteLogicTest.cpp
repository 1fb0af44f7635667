// The codifier's deletion confirmations without widgets, on the fixture
// catalogue: the trees they show, the question, and what a deletion takes
// along, checked in the database after the save.
#include <gtest/gtest.h>

#include "codifier/CodificationDeleteLogic.h"
#include "codifier/testing/CodifierCatalogue.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/ui/UiService.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/CodifierEntries.h"

namespace {

using codifier::CodificationDeleteKind;
using codifier::CodificationDeleteLogic;
using Outcome = CodificationDeleteLogic::Outcome;

// Each test builds its objects, saves them so that there are rows to delete, confirms a deletion
// through the scripted answers and saves again. Only after that second save do the row counts tell
// anything about the deletion.
class CodificationDelete : public ::testing::Test {
 protected:
  TCodificationAttributeItem* hot() { return cc.value(cc.supply, QStringLiteral("Горячекатаный")); }
  TCodificationAttributeItem* cold() { return cc.value(cc.supply, QStringLiteral("Холоднотянутый")); }
  TShape* shape() { return cc.instance->Get_sortamentMaterial()->Get_sortament()->Get_shape(); }
  // Gives the texts of the direct children only, in the order the logic lists them; deeper levels
  // need a call of their own.
  QStringList texts(const CodificationDeleteLogic& logic, bo::BusinessObject* node) {
    QStringList out;
    for (auto* child : logic.Children(node)) out << logic.NodeText(child);
    return out;
  }
  void save() { cc.session().mapper->UpdateDatabase(); }
  // No row reads as 0, so an expected number above 0 also proves that the row exists.
  int count(const QString& sql) { return cc.saved(sql).toInt(); }
  qint64 id(bo::BusinessObject* o) { return o->id(); }

  uikit::ScriptedUiService boxes;  // before the catalogue: it answers the opening too
  codtest::CodifierCatalogue cc;
};

// The material sits in 001 and the instance in 01 itself, so the deletion has to clear links both
// at the chosen group and below it.
TEST_F(CodificationDelete, AGroupGoesWithItsSubtreeAndItsObjectsLinksButTheirCodesStay) {
  cc.assign(cc.material, cc.g001, {});
  cc.assign(cc.instance, cc.g01, {});
  save();
  const QString materialCode = cc.material->Get_Code();
  const QString instanceCode = cc.instance->Get_Code();
  // The numbers are put into the text while the groups still exist, because the queries below look
  // for their rows after the deletion.
  const QString subtree = QStringLiteral("(%1,%2,%3)").arg(id(cc.g01)).arg(id(cc.g001)).arg(id(cc.g002));

  CodificationDeleteLogic logic(CodificationDeleteKind::Group, cc.g01);
  EXPECT_EQ(logic.NodeText(cc.g01), cc.g01->Get_Name());
  // Member groups come before the group's own objects. The material is not listed here but one
  // level down, under 001.
  EXPECT_EQ(texts(logic, cc.g01),
            QStringList({cc.g001->Get_Name(), cc.g002->Get_Name(), cc.instance->Get_DisplayName()}));
  EXPECT_EQ(texts(logic, cc.g001), QStringList{cc.material->Get_DisplayName()});

  // Each Confirm() asks once. No keeps the group, and the same logic can be asked again, which
  // makes two boxes in all.
  boxes.answer(uikit::AnswerNo);
  EXPECT_EQ(logic.Confirm(), Outcome::Kept);
  EXPECT_FALSE(cc.g01->isDeleted());
  boxes.answer(uikit::AnswerYes);
  EXPECT_EQ(logic.Confirm(), Outcome::Deleted);
  ASSERT_EQ(boxes.boxes().size(), 2);
  EXPECT_EQ(boxes.boxes().at(1).text, logic.Window().question);
  EXPECT_EQ(boxes.boxes().at(1).flags, uikit::BoxYesNo | uikit::BoxIconWarning);
  save();
  EXPECT_EQ(count("SELECT COUNT(*) FROM CODIFICATIONGROUP WHERE BOLD_ID IN " + subtree), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM CODIFICATIONOBJECT WHERE CODIFICATIONGROUP IN " + subtree), 0);
  // The other root must survive, which shows that the deletion is limited to the subtree.
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CODIFICATIONGROUP WHERE BOLD_ID=%1").arg(id(cc.g02))),
            1);
  EXPECT_EQ(
      cc.saved(QStringLiteral("SELECT CODE FROM MATERIAL WHERE BOLD_ID=%1").arg(id(cc.material))).toString(),
      materialCode);
  EXPECT_EQ(cc.material->Get_Code(), materialCode);
  EXPECT_EQ(cc.instance->Get_Code(), instanceCode);
}

// The material has two codes in one table, for two values, but a single row linking it to that
// table. The row must stay while one code is left and go with the last.
TEST_F(CodificationDelete, TheLastCodeOfAnObjectTakesItsTableLinkAlongOneOfTwoDoesNot) {
  auto* hotCode = cc.tableCode(cc.grades, cc.material, hot(), QStringLiteral("111"));
  auto* coldCode = cc.tableCode(cc.grades, cc.material, cold(), QStringLiteral("222"));
  cc.assign(cc.material, cc.g02, {{cc.gradeItem, hotCode}});
  save();
  const QString links =
      QStringLiteral("SELECT COUNT(*) FROM CODIFICATIONOBJECTINTABLE WHERE NAMEABLEOBJECT=%1")
          .arg(id(cc.material));
  ASSERT_EQ(count(links), 1);

  CodificationDeleteLogic first(CodificationDeleteKind::Code, hotCode);
  EXPECT_EQ(texts(first, hotCode), QStringList{cc.material->Get_DisplayName()});
  boxes.answer(uikit::AnswerYes);
  EXPECT_EQ(first.Confirm(), Outcome::Deleted);
  save();
  // The code "222" still needs the link, so the count stays at 1.
  EXPECT_EQ(count(links), 1);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CODIFICATIONCODE WHERE BOLD_ID=%1").arg(id(coldCode))),
            1);

  CodificationDeleteLogic last(CodificationDeleteKind::Code, coldCode);
  boxes.answer(uikit::AnswerYes);
  EXPECT_EQ(last.Confirm(), Outcome::Deleted);
  save();
  EXPECT_EQ(count(links), 0);
  // The association in memory must be empty as well, not only the table in the database.
  EXPECT_TRUE(cc.material->Get_codificationTable().Count() == 0);
}

// The items are numbered 0, 1 and 2. Deleting the one at 0 moves the typo-size item from 1 to 0
// and the new last item from 2 to 1.
TEST_F(CodificationDelete, AnItemReportsItsDeletionAndItsTemplateIsNumberedAgain) {
  auto* tail = cc.system().create<TCodificationTemplateItem>();
  tail->Set_num(2);
  tail->Set_template(cc.profileTemplate);
  CodificationDeleteLogic logic(CodificationDeleteKind::TemplateItem, cc.profileItem);
  // Deleted() is false until a confirmed deletion, so a caller can tell whether the item is still
  // there.
  EXPECT_FALSE(logic.Deleted());
  boxes.answer(uikit::AnswerYes);
  EXPECT_EQ(logic.Confirm(), Outcome::Deleted);
  EXPECT_TRUE(logic.Deleted());
  save();
  EXPECT_EQ(cc.sizeItem->Get_num(), 0);
  EXPECT_EQ(tail->Get_num(), 1);
  // The number of this new item is asked for only after the save, which is what gives it one.
  EXPECT_EQ(count(QStringLiteral("SELECT NUM FROM CODIFICATIONTEMPLATEITEM WHERE BOLD_ID=%1").arg(id(tail))),
            1);
}

TEST_F(CodificationDelete, ATableTakesTheItemsOfEveryTemplateUsingIt) {
  // A second template uses the profile table after its own typo-size item.
  auto* other = cc.system().create<TCodificationTemplate>();
  other->Set_Name(QStringLiteral("Второй"));
  // Only the item at 1 uses the table, so the deletion leaves a gap in the middle: 0 and 2 have to
  // become 0 and 1.
  for (int n : {0, 1, 2}) {
    auto* item = cc.system().create<TCodificationTemplateItem>();
    item->Set_num(n);
    item->Set_template(other);
    if (n == 1) item->Set_codificationTable(cc.profiles);
  }
  save();
  CodificationDeleteLogic logic(CodificationDeleteKind::Table, cc.profiles);
  // Two templates use the table and no object is coded in it, hence two nodes.
  EXPECT_EQ(texts(logic, cc.profiles).size(), 2);
  boxes.answer(uikit::AnswerYes);
  EXPECT_EQ(logic.Confirm(), Outcome::Deleted);
  save();
  EXPECT_EQ(
      count(QStringLiteral("SELECT COUNT(*) FROM CODIFICATIONTABLE WHERE BOLD_ID=%1").arg(id(cc.profiles))),
      0);
  // Per template: its items left, numbered 0, 1, ... with no item lost or doubled.
  const struct {
    TCodificationTemplate* tmpl;
    int items;
  } cases[] = {{cc.profileTemplate, 1}, {other, 2}};
  // The three counts work together: n items, a highest number of n - 1 and n different numbers
  // leave no gap and no duplicate. For the second template that is 2, 1 and 2.
  for (const auto& c : cases) {
    const QString where = QStringLiteral(" FROM CODIFICATIONTEMPLATEITEM WHERE TEMPLATE=%1").arg(id(c.tmpl));
    EXPECT_EQ(count("SELECT COUNT(*)" + where), c.items);
    EXPECT_EQ(count("SELECT MAX(NUM)" + where), c.items - 1);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT NUM)" + where), c.items);
  }
}

// Two tables stand over the attribute, so the deletion has to take more than the first one. The
// template item of "Марки" must go as well, as it would if the table were deleted on its own.
TEST_F(CodificationDelete, AnAttributeTakesItsTablesByTheTableRuleAndThenItsValues) {
  auto* second = cc.system().create<TCodificationTable>();
  second->Set_Name(QStringLiteral("Марки 2"));
  second->Set_CodeSize(2);
  second->Set_attribute(cc.supply);
  cc.tableCode(cc.grades, cc.material, hot(), QStringLiteral("111"));
  save();
  // Both numbers are kept before the deletion, because the objects they belong to are deleted by
  // the time the queries run.
  const qint64 attributeId = id(cc.supply);
  const qint64 itemId = id(cc.gradeItem);

  CodificationDeleteLogic logic(CodificationDeleteKind::Attribute, cc.supply);
  EXPECT_EQ(logic.Window().exitCaption, QStringLiteral("О&тмена"));
  // The tables come first among the attribute's children, so the first two nodes are compared and
  // the values after them left out.
  EXPECT_EQ(texts(logic, cc.supply).mid(0, 2),
            QStringList({QStringLiteral("Марки"), QStringLiteral("Марки 2")}));
  // Under a value stand the objects coded for it, here the material with the code "111".
  EXPECT_EQ(texts(logic, hot()), QStringList{cc.material->Get_DisplayName()});
  boxes.answer(uikit::AnswerYes);
  EXPECT_EQ(logic.Confirm(), Outcome::Deleted);
  save();
  const struct {
    const char* sql;
    int rows;
  } cases[] = {
      {"SELECT COUNT(*) FROM CODIFICATIONTABLE WHERE ATTRIBUTE=%1", 0},
      {"SELECT COUNT(*) FROM CODIFICATIONATTRIBUTEITEM WHERE ATTRIBUTE=%1", 0},
      {"SELECT COUNT(*) FROM CODIFICATIONATTRIBUTE WHERE BOLD_ID=%1", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(count(QString::fromUtf8(c.sql).arg(attributeId)), c.rows) << c.sql;
  EXPECT_EQ(
      count(QStringLiteral("SELECT COUNT(*) FROM CODIFICATIONTEMPLATEITEM WHERE BOLD_ID=%1").arg(itemId)), 0);
}

// The hidden value is shown with its attribute's name instead of its stored text, and it comes
// last among the children.
TEST_F(CodificationDelete, TheHiddenValueNamesItsAttributeAndOnlyObjectsHaveInformation) {
  CodificationDeleteLogic logic(CodificationDeleteKind::Attribute, cc.plain);
  EXPECT_EQ(texts(logic, cc.plain).last(), QStringLiteral("(Без учета \"Без значений\")"));

  auto* code = cc.tableCode(cc.profiles, shape(), cc.plain->GetHiddenItem(), QStringLiteral("07"));
  // The code now has two objects: the shape, whose row it is in the table, and the instance, which
  // uses it in group 01.
  cc.assign(cc.instance, cc.g01, {{cc.profileItem, code}});
  int informed = 0;
  // Checks that the chosen node itself is handed over, and counts the calls.
  uikit::ScopedWindowEntry info(codifier::kShowCodificationObjectInfo, [&](bo::BusinessObject* o) {
    EXPECT_EQ(o, cc.instance);
    ++informed;
  });
  // Per window and node: whether "Подробнее о кодифицируемом объекте..." is on.
  const struct {
    // What counts is the node's place in the tree as well as its class. The shape is enabled under
    // its code, where it is the coded object, but not in the window of group 01, whose object is
    // the instance. No node at all also leaves the command off.
    CodificationDeleteKind kind;
    bo::BusinessObject* root;
    bo::BusinessObject* node;
    bool enabled;
  } cases[] = {
      {CodificationDeleteKind::Group, cc.g01, cc.g001, false},
      {CodificationDeleteKind::Group, cc.g01, cc.instance, true},
      {CodificationDeleteKind::Template, cc.profileTemplate, cc.profileItem, false},
      {CodificationDeleteKind::Table, cc.profiles, cc.profiles, false},
      {CodificationDeleteKind::Attribute, cc.plain, cc.plain->GetHiddenItem(), false},
      {CodificationDeleteKind::Code, code, shape(), true},
      {CodificationDeleteKind::Group, cc.g01, shape(), false},
      {CodificationDeleteKind::Code, code, nullptr, false},
  };
  // A new logic for each case, so no current node is carried over from the one before.
  for (const auto& c : cases) {
    CodificationDeleteLogic l(c.kind, c.root);
    l.SetCurrentNode(c.node);
    EXPECT_EQ(l.InformEnabled(), c.enabled) << l.Window().window.toStdString();
  }
  CodificationDeleteLogic group(CodificationDeleteKind::Group, cc.g01);
  group.SetCurrentNode(cc.instance);
  group.Inform();
  EXPECT_EQ(informed, 1);
  // Without the information window the user is told so.
  uikit::windowOpener().remove(codifier::kShowCodificationObjectInfo);
  // The node is still the instance, so the command is on and only the entry is missing; the user
  // gets a message instead.
  group.Inform();
  ASSERT_FALSE(boxes.boxes().isEmpty());
  EXPECT_EQ(boxes.boxes().last().text, QStringLiteral("Окно этой команды пока недоступно в программе."));
  // The code's tree: the objects coded with it and the object of its row.
  QStringList codeTree = texts(CodificationDeleteLogic(CodificationDeleteKind::Code, code), code);
  // Both lists are sorted because the test fixes which objects appear, not their order.
  codeTree.sort();
  QStringList expected{shape()->Get_DisplayName(), cc.instance->Get_DisplayName()};
  expected.sort();
  EXPECT_EQ(codeTree, expected);
}

}  // namespace

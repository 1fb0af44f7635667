// The rules of the table codes window without widgets, on the fixture
// catalogue: the key list with its sections and headers, the filter, the
// duplicate check, the editor's result and the wrong length in red.
#include <gtest/gtest.h>

#include "codifier/CodificationObjectAllLogic.h"
#include "codifier/testing/CodifierCatalogue.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/ui/UiService.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/CodifierEntries.h"

namespace {

using codifier::CodificationObjectAllLogic;
using Column = CodificationObjectAllLogic::Column;

class TableCodes : public ::testing::Test {
 protected:
  // The materials are sorted by name, so a smaller index also means an earlier place in the
  // window's list. The tests below rely on that for the expected rows.
  TableCodes() {
    const auto e = bo::ocl::evaluate(cc.system(), nullptr, u"Material.allInstances->orderby(name)");
    for (auto* o : e.objects) materials.push_back(static_cast<TMaterial*>(o));
    // A third section of the material topic.
    auto* c = cc.system().create<TCodificationAttributeItem>();
    c->Set_ItemValue(QStringLiteral("Раздел В"));
    c->Set_Status(0);
    c->Set_attribute(cc.sections);
  }
  TCodificationAttributeItem* value(const char* v) { return cc.value(cc.supply, QString::fromUtf8(v)); }
  TCodificationAttributeItem* section(const char* s) { return cc.value(cc.sections, QString::fromUtf8(s)); }
  // The index is checked by at(), which throws when the catalogue has too few materials. Leaving
  // out the last argument makes a code without a section.
  TCodificationCode* code(int material, const char* v, const char* code, const char* s = nullptr) {
    return cc.tableCode(cc.grades, materials.at(material), value(v), QString::fromUtf8(code),
                        s ? section(s) : nullptr);
  }
  QStringList column(const CodificationObjectAllLogic& logic, Column c) {
    QStringList out;
    for (const auto& row : logic.Rows()) out << logic.Text(row, c);
    return out;
  }

  uikit::ScriptedUiService boxes;
  codtest::CodifierCatalogue cc;
  std::vector<TMaterial*> materials;
};

TEST_F(TableCodes, CodesWithoutSectionComeFirstThenEachBoldHeaderWithItsIndentedCodes) {
  ASSERT_GE(materials.size(), 3u);
  // The codes are entered in mixed order on purpose of the check: the rows expected below follow
  // from sections and object names, not from the order of creation.
  code(1, "Калиброванный", "201", "Раздел Б");
  code(0, "Горячекатаный", "101");
  code(2, "Горячекатаный", "301", "Раздел В");
  code(0, "Холоднотянутый", "102", "Раздел А");
  code(1, "Горячекатаный", "202");
  code(0, "Калиброванный", "103", "Раздел Б");
  CodificationObjectAllLogic logic(cc.grades);
  EXPECT_EQ(logic.Caption(), QStringLiteral("Коды марок материалов"));
  const QString m0 = materials[0]->Get_DisplayName(), m1 = materials[1]->Get_DisplayName(),
                m2 = materials[2]->Get_DisplayName(), in = QStringLiteral("    ");
  // Nine rows: two codes without a section, then headers with one, two and one codes under them.
  // Codes below a header are indented by four spaces, and the header text stands in the object
  // column.
  EXPECT_EQ(column(logic, Column::Object),
            QStringList({m0, m1, QStringLiteral("Раздел А"), in + m0, QStringLiteral("Раздел Б"), in + m0,
                         in + m1, QStringLiteral("Раздел В"), in + m2}));
  // A header has an empty text in the code column, so empty entries here mark headers and not
  // codes left blank.
  EXPECT_EQ(column(logic, Column::Code), QStringList({"101", "202", "", "102", "", "103", "201", "", "301"}));
  EXPECT_EQ(column(logic, Column::Value).at(0), QStringLiteral("Горячекатаный"));
  QList<bool> bold;
  for (const auto& row : logic.Rows()) bold << logic.Bold(row);
  EXPECT_EQ(bold, QList<bool>({false, false, true, false, true, false, false, true, false}));

  // The filter: the codes of the chosen section only, headers never.
  const struct {
    TCodificationAttributeItem* section;
    // The front entry of Sections() stands for codes without a section. Null is something else: no
    // section is chosen, and no row passes the filter.
    QStringList codes;
  } cases[] = {
      {logic.Sections().front(), {"101", "202"}}, {section("Раздел Б"), {"103", "201"}}, {nullptr, {}}};
  QStringList captions;
  for (auto* s : logic.Sections()) captions << logic.SectionCaption(s);
  EXPECT_EQ(captions, QStringList({"(Без раздела)", "Раздел А", "Раздел Б", "Раздел В"}));
  logic.SetFilter(true);
  for (const auto& c : cases) {
    logic.SetFilterSection(c.section);
    EXPECT_EQ(column(logic, Column::Code), c.codes);
  }
  // With the filter off the section set last, null, no longer matters and all nine rows return.
  logic.SetFilter(false);
  EXPECT_EQ(logic.Rows().size(), 9u);
}

TEST_F(TableCodes, TheColumnsFollowTheAttributesVisibleValues) {
  // The supply attribute of the grades has visible values and gets a column for them. The
  // profiles' attribute has none, so the value column is left out.
  EXPECT_EQ(CodificationObjectAllLogic(cc.grades).Columns(),
            std::vector<Column>({Column::Object, Column::Value, Column::Code}));
  EXPECT_EQ(CodificationObjectAllLogic(cc.profiles).Columns(),
            std::vector<Column>({Column::Object, Column::Code}));
  EXPECT_EQ(CodificationObjectAllLogic(cc.profiles).ColumnTitle(Column::Code), QStringLiteral("Код профиля"));
}

TEST_F(TableCodes, TheDuplicateCheckCountsEveryCodeOfTheTable) {
  auto* own = code(0, "Горячекатаный", "101");
  auto* other = code(1, "Горячекатаный", "202");
  CodificationObjectAllLogic logic(cc.grades);
  // The current code is left out of the comparison, so typing its own "101" is no duplicate.
  logic.SetCurrent(own);
  // A code made after the window opened, and one of another object in select mode.
  code(2, "Горячекатаный", "303");
  // Select mode lists only the codes of the given object, one row here, but the check still covers
  // the whole table: "202" belongs to another material and counts. "303" shows that codes made
  // after opening count too.
  CodificationObjectAllLogic select(cc.grades, materials[0], own, false, true);
  const struct {
    CodificationObjectAllLogic* logic;
    const char* text;
    int result;
  } cases[] = {
      {&logic, "202", 1}, {&logic, "101", 0},  {&logic, "999", 0},
      {&logic, "303", 1}, {&select, "202", 1}, {&select, "101", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.logic->Check(QString::fromUtf8(c.text)), c.result) << c.text;
  EXPECT_EQ(select.Rows().size(), 1u);
  // Esc on a code that duplicates another says so.
  own->Set_Code(QStringLiteral("202"));
  // The second argument is true for Esc and false for another closing key.
  logic.Result(QStringLiteral("202"), true);
  ASSERT_EQ(boxes.boxes().size(), 1);
  EXPECT_EQ(boxes.boxes().front().text, QStringLiteral("Дубликаты кода недопустимы !"));
  // Another key writes the text.
  logic.Result(QStringLiteral("111"), false);
  EXPECT_EQ(own->Get_Code(), QStringLiteral("111"));
  EXPECT_TRUE(other->Get_Code() == QStringLiteral("202"));
}

TEST_F(TableCodes, EscOnANewCodeDeletesItAndItsEmptiedLinkOnly) {
  // Per case: whether the object had another code on the link before.
  for (bool another : {false, true}) {
    TMaterial* m = materials.at(another ? 1 : 0);
    // Made before the new code, so that both hang on the same link between this material and the
    // table.
    if (another) cc.tableCode(cc.grades, m, value("Калиброванный"), QStringLiteral("555"));
    auto* fresh = cc.tableCode(cc.grades, m, value("Горячекатаный"), QString());
    // The link is fetched while the code is alive, since after the deletion it is to be checked on
    // its own.
    auto* link = fresh->Get_inTable();
    // The fourth argument marks the code as new, which makes Esc remove it instead of leaving it
    // in the table.
    CodificationObjectAllLogic logic(cc.grades, m, fresh, true, true);
    EXPECT_TRUE(logic.NewCodePending());
    logic.Result(QString(), true);
    EXPECT_FALSE(logic.NewCodePending());
    EXPECT_TRUE(fresh->isDeleted());
    // The link goes only when its last code goes: it is deleted in the first pass and kept in the
    // second, where "555" still uses it.
    EXPECT_EQ(link->isDeleted(), !another) << another;
    EXPECT_EQ(logic.Current(), nullptr);
    EXPECT_EQ(logic.Rows().size(), another ? 1u : 0u);
  }
}

TEST_F(TableCodes, ACodeOfTheWrongLengthIsRedAndDeletingGoesThroughTheConfirmation) {
  auto* shortCode = code(0, "Горячекатаный", "12");
  code(1, "Горячекатаный", "123");
  CodificationObjectAllLogic logic(cc.grades);
  QList<bool> red;
  for (const auto& row : logic.Rows()) red << logic.Red(row);
  // "12" has two characters where the table wants three, so its row is red; "123" fits. The order
  // follows the materials' names.
  EXPECT_EQ(red, QList<bool>({true, false}));
  EXPECT_FALSE(logic.DeleteEnabled());
  logic.SetCurrent(shortCode);
  EXPECT_TRUE(logic.DeleteEnabled());
  // A code is current but the window was not opened in select mode, so there is nothing to select
  // for.
  EXPECT_FALSE(logic.SelectEnabled());
  int asked = 0;
  // The stub deletes the code itself, as the logic leaves the deletion to this window and
  // afterwards only drops its current code and the row.
  uikit::ScopedWindowEntry confirm(codifier::kDeleteCodificationCode, [&](bo::BusinessObject* c) {
    ++asked;
    c->Delete();
  });
  logic.DeleteCurrent();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(logic.Current(), nullptr);
  EXPECT_EQ(logic.Rows().size(), 1u);
}

}  // namespace

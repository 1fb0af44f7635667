// The rules of the typo-size codes window without widgets, on the fixture
// catalogue: the code size stored as the sortament's hidden "CodeSize",
// codes of the wrong length red and refused, the duplicate check, codes
// made in place, the value lists and their filters.
#include <gtest/gtest.h>

#include "codifier/CodeEditorLogic.h"
#include "codifier/CodificationTSVallLogic.h"
#include "codifier/testing/CodifierCatalogue.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/ui/UiService.h"

namespace {

using codifier::CodificationTSVallLogic;

class TypoSizeCodes : public ::testing::Test {
 protected:
  TypoSizeCodes() : logic(cc.session()) {
    sortament = cc.instance->Get_sortamentMaterial()->Get_sortament();
    logic.SetSortament(sortament);
    for (auto* v : sortament->Get_typoSizeValue()) values.push_back(static_cast<TTypoSizeValue*>(v));
  }

  uikit::ScriptedUiService boxes;
  codtest::CodifierCatalogue cc;
  CodificationTSVallLogic logic;
  TSortament* sortament = nullptr;
  std::vector<TTypoSizeValue*> values;
};

TEST_F(TypoSizeCodes, TheSizeIsStoredAsTheHiddenCodeSizeAndAWrongLengthIsRedAndRefused) {
  ASSERT_GE(values.size(), 2u);
  const struct {
    int typed;
    int stored;
  } sizes[] = {{3, 3}, {0, 1}, {80, 50}, {2, 2}};
  for (const auto& s : sizes) {
    logic.SetCodeSize(s.typed);
    EXPECT_EQ(logic.CodeSize(), s.stored);
    EXPECT_EQ(sortament->GetHiddenParam(QStringLiteral("CodeSize"), {}), QString::number(s.stored));
  }
  cc.session().mapper->UpdateDatabase();
  // Saved in the sortament's hidden note.
  const QString lines =
      cc.saved(QStringLiteral("SELECT CAST(LINES AS TEXT) FROM ARTICLE WHERE ARTICLEABLEOBJECT=%1")
                   .arg(sortament->id()))
          .toString();
  EXPECT_TRUE(lines.contains(QStringLiteral("CodeSize=2"))) << lines.toStdString();

  logic.Result(values[0], QStringLiteral("123"), false);
  EXPECT_TRUE(logic.Red(values[0]));
  EXPECT_FALSE(logic.Red(values[1]));  // no code
  // The editor with the required length refuses a code of length 3.
  int results = 0;
  codifier::CodeEditorLogic editor(
      logic.CodeSize(), QString(), [&](const QString&, int) { ++results; },
      [&](const QString& t) { return logic.Check(values[1], t); });
  EXPECT_FALSE(editor.Key(Qt::Key_Return, false, QStringLiteral("123")));
  EXPECT_TRUE(editor.Key(Qt::Key_Return, false, QStringLiteral("12")));
}

TEST_F(TypoSizeCodes, ACodeIsMadeInPlaceAndAnotherValuesCodeIsRefused) {
  ASSERT_GE(values.size(), 2u);
  EXPECT_FALSE(logic.DeleteEnabled(values[0]));
  logic.Result(values[0], QStringLiteral("07"), true);  // Esc: nothing made
  EXPECT_EQ(values[0]->Get_codificationTSV(), nullptr);
  logic.Result(values[0], QStringLiteral("07"), false);
  ASSERT_NE(values[0]->Get_codificationTSV(), nullptr);
  EXPECT_EQ(CodificationTSVallLogic::CodeText(values[0]), QStringLiteral("07"));
  EXPECT_TRUE(logic.DeleteEnabled(values[0]));
  const struct {
    TTypoSizeValue* current;
    const char* text;
    int result;
  } cases[] = {{values[1], "07", 1}, {values[0], "07", 0}, {values[1], "08", 0}};
  for (const auto& c : cases)
    EXPECT_EQ(logic.Check(c.current, QString::fromUtf8(c.text)), c.result) << c.text;

  // Only the values with a code; the locator narrows by the value's text.
  logic.SetOnlyAssigned(true);
  EXPECT_EQ(logic.Values(), std::vector<TTypoSizeValue*>{values[0]});
  logic.SetOnlyAssigned(false);
  EXPECT_EQ(logic.Values().size(), values.size());
  logic.SetLocator(values[1]->Get_ItemValue());
  const auto found = logic.Values();
  EXPECT_NE(std::find(found.begin(), found.end(), values[1]), found.end());
  logic.SetValueApplicability(true);
  logic.SetLocator({});
  const auto used = logic.Values();
  EXPECT_NE(std::find(used.begin(), used.end(), cc.instance->Get_typoSizeValue()), used.end());
}

TEST_F(TypoSizeCodes, TheSortamentsWithInstancesAreAPartOfAll) {
  const auto all = logic.Sortaments();
  logic.SetSortamentApplicability(true);
  const auto used = logic.Sortaments();
  EXPECT_FALSE(used.empty());
  EXPECT_LE(used.size(), all.size());
  EXPECT_NE(std::find(used.begin(), used.end(), sortament), used.end());
}

}  // namespace

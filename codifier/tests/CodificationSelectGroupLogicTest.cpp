// The rules of the group picker without widgets, on the fixture catalogue:
// the groups in use by code or name, the way down to the preselected group,
// "Вы&брать" and "Подробнее о группе...".
#include <gtest/gtest.h>

#include "catalogue/Session.h"
#include "codifier/CodificationCommon.h"
#include "codifier/CodificationSelectGroupLogic.h"
#include "codifier/testing/CodifierCatalogue.h"
#include "platform/ui/UiService.h"
#include "platform/ui/WindowOpener.h"

namespace {

using codifier::CodificationSelectGroupLogic;

// The group editor's key, as the codifier's windows register it.
constexpr uikit::WindowEntry<TCodificationGroup*(const catalogue::Session&, int, TCodificationGroup*,
                                                 TCodificationGroup*)>
    kEditCodificationGroup{"EditCodificationGroup"};

QStringList texts(const CodificationSelectGroupLogic& logic, const std::vector<TCodificationGroup*>& groups) {
  QStringList out;
  for (auto* g : groups) out << logic.NodeText(g);
  return out;
}

TEST(CodificationGroupPicker, ShowsTheGroupsInUseByCodeOrByName) {
  codtest::CodifierCatalogue cc;
  cc.g02->Set_Name(QStringLiteral("А-группа"));
  cc.g02->Set_Status(1);  // not in use: left out with the hidden group
  codifier::GetHiddenCodificationGroup(cc.system());
  CodificationSelectGroupLogic logic(cc.session(), nullptr);
  EXPECT_EQ(texts(logic, logic.Roots()), QStringList({"01 - Группа 01"}));
  cc.g02->Set_Status(0);
  EXPECT_EQ(texts(logic, logic.Roots()), QStringList({"01 - Группа 01", "02 - А-группа"}));
  EXPECT_EQ(texts(logic, logic.Children(cc.g01)), QStringList({"001 - Группа 001", "002 - Группа 002"}));
  logic.SetSortByCode(false);
  EXPECT_EQ(texts(logic, logic.Roots()), QStringList({"А-группа - 02", "Группа 01 - 01"}));
  EXPECT_TRUE(logic.PreselectPath().empty());
}

TEST(CodificationGroupPicker, ThePreselectedGroupIsReachedFromItsRoot) {
  codtest::CodifierCatalogue cc;
  EXPECT_EQ(CodificationSelectGroupLogic(cc.session(), cc.g002).PreselectPath(),
            (std::vector<TCodificationGroup*>{cc.g01, cc.g002}));
  EXPECT_EQ(CodificationSelectGroupLogic(cc.session(), cc.g02).PreselectPath(),
            (std::vector<TCodificationGroup*>{cc.g02}));
  // Under a root not in use there is no node to open.
  cc.g01->Set_Status(1);
  EXPECT_TRUE(CodificationSelectGroupLogic(cc.session(), cc.g002).PreselectPath().empty());
}

TEST(CodificationGroupPicker, SelectNeedsACurrentGroupAndInformOpensTheGroupEditorReadOnly) {
  uikit::ScriptedUiService boxes;
  codtest::CodifierCatalogue cc;
  CodificationSelectGroupLogic logic(cc.session(), nullptr);
  EXPECT_FALSE(logic.SelectEnabled());
  EXPECT_FALSE(logic.Select());
  EXPECT_FALSE(logic.Selected());
  EXPECT_EQ(logic.Chosen(), nullptr);

  // Without the group editor the user is told so.
  logic.SetCurrent(cc.g001);
  logic.Inform();
  ASSERT_EQ(boxes.boxes().size(), 1);
  QString opened;
  uikit::ScopedWindowEntry editor(
      kEditCodificationGroup,
      [&](const catalogue::Session& s, int mode, TCodificationGroup* g, TCodificationGroup* parent) {
        EXPECT_EQ(s.system, cc.session().system);
        opened = QStringLiteral("%1 %2 %3").arg(mode).arg(g->Get_Code(), parent->Get_Code());
        return g;
      });
  EXPECT_TRUE(logic.InformEnabled());
  logic.Inform();
  EXPECT_EQ(opened, QStringLiteral("2 001 01"));

  EXPECT_TRUE(logic.SelectEnabled());
  EXPECT_TRUE(logic.Select());
  EXPECT_TRUE(logic.Selected());
  EXPECT_EQ(logic.Chosen(), cc.g001);
}

}  // namespace

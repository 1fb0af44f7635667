// The objects panel and the material supplement panel over a copy of the
// sample catalogue: what each object lists, objects hidden by categories,
// which editor a row opens in which mode, substitutes and their conditions
// (through the panel and its logic).
#include <QAction>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

#include "admin/AdminCommon.h"
#include "catalogue/Categories.h"
#include "catalogue/UndoManager.h"
#include "core/Messages.h"
#include "main_window/panels/MaterialAppLogic.h"
#include "main_window/panels/MaterialAppPanel.h"
#include "main_window/panels/ObjectsLogic.h"
#include "main_window/panels/ObjectsPanel.h"
#include "main_window/tests/PanelsFixture.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/EditorsEntries.h"

namespace {

using namespace mainwindow;
using paneltest::settle;

// Drives the two panels as a user would and checks what they show. Each test gives a panel an
// object, lets the queued events run with settle, then reads the grid through its model or looks
// at the editor calls it recorded. The settle step matters, because the grids are read only after
// pending events have been handled. The tests change the catalogue itself, through hide or the
// setters, and expect an open panel to follow. The last tests turn to the logic behind the panels:
// which conditions text is given, and what is left open when an editor fails to start.
class Panels : public paneltest::CatalogueFixture {
 protected:
  // A category the user does not have, holding `object` only.
  void hide(TCategoryObject* object) {
    auto* c = system().create<TAdmCategory>();
    // The sample has categories of its own, so a free code is looked up instead of a fixed one
    // that might clash.
    c->Set_Code(admin::FindFreeCategoryCode(system()));
    c->Set_Name(QStringLiteral("Закрытая"));
    catalogue::ApplyCategory(object, c, QLatin1Char('A'));
    // Switched off only after it has been applied to the object; the refresh comes last so that it
    // works from the final state of both.
    c->Set_Enabled(false);
    catalogue::RefreshUserCategories();
  }
  QStringList column(QTableView* grid, int c) {
    QStringList out;
    // Reads through the model and not the view, so rows scrolled out of sight are included too.
    for (int r = 0; r < grid->model()->rowCount(); ++r) out << grid->model()->index(r, c).data().toString();
    return out;
  }
  void doubleClickRow(QTableView* grid, int row) {
    // visualRect answers in viewport coordinates, so both clicks go to the viewport. The row must
    // be laid out by then, which is why the callers resize and show the panel first.
    const QRect rect = grid->visualRect(grid->model()->index(row, 0));
    // A real double click starts with an ordinary click, which also makes the row current before
    // the double click arrives.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
  }
};

TEST_F(Panels, ObjectsOfAnInstanceWithKindCaptions) {
  TfrmObjects p(sampleCatalogue.session());
  p.resize(400, 300);
  p.show();
  TSortamentMaterial* l = link(QStringLiteral("Сталь 45"), QStringLiteral("ГОСТ 2590-2006"));
  TSortamentEx* e = instance(l, QStringLiteral("20"));
  // Set before the panel gets the instance, so that row 0 has a value that can be recognised.
  e->Set_Code(QStringLiteral("К-20"));
  p.SetObject(e);
  settle();
  // The order of the captions is part of the check: the lines below pick rows by number, 0 for the
  // code, 2 for the sortament and 6 for the typo-size.
  EXPECT_EQ(column(p.dbgObjects, 0),
            (QStringList{"Код", "Материал", "Сортамент", "Обработка", "Форма", "ТУ", "Типоразмер"}));
  EXPECT_EQ(column(p.dbgObjects, 1)[0], QStringLiteral("К-20"));
  // The sortament's name, then its standard's.
  EXPECT_EQ(column(p.dbgObjects, 1)[2], QStringLiteral("Круг горячекатаный ГОСТ 2590-2006"));
  EXPECT_EQ(column(p.dbgObjects, 1)[6], QStringLiteral("20"));
  // A sortament without processing: the sortament and its shape.
  TSortament* s = l->Get_sortament();
  // Without processing its row goes altogether instead of staying with an empty value, which
  // leaves two rows.
  s->Set_processing(nullptr);
  p.SetObject(s);
  settle();
  EXPECT_EQ(column(p.dbgObjects, 0), (QStringList{"Сортамент", "Форма"}));
  // Null is a valid object for the panel and empties the grid.
  p.SetObject(nullptr);
  settle();
  EXPECT_EQ(p.dbgObjects->model()->rowCount(), 0);
}

TEST_F(Panels, AHiddenCategoryLeavesTheObjectsPanelWhenTheCategoriesChange) {
  TfrmObjects p(sampleCatalogue.session());
  p.show();
  TSortamentMaterial* l = link(QStringLiteral("Сталь 45"), QStringLiteral("ГОСТ 2590-2006"));
  p.SetObject(instance(l, QStringLiteral("20")));
  settle();
  // Plain auto takes a copy, so this list stays as it was when the panel reads its objects again.
  const auto before = p.Objects();
  ASSERT_NE(std::find(before.begin(), before.end(), l->Get_material()), before.end());
  // SetObject is not called again after this: the panel has to notice the change of categories by
  // itself.
  hide(l->Get_material());
  settle();
  const auto after = p.Objects();
  // Exactly one object may go; hiding the material must not take the instance or its other related
  // objects along.
  EXPECT_EQ(after.size(), before.size() - 1);
  EXPECT_EQ(std::find(after.begin(), after.end(), l->Get_material()), after.end());
  EXPECT_EQ(p.dbgObjects->model()->rowCount(), int(after.size()));
}

TEST_F(Panels, DoubleClickOpensTheEditorByKindAndMode) {
  std::vector<int> materialModes;
  // Stands in for the material editor until the end of the test and notes the mode of each call.
  uikit::ScopedWindowEntry editMaterial(editors::kEditMaterial, [&](int mode, TMaterial* m, quintptr) {
    // For a pointer that already has this type the cast amounts to a check for null.
    EXPECT_TRUE(dynamic_cast<TMaterial*>(m));
    materialModes.push_back(mode);
    if (mode == core::EditChange) catalogue::RollbackTransaction();
    return true;
  });
  TfrmObjects p(sampleCatalogue.session());
  p.resize(400, 300);
  p.show();
  // The clicks below need real row positions, so the window must be on screen first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
  p.SetObject(
      instance(link(QStringLiteral("Сталь 45"), QStringLiteral("ГОСТ 2590-2006")), QStringLiteral("20")));
  settle();
  doubleClickRow(p.dbgObjects, 1);
  EXPECT_TRUE(p.ActionViewObject->isVisible());
  EXPECT_FALSE(p.ActionUpdateObject->isVisible());
  // Changes the mode with the object left in place; the same row must now lead to the other
  // action.
  p.SetEditable(true);
  doubleClickRow(p.dbgObjects, 1);
  EXPECT_TRUE(p.ActionUpdateObject->isEnabled());
  // One entry for each double click: information first, then change after SetEditable.
  EXPECT_EQ(materialModes, (std::vector<int>{core::EditInfo, core::EditChange}));
  // A typo-size has no editor here, in either mode.
  doubleClickRow(p.dbgObjects, 6);
  EXPECT_FALSE(p.ActionViewObject->isVisible());
  EXPECT_FALSE(p.ActionUpdateObject->isVisible());
  // Still the two calls from the material row, so the typo-size did not fall through to the
  // material editor.
  EXPECT_EQ(materialModes.size(), 2u);
}

TEST_F(Panels, SubstitutesHiddenFromTheUserAreNotListed) {
  TMaterial* steel = material(QStringLiteral("Сталь 45"));
  TMaterial* s20 = material(QStringLiteral("Сталь 20"));
  TMaterial* s40 = material(QStringLiteral("40Х"));
  steel->Get_substitutes().Add(s20);
  steel->Get_substitutes().Add(s40);
  // The links between the steel and its substitutes are objects too, in the order of adding; the
  // conditions are kept on them and not on the substitute.
  auto subs = steel->Get_substitutesSubstitution();
  ASSERT_EQ(subs.Count(), 2);
  subs.GetItem(0)->Set_Description(QByteArray("Без термообработки"));
  subs.GetItem(1)->Set_Description(QByteArray("Только для валов"));
  // Read first: a stored description is fetched on first use.
  steel->Get_Description();
  steel->Set_Description(QStringLiteral("Валы, шестерни").toUtf8());
  TfrmMaterialApp p(sampleCatalogue.session());
  p.resize(500, 400);
  p.show();
  // The description view does not exist until the panel gets its first material. Later it is kept
  // and only emptied, as the end of the test shows.
  EXPECT_FALSE(p.frmDescPurpose);
  p.SetMaterial(steel);
  settle();
  ASSERT_TRUE(p.frmDescPurpose);
  EXPECT_EQ(p.frmDescPurpose->toPlainText(), QStringLiteral("Валы, шестерни"));
  EXPECT_EQ(column(p.dbgSubs, 0), (QStringList{"Сталь 20", "40Х"}));
  // Row 1 is 40Х, the substitute hidden next, so its conditions are on show when it disappears.
  p.dbgSubs->setCurrentIndex(p.dbgSubs->model()->index(1, 0));
  EXPECT_EQ(p.frmDescConditions->toPlainText(), QStringLiteral("Только для валов"));
  hide(s40);
  settle();
  EXPECT_EQ(column(p.dbgSubs, 0), QStringList{"Сталь 20"});
  // Losing the row is not enough, its conditions must go as well. What takes their place is left
  // open here.
  EXPECT_NE(p.frmDescConditions->toPlainText(), QStringLiteral("Только для валов"));
  p.SetMaterial(nullptr);
  settle();
  EXPECT_TRUE(p.frmDescPurpose->toPlainText().isEmpty());
}

// The material panel's logic alone: conditions only of a listed
// substitution, "Подробнее..." on the substitute in information mode.
TEST_F(Panels, MaterialLogicShowsListedConditionsAndInformsOnTheSubstitute) {
  TMaterial* steel = material(QStringLiteral("Сталь 45"));
  TMaterial* s20 = material(QStringLiteral("Сталь 20"));
  steel->Get_substitutes().Add(s20);
  auto* substitution = steel->Get_substitutesSubstitution().GetItem(0);
  substitution->Set_Description(QByteArray("Без термообработки"));
  EXPECT_EQ(MaterialAppLogic::ConditionsText(substitution, {substitution}),
            QStringLiteral("Без термообработки"));
  // The same substitution with an empty list gives no text, so a substitute that is no longer
  // listed cannot leave its conditions behind.
  EXPECT_EQ(MaterialAppLogic::ConditionsText(substitution, {}), QString());
  EXPECT_EQ(MaterialAppLogic::DescriptionOf(nullptr), QString());
  // Both are needed: the flag in the first argument and a substitution to inform about.
  EXPECT_TRUE(MaterialAppLogic::InformEnabled(true, substitution));
  EXPECT_FALSE(MaterialAppLogic::InformEnabled(false, substitution));
  EXPECT_FALSE(MaterialAppLogic::InformEnabled(true, nullptr));
  std::vector<std::pair<int, TMaterial*>> opened;
  uikit::ScopedWindowEntry editor(editors::kEditMaterial, [&](int mode, TMaterial* m, quintptr) {
    opened.emplace_back(mode, m);
    return true;
  });
  MaterialAppLogic::Inform(substitution);
  // Does nothing for null, hence the single entry expected below.
  MaterialAppLogic::Inform(nullptr);
  ASSERT_EQ(opened.size(), 1u);
  // The material opened is the substitute at the far end of the link, not the steel that owns it.
  EXPECT_EQ(opened[0], std::make_pair(2, s20));
}

}  // namespace

// The document editor is not in this program: opening it fails, and the
// level opened for it must not stay open (saving would stop).
TEST_F(Panels, AnEditorThatCannotOpenLeavesNoLevelOpen) {
  bo::BusinessObject* standard =
      find(QStringLiteral("GOST_Mat.allInstances->select(name=varName)"), QStringLiteral("ГОСТ 1050-2013"));
  ASSERT_TRUE(standard);
  // The test means something only while no document editor is registered, so this is checked
  // first.
  ASSERT_FALSE(uikit::windowOpener().has(editors::kEditDocument));
  // Level -1 stands for no open level; starting from it makes the same value after the failure
  // conclusive.
  ASSERT_EQ(catalogue::GetUndoManager()->Level(), -1);
  // The error must reach the caller, yet the level has to be closed on the way out.
  EXPECT_THROW(OpenObjectEditor(standard, core::EditChange), veltrano::Error);
  EXPECT_EQ(catalogue::GetUndoManager()->Level(), -1);
}

// The code forms docked in a panel on the offscreen platform over the
// fixture catalogue, driven by clicks and keys: the detail and filter
// boxes, "Таблица кодификации...", the typo-size code followed as it
// changes, the list of live forms with the in-use marks, and a size without
// numbers shown as a mark.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "catalogue/testing/NumberMarks.h"
#include "codifier/CodificationCommon.h"
#include "codifier/testing/CodifierCatalogue.h"
#include "codifier_windows/CodificationImages.h"
#include "codifier_windows/CodificationObjectForm.h"
#include "codifier_windows/CodificationTSVForm.h"
#include "codifier_windows/tests/NamedChild.h"
#include "core/BORegistry.h"
#include "core/ConfigKeys.h"
#include "platform/objsys/views/BoldListModel.h"
#include "platform/ui/UiService.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/CodifierEntries.h"
#include "window_entries/EditorsEntries.h"

namespace {

using codifier::TfrmCodificationObject;
using codifier::TfrmCodificationTSV;
using codtest::child;

// Forms are created with new and the panel as parent, so the panel owns them and the tests delete
// them only where freeing is the subject.
class CodeForms : public ::testing::Test {
 protected:
  CodeForms() : panel(std::make_unique<QWidget>()) { panel->resize(700, 260); }
  // Frees the forms while the catalogue is still alive, because they hold its items and objects.
  // Keep this order if members are added or moved.
  ~CodeForms() override { panel.reset(); }

  QStringList entries(QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
  }
  // The user picks an entry: focus on the box, Down until it is current.
  void pick(QComboBox* box, const QString& text) {
    // Without a current entry the first Down lands on entry 0, so picking the third of three takes
    // three presses, and an entry that was already current is still chosen anew by key. The loop
    // stops after count() presses. A failed ASSERT leaves only this helper, and the calling test
    // runs on.
    box->setFocus();
    box->setCurrentIndex(-1);
    for (int i = 0; i < box->count() && box->currentText() != text; ++i) QTest::keyClick(box, Qt::Key_Down);
    ASSERT_EQ(box->currentText(), text);
  }
  // The object whose code the profile table holds: the form is given the instance, but looks up
  // and shows the code of its shape.
  TShape* shape() { return cc.instance->Get_sortamentMaterial()->Get_sortament()->Get_shape(); }
  TCodificationAttributeItem* value(const char* name) { return cc.value(cc.supply, QString::fromUtf8(name)); }

  uikit::ScriptedUiService ui;
  codtest::CodifierCatalogue cc;
  std::unique_ptr<QWidget> panel;
};

// The only code here belongs to the attribute's hidden item. With no visible value to choose, the
// form must find "07" through that hidden item and keep both detail controls disabled.
TEST_F(CodeForms, AnAttributeWithoutVisibleValuesLeavesTheDetailBoxOff) {
  cc.tableCode(cc.profiles, shape(), cc.plain->GetHiddenItem(), QStringLiteral("07"));
  auto* form = new TfrmCodificationObject(panel.get(), cc.profileItem, cc.instance);
  panel->show();
  EXPECT_EQ(form->parentWidget(), panel.get());
  EXPECT_EQ(form->GroupBox()->title(), QStringLiteral("Код профиля"));
  auto* detail = child<QCheckBox>(form, "cbDetail");
  EXPECT_FALSE(detail->isEnabled());
  EXPECT_FALSE(detail->isChecked());
  EXPECT_FALSE(child<QComboBox>(form, "bcbDetail")->isEnabled());
  EXPECT_EQ(child<QLineEdit>(form, "beCode")->text(), QStringLiteral("07"));
  EXPECT_EQ(child<QLineEdit>(form, "beObject")->text(), shape()->Get_DisplayName());
  EXPECT_EQ(child<QLineEdit>(form, "beTable")->text(), QStringLiteral("Профили"));
  EXPECT_EQ(form->GetCodeLength(), 2);
}

TEST_F(CodeForms, UntickingTheDetailBoxShowsTheHiddenValuesCode) {
  cc.tableCode(cc.grades, cc.material, value("Горячекатаный"), QStringLiteral("111"));
  cc.tableCode(cc.grades, cc.material, cc.supply->GetHiddenItem(), QStringLiteral("000"));
  auto* form = new TfrmCodificationObject(panel.get(), cc.gradeItem, cc.material);
  panel->show();
  auto* values = child<QComboBox>(form, "bcbDetail");
  auto* code = child<QLineEdit>(form, "beCode");
  EXPECT_EQ(entries(values), (QStringList{QStringLiteral("Горячекатаный"), QStringLiteral("Калиброванный"),
                                          QStringLiteral("Холоднотянутый")}));
  EXPECT_EQ(entries(child<QComboBox>(form, "bcbGrouping")),
            (QStringList{QStringLiteral("Раздел А"), QStringLiteral("Раздел Б")}));
  pick(values, QStringLiteral("Горячекатаный"));
  EXPECT_EQ(code->text(), QStringLiteral("111"));
  pick(values, QStringLiteral("Калиброванный"));
  EXPECT_EQ(code->text(), QStringLiteral("???"));
  // Goes back to a value with a code, so that unticking has to replace "111" and drop a real
  // selection.
  pick(values, QStringLiteral("Горячекатаный"));
  QTest::mouseClick(child<QCheckBox>(form, "cbDetail"), Qt::LeftButton);
  EXPECT_EQ(code->text(), QStringLiteral("000"));
  EXPECT_FALSE(values->isEnabled());
  EXPECT_EQ(values->currentIndex(), -1);
  // The code chosen for the item must follow the form as well, not just the text in the box.
  EXPECT_EQ(codifier::ChosenCode(cc.gradeItem)->Get_Code(), QStringLiteral("000"));
}

TEST_F(CodeForms, TheCodeTableButtonMakesANewCodeAndOpensTheTableOnIt) {
  std::vector<std::pair<QString, bool>> calls;
  // Stands in for the table window and returns the code it was given, as if the user had accepted
  // it. The text is copied during the call, which shows that the new code exists as "000" before
  // the window opens.
  uikit::ScopedWindowEntry stub(
      codifier::kShowTableCodes,
      [&](TCodificationTable* table, bo::BusinessObject* object, TCodificationCode* code, bool newCode) {
        EXPECT_EQ(table, cc.grades);
        EXPECT_EQ(object, cc.material);
        calls.emplace_back(code->Get_Code(), newCode);
        return code;
      });
  auto* form = new TfrmCodificationObject(panel.get(), cc.gradeItem, cc.material);
  panel->show();
  pick(child<QComboBox>(form, "bcbDetail"), QStringLiteral("Холоднотянутый"));
  EXPECT_EQ(child<QLineEdit>(form, "beCode")->text(), QStringLiteral("???"));
  QTest::mouseClick(child<QToolButton>(form, "btnShowAll"), Qt::LeftButton);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], std::make_pair(QStringLiteral("000"), true));
  EXPECT_EQ(child<QLineEdit>(form, "beCode")->text(), QStringLiteral("000"));
  EXPECT_EQ(child<QComboBox>(form, "bcbDetail")->currentText(), QStringLiteral("Холоднотянутый"));
  EXPECT_TRUE(ui.boxes().isEmpty());
}

// Only "Калиброванный" has a code in the table, so it alone survives the filter. A value picked
// earlier without a code is dropped and leaves no selection, while switching the filter off brings
// back all three values and keeps the latest pick.
TEST_F(CodeForms, TheFilterOffersOnlyValuesInUse) {
  cc.tableCode(cc.grades, cc.material, value("Калиброванный"), QStringLiteral("222"));
  auto* form = new TfrmCodificationObject(panel.get(), cc.gradeItem, cc.material);
  panel->show();
  auto* values = child<QComboBox>(form, "bcbDetail");
  pick(values, QStringLiteral("Холоднотянутый"));
  QTest::mouseClick(child<QCheckBox>(form, "cbFilter"), Qt::LeftButton);
  EXPECT_TRUE(form->ActionFilter->isChecked());
  EXPECT_EQ(entries(values), QStringList{QStringLiteral("Калиброванный")});
  EXPECT_EQ(values->currentIndex(), -1) << "the remembered value is not in use";
  pick(values, QStringLiteral("Калиброванный"));
  EXPECT_EQ(child<QLineEdit>(form, "beCode")->text(), QStringLiteral("222"));
  QTest::mouseClick(child<QCheckBox>(form, "cbFilter"), Qt::LeftButton);
  EXPECT_EQ(values->count(), 3);
  EXPECT_EQ(values->currentText(), QStringLiteral("Калиброванный"));
}

TEST_F(CodeForms, ATypoSizeCodeMadeElsewhereBecomesTheChosenCodeAtOnce) {
  auto* form = new TfrmCodificationTSV(panel.get(), cc.sizeItem, cc.instance);
  panel->show();
  EXPECT_EQ(form->GroupBox()->title(), QStringLiteral("Код типоразмера"));
  auto* code = child<QLineEdit>(form, "beCode");
  EXPECT_EQ(code->text(), QStringLiteral("??"));
  EXPECT_EQ(child<QLineEdit>(form, "beTSV")->text(), cc.instance->Get_typoSizeValue()->Get_ItemValue());
  auto* made = cc.typoSizeCode(cc.instance, QStringLiteral("42"));
  EXPECT_EQ(code->text(), QStringLiteral("42"));
  EXPECT_EQ(codifier::ChosenCode(cc.sizeItem), made);
}

TEST_F(CodeForms, ADoubleClickOnASizeDropsItsUnitsAndBindsTheUnitChosen) {
  struct Call {
    QPoint position;
    int column = -1;
    QString entity;
  };
  std::vector<Call> calls;
  std::function<void(const QString&)> choose;
  uikit::ScopedWindowEntry stub(editors::kPopupUnitSelect,
                                [&](QPoint position, QTableView*, std::function<void(const QString&)> chosen,
                                    int column, std::function<QString(int)> entityOf) {
                                  calls.push_back({position, column, entityOf(0)});
                                  choose = chosen;
                                  return true;
                                });
  auto* form = new TfrmCodificationTSV(panel.get(), cc.sizeItem, cc.instance);
  panel->show();
  auto* sizes = child<QTableView>(form, "bgDSV");
  // The grid may get its rows only after the panel is shown, so wait for them before asking for
  // cell rectangles.
  ASSERT_TRUE(QTest::qWaitFor([&] { return sizes->model()->rowCount() > 0; }))
      << cc.instance->Get_typoSizeValue()->Get_DefinedSizeValue().Count();
  // A size without a unit entity would have nothing to bind, so this is settled before the clicks.
  ASSERT_FALSE(codifier::CodificationTSVLogic::UnitEntity(
                   cc.instance->Get_typoSizeValue()->Get_DefinedSizeValue().GetItem(0))
                   .isEmpty());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
  const QRect nameCell = sizes->visualRect(sizes->model()->index(0, 0));
  // A click outside the visible viewport would hit no cell; the message prints the geometry for
  // that case.
  ASSERT_TRUE(sizes->viewport()->rect().contains(nameCell.center()))
      << nameCell.x() << "," << nameCell.y() << " in " << sizes->viewport()->width() << "x"
      << sizes->viewport()->height();
  QTest::mouseClick(sizes->viewport(), Qt::LeftButton, {}, nameCell.center());
  QTest::mouseDClick(sizes->viewport(), Qt::LeftButton, {}, nameCell.center());
  ASSERT_EQ(calls.size(), 1u);
  // The double click falls on column 0, yet the popup has to be opened for column 2, the unit
  // column.
  EXPECT_EQ(calls[0].column, 2);
  EXPECT_FALSE(calls[0].entity.isEmpty());
  const QPoint inGrid = sizes->viewport()->mapFromGlobal(calls[0].position);
  EXPECT_EQ(sizes->indexAt(inGrid), sizes->model()->index(0, 2)) << "beside the unit column";
  // Called after the popup entry has returned, as a real choice would be, so the callback must not
  // lean on anything that lived only during the double click.
  choose(QStringLiteral("UNIT-X"));
  auto& registry = core::GetConfigRegistry();
  // The chosen unit is stored under a key made of the PropertiesBind path, a backslash and the
  // entity the popup was given.
  ASSERT_TRUE(registry.OpenKey(QLatin1String(core::cfg::PropertiesBind) + QLatin1Char('\\') + calls[0].entity,
                               false));
  EXPECT_EQ(registry.ReadString(QLatin1String(core::cfg::BindUnit), false, {}), QStringLiteral("UNIT-X"));
}

// A size stored without numbers reads as a mark with a Russian tip in the
// typo-size form, never "NAN"; the sizes beside it show their numbers.
TEST_F(CodeForms, ASizeWithoutNumbersIsAMarkWithATip) {
  TDefinedSizeValueList sizes = cc.instance->Get_typoSizeValue()->Get_DefinedSizeValue();
  // At least two sizes are needed, one to lose its numbers and another to show that its neighbours
  // keep theirs.
  ASSERT_GT(sizes.Count(), 1);
  auto* none = static_cast<TDefinedSizeValue*>(sizes.GetItem(0));
  // Done before the form is created, so the grid reads the size in this state from the start.
  cattest::ForgetNumbers(none);
  auto* form = new TfrmCodificationTSV(panel.get(), cc.sizeItem, cc.instance);
  panel->show();
  auto* grid = child<QTableView>(form, "bgDSV");
  ASSERT_TRUE(QTest::qWaitFor([&] { return grid->model()->rowCount() == sizes.Count(); }));
  const QAbstractItemModel& rows = *grid->model();
  EXPECT_EQ(cattest::NanCells(rows), QStringList());
  int marked = 0;
  for (int row = 0; row < rows.rowCount(); ++row) {
    const QModelIndex value = rows.index(row, 1);
    const cattest::ShownCell cell = cattest::Shown(value);
    // Rows are matched by the object behind them, not by position, so the test does not depend on
    // the order in which the grid shows the sizes.
    const bool isNone = value.data(boviews::TBoldListModel::ObjectRole).value<void*>() == none;
    marked += isNone;
    EXPECT_EQ(cell.mark, isNone) << row;
    EXPECT_EQ(cell.text.isEmpty(), isNone) << row;
    if (isNone) {
      EXPECT_EQ(cell.tip, QStringLiteral("Число значения не записано"));
    }
  }
  // Guards against a loop that never met the changed size, in which case the checks on its tip
  // would have been skipped unnoticed.
  EXPECT_EQ(marked, 1);
}

// A live form marks its item as in use, and with it the item's table and template. Deleting the
// first form releases its own item while the second form stays listed.
TEST_F(CodeForms, LiveFormsKeepTheirItemsInUseUntilFreed) {
  auto* first = new TfrmCodificationObject(panel.get(), cc.profileItem, cc.instance);
  auto* second = new TfrmCodificationTSV(panel.get(), cc.sizeItem, cc.instance);
  EXPECT_EQ(codifier::CodeFormList(), (std::vector<codifier::TCodificationForm*>{first, second}));
  EXPECT_EQ(codifier::CodeFormOf(cc.sizeItem), second);
  for (bool inUse : {cc.profileItem->Get_InUse(), cc.sizeItem->Get_InUse(), cc.profiles->Get_InUse(),
                     cc.profileTemplate->Get_InUse()})
    EXPECT_TRUE(inUse);
  delete first;
  EXPECT_FALSE(cc.profileItem->Get_InUse());
  EXPECT_EQ(codifier::CodeFormList().size(), 1u);
  // Deletes the remaining form although the panel is its parent. A destroyed QWidget leaves its
  // parent's child list, so the panel does not delete it again.
  codifier::FreeCodificationForms();
  EXPECT_TRUE(codifier::CodeFormList().empty());
  EXPECT_FALSE(cc.sizeItem->Get_InUse());
  EXPECT_EQ(codifier::CodeFormOf(cc.sizeItem), nullptr);
}

}  // namespace

namespace {

// Compares each picture with those before it, so every pair is checked once.
TEST_F(CodeForms, EveryNodeImageIsItsOwnPictureAndTheSelectedOneDiffers) {
  const auto& images = codifier::ImageListTreeView();
  // Stops the test on a wrong count, since the fixed indexes below would otherwise reach past the
  // list.
  ASSERT_EQ(images.size(), codifier::kNodeImageCount);
  for (int i = 0; i < images.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(images[i].size(), QSize(16, 16));
    for (int j = 0; j < i; ++j) EXPECT_NE(images[i].toImage(), images[j].toImage()) << j;
  }
  const QIcon icon = codifier::NodeIcon(cc.grades, false);
  // The picture for a selected node directly follows its normal one: 10 and 11 for a table, while
  // a group's selected picture is 3.
  EXPECT_EQ(icon.pixmap(16, QIcon::Normal).toImage(), images[10].toImage());
  EXPECT_EQ(icon.pixmap(16, QIcon::Selected).toImage(), images[11].toImage());
  EXPECT_EQ(codifier::NodeIcon(cc.g01, true).pixmap(16, QIcon::Selected).toImage(), images[3].toImage());
  // An object that is no codifier node gets an empty icon instead of some default picture.
  EXPECT_TRUE(codifier::NodeIcon(cc.materialTopic, false).isNull());
}

}  // namespace

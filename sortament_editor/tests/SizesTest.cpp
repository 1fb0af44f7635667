// The size windows over a copy of the sample catalogue: the size value
// editor's rules by tables (kinds, the stored numbers, units on a private
// Orvando, invalid input), the size panel's typo-sizes and defined sizes
// checked in the database after their commit, and "Редактор типоразмеров".
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include "catalogue/PropertyValues.h"
#include "catalogue/Session.h"
#include "catalogue/UndoManager.h"
#include "catalogue/UnitsPresentation.h"
#include "catalogue/testing/NumberMarks.h"
#include "core/BORegistry.h"
#include "editors/tests/EditorCatalogue.h"
#include "editors/tests/PrivateOrvando.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/testkit/ComboBoxes.h"
#include "platform/ui/Commands.h"
#include "platform/ui/WindowOpener.h"
#include "properties/enums/EnumsPanel.h"
#include "sortament_editor/DSVEditor.h"
#include "sortament_editor/SortamentEditor.h"
#include "sortament_editor/SortamentTSV.h"
#include "window_entries/EditorsEntries.h"
#include "window_entries/MainWindowEntries.h"
#include "window_entries/PropertiesEntries.h"

using namespace editors;
using editors::testing::settle;
using editors::testing::whenModal;

namespace {

// Both names pick a sortament by its standard. The counts of kRound return as literals below: 3
// stored values for a new typo-size, and 14 typo-sizes left after one is deleted.
const QString kRound = QStringLiteral("ГОСТ 2590-2006");   // 3 sizes, 15 typo-sizes, instances
const QString kSheet = QStringLiteral("ГОСТ 19903-2015");  // "Толщина" in mm
const QString kMetre = "V689DA594A71A4B2FBF96E4FDC38E780F";
const QString kMillimetre = "V3307750B722646E4A5C22E5AE79DBFFC";
const QString kMicrometre = "V051E30949FF84CE496F45773AE0CA3CE";
const QString kThickness = "VD365431448F449839ED0BB225A7754C5";

// The lookup helpers add a failure and return null when the sample catalogue lacks a name, and
// most callers pass the result straight on, so the names used in the tests must exist in the
// sample.
class Sizes : public editors::testing::EditorCatalogue {
 protected:
  // The panels decide when they are created whether to show their editing actions, so the mode has
  // to be on before a test builds one.
  Sizes() { uikit::SetEditingMode(true); }
  TSortament* sortament(const QString& standard) {
    auto* s = first<TSortament>(QStringLiteral("Sortament.allInstances->select(gost_Sort.name = varName)"),
                                standard);
    // The fatal ASSERT macros compile only in functions returning void, so the helpers that return
    // a pointer use EXPECT or ADD_FAILURE and go on.
    EXPECT_NE(s, nullptr);
    return s;
  }
  TTypoSizeValue* typoSize(TSortament* s, const QString& value) {
    // The match is on the exact text of the value, so "10" would not find a typo-size written
    // "10,0".
    for (bo::BusinessObject* o : s->Get_typoSizeValue())
      if (auto* t = static_cast<TTypoSizeValue*>(o); t->Get_ItemValue() == value) return t;
    ADD_FAILURE() << value.toStdString();
    return nullptr;
  }
  TDefinedSizeValue* valueOf(TTypoSizeValue* size, const QString& definition) {
    // A typo-size holds one value per defined size, so the definition's name is enough to tell its
    // values apart.
    for (bo::BusinessObject* o : size->Get_DefinedSizeValue())
      if (auto* v = static_cast<TDefinedSizeValue*>(o); v->Get_definedSizeDef()->Get_Name() == definition)
        return v;
    ADD_FAILURE() << definition.toStdString();
    return nullptr;
  }
  // A number from the stored catalogue, on a connection of the test's own.
  qint64 stored(const QString& sql, const QVariantList& binds = {}) const { return storedNumber(sql, binds); }
  // Ins on the size page's definitions grid, as the user adds a size.
  static void insertDefinition(TfrmSortamentEditor* editor) {
    editor->pages()->setCurrentIndex(1);
    // Adding is live only while the definitions grid has the focus; settle() then lets the focus
    // change reach the action before its state is read.
    editor->sizePanel()->definitionsGrid()->setFocus();
    settle();
    // A failed ASSERT leaves only this helper. The calling lambda goes on to its button click, so
    // the modal window still gets closed.
    ASSERT_TRUE(editor->sizePanel()->ActionAddDSD->isEnabled());
    QTest::keyClick(editor->sizePanel()->definitionsGrid(), Qt::Key_Insert);
  }
  // The typo-size made current in the panel's grid, as a click does.
  static void pick(TfrmSortamentTSV& panel, const QString& value) {
    settle();  // the list follows its handle when idle
    QTableView* grid = panel.typoSizes()->grid();
    // Rows are found by the text shown in column 0, so this works whatever order the list is in.
    for (int r = 0; r < grid->model()->rowCount(); ++r)
      if (grid->model()->index(r, 0).data().toString() == value) {
        // The focus and the current row are both set, then settled, because the values grid and
        // the delete action depend on the current typo-size.
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(r, 0));
        settle();
        return;
      }
    // The row count in the message tells a list that was never filled (0) from a filled one that
    // lacks the value.
    ADD_FAILURE() << "no typo-size " << value.toStdString() << " among " << grid->model()->rowCount();
  }
  // Walks from the value to its typo-size, sortament and standard in SQL, so it counts rows that
  // reached the database and not objects in memory. The two binds follow the order of the question
  // marks.
  qint64 storedValuesOfTypoSize(const QString& sortamentStandard, const QString& value) const {
    return stored(
        QStringLiteral(
            "SELECT COUNT(*) FROM DEFINEDSIZEVALUE v JOIN TYPOSIZEVALUE t ON v.TYPOSIZEVALUE = "
            "t.BOLD_ID JOIN SORTAMENT s ON t.SORTAMENT = s.BOLD_ID JOIN GOST_SORT g ON s.GOST_SORT = "
            "g.BOLD_ID WHERE g.NAME = ? AND t.ITEMVALUE = ?"),
        {sortamentStandard, value});
  }
};

// ---- the value editor's rules

TEST_F(Sizes, TheKindSwitchCarriesTheNumbers) {
  TDefinedSizeValue* v = valueOf(typoSize(sortament(kRound), "10"), "Масса 1 м");
  struct Step {
    int form;
    properties::NumberEdits expected;  // the edits of that form only are compared
  };
  // A simple 10 becomes a tolerance 10 +0 -0, then a range 10..10.
  DSVEditorLogic simple(catalogue::ProgramContext(), v, v->Get_definedSizeDef());
  // The first argument is the stored kind, which is one above the form's index: a range is kind 2
  // and form 1, a tolerance kind 3 and form 2.
  simple.form().Load(1, 10, 10, 10);
  const Step steps[] = {{2, {{}, {}, {}, "10", "0", "0"}}, {1, {{}, "10", "10", {}, {}, {}}}};
  // Both steps run on the same logic, so the range is computed from the tolerance left by the
  // first step: 10 + 0 and 10 - 0 give 10..10.
  for (const Step& s : steps) {
    ASSERT_TRUE(simple.chooseForm(s.form));
    const properties::NumberEdits& e = simple.form().edits;
    if (s.form == 2) {
      EXPECT_EQ(QStringList({e.numberT, e.high, e.low}), QStringList({"10", "0", "0"}));
    }
    if (s.form == 1) {
      EXPECT_EQ(QStringList({e.min, e.max}), QStringList({"10", "10"}));
    }
  }
  // A range 2..6 becomes a tolerance 2 +4 0.
  DSVEditorLogic range(catalogue::ProgramContext(), v, v->Get_definedSizeDef());
  // The lower bound becomes the number and the bounds become deviations from it: high is 6 - 2 =
  // 4, low is 2 - 2 = 0.
  range.form().Load(2, 2, 2, 6);
  ASSERT_TRUE(range.chooseForm(2));
  EXPECT_EQ(QStringList({range.form().edits.numberT, range.form().edits.high, range.form().edits.low}),
            QStringList({"2", "4", "0"}));
}

TEST_F(Sizes, AToleranceIsStoredWithItsBoundsAndAPointReads) {
  TDefinedSizeValue* v = valueOf(typoSize(sortament(kRound), "10"), "Масса 1 м");
  DSVEditorLogic l(catalogue::ProgramContext(), v, v->Get_definedSizeDef());
  l.LoadValue();
  ASSERT_TRUE(l.chooseForm(2));
  l.form().edits.numberT = "10";
  l.form().edits.high = "0.5";  // a point reads as well
  // The low deviation carries its own sign and is added to the number: 10 + 0.5 = 10.5 and 10 +
  // (-0.2) = 9.8 are the bounds expected below.
  l.form().edits.low = "-0,2";
  ASSERT_TRUE(l.ok());
  EXPECT_EQ(v->Get_FormatType(), 3);
  EXPECT_DOUBLE_EQ(v->Get_DU_Origin(), 10);
  EXPECT_DOUBLE_EQ(v->Get_DU_Min(), 9.8);
  EXPECT_DOUBLE_EQ(v->Get_DU_Max(), 10.5);
  // ok() changes the object in memory; the query below uses another connection and can see the
  // numbers only after this save.
  catalogue::SaveChanges();
  // The comparison allows 1e-9 for binary rounding of sums such as 10 - 0.2. A count of exactly 1
  // also needs the sample to hold no other tolerance with these numbers.
  EXPECT_EQ(
      stored("SELECT COUNT(*) FROM DEFINEDSIZEVALUE WHERE FORMATTYPE = 3 AND ABS(BU_MIN - 9.8) < 1e-9 AND "
             "ABS(BU_MAX - 10.5) < 1e-9 AND ABS(BU_ORIGIN - 10) < 1e-9"),
      1);
}

TEST_F(Sizes, AnyUnreadableEditDisablesOkAndTheKindSwitch) {
  TDefinedSizeValue* v = valueOf(typoSize(sortament(kRound), "10"), "Масса 1 м");
  // The six edits belong to three different forms, so the loop also covers edits of forms that are
  // not chosen: bad text there blocks OK just the same.
  QString properties::NumberEdits::*const edits[] = {
      &properties::NumberEdits::numberS, &properties::NumberEdits::min,  &properties::NumberEdits::max,
      &properties::NumberEdits::numberT, &properties::NumberEdits::high, &properties::NumberEdits::low};
  for (auto edit : edits) {
    // A fresh logic for each round keeps the bad text of the previous edit from causing the result
    // of this one.
    DSVEditorLogic l(catalogue::ProgramContext(), v, v->Get_definedSizeDef());
    l.LoadValue();
    // Two decimal commas make the text unreadable as a number, while every other edit keeps what
    // LoadValue() put there.
    l.form().edits.*edit = "1,2,3";
    EXPECT_FALSE(l.okEnabled());
    EXPECT_FALSE(l.formChoiceEnabled());
    EXPECT_TRUE(l.errorShown());
    // ok() refuses by itself, without relying on the caller to have looked at okEnabled() first.
    EXPECT_FALSE(l.ok());
  }
}

TEST_F(Sizes, AMinimumAboveTheMaximumIsRefused) {
  TDefinedSizeValue* v = valueOf(typoSize(sortament(kRound), "10"), "Масса 1 м");
  // Kept to show that a refused ok() leaves the stored maximum as it was.
  const double before = v->Get_BU_Max();
  DSVEditorLogic l(catalogue::ProgramContext(), v, v->Get_definedSizeDef());
  l.LoadValue();
  ASSERT_TRUE(l.chooseForm(1));
  // Both texts are readable numbers, so it is only their order, 6 above 2, that turns OK off.
  l.form().edits.min = "6";
  l.form().edits.max = "2";
  EXPECT_FALSE(l.okEnabled());
  EXPECT_TRUE(l.errorShown());
  EXPECT_FALSE(l.ok());
  EXPECT_DOUBLE_EQ(v->Get_BU_Max(), before);
  // Such a stored value still loads, with OK off.
  catalogue::TPropValueRec rec;
  // The record is assigned directly to the value, past the editor's check, which is how a range
  // 7..6 can get into the catalogue object at all.
  rec.ValueKind = 2;
  rec.Nominal = rec.RangeMin = 7;
  rec.RangeMax = 6;
  catalogue::AssignNumericValue(v, v->Get_definedSizeDef(), rec);
  // A new logic is needed here because the first one still holds the refused 6 and 2 in its edits.
  DSVEditorLogic again(catalogue::ProgramContext(), v, v->Get_definedSizeDef());
  again.LoadValue();
  EXPECT_EQ(again.form().Form(), 1);
  EXPECT_FALSE(again.okEnabled());
}

TEST_F(Sizes, ADefinitionWithoutEntityHasNoUnits) {
  TDefinedSizeValue* v = valueOf(typoSize(sortament(kRound), "10"), "Масса 1 м");
  // Units are looked up through the definition's measured entity; without one the list stays empty
  // and the unit box is off.
  v->Get_definedSizeDef()->Set_mEntityReference(nullptr);
  DSVEditorLogic l(catalogue::ProgramContext(), v, v->Get_definedSizeDef());
  l.LoadUnits();
  EXPECT_FALSE(l.unitsEnabled());
  EXPECT_TRUE(l.units().empty());
  // -1 means no unit is current, so a caller has to test the index before using it on units().
  EXPECT_EQ(l.currentUnitIndex(), -1);
}

// Units come from a private Orvando, with "Толщина" bound to mm.
class SizeUnits : public Sizes {
 protected:
  void SetUp() override {
    // A fatal failure inside registerOrvando() ends only that function; the macro makes it end
    // SetUp() too, before anything uses the client connection.
    ASSERT_NO_FATAL_FAILURE(editors::testing::registerOrvando(bus, client));
    // The presentation is shared by the whole program. Any earlier one is dropped and a new one
    // made on the private connection, so that units are read from there.
    catalogue::FreePropValuePresentation();
    catalogue::CreatePropValuePresentation(client)->SetSystem(&sys());
    core::TBORegistry& settings = core::GetConfigRegistry();
    // The binding is kept per entity: the key ends with the entity's id and "unit" holds the
    // unit's id. The tests below therefore start with the thickness shown in mm.
    settings.OpenKey("\\properties\\bind\\" + kThickness, true);
    settings.WriteString("unit", kMillimetre);
  }
  void TearDown() override {
    Sizes::TearDown();
    core::FreeConfigRegistry();
  }
  // Members are destroyed in reverse order, so the connection declared after the bus goes away
  // before it.
  comtest::PrivateBus bus;
  QDBusConnection client{QString()};
};

TEST_F(SizeUnits, AUnitChangeConvertsAndOkStoresTheSameBasicValue) {
  TDefinedSizeValue* v = valueOf(typoSize(sortament(kSheet), "4"), "Толщина");
  // The BU numbers are in the basic unit, here the metre, so the 4 mm sheet reads 0.004.
  const double basic = v->Get_BU_Origin();
  EXPECT_DOUBLE_EQ(basic, 0.004);
  DSVEditorLogic l(catalogue::ProgramContext(), v, v->Get_definedSizeDef());
  l.LoadValue();
  l.LoadUnits();
  ASSERT_TRUE(l.unitsEnabled());
  ASSERT_GE(l.currentUnitIndex(), 0);
  EXPECT_EQ(l.units()[size_t(l.currentUnitIndex())].id, kMillimetre);
  EXPECT_EQ(l.form().edits.numberS, "4");
  // The metre is searched for by id since the test assumes no order of units; -1 stays when it is
  // missing and stops the test before it is used as an index.
  int metre = -1;
  for (size_t i = 0; i < l.units().size(); ++i)
    if (l.units()[i].id == kMetre) metre = int(i);
  ASSERT_GE(metre, 0);
  EXPECT_TRUE(l.units()[size_t(metre)].basic);
  // Choosing a unit rewrites the typed number and keeps the size: 4 mm becomes 0,004 m, shown with
  // a decimal comma.
  l.chooseUnit(metre);
  EXPECT_EQ(l.form().edits.numberS, "0,004");
  ASSERT_TRUE(l.ok());
  EXPECT_DOUBLE_EQ(v->Get_BU_Origin(), basic);
  // The DU number stays 4 although the editor was left in metres: the unit chosen in the window
  // does not change the unit in which this number is stored.
  EXPECT_DOUBLE_EQ(v->Get_DU_Origin(), 4);
}

TEST_F(SizeUnits, TheWindowSwitchesKindAndUnitAsTheUserClicks) {
  TDefinedSizeValue* v = valueOf(typoSize(sortament(kSheet), "4"), "Толщина");
  TfrmDSVEditor form(
      std::make_unique<DSVEditorLogic>(catalogue::ProgramContext(), v, v->Get_definedSizeDef()));
  form.LoadValue();
  form.LoadUnits();
  // The window is shown without exec(), so the test can click through it directly and read
  // result() afterwards.
  form.show();
  EXPECT_EQ(form.windowTitle(), "Редактор размеров");
  EXPECT_EQ(form.unitBox()->currentText(), "мм");
  EXPECT_TRUE(form.edit("edNumberS")->isVisible());
  // Button 2 is the tolerance. The simple 4 moves to edNumberT, and the edits of the two kinds
  // swap places on the form.
  QTest::mouseClick(form.kindButton(2), Qt::LeftButton);
  EXPECT_TRUE(form.edit("edHigh")->isVisible());
  EXPECT_FALSE(form.edit("edNumberS")->isVisible());
  EXPECT_EQ(form.edit("edNumberT")->text(), "4");
  // keyClicks() adds to the text already there, so the edit is cleared before each new input.
  form.edit("edHigh")->clear();
  QTest::keyClicks(form.edit("edHigh"), "x");
  EXPECT_TRUE(form.errorImage()->isVisible());
  EXPECT_FALSE(form.okButton()->isEnabled());
  EXPECT_FALSE(form.kindGroup()->isEnabled());
  form.edit("edHigh")->clear();
  // Readable text alone brings OK back; nothing has to be reset after the error.
  QTest::keyClicks(form.edit("edHigh"), "0,5");
  EXPECT_TRUE(form.okButton()->isEnabled());
  QTest::mouseClick(form.okButton(), Qt::LeftButton);
  EXPECT_EQ(form.result(), QDialog::Accepted);
  // The upper bound is 4 + 0.5 = 4.5 mm, which is 0.0045 m in the basic unit.
  EXPECT_DOUBLE_EQ(v->Get_BU_Max(), 0.0045);
}

// A unit the typed number has no finite value in (1e307 мм in мкм) is
// refused with the mark and its tip, no box: the unit and the number stay,
// and OK stores them; a unit it converts into is taken.
TEST_F(SizeUnits, AUnitTheNumberDoesNotConvertIntoIsRefusedWithAMark) {
  TDefinedSizeValue* v = valueOf(typoSize(sortament(kSheet), "4"), "Толщина");
  TfrmDSVEditor form(
      std::make_unique<DSVEditorLogic>(catalogue::ProgramContext(), v, v->Get_definedSizeDef()));
  form.LoadValue();
  form.LoadUnits();
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QComboBox* units = form.unitBox();
  ASSERT_EQ(units->currentText(), "мм");
  QLineEdit* number = form.edit("edNumberS");
  // Selecting everything lets the typed number replace the loaded 4 instead of extending it.
  number->selectAll();
  // 1e307 mm is 1e304 m, which a double can hold, but 1e310 in micrometres, above the largest
  // double of about 1.8e308.
  QTest::keyClicks(number, "1e307");
  const auto choose = [&](const QString& unit) {
    ASSERT_TRUE(testkit::pickFromList(units, units->findText(unit)));
  };
  choose("мкм");
  // The box has to go back to the old unit by itself; otherwise the number would stand beside a
  // unit it was never converted to.
  EXPECT_EQ(units->currentText(), "мм");
  EXPECT_EQ(number->text(), "1e307");
  EXPECT_TRUE(form.errorImage()->isVisible());
  EXPECT_EQ(form.errorImage()->toolTip(), "Число не переводится в выбранную единицу измерения");
  // Unlike unreadable text, the refused unit does not turn OK off, because 1e307 is still a valid
  // number in mm.
  EXPECT_TRUE(form.okButton()->isEnabled());
  EXPECT_TRUE(ui.boxes().isEmpty());
  // The conversion that succeeds also removes the mark left by the refused one.
  choose("м");
  EXPECT_EQ(units->currentText(), "м");
  EXPECT_EQ(number->text(), "1E+0304");
  EXPECT_FALSE(form.errorImage()->isVisible());
  QTest::mouseClick(form.okButton(), Qt::LeftButton);
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_DOUBLE_EQ(v->Get_BU_Origin(), 1e304);
}

// Round bar 20 in the size panel: a diameter of 1e304 m has no number in
// micrometres and a mass stored with NULL numbers has none; each reads as a
// mark with a Russian tip, never "NAN", beside the area's number.
TEST_F(SizeUnits, ASizeWhoseNumberCannotBeShownIsAMarkWithATip) {
  TTypoSizeValue* twenty = typoSize(sortament(kRound), "20");
  TDefinedSizeValue* diameter = valueOf(twenty, "Диаметр");
  TDefinedSizeValue* mass = valueOf(twenty, "Масса 1 м");
  ASSERT_TRUE(diameter && mass);
  cattest::SetBasicNumbers(diameter, 1e304);
  // With the diameter's entity bound to micrometres, 1e304 m would have to be shown as 1e310,
  // which overflows to infinity.
  catalogue::BindEntityUnit(diameter->Get_definedSizeDef()->Get_mEntityReference()->Get_ObjectID(),
                            kMicrometre);
  cattest::ForgetNumbers(mass);
  // Both values and the binding are prepared before the panel exists, so its first fill already
  // meets them.
  TfrmSortamentTSV panel(1, sortament(kRound));
  panel.resize(700, 400);
  panel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  // The values grid lists the values of the current typo-size, so bar 20 has to be picked before
  // its cells are read.
  pick(panel, "20");
  const QAbstractItemModel& rows = *panel.valuesGrid()->model();
  EXPECT_EQ(cattest::NanCells(rows), QStringList());
  // The area is the control case: its number was not touched, so it must show as text and prove
  // that the marks stay with their own rows.
  const struct {
    QString name;
    QString tip;  // empty: the number shows
  } cases[] = {
      {"Диаметр", "Число не переводится в единицу измерения «мкм»"},
      {"Масса 1 м", "Число значения не записано"},
      {"Площадь поперечного сечения", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    const QList<cattest::ShownCell> cells = cattest::ShownIn(rows, c.name, 1);
    ASSERT_EQ(cells.size(), 1);
    EXPECT_EQ(cells[0].tip, c.tip);
    // A cell shows either a number or a mark with a tip, never both; the two checks tie mark, text
    // and tip together in each case.
    EXPECT_EQ(cells[0].mark, !c.tip.isEmpty());
    EXPECT_EQ(cells[0].text.isEmpty(), !c.tip.isEmpty()) << cells[0].text.toStdString();
  }
}

// ---- the size panel in the sortament editor, checked after the commit

TEST_F(Sizes, ANewTypoSizeGetsOneValuePerDefinition) {
  TSortament* s = sortament(kRound);
  // EditSortament() blocks while its window is open, so the steps to run inside that window are
  // set up before the call.
  whenModal([](QWidget* modal) {
    auto* editor = qobject_cast<TfrmSortamentEditor*>(modal);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->sizePanel()->typoSizes()->logic().AcceptValue("99"));
    QTest::mouseClick(editor->okButton(), Qt::LeftButton);
  });
  EditSortament(1, s, 0);
  // -1 means no transaction level is left open, so the edits have been written and the query below
  // can count them.
  EXPECT_EQ(level(), -1);
  // kRound has three defined sizes, so the one new typo-size must bring three values.
  EXPECT_EQ(storedValuesOfTypoSize(kRound, "99"), 3);
}

TEST_F(Sizes, ANewDefinitionGetsOneValuePerTypoSize) {
  TSortament* s = sortament(kRound);
  const int typoSizes = s->Get_typoSizeValue().Count();
  int edited = 0;
  // The entry stands in for the definition editor while this object lives, so no second window
  // opens. It sees the values already made, which shows that they are created before the editor is
  // called.
  uikit::ScopedWindowEntry propDef(properties::kEditPropDef, [&](int mode, bo::BusinessObject* d) {
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(static_cast<TDefinedSizeDef*>(d)->Get_typoSizeValue().Count(), typoSizes);
    // The name given here is what the SQL at the end searches for.
    static_cast<TDefinedSizeDef*>(d)->Set_Name("Длина");
    ++edited;
  });
  // Records the maximum when the wait window is shown and -1 when it is hidden, so the expected
  // list proves one show and one hide, in that order.
  QList<int> waited;
  uikit::ScopedWindowEntry show(mainwindow::kShowWait, [&](const QString& caption, int maximum) {
    EXPECT_EQ(caption, "Создание определяемого размера");
    waited << maximum;
  });
  uikit::ScopedWindowEntry step(mainwindow::kStepWait, [&](int) {});
  uikit::ScopedWindowEntry hide(mainwindow::kHideWait, [&] { waited << -1; });
  whenModal([](QWidget* modal) {
    auto* editor = qobject_cast<TfrmSortamentEditor*>(modal);
    ASSERT_NE(editor, nullptr);
    insertDefinition(editor);
    QTest::mouseClick(editor->okButton(), Qt::LeftButton);
  });
  EditSortament(1, s, 0);
  EXPECT_EQ(edited, 1);
  EXPECT_EQ(waited, QList<int>({typoSizes, -1}));
  EXPECT_EQ(
      stored("SELECT COUNT(*) FROM DEFINEDSIZEVALUE v JOIN DEFINEDSIZEDEF d ON v.DEFINEDSIZEDEF = d.BOLD_ID "
             "WHERE d.NAME = ?",
             {QStringLiteral("Длина")}),
      typoSizes);
}

// A new defined size whose editor was cancelled is taken back whole:
// closing the sortament editor then has nothing to ask about.
TEST_F(Sizes, ACancelledNewDefinitionLeavesNothingToAskAboutAtClose) {
  TSortament* s = sortament(kRound);
  const int definitions = s->Get_definedSizeDef().Count();
  int edited = 0;
  uikit::ScopedWindowEntry propDef(properties::kEditPropDef, [&](int, bo::BusinessObject* d) {
    ++edited;
    d->Delete();  // as the definition editor's Cancel does with a new size
  });
  uikit::ScopedWindowEntry show(mainwindow::kShowWait, [&](const QString&, int) {});
  uikit::ScopedWindowEntry step(mainwindow::kStepWait, [&](int) {});
  uikit::ScopedWindowEntry hide(mainwindow::kHideWait, [&] {});
  // With this level open the new size is not saved on its own, so a change left over from the
  // cancelled size would still be pending when the editor closes.
  catalogue::TransactionForWindow level;  // as the catalogue window opens it
  bool closed = false;
  whenModal([&](QWidget* modal) {
    auto* editor = qobject_cast<TfrmSortamentEditor*>(modal);
    ASSERT_NE(editor, nullptr);
    insertDefinition(editor);
    // The exit button is used instead of OK because this is the way out that would ask about
    // unsaved changes.
    QTest::mouseClick(editor->exitButton(), Qt::LeftButton);
    closed = !editor->isVisible();
  });
  EditSortament(1, s, 0);
  EXPECT_EQ(edited, 1);
  EXPECT_TRUE(closed);
  // value(0) gives an empty box when the list is empty, so building the message is harmless when
  // the check passes.
  EXPECT_TRUE(ui.boxes().isEmpty()) << ui.boxes().value(0).text.toStdString();
  EXPECT_EQ(s->Get_definedSizeDef().Count(), definitions);
}

TEST_F(Sizes, DeletingATypoSizeWithInstancesShowsThemAndKeepsItOnCancel) {
  TSortament* s = sortament(kRound);
  TTypoSizeValue* used = typoSize(s, "16");
  const int instances = used->Get_sortamentEx().Count();
  // Without instances the delete would only ask by name, and the window checked below would never
  // open.
  ASSERT_GT(instances, 0);
  TfrmSortamentTSV panel(1, s);
  panel.show();
  pick(panel, "16");
  // -1 cannot equal the number of instances, so the test fails if no visible list was found.
  int rows = -1;
  QString window;
  whenModal([&](QWidget* modal) {
    window = modal->objectName();
    for (auto* view : modal->findChildren<QAbstractItemView*>())
      if (view->isVisible() && view->model()) rows = view->model()->rowCount();
    // Closing the window without confirming counts as cancel, and the typo-size must stay.
    modal->close();
  });
  ASSERT_TRUE(panel.typoSizes()->ActionDelete->isEnabled());
  panel.typoSizes()->ActionDelete->trigger();
  EXPECT_EQ(window, "frmCDelTSV");
  EXPECT_EQ(rows, instances);
  EXPECT_TRUE(s->Get_typoSizeValue().Includes(used));
  // One without instances is asked about by name.
  pick(panel, "10");
  // The answer is set before the action is triggered, since the question is asked and answered
  // inside trigger().
  ui.answer(uikit::AnswerYes);
  panel.typoSizes()->ActionDelete->trigger();
  ASSERT_FALSE(ui.boxes().isEmpty());
  EXPECT_EQ(ui.boxes().last().text, "Удалить \"10\" ?");
  // 15 less the deleted "10"; "16" is still among the 14.
  EXPECT_EQ(s->Get_typoSizeValue().Count(), 14);
}

TEST_F(Sizes, CancelInTheTypoSizeEditorKeepsNewTypoSizes) {
  TSortament* s = sortament(kSheet);
  QString caption, shown;
  whenModal([&](QWidget* modal) {
    auto* editor = qobject_cast<TfrmTSVEditor*>(modal);
    ASSERT_NE(editor, nullptr);
    caption = editor->windowTitle();
    shown = editor->sortamentEdit()->text();
    ASSERT_TRUE(editor->panel()->typoSizes()->logic().AcceptValue("99"));
    QTest::mouseClick(editor->exitButton(), Qt::LeftButton);
  });
  // Goes through the opener, so the registered entry is tested as well. The cast gives the
  // argument the base type that the entry takes; the entry casts it back to the sortament.
  uikit::windowOpener().call(kEditTypoSizes, 0, static_cast<bo::BusinessObject*>(s));
  EXPECT_EQ(caption, "Редактор типоразмеров");
  EXPECT_EQ(shown, s->Get_DisplayName());
  // The typo-size is in the database although the window was left by its exit button: closing
  // saves what the panel changed.
  EXPECT_EQ(storedValuesOfTypoSize(kSheet, "99"), 1);
}

// The unit column reads "Ед.изм." here as in every other grid of units.
TEST_F(Sizes, TheUnitColumnIsCaptionedAsEverywhere) {
  TfrmSortamentTSV panel(1, sortament(kRound));
  QTableWidget* values = panel.valuesGrid();
  QStringList captions;
  // The captions are read from a panel that was never shown, so they must be set when it is built.
  for (int c = 0; c < values->columnCount(); ++c) captions << values->horizontalHeaderItem(c)->text();
  EXPECT_EQ(captions, QStringList({"Размер", "Значение", "Ед.изм."}));
}

TEST_F(Sizes, TheShortcutsFollowTheFocusedGrid) {
  TSortament* s = sortament(kRound);
  TfrmSortamentTSV panel(1, s);
  panel.show();
  pick(panel, "10");
  panel.definitionsGrid()->setFocus();
  panel.definitionsGrid()->setCurrentCell(0, 0);
  settle();
  EXPECT_TRUE(panel.ActionUpdateDSD->isEnabled());
  EXPECT_FALSE(panel.ActionUpdateDSV->isEnabled());
  // The definition's row stays current, yet its actions go off: the focus decides which grid's
  // actions are live, not the selection.
  panel.valuesGrid()->setFocus();
  panel.valuesGrid()->setCurrentCell(0, 0);
  settle();
  EXPECT_FALSE(panel.ActionUpdateDSD->isEnabled());
  EXPECT_TRUE(panel.ActionUpdateDSV->isEnabled());
  EXPECT_EQ(panel.valuesGrid()->rowCount(), 3);
  // In mode 2 nothing changes: the editing actions stay off.
  TfrmSortamentTSV info(2, s);
  info.show();
  info.definitionsGrid()->setFocus();
  info.definitionsGrid()->setCurrentCell(0, 0);
  settle();
  // Information needs only a selected definition and the focus, so it stays live in mode 2.
  EXPECT_TRUE(info.ActionInformDSD->isEnabled());
  EXPECT_FALSE(info.ActionUpdateDSD->isEnabled());
  // Adding needs no selected row, so here it is the mode that keeps it off.
  EXPECT_FALSE(info.ActionAddDSD->isEnabled());
}

}  // namespace

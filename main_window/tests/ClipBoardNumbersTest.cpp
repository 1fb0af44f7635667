// The clipboard window over the sample with a real Orvando: a value whose
// numbers were stored as NULL reads as a mark with a Russian tip, never
// "NAN".
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTableWidget>
#include <QTest>

#include "catalogue/ClipBoard.h"
#include "catalogue/PropertyValues.h"
#include "catalogue/Session.h"
#include "catalogue/UndoManager.h"
#include "catalogue/testing/NumberMarks.h"
#include "catalogue/testing/ScreenCatalogue.h"
#include "main_window/favourites/ClipBoardWindow.h"
#include "model/MaterialClasses_classes.h"

using namespace mainwindow;

namespace {

const QString kNoNumber = "Число значения не записано";

// The clipboard's row of a value that cannot be shown names its definition
// beside the mark; a value beside it reads as before.
TEST(ClipBoardNumbers, AValueWhoseNumberCannotBeShownIsItsNameBesideAMarkWithATip) {
  screens::ScreenCatalogue catalogue({.units = true, .firstRun = true});
  ASSERT_TRUE(catalogue.opened());
  catalogue::BeginTransaction();
  auto* steel = screens::first<TMaterial>("Material.allInstances->select(name=varName)", "Сталь 45");
  auto* strength = screens::first<TPropDef>("PropDef.allInstances->select(code=varName)", "SIGMA_B");
  auto* yield = screens::first<TPropDef>("PropDef.allInstances->select(code=varName)", "SIGMA_T");
  ASSERT_TRUE(steel && strength && yield);
  catalogue::TPropValueRec rec;
  rec.ValueKind = 1;
  rec.Factor = 1.0;
  rec.Nominal = rec.RangeMin = rec.RangeMax = 5e8;  // Па
  TPropValue* shown = catalogue::SetPropertyValue(steel, strength, {}, rec);
  TPropValue* none = catalogue::SetPropertyValue(steel, yield, {}, rec);
  cattest::ForgetNumbers(none);
  auto& clipBoard = catalogue::GetClipBoard();
  clipBoard.Add(shown);
  clipBoard.Add(none);
  {
    ClipBoardWindow window(catalogue::ProgramContext());
    window.fill();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* classes = window.findChild<QComboBox*>("cbClassID");
    ASSERT_EQ(classes->currentText(), "Значения свойств");
    const QAbstractItemModel& rows = *window.findChild<QTableWidget*>("grid")->model();
    EXPECT_EQ(cattest::NanCells(rows), QStringList());
    ASSERT_EQ(rows.rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
      const cattest::ShownCell cell = cattest::Shown(rows.index(row, 0));
      if (window.shown()[size_t(row)] == none) {
        EXPECT_EQ(cell.text, yield->Get_DisplayName());
        EXPECT_EQ(cell.tip, kNoNumber);
        EXPECT_TRUE(cell.mark);
      } else {
        EXPECT_EQ(cell.text, strength->Get_DisplayName() + " = 500 МПа");
        EXPECT_EQ(cell.tip, "");
        EXPECT_FALSE(cell.mark);
      }
    }
  }
  clipBoard.Clear(false);
  catalogue::GetUndoManager()->RollbackTransaction();
}

}  // namespace

// The code classifier on the offscreen platform over the fixture catalogue,
// opened through its entry: "Выбрать" shows only while the catalogue
// window's selection for an automation client waits, and hands the chosen
// object's reference to it.
#include <gtest/gtest.h>

#include <QAction>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include "catalogue/SavedObject.h"
#include "codifier/Codification2Window.h"
#include "codifier/testing/CodifierCatalogue.h"
#include "codifier/tests/WhenShown.h"
#include "platform/ui/UiService.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/CodifierEntries.h"

namespace {

using codifier::TfrmCodification2;

TEST(CodeClassifierWindow, SelectShowsOnlyWhileASelectionWaitsAndHandsTheReferenceOver) {
  uikit::ScriptedUiService boxes;
  codtest::CodifierCatalogue cc;
  cc.assign(cc.material, cc.g02, {});
  // The catalogue window's selection command, as it takes a hand-over.
  QWidget catalogueWindow;
  auto* selectExt = new QAction(&catalogueWindow);
  selectExt->setObjectName(QStringLiteral("ActionSelectExt"));
  catalogueWindow.addAction(selectExt);
  QString received;
  QObject::connect(selectExt, &QAction::triggered,
                   [&] { uikit::windowOpener().call(codifier::kCodification2HandOver, &received); });
  for (bool waiting : {false, true}) {
    selectExt->setVisible(waiting);
    selectExt->setEnabled(false);  // no catalogue node chosen
    codtest::WhenShown<TfrmCodification2>([&](TfrmCodification2* w) {
      auto* select = w->findChild<QAction*>("ActionSelect");
      EXPECT_EQ(select->isVisible(), waiting);
      auto* tree = w->findChild<QTreeWidget*>("TreeView");
      const auto found = tree->findItems(QStringLiteral("02 - Группа 02"), Qt::MatchExactly);
      ASSERT_EQ(found.size(), 1);
      tree->setCurrentItem(found.front());
      auto* grid = w->findChild<QTableWidget*>("bgObjects");
      ASSERT_EQ(grid->rowCount(), 1);
      EXPECT_FALSE(select->isEnabled());
      grid->setCurrentCell(0, 0);
      EXPECT_EQ(select->isEnabled(), waiting);
      if (waiting) QTest::keyClick(grid, Qt::Key_Return, Qt::ControlModifier);
    });
    uikit::windowOpener().call(codifier::kShowCodification2);
    EXPECT_EQ(received.isEmpty(), !waiting);
  }
  EXPECT_EQ(received, catalogue::GetObjectReference(cc.material));
  QString none;
  EXPECT_FALSE(uikit::windowOpener().call(codifier::kCodification2HandOver, &none));
}

}  // namespace

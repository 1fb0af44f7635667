// The code classifier on the offscreen platform over the fixture catalogue,
// opened through its entry: "Выбрать" shows only while an automation
// client's pick waits in the catalogue window, and hands the chosen
// object's reference to it once the classifier has closed.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include "catalogue/SavedObject.h"
#include "codifier/testing/CodifierCatalogue.h"
#include "codifier_windows/Codification2Window.h"
#include "codifier_windows/tests/WhenShown.h"
#include "core/SharedServices.h"
#include "platform/ui/UiService.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/CodifierEntries.h"
#include "window_entries/MainWindowEntries.h"

namespace {

using codifier::TfrmCodification2;

TEST(CodeClassifierWindow, SelectShowsOnlyWhileASelectionWaitsAndHandsTheReferenceOverOnceClosed) {
  uikit::ScriptedUiService boxes;
  codtest::CodifierCatalogue cc;
  cc.assign(cc.material, cc.g02, {});
  // The catalogue window's waiting pick, as its entries answer.
  bool waiting = false;
  QStringList taken;
  uikit::ScopedWindowEntry waits(mainwindow::kSelectionWaiting, [&] { return waiting; });
  uikit::ScopedWindowEntry take(mainwindow::kTakeSelection, [&](const QString& reference) {
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the classifier has closed first";
    taken << reference;
    return true;
  });
  for (bool w : {false, true}) {
    waiting = w;
    codtest::WhenShown<TfrmCodification2>([&](TfrmCodification2* window) {
      auto* select = window->findChild<QAction*>("ActionSelect");
      EXPECT_EQ(select->isVisible(), w);
      auto* tree = window->findChild<QTreeWidget*>("TreeView");
      const auto found = tree->findItems(QStringLiteral("02 - Группа 02"), Qt::MatchExactly);
      ASSERT_EQ(found.size(), 1);
      tree->setCurrentItem(found.front());
      auto* grid = window->findChild<QTableWidget*>("bgObjects");
      ASSERT_EQ(grid->rowCount(), 1);
      EXPECT_FALSE(select->isEnabled());
      grid->setCurrentCell(0, 0);
      EXPECT_EQ(select->isEnabled(), w);
      QTest::keyClick(grid, Qt::Key_Return, Qt::ControlModifier);
      EXPECT_EQ(window->isVisible(), !w);
    });
    uikit::windowOpener().call(codifier::kShowCodification2, cc.session());
  }
  EXPECT_EQ(taken, QStringList({catalogue::GetObjectReference(cc.material)}));
  EXPECT_TRUE(boxes.boxes().isEmpty());
}

// A client that accepts only other classes is not offered the object.
TEST(CodeClassifierWindow, SelectIsDisabledForAClassTheClientDoesNotAccept) {
  codtest::CodifierCatalogue cc;
  cc.assign(cc.material, cc.g02, {});
  uikit::ScopedWindowEntry waits(mainwindow::kSelectionWaiting, [] { return true; });
  struct Accepting {
    QStringList before = core::SelectableClasses();
    Accepting() { core::SelectableClasses() = QStringList({QStringLiteral("SortamentEx")}); }
    ~Accepting() { core::SelectableClasses() = before; }
  } onlyInstances;
  codtest::WhenShown<TfrmCodification2>([&](TfrmCodification2* window) {
    auto* tree = window->findChild<QTreeWidget*>("TreeView");
    tree->setCurrentItem(tree->findItems(QStringLiteral("02 - Группа 02"), Qt::MatchExactly).value(0));
    window->findChild<QTableWidget*>("bgObjects")->setCurrentCell(0, 0);
    auto* select = window->findChild<QAction*>("ActionSelect");
    EXPECT_TRUE(select->isVisible());
    EXPECT_FALSE(select->isEnabled());
  });
  uikit::windowOpener().call(codifier::kShowCodification2, cc.session());
}

}  // namespace

// The set-up on the offscreen platform, reached from the codifier's
// "Настройка кодификатора...": the template the codifier codes with is
// locked and the panel says so; a new item of a template that has a
// typo-size item can only take a table no other item uses; a table added
// by keys goes again with Cancel; the picker gives a group its template.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include "catalogue/UndoManager.h"
#include "codifier/CodificationSetupLogic.h"
#include "codifier/testing/CodifierCatalogue.h"
#include "codifier_windows/CodificationSetupEditors.h"
#include "codifier_windows/CodificationSetupWindow.h"
#include "codifier_windows/CodificationWindow.h"
#include "codifier_windows/tests/NamedChild.h"
#include "codifier_windows/tests/WhenShown.h"
#include "platform/ui/UiService.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/CodifierEntries.h"

namespace {

using codifier::TfrmCodification;
using codifier::TfrmCodificationSetup;
using codtest::child;

// The tests reach the set-up from the codifier by its action, or the template picker in the same
// way, and work on the tabs for tables and templates. Windows are nested up to three deep, and the
// steps for each are queued before the action or key that opens it. Most picks are real mouse
// clicks on a row, which need the right window active and the grid in focus, so the helpers wait
// for both. Changes reach the catalogue while the windows are still open, so the tests compare
// counts before, during and after, and look at what Cancel or a rollback takes back.
class SetupWindow : public ::testing::Test {
 protected:
  static QTableWidget* gridOn(QWidget* page, const char* name) { return child<QTableWidget>(page, name); }
  // The grid of the window in front takes the keys.
  static void focus(QWidget* w) {
    w->window()->activateWindow();
    // Focus counts only in an active window, so activation is waited for first. A failed ASSERT
    // leaves just this helper, and the caller's steps go on.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w->window()));
    w->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([w] { return w->hasFocus(); }));
  }
  // Goes to the first row whose cell in `column` has exactly this text and makes it current by a
  // click. Every cell looked at must have an item, since its text is read without a null check.
  // When no row matches, the failure names the text.
  static void pickRow(QTableWidget* grid, const QString& text, int column) {
    for (int r = 0; r < grid->rowCount(); ++r)
      if (grid->item(r, column)->text() == text) {
        focus(grid);
        // The click goes to the viewport, because visualItemRect gives its rectangle in viewport
        // coordinates.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualItemRect(grid->item(r, column)).center());
        ASSERT_EQ(grid->currentRow(), r);
        return;
      }
    FAIL() << "no row " << text.toStdString();
  }
  // The codifier on `object` at `group`, then its set-up.
  void setupFrom(bo::BusinessObject* object, TCodificationGroup* group,
                 std::function<void(TfrmCodificationSetup*)> steps) {
    // Shows that the steps ran at all. They are captured by reference, which holds because the
    // entry call below ends before this function does.
    bool ran = false;
    codtest::WhenShown<TfrmCodification>([&](TfrmCodification* w) {
      w->SelectGroupNode(group);
      codtest::WhenShown<TfrmCodificationSetup>([&](TfrmCodificationSetup* s) {
        steps(s);
        ran = true;
      });
      // Triggered only after the set-up's steps are queued and the codifier stands on the wanted
      // group.
      child<QAction>(w, "ActionSetup")->trigger();
    });
    uikit::windowOpener().call(codifier::kShowCodifier, cc.session(), object);
    EXPECT_TRUE(ran);
  }

  uikit::ScriptedUiService boxes;
  codtest::CodifierCatalogue cc;
};

TEST_F(SetupWindow, WhatTheCodifierCodesWithIsLockedAndThePanelSaysSo) {
  // The codifier is opened on an object here, and that is what locks the profile template. The
  // next test opens it without an object and adds an item to the same template.
  setupFrom(cc.instance, cc.g001, [&](TfrmCodificationSetup* s) {
    auto* pages = child<QTabWidget>(s, "PageControl");
    auto* templates = pages->widget(2);
    pages->setCurrentIndex(2);
    auto* panel = child<QWidget>(s, "pnDisableEdit");
    pickRow(gridOn(templates, "bgTemplates"), cc.profileTemplate->Get_Name(), 0);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(child<QLabel>(s, "lblDisableCaption")->text(), cc.profileTemplate->Get_Name());
    EXPECT_FALSE(child<QAction>(templates, "ActionUpdateTemplate")->isEnabled());
    EXPECT_FALSE(child<QAction>(templates, "ActionNewItem")->isEnabled());
    pickRow(gridOn(templates, "bgItems"), QStringLiteral("Типоразмер"), 2);
    // The caption follows the last pick: the template's name first, now the item's full name.
    EXPECT_EQ(child<QLabel>(s, "lblDisableCaption")->text(), cc.sizeItem->Get_FullName());
    EXPECT_FALSE(child<QAction>(templates, "ActionDeleteItem")->isEnabled());
    // The grade template takes no part in coding this object, so the panel goes away.
    pickRow(gridOn(templates, "bgTemplates"), cc.gradeTemplate->Get_Name(), 0);
    EXPECT_FALSE(panel->isVisible());
    pages->setCurrentIndex(1);
    // The lock reaches the table as well, as the profile item takes its codes from it. The name is
    // in column 1 on this page, not in column 0 as for templates.
    pickRow(gridOn(pages->widget(1), "bgTables"), cc.profiles->Get_Name(), 1);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(child<QAction>(pages->widget(1), "ActionDeleteTable")->isEnabled());
    pages->setCurrentIndex(3);
    // The panel belongs to the page in front: the locked table is still current on page 1, but
    // nothing is locked on this one.
    EXPECT_FALSE(panel->isVisible());
  });
}

TEST_F(SetupWindow, ANewItemNextToATypoSizeItemTakesAnUnusedTable) {
  setupFrom(nullptr, cc.g02, [&](TfrmCodificationSetup* s) {
    auto* pages = child<QTabWidget>(s, "PageControl");
    pages->setCurrentIndex(2);
    auto* templates = pages->widget(2);
    pickRow(gridOn(templates, "bgTemplates"), cc.profileTemplate->Get_Name(), 0);
    auto* items = gridOn(templates, "bgItems");
    // Done before the editor's steps are queued, because focusing runs the event loop.
    focus(items);
    bool edited = false;
    codtest::WhenShown<codifier::TfrmCodificationTemplateItemEditor>([&](auto* editor) {
      EXPECT_EQ(editor->windowTitle(), QStringLiteral("Добавление элемента шаблона"));
      // The template already has its typo-size item, so a second one is not offered and the table
      // choice is preset.
      EXPECT_FALSE(child<QRadioButton>(editor, "rbTSV")->isEnabled());
      EXPECT_TRUE(child<QRadioButton>(editor, "rbTable")->isChecked());
      auto* tables = child<QComboBox>(editor, "bcbTable");
      // The profile table is used by the template's first item and is left out, so grades is the
      // one table to choose.
      ASSERT_EQ(tables->count(), 1);
      EXPECT_EQ(tables->itemText(0), cc.grades->Get_Name());
      tables->setFocus();
      // The table is chosen by key, and OK has to be on after it.
      QTest::keyClick(tables, Qt::Key_Down);
      ASSERT_TRUE(editor->OkButton()->isEnabled());
      QTest::mouseClick(editor->OkButton(), Qt::LeftButton);
      edited = true;
    });
    QTest::keyClick(items, Qt::Key_Insert);
    EXPECT_TRUE(edited);
    ASSERT_EQ(items->rowCount(), 3);
    // The grid counts items from 1, so the third shows 3, while Get_num counts from 0.
    EXPECT_EQ(items->item(2, 1)->text(), QStringLiteral("3"));
    QTest::mouseClick(child<QPushButton>(s, "btnOK"), Qt::LeftButton);
  });
  // Counted after the set-up has closed by OK, so the item has outlived the window.
  EXPECT_EQ(cc.profileTemplate->Get_items().Count(), 3);
}

TEST_F(SetupWindow, CancelTakesATableAddedByKeysBack) {
  const int before = cc.supply->Get_tables().Count();
  setupFrom(nullptr, cc.g02, [&](TfrmCodificationSetup* s) {
    auto* pages = child<QTabWidget>(s, "PageControl");
    pages->setCurrentIndex(1);
    auto* tables = gridOn(pages->widget(1), "bgTables");
    focus(tables);  // before the editor's steps are queued: focusing waits
    codtest::WhenShown<codifier::TfrmCodificationTableEditor>([&](auto* editor) {
      // OK is off at first and is expected on once the name and the attribute are filled in.
      EXPECT_FALSE(editor->OkButton()->isEnabled());
      auto* name = child<QLineEdit>(editor, "edName");
      name->setFocus();
      QTest::keyClicks(name, "T-4");
      auto* attribute = child<QComboBox>(editor, "bcbAttribute");
      // findText gives -1 for a missing text, which would leave no attribute chosen and show up in
      // the check of OK below.
      attribute->setCurrentIndex(attribute->findText(cc.supply->Get_FullName()));
      ASSERT_TRUE(editor->OkButton()->isEnabled());
      QTest::mouseClick(editor->OkButton(), Qt::LeftButton);
    });
    QTest::keyClick(tables, Qt::Key_Insert);
    // The table is in the catalogue as soon as its editor closes, before the set-up is confirmed.
    // Cancel therefore has something real to take back.
    EXPECT_EQ(cc.supply->Get_tables().Count(), before + 1);
    boxes.answer(uikit::AnswerYes);  // drop the changes
    QTest::mouseClick(child<QPushButton>(s, "btnCancel"), Qt::LeftButton);
    EXPECT_FALSE(s->isVisible());
  });
  // The same count as at the start: the added table is gone again.
  EXPECT_EQ(cc.supply->Get_tables().Count(), before);
}

// Without a level (the codifier of the catalogue window) the picker only
// picks: what it would change would be written outside any undo. Inside a
// caller's level (the codifier of an editor) it edits templates as the
// set-up does, and the caller's cancel takes that back.
TEST_F(SetupWindow, ThePickerGivesAGroupItsTemplateAndEditsOnlyInsideALevel) {
  // The actions that write to the catalogue. The two information actions are checked apart, since
  // they stay on with or without a level.
  const char* const changing[] = {"ActionNewTemplate", "ActionUpdateTemplate", "ActionDeleteTemplate",
                                  "ActionNewItem",     "ActionUpdateItem",     "ActionDeleteItem",
                                  "ActionMoveDown"};
  for (const bool level : {false, true}) {
    // The level is begun before the template is reset, so the rollback at the end of the pass
    // covers the reset too.
    if (level) catalogue::BeginTransaction();
    // The first pass leaves the grade template on the group. Without the reset, the second could
    // not tell a new choice from the old one.
    cc.g02->Set_template(nullptr);
    // The number of templates is kept to show that picking one neither adds nor removes any.
    const auto templates = codifier::SetupTemplates(cc.session()).size();
    bool ran = false;
    codtest::WhenShown<TfrmCodification>([&](TfrmCodification* w) {
      w->SelectGroupNode(cc.g02);
      codtest::WhenShown<QDialog>([&](QDialog* picker) {
        // The steps wait for a plain QDialog, so the object name is what says that this is the
        // picker.
        EXPECT_EQ(picker->objectName(), QStringLiteral("frmSelectCodificationTemplate"));
        auto* grid = child<QTableWidget>(picker, "bgTemplates");
        pickRow(grid, cc.profileTemplate->Get_Name(), 0);
        // An item has to be current as well, or the item actions would be off whatever the level.
        // It is the first of two, so moving it down is possible.
        pickRow(child<QTableWidget>(picker, "bgItems"), QStringLiteral("1"), 1);
        for (const char* name : changing)
          EXPECT_EQ(child<QAction>(picker, name)->isEnabled(), level) << name << " level " << level;
        EXPECT_TRUE(child<QAction>(picker, "ActionInformTemplate")->isEnabled());
        EXPECT_TRUE(child<QAction>(picker, "ActionInformItem")->isEnabled());
        // The choice is changed from the profile template to the grade template, so the result
        // shows that the row current at the click is the one taken.
        pickRow(grid, cc.gradeTemplate->Get_Name(), 0);
        QTest::mouseClick(child<QPushButton>(picker, "btnSelect"), Qt::LeftButton);
        ran = true;
      });
      child<QAction>(w, "ActionSelectTemplate")->trigger();
      EXPECT_EQ(child<QLineEdit>(w, "beTemplate")->text(), cc.gradeTemplate->Get_Name());
      EXPECT_TRUE(child<QAction>(w, "ActionUnSelectTemplate")->isEnabled());
    });
    uikit::windowOpener().call(codifier::kShowCodifier, cc.session(), nullptr);
    EXPECT_TRUE(ran);
    // The choice reaches the group in both passes: picking works without a level, only editing
    // needs one.
    EXPECT_EQ(cc.g02->Get_template(), cc.gradeTemplate);
    EXPECT_EQ(codifier::SetupTemplates(cc.session()).size(), templates);
    // Ends the level begun above and takes back the reset and the choice made in this pass.
    if (level) catalogue::RollbackTransaction();
  }
}

}  // namespace

namespace {

// Each set-up editor starts in its first field (the attribute editor in its
// topic) and Tab goes down its rows, then to the description.
TEST_F(SetupWindow, EditorsStartInTheirFirstFieldAndTabGoesDownTheRows) {
  // One level is held around all the editors, and the rollback at the end drops whatever was
  // written inside it.
  catalogue::BeginTransaction();
  struct Case {
    const char* what;
    // A maker and not a ready editor, so each window is built only when its turn comes and is
    // destroyed before the next is made.
    std::function<std::unique_ptr<codifier::SetupEditor>()> make;
    std::vector<const char*> tabs;  // the focus first, then after each Tab
  };
  const Case cases[] = {
      {"new template",
       [&] { return std::make_unique<codifier::TfrmCodificationTemplateEditor>(cc.session(), 0, nullptr); },
       {"edName", "Description"}},
      {"template changed",
       [&] {
         return std::make_unique<codifier::TfrmCodificationTemplateEditor>(cc.session(), 1,
                                                                           cc.profileTemplate);
       },
       {"edName", "Description"}},
      {"table changed",
       [&] { return std::make_unique<codifier::TfrmCodificationTableEditor>(cc.session(), 1, cc.grades); },
       {"edName", "seCodeSize", "bcbAttribute"}},
      {"attribute changed",
       [&] {
         return std::make_unique<codifier::TfrmCodificationAttributeEditor>(cc.session(), 1, cc.supply);
       },
       {"bcbTopic", "Description"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<codifier::SetupEditor> editor = c.make();
    editor->show();
    editor->activateWindow();
    // The application has a focus widget only while one of its windows is active, so the steps
    // below cannot start earlier.
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    for (size_t i = 0; i < c.tabs.size(); ++i) {
      // Tab goes to whatever has the focus now, and the first round only looks. Three names thus
      // mean two Tabs: for the table, edName, then seCodeSize, then bcbAttribute.
      if (i > 0) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QWidget* focus = QApplication::focusWidget();
      ASSERT_NE(focus, nullptr);
      // A spin box's focus is on its line edit.
      const QString name = focus->objectName().isEmpty() && focus->parentWidget()
                               ? focus->parentWidget()->objectName()
                               : focus->objectName();
      EXPECT_EQ(name, QString::fromLatin1(c.tabs[i])) << i;
    }
    // Each editor is closed by rejecting it, so that it does not stay open beside the next.
    editor->reject();
  }
  catalogue::GetUndoManager()->RollbackTransaction();
}

}  // namespace

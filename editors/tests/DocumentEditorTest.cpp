// The document editor and the template page on the offscreen platform, over
// the sample, reached through the editor's entry as the main window calls
// it and driven by clicks and keys.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

#include "catalogue/BoldDataModule.h"
#include "catalogue/UndoManager.h"
#include "editors/document/DocumentEditorDialog.h"
#include "editors/template/FieldDefDialog.h"
#include "editors/template/TemplatePanel.h"
#include "editors/tests/DocumentCatalogue.h"
#include "platform/ui/Commands.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/EditorsEntries.h"
#include "window_entries/MainWindowEntries.h"
#include "window_entries/PropertiesEntries.h"

using namespace editors;
using editors::testing::settle;

namespace {

// Runs `step` on the modal window of that name once it is up.
void whenModalNamed(const QString& name, std::function<void(QWidget*)> step) {
  // A modal window runs its own event loop and holds up the caller, so the step has to come from a
  // timer inside that loop. Call this before the action that opens the window.
  auto* timer = new QTimer(qApp);
  timer->setObjectName(editors::testing::kWaitingForModal);
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, name, step] {
    QWidget* modal = QApplication::activeModalWidget();
    // Any other modal window in front just means another try 10 ms later.
    if (!modal || !modal->isVisible() || modal->objectName() != name) return;
    // The timer is stopped before the step runs, because the step may open further modal windows.
    // Their event loops would otherwise fire it again and run the same step twice.
    timer->stop();
    timer->setObjectName(QString());
    // Deletion is put off because the running lambda, with the step it holds, belongs to this
    // timer's connection.
    timer->deleteLater();
    step(modal);
  });
  timer->start();
}

// Without a position the click goes to the widget's centre, which on a wide check box or radio
// button can miss the part that reacts.
void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(4, 4)); }

// Drives the editor through its window entry, on the conditions, pattern, property and field that
// the base fixture has saved. A test passes its steps to edit(), and the helpers below turn
// template actions and fields into the widgets to click.
class DocumentEditor : public editors::testing::DocumentCatalogue {
 protected:
  DocumentEditor() { uikit::SetEditingMode(true); }

  // The editor through its entry, `steps` run on it while it is up.
  TGOST* edit(int mode, TGOST* document, std::function<void(DocumentEditorDialog*)> steps) {
    // The watcher comes first, as the call below returns only when the editor closes. The steps
    // must therefore end with btnOK or btnExit. The tests expect the document back after OK and
    // null after a cancel.
    whenModalNamed(QStringLiteral("frmDocumEditor"),
                   [steps](QWidget* w) { steps(static_cast<DocumentEditorDialog*>(w)); });
    return uikit::windowOpener().call(kEditDocument, mode, document, quintptr(0));
  }
  static void showTemplate(DocumentEditorDialog* d) {
    QTabBar* bar = d->pages()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(d->pages()->indexOf(d->templatePage())).center());
    settle();
  }
  static void press(TemplatePanel* t, TemplateAction a) {
    // The action's own tool button is clicked instead of triggering the action, so the toolbar is
    // tested along with it.
    auto* button = qobject_cast<QToolButton*>(t->findChild<QToolBar*>()->widgetForAction(t->action(a)));
    // A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_NE(button, nullptr);
    click(button);
  }
  // The panels stand in the order of the logic's fields, so one index serves both. A field that is
  // no longer in the template has index -1 and gives null.
  static FieldPanel* panelOf(TemplatePanel* t, TemplateLogic& l, TFieldDef* f) {
    const int i = l.indexOf(f);
    return i < 0 ? nullptr : t->panels()[size_t(i)];
  }
  static QPushButton* button(QWidget* w, const char* name) {
    return w->findChild<QPushButton*>(QString::fromLatin1(name));
  }
};

// Walks through a declined deletion, a confirmed one that empties the template, and a new base
// field, then cancels it all.
TEST_F(DocumentEditor, AnEmptyTemplateOffersOnlyTheBaseFieldAtTheLeftHalfwayDown) {
  catalogue::TransactionForWindow level;
  int boxHeight = -1;
  edit(core::EditChange, conditions, [&](DocumentEditorDialog* d) {
    showTemplate(d);
    TemplatePanel* t = d->templatePanel();
    TemplateLogic& l = *d->documentLogic().templateLogic();
    click(t->panels()[0]);
    EXPECT_EQ(t->statusBar()->findChild<QLabel*>("StatusBarFDType")->text(), QStringLiteral("Атрибут"));
    EXPECT_TRUE(t->action(TemplateAction::Top)->isEnabled());
    EXPECT_TRUE(t->action(TemplateAction::Property)->isEnabled());
    EXPECT_FALSE(t->action(TemplateAction::CenterRight)->isEnabled()) << "the fraction line is there";
    // Answers are set before the click, since the question comes up and is closed while the click
    // is still being handled.
    ui.answer(uikit::AnswerNo);
    press(t, TemplateAction::Delete);
    EXPECT_EQ(l.count(), pattern->Get_fieldDef().Count()) << "declined: nothing goes";
    EXPECT_EQ(t->panels()[0]->palette().color(QPalette::Window), QColor(Qt::yellow));
    ui.answer(uikit::AnswerYes);
    press(t, TemplateAction::Delete);
    // Only the first field was selected, yet the others go with it, as they are based on it
    // directly or through one another.
    ASSERT_EQ(l.count(), 0);
    EXPECT_TRUE(t->panels().empty());
    for (int a = 0; a < kTemplateActionCount; ++a)
      EXPECT_EQ(t->action(TemplateAction(a))->isEnabled(), a == int(TemplateAction::None)) << a;
    // The remembered type outlives a test. Had it stayed at property, the new field would open its
    // dialog, as the next test shows, and nothing here is waiting to close it.
    LastFieldType() = ftText;
    press(t, TemplateAction::None);
    ASSERT_EQ(t->panels().size(), 1u);
    boxHeight = t->box()->viewport()->height();
    // The left edge is fixed at 4 and the top is half the visible height: a viewport 300 high puts
    // the 60 by 24 panel at y = 150.
    EXPECT_EQ(t->panels()[0]->geometry(), QRect(4, boxHeight / 2, 60, 24));
    ui.answer(uikit::AnswerYes);  // the rollback question
    click(button(d, "btnExit"));
  });
  // Still -1 would mean that the steps never got as far as the new field.
  EXPECT_GT(boxHeight, 0);
  EXPECT_EQ(ui.boxes().first().text, QStringLiteral("Удаление полей шаблона обозначения"));
  // The template held a single field when it was cancelled, so more than one shows that the old
  // fields are back.
  EXPECT_GT(pattern->Get_fieldDef().Count(), 1) << "cancel brought the template back";
}

// The property window is replaced by a stub that keeps the callback, and the test calls it as if a
// property had been picked. The first dialog is confirmed, which makes property the remembered
// type; the second must then open by itself.
TEST_F(DocumentEditor, APropertyFieldConfirmedMakesTheNextNewFieldOneAndOpensItsDialog) {
  std::function<void(int, bo::BusinessObject*, int&)> choose;
  uikit::ScopedWindowEntry dock(
      properties::kDockPropDefManager,
      [&](const catalogue::Session&, int operations, bo::BusinessObject*, const QString& filter,
          QWidget* host, bool, std::function<void(int, bo::BusinessObject*, int&)> cb) {
        EXPECT_EQ(operations, 16);
        // The fixture creates its property with status 3, so it would pass this filter.
        EXPECT_EQ(filter, QStringLiteral("status=3"));
        choose = cb;
        return new QWidget(host);
      });
  catalogue::TransactionForWindow level;
  // Starting from text makes sure that the property type found later comes from confirming the
  // dialog.
  LastFieldType() = ftText;
  bool secondOpened = false;
  edit(core::EditChange, conditions, [&](DocumentEditorDialog* d) {
    showTemplate(d);
    TemplatePanel* t = d->templatePanel();
    TemplateLogic& l = *d->documentLogic().templateLogic();
    TFieldDef* base = l.field(0);
    whenModalNamed(QStringLiteral("frmFieldDef"), [&](QWidget* f) {
      click(f->findChild<QRadioButton*>("rgType1"));
      EXPECT_FALSE(button(f, "btnOK")->isEnabled()) << "no property yet";
      int answer = 1;
      // The dialog must have asked for the property window by now; calling an empty std::function
      // would throw.
      ASSERT_TRUE(choose);
      choose(0, condition, answer);
      EXPECT_TRUE(button(f, "btnOK")->isEnabled());
      EXPECT_EQ(f->findChild<QStatusBar*>("StatusBar")->currentMessage(), condition->Get_Name());
      click(button(f, "btnOK"));
    });
    QTest::mouseDClick(panelOf(t, l, base), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(base->Get_FieldType(), int(ftProperty));
    EXPECT_EQ(base->Get_propDef(), condition);
    EXPECT_EQ(LastFieldType(), int(ftProperty));

    // Selects the field that the new one is to be placed next to.
    click(panelOf(t, l, field));
    whenModalNamed(QStringLiteral("frmFieldDef"), [&](QWidget* f) {
      secondOpened = true;
      EXPECT_TRUE(f->findChild<QRadioButton*>("rgType1")->isChecked());
      // Leaving this dialog by Exit does not take the new field away: it is still selected and
      // based on its neighbour below.
      click(button(f, "btnExit"));
    });
    press(t, TemplateAction::CenterRight);
    TFieldDef* added = l.selectedField();
    EXPECT_EQ(added->Get_basedOn(), field);
    EXPECT_EQ(added->Get_FieldType(), int(ftProperty));
    click(button(d, "btnOK"));
  });
  // The checks in the second watcher run only if the dialog appears. Without this flag a dialog
  // that never came would go unnoticed.
  EXPECT_TRUE(secondOpened);
  // Puts the shared type back for the tests that run after this one.
  LastFieldType() = ftText;
}

TEST_F(DocumentEditor, TheFieldDialogKeepsTheTypedPrefixAndCancelChangesNothing) {
  catalogue::TransactionForWindow level;
  TFieldDef* text = nullptr;
  for (auto* o : pattern->Get_fieldDef())
    if (static_cast<TFieldDef*>(o)->Get_Expression() == u"sortamentMaterial.material.name")
      text = static_cast<TFieldDef*>(o);
  ASSERT_NE(text, nullptr);
  const QString expression = text->Get_Expression();
  edit(core::EditChange, conditions, [&](DocumentEditorDialog* d) {
    showTemplate(d);
    TemplatePanel* t = d->templatePanel();
    TemplateLogic& l = *d->documentLogic().templateLogic();
    click(panelOf(t, l, text));
    whenModalNamed(QStringLiteral("frmFieldDef"), [&](QWidget* f) {
      auto* prefix = f->findChild<QLineEdit*>("edPrefix");
      auto* blank = f->findChild<QCheckBox*>("cbBlank");
      EXPECT_TRUE(f->findChild<QCheckBox*>("cbMasked")->isChecked());
      prefix->setFocus();
      QTest::keyClicks(prefix, QStringLiteral("No "));
      // Checking the box replaces the prefix by a single space, and unchecking it brings back the
      // typed "No ".
      click(blank);
      EXPECT_EQ(prefix->text(), QStringLiteral(" "));
      click(blank);
      EXPECT_EQ(prefix->text(), QStringLiteral("No "));
      // The type and the text are changed too, so that Cancel has more than the prefix to drop.
      click(f->findChild<QRadioButton*>("rgType3"));
      QTest::keyClicks(f->findChild<QLineEdit*>("edText"), QStringLiteral("extra"));
      click(button(f, "btnExit"));
    });
    press(t, TemplateAction::Property);
    // Read while the editor is still open, so it is the field dialog's own Cancel that is tested,
    // not a rollback of the whole document.
    EXPECT_EQ(text->Get_FieldType(), int(ftAttribute));
    EXPECT_EQ(text->Get_Expression(), expression);
    EXPECT_TRUE(text->Get_Prefix().isEmpty());
    click(button(d, "btnOK"));
  });
}

TEST_F(DocumentEditor, AMaterialStandardListsItsVisibleMaterialsAndConditionsOnlyTheTemplate) {
  // The fixture's conditions carry the same name, so it is the class in the query that tells the
  // two documents apart.
  auto* standard = first<TGOST>(QStringLiteral("GOST_Mat.allInstances->select(name = varName)"),
                                QStringLiteral("ГОСТ 1050-2013"));
  ASSERT_NE(standard, nullptr);
  const auto expected =
      bo::ocl::evaluate(sys(), standard, u"material->select(visibleFlat)->orderby(displayName)").objects;
  ASSERT_FALSE(expected.empty());
  std::vector<std::pair<int, TMaterial*>> shown;
  // Stands in for the material editor and records what it was asked to open, so no second window
  // appears.
  uikit::ScopedWindowEntry material(kEditMaterial, [&](int mode, TMaterial* m, quintptr) {
    shown.emplace_back(mode, m);
    return false;
  });
  edit(core::EditInfo, standard, [&](DocumentEditorDialog* d) {
    EXPECT_TRUE(d->pages()->isTabVisible(d->pages()->indexOf(d->objectsPage())));
    EXPECT_EQ(d->pages()->tabText(d->pages()->indexOf(d->objectsPage())), QStringLiteral("Материалы"));
    EXPECT_FALSE(d->pages()->isTabVisible(d->pages()->indexOf(d->templatePage())));
    EXPECT_EQ(d->objectsGrid()->model()->rowCount(), int(expected.size()));
    EXPECT_TRUE(d->informAction()->isEnabled());
    QTabBar* tabs = d->pages()->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {},
                      tabs->tabRect(d->pages()->indexOf(d->objectsPage())).center());
    auto* bar = d->objectsPage()->findChild<QToolBar*>();
    // The test selects no row, so the action must take the first one, which is the first material
    // by display name.
    click(bar->widgetForAction(d->informAction()));
    // An expectation with an if, not an assertion: an assertion would leave the steps before the
    // OK click and the editor would stay open.
    EXPECT_EQ(shown.size(), 1u);
    if (shown.size() == 1) {
      EXPECT_EQ(shown[0].first, int(core::EditInfo));
      EXPECT_EQ(shown[0].second, expected.front());
    }
    click(button(d, "btnOK"));
  });
  edit(core::EditInfo, conditions, [&](DocumentEditorDialog* d) {
    EXPECT_FALSE(d->pages()->isTabVisible(d->pages()->indexOf(d->objectsPage())));
    EXPECT_TRUE(d->pages()->isTabVisible(d->pages()->indexOf(d->templatePage())));
    showTemplate(d);
    TemplatePanel* t = d->templatePanel();
    // When only viewing, the field's dialog can still be opened, but the actions that change the
    // template are hidden.
    for (int a = 0; a < kTemplateActionCount; ++a)
      EXPECT_EQ(t->action(TemplateAction(a))->isVisible(), a == int(TemplateAction::Property)) << a;
    click(button(d, "btnOK"));
  });
}

TEST_F(DocumentEditor, RemovingAPropertyFieldDeletesItsValuesOnOk) {
  // To begin with, each instance of the template has one value of the property, as the fixture set
  // it.
  ASSERT_EQ(values(condition), instances());
  catalogue::TransactionForWindow level;
  TGOST* answer = edit(core::EditChange, conditions, [&](DocumentEditorDialog* d) {
    showTemplate(d);
    TemplatePanel* t = d->templatePanel();
    TemplateLogic& l = *d->documentLogic().templateLogic();
    click(panelOf(t, l, field));
    ui.answer(uikit::AnswerYes);
    // The key goes to the first panel although another field is selected: deletion follows the
    // selection, not the panel that gets the key.
    QTest::keyClick(t->panels()[0], Qt::Key_Delete);
    EXPECT_EQ(l.indexOf(field), -1);
    click(button(d, "btnOK"));
  });
  EXPECT_EQ(answer, conditions);
  // The definition itself outlives the field, so its values can still be counted through it.
  EXPECT_EQ(values(condition), 0);
}

// Deleting a branch that fails half-way (another program took the fields'
// table away, and the property field's definition must read its fields)
// tells the error and leaves the template as it was: the text field built
// on the property field, deleted first, is back.
TEST_F(DocumentEditor, ABranchDeletionThatFailsTellsTheErrorAndChangesNothing) {
  cattest::FieldSpec spec;
  spec.expression = QStringLiteral("текст");
  // Based on the property field, so deleting that field has to take this one first.
  spec.parent = field;
  spec.alignment = 1;
  TFieldDef* text = cattest::addField(sys(), pattern, spec);
  catalogue::SaveChanges();
  // Closing the system below ends the life of its objects. From there on the fixture's pointers
  // must not be used, and the two fields are found again by these ids.
  const qint64 childId = text->id();
  const qint64 fieldId = field->id();
  // Read afresh: the definition's fields are read when first needed.
  auto* dm = catalogue::BoldDataModule();
  EXPECT_TRUE(dm->CloseSystem().isEmpty());
  dm->OpenSystem();
  auto* document = first<TGOST_TU>(QStringLiteral("GOST_TU.allInstances->select(name = varName)"),
                                   QStringLiteral("ГОСТ 1050-2013"));
  ASSERT_NE(document, nullptr);
  catalogue::TransactionForWindow level;
  edit(core::EditChange, document, [&](DocumentEditorDialog* d) {
    showTemplate(d);
    TemplatePanel* t = d->templatePanel();
    TemplateLogic& l = *d->documentLogic().templateLogic();
    const int count = l.count();
    TFieldDef* property = nullptr;
    TFieldDef* child = nullptr;
    for (int i = 0; i < count; ++i) {
      if (l.field(i)->id() == fieldId) property = l.field(i);
      if (l.field(i)->id() == childId) child = l.field(i);
    }
    ASSERT_NE(property, nullptr);
    ASSERT_NE(child, nullptr);
    click(panelOf(t, l, property));
    // Taken away only now, when the template is on screen and selected, so that the deletion is
    // what fails.
    renameAsAnotherProgram(QStringLiteral("FIELDDEF"), QStringLiteral("FIELDS_AWAY"));
    ui.answer(uikit::AnswerYes);
    QTest::keyClick(t->panels()[0], Qt::Key_Delete);
    // The key press is handled in full before it returns, so the table is back in time for the
    // rollback and for the count at the end.
    renameAsAnotherProgram(QStringLiteral("FIELDS_AWAY"), QStringLiteral("FIELDDEF"));
    ASSERT_EQ(ui.boxes().size(), 2);  // the question, then the error
    EXPECT_EQ(ui.boxes()[1].icon, QMessageBox::Critical);
    EXPECT_FALSE(child->isDeleted());
    EXPECT_FALSE(property->isDeleted());
    EXPECT_EQ(child->Get_basedOn(), property);
    EXPECT_EQ(l.count(), count);
    // The selection is restored too, and each field has its panel again.
    EXPECT_EQ(l.selected(), l.indexOf(property));
    EXPECT_EQ(int(t->panels().size()), count);
    ui.answer(uikit::AnswerYes);  // the taken-back fields count as touched: drop
    click(button(d, "btnExit"));
  });
  // Asks the table directly, as the objects in memory could look right while the rows were gone.
  EXPECT_EQ(storedNumber(QStringLiteral("SELECT COUNT(*) FROM FIELDDEF WHERE BOLD_ID IN (?, ?)"),
                         {fieldId, childId}),
            2);
}

TEST_F(DocumentEditor, ViewingATemplateWithALostPropertyLeavesNoUnsavedChange) {
  // Saved as a property field without a definition, so the check at the end sees only what viewing
  // has changed.
  field->Set_propDef(nullptr);
  catalogue::SaveChanges();
  edit(core::EditInfo, conditions, [&](DocumentEditorDialog* d) {
    showTemplate(d);
    TemplatePanel* t = d->templatePanel();
    TemplateLogic& l = *d->documentLogic().templateLogic();
    FieldPanel* p = panelOf(t, l, field);
    click(p);
    EXPECT_EQ(p->findChild<QLabel*>("caption")->text(), QStringLiteral("?"));
    EXPECT_EQ(t->statusBar()->findChild<QLabel*>("StatusBarFDInfo")->text(), QStringLiteral("?"));
    whenModalNamed(QStringLiteral("frmFieldDef"), [&](QWidget* f) {
      // With no property to refer to, the dialog cannot be confirmed and only Exit is left.
      EXPECT_FALSE(button(f, "btnOK")->isEnabled());
      click(button(f, "btnExit"));
    });
    press(t, TemplateAction::Property);
    click(button(d, "btnOK"));
  });
  // Showing the field and opening its dialog must not turn it into another type.
  EXPECT_EQ(field->Get_FieldType(), int(ftProperty));
  EXPECT_FALSE(catalogue::HasUnsavedChanges(sys()));
}

TEST_F(DocumentEditor, CancelAfterTypingKeepsTheStoredNameAlsoWithNoLevelOpen) {
  const QString stored = conditions->Get_Name();
  // -1 stands for no open level. The other cancel tests open one themselves; here the editor has
  // to manage without it.
  ASSERT_EQ(level(), -1);
  TGOST* answer = edit(core::EditChange, conditions, [&](DocumentEditorDialog* d) {
    d->nameEdit()->selectAll();
    QTest::keyClicks(d->nameEdit(), QStringLiteral("GOST 0000"));
    QTest::keyClicks(d->urlEdit(), QStringLiteral("/nowhere.pdf"));
    EXPECT_TRUE(d->openAction()->isEnabled());
    ui.answer(uikit::AnswerYes);  // drop the changes
    click(button(d, "btnExit"));
  });
  EXPECT_EQ(answer, nullptr);
  EXPECT_EQ(conditions->Get_Name(), stored);
  EXPECT_TRUE(conditions->Get_URL().isEmpty());
  // Whatever level the editor opened for itself must be closed again.
  EXPECT_EQ(level(), -1);
  EXPECT_FALSE(catalogue::HasUnsavedChanges(sys()));
}

// A location typed alone, then Cancel: the rollback question comes; No
// keeps the editor with the text, Yes drops it.
TEST_F(DocumentEditor, CancelAfterTypingALocationAsksBeforeDroppingIt) {
  catalogue::TransactionForWindow level;
  bool stayed = false;
  TGOST* answer = edit(core::EditChange, conditions, [&](DocumentEditorDialog* d) {
    QTest::keyClicks(d->urlEdit(), QStringLiteral("/nowhere.pdf"));
    ui.answer(uikit::AnswerNo);
    click(button(d, "btnExit"));
    // Read inside the steps, because after the second Exit the window is gone.
    stayed = d->isVisible() && d->urlEdit()->text() == QStringLiteral("/nowhere.pdf");
    ui.answer(uikit::AnswerYes);
    click(button(d, "btnExit"));
  });
  EXPECT_TRUE(stayed) << "No keeps the editor and the typed location";
  EXPECT_EQ(answer, nullptr);
  // One question for each press of Exit, the first answered No and the second Yes.
  ASSERT_EQ(ui.boxes().size(), 2);
  // The flag is compared as a whole mask, so a box with only part of its bits would not pass.
  EXPECT_EQ(ui.boxes()[0].flags & uikit::BoxYesNo, uikit::BoxYesNo);
  EXPECT_TRUE(conditions->Get_URL().isEmpty());
}

// The information window wraps a long description at its width.
TEST_F(DocumentEditor, TheInformationWindowWrapsALongDescription) {
  // One paragraph of 400 characters without a line break: 40 of lead text and eight times 45.
  conditions->Set_Description(
      QStringLiteral("Технические условия на поставку проката %1")
          .arg(QStringLiteral("с указанием марки стали и состояния поставки ").repeated(8))
          .toUtf8());
  int sideways = -1;
  edit(core::EditInfo, conditions, [&](DocumentEditorDialog* d) {
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Информация"));
    auto* text = d->findChild<QTextEdit*>(QStringLiteral("fRE"));
    ASSERT_NE(text, nullptr);
    // The text has to be laid out before its scroll range means anything.
    settle();
    sideways = text->horizontalScrollBar()->maximum();
    click(button(d, "btnExit"));
  });
  // A range of 0 means there is nothing to scroll to. The starting -1 would show that the range
  // was never read.
  EXPECT_EQ(sideways, 0) << "no line runs past the pane";
}

TEST_F(DocumentEditor, ANewDocumentStartsWithItsPlaceholderAndOpensItsLocation) {
  catalogue::TransactionForWindow level;
  edit(core::EditAdd, conditions, [&](DocumentEditorDialog* d) {
    // The conditions are passed in, but a new document does not take over their name.
    EXPECT_EQ(d->nameEdit()->text(), QStringLiteral("<Новый документ>"));
    d->urlEdit()->setText(home.path() + QStringLiteral("/нет.pdf"));
    click(d->findChild<QPushButton*>("btnOpen"));
    ui.answer(uikit::AnswerYes);
    click(button(d, "btnExit"));
  });
  ASSERT_FALSE(ui.boxes().isEmpty());
  // The missing file is reported first; the rollback question answered above comes after it.
  EXPECT_EQ(ui.boxes().first().text, QStringLiteral("Файл \"%1/нет.pdf\" не найден.").arg(home.path()));
}

// OK has the catalogue window draw its instances anew, once the change is
// committed, so their designations follow the template; Cancel does not.
TEST_F(DocumentEditor, OkRedrawsTheCatalogueWindowsInstancesAfterTheCommit) {
  // Pairs the button that closes the editor with the number of redraws it should cause.
  struct Case {
    const char* button;
    int redrawn;
  };
  for (const Case c : {Case{"btnOK", 1}, Case{"btnExit", 0}}) {
    SCOPED_TRACE(c.button);
    int redrawn = 0;
    bool unsaved = true;
    uikit::ScopedWindowEntry refresh(mainwindow::kRefreshInstanceGrid, [&] {
      ++redrawn;
      // Taken at the moment of the redraw: a level of 0 or more means that the change is not
      // committed yet.
      unsaved = level() >= 0;
    });
    {
      // This level ends with the block, before the counts are checked, so a redraw that comes only
      // at its end is counted as well.
      catalogue::TransactionForWindow opened;
      edit(core::EditChange, conditions, [&](DocumentEditorDialog* d) {
        showTemplate(d);
        click(button(d, c.button));
      });
    }
    EXPECT_EQ(redrawn, c.redrawn);
    // The order matters only where a redraw is due. For btnExit the count is 0, so the first half
    // is true and the untouched flag is ignored; for btnOK the flag must have become false.
    EXPECT_TRUE(!c.redrawn || !unsaved) << "drawn before the commit";
  }
}

}  // namespace

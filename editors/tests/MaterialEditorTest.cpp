// The material editor on the offscreen platform over a copy of the sample
// catalogue: code and applicability, the code's uniqueness at OK with its
// messages, substitutes (the picker's refusals, rows shown at once, a
// cancel rolling them back, conditions kept per row), and the standard.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <memory>

#include "admin/AdminCommon.h"
#include "catalogue/BoldDataModule.h"
#include "catalogue/Categories.h"
#include "catalogue/Session.h"
#include "catalogue/UndoManager.h"
#include "core/BORegistry.h"
#include "core/Messages.h"
#include "core/SharedServices.h"
#include "editors/base/DescEditor.h"
#include "editors/material/MaterialEditorDialog.h"
#include "editors/tests/EditorCatalogue.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/testkit/TempHome.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/CodifierEntries.h"
#include "window_entries/EditorsEntries.h"
#include "window_entries/MainWindowEntries.h"

using namespace editors;

namespace {

using editors::testing::settle;

using PickerCallback = mainwindow::TPickerCallback;
using mainwindow::kSelectDocument;

// Fixture that keeps one editor dialog at a time over the catalogue its base class supplies. A
// test finds a material, arranges its data, calls open, works the widgets and then checks both the
// widgets and the objects behind them. Answers to message boxes go in through ui before the action
// that asks.
class MaterialEditor : public editors::testing::EditorCatalogue {
 protected:
  // The editing mode is a switch of the whole process, and with it off "add" and "delete" are
  // disabled, so each test starts by turning it on.
  MaterialEditor() { uikit::SetEditingMode(true); }
  // A derived destructor runs before that of its base, so the dialog goes while the catalogue it
  // works on still exists.
  ~MaterialEditor() override { dialog.reset(); }
  // The name travels as the query variable varName, so it needs no quoting whatever characters it
  // holds. A miss is recorded as a failure but does not stop the test: the null pointer goes back
  // to the caller.
  template <class T>
  T* find(const QString& className, const QString& name) {
    T* o = first<T>(className + QStringLiteral(".allInstances->select(name = varName)"), name);
    EXPECT_NE(o, nullptr) << className.toStdString() << " " << name.toStdString();
    return o;
  }
  // The editor writes into the objects while it is open, so every mode but EditInfo first begins a
  // transaction level that a cancel can roll back. The returned reference is good until dialog is
  // reset or the next open replaces it.
  MaterialEditorDialog& open(int mode, TMaterial* material) {
    if (mode != core::EditInfo) catalogue::BeginTransaction();
    dialog = std::make_unique<MaterialEditorDialog>(
        std::make_unique<MaterialEditorLogic>(mode, material, catalogue::ProgramContext()));
    dialog->fill();
    dialog->show();
    return *dialog;
  }
  // Goes through key events rather than setText, so the dialog sees edits as a user makes them.
  // The selection is deleted first, which makes an empty code a real edit too.
  void typeCode(const QString& code) {
    dialog->codeEdit()->setFocus();
    dialog->codeEdit()->selectAll();
    QTest::keyClick(dialog->codeEdit(), Qt::Key_Backspace);
    if (!code.isEmpty()) QTest::keyClicks(dialog->codeEdit(), code);
  }

  std::unique_ptr<MaterialEditorDialog> dialog;
};

}  // namespace

TEST_F(MaterialEditor, ACodeTicksAndLocksTheApplicability) {
  auto* m = find<TMaterial>("Material", "Сталь 10");
  // Starts without a code and not applicable, so the box begins clear and each later change of it
  // comes from the typing.
  m->Set_Code(QString());
  m->Set_Ability(0);
  MaterialEditorDialog& d = open(core::EditChange, m);
  EXPECT_EQ(d.objectName(), "frmMaterialEditor");
  EXPECT_FALSE(d.abilityBox()->isChecked());
  EXPECT_TRUE(d.abilityBox()->isEnabled());
  typeCode("1234");
  EXPECT_TRUE(d.abilityBox()->isChecked());
  EXPECT_FALSE(d.abilityBox()->isEnabled());
  // typeCode first removes "1234" and then types three blanks. The field is not empty, yet the box
  // must clear and unlock as it does for no code.
  typeCode("   ");
  EXPECT_FALSE(d.abilityBox()->isChecked()) << "blanks are no code";
  EXPECT_TRUE(d.abilityBox()->isEnabled());
  // Without a code the user decides.
  d.abilityBox()->click();
  EXPECT_TRUE(d.abilityBox()->isChecked());
  // The field still holds the three blanks here. OK stores an empty code, not the blanks, and
  // takes the user's own tick as Ability 1.
  d.okButton()->click();
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(m->Get_Ability(), 1);
  EXPECT_EQ(m->Get_Code(), QString());
}

// A material without a code, edited without typing one: OK writes no
// empty code over the missing one, so the save changes (and a conflict
// names) no "Код".
TEST_F(MaterialEditor, AnEmptyCodeFieldLeavesAMissingCodeAlone) {
  auto* m = find<TMaterial>("Material", "Сталь 10");
  // An invalid QVariant stands for a missing value, which is a different state from a stored empty
  // text.
  m->setValue(TMaterial::kCode, QVariant());
  MaterialEditorDialog& d = open(core::EditChange, m);
  d.okButton()->click();
  EXPECT_FALSE(d.isVisible());
  // Asks the raw value, because a null QString compares equal to an empty one and a comparison of
  // texts could not tell missing from empty.
  EXPECT_FALSE(m->value(TMaterial::kCode).isValid());
}

TEST_F(MaterialEditor, ACodeAssignedMeanwhileShowsAtOnce) {
  auto* m = find<TMaterial>("Material", "Сталь 15");
  m->Set_Code(QString());
  int calls = 0;
  // The stub stands in for the codifier window and writes the code straight into the material,
  // behind the dialog's back. The field can show "77-01" only if the dialog reads the material
  // again afterwards.
  const uikit::ScopedWindowEntry codifier(codifier::kShowCodifier,
                                          [&](const catalogue::Session&, bo::BusinessObject* o) {
                                            ++calls;
                                            static_cast<TMaterial*>(o)->Set_Code("77-01");
                                          });
  MaterialEditorDialog& d = open(core::EditChange, m);
  d.codificationButton()->click();
  settle();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(d.codeEdit()->text(), "77-01");
  EXPECT_TRUE(d.abilityBox()->isChecked());
  EXPECT_FALSE(d.abilityBox()->isEnabled());
}

// The codifier opened from a new material sees the name typed, not the
// placeholder; Cancel takes the material back whole.
TEST_F(MaterialEditor, TheCodifierSeesTheTypedNameOfANewMaterial) {
  auto* group = find<TMaterialGroup>("MaterialGroup", "Стали углеродистые качественные конструкционные");
  ASSERT_NE(group, nullptr);
  catalogue::BeginTransaction();  // the catalogue window's level of a new material
  // The material is created in this outer level, and open then begins a second one for the editor
  // itself.
  auto* m = sys().create<TMaterial>();
  m->Set_Name(QStringLiteral("<Новый материал>"));
  m->Set_partOf(group);
  QString seen;
  const uikit::ScopedWindowEntry codifier(codifier::kShowCodifier,
                                          [&](const catalogue::Session&, bo::BusinessObject* o) {
                                            // The name is taken at the moment the codifier runs;
                                            // after the cancel below the material could no longer
                                            // show what the codifier saw.
                                            seen = static_cast<TMaterial*>(o)->Get_DisplayName();
                                          });
  MaterialEditorDialog& d = open(core::EditAdd, m);
  d.nameEdit()->setFocus();
  d.nameEdit()->selectAll();
  // keyClicks narrows each character to Latin-1, which has no Cyrillic letters. The key events are
  // therefore sent one by one, with the letter as their text and no key code.
  for (const QChar c : QStringLiteral("Сталь 50Г"))  // typed key by key
    QTest::sendKeyEvent(QTest::Click, d.nameEdit(), Qt::Key_unknown, QString(c), Qt::NoModifier);
  // OK has not been pressed, so the typed name has to reach the material because of this click.
  // Otherwise the stub would read "<Новый материал>".
  QTest::mouseClick(d.codificationButton(), Qt::LeftButton);
  settle();
  EXPECT_EQ(seen, QStringLiteral("Сталь 50Г"));
  // Set before the click, because the question is asked while the click is handled.
  ui.answer(uikit::AnswerYes);
  d.exitButton()->click();
  EXPECT_FALSE(d.isVisible());
}

// In this mode open begins no transaction, since nothing is to be written. Viewing the standard is
// the one command checked here that stays enabled.
TEST_F(MaterialEditor, InformationModeLocksEverything) {
  auto* m = find<TMaterial>("Material", "Сталь 20");
  MaterialEditorDialog& d = open(core::EditInfo, m);
  EXPECT_EQ(d.windowTitle(), "Информация");
  EXPECT_TRUE(d.codeEdit()->isReadOnly());
  EXPECT_FALSE(d.abilityBox()->isEnabled());
  EXPECT_FALSE(d.codificationButton()->isEnabled());
  EXPECT_FALSE(d.browseButton()->isEnabled());
  EXPECT_TRUE(d.openButton()->isEnabled()) << "the standard can be looked at";
  EXPECT_FALSE(d.okButton()->isEnabled());
  EXPECT_FALSE(d.addAction()->isVisible());
  // The delete action is hidden on the other page in any mode. The substitutes page has to be in
  // front for its absence to say something about the information mode.
  d.pages()->setCurrentWidget(d.substitutesPage());
  EXPECT_FALSE(d.deleteAction()->isVisible());
}

// Each case: what holds the code besides the edited material, and the
// message OK gives (none: the dialog closes).
TEST_F(MaterialEditor, TheCodeMustBeFreeWhenTheDialogClosesAfterOk) {
  struct Case {
    const char* what;
    // Runs before the dialog opens, so the codes it sets lie outside the editor's transaction and
    // a cancel does not take them back.
    std::function<void()> arrange;
    QString code;
    QString message;
  };
  auto* edited = find<TMaterial>("Material", "40Х");
  auto* other = find<TMaterial>("Material", "Сталь 45");
  auto* third = find<TMaterial>("Material", "Сталь 20");
  // An instance's code is found in the database: saved before.
  auto* instance = dynamic_cast<TSortamentEx*>(
      bo::ocl::evaluate(other->system(), other, QStringLiteral("sortamentMaterial.sortamentEx->first"))
          .object);
  // The instance is the first one reached from "Сталь 45" through its sortament. The cast gives
  // null when the query finds nothing or an object of another class, and the test stops here
  // instead of using it.
  ASSERT_NE(instance, nullptr);
  ASSERT_FALSE(instance->Get_DisplayName().isEmpty());
  instance->Set_Code("EX-1");
  catalogue::SaveChanges();
  // The cases share their objects and run in order, so codes set by one are still there in the
  // next. That is why each conflict has a code of its own: in the last case "Сталь 20" still holds
  // M-2, and using M-2 again would add it to the message.
  const Case cases[] = {
      {"a code nobody holds", [] {}, "NEW-1", {}},
      {"its own unchanged code", [edited] { edited->Set_Code("OWN-1"); }, "OWN-1", {}},
      {"no code", [] {}, "", {}},
      // OK wrote the code into the edited material too; only the others are named.
      {"one other material", [other] { other->Set_Code("M-1"); }, "M-1",
       "Такой код уже назначен !\n\n(Сталь 45)"},
      {"one sortament instance", [] {}, "EX-1",
       "Такой код уже назначен !\n\n(" + instance->Get_DisplayName() + ")"},
      {"two other materials", [other, third] { other->Set_Code("M-2"), third->Set_Code("M-2"); }, "M-2",
       "Такой код уже назначен !\n\n(Сталь 45, Сталь 20)"},
      {"its own code, also held by another",
       [edited, other] { edited->Set_Code("M-3"), other->Set_Code("M-3"); }, "M-3",
       "Такой код уже назначен !\n\n(Сталь 45)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    // Forgets the boxes of the earlier cases, so the count below is that of this case alone.
    ui.clear();
    MaterialEditorDialog& d = open(core::EditChange, edited);
    typeCode(c.code);
    d.okButton()->click();
    if (c.message.isEmpty()) {
      EXPECT_TRUE(ui.boxes().isEmpty());
      EXPECT_FALSE(d.isVisible());
      EXPECT_EQ(edited->Get_Code(), c.code);
    } else {
      ASSERT_EQ(ui.boxes().size(), 1);
      EXPECT_EQ(ui.boxes().front().text, c.message);
      EXPECT_TRUE(d.isVisible()) << "stays open";
      // A refused OK must leave the flag down, or the reject below would pass for an accepted
      // edit.
      EXPECT_FALSE(d.logic().okFlag());
      ui.answer(uikit::AnswerYes);  // drop the changes
      d.reject();
    }
    // open builds the new dialog before its assignment destroys the old one. The reset keeps two
    // editors from being alive over the same material.
    dialog.reset();
  }
}

TEST_F(MaterialEditor, ThePickerRefusesGroupsTheMaterialAndItsSubstitutes) {
  auto* m = find<TMaterial>("Material", "Сталь 15");
  auto* listed = find<TMaterial>("Material", "Сталь 10");
  auto* fresh = find<TMaterial>("Material", "Сталь 20");
  m->Get_substitutes().Add(listed);
  // Saved before the editor opens, so this substitute must survive the cancel that removes the one
  // added later.
  catalogue::SaveChanges();
  std::vector<std::pair<bo::BusinessObject*, int>> asked;
  bo::BusinessObject* start = nullptr;
  // Neither start value can come from a proper call: -1 is not the expected mode 0 and the group
  // is not null. A picker that was not opened therefore shows in the checks.
  int pickerMode = -1;
  // The stub plays the picker's part: it asks canSelect about four candidates and then reports one
  // choice through notify, all before it returns.
  const uikit::ScopedWindowEntry picker(
      mainwindow::kShowMaterialSelect, [&](const catalogue::Session&, int mode, bo::BusinessObject* from,
                                           QWidget*, PickerCallback canSelect, PickerCallback notify) {
        pickerMode = mode;
        start = from;
        // The order here is the order of asked[0] to asked[3] in the checks below.
        for (bo::BusinessObject* o :
             {static_cast<bo::BusinessObject*>(m->Get_partOf()), static_cast<bo::BusinessObject*>(m),
              static_cast<bo::BusinessObject*>(listed), static_cast<bo::BusinessObject*>(fresh)}) {
          // Starts at 1, so a 0 can come only from a refusal by the callback.
          int result = 1;
          canSelect(5, o, result);
          asked.emplace_back(o, result);
        }
        int result = 1;
        notify(0, fresh, result);
      });
  MaterialEditorDialog& d = open(core::EditChange, m);
  d.pages()->setCurrentWidget(d.substitutesPage());
  ASSERT_EQ(d.substitutesGrid()->model()->rowCount(), 1);
  ASSERT_TRUE(d.addAction()->isEnabled());
  d.addAction()->trigger();
  settle();
  EXPECT_EQ(pickerMode, 0);
  EXPECT_EQ(start, m->Get_partOf());
  ASSERT_EQ(asked.size(), 4u);
  EXPECT_EQ(asked[0].second, 0) << "a group";
  EXPECT_EQ(asked[1].second, 0) << "the material itself";
  EXPECT_EQ(asked[2].second, 0) << "already a substitute";
  EXPECT_EQ(asked[3].second, 1) << "another material";
  // The new row shows at once; a cancel of the editor takes it away.
  QStringList names;
  // The names are gathered first because the test does not rely on the place the new row takes in
  // the grid.
  for (int r = 0; r < d.substitutesGrid()->model()->rowCount(); ++r)
    names << d.substitutesGrid()->model()->index(r, 0).data().toString();
  EXPECT_EQ(names.size(), 2);
  EXPECT_TRUE(names.contains("Сталь 20")) << names.join('|').toStdString();
  ui.answer(uikit::AnswerYes);
  d.reject();
  EXPECT_FALSE(d.isVisible());
  // The link was added inside the editor's transaction, so the cancel undoes it although the grid
  // had already shown it.
  EXPECT_FALSE(m->Get_substitutes().Includes(fresh));
  EXPECT_TRUE(m->Get_substitutes().Includes(listed));
}

// The focus leaving the condition as the dialog goes writes nothing: the
// dialog's logic is already destroyed by then.
TEST_F(MaterialEditor, DestroyedWhileTheConditionHoldsTheFocus) {
  auto* m = find<TMaterial>("Material", "Сталь 15");
  m->Get_substitutes().Add(find<TMaterial>("Material", "Сталь 10"));
  catalogue::SaveChanges();
  MaterialEditorDialog& d = open(core::EditChange, m);
  // The text can become the application's focus widget only in a shown and active window. Without
  // these steps the focus would not be there to leave when the dialog goes.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  QApplication::setActiveWindow(&d);
  d.pages()->setCurrentWidget(d.substitutesPage());
  // Makes the row current, so that the condition editor works on its link.
  d.substitutesGrid()->setCurrentIndex(d.substitutesGrid()->model()->index(0, 0));
  QTextEdit* text = d.conditionEditor()->Text();
  text->setFocus();
  settle();
  ASSERT_EQ(QApplication::focusWidget(), text);
  // The text stays in the widget for now: the focus has not left it, so nothing has been written
  // to the link.
  QTest::keyClicks(text, "10");
  // Fetched while the dialog lives, since d refers to a destroyed object after the reset. The link
  // itself belongs to the catalogue and can still be asked for its condition.
  TSubstitution* link = d.currentLink();
  ASSERT_NE(link, nullptr);
  dialog.reset();
  settle();
  EXPECT_EQ(QApplication::focusWidget(), nullptr);
  // An empty condition shows that the "10" was dropped and not written on the way out.
  EXPECT_EQ(MaterialEditorLogic::condition(link), "");
}

TEST_F(MaterialEditor, AConditionStaysWithItsSubstitute) {
  auto* m = find<TMaterial>("Material", "Сталь 15");
  m->Get_substitutes().Add(find<TMaterial>("Material", "Сталь 10"));
  m->Get_substitutes().Add(find<TMaterial>("Material", "Сталь 20"));
  catalogue::SaveChanges();
  MaterialEditorDialog& d = open(core::EditChange, m);
  d.pages()->setCurrentWidget(d.substitutesPage());
  QTableView* grid = d.substitutesGrid();
  ASSERT_EQ(grid->model()->rowCount(), 2);
  grid->setCurrentIndex(grid->model()->index(0, 0));
  ASSERT_TRUE(d.conditionEditor()->IsEditable());
  d.conditionEditor()->SetDescText("при толщине до 10 мм");
  // Leaving row 0 has to store its text in its own link and load that of row 1. If the text stayed
  // in the editor, the next check would find it under the wrong substitute.
  grid->setCurrentIndex(grid->model()->index(1, 0));
  EXPECT_EQ(d.conditionEditor()->GetDescText(), "");
  grid->setCurrentIndex(grid->model()->index(0, 0));
  EXPECT_EQ(d.conditionEditor()->GetDescText(), "при толщине до 10 мм");
  TSubstitution* first = d.currentLink();
  ASSERT_NE(first, nullptr);
  // Asks the link as well, so the text is known to be in the data and not just remembered by the
  // editor.
  EXPECT_EQ(MaterialEditorLogic::condition(first), "при толщине до 10 мм");
  // "Удалить" asks first, then removes the link.
  ASSERT_TRUE(d.deleteAction()->isVisible());
  ui.answer(uikit::AnswerYes);
  d.deleteAction()->trigger();
  settle();
  // The boxes are counted over the whole test, so one box also means that changing rows with an
  // edited condition asked nothing.
  ASSERT_EQ(ui.boxes().size(), 1);
  EXPECT_EQ(ui.boxes().front().text, "Удалить ?");
  EXPECT_EQ(grid->model()->rowCount(), 1);
}

TEST_F(MaterialEditor, ChangingTheStandardOfAnApplicableMaterialMovesTheFlag) {
  // Standards whose materials have no sortament instances: only the
  // materials' applicability keeps their flag.
  auto* before = find<TGOST_Mat>("GOST_Mat", "ГОСТ 14959-2016");
  auto* after = find<TGOST_Mat>("GOST_Mat", "ГОСТ 1412-85");
  TMaterialList materials = before->Get_material();
  ASSERT_GT(materials.Count(), 0);
  TMaterial* m = materials.GetItem(0);
  // Clears every material of the standard and then sets one, which leaves m as the sole reason for
  // the standard's flag.
  for (int i = 0; i < materials.Count(); ++i) materials.GetItem(i)->Set_Ability(0);
  m->Set_Ability(1);
  catalogue::MarkMaterialApplicable(m);
  // Clears the lowest bit and keeps the others: a status of 5 would become 4. The flag found after
  // OK must then have been set by the editor.
  after->Set_Status(after->Get_Status() & ~1);
  catalogue::SaveChanges();
  // Confirms the starting point; without the flag on the old standard its loss at the end would
  // prove nothing.
  ASSERT_TRUE(before->Get_Status() & 1);
  // Stands in for the document window and hands back the new standard at once. It also checks
  // which class of document the editor asks for.
  const uikit::ScopedWindowEntry select(
      kSelectDocument, [&](const catalogue::Session&, bo::BusinessObject*, const QString& cls) {
        EXPECT_EQ(cls, "GOST_MAT");
        return static_cast<bo::BusinessObject*>(after);
      });
  MaterialEditorDialog& d = open(core::EditChange, m);
  d.browseButton()->click();
  EXPECT_EQ(d.documentEdit()->text(), "ГОСТ 1412-85");
  EXPECT_EQ(m->Get_gost_Mat(), after) << "written at once";
  // The link to the standard is already changed by now; the flags of both standards are checked
  // only after OK.
  d.okButton()->click();
  EXPECT_FALSE(d.isVisible());
  EXPECT_TRUE(after->Get_Status() & 1) << "the new standard is applicable";
  EXPECT_FALSE(before->Get_Status() & 1) << "nothing keeps the old one";
}

// The command states by mode, editing mode of the main window and page,
// without widgets; "Сталь 15" has one substitute and a standard.
TEST_F(MaterialEditor, CommandStatesFollowModeEditingModeAndPage) {
  auto* m = find<TMaterial>("Material", "Сталь 15");
  m->Get_substitutes().Add(find<TMaterial>("Material", "Сталь 10"));
  m->Set_Code(QString());
  // The first three fields are the inputs, the rest the states expected from them.
  struct Case {
    int mode;
    bool editing, subsPage;
    bool add, del, delVisible, info, condition, ability, browse, remove;
  };
  // Rows 1 and 2 differ only in the page, which takes away delete. Rows 1 and 3 differ only in the
  // editing mode, which disables add, delete and remove but leaves delete visible. The last row
  // shows the information mode winning over an editing mode that is on.
  const Case cases[] = {
      {core::EditChange, true, true, true, true, true, true, true, true, true, true},
      {core::EditChange, true, false, true, false, false, true, true, true, true, true},
      {core::EditChange, false, true, false, false, true, true, true, true, true, false},
      {core::EditAdd, true, true, true, true, true, true, true, true, true, true},
      {core::EditInfo, true, true, false, false, false, true, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "mode " << c.mode << " editing " << c.editing << " page " << c.subsPage);
    uikit::SetEditingMode(c.editing);
    // A fresh logic for each case, with no dialog and no transaction, since the test asks for
    // states and writes nothing through it.
    MaterialEditorLogic l(c.mode, m, catalogue::ProgramContext());
    l.setSubstitutesPageActive(c.subsPage);
    EXPECT_EQ(l.addEnabled(), c.add);
    // Visibility of add follows the mode alone: with editing off the action is disabled but still
    // shown.
    EXPECT_EQ(l.addVisible(), c.mode != core::EditInfo);
    EXPECT_EQ(l.deleteEnabled(), c.del);
    EXPECT_EQ(l.deleteVisible(), c.delVisible);
    EXPECT_EQ(l.infoEnabled(), c.info);
    EXPECT_EQ(l.conditionEditable(), c.condition);
    EXPECT_EQ(l.abilityEnabled(), c.ability);
    EXPECT_EQ(l.browseEnabled(), c.browse);
    EXPECT_EQ(l.removeEnabled(), c.remove);
    EXPECT_TRUE(l.openEnabled());
  }
  // The switch outlives the test, so the value left by the loop is put back to on.
  uikit::SetEditingMode(true);
}

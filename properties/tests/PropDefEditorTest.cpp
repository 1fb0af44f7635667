// The definition editor and the enumeration panel on the offscreen
// platform, driven by clicks and keys.
#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <set>

#include "catalogue/Session.h"
#include "catalogue/UndoManager.h"
#include "platform/ui/Locator.h"
#include "properties/definition/PropDefEditor.h"
#include "properties/enums/EnumsPanel.h"
#include "properties/enums/StrInput.h"
#include "properties/tests/PropertiesCatalogue.h"

namespace {

using namespace properties;
using namespace properties::testing;

// Shows the definition editor and the enumeration panel and works them by synthetic clicks and key
// presses, then checks widgets, model and stored objects together. The usual order is to turn
// editing on, open a transaction, build the form over a PropDefEditorLogic, and call fill() before
// show(). settle() follows steps whose effect is awaited before the check. An input dialog runs
// inside the key press that opens it, so its script is registered with whenModal() beforehand and
// has to close it. level() reads 0 while the test's transaction is open and -1 when there is none.
class PropDefEditor : public PropertiesCatalogue {
 protected:
  // On the indicator: a radio takes clicks on its indicator and text only.
  static void clickRadio(QRadioButton* radio) {
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
  }
  // As a set, so that comparing two snapshots does not depend on the order of the list.
  std::set<bo::BusinessObject*> dirtySet() const {
    const auto& dirty = sys().dirtyObjects();
    return {dirty.begin(), dirty.end()};
  }
};

TEST_F(PropDefEditor, AMeasuredNumberSwitchedToTextLosesItsEntityReferenceOnOk) {
  uikit::SetEditingMode(true);
  TPropDef* strength = byCode("SIGMA_B");
  // Without a reference to begin with, the check for its loss at the end would prove nothing.
  ASSERT_NE(strength->Get_mEntityReference(), nullptr);
  catalogue::BeginTransaction();
  TfrmPropDefEditor d(std::make_unique<PropDefEditorLogic>(1, strength, catalogue::ProgramContext()));
  d.fill();
  show(d);
  EXPECT_TRUE(d.measuredBox()->isChecked());
  EXPECT_TRUE(d.rightPanel()->isVisible());
  clickRadio(d.radio(TypeRadio::Text));
  EXPECT_FALSE(d.measuredBox()->isChecked());
  EXPECT_FALSE(d.measuredBox()->isEnabled());
  EXPECT_FALSE(d.rightPanel()->isVisible());
  // A text needs no bound entity, so OK stays available after the switch.
  ASSERT_TRUE(d.okButton()->isEnabled());
  QTest::mouseClick(d.okButton(), Qt::LeftButton);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(level(), -1);  // committed
  EXPECT_EQ(strength->Get_mEntityReference(), nullptr);
  EXPECT_EQ(strength->Get_PropType(), 2);
}

TEST_F(PropDefEditor, InformationModeOffersNothingAndLeavesNoUnsavedChange) {
  uikit::SetEditingMode(true);
  TPropDef* strength = byCode("SIGMA_B");
  // Opening the sample leaves objects of its own to save; the editor adds none.
  const auto before = dirtySet();
  // Mode 2 opens the editor for information only. No transaction is begun here, and the level of
  // -1 at the end shows that the editor left none open.
  TfrmPropDefEditor d(std::make_unique<PropDefEditorLogic>(2, strength, catalogue::ProgramContext()));
  d.fill();
  show(d);
  EXPECT_FALSE(d.okButton()->isEnabled());
  EXPECT_FALSE(d.radio(TypeRadio::Number)->isEnabled());
  EXPECT_FALSE(d.forbidBox()->isEnabled());
  EXPECT_TRUE(d.codeEdit()->isReadOnly());
  QTest::mouseClick(d.exitButton(), Qt::LeftButton);
  EXPECT_TRUE(ui.boxes().isEmpty());
  EXPECT_EQ(dirtySet(), before);
  EXPECT_EQ(level(), -1);
}

// The focus leaving the name or the code as the dialog goes must not reach
// the logic already destroyed.
TEST_F(PropDefEditor, DestroyedWhileAnEditHoldsTheFocus) {
  uikit::SetEditingMode(true);
  struct Case {
    const char* name;
    // A pointer to the accessor lets the same steps run for both fields.
    QLineEdit* (TfrmPropDefEditor::*edit)() const;
  };
  const Case cases[] = {{"the name", &TfrmPropDefEditor::nameEdit},
                        {"the code", &TfrmPropDefEditor::codeEdit}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each pass has its own transaction, rolled back at its end because the dialog is destroyed
    // without OK or exit.
    catalogue::BeginTransaction();
    auto d = std::make_unique<TfrmPropDefEditor>(
        std::make_unique<PropDefEditorLogic>(1, byCode("SIGMA_B"), catalogue::ProgramContext()));
    d->fill();
    show(*d);
    QLineEdit* edit = ((*d).*c.edit)();
    edit->setFocus();
    settle();
    // If the focus were elsewhere, destroying the dialog would send no focus-out from this field
    // and the case would pass without testing it.
    ASSERT_EQ(QApplication::focusWidget(), edit);
    QTest::keyClicks(edit, "1");
    // Destroys the form directly, with no close or reject before it, so the focus leaves during
    // the destructor.
    d.reset();
    settle();
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(ui.boxes().isEmpty());
    catalogue::RollbackTransaction();
  }
}

TEST_F(PropDefEditor, ContinuedInputAddsThreeValuesEachBecomingCurrent) {
  uikit::SetEditingMode(true);
  catalogue::BeginTransaction();
  // Type 1 makes the definition an enumeration, which is what brings the panel up on show.
  TPropDef* def = addDefinition(groupNamed(QStringLiteral("Механические свойства")), QStringLiteral("E"), 1);
  TfrmPropDefEditor d(std::make_unique<PropDefEditorLogic>(1, def, catalogue::ProgramContext()));
  d.fill();
  show(d);
  ASSERT_NE(d.enums(), nullptr);
  ASSERT_TRUE(d.enums()->isVisible());
  // Watches the grid's model while rows are added; in Fatal mode the first inconsistency in its
  // signals or indexes ends the run.
  QAbstractItemModelTester tester(d.enums()->grid()->model(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  std::vector<QString> current;
  whenModal(
      [&](QWidget* modal) {
        auto* input = qobject_cast<TfrmStrInput*>(modal);
        ASSERT_NE(input, nullptr);
        EXPECT_TRUE(input->continueBox()->isVisible());
        // With the box checked OK takes the value and leaves the input open for the next one.
        input->continueBox()->setChecked(true);
        for (const char* value : {"red", "green", "blue"}) {
          input->edit()->setText(QString::fromLatin1(value));
          QTest::mouseClick(input->okButton(), Qt::LeftButton);
          EXPECT_TRUE(input->isVisible());
          // A missing current item is recorded as an empty text, so it shows up in the comparison
          // below instead of as a null access.
          current.push_back(d.enums()->logic().current() ? d.enums()->logic().current()->Get_ItemValue()
                                                         : QString());
        }
        // The input no longer closes on OK, so Escape has to end it, or the key press that opened
        // it would never return.
        QTest::keyClick(input, Qt::Key_Escape);
      },
      &d);
  d.enums()->grid()->setFocus();
  QTest::keyClick(d.enums()->grid(), Qt::Key_Insert);
  settle();
  EXPECT_EQ(current, (std::vector<QString>{"red", "green", "blue"}));
  EXPECT_EQ(def->Get_items().count(), 3);
  EXPECT_EQ(d.enums()->grid()->model()->rowCount(), 3);
  QTest::mouseClick(d.exitButton(), Qt::LeftButton);
}

// Enter typed in the filter bar applies the filter; the editor stays open.
TEST_F(PropDefEditor, EnterInTheFilterBarFiltersAndKeepsTheEditorOpen) {
  uikit::SetEditingMode(true);
  catalogue::BeginTransaction();
  TPropDef* def = addDefinition(groupNamed(QStringLiteral("Механические свойства")), QStringLiteral("E"), 1);
  for (const char* value : {"red", "green", "blue"}) {
    auto* item = sys().create<TPropDefEnumItem>();
    item->Set_ItemValue(QString::fromLatin1(value));
    item->Set_propDef(def);
  }
  TfrmPropDefEditor d(std::make_unique<PropDefEditorLogic>(1, def, catalogue::ProgramContext()));
  d.fill();
  show(d);
  ASSERT_NE(d.enums(), nullptr);
  QTableView* grid = d.enums()->grid();
  ASSERT_EQ(grid->model()->rowCount(), 3);
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_F, Qt::AltModifier);
  uikit::TqvLocator* bar = d.enums()->locator();
  ASSERT_TRUE(bar->isVisible()) << "Alt+F shows the filter bar";
  // Only "green" contains "gr"; "red" has the r without the g before it.
  QTest::keyClicks(bar->ValueEdit(), "gr");
  // In a QDialog an Enter that its children leave unhandled presses the default button, so the bar
  // has to consume the key.
  QTest::keyClick(bar->ValueEdit(), Qt::Key_Return);
  settle();
  EXPECT_TRUE(d.isVisible()) << "Enter closed the editor";
  EXPECT_NE(d.result(), QDialog::Accepted);
  EXPECT_EQ(level(), 0) << "nothing committed";
  ASSERT_EQ(grid->model()->rowCount(), 1);
  EXPECT_EQ(grid->model()->index(0, 0).data().toString(), "green");
  // The keypad's Enter does the same; an emptied bar lists everything again.
  bar->ValueEdit()->clear();
  // Qt reports this key as Key_Enter, apart from the Key_Return of the main block, so a check for
  // one does not cover the other.
  QTest::keyClick(bar->ValueEdit(), Qt::Key_Enter, Qt::KeypadModifier);
  settle();
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(grid->model()->rowCount(), 3);
  QTest::mouseClick(d.exitButton(), Qt::LeftButton);
}

// "Ввод значения" refuses a blank value, a duplicate and doubled typo-size
// separators with a message and stays open with the text as typed.
TEST_F(PropDefEditor, ARefusedValueStaysTypedInTheInput) {
  uikit::SetEditingMode(true);
  catalogue::BeginTransaction();
  TPropDef* def = addDefinition(groupNamed(QStringLiteral("Механические свойства")), QStringLiteral("E"), 1);
  auto* red = sys().create<TPropDefEnumItem>();
  red->Set_ItemValue(QStringLiteral("red"));
  red->Set_propDef(def);
  auto* sortament =
      first<TSortament>("Sortament.allInstances->select(gost_SORT.name=varName)", "ГОСТ 2590-2006");
  ASSERT_NE(sortament, nullptr);
  struct Case {
    const char* name;
    bo::BusinessObject* owner;
    const char* role;
    QString typed;
    QString message;
  };
  const Case cases[] = {
      {"duplicate", def, "items", "red", "Дубликаты значений недопустимы !"},
      {"blank", def, "items", "  ", "Пустое значение недопустимо !"},
      {"typo-size separators", sortament, "typoSizeValue", "1..5",
       "При вводе значения типоразмера недопустимы\nподряд идущие символы:\n\n\"точка\"-\"точка\"\n"
       "\"запятая\"-\"запятая\"\n\"точка\"-\"запятая\"\n\"запятая\"-\"точка\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget host;
    // The callback is not told which class of item is wanted, so it picks by the owner: a typo
    // size for a sortament, an enumeration item otherwise.
    TfrmEnums* panel = CreateEnumsPanel(11, true, &host, true,
                                        [&]() -> TOrderedItem* {
                                          if (auto* s = dynamic_cast<TSortament*>(c.owner)) {
                                            auto* size = sys().create<TTypoSizeValue>();
                                            size->Set_sortament(s);
                                            return size;
                                          }
                                          auto* item = sys().create<TPropDefEnumItem>();
                                          item->Set_propDef(def);
                                          return item;
                                        },
                                        {});
    panel->SetItemList(c.owner, QString::fromLatin1(c.role));
    show(host);
    // Taken after the list is set, since the sortament may have rows already while the enumeration
    // has one.
    const int rows = panel->grid()->model()->rowCount();
    // Copied out of the modal script, because the input has been closed by the time they are
    // checked.
    bool stayed = false;
    QString kept;
    // Drops the messages of the pass before, so exactly one box is expected from this one.
    ui.clear();
    whenModal([&](QWidget* modal) {
      auto* input = qobject_cast<TfrmStrInput*>(modal);
      ASSERT_NE(input, nullptr);
      QTest::keyClicks(input->edit(), c.typed);
      QTest::keyClick(input->edit(), Qt::Key_Return);
      stayed = input->isVisible();
      kept = input->edit()->text();
      QTest::keyClick(input, Qt::Key_Escape);
    });
    panel->grid()->setFocus();
    QTest::keyClick(panel->grid(), Qt::Key_Insert);
    settle();
    EXPECT_TRUE(stayed) << "the input closed on a refused value";
    EXPECT_EQ(kept, c.typed);
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_EQ(ui.boxes()[0].text, c.message);
    EXPECT_EQ(panel->grid()->model()->rowCount(), rows) << "nothing added";
  }
}

}  // namespace

namespace {

// Tab goes down the main page as it reads: "Наименование", "Код",
// "Запретить удаление", the type; Shift+Tab comes back.
TEST_F(PropDefEditor, TabFromTheNameGoesToTheCodeAndOnDownThePage) {
  uikit::SetEditingMode(true);
  catalogue::BeginTransaction();
  TfrmPropDefEditor d(
      std::make_unique<PropDefEditorLogic>(1, byCode("SIGMA_B"), catalogue::ProgramContext()));
  d.fill();
  show(d);
  d.nameEdit()->setFocus(Qt::OtherFocusReason);
  settle();
  // Tab enters a group of exclusive radios at the checked one, and SIGMA_B is a number.
  const std::vector<QWidget*> down = {d.codeEdit(), d.forbidBox(), d.radio(TypeRadio::Number)};
  for (QWidget* next : down) {
    // Sent to whatever holds the focus, so each step starts where the one before landed.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString() << " after Tab, got "
                                                 << QApplication::focusWidget()->objectName().toStdString();
  }
  for (QWidget* back : {static_cast<QWidget*>(d.forbidBox()), static_cast<QWidget*>(d.codeEdit()),
                        static_cast<QWidget*>(d.nameEdit())}) {
    // Qt turns Shift+Tab into Key_Backtab, so that is the key to send.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), back) << back->objectName().toStdString();
  }
  d.reject();
}

// The name field shows some fifty characters of the program's font: beside
// the unit tree and the enumeration panel, and alone; the sample's longest
// definition name reads whole.
TEST_F(PropDefEditor, TheNameFieldIsWideEnoughForALongName) {
  uikit::SetEditingMode(true);
  catalogue::BeginTransaction();
  TPropDef* strength = byCode("SIGMA_B");
  ASSERT_EQ(strength->Get_Name(), QStringLiteral("Временное сопротивление (предел прочности)"));
  struct Case {
    const char* what;
    TypeRadio type;
    bool rightPanel;
  };
  const Case cases[] = {
      {"measured, beside the tree", TypeRadio::Number, true},
      {"an enumeration, beside its items", TypeRadio::Enumeration, true},
      {"text, alone", TypeRadio::Text, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TfrmPropDefEditor d(std::make_unique<PropDefEditorLogic>(1, strength, catalogue::ProgramContext()));
    d.fill();
    show(d);
    // The definition opens as a number, so only the other types need a click.
    if (c.type != TypeRadio::Number) clickRadio(d.radio(c.type));
    settle();
    ASSERT_EQ(d.rightPanel()->isVisible(), c.rightPanel);
    QLineEdit* name = d.nameEdit();
    // At an average width of 7 pixels, for example, the field has to be at least 364 wide.
    EXPECT_GE(name->width(), name->fontMetrics().averageCharWidth() * 52);
    // The whole text has to fit with 8 pixels to spare, as a line edit would otherwise scroll it.
    EXPECT_LE(name->fontMetrics().horizontalAdvance(name->text()), name->contentsRect().width() - 8);
    EXPECT_GE(d.width(), d.minimumSizeHint().width());
    // Leaves without OK, so the type clicked here is not stored and the next pass starts from a
    // number again.
    d.reject();
  }
}

}  // namespace

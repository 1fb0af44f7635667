// The editors of an outside classification over a copy of the sample
// catalogue with a small classification of its own: the group editor, the
// object editor (its tree, the prototype and the code handed to it) and the
// value editor (units through a real Orvando on the test's own bus).
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "catalogue/LegacyDispatcher.h"
#include "catalogue/Session.h"
#include "core/Messages.h"
#include "editors/classification/ClassLeafEditorDialog.h"
#include "editors/classification/ClassNodeEditorDialog.h"
#include "editors/classification/ExternalPropEditorDialog.h"
#include "editors/tests/EditorCatalogue.h"
#include "editors/tests/PrivateOrvando.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ObjectList.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/EditorsEntries.h"

using namespace editors;
using editors::testing::whenModal;

namespace {

// From data/units/units.json.
const QString kMetre = "V689DA594A71A4B2FBF96E4FDC38E780F";
const QString kMillimetre = "V3307750B722646E4A5C22E5AE79DBFFC";

const QString kNoCode = QStringLiteral("Отсутствует код материала");
const QString kReplace = QStringLiteral(
    "Связанный объект имеет код материала.\nЗаменить его значение кодом материала внешнего классификатора?");

// Builds a small classification for each test: one object in a nested group, with a text, an
// enumeration and a number as its values in two categories. Tests change these objects freely,
// because GoogleTest makes a new fixture for each one.
class Classification : public editors::testing::EditorCatalogue {
 protected:
  Classification() {
    root = node(QStringLiteral("Прокат"), nullptr);
    group = node(QStringLiteral("Круги"), root);
    main = category(QStringLiteral("Основные"), 1);
    sizes = category(QStringLiteral("Размеры"), 2);
    leaf = sys().create<TClassificationLeaf>();
    leaf->setSingle(TClassificationLeaf::kpartOfM, group);
    // Material is one of the two classes that can have a prototype; tests of other classes
    // overwrite this.
    leaf->setLoadedValue(TClassificationLeaf::kExtClassID, QStringLiteral("MATERIAL"));
    leaf->setLoadedValue(TClassificationLeaf::kCode, QStringLiteral("K-100"));
    // Listed by priority, then name: the text (1) before the grade (2).
    text = property(definition(QStringLiteral("Обозначение"), main, 2, 1));
    text->setLoadedValue(TExternalProp::kValue, QStringLiteral("Круг 20"));
    // The type numbers used here are 0 for a number, 1 for an enumeration and 2 for a text.
    grade = definition(QStringLiteral("Марка"), main, 1, 2);
    for (const char* value : {"Ст3", "Сталь 45"}) {
      auto* e = sys().create<TExternalEnum>();
      e->setLoadedValue(TExternalEnum::kValue, QString::fromUtf8(value));
      grade->Get_externalEnum().Add(e);
    }
    enumeration = property(grade);
    // Item 1 is the second value added, "Сталь 45"; the value text below repeats it, so both must
    // be emptied when the value is cleared.
    enumeration->setSingle(TExternalProp::kenumValue, grade->Get_externalEnum().GetItem(1));
    enumeration->setLoadedValue(TExternalProp::kValue, QStringLiteral("Сталь 45"));
    TExternalPropDef* diameter = definition(QStringLiteral("Диаметр"), sizes, 0, 1);
    // The original and the current unit are both millimetres, so 1500 is shown unconverted until a
    // test picks another unit.
    diameter->Set_MUnitOriginal(kMillimetre);
    diameter->setLoadedValue(TExternalPropDef::kMUnitCurrent, kMillimetre);
    number = property(diameter);
    number->setLoadedValue(TExternalProp::kNumberOriginal, 1500.0);
  }
  TClassificationNode* node(const QString& name, TClassificationNode* parent) {
    auto* n = sys().create<TClassificationNode>();
    n->setLoadedValue(TClassificationNode::kName, name);
    // Without a parent the node stays at the top, as "Прокат" does.
    if (parent) n->setSingle(TClassificationNode::kpartOfG, parent);
    return n;
  }
  TExternalPropDefCategory* category(const QString& name, int priority) {
    auto* c = sys().create<TExternalPropDefCategory>();
    c->setLoadedValue(TExternalPropDefCategory::kName, name);
    c->setLoadedValue(TExternalPropDefCategory::kPriority, priority);
    return c;
  }
  TExternalPropDef* definition(const QString& name, TExternalPropDefCategory* c, int type, int priority) {
    auto* d = sys().create<TExternalPropDef>();
    d->setLoadedValue(TExternalPropDef::kName, name);
    d->setLoadedValue(TExternalPropDef::kPropType, type);
    d->setLoadedValue(TExternalPropDef::kPriority, priority);
    d->setSingle(TExternalPropDef::kcategory, c);
    return d;
  }
  // Links the value to its definition and adds it to the object's list, from which the object
  // editor's tree is filled.
  TExternalProp* property(TExternalPropDef* d) {
    auto* p = sys().create<TExternalProp>();
    p->setSingle(TExternalProp::kexternalPropDef, d);
    leaf->Get_externalProp().Add(p);
    return p;
  }
  // Held in memory only: the outside library keeps them.
  int nodeCount() { return bo::ObjectList(sys(), TClassificationNode::staticClassInfo()).count(); }
  template <class T>
  T* named(const QString& cls, const QString& name) {
    // The name is passed as the query variable varName and not pasted into the query text, so
    // quotes in a name would do no harm.
    return first<T>(cls + QStringLiteral(".allInstances->select(name = varName)"), name);
  }

  catalogue::TMaterialsLegacyDataDispatcher dispatcher;  // no outside library behind it
  TClassificationNode *root, *group;
  TExternalPropDefCategory *main, *sizes;
  TClassificationLeaf* leaf;
  TExternalPropDef* grade;
  TExternalProp *text, *enumeration, *number;
};

// ---- groups

TEST_F(Classification, AGroupIsMadeOnlyByOkAndARootOnlyWhenAllowed) {
  const int before = nodeCount();
  struct Case {
    TClassificationNode* parent;
    bool ok;
  };
  // Covers an add that is cancelled, one below a group and one at the top. Two of the three press
  // OK, hence before + 2 after the loop.
  for (const Case& c : {Case{group, false}, Case{group, true}, Case{nullptr, true}}) {
    ClassNodeEditorLogic logic(core::EditAdd, nullptr, c.parent, sys(), catalogue::ProgramContext());
    logic.open();
    EXPECT_EQ(logic.name(), QStringLiteral("<Новая группа классификации>"));
    EXPECT_EQ(logic.rootTickedAtOpening(), c.parent == nullptr);
    EXPECT_FALSE(logic.rootEnabled()) << "no outside library: no group at the top offered";
    EXPECT_FALSE(logic.accessTabVisible());
    // The blanks around the name are there to be trimmed: the node is expected to be called
    // "Шестигранники" without them.
    logic.setName(QStringLiteral("  Шестигранники  "));
    if (c.ok) logic.ok();
    EXPECT_TRUE(logic.closeQuery());
    logic.close();
    if (!c.ok) {
      EXPECT_EQ(logic.node(), nullptr);
      EXPECT_EQ(nodeCount(), before) << "a cancelled add makes nothing";
      // The checks below need a node, which a cancelled add does not have.
      continue;
    }
    ASSERT_NE(logic.node(), nullptr);
    EXPECT_EQ(logic.node()->Get_Name(), QStringLiteral("Шестигранники"));
    EXPECT_EQ(logic.node()->Get_partOfG(), c.parent);
  }
  EXPECT_EQ(nodeCount(), before + 2);
  // Information mode: nothing to press, nothing written.
  ClassNodeEditorLogic info(core::EditInfo, group, root, sys(), catalogue::ProgramContext());
  info.open();
  EXPECT_FALSE(info.okEnabled());
  EXPECT_FALSE(info.editsEnabled());
}

TEST_F(Classification, GroupEditorWindowRenamesAndCancelsAnAdd) {
  // The handler must be set before the call, as call() returns only after the modal window has
  // closed.
  whenModal([](QWidget* w) {
    auto& d = dynamic_cast<ClassNodeEditorDialog&>(*w);
    EXPECT_FALSE(d.rootBox()->isEnabled());
    EXPECT_FALSE(d.rootBox()->isChecked());
    d.exitButton()->click();
  });
  const int before = nodeCount();
  // Mode 0 adds: there is no node yet and the last argument is the parent. Leaving by the exit
  // button gives null and no new node.
  EXPECT_EQ(uikit::windowOpener().call(kEditClassificationNode, sampleCatalogue.session(), 0, nullptr, group),
            nullptr);
  EXPECT_EQ(nodeCount(), before);
  whenModal([](QWidget* w) {
    auto& d = dynamic_cast<ClassNodeEditorDialog&>(*w);
    d.nameEdit()->setText(QStringLiteral("Круги стальные"));
    d.okButton()->click();
  });
  // Mode 1 edits the given node: the same object comes back, renamed and still under its parent.
  EXPECT_EQ(uikit::windowOpener().call(kEditClassificationNode, sampleCatalogue.session(), 1, group, root),
            group);
  EXPECT_EQ(group->Get_Name(), QStringLiteral("Круги стальные"));
  EXPECT_EQ(group->Get_partOfG(), root);
}

// ---- objects

TEST_F(Classification, BrowseAndTheCodeBoxOnlyForMaterialsAndInstancesInAnyCase) {
  struct Case {
    const char* classID;
    bool bindable;
  };
  // Each allowed class appears in two spellings to show that case does not matter; another class
  // and an empty one are refused.
  const Case cases[] = {{"MATERIAL", true},    {"material", true}, {"SortamentEx", true},
                        {"SORTAMENTEX", true}, {"SHAPE", false},   {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.classID);
    leaf->setLoadedValue(TClassificationLeaf::kExtClassID, QString::fromUtf8(c.classID));
    // Mode 1 edits and mode 2 only shows, so a class that can have a prototype still enables
    // nothing in mode 2.
    for (int mode : {1, 2}) {
      ClassLeafEditorLogic logic(mode, leaf);
      EXPECT_EQ(logic.browseEnabled(), c.bindable && mode == 1);
      EXPECT_EQ(logic.syncEnabled(), logic.browseEnabled());
    }
  }
}

// Runs the hand-over of the object's code through a table: what the prototype held before, the
// answer to the replace question, and what it holds afterwards. The last column tells whether the
// material's Ability becomes 1, which happens only when it had no code and receives one; replacing
// a code leaves it at 0.
TEST_F(Classification, TheCodeGoesToThePrototypeOnOk) {
  TMaterial* steel = named<TMaterial>("Material", "Сталь 20");
  ASSERT_NE(steel, nullptr);
  TSortamentEx* instance = first<TSortamentEx>(QStringLiteral("SortamentEx.allInstances"));
  ASSERT_NE(instance, nullptr);
  struct Case {
    const char* what;
    bool toInstance;
    QString leafCode, heldBefore;
    int answer;  // to the replace question
    QString heldAfter;
    QString box;
    bool applicable;
  };
  // An answer of 0 means no question is expected. An equal code gives no box, a differing one
  // asks, and an empty code on the object brings a warning while the prototype keeps what it had.
  const Case cases[] = {
      {"empty object code warns", false, "", "", 0, "", kNoCode, false},
      {"a material without code", false, "K-100", "", 0, "K-100", "", true},
      {"another code, refused", false, "K-100", "M-1", uikit::AnswerNo, "M-1", kReplace, false},
      {"another code, replaced", false, "K-100", "M-1", uikit::AnswerYes, "K-100", kReplace, false},
      {"an equal code", false, "K-100", "K-100", 0, "K-100", "", false},
      {"an instance", true, "K-100", "", 0, "K-100", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui.clear();
    // Both possible prototypes are reset in each round, so a code or Ability left by the case
    // before cannot make the next one pass.
    steel->Set_Code(c.toInstance ? QString() : c.heldBefore);
    steel->Set_Ability(0);
    instance->Set_Code(c.toInstance ? c.heldBefore : QString());
    const int status = instance->Get_Status();
    leaf->setLoadedValue(TClassificationLeaf::kCode, c.leafCode);
    // Both branches are cast to the common base because the conditional operator needs a single
    // type.
    catalogue::TPrototypeCounter::SetPrototype(leaf, c.toInstance ? static_cast<TPropHavingObject*>(instance)
                                                                  : static_cast<TPropHavingObject*>(steel));
    // The answer is queued before ok(), which raises the question while it runs.
    if (c.answer) ui.answer(c.answer);
    ClassLeafEditorLogic logic(1, leaf);
    logic.setSync(true);
    logic.ok();
    logic.close();
    EXPECT_EQ(c.toInstance ? instance->Get_Code() : steel->Get_Code(), c.heldAfter);
    EXPECT_EQ(steel->Get_Ability(), c.applicable ? 1 : 0);
    // Compared with the status read before the hand-over: receiving a code must not change the
    // instance's status.
    EXPECT_EQ(instance->Get_Status(), status);
    if (c.box.isEmpty()) {
      EXPECT_TRUE(ui.boxes().empty());
    } else {
      // An assertion and not an expectation, since the next line reads the first box.
      ASSERT_EQ(ui.boxes().size(), 1);
      EXPECT_EQ(ui.boxes()[0].text, c.box);
    }
  }
  // Unticked, or without OK: nothing.
  steel->Set_Code(QString());
  catalogue::TPrototypeCounter::SetPrototype(leaf, steel);
  // The object still has the code K-100 from the last case and the material has none, the
  // combination that is handed over in the second case. Only the missing tick holds it back here.
  ClassLeafEditorLogic unticked(1, leaf);
  unticked.ok();
  unticked.close();
  EXPECT_EQ(steel->Get_Code(), QString());
}

TEST_F(Classification, ObjectTreeEnterEditsAndNeverCloses) {
  std::vector<TExternalProp*> edited;
  // Takes the place of the value editor while in scope: it records which value was opened and
  // changes its text, so the test can see the tree pick up the new value.
  uikit::ScopedWindowEntry editor(kEditExternalProp, [&](TExternalProp* p, bool attribute) {
    EXPECT_TRUE(attribute);
    edited.push_back(p);
    p->setLoadedValue(TExternalProp::kValue, QStringLiteral("Круг 22"));
  });
  // Results are collected outside the handler and compared after the window has closed.
  QStringList tops, firstChildren;
  bool stillOpen = false;
  QString shown;
  whenModal([&](QWidget* w) {
    auto& d = dynamic_cast<TfrmClassLeafEditor&>(*w);
    QTreeWidget* tree = d.tree();
    for (int i = 0; i < tree->topLevelItemCount(); ++i) tops << tree->topLevelItem(i)->text(0);
    QTreeWidgetItem* first = tree->topLevelItem(0);
    EXPECT_TRUE(first->isExpanded());
    for (int i = 0; i < first->childCount(); ++i) firstChildren << first->child(i)->text(0);
    EXPECT_FALSE(d.actionUpdate()->isEnabled());
    tree->setCurrentItem(first);
    // Return on a category must neither open the editor nor trigger the default button and close
    // the window.
    QTest::keyClick(tree, Qt::Key_Return);  // a category: nothing
    EXPECT_TRUE(d.isVisible());
    tree->setCurrentItem(first->child(0));
    EXPECT_TRUE(d.actionUpdate()->isEnabled());
    QTest::keyClick(tree, Qt::Key_Return);
    // Read before OK is clicked, so it tells whether Return on a value left the window open.
    stillOpen = d.isVisible();
    shown = first->child(0)->text(1);
    d.okButton()->click();
  });
  EXPECT_TRUE(uikit::windowOpener().call(kEditClassificationLeaf, 1, leaf));
  EXPECT_EQ(tops, (QStringList{"Основные", "Размеры"}));
  // "Обозначение" has priority 1 and "Марка" 2, so the text comes first although the names sort
  // the other way round.
  EXPECT_EQ(firstChildren, (QStringList{"Обозначение", "Марка"}));
  // Exactly one entry: Return on the category opened nothing, Return on the value opened it once.
  EXPECT_EQ(edited, std::vector<TExternalProp*>{text});
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(shown, QStringLiteral("Круг 22"));
}

TEST_F(Classification, ObjectPrototypeUnbindsAndInformationModeOffersNothing) {
  TMaterial* steel = named<TMaterial>("Material", "Сталь 20");
  catalogue::TPrototypeCounter::SetPrototype(leaf, steel);
  whenModal([&](QWidget* w) {
    auto& d = dynamic_cast<TfrmClassLeafEditor&>(*w);
    EXPECT_EQ(d.prototypeEdit()->text(), steel->Get_DisplayName());
    // The pictures are compared as images because QPixmap has no comparison for equality.
    EXPECT_EQ(d.prototypePicture()->pixmap().toImage(),
              d.style()->standardIcon(QStyle::SP_FileIcon).pixmap(16, 16).toImage());
    EXPECT_TRUE(d.unbindButton()->isEnabled());
    d.unbindButton()->click();
    EXPECT_EQ(d.prototypeEdit()->text(), QString());
    EXPECT_FALSE(d.unbindButton()->isEnabled());
    d.exitButton()->click();
  });
  // Unbinding takes effect at once: the window is left by the exit button and call() answers
  // false, yet the prototype is gone.
  EXPECT_FALSE(uikit::windowOpener().call(kEditClassificationLeaf, 1, leaf));
  EXPECT_EQ(leaf->Get_protoType(), nullptr);
  // Bound again, so that the disabled unbind button below is due to information mode and not to a
  // missing prototype.
  catalogue::TPrototypeCounter::SetPrototype(leaf, steel);
  whenModal([&](QWidget* w) {
    auto& d = dynamic_cast<TfrmClassLeafEditor&>(*w);
    // A value is selected on purpose: in mode 1 this enables the update action, so mode 2 alone
    // keeps it disabled.
    d.tree()->setCurrentItem(d.tree()->topLevelItem(0)->child(0));
    EXPECT_FALSE(d.actionUpdate()->isEnabled());
    EXPECT_FALSE(d.unbindButton()->isEnabled());
    EXPECT_FALSE(d.browseButton()->isEnabled());
    EXPECT_FALSE(d.syncBox()->isEnabled());
    d.okButton()->click();
  });
  EXPECT_TRUE(uikit::windowOpener().call(kEditClassificationLeaf, 2, leaf));
}

// ---- values

TEST_F(Classification, ClearEmptiesTheItemAndTheTextAndEveryValueIsAccepted) {
  grade->setLoadedValue(TExternalPropDef::kOptions, 2);  // the outside classifier checks it: none here
  text->Get_externalPropDef()->setLoadedValue(TExternalPropDef::kOptions, 2);
  {
    // The flag chooses the field's label: false gives "Свойство" here, true gives "Атрибут" for
    // the text further down.
    TfrmExternalPropEditor d(std::make_unique<ExternalPropEditorLogic>(enumeration, false, ExternalUnits{},
                                                                       catalogue::ProgramContext()));
    // isVisible() is true only inside a window that is shown, so the dialog is shown before its
    // boxes are checked.
    d.show();
    EXPECT_EQ(d.fieldLabel()->text(), QStringLiteral("Свойство"));
    EXPECT_TRUE(d.enumBox()->isVisible());
    EXPECT_FALSE(d.valueEdit()->isVisible());
    EXPECT_EQ(d.enumBox()->currentText(), QStringLiteral("Сталь 45"));
    d.clearButton()->click();
    d.okButton()->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
  }
  // Clearing has to remove the link to the enumeration item as well as the text, otherwise the old
  // value would remain in one of them.
  EXPECT_EQ(enumeration->Get_enumValue(), nullptr);
  EXPECT_EQ(enumeration->Get_Value(), QString());
  EXPECT_EQ(enumeration->Get_Display(), QString());
  TfrmExternalPropEditor d(
      std::make_unique<ExternalPropEditorLogic>(text, true, ExternalUnits{}, catalogue::ProgramContext()));
  d.show();
  EXPECT_EQ(d.fieldLabel()->text(), QStringLiteral("Атрибут"));
  d.valueEdit()->selectAll();
  // Commas, blanks and an exclamation mark show that no format is imposed: OK stays enabled and no
  // error button appears.
  QTest::keyClicks(d.valueEdit(), QStringLiteral("anything, at all !"));
  EXPECT_TRUE(d.okButton()->isEnabled());
  EXPECT_FALSE(d.errorButton()->isVisible());
  d.okButton()->click();
  EXPECT_EQ(text->Get_Value(), QStringLiteral("anything, at all !"));
  EXPECT_TRUE(ui.boxes().empty());
}

class ClassificationUnits : public Classification {
 protected:
  // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test runs without its
  // unit server.
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(editors::testing::registerOrvando(bus, client)); }
  comtest::PrivateBus bus;
  // Declared after the bus and so destroyed before it.
  QDBusConnection client{QString()};
};

// Follows one number through the units: 1500 mm shows as 1,5 after choosing metres, and 2,5 typed
// in metres is stored as 2500, because OK converts back to the definition's original unit.
TEST_F(ClassificationUnits, MillimetresToMetresDividesByAThousandAndOkStoresTheOriginalUnit) {
  TfrmExternalPropEditor d(std::make_unique<ExternalPropEditorLogic>(number, false, ServerUnits(client),
                                                                     catalogue::ProgramContext()));
  d.show();
  ASSERT_TRUE(d.unitBox()->isVisible());
  EXPECT_EQ(d.unitBox()->currentText(), QStringLiteral("мм"));
  EXPECT_EQ(d.valueEdit()->text(), QStringLiteral("1500"));
  const int metre = d.unitBox()->findData(kMetre);
  ASSERT_GE(metre, 0);
  d.unitBox()->setCurrentIndex(metre);
  // setCurrentIndex() does not emit activated(), which Qt sends only for a choice by the user, so
  // the test emits it to have the value converted.
  emit d.unitBox()->activated(metre);
  EXPECT_EQ(d.valueEdit()->text(), QStringLiteral("1,5"));
  d.valueEdit()->selectAll();
  QTest::keyClicks(d.valueEdit(), QStringLiteral("2,5"));
  d.okButton()->click();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_DOUBLE_EQ(number->Get_NumberOriginal(), 2500.0) << "stored in the definition's own unit";
}

// A text that cannot be read as a number has nothing to convert, so choosing another unit must
// leave it as typed, with OK still disabled.
TEST_F(ClassificationUnits, ATextThatIsNoNumberKeepsOkDisabledAndSurvivesAUnitChange) {
  TfrmExternalPropEditor d(std::make_unique<ExternalPropEditorLogic>(number, false, ServerUnits(client),
                                                                     catalogue::ProgramContext()));
  d.show();
  d.valueEdit()->selectAll();
  QTest::keyClicks(d.valueEdit(), QStringLiteral("abc"));
  EXPECT_FALSE(d.okButton()->isEnabled());
  EXPECT_EQ(d.valueEdit()->palette().color(QPalette::Text), QColor(Qt::red));
  const int metre = d.unitBox()->findData(kMetre);
  d.unitBox()->setCurrentIndex(metre);
  emit d.unitBox()->activated(metre);
  EXPECT_EQ(d.valueEdit()->text(), QStringLiteral("abc"));
  EXPECT_FALSE(d.okButton()->isEnabled());
  // Leaving without OK keeps the stored 1500, although both the text and the unit were changed in
  // the window.
  d.reject();
  EXPECT_DOUBLE_EQ(number->Get_NumberOriginal(), 1500.0);
}

}  // namespace

// The template and field-dialog rules without widgets, and what the
// document editor's OK and cancel do to the catalogue, over the sample.
#include <gtest/gtest.h>

#include "catalogue/Designation.h"
#include "catalogue/UndoManager.h"
#include "editors/document/DocumentEditorLogic.h"
#include "editors/template/FieldDefLogic.h"
#include "editors/template/TemplateLogic.h"
#include "editors/tests/DocumentCatalogue.h"
#include "platform/ui/UiService.h"

using namespace editors;

namespace {

// The members used here without a declaration, such as pattern, field, condition and conditions,
// come from the base fixture. Only the designation environment is added, and the logic objects
// built here share it.
class TemplateRules : public editors::testing::DocumentCatalogue {
 protected:
  catalogue::TEnvList env{QStringLiteral("GOST_TU")};
};

TEST_F(TemplateRules, TheTemplateIsBuiltFromItsFieldsWithTheBaseSelected) {
  TemplateLogic t(pattern, env, 200, true);
  ASSERT_EQ(t.count(), pattern->Get_fieldDef().Count());
  EXPECT_EQ(t.selected(), 0);
  EXPECT_EQ(t.slot(0).rect, (tmpl::Rect{4, 100, 60, 24}));
  EXPECT_EQ(t.typeInfo(), QStringLiteral("Атрибут"));
  EXPECT_EQ(t.fieldInfo(), QStringLiteral("Сортамент.Форма"));
  EXPECT_EQ(t.usedProperties(), std::vector<TPropDef*>{condition});
  // Fields hang from one another through baseTo, so the first item on field 0 is the fraction bar
  // drawn beside the base. Its slot number is looked up, since it need not be the next one.
  const int line = t.indexOf(t.field(0)->Get_baseTo().GetItem(0));
  ASSERT_TRUE(t.slot(line).line);
  // 60 is the width of the base slot checked above.
  EXPECT_GT(t.slot(line).rect.width, 60) << "the fraction bar spans both lines";
  t.select(line);
  // The second argument tells whether the template page is showing. A line takes no property,
  // cannot be turned into another line, and already has a field above it, so these stay disabled
  // even with true.
  EXPECT_FALSE(t.enabled(TemplateAction::Property, true));
  EXPECT_FALSE(t.enabled(TemplateAction::Line, true));
  EXPECT_FALSE(t.enabled(TemplateAction::Top, true)) << "the numerator is there";
  EXPECT_FALSE(t.enabled(TemplateAction::Delete, false)) << "only on the template page";
}

TEST_F(TemplateRules, PasteKeepsAlignmentAndBase) {
  TemplateLogic t(pattern, env, 200, true);
  t.select(t.indexOf(field));
  t.copy();
  ASSERT_TRUE(t.hasCopy());
  EXPECT_FALSE(catalogue::HasUnsavedChanges(sys())) << "copying is no change";
  // Two steps down from the base: the line first, then the first field attached to that line.
  const int target = t.indexOf(t.field(0)->Get_baseTo().GetItem(0)->Get_baseTo().GetItem(0));
  TFieldDef* f = t.field(target);
  // The base and the alignment are read before the paste, so that the checks below compare against
  // the target's own place and not the source's.
  TFieldDef* base = f->Get_basedOn();
  const int alignment = f->Get_Alignment();
  t.select(target);
  ASSERT_TRUE(t.enabled(TemplateAction::Paste, true));
  t.paste();
  // Type, property and prefix are those of the copied field. What it prints is replaced, while
  // where it stands is kept.
  EXPECT_EQ(f->Get_FieldType(), 1);
  EXPECT_EQ(f->Get_propDef(), condition);
  EXPECT_EQ(f->Get_Prefix(), QStringLiteral(" "));
  EXPECT_EQ(f->Get_Alignment(), alignment);
  EXPECT_EQ(f->Get_basedOn(), base);
  t.discardCopy();
  EXPECT_FALSE(t.hasCopy());
}

TEST_F(TemplateRules, DeletingABranchDeletesItsFieldsAndSelectsTheBase) {
  TemplateLogic t(pattern, env, 200, true);
  const int fields = t.count();
  TFieldDef* line = t.field(0)->Get_baseTo().GetItem(0);
  const int index = t.indexOf(line);
  t.select(index);
  // The branch is listed before the deletion, because afterwards its indexes no longer refer to
  // these fields. Its size gives the count expected below.
  const std::vector<int> branch = t.branch(index);
  t.deleteBranch(index);
  EXPECT_EQ(t.count(), fields - int(branch.size()));
  EXPECT_EQ(t.selected(), 0);
  EXPECT_TRUE(t.slot(0).freeRight);
  // The catalogue's own collection must shrink together with the slots, or the deleted fields
  // would return the next time the template is built.
  EXPECT_EQ(pattern->Get_fieldDef().Count(), t.count());
  EXPECT_TRUE(t.usedProperties().empty()) << "the property field went with the branch";
}

TEST_F(TemplateRules, AnEmptyTemplateOffersOnlyTheBaseField) {
  TemplateLogic t(pattern, env, 301, true);
  // Deleting from field 0 takes everything, since the other fields hang from it directly or
  // through others.
  t.deleteBranch(0);
  ASSERT_EQ(t.count(), 0);
  for (int a = 0; a < kTemplateActionCount; ++a)
    EXPECT_EQ(t.enabled(TemplateAction(a), true), a == int(TemplateAction::None)) << a;
  // LastFieldType() returns a reference to a value kept outside the logic, and the new field takes
  // its type from it. Setting it first makes the result independent of what ran earlier.
  LastFieldType() = ftText;
  const int base = t.addFieldFor(TemplateAction::None);
  // The base starts at half of the third constructor argument, rounded down: 301 gives 150 here,
  // as 200 gave 100 in the first test.
  EXPECT_EQ(t.slot(base).rect, (tmpl::Rect{4, 150, 60, 24}));
  EXPECT_EQ(t.field(base)->Get_basedOn(), nullptr);
  EXPECT_EQ(t.field(base)->Get_FieldType(), int(ftText));
  EXPECT_FALSE(TemplateLogic::opensDialog(ftText));
  // The line action overrides the remembered text type. The new line hangs from the base without a
  // call to select, because adding the base left it selected.
  const int line = t.addFieldFor(TemplateAction::Line);
  EXPECT_EQ(t.field(line)->Get_FieldType(), int(ftLine));
  EXPECT_EQ(t.field(line)->Get_basedOn(), t.field(base));
}

TEST_F(TemplateRules, InformationModeShowsALostPropertyAsQuestionMarkAndWritesNothing) {
  field->Set_propDef(nullptr);
  // Saving the lost property first leaves nothing pending, so a change reported below could only
  // come from the logic itself.
  catalogue::SaveChanges();
  {
    // With false as the last argument the question mark and the text type exist only in what is
    // displayed; the stored type stays 1.
    TemplateLogic t(pattern, env, 200, false);
    const int i = t.indexOf(field);
    t.select(i);
    EXPECT_EQ(t.panelText(i), QStringLiteral("?"));
    EXPECT_EQ(t.fieldInfo(), QStringLiteral("?"));
    EXPECT_EQ(t.typeInfo(), QStringLiteral("Текст"));
    EXPECT_EQ(field->Get_FieldType(), 1);
    EXPECT_FALSE(catalogue::HasUnsavedChanges(sys()));
  }
  // Building the logic for editing is enough to convert the field: type 3 and the expression "?"
  // are written without a further call.
  TemplateLogic editing(pattern, env, 200, true);
  EXPECT_EQ(field->Get_FieldType(), 3);
  EXPECT_EQ(field->Get_Expression(), QStringLiteral("?"));
}

TEST_F(TemplateRules, FieldDialogWorksOnACopyThatNeverCountsAsAChange) {
  // Counted beforehand to show that the dialog's working copy does not stay among the pattern's
  // fields.
  const int before = pattern->Get_fieldDef().Count();
  {
    // The inner block ends the dialog without ok(), which is how cancelling is played here.
    FieldDefLogic d(core::EditChange, env, field, QStringLiteral("Sans"));
    EXPECT_EQ(d.copy()->DirtyStatus, 1);
    d.setType(ftText);
    d.setText(QStringLiteral("Лишнее"));
    d.setPrefix(QStringLiteral("x"));
    EXPECT_EQ(d.property(), nullptr) << "a text has no property";
  }  // cancelled
  EXPECT_EQ(field->Get_FieldType(), 1);
  EXPECT_EQ(field->Get_propDef(), condition);
  EXPECT_EQ(field->Get_Prefix(), QStringLiteral(" "));
  EXPECT_EQ(pattern->Get_fieldDef().Count(), before);
  EXPECT_FALSE(catalogue::HasUnsavedChanges(sys()));
}

TEST_F(TemplateRules, BlankTickedAndUntickedRestoresThePrefix) {
  struct Case {
    const char* stored;
    // Null means that nothing is typed before the box is ticked, which differs from typing an
    // empty prefix.
    const char* typed;
    const char* afterUntick;
  } cases[] = {{"", "№ ", "№ "}, {" ", nullptr, ""}, {"ab", nullptr, "ab"}};
  // Ticking replaces the prefix with one space and unticking brings back the last prefix that was
  // not blank. With "" stored and "№ " typed, the result is "№ ". A stored " " has nothing behind
  // it, so it becomes empty.
  for (const Case& c : cases) {
    // The dialog reads the prefix when it is built, so the stored value has to be written first in
    // each pass.
    field->Set_Prefix(QString::fromUtf8(c.stored));
    FieldDefLogic d(core::EditChange, env, field, QStringLiteral("Sans"));
    if (c.typed) d.setPrefix(QString::fromUtf8(c.typed));
    d.setBlank(true);
    EXPECT_EQ(d.prefix(), QStringLiteral(" "));
    EXPECT_FALSE(d.prefixEditable());
    d.setBlank(false);
    EXPECT_EQ(d.prefix(), QString::fromUtf8(c.afterUntick)) << c.stored;
    EXPECT_TRUE(d.prefixEditable());
  }
}

TEST_F(TemplateRules, ASpecialCharacterReadsItsFontAndCell) {
  field->Set_FieldType(ftSymbol);
  // A special character is stored as the font name, a colon and the decimal character code.
  field->Set_Expression(QStringLiteral("Symbol:177"));
  FieldDefLogic d(core::EditChange, env, field, QStringLiteral("Sans"));
  EXPECT_EQ(d.fontName(), QStringLiteral("Symbol"));
  EXPECT_EQ(d.code(), 177);
  // The grid has 16 columns: 177 = 11 * 16 + 1, so row 11 and column 1, both counted from zero.
  EXPECT_EQ(CellOfCode(d.code()).column, 1);
  EXPECT_EQ(CellOfCode(d.code()).row, 11);
  // The column comes first, then the row: 10 * 16 + 2 = 162, the code expected in the stored
  // expression.
  d.chooseCell(2, 10);
  d.ok();
  EXPECT_EQ(field->Get_Expression(), QStringLiteral("Symbol:162"));
  EXPECT_EQ(LastFieldType(), int(ftSymbol));
  // ok() stored the symbol type in the shared value, so it is set back to text for whatever runs
  // next in the process.
  LastFieldType() = ftText;
}

TEST_F(TemplateRules, OkRulesByType) {
  FieldDefLogic d(core::EditChange, env, field, QStringLiteral("Sans"));
  EXPECT_TRUE(d.okEnabled());
  // Changing the type drops the chosen property, and coming back to the property type below does
  // not restore it. OK therefore waits for a new choice each time.
  d.setType(ftAttribute);
  EXPECT_FALSE(d.okEnabled()) << "no attribute chosen";
  EXPECT_TRUE(d.maskVisible());
  d.chooseAttribute(1);
  EXPECT_TRUE(d.okEnabled());
  d.setType(ftProperty);
  EXPECT_FALSE(d.okEnabled()) << "the property went with the type change";
  d.chooseProperty(condition);
  EXPECT_TRUE(d.okEnabled());
  d.setType(ftSymbol);
  EXPECT_FALSE(d.groupIndexEnabled());
  // This dialog reads the stored field, which the first one has not touched because its ok() was
  // not called. In information mode setType is ignored, so the type is still 1.
  FieldDefLogic info(core::EditInfo, env, field, QStringLiteral("Sans"));
  EXPECT_FALSE(info.okEnabled());
  info.setType(ftText);
  EXPECT_EQ(info.type(), 1);
}

// OK deletes the values of a property that left the template on every
// instance of it; cancel keeps them, and so does a property put back.
TEST_F(TemplateRules, OkDeletesTheValuesOfAPropertyThatLeftTheTemplate) {
  // More than one instance is needed to show that the deletion reaches beyond a single one, and
  // equal counts show that values exist to be lost.
  ASSERT_GT(instances(), 1);
  ASSERT_EQ(values(condition), instances());
  struct Case {
    const char* name;
    bool ok;
    bool putBack;
    // The order of the cases matters. The "ok" case comes last because it deletes the values that
    // the other two need to find.
    bool deleted;
  } cases[] = {{"cancel", false, false, false}, {"put back", true, true, false}, {"ok", true, false, true}};
  uikit::ScriptedUiService answers;
  for (const Case& c : cases) {
    catalogue::BeginTransaction();
    DocumentEditorLogic l(core::EditChange, conditions);
    l.open();
    l.openTemplate(200);
    TemplateLogic& t = *l.templateLogic();
    // deleteBranch can remove several fields at once, so the index may point past the end on later
    // turns. Deleting a branch of three from five fields leaves two, and the turns for 3 and 2
    // must then be skipped.
    for (int i = t.count() - 1; i >= 0; --i)
      if (i < t.count() && t.field(i)->Get_FieldType() == ftProperty) t.deleteBranch(i);
    ASSERT_TRUE(t.usedProperties().empty()) << c.name;
    if (c.putBack) {
      // The base is selected first so that the new property field has something to hang from.
      t.select(0);
      t.addField(ftProperty, tmpl::AlignTop);
      t.field(t.selected())->Set_propDef(condition);
    }
    // The answer is queued before closeQuery, where the question is asked.
    answers.answer(uikit::AnswerYes);  // the rollback question
    if (c.ok) l.ok();
    ASSERT_TRUE(l.closeQuery()) << c.name;
    l.close();
    EXPECT_EQ(values(condition), c.deleted ? 0 : instances()) << c.name;
    if (!c.ok) {
      EXPECT_EQ(field->Get_propDef(), condition) << "the field is back after the rollback";
    }
    EXPECT_FALSE(t.hasCopy());
  }
}

TEST_F(TemplateRules, CancelKeepsTheStoredNameAlsoWithNoLevelOpen) {
  const QString stored = conditions->Get_Name();
  // Level -1 means that no undo level is open, so open() has to start one of its own. Cancelling
  // must close it again, hence the same check at the end.
  ASSERT_EQ(catalogue::GetUndoManager()->Level(), -1);
  uikit::ScriptedUiService answers;
  DocumentEditorLogic l(core::EditChange, conditions);
  l.open();
  EXPECT_TRUE(l.ownsLevel());
  l.setName(QStringLiteral("ГОСТ 0000"));
  l.setUrl(QStringLiteral("/tmp/x.pdf"));
  // Without ok(), the typed name and location are undone once the question is answered with yes.
  answers.answer(uikit::AnswerYes);
  ASSERT_TRUE(l.closeQuery());
  l.close();
  EXPECT_EQ(conditions->Get_Name(), stored);
  EXPECT_TRUE(conditions->Get_URL().isEmpty());
  EXPECT_EQ(catalogue::GetUndoManager()->Level(), -1);
}

TEST_F(TemplateRules, TheLocationOpensOnlyAsAWebAddressOrAnExistingFile) {
  const QString file = home.path() + QStringLiteral("/Стандарт.pdf");
  {
    // Opening for writing creates an empty file, and its existence is what counts. The block
    // closes it before the location is examined.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  struct Case {
    QString text;
    // An empty QUrl means that the text is refused. A web address is accepted as it stands, while
    // a path must name an existing file; another scheme such as mailto is not enough.
    QUrl expected;
  } cases[] = {
      {file, QUrl::fromLocalFile(file)},
      {QUrl::fromLocalFile(file).toString(), QUrl::fromLocalFile(file)},
      {QStringLiteral("https://example.org/gost.pdf"), QUrl(QStringLiteral("https://example.org/gost.pdf"))},
      {home.path() + QStringLiteral("/нет.pdf"), QUrl()},
      {QStringLiteral("mailto:a@b.c"), QUrl()},
      {QStringLiteral("; rm -rf ~"), QUrl()},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DocumentEditorLogic::locationTarget(c.text), c.expected) << c.text.toStdString();

  uikit::ScriptedUiService ui;
  // Information mode does not prevent the location from being opened.
  DocumentEditorLogic l(core::EditInfo, conditions);
  l.setUrl(home.path() + QStringLiteral("/нет.pdf"));
  EXPECT_FALSE(l.openLocation());
  ASSERT_EQ(ui.boxes().size(), 1);
  EXPECT_EQ(ui.boxes()[0].text, QStringLiteral("Файл \"%1/нет.pdf\" не найден.").arg(home.path()));
  // The mask leaves only the icon part of the flags, so the other bits of the box do not affect
  // the comparison.
  EXPECT_EQ(ui.boxes()[0].flags & 0xF0, int(uikit::BoxIconWarning));
  l.setUrl(file);
  EXPECT_TRUE(l.openLocation());
  EXPECT_EQ(ui.openedUrls().back(), QUrl::fromLocalFile(file));
}

}  // namespace

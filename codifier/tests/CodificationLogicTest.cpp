// The codifier's rules without widgets on the fixture catalogue: which
// template suits which object, the composed code with "?", the assignment
// and its refusals, cut and paste of groups, and the group editor's code
// rule on its level.
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "catalogue/UndoManager.h"
#include "codifier/CodificationCommon.h"
#include "codifier/CodificationGroupLogic.h"
#include "codifier/CodificationLogic.h"
#include "codifier/testing/CodifierCatalogue.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/ui/UiService.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/EditorsEntries.h"

namespace {

using codifier::CodificationGroupLogic;
using codifier::CodificationLogic;

class CodifierRules : public ::testing::Test {
 protected:
  TCodificationAttributeItem* hot() { return cc.value(cc.supply, QStringLiteral("Горячекатаный")); }
  // Returns the skip-th material by name, counted from 1, leaving out cc.material and the material
  // of the instance, or null when there are too few.
  TMaterial* otherMaterial(int skip = 1) {
    const auto all = bo::evaluateQuery(*cc.session().mapper, u"Material.allInstances->orderby(name)");
    int seen = 0;
    // The counter stands last in the condition, so short-circuiting lets only eligible materials
    // raise it. With skip 2 the first eligible one compares 0 with 1 and is passed over, and the
    // second compares 1 with 1 and is returned.
    for (auto* o : all.objects)
      if (auto* m = static_cast<TMaterial*>(o);
          m != cc.material && m != cc.instance->Get_sortamentMaterial()->Get_material() && seen++ == skip - 1)
        return m;
    return nullptr;
  }
  // Collects all boxes since the last clear. The tests compare the whole list, so a box left over
  // from an earlier step would fail them.
  QStringList boxTexts() const {
    QStringList out;
    for (const auto& b : boxes.boxes()) out << b.text;
    return out;
  }
  // Without a parent partOf stays unset, which makes the new group a root.
  TCodificationGroup* group(const QString& code, TCodificationGroup* parent) {
    auto* g = cc.system().create<TCodificationGroup>();
    g->Set_Code(code);
    g->Set_Name(QStringLiteral("Группа ") + code);
    g->Set_Status(0);
    if (parent) g->Set_partOf(parent);
    return g;
  }

  // Declared before cc, so it is constructed before the catalogue and destroyed after it, and is
  // there for a box raised at either end.
  uikit::ScriptedUiService boxes;
  codtest::CodifierCatalogue cc;
};

TEST_F(CodifierRules, WhichTemplateSuitsWhichObject) {
  auto* empty = cc.system().create<TCodificationTemplate>();
  // The limits are worth noting: a template without items suits an object, while no template at
  // all does not. The profile template refuses a bare material, and the grade template takes both
  // kinds.
  const struct {
    TCodificationTemplate* tmpl;
    bo::BusinessObject* object;
    bool suits;
  } cases[] = {{cc.profileTemplate, cc.material, false},
               {cc.profileTemplate, cc.instance, true},
               {cc.gradeTemplate, cc.material, true},
               {cc.gradeTemplate, cc.instance, true},
               {empty, cc.material, true},
               {nullptr, cc.material, false}};
  for (const auto& c : cases)
    EXPECT_EQ(CodificationLogic::TemplateSuitsObject(c.tmpl, c.object), c.suits)
        << (c.tmpl ? c.tmpl->Get_Name().toStdString() : "none");

  CodificationLogic material(cc.session(), cc.material);
  EXPECT_TRUE(material.SetGroup(cc.g001));  // the template of 01
  EXPECT_EQ(material.Template(), cc.profileTemplate);
  EXPECT_FALSE(material.NeedsCodeForms());
  EXPECT_EQ(material.DockText(), QString::fromUtf8(codifier::rs::TemplateNotForMaterials));
  // The code is the group's path alone, "01" and "001". Items of an unsuitable template add no
  // question marks, so a code without "?" is not by itself ready to be assigned.
  EXPECT_EQ(material.ComposeCurrentCode(), QStringLiteral("01001"));
  EXPECT_TRUE(material.Commands().applyVisible);
  EXPECT_FALSE(material.Commands().applyEnabled);
  // ApplyCode makes its own check and does not rely on the disabled command: it refuses and leaves
  // the material without a group.
  EXPECT_FALSE(material.ApplyCode());
  EXPECT_EQ(cc.material->Get_codificationGroup().Count(), 0);

  CodificationLogic instance(cc.session(), cc.instance);
  instance.SetGroup(cc.g001);
  EXPECT_TRUE(instance.NeedsCodeForms());
  EXPECT_TRUE(instance.DockText().isEmpty());
  // The order of the items matters, as their codes are joined in this order after the group's
  // code.
  EXPECT_EQ(instance.Items(), (std::vector<TCodificationTemplateItem*>{cc.profileItem, cc.sizeItem}));

  CodificationLogic none(cc.session(), nullptr);
  none.SetGroup(cc.g02);
  EXPECT_EQ(none.DockText(), QString::fromUtf8(codifier::rs::NoTemplate));
  EXPECT_FALSE(none.Commands().applyVisible);
}

TEST_F(CodifierRules, TheCurrentCodeShowsAQuestionMarkForEachMissingCharacter) {
  CodificationLogic logic(cc.session(), cc.instance);
  logic.SetGroup(cc.g002);
  // The choices live on the template items, not in the logic object, so they are cleared
  // explicitly to start from an item without a code.
  codifier::SetChosenCode(cc.profileItem, nullptr);
  codifier::SetChosenCode(cc.sizeItem, nullptr);
  EXPECT_EQ(logic.ComposeCurrentCode(), QStringLiteral("01002????"));
  EXPECT_TRUE(logic.ItemMissing(cc.profileItem));
  EXPECT_FALSE(logic.Commands().applyEnabled);
  auto* shape = cc.instance->Get_sortamentMaterial()->Get_sortament()->Get_shape();
  codifier::SetChosenCode(cc.profileItem,
                          cc.tableCode(cc.profiles, shape, cc.plain->GetHiddenItem(), QStringLiteral("07")));
  EXPECT_EQ(logic.ComposeCurrentCode(), QStringLiteral("0100207??"));
  EXPECT_FALSE(logic.ItemMissing(cc.profileItem));
  EXPECT_TRUE(logic.ItemMissing(cc.sizeItem));
  codifier::SetChosenCode(cc.sizeItem, cc.typoSizeCode(cc.instance, QStringLiteral("45")));
  EXPECT_EQ(logic.ComposeCurrentCode(), QStringLiteral("010020745"));
  // The command becomes available only now that neither item is missing a code.
  EXPECT_TRUE(logic.Commands().applyEnabled);
  ASSERT_TRUE(logic.ApplyCode());
  EXPECT_EQ(cc.instance->Get_Code(), QStringLiteral("010020745"));
  EXPECT_EQ(cc.instance->Get_CodificationCode(), QStringLiteral("010020745"));
}

TEST_F(CodifierRules, AssignmentWritesTheCodeRefusesOtherHoldersAndKeepsOnlyTheNewGroup) {
  // g002 would otherwise have the profile template of its parent, which does not suit a material.
  // Both groups get the grade template so that the move between them further down is possible.
  cc.g02->Set_template(cc.gradeTemplate);
  cc.g002->Set_template(cc.gradeTemplate);
  // Chosen before the logic exists and still in force after SetGroup, which is why the composed
  // code is "02" followed by "111".
  codifier::SetChosenCode(cc.gradeItem, cc.tableCode(cc.grades, cc.material, hot(), QStringLiteral("111")));
  CodificationLogic logic(cc.session(), cc.material);
  logic.SetGroup(cc.g02);
  ASSERT_EQ(logic.ComposeCurrentCode(), QStringLiteral("02111"));

  auto* other = otherMaterial(1);
  auto* third = otherMaterial(2);
  // The cases below need two different holders, so the test stops here if the catalogue has too
  // few materials.
  ASSERT_TRUE(other && third && other != third);
  other->Set_Code(QStringLiteral("02111"));
  // A single other holder is named in the box. The refusal comes before anything is linked, so the
  // material still has no group.
  EXPECT_FALSE(logic.ApplyCode());
  EXPECT_EQ(boxTexts(),
            QStringList{QStringLiteral("Такой код уже назначен !\n(%1)").arg(other->Get_DisplayName())});
  EXPECT_EQ(cc.material->Get_codificationGroup().Count(), 0);
  boxes.clear();
  // With two holders the box names neither of them and gives only the bare refusal.
  third->Set_Code(QStringLiteral("02111"));
  EXPECT_FALSE(logic.ApplyCode());
  EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Такой код уже назначен !")});
  boxes.clear();

  other->Set_Code(QString());
  third->Set_Code(QString());
  // The object being coded is not counted as a holder. Otherwise a second assignment of an
  // unchanged code would be refused.
  cc.material->Set_Code(QStringLiteral("02111"));  // its own code
  ASSERT_TRUE(logic.ApplyCode());
  EXPECT_TRUE(boxes.boxes().isEmpty());
  ASSERT_EQ(cc.material->Get_codificationGroup().Count(), 1);
  // The link to the group holds one entry per template item, and that entry records which item the
  // code was chosen for.
  auto* link = cc.material->Get_CodificationObject().GetItem(0);
  ASSERT_EQ(link->Get_CodificationObjectCode().Count(), 1);
  EXPECT_EQ(link->Get_CodificationObjectCode().GetItem(0)->Get_templateItem(), cc.gradeItem);
  ASSERT_TRUE(logic.ApplyCode());  // again: the links rewritten, not doubled
  EXPECT_EQ(cc.material->Get_CodificationObject().Count(), 1);

  // Assigning in another group replaces the old link instead of adding one, so the count stays at
  // one. The new code is "01", "002" and "111" joined.
  logic.SetGroup(cc.g002);
  ASSERT_TRUE(logic.ApplyCode());
  EXPECT_EQ(cc.material->Get_Code(), QStringLiteral("01002111"));
  ASSERT_EQ(cc.material->Get_codificationGroup().Count(), 1);
  EXPECT_EQ(cc.material->Get_codificationGroup().GetItem(0), cc.g002);
  EXPECT_EQ(cc.material->Get_CodificationCode(), QStringLiteral("01002111"));
}

// A holder that reads as the object being coded is told apart: its kind,
// its group, its codifier group and its identifier follow its name.
TEST_F(CodifierRules, AHolderNamedAsTheCodedObjectIsToldApart) {
  cc.g02->Set_template(cc.gradeTemplate);
  codifier::SetChosenCode(cc.gradeItem, cc.tableCode(cc.grades, cc.material, hot(), QStringLiteral("111")));
  CodificationLogic logic(cc.session(), cc.material);
  logic.SetGroup(cc.g02);
  auto* twin = otherMaterial(1);
  ASSERT_TRUE(twin);
  // With equal display names the usual text would seem to name the coded object itself, which is
  // the case where the longer description is needed.
  twin->Set_Name(cc.material->Get_Name());
  ASSERT_EQ(twin->Get_DisplayName(), cc.material->Get_DisplayName());
  twin->Set_Code(QStringLiteral("02111"));
  // The twin is put into a codifier group, with no item codes, only so that the box has a group to
  // mention.
  cc.assign(twin, cc.g002, {});
  EXPECT_FALSE(logic.ApplyCode());
  ASSERT_EQ(boxTexts().size(), 1);
  const QString text = boxTexts()[0];
  // The text is checked at its start, inside and at its end, so the name of the material group in
  // between need not be fixed here.
  EXPECT_TRUE(
      text.startsWith(QStringLiteral("Такой код уже назначен !\n(%1: другой объект — Материал, группа «")
                          .arg(twin->Get_DisplayName())))
      << text.toStdString();
  EXPECT_TRUE(text.contains(
      QStringLiteral("группа кодификатора «%1 - %2»").arg(cc.g002->Get_FullCode(), cc.g002->Get_Name())))
      << text.toStdString();
  EXPECT_TRUE(text.endsWith(QStringLiteral("идентификатор %1)").arg(twin->GetObjectID())))
      << text.toStdString();
}

TEST_F(CodifierRules, UnlinkingAsksAndKeepsTheStoredCode) {
  cc.assign(cc.material, cc.g02, {});
  cc.material->Set_Code(QStringLiteral("02"));
  // Built without an object: the logic works from the group's list, and SetCurrentObject picks the
  // entry that Disconnect acts on.
  CodificationLogic logic(cc.session(), nullptr);
  logic.SetGroup(cc.g02);
  ASSERT_EQ(logic.GroupObjects(), std::vector<TNameAbleObject*>{cc.material});
  logic.SetCurrentObject(cc.material);
  EXPECT_TRUE(logic.Commands().disconnect);
  // The answer has to be set before the call, because the question is asked and answered inside
  // Disconnect.
  boxes.answer(uikit::AnswerNo);
  EXPECT_FALSE(logic.Disconnect());
  EXPECT_EQ(
      boxTexts(),
      QStringList{
          QStringLiteral("Удалить связь объекта \"%1\" с кодификатором ?").arg(cc.material->Get_Name())});
  boxes.answer(uikit::AnswerYes);
  EXPECT_TRUE(logic.Disconnect());
  EXPECT_EQ(cc.material->Get_codificationGroup().Count(), 0);
  // Only the link is removed. The material keeps "02" as its own code, so other users of that code
  // are not affected by the unlinking.
  EXPECT_EQ(cc.material->Get_Code(), QStringLiteral("02"));
}

TEST_F(CodifierRules, ARootGroupMadeInsideAnOpenLevelIsInTheTree) {
  // Saving first puts the fixture's groups in the database, so the group made next is the one that
  // exists only in the open level.
  cc.session().mapper->UpdateDatabase();
  catalogue::BeginTransaction();  // an editor's level, as the material editor holds it
  auto* made = group(QStringLiteral("09"), nullptr);
  const auto roots = codifier::CodificationRoots(cc.session(), true);
  // The new group has not been saved, so a list of roots read from the database alone would not
  // contain it.
  EXPECT_NE(std::find(roots.begin(), roots.end(), made), roots.end());
  // Discards the group and closes the level opened above, so that it does not stay open after the
  // test.
  catalogue::RollbackTransaction();
}

TEST_F(CodifierRules, AnObjectWithoutGroupOpensOnTheGroupItsCodeBeginsWith) {
  cc.material->Set_Code(QStringLiteral("01002XYZ"));
  CodificationLogic logic(cc.session(), cc.material);
  // The code begins with both "01" and "01002"; the longer match wins, so g002 opens and not its
  // parent. This only picks a starting place, and the object still counts as not grouped.
  EXPECT_EQ(logic.Open(), cc.g002);
  EXPECT_FALSE(logic.ObjectIsGrouped());
  // A real link outranks the code: the code still begins with "01002", yet Open now goes to g02.
  // The same logic object notices the change at its next Open.
  cc.assign(cc.material, cc.g02, {});
  EXPECT_EQ(logic.Open(), cc.g02);
  EXPECT_TRUE(logic.ObjectIsGrouped());
}

TEST_F(CodifierRules, TheNotesActionsOpenTheNotesOfTheItemsParts) {
  std::vector<TArticleAbleObject*> opened;
  uikit::ScopedWindowEntry notes(editors::kShowArticles, [&](TArticleAbleObject* o, bool readOnly) {
    EXPECT_FALSE(readOnly);
    opened.push_back(o);
    return 0;
  });
  CodificationLogic logic(cc.session(), cc.instance);
  logic.SetGroup(cc.g01);
  logic.SetItem(cc.profileItem);
  EXPECT_TRUE(logic.Commands().tableNotesVisible);
  // The order of this loop is the order expected in the list of opened notes: topic, table, item,
  // template.
  for (auto which : {codifier::CodifierNotes::Topic, codifier::CodifierNotes::Table,
                     codifier::CodifierNotes::TemplateItem, codifier::CodifierNotes::Template})
    logic.ShowNotes(which);
  EXPECT_EQ(opened, (std::vector<TArticleAbleObject*>{cc.profileTopic, cc.profiles, cc.profileItem,
                                                      cc.profileTemplate}));
  // The typo-size item has no table of its own, so the table notes disappear. It is also the last
  // of the two items, hence a way back but none forward.
  logic.SetItem(cc.sizeItem);
  EXPECT_FALSE(logic.Commands().tableNotesVisible);
  EXPECT_TRUE(logic.Commands().prev);
  EXPECT_FALSE(logic.Commands().next);
}

TEST_F(CodifierRules, PasteNeverGoesUnderADescendantNorOntoALevelHoldingTheCode) {
  CodificationLogic logic(cc.session(), nullptr);
  logic.SetGroup(cc.g01);
  // Cut only remembers the group. It stays in its place until a Paste succeeds.
  logic.Cut();
  // Pasting a group onto itself or its own child would make a loop in the tree. The command is off
  // for both, and Paste refuses as well when called directly.
  for (auto* target : {cc.g01, cc.g001}) {
    logic.SetGroup(target);
    EXPECT_FALSE(logic.Commands().paste);
    EXPECT_FALSE(logic.Paste());
  }
  EXPECT_EQ(cc.g01->Get_partOf(), nullptr);

  auto* twin = group(QStringLiteral("002"), cc.g02);
  logic.SetGroup(cc.g002);
  logic.Cut();
  logic.SetGroup(cc.g02);
  // The command does not look at codes, so it is enabled here; the clash of the two "002" codes is
  // found only in Paste.
  EXPECT_TRUE(logic.Commands().paste);
  EXPECT_FALSE(logic.Paste());
  EXPECT_EQ(boxTexts(), QStringList{QString::fromUtf8(codifier::rs::GroupCodesUnique)});
  EXPECT_EQ(cc.g002->Get_partOf(), cc.g01);
  // A refused paste keeps the cut group, so the user can resolve the clash and paste again without
  // cutting anew.
  EXPECT_EQ(logic.CutGroup(), cc.g002);

  boxes.clear();
  twin->Set_Code(QStringLiteral("7"));
  EXPECT_TRUE(logic.Paste());
  EXPECT_EQ(cc.g002->Get_partOf(), cc.g02);
  EXPECT_EQ(cc.g002->Get_FullCode(), QStringLiteral("02002"));
  EXPECT_EQ(logic.CutGroup(), nullptr);
  // "7" and "002" on one level: the lengths' warning, the move kept.
  EXPECT_EQ(boxTexts(), QStringList{QString::fromUtf8(codifier::rs::GroupCodeLengths)});
}

TEST_F(CodifierRules, TheGroupEditorKeepsCodesUniqueOnTheChosenLevel) {
  {
    // The second argument picks the mode: 0 adds a group under the given parent, 1 changes the
    // given group, 2 only shows it.
    CodificationGroupLogic add(cc.session(), 0, nullptr, cc.g01);
    ASSERT_NE(add.Group(), nullptr);
    EXPECT_FALSE(add.RootChecked());
    EXPECT_FALSE(add.NotesEnabled());
    // A code of blanks counts as empty, so OK stays disabled.
    EXPECT_FALSE(add.OkEnabled(QStringLiteral("Новая"), QStringLiteral("  ")));
    EXPECT_FALSE(add.Ok(QStringLiteral("Новая"), QStringLiteral("001"), {}, false));
    EXPECT_EQ(boxTexts(), QStringList{QString::fromUtf8(codifier::rs::GroupCodesUnique)});
    // Name and code are trimmed before they are stored: " 003 " becomes "003", and under the
    // parent the full code reads "01003".
    EXPECT_TRUE(add.Ok(QStringLiteral(" Новая "), QStringLiteral(" 003 "), QStringLiteral("текст"), false));
    auto* made = add.Close();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Get_FullCode(), QStringLiteral("01003"));
    EXPECT_EQ(made->Get_Name(), QStringLiteral("Новая"));
  }
  {
    CodificationGroupLogic cancelled(cc.session(), 0, nullptr, cc.g01);
    // The group already exists while the editor is open. Its pointer is taken now because Close
    // without a successful Ok returns null and deletes the group.
    auto* made = cancelled.Group();
    EXPECT_EQ(cancelled.Close(), nullptr);
    EXPECT_TRUE(made->isDeleted());
  }
  boxes.clear();
  CodificationGroupLogic change(cc.session(), 1, cc.g001, cc.g01);
  EXPECT_TRUE(change.RootEnabled());
  // With the root box ticked, uniqueness is checked among the roots and not on the level the group
  // comes from. "01" is taken there, while "03" below is free.
  EXPECT_FALSE(change.Ok(QStringLiteral("Группа 001"), QStringLiteral("01"), {}, true));  // 01 is a root
  EXPECT_EQ(boxes.boxes().size(), 1);
  EXPECT_TRUE(change.Ok(QStringLiteral("Группа 001"), QStringLiteral("03"), {}, true));
  EXPECT_EQ(change.Close(), cc.g001);
  EXPECT_EQ(cc.g001->Get_partOf(), nullptr);
  EXPECT_EQ(cc.g001->Get_FullCode(), QStringLiteral("03"));

  CodificationGroupLogic root(cc.session(), 1, cc.g02, nullptr);
  EXPECT_TRUE(root.RootChecked());
  EXPECT_FALSE(root.RootEnabled());
  EXPECT_TRUE(root.Ok(QStringLiteral("Вторая"), QStringLiteral("02"), {}, true));  // its own code
  // An editor holds a level of its own until Close, so this one is closed before the next is
  // opened.
  root.Close();
  CodificationGroupLogic info(cc.session(), 2, cc.g02, nullptr);
  EXPECT_FALSE(info.RootEnabled());
  EXPECT_EQ(info.Close(), cc.g02);
}

TEST_F(CodifierRules, TheGroupEditorKeepsItsLevelWhenTheSaveFails) {
  ASSERT_FALSE(cc.databaseFile().isEmpty());
  // Once the groups are stored, the change made below reaches the database as a write to an
  // existing row, which the trigger refuses.
  catalogue::UpdateDatabase();  // the fixture's groups are in the file
  {
    // Another program refuses every write of a group.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("refuse"));
    db.setDatabaseName(cc.databaseFile());
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    // Both kinds of write are covered. The argument fills every %1, giving for example
    // refuse_UPDATE BEFORE UPDATE, and the triggers stay in the file after this connection is
    // gone.
    for (const char* when : {"INSERT", "UPDATE"})
      ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %1 ON CODIFICATIONGROUP "
                                        "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                             .arg(QLatin1String(when))))
          << q.lastError().text().toStdString();
  }
  // Qt wants no QSqlDatabase or QSqlQuery of a connection alive when it is removed, which is why
  // both live in the inner block that has just ended.
  QSqlDatabase::removeDatabase(QStringLiteral("refuse"));
  const QString before = cc.g001->Get_Code();
  const int outer = catalogue::GetUndoManager()->Level();
  CodificationGroupLogic change(cc.session(), 1, cc.g001, cc.g01);
  // Ok succeeds because it does not save yet. The write to the database, and so the refusal, comes
  // in Close.
  ASSERT_TRUE(change.Ok(QStringLiteral("Группа 001"), QStringLiteral("009"), {}, false));
  EXPECT_ANY_THROW(change.Close());
  // The window keeps its level: the user may try again or cancel.
  EXPECT_EQ(catalogue::GetUndoManager()->Level(), outer + 1);
  // Without a new Ok this Close cancels: it returns null, ends the editor's level and brings back
  // the code from before "009".
  EXPECT_EQ(change.Close(), nullptr);
  EXPECT_EQ(catalogue::GetUndoManager()->Level(), outer);
  EXPECT_EQ(cc.g001->Get_Code(), before);
}

}  // namespace

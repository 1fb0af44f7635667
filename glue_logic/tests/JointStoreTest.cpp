// Joint properties on an SQLite catalogue: writing, deleting, copying and
// pasting them, and the value editor's rules, for definitions without a
// measured entity (the units are QuilletBusJointTest's).
#include "glue_logic/JointProperties.h"
#include "glue_logic/tests/JointFixture.h"
#include "platform/testkit/TestDatabases.h"

namespace gluetest {
namespace {

using glue::EditorCase;
using glue::GridRow;

// Every test starts from its own temporary catalogue file with one joint and its property
// definitions. Tests write through the editor or the store and then check the rows with plain SQL,
// so a mistake in the reading code can't hide one in the writing code.
class JointStore : public ::testing::Test {
 protected:
  // The order matters: the definitions need the ids of the catalogue and a working store, and the
  // editor is built on that store.
  void SetUp() override {
    ids = makeCatalogue(file.db(), cat);
    store = std::make_unique<glue::GlueStore>(file.db());
    joint = makeDefinitions(cat, *store, ids);
    editor = std::make_unique<glue::ValueEditorLogic>(*store, glue::UnitsLink{});
  }
  QSqlDatabase db() const { return file.db(); }
  std::vector<GridRow> grid(qint64 assembly) { return glue::JointGridRows(*store, {}, assembly); }
  qint64 count(const QString& table) { return scalar(db(), "SELECT COUNT(*) FROM " + table); }
  // Three row counts, followed by the counter that hands out ids. Two equal snapshots therefore
  // show that no row was added or removed and no id was used up, which is how the rollback tests
  // check for leftovers.
  QList<qint64> snapshot() {
    QList<qint64> s;
    for (const char* t : {"BOLD_OBJECT", "PROPERTIES", "PROPVALUE"}) s << count(QString::fromLatin1(t));
    s << scalar(db(), "SELECT BOLD_ID FROM BOLD_ID");
    return s;
  }
  // A new property through the editor: the definition, then the typed input.
  qint64 enter(qint64 propDef, const std::function<void(glue::ValueEditorLogic&)>& input,
               qint64 assembly = 0) {
    editor->openNew();
    editor->chooseDefinition(propDef);
    input(*editor);
    // This can't be an ASSERT, which needs a function returning void. A refused input is reported
    // here and the save is still tried.
    EXPECT_TRUE(editor->okEnabled());
    // An assembly of 0 stands for the fixture's own joint.
    editor->save(assembly ? assembly : joint.assembly);
    // Ids come from a rising counter and the property takes its number after its value, so the
    // highest one belongs to the property just saved.
    return scalar(db(), "SELECT MAX(BOLD_ID) FROM PROPERTIES");
  }
  qint64 enterNumber(const QString& text, qint64 assembly = 0) {
    return enter(
        joint.count, [&](glue::ValueEditorLogic& e) { e.setNumber(glue::kEdNum, text); }, assembly);
  }
  // Callers index the result by the column order of this SELECT: 0 is FORMATTYPE, 1 is BU_ORIGIN
  // and so on up to CONTEXT at 6. A database NULL arrives as a null QVariant.
  QVariantList valueRow(qint64 property) {
    QSqlQuery q(db());
    q.prepare(
        "SELECT FORMATTYPE, BU_ORIGIN, BU_MIN, BU_MAX, TEXTVALUE, ENUMITEM, CONTEXT FROM PROPVALUE "
        "WHERE PROPERTIES = ?");
    q.addBindValue(property);
    EXPECT_TRUE(q.exec() && q.next());
    QVariantList row;
    for (int i = 0; i < 7; ++i) row << q.value(i);
    return row;
  }

  // Members are destroyed in reverse order, so the editor goes before the store it works on, and
  // the temporary file goes last.
  testkit::TempCatalogue file;
  cattest::CatalogueDb cat;
  Ids ids;
  JointIds joint;
  std::unique_ptr<glue::GlueStore> store;
  std::unique_ptr<glue::ValueEditorLogic> editor;
};

TEST_F(JointStore, ANewPropertyTakesTheValueNumberFirstAndDeletingRemovesEveryRow) {
  const QList<qint64> before = snapshot();
  // The counter holds the next free id. If it is N before the save, the value row gets N and the
  // property N + 1.
  const qint64 counter = scalar(db(), "SELECT BOLD_ID FROM BOLD_ID");
  const qint64 property = enterNumber("3");
  EXPECT_EQ(property, counter + 1);
  EXPECT_EQ(scalar(db(), "SELECT BOLD_ID FROM PROPVALUE WHERE PROPERTIES = ?", {property}), counter);
  EXPECT_EQ(scalar(db(), "SELECT BOLD_TYPE FROM BOLD_OBJECT WHERE BOLD_ID = ?", {property}), 4);
  EXPECT_EQ(scalar(db(), "SELECT BOLD_TYPE FROM BOLD_OBJECT WHERE BOLD_ID = ?", {counter}), 13);
  EXPECT_EQ(scalar(db(), "SELECT PROPHAVINGOBJECT FROM PROPERTIES WHERE BOLD_ID = ?", {property}),
            joint.assembly);

  store->deleteJointProperty(property);
  QList<qint64> after = snapshot();
  // Only the three row counts are compared. The counter is left out because the saved property has
  // used numbers from it.
  EXPECT_EQ(after.mid(0, 3), before.mid(0, 3));
  EXPECT_TRUE(grid(joint.assembly).empty());
}

// Rows come back in the order the properties were entered. The cells used here are the name (0),
// the value (1), the context (3), the property's id (4), its definition's id (5) and the kind (6).
TEST_F(JointStore, GridRowsByKindWithContextAndHiddenCells) {
  enter(joint.count, [](glue::ValueEditorLogic& e) { e.setNumber(glue::kEdNum, "2,5"); });
  editor->openNew();
  editor->chooseDefinition(joint.text);
  editor->setMemo("12,5 мм; не 'число'");
  editor->setContextTicked(true);
  editor->chooseContext(joint.context, "При 20 °C");
  ASSERT_TRUE(editor->okEnabled());
  editor->save(joint.assembly);
  enter(joint.colour, [](glue::ValueEditorLogic& e) { e.chooseItem(1); });

  const std::vector<GridRow> rows = grid(joint.assembly);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][0], "Число слоёв");
  EXPECT_EQ(rows[0][1], glue::NumberText(2.5));
  // A cell with nothing to show holds one blank, not an empty string.
  EXPECT_EQ(rows[0][2], " ");
  EXPECT_EQ(rows[0][3], " ");
  EXPECT_EQ(rows[0][5], QString::number(joint.count));
  EXPECT_EQ(rows[0][6], "1");
  EXPECT_EQ((QStringList{rows[1][0], rows[1][1], rows[1][2], rows[1][3], rows[1][6]}),
            (QStringList{"Примечание", "12,5 мм; не 'число'", " ", "При 20 °C", "4"}));
  EXPECT_EQ((QStringList{rows[2][0], rows[2][1], rows[2][6]}), (QStringList{"Цвет", "серый", "5"}));
  EXPECT_EQ(rows[2][4], QString::number(scalar(db(), "SELECT MAX(BOLD_ID) FROM PROPERTIES")));
}

TEST(CopyBuffer, SelectionAndMarkedRowsOnceAndRemovingExactlyTheSelected) {
  // The fifth cell differs from row to row as a property id would, so only a row copied again
  // counts as a duplicate.
  const auto row = [](const QString& name) { return GridRow{name, "1", " ", " ", name + "id", "7", "1"}; };
  glue::CopyBuffer buffer;
  // three selected rows, then the marked ones (one of them also selected)
  EXPECT_EQ(buffer.copy({row("a"), row("b"), row("c"), row("d"), row("b")}), 4);
  // The result is the number of rows really added, so copying the same four again gives 0.
  EXPECT_EQ(buffer.copy({row("a"), row("b"), row("c"), row("d")}), 0);
  EXPECT_EQ(buffer.copy({row("e")}), 1);
  // Both arguments are row indexes and the last one is included: from a, b, c, d, e this takes b,
  // c and d. The later remove(0, 1) proves it, since it empties a buffer of two rows.
  buffer.remove(1, 3);
  ASSERT_EQ(buffer.size(), 2);
  EXPECT_EQ(buffer.rows()[0][0], "a");
  EXPECT_EQ(buffer.rows()[1][0], "e");
  buffer.remove(0, 1);
  EXPECT_EQ(buffer.size(), 0);
}

TEST_F(JointStore, PastingTwiceAddsOnceAndAGoneSourceIsSkippedAndNamed) {
  enterNumber("4");
  enter(joint.text, [](glue::ValueEditorLogic& e) { e.setMemo("ровно"); });
  glue::CopyBuffer buffer;
  buffer.copy(grid(joint.assembly));
  const qint64 other = store->writeAssembly(ids.a, ids.x, ids.k, false);
  // The returned list names the sources that could not be pasted. An empty one means that nothing
  // was skipped for want of its source.
  EXPECT_TRUE(glue::PasteBuffer(*store, other, buffer.rows(), grid(other)).isEmpty());
  // The target's grid is read again for this call, so the rows of the first paste are in it and
  // their keys match those of the buffer. Passing the earlier, empty grid would give the paste
  // nothing to recognise the duplicates by.
  EXPECT_TRUE(glue::PasteBuffer(*store, other, buffer.rows(), grid(other)).isEmpty());
  std::vector<GridRow> pasted = grid(other);
  ASSERT_EQ(pasted.size(), 2u);
  EXPECT_EQ(glue::PasteKey(pasted[0]), glue::PasteKey(buffer.rows()[0]));
  EXPECT_EQ(glue::PasteKey(pasted[1]), glue::PasteKey(buffer.rows()[1]));
  // The keys are equal but the property ids are not: a paste creates a new property of its own and
  // does not share the source's.
  EXPECT_NE(pasted[0][4], buffer.rows()[0][4]);

  // the source of the text is deleted: it is said, the number goes in
  store->deleteJointProperty(buffer.rows()[1][4].toLongLong());
  const qint64 third = store->writeAssembly(ids.b, ids.x, ids.k, false);
  EXPECT_EQ(glue::PasteBuffer(*store, third, buffer.rows(), grid(third)), QStringList{"Примечание"});
  ASSERT_EQ(grid(third).size(), 1u);
  EXPECT_EQ(grid(third)[0][0], "Число слоёв");
  // Every property must own a value row. A paste that wrote the property before finding its source
  // gone would leave one without.
  EXPECT_EQ(scalar(db(),
                   "SELECT COUNT(*) FROM PROPERTIES p WHERE NOT EXISTS "
                   "(SELECT 1 FROM PROPVALUE v WHERE v.PROPERTIES = p.BOLD_ID)"),
            0);
}

TEST_F(JointStore, APasteTheDatabaseRefusesLeavesNothing) {
  enterNumber("4");
  enter(joint.text, [](glue::ValueEditorLogic& e) { e.setMemo("ровно"); });
  glue::CopyBuffer buffer;
  buffer.copy(grid(joint.assembly));
  const qint64 other = store->writeAssembly(ids.a, ids.x, ids.k, false);
  // The trigger refuses only the text row. The number comes first in the buffer and is let
  // through, so the failure strikes in the middle of the paste, when there is already something to
  // undo.
  ASSERT_TRUE(exec(db(),
                   "CREATE TRIGGER fail_value BEFORE INSERT ON PROPVALUE WHEN NEW.TEXTVALUE = 'ровно' "
                   "BEGIN SELECT RAISE(ABORT, 'value refused'); END"));
  const QList<qint64> before = snapshot();
  EXPECT_THROW(glue::PasteBuffer(*store, other, buffer.rows(), grid(other)), glue::GlueError);
  // The snapshot includes the id counter, so the whole paste has to be undone, not just the row
  // that failed.
  EXPECT_EQ(snapshot(), before);
}

TEST_F(JointStore, TypedNumbersAndTheOkButton) {
  struct Case {
    QStringList typed;  // edNum, then edMinNum for a range
    bool ok;
    double stored;
  };
  const Case cases[] = {
      {{"1,5"}, true, 1.5},     {{"1.5"}, true, 1.5},   {{"1,5.2"}, false, 0}, {{""}, false, 0},
      {{"-2,25"}, true, -2.25}, {{"1", "x"}, false, 0},  // an invalid second edit of a range
      {{"x", "2"}, false, 0},                            // the first is invalid, the last one typed is fine
      {{"1", "2,5"}, true, 1},                           // a range keeps its minimum in BU_ORIGIN
  };
  for (const Case& c : cases) {
    editor->openNew();
    editor->chooseDefinition(joint.count);
    // A chosen definition isn't enough: without a number there is nothing to save.
    EXPECT_FALSE(editor->okEnabled());
    // The kind is set before typing, because the second edit belongs to a range.
    if (c.typed.size() == 2) editor->setKind(glue::kRange);
    for (int i = 0; i < c.typed.size(); ++i)
      editor->setNumber(i == 0 ? glue::kEdNum : glue::kEdMinNum, c.typed[i]);
    EXPECT_EQ(editor->okEnabled(), c.ok) << c.typed.join('|').toStdString();
    if (!c.ok) continue;
    editor->save(joint.assembly);
    const qint64 property = scalar(db(), "SELECT MAX(BOLD_ID) FROM PROPERTIES");
    EXPECT_DOUBLE_EQ(valueRow(property)[1].toDouble(), c.stored) << c.typed.join('|').toStdString();
  }
}

TEST_F(JointStore, TheStoredRowPerKind) {
  using Input = std::function<void(glue::ValueEditorLogic&)>;
  struct Case {
    qint64 def;
    Input input;
    QVariantList row;  // FORMATTYPE, BU_ORIGIN, BU_MIN, BU_MAX, TEXTVALUE, ENUMITEM, CONTEXT (NULL: none)
  };
  // The numbers of each kind end up in the same three columns. A single 7 fills them all, a range
  // 2 to 5 stores 2, 2, 5, and a tolerance of 10 with -0.5 and 0.25 stores 10, 9.5, 10.25. Texts
  // and enumerations store zeros, and whatever has no text stores one blank.
  const Case cases[] = {
      {joint.count,
       [](auto& e) { e.setNumber(glue::kEdNum, "7"); },
       {1, 7.0, 7.0, 7.0, " ", QVariant(), QVariant()}},
      {joint.count,
       [](auto& e) {
         e.setKind(glue::kRange);
         e.setNumber(glue::kEdNum, "2");
         e.setNumber(glue::kEdMinNum, "5");
       },
       {2, 2.0, 2.0, 5.0, " ", QVariant(), QVariant()}},
      {joint.count,
       [](auto& e) {
         e.setKind(glue::kTolerance);
         e.setNumber(glue::kEdNum, "10");
         e.setNumber(glue::kEdNumDown, "-0,5");
         e.setNumber(glue::kEdNumUp, "0,25");
       },
       {3, 10.0, 9.5, 10.25, " ", QVariant(), QVariant()}},
      {joint.text,
       [](auto& e) { e.setMemo("текст; 'в кавычках'"); },
       {4, 0.0, 0.0, 0.0, "текст; 'в кавычках'", QVariant(), QVariant()}},
      {joint.colour,
       [&](auto& e) {
         // The editor works with the item's index, while the stored row holds the id of the
         // enumeration item.
         e.chooseItem(0);
         e.setContextTicked(true);
         e.chooseContext(joint.context, "При 20 °C");
       },
       {5, 0.0, 0.0, 0.0, " ", joint.white, joint.context}},
  };
  for (const Case& c : cases) {
    const qint64 property = enter(c.def, c.input);
    const QVariantList row = valueRow(property);
    // Cells are compared as strings, so integer and floating columns need no separate treatment
    // and a NULL matches the empty QVariant of the table.
    for (int i = 0; i < 7; ++i)
      EXPECT_EQ(row[i].toString(), c.row[i].toString()) << c.row[0].toInt() << " column " << i;
  }
}

TEST_F(JointStore, ChangingAValueRewritesItsRow) {
  const qint64 property = enterNumber("3");
  // the radio buttons: a single value becomes a range
  editor->open(EditorCase::Change, property, joint.count);
  EXPECT_EQ(editor->number(glue::kEdNum), "3");
  // Opening an existing value doesn't enable OK, although its number is valid; something has to
  // change first.
  EXPECT_FALSE(editor->okEnabled());
  editor->setKind(glue::kRange);
  editor->setNumber(glue::kEdMinNum, "8");
  ASSERT_TRUE(editor->okEnabled());
  EXPECT_TRUE(editor->save(joint.assembly));
  // The 3 that was loaded stays as the minimum and so also as the origin. The count below shows
  // that the row was replaced, not joined by a second one.
  EXPECT_EQ(valueRow(property).mid(0, 4), (QVariantList{2, 3.0, 3.0, 8.0}));
  EXPECT_EQ(count("PROPVALUE"), 1);

  // an enumeration opens on its item
  const qint64 colour = enter(joint.colour, [](auto& e) { e.chooseItem(1); });
  editor->open(EditorCase::Change, colour, joint.colour);
  EXPECT_EQ(editor->selectedItem(), 1);
  EXPECT_EQ(editor->items()[1].second, "серый");
}

TEST_F(JointStore, UntickingTheContextDisablesOkUntilAnotherChange) {
  editor->openNew();
  editor->chooseDefinition(joint.count);
  editor->setNumber(glue::kEdNum, "1");
  editor->setContextTicked(true);
  editor->chooseContext(joint.context, "При 20 °C");
  EXPECT_TRUE(editor->okEnabled());
  // Unticking drops the chosen context and closes OK even though the number is still valid. The
  // next typed number has the input judged again.
  editor->setContextTicked(false);
  EXPECT_FALSE(editor->okEnabled());
  EXPECT_EQ(editor->contextName(), "");
  editor->setNumber(glue::kEdNum, "2");
  EXPECT_TRUE(editor->okEnabled());
  // ticked without a context chosen: nothing to store it with
  editor->setContextTicked(true);
  editor->openNew();
  editor->chooseDefinition(joint.count);
  editor->setContextTicked(true);
  editor->setNumber(glue::kEdNum, "2");
  EXPECT_FALSE(editor->okEnabled());
}

TEST_F(JointStore, TheViewCaseWritesNothingAndARefusedSaveLeavesNothing) {
  const qint64 property = enterNumber("3");
  const QList<qint64> before = snapshot();
  editor->open(EditorCase::View, property, joint.count);
  // The view case lets the edit change in memory. It is save that refuses, returning false without
  // touching the database.
  editor->setNumber(glue::kEdNum, "9");
  EXPECT_FALSE(editor->save(joint.assembly));
  EXPECT_EQ(valueRow(property)[1].toDouble(), 3.0);
  EXPECT_EQ(snapshot(), before);

  ASSERT_TRUE(exec(db(),
                   "CREATE TRIGGER fail_value BEFORE INSERT ON PROPVALUE "
                   "BEGIN SELECT RAISE(ABORT, 'value refused'); END"));
  editor->openNew();
  editor->chooseDefinition(joint.count);
  editor->setNumber(glue::kEdNum, "5");
  EXPECT_THROW(editor->save(joint.assembly), glue::GlueError);
  // The snapshot was taken after the first property was saved, so it must still hold that one and
  // nothing of the refused one.
  EXPECT_EQ(snapshot(), before);
  // The typed text survives the failed save, so the user can try again without entering it anew.
  EXPECT_EQ(editor->number(glue::kEdNum), "5");
}

TEST_F(JointStore, TheDefinitionChooserOffersNoYesNoDefinitionsAndNoNamelessOnes) {
  cat.make<TPropDef>("x")->Set_PropType(0);
  cat.make<TPropDef>(" ")->Set_PropType(0);
  cat.make<TPropDef>()->Set_PropType(1);
  // The new definitions have to be written to the database before the store can list them.
  cat.commit();
  QStringList names;
  for (const glue::TreeRow& r : store->definitionTree()) names << r.name;
  EXPECT_TRUE(names.contains("Число слоёв"));
  EXPECT_TRUE(names.contains("Цвет"));
  EXPECT_FALSE(names.contains("Токсичен"));
  // The exact count is what catches the nameless definitions, since either of them would add an
  // entry to the list.
  EXPECT_EQ(names.size(), 6) << names.join('|').toStdString();
  QStringList contexts;
  for (const glue::TreeRow& r : store->contextTree()) contexts << r.name;
  EXPECT_EQ(contexts, QStringList{"При 20 °C"});
}

}  // namespace
}  // namespace gluetest

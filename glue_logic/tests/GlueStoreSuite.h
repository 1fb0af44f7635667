/*
 * Checks the glue store's writes, reads and refusals against a fresh catalogue per test, looking
 * at the result through plain SQL and through the main model's mapper. SetUp fills the database
 * that Db supplies and puts a store on the same connection; several cases then compare snapshot()
 * from before and after a call to show what was left or lost. Db must supply db(), missing(),
 * kOptional, two trigger texts and dropTrigger(). A case runs only when it is also named in the
 * registration list at the end.
 */
#pragma once
// The store's cases, run on SQLite (GlueStoreTest.cpp) and on PostgreSQL
// (postgres/GlueStorePgTest.cpp). A database type gives an empty database
// and the trigger that makes a statement fail.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include "glue_logic/JointProperties.h"
#include "glue_logic/tests/JointFixture.h"

namespace gluetest {

template <class Db>
class GlueStoreSuite : public ::testing::Test {
 protected:
  void SetUp() override {
    // missing() answers why the database cannot be used, or an empty text. An optional database is
    // then skipped, but a non-empty VELTRANO_REQUIRE_PG turns the skip into a failure. Both macros
    // return from SetUp, leaving store null, and the test body does not run.
    const QString missing = db.missing();
    if (!missing.isEmpty()) {
      if (Db::kOptional && qEnvironmentVariableIsEmpty("VELTRANO_REQUIRE_PG"))
        GTEST_SKIP() << missing.toStdString();
      FAIL() << missing.toStdString();
    }
    ids = makeCatalogue(db.db(), cat);
    store = std::make_unique<glue::GlueStore>(db.db());
  }
  qint64 count(const QString& table) { return scalar(db.db(), "SELECT COUNT(*) FROM " + table); }
  // Every table the writes touch, and the counter.
  QList<qint64> snapshot() {
    // Cases pick entries by position: 0 ASSEMBLY, 1 ASSEMBLYMEMBER, 2 EXTAPP, 3 BOLD_OBJECT, 4
    // PROPERTIES, 5 PROPVALUE, 6 the counter. A new table must go in without moving these.
    QList<qint64> s;
    for (const char* t : {"ASSEMBLY", "ASSEMBLYMEMBER", "EXTAPP", "BOLD_OBJECT", "PROPERTIES", "PROPVALUE"})
      s << count(QString::fromLatin1(t));
    s << scalar(db.db(), "SELECT BOLD_ID FROM BOLD_ID");
    return s;
  }

  // Declared first so that it outlives the mapper and the store that work on its connection.
  Db db;
  cattest::CatalogueDb cat;
  Ids ids;
  std::unique_ptr<glue::GlueStore> store;
};

TYPED_TEST_SUITE_P(GlueStoreSuite);

TYPED_TEST_P(GlueStoreSuite, TakesConsecutiveNumbersAndLeavesTheCounterPastTheLast) {
  const qint64 first = this->store->takeId();
  const qint64 second = this->store->takeId();
  EXPECT_EQ(second, first + 1);
  // The counter holds the next free number: after taking 100 and 101 it stands at 102.
  EXPECT_EQ(scalar(this->db.db(), "SELECT BOLD_ID FROM BOLD_ID"), second + 1);
}

TYPED_TEST_P(GlueStoreSuite, WritesAnAssignmentInRowOrderWithTheTypeNumbersOfBoldType) {
  QSqlDatabase db = this->db.db();
  // Another generation of the catalogue may number the classes otherwise.
  ASSERT_TRUE(exec(db, "UPDATE BOLD_TYPE SET BOLD_TYPE = 162 WHERE CLASSNAME = 'Assembly'"));
  // Made after the update, so that it cannot hold type numbers read before it.
  glue::GlueStore store(db);
  const Ids& i = this->ids;
  const qint64 assembly = store.writeAssembly(i.a, i.b, i.g, false);
  EXPECT_EQ(scalar(db, "SELECT BOLD_TYPE FROM ASSEMBLY WHERE BOLD_ID = ?", {assembly}), 162);
  EXPECT_EQ(scalar(db, "SELECT BOLD_TYPE FROM BOLD_OBJECT WHERE BOLD_ID = ?", {assembly}), 162);
  QSqlQuery q(db);
  ASSERT_TRUE(q.prepare("SELECT OBJECTID, VERSIONID, EXTAPP FROM ASSEMBLY WHERE BOLD_ID = ?"));
  q.addBindValue(assembly);
  ASSERT_TRUE(q.exec() && q.next());
  EXPECT_TRUE(QRegularExpression("^V[0-9A-F]{32}$").match(q.value(0).toString()).hasMatch());
  EXPECT_EQ(q.value(1).toString(), "1.0");
  const qint64 extApp = q.value(2).toLongLong();
  // The fixture makes no external application, so the single row here is the one the write made.
  EXPECT_EQ(scalar(db, "SELECT BOLD_ID FROM EXTAPP"), extApp);
  EXPECT_EQ(scalar(db, "SELECT BOLD_TYPE FROM BOLD_OBJECT WHERE BOLD_ID = ?", {extApp}), 61);

  ASSERT_TRUE(
      q.prepare("SELECT m.REFPHO, m.SVALUE, m.DENIED, m.BOLD_TYPE, o.BOLD_TYPE FROM ASSEMBLYMEMBER m "
                "JOIN BOLD_OBJECT o ON o.BOLD_ID = m.BOLD_ID WHERE m.ASSEMBLY = ? ORDER BY m.BOLD_ID"));
  q.addBindValue(assembly);
  ASSERT_TRUE(q.exec());
  QList<qint64> members;
  while (q.next()) {
    members << q.value(0).toLongLong();
    EXPECT_EQ(q.value(1).toInt(), 0);
    EXPECT_EQ(q.value(2).toInt(), 0);
    EXPECT_EQ(q.value(3).toInt(), 63);
    EXPECT_EQ(q.value(4).toInt(), 63);
  }
  // Sorted by number, the rows come in the order they were written: first object, second object,
  // glue.
  EXPECT_EQ(members, (QList<qint64>{i.a, i.b, i.g}));

  // A denial of one object with itself: SVALUE and DENIED in all three rows;
  // the external application is made once.
  const qint64 denial = store.writeAssembly(i.a, i.a, i.k, true);
  // (a, a) still takes three rows, a, a and k; the equal objects are not merged.
  EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM ASSEMBLYMEMBER WHERE ASSEMBLY = ? AND SVALUE = 1 AND DENIED = 1",
                   {denial}),
            3);
  EXPECT_EQ(this->count("EXTAPP"), 1);
}

TYPED_TEST_P(GlueStoreSuite, ReadsTextsWithApostrophesAndSemicolonsAsStored) {
  const Ids& i = this->ids;
  const qint64 assembly = this->store->writeAssembly(i.a, i.b, i.g, false);
  const auto glues = this->store->gluesOf(i.a, i.b);
  ASSERT_EQ(glues.size(), 1u);
  EXPECT_EQ(glues[0].name, "Клей 'БФ-2'; марка");
  EXPECT_EQ(this->store->documentName(glues[0].gostMat), "ГОСТ 24064-80");
  EXPECT_EQ(this->store->material(i.g)->name, "Клей 'БФ-2'; марка");
  EXPECT_EQ(this->store->objectIdOf(i.g), "VGLUEG");
  // memberNames leaves out the member passed as the glue, so two of the three rows are named.
  EXPECT_EQ(this->store->memberNames(assembly, i.g), (QStringList{"a", "b"}));
}

TYPED_TEST_P(GlueStoreSuite, AFailingStatementLeavesTheDatabaseAsItWas) {
  QSqlDatabase db = this->db.db();
  const Ids& i = this->ids;
  const qint64 kept = this->store->writeAssembly(i.a, i.x, i.g, false);
  // A missing register row is no failure when deleting.
  ASSERT_TRUE(exec(db, "DELETE FROM BOLD_OBJECT WHERE BOLD_ID = ?", {kept}));
  // Taken after the register row is gone, so both rounds compare with the state the store really
  // starts from.
  const QList<qint64> before = this->snapshot();
  for (const QString& trigger : {this->db.failThirdMemberInsert(), this->db.failMemberDelete()}) {
    SCOPED_TRACE(trigger.toStdString());
    ASSERT_TRUE(exec(db, trigger)) << db.lastError().text().toStdString();
    // The trigger's text picks the call it breaks. The insert trigger lets two members through
    // before it fails, so there is partial work to undo.
    if (trigger == this->db.failThirdMemberInsert())
      EXPECT_THROW(this->store->writeAssembly(i.a, i.b, i.g, false), glue::GlueError);
    else
      EXPECT_THROW(this->store->deleteAssembly(kept), glue::GlueError);
    // The snapshot holds the counter as well, so a refused write must give back the numbers it
    // took.
    EXPECT_EQ(this->snapshot(), before);
    ASSERT_TRUE(exec(db, this->db.dropTrigger()));
  }
  // With the trigger gone the same delete succeeds, although the assembly has no register row.
  this->store->deleteAssembly(kept);
  EXPECT_EQ(this->count("ASSEMBLY"), 0);
  EXPECT_EQ(this->count("ASSEMBLYMEMBER"), 0);
}

TYPED_TEST_P(GlueStoreSuite, AnAssignmentLoadsThroughTheMainModel) {
  const Ids& i = this->ids;
  const qint64 assembly = this->store->writeAssembly(i.a, i.b, i.g, false);
  this->cat.reopen();
  this->cat.mapper->loadExtent(TAssembly::staticClassInfo());
  // The fixture makes no assembly, so the first one loaded is the store's.
  auto* loaded = this->cat.template first<TAssembly>();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->id(), assembly);
  ASSERT_TRUE(loaded->Get_extApp());
  EXPECT_EQ(loaded->Get_extApp()->Get_Name(), "Quillet");
  TAssemblyMemberList members = loaded->Get_members();
  ASSERT_EQ(members.Count(), 3);
  // A set, as the order in which the model lists members is not part of the check; the count above
  // is needed because a set would swallow a duplicate.
  QSet<qint64> glued;
  for (int n = 0; n < members.Count(); ++n) glued << members.GetItem(n)->Get_refPHO()->id();
  EXPECT_EQ(glued, (QSet<qint64>{i.a, i.b, i.g}));
}

TYPED_TEST_P(GlueStoreSuite, DeletingAnAssignmentTakesItsJointPropertiesAndRegisterRows) {
  QSqlDatabase db = this->db.db();
  const Ids& i = this->ids;
  const QList<qint64> before = this->snapshot();
  const qint64 assembly = this->store->writeAssembly(i.a, i.b, i.g, false);
  // A joint property with its value, made by the main model.
  this->cat.reopen();
  this->cat.mapper->loadExtent(TAssembly::staticClassInfo());
  auto* loaded = this->cat.template first<TAssembly>();
  auto* def = this->cat.template make<TPropDef>("Прочность шва");
  // Adding the definition makes the link object that GetItem(0) fetches below and that is stored
  // in PROPERTIES; the value hangs on that link, not on the definition.
  loaded->Get_propDef().Add(def);
  auto* value = this->cat.template make<TPropValue>();
  value->Set_properties(loaded->Get_propDefProperties().GetItem(0));
  value->Set_FormatType(4);
  value->Set_TextValue("высокая");
  this->cat.commit();
  // Without these rows the zeros after the delete would prove nothing.
  ASSERT_EQ(this->count("PROPERTIES"), 1);
  ASSERT_EQ(this->count("PROPVALUE"), 1);

  this->store->deleteAssembly(assembly);
  QList<qint64> after = this->snapshot();
  // The external application stays, and the definition the model made.
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[1], before[1]);
  EXPECT_EQ(after[4], 0);
  EXPECT_EQ(after[5], 0);
  EXPECT_EQ(after[3], before[3] + 2);  // EXTAPP and the definition
  // The sum above could hide one row left and another lost, so leftovers are looked for by type as
  // well.
  EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM BOLD_OBJECT WHERE BOLD_TYPE IN (4, 13, 62, 63)"), 0);
}

TYPED_TEST_P(GlueStoreSuite, JointPropertiesAreWrittenReadPastedAndDeleted) {
  const Ids& i = this->ids;
  glue::GlueStore& store = *this->store;
  // makeDefinitions also writes the assembly of (a, b), so the snapshot below already counts it.
  const JointIds j = makeDefinitions(this->cat, store, i);
  const QList<qint64> before = this->snapshot();
  glue::JointValue text;
  text.propDef = j.text;
  text.kind = glue::kText;
  text.text = "клей 'БФ-2'; слой";
  text.context = j.context;
  store.addJointProperty(j.assembly, text);
  glue::JointValue range;
  range.propDef = j.count;
  range.kind = glue::kRange;
  range.origin = range.min = 1.5;
  range.max = 4;
  store.addJointProperty(j.assembly, range);
  const std::vector<glue::GridRow> rows = glue::JointGridRows(store, {}, j.assembly);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ((QStringList{rows[0][0], rows[0][1], rows[0][3]}),
            (QStringList{"Примечание", "клей 'БФ-2'; слой", "При 20 °C"}));
  // NumberText spells 1.5, so the check does not depend on how the decimal sign is written.
  EXPECT_EQ(rows[1][1], glue::NumberText(1.5) + " .. 4");

  const qint64 other = store.writeAssembly(i.a, i.x, i.k, false);
  EXPECT_TRUE(glue::PasteBuffer(store, other, rows, {}).isEmpty());
  const std::vector<glue::GridRow> pasted = glue::JointGridRows(store, {}, other);
  ASSERT_EQ(pasted.size(), 2u);
  for (int n = 0; n < 2; ++n) EXPECT_EQ(glue::PasteKey(pasted[n]), glue::PasteKey(rows[n]));
  QStringList names;
  for (const glue::TreeRow& r : store.definitionTree()) names << r.name;
  // The tree offers the enumeration but leaves out the yes/no definition.
  EXPECT_TRUE(names.contains("Цвет"));
  EXPECT_FALSE(names.contains("Токсичен"));

  // Pasting made rows of its own, so the copies are deleted apart from the originals.
  for (const auto& r : rows) store.deleteJointProperty(r[glue::kColProperty].toLongLong());
  for (const auto& r : pasted) store.deleteJointProperty(r[glue::kColProperty].toLongLong());
  store.deleteAssembly(other);
  QList<qint64> after = this->snapshot();
  EXPECT_EQ(after.mid(3, 3), before.mid(3, 3));  // register, PROPERTIES, PROPVALUE rows
}

TYPED_TEST_P(GlueStoreSuite, NoLinkIsStoredAsNullAndAnOldMinusOneStillReadsAsNone) {
  QSqlDatabase db = this->db.db();
  glue::GlueStore& store = *this->store;
  const JointIds j = makeDefinitions(this->cat, store, this->ids);
  glue::JointValue v;
  v.propDef = j.text;
  v.kind = glue::kText;
  v.text = "слой";
  // The returned number is kept in v, because updateJointValue gets no other hint of which row to
  // change.
  v.property = store.addJointProperty(j.assembly, v);
  const QString unlinked =
      "SELECT COUNT(*) FROM PROPVALUE WHERE PROPERTIES = ? AND ENUMITEM IS NULL "
      "AND CONTEXT IS NULL";
  EXPECT_EQ(scalar(db, unlinked, {v.property}), 1);
  v.text = "два слоя";
  store.updateJointValue(v);
  EXPECT_EQ(scalar(db, unlinked, {v.property}), 1);

  // A row an earlier build wrote with -1 reads as no link, and its copy is NULL.
  ASSERT_TRUE(
      exec(db, "UPDATE PROPVALUE SET ENUMITEM = -1, CONTEXT = -1 WHERE PROPERTIES = ?", {v.property}));
  const std::optional<glue::JointValue> old = store.jointProperty(v.property);
  ASSERT_TRUE(old);
  EXPECT_EQ(old->enumItem, -1);
  EXPECT_EQ(old->context, -1);
  const qint64 other = store.writeAssembly(this->ids.a, this->ids.x, this->ids.k, false);
  EXPECT_TRUE(store.pasteJointProperties(other, {{v.property, j.text}}).empty());
  const std::vector<glue::JointValue> pasted = store.jointProperties(other);
  ASSERT_EQ(pasted.size(), 1u);
  EXPECT_EQ(scalar(db, unlinked, {pasted[0].property}), 1);
}

TYPED_TEST_P(GlueStoreSuite, AGlueThePairAlreadyHasIsNotWrittenTwice) {
  const Ids& i = this->ids;
  const qint64 first = this->store->writeAssembly(i.a, i.b, i.g, false);
  const QList<qint64> before = this->snapshot();
  // 0 stands for not written; the equal snapshot shows that no number was taken either.
  EXPECT_EQ(this->store->writeAssembly(i.a, i.b, i.g, false), 0);
  EXPECT_EQ(this->snapshot(), before);
  // A denial of it, and another glue, are still written.
  EXPECT_GT(this->store->writeAssembly(i.a, i.b, i.g, true), first);
  EXPECT_GT(this->store->writeAssembly(i.a, i.b, i.k, false), first);
}

// googletest reports a TYPED_TEST_P that is missing from this list as an error, so a new case has
// to be added here too.
REGISTER_TYPED_TEST_SUITE_P(GlueStoreSuite, TakesConsecutiveNumbersAndLeavesTheCounterPastTheLast,
                            WritesAnAssignmentInRowOrderWithTheTypeNumbersOfBoldType,
                            ReadsTextsWithApostrophesAndSemicolonsAsStored,
                            AFailingStatementLeavesTheDatabaseAsItWas, AnAssignmentLoadsThroughTheMainModel,
                            DeletingAnAssignmentTakesItsJointPropertiesAndRegisterRows,
                            JointPropertiesAreWrittenReadPastedAndDeleted,
                            NoLinkIsStoredAsNullAndAnOldMinusOneStillReadsAsNone,
                            AGlueThePairAlreadyHasIsNotWrittenTwice);

}  // namespace gluetest

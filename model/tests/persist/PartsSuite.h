#pragma once
// The mapper's parts where their own limits lie: the number counter, the
// row checks cut into statements of many rows, and new rows written several
// to a statement with their register rows. Run on both databases.
#include "model/tests/persist/PersistSuite.h"

namespace persisttest {

class PartsSuite : public PersistSuite {};

// Numbers come from the one counter in unbroken ranges, whichever
// connection takes them; the counter then holds the next free number.
TEST_P(PartsSuite, NumbersComeFromTheSharedCounterInUnbrokenRanges) {
  const QSqlDatabase other = openAgain(QStringLiteral("parts_other"));
  Session a(db_), b(other);
  a.mapper.open();
  b.mapper.open();
  qint64 expected = scalar(db_, "SELECT BOLD_ID FROM BOLD_ID");
  for (int count : {1, 7, 500, 2}) {
    Session& s = count % 2 ? a : b;
    QSqlDatabase db = s.mapper.database();
    ASSERT_TRUE(db.transaction());
    EXPECT_EQ(s.mapper.allocateIds(count), expected) << count;
    ASSERT_TRUE(db.commit());
    expected += count;
    EXPECT_EQ(scalar(db_, "SELECT BOLD_ID FROM BOLD_ID"), expected) << count;
  }
}

// A counter without its row is damage: the save says so and stores nothing,
// rather than numbering new objects from a guess.
TEST_P(PartsSuite, ACounterWithoutItsRowFailsTheSaveAndStoresNothing) {
  Session a(db_);
  a.mapper.open();
  run(db_, "DELETE FROM BOLD_ID");
  BusinessObject* m = a.system.create(u"Material");
  setValue(m, "Name", QString("Сталь 20"));
  try {
    a.mapper.UpdateDatabase();
    ADD_FAILURE() << "saved without a counter";
  } catch (const bo::PersistError& e) {
    EXPECT_TRUE(e.message().contains(QLatin1String("BOLD_ID has no row"))) << e.message().toStdString();
  }
  EXPECT_TRUE(m->isNew());
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM MATERIAL"), 0);
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM BOLD_OBJECT"), 0);
}

// Changed rows are checked several hundred to a statement: a row another
// program changed is found at every place, on either side of a cut, and
// the save stores nothing.
TEST_P(PartsSuite, ARowChangedElsewhereIsFoundWhereverItFallsAmongManyChecked) {
  struct Case {
    int objects;
    int changedElsewhere;
  } cases[] = {{500, 499}, {501, 500}, {1001, 0}, {1001, 1000}, {3, 1}};
  for (const Case& c : cases) {
    run(db_, "DELETE FROM MATERIAL");
    run(db_, "DELETE FROM BOLD_OBJECT");
    Session a(db_);
    a.mapper.open();
    std::vector<BusinessObject*> made;
    for (int i = 0; i < c.objects; ++i) {
      made.push_back(a.system.create(u"Material"));
      setValue(made.back(), "Name", QString("М%1").arg(i));
    }
    a.mapper.UpdateDatabase();
    const qint64 target = made[size_t(c.changedElsewhere)]->id();
    run(db_, "UPDATE MATERIAL SET NAME = 'elsewhere' WHERE BOLD_ID = ?", {target});
    for (BusinessObject* o : made) setValue(o, "Name", value(o, "Name").toString() + QStringLiteral("+"));
    try {
      a.mapper.UpdateDatabase();
      ADD_FAILURE() << "saved over another program's change, case " << c.objects << "/" << c.changedElsewhere;
    } catch (const bo::SaveConflict& e) {
      ASSERT_EQ(e.items().size(), 1u) << e.message().toStdString();
      EXPECT_EQ(e.items()[0].id, target);
      EXPECT_EQ(e.items()[0].reason, bo::SaveConflict::Reason::Changed);
    }
    EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM MATERIAL WHERE NAME LIKE '%+'"), 0) << c.objects;
  }
}

// New rows go several to a statement (and alone for the rest): every row
// and its register row is stored, whatever the count and however the
// classes interleave, with its values and links.
TEST_P(PartsSuite, NewRowsOfAnyCountAreStoredWithTheirRegisterRows) {
  for (int count : {1, 31, 32, 33, 65}) {
    Session a(db_);
    a.mapper.open();
    std::vector<BusinessObject*> materials;
    for (int i = 0; i < count; ++i) {
      BusinessObject* g = a.system.create(u"MaterialGroup");
      setValue(g, "Name", QString("Г%1-%2").arg(count).arg(i));
      materials.push_back(a.system.create(u"Material"));
      setValue(materials.back(), "Name", QString("М%1-%2").arg(count).arg(i));
      link(materials.back(), "partOf", g);
    }
    a.mapper.UpdateDatabase();
    Session b(db_);
    b.mapper.open();
    for (BusinessObject* m : materials) {
      const std::vector<BusinessObject*> got = b.mapper.load({m->id()});
      ASSERT_EQ(got.size(), 1u) << count;
      EXPECT_EQ(value(got[0], "Name"), value(m, "Name"));
      BusinessObject* group = single(got[0], "partOf");
      ASSERT_NE(group, nullptr) << count;
      EXPECT_EQ(group->id(), single(m, "partOf")->id());
    }
    EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM BOLD_OBJECT WHERE BOLD_TYPE = ?",
                     {a.mapper.typeNumber(a.cls("Material"))}),
              scalar(db_, "SELECT COUNT(*) FROM MATERIAL"));
  }
}

}  // namespace persisttest

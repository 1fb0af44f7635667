// "RestrictiveList" on a catalogue on the PostgreSQL test server: the same
// requests find the same objects as on SQLite, Cyrillic case included.
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <memory>

#include "platform/testkit/TestDatabases.h"
#include "request_plugin/RestrictiveList.h"
#include "request_plugin/tests/ListFixture.h"

namespace {

template <class T>
QStringList sortedNames(const std::vector<T*>& objects) {
  QStringList out;
  for (T* o : objects) out << o->Get_Name();
  out.sort();
  return out;
}

QStringList sorted(QStringList list) {
  list.sort();
  return list;
}

TEST(RestrictiveListPg, QueriesFindWhatTheyFindOnSqlite) {
  TESTKIT_REQUIRE_PG(server);
  testkit::TempPgDatabase pg(server);
  ASSERT_TRUE(pg.error().isEmpty()) << pg.error().toStdString();
  {
    QSqlDatabase db = pg.open("list-pg-fixture");
    brellintest::buildListCatalogue(db);
  }
  QSqlDatabase::removeDatabase("list-pg-fixture");
  {
    QSqlDatabase db = pg.open("list-pg");
    const QStringList allSortaments = {"Круг", "Лист", "Проволока"};
    for (const brellintest::FindCase& c : brellintest::findCases()) {
      SCOPED_TRACE(c.label);
      bo::ObjectSystem sys(brellin::Model());
      bo::PersistenceMapper mapper(sys, db);
      mapper.open(bo::PersistenceMapper::OpenMode::ReadOnly);
      brellintest::ListRequest request;
      c.build(request);
      brellin::TRestrictiveList handler(mapper);
      PellundResponse* response = pellund_response_new();
      handler.Answer(request.get(), response);
      EXPECT_EQ(brellintest::responseText(response), "0: Count=0 objects=0");
      pellund_response_release(response);
      EXPECT_EQ(sortedNames(handler.Materials), sorted(c.materials));
      if (!c.groups.isEmpty()) {
        EXPECT_EQ(sortedNames(handler.Groups), sorted(c.groups));
      }
      EXPECT_EQ(sortedNames(handler.Sortaments),
                sorted(c.sortaments.isEmpty() ? allSortaments : c.sortaments));
    }
    // LIKE ignoring Cyrillic case runs in the server.
    bo::ObjectSystem sys(brellin::Model());
    bo::PersistenceMapper mapper(sys, db);
    mapper.open(bo::PersistenceMapper::OpenMode::ReadOnly);
    brellintest::ListRequest request;
    request.attribute("Options", "2").add("MATERIAL", "Filter", {{"name/-1", "сталь%"}});
    brellin::TRestrictiveList handler(mapper);
    PellundResponse* response = pellund_response_new();
    handler.Answer(request.get(), response);
    pellund_response_release(response);
    EXPECT_EQ(handler.InDatabase, 1);
    EXPECT_EQ(handler.Materials.size(), 3u);
  }
  QSqlDatabase::removeDatabase("list-pg");
}

}  // namespace

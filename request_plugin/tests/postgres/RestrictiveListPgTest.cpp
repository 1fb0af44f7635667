// "RestrictiveList" on a catalogue on the PostgreSQL test server: the same
// requests find the same objects as on SQLite, Cyrillic case included.
#include <gtest/gtest.h>

#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "platform/testkit/TestDatabases.h"
#include "request_plugin/RestrictiveList.h"
#include "request_plugin/tests/ListFixture.h"

namespace {

using brellintest::sorted;
using brellintest::sortedNames;

// Each case from findCases() gets its own object system, mapper and handler over one shared
// connection, so objects loaded for one case cannot satisfy the next. The catalogue is built once,
// and the mappers open it read-only.
TEST(RestrictiveListPg, QueriesFindWhatTheyFindOnSqlite) {
  TESTKIT_REQUIRE_PG(server);
  testkit::TempPgDatabase pg(server);
  ASSERT_TRUE(pg.error().isEmpty()) << pg.error().toStdString();
  {
    QSqlDatabase db = pg.open("list-pg-fixture");
    brellintest::buildListCatalogue(db);
  }
  // Qt warns and breaks a connection's queries if it is removed while a QSqlDatabase copy is
  // alive. The inner block destroys db first; the same pattern repeats below.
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
      // These requests write no result tree, so the response stays at zero. What was found is read
      // from the handler's own lists.
      EXPECT_EQ(brellintest::responseText(response), "0: Count=0 objects=0");
      pellund_response_release(response);
      EXPECT_EQ(sortedNames(handler.Materials), sorted(c.materials));
      // Empty lists in a case mean different things: empty groups skips the check, empty
      // sortaments expects all three of the catalogue, and empty materials really expects none.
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
    // The lower-case pattern must find all three materials, which it can do only if the server
    // compares Cyrillic letters without regard to case.
    EXPECT_EQ(handler.InDatabase, 1);
    EXPECT_EQ(handler.Materials.size(), 3u);
  }
  QSqlDatabase::removeDatabase("list-pg");
}

// The result tree of each request as the service writes it, with its
// "Count", from the catalogue `db` holds.
QStringList answerTrees(QSqlDatabase db,
                        const std::vector<std::function<void(brellintest::ListRequest&)>>& builds) {
  QStringList out;
  for (const auto& build : builds) {
    bo::ObjectSystem sys(brellin::Model());
    bo::PersistenceMapper mapper(sys, db);
    mapper.open(bo::PersistenceMapper::OpenMode::ReadOnly);
    brellintest::ListRequest request;
    build(request);
    PellundResponse* response = pellund_response_new();
    // The handler is a temporary that dies at the end of this statement, so everything read below
    // comes from the response alone.
    brellin::TRestrictiveList(mapper).Answer(request.get(), response);
    QStringList tree;
    brellintest::treeLines(pellund_response_objects(response), 1, tree);
    const QString head = brellintest::responseText(response);
    // Count must equal the number of tree lines. The space after %1 matters: with 5 lines the
    // prefix "0: Count=5 " does not match "0: Count=50 ".
    EXPECT_TRUE(head.startsWith(QStringLiteral("0: Count=%1 ").arg(tree.size()))) << head.toStdString();
    out << head << tree;
    pellund_response_release(response);
  }
  return out;
}

// The same requests write the same trees on the server as on SQLite.
TEST(RestrictiveListPg, TreesAreTheSameAsOnSqlite) {
  TESTKIT_REQUIRE_PG(server);
  testkit::TempPgDatabase pg(server);
  ASSERT_TRUE(pg.error().isEmpty()) << pg.error().toStdString();
  QTemporaryDir dir;
  using R = brellintest::ListRequest;
  // The returned lambda copies two pointers, not the text. That holds because the callers pass
  // string literals, which live as long as the program.
  auto all = [](const char* options, const char* groupBy) {
    return [=](R& r) {
      r.attribute("Options", options)
          .attribute("GroupBy", groupBy)
          .add("MATERIAL", "Filter", {{"name/-1", "%"}});
    };
  };
  const std::vector<std::function<void(R&)>> builds = {
      all("255", ""),
      all("1", ""),
      all("3", ""),
      all("14", "TypoSizeValue"),
      all("142", "d"),
      all("14", "L"),
      [](R& r) {
        r.attribute("Options", "46")
            .add("MATERIAL", "Filter", {{"name/-1", "%"}})
            .add("SORTAMENTEX", "FilterSize", {{"D/0", "10"}});
      },
      [](R& r) {
        r.attribute("Options", "8").add("MATERIAL", "Filter", {{"name/0", "Фторопласт"}});
      },
  };
  QStringList onSqlite, onServer;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "tree-sqlite");
    db.setDatabaseName(dir.filePath("tree.sqlite"));
    ASSERT_TRUE(db.open());
    brellintest::buildTreeCatalogue(db);
    onSqlite = answerTrees(db, builds);
  }
  QSqlDatabase::removeDatabase("tree-sqlite");
  {
    QSqlDatabase db = pg.open("tree-pg");
    brellintest::buildTreeCatalogue(db);
    onServer = answerTrees(db, builds);
  }
  QSqlDatabase::removeDatabase("tree-pg");
  // Guards the comparison below, which two nearly empty answers would also pass. Eight requests
  // give eight head lines, so more than 40 lines needs at least 33 from the trees.
  EXPECT_GT(onSqlite.size(), 40);
  // List equality goes position by position, so the order of objects in the trees must agree as
  // well as their content.
  EXPECT_EQ(onServer, onSqlite);
}

}  // namespace

// A catalogue on the PostgreSQL test server shared by a real Materials the
// bus started and another user's program.
#include <gtest/gtest.h>

#include <QSqlQuery>

#include "automation/client/PellundClient.h"
#include "automation/tests/SharedCatalogueCases.h"
#include "model/MaterialClasses_classes.h"
#include "model/testing/CatalogueDb.h"
#include "platform/com/testing/PrivateBus.h"
#include "platform/dbalias/AliasStore.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/testkit/TestDatabases.h"

namespace {

using automation::IPellundProvider;
using Attrs = QList<QPair<QString, QString>>;

// Members are destroyed in reverse order: the provider first, then the check connection, the
// database and last the bus. Keep a member below what it depends on.
class SharedCataloguePg : public ::testing::Test {
 protected:
  // Fills the provider's request, executes it and returns a reference to the response, not a copy.
  // Take out what is needed later before the next call.
  pellund::IBOResponse& run(const QString& action, const Attrs& attrs) {
    p.Request().SetName(action);
    for (const auto& [name, value] : attrs) p.Request().Attributes().Add(name, value);
    p.Execute();
    return p.Response();
  }
  // Reads one number through the check connection, past the provider. A failed query or an empty
  // result gives -1, which matches neither the 0 nor the 1 the test expects.
  qint64 count(const QString& sql) {
    QSqlQuery q(check);
    return q.exec(sql) && q.next() ? q.value(0).toLongLong() : -1;
  }

  comtest::PrivateBus bus;
  std::unique_ptr<testkit::TempPgDatabase> db;
  QSqlDatabase check;
  IPellundProvider p;
};

// A group another user renamed after this copy read it is not deleted over
// the new name: error 14 says why, the group stays with that name, and the
// copy, having read it again, deletes it when asked once more.
TEST_F(SharedCataloguePg, ADeletionOverAnotherUsersRenameIsRefused) {
  TESTKIT_REQUIRE_PG(server);
  ASSERT_TRUE(bus.ok());
  db = std::make_unique<testkit::TempPgDatabase>(server);
  ASSERT_TRUE(db->error().isEmpty()) << db->error().toStdString();
  // The alias is written before the program is started, so that its catalogue name already leads
  // to the temporary database.
  dbalias::AliasStore(bus.settingsHome() + "/aliases.ini")
      .define("MaterialsAccess", {"QPSQL", db->databaseName(), server.host, server.port, server.user, {}});
  ASSERT_EQ(bus.run(MATERIALS_PROGRAM, {"-RegServer"}), 0);
  p = IPellundProvider::Create(bus.connect("client"));
  // Bit 0 of the status must be clear here; the other bits are not looked at.
  ASSERT_EQ(p.Status() & 1, 0) << "the catalogue did not open";
  pellund::IBOResponse& made = run("objectnew", {{"ClassID", "MaterialGroup"}, {"Name", "Стали"}});
  ASSERT_EQ(made.ErrorCode(), 0) << made.ErrorText().toStdString();
  const QString group = made.Attributes().Find("ObjectID")->Value();
  check = db->open(QStringLiteral("check"));
  {
    // This block plays the other user, on a connection of its own. It closes before
    // removeDatabase, which needs the connection out of use.
    cattest::CatalogueDb other;
    other.open(db->open(QStringLiteral("other")));
    // The database is new, so the group just made must be the one found.
    const auto found = bo::evaluateQuery(*other.mapper, u"MaterialGroup.allInstances").objects;
    ASSERT_EQ(found.size(), 1u);
    static_cast<TMaterialGroup*>(found.front())->Set_Name(QStringLiteral("Стали и сплавы"));
    other.commit();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("other"));

  // The provider's copy still says «Стали» while the row says «Стали и сплавы», so the message
  // below quotes the old name.
  pellund::IBOResponse& refused = run("objectdelete", {{"ClassID", "MaterialGroup"}, {"ObjectID", group}});
  EXPECT_EQ(refused.ErrorCode(), 14) << refused.ErrorText().toStdString();
  EXPECT_TRUE(refused.ErrorText().contains(
      QString::fromUtf8("Группа материалов «Стали»: удалить нельзя — другой пользователь изменил поле "
                        "«Наименование»")))
      << refused.ErrorText().toStdString();
  EXPECT_EQ(count("SELECT COUNT(*) FROM MATERIALGROUP WHERE NAME = 'Стали и сплавы'"), 1);
  // An unrelated creation must still succeed: the refused deletion may not hold up later requests.
  pellund::IBOResponse& next = run("objectnew", {{"ClassID", "MaterialGroup"}, {"Name", "Чугуны"}});
  EXPECT_EQ(next.ErrorCode(), 0) << next.ErrorText().toStdString();

  // The same request with the same ObjectID now passes, and the count falls from 1 to 0.
  pellund::IBOResponse& again = run("objectdelete", {{"ClassID", "MaterialGroup"}, {"ObjectID", group}});
  EXPECT_EQ(again.ErrorCode(), 0) << again.ErrorText().toStdString();
  EXPECT_EQ(count("SELECT COUNT(*) FROM MATERIALGROUP WHERE NAME = 'Стали и сплавы'"), 0);
  p = {};
  // The handle is emptied first, because Qt warns and breaks queries when a connection is removed
  // while still in use.
  check = QSqlDatabase();
  QSqlDatabase::removeDatabase(QStringLiteral("check"));
}

}  // namespace

namespace sharedtest {
// Runs the SharedCatalogue cases with the parameter "postgres". The macro refers to the suite by
// its bare name, hence the namespace around it.
INSTANTIATE_TEST_SUITE_P(Postgres, SharedCatalogue, ::testing::Values("postgres"));
}  // namespace sharedtest

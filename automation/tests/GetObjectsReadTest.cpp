// GetObjects over a catalogue file: what it costs the database. A list of
// every material reads the rows once, not once per object, and a second
// list reads only what may have changed.
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "automation/Actions.h"
#include "automation/ProviderHost.h"
#include "automation/handlers/Handlers.h"
#include "automation/tests/FileHost.h"
#include "data/sample/SampleCatalogue.h"
#include "model/MaterialClasses_classes.h"
#include "model/testing/CatalogueDb.h"
#include "model/testing/SampleFiles.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/pellund/Pellund.h"

namespace {

// Seeds a copy of the sample catalogue through one mapper, opens the same file through a second
// one, and checks both the lists the handlers answer and how many read statements the second
// mapper counted for them. The fixture publishes its host with SetHost, so handlers called
// directly, without a bus, work over the fixture's object system. The reader stays open for a
// whole test, so a repeated list shows what is read again once rows are loaded; two tests change
// the file through a separate catalogue in between. The 600 added rows exceed one chunk of 500.
constexpr int kAdded = 600;

class GetObjectsRead : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    file = dir.filePath("MaterialsAccess.sqlite");
    ASSERT_TRUE(cattest::copyShippedSample(file));
    {
      // The seeding catalogue ends with this block, before the reader below opens, so the measured
      // mapper starts with none of the added rows loaded.
      cattest::CatalogueDb catalogue;
      catalogue.openFile(file);
      bo::ObjectSystem& s = *catalogue.sys;
      bo::PersistenceMapper& mapper = *catalogue.mapper;
      const auto groups = bo::evaluateQuery(mapper, u"MaterialGroup.allInstances").objects;
      for (int i = 0; i < kAdded; ++i) {
        auto* m = s.create<TMaterial>();
        m->Set_Name(QStringLiteral("Сплав %1").arg(i));
        m->Set_Description(QStringLiteral("описание %1").arg(i).toUtf8());
        // Spreads the materials over the groups in turn: with 4 groups, numbers 0, 4 and 8 share
        // the first. The sample must hold at least one group, since the remainder divides by their
        // number.
        m->Set_partOf(static_cast<TAbsTreeNode*>(groups.at(size_t(i) % groups.size())));
      }
      mapper.UpdateDatabase();
      QSqlQuery q(mapper.database());
      q.exec("SELECT COUNT(*) FROM MATERIAL");
      // Counts the whole table, the sample's own rows included. A failed query leaves 0, which the
      // first test's ASSERT_GT catches.
      materials = q.next() ? q.value(0).toInt() : 0;
    }
    db = QSqlDatabase::addDatabase("QSQLITE", "read");
    db.setDatabaseName(file);
    ASSERT_TRUE(db.open());
    mapper = std::make_unique<bo::PersistenceMapper>(system, db);
    mapper->open();
    automation::SetHost(&host);
  }
  void TearDown() override {
    // The order matters: the host is withdrawn first, then the mapper lets go of the connection,
    // then the last handle is cleared, because Qt wants no copy in use when a connection is
    // removed.
    automation::SetHost(nullptr);
    mapper.reset();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("read");
  }

  // The statements one GetObjects of every material reads.
  qint64 listMaterials(pellund::IBOResponse& response) {
    const qint64 before = mapper->readStatements();
    automation::handlers::AnswerGetObjects("MATERIAL", 0, response);
    return mapper->readStatements() - before;
  }

  QTemporaryDir dir;
  QString file;
  int materials = 0;
  QSqlDatabase db;
  // Declared before the mapper and the host, which are both built on it; members are destroyed in
  // reverse order, so it outlives them.
  bo::ObjectSystem system{sample::catalogueModel()};
  std::unique_ptr<bo::PersistenceMapper> mapper;
  automation::testing::FileHost host{system};
};

QString attribute(const pellund::IBOObject* o, const QString& name) {
  const pellund::IBOAttribute* a = o->Attributes().Find(name);
  return a ? a->Value() : QStringLiteral("<none>");
}

TEST_F(GetObjectsRead, ReadsEveryMaterialInAFewStatementsWithItsDescription) {
  ASSERT_GT(materials, kAdded);
  pellund::IBOResponse first;
  // Rows, their standards and their descriptions each in a statement or a
  // few chunks, never one per material.
  EXPECT_LE(listMaterials(first), 12);
  ASSERT_EQ(first.Count(), materials);
  int added = 0;
  for (int i = 0; i < first.Count(); ++i) {
    const pellund::IBOObject* o = first.Item(i);
    const QString name = attribute(o, "Name");
    if (!name.startsWith(QStringLiteral("Сплав "))) continue;
    ++added;
    // "Сплав " is 6 characters long, so "Сплав 17" leaves "17" and must carry "описание 17": each
    // description has to reach its own material.
    EXPECT_EQ(attribute(o, "Description"), QStringLiteral("описание ") + name.mid(6)) << name.toStdString();
  }
  EXPECT_EQ(added, kAdded);

  // Again: the numbers of the rows, to see which are new or gone, and the
  // rows read before read again in chunks (another program may have
  // changed them), never one per material.
  pellund::IBOResponse second;
  // Rounds up to chunks of 500 and allows two statements for each, plus one for the row numbers:
  // 620 materials make (620 + 499) / 500 = 2 chunks, so at most 5.
  EXPECT_LE(listMaterials(second), 1 + (materials + 499) / 500 * 2);
  EXPECT_EQ(second.Count(), materials);
}

TEST_F(GetObjectsRead, ASecondListSeesRowsAnotherProgramAddedOrDeleted) {
  pellund::IBOResponse first;
  listMaterials(first);
  ASSERT_EQ(first.Count(), materials);
  // Another program on the same file: one material gone, one new.
  {
    cattest::CatalogueDb catalogue;
    catalogue.openFile(file);
    bo::ObjectSystem& s = *catalogue.sys;
    bo::PersistenceMapper& m = *catalogue.mapper;
    const auto all = bo::evaluateQuery(m, u"Material.allInstances").objects;
    all.front()->Delete();
    auto* fresh = s.create<TMaterial>();
    fresh->Set_Name(QStringLiteral("Новый сплав"));
    fresh->Set_Description(QByteArray("новый"));
    m.UpdateDatabase();
  }
  pellund::IBOResponse second;
  listMaterials(second);
  // One row went and one came, so the total is unchanged; the search below for the new name shows
  // that the list was really refreshed.
  ASSERT_EQ(second.Count(), materials);
  bool found = false;
  for (int i = 0; i < second.Count(); ++i)
    if (attribute(second.Item(i), "Name") == QStringLiteral("Новый сплав")) {
      found = true;
      EXPECT_EQ(attribute(second.Item(i), "Description"), QStringLiteral("новый"));
    }
  EXPECT_TRUE(found);
}

}  // namespace

// A group's members read again: one statement while nothing changed; what
// another program added and deleted since is answered.
TEST_F(GetObjectsRead, GroupMembersReadTheirRowsInOneStatement) {
  // The handlers must be registered before the lambda below looks one up by name, because it calls
  // the result at once.
  automation::RegisterHandlers();
  const auto group =
      static_cast<TAbsTreeNode*>(
          bo::evaluateQuery(*mapper, u"Material.allInstances->select(name = 'Сплав 0')").objects.at(0))
          ->Get_partOf();
  ASSERT_NE(group, nullptr);
  const QString groupId = group->Get_ObjectID();
  const auto members = [&](qint64& statements) {
    pellund::IBORequest request;
    request.SetName("groupmembers");
    request.Attributes().Add("ClassID", "MaterialGroup");
    request.Attributes().Add("ObjectID", groupId);
    pellund::IBOResponse response;
    const qint64 before = mapper->readStatements();
    (*automation::FindAction("groupmembers"))(request, response);
    statements = mapper->readStatements() - before;
    EXPECT_EQ(response.ErrorCode(), 0) << response.ErrorText().toStdString();
    QStringList names;
    for (int i = 0; i < response.Count(); ++i) names << response.Item(i)->DisplayName();
    return names;
  };
  qint64 statements = 0;
  ASSERT_TRUE(members(statements).contains("Сплав 0"));
  QStringList again = members(statements);
  EXPECT_TRUE(again.contains("Сплав 0"));
  // Bounds the second call; the first may also load rows, and its count is overwritten.
  EXPECT_LE(statements, 4)
      << "the group's object, its members' numbers and their rows, a statement per table";
  {
    cattest::CatalogueDb catalogue;
    catalogue.openFile(file);
    bo::PersistenceMapper& m = *catalogue.mapper;
    bo::evaluateQuery(m, u"Material.allInstances->select(name = 'Сплав 0')").objects.at(0)->Delete();
    auto* fresh = catalogue.sys->create<TMaterial>();
    fresh->Set_Name("Сплав новый");
    // The reader's group belongs to another object system, so this catalogue loads its own object
    // by the same id before linking to it.
    fresh->Set_partOf(static_cast<TAbsTreeNode*>(m.load({group->id()}).at(0)));
    m.UpdateDatabase();
  }
  again = members(statements);
  EXPECT_FALSE(again.contains("Сплав 0")) << again.join(", ").toStdString();
  EXPECT_TRUE(again.contains("Сплав новый")) << again.join(", ").toStdString();
}

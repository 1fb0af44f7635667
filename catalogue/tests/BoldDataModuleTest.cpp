// The catalogue data module on SQLite: opening and closing, failures, the
// upgrade of an older catalogue, and the small services.
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QWidget>

#include "catalogue/BoldDataModule.h"
#include "catalogue/Install.h"
#include "catalogue/LegacyDispatcher.h"
#include "catalogue/PropertyValues.h"
#include "catalogue/UndoManager.h"
#include "catalogue/tests/DataModuleChecks.h"
#include "core/Messages.h"
#include "model/DatabaseUpgrade.h"
#include "model/Install.h"
#include "model/MaterialClasses_classes.h"
#include "model/testing/UpgradeFixtures.h"
#include "platform/dbalias/AliasStore.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/testkit/TempHome.h"
#include "platform/ui/UiService.h"

namespace {

// Checks the data module end to end on a real SQLite file in a temporary home. A test builds a
// TBoldDataModule, whose constructor already opens the catalogue, and then reads the outcome
// through the free functions of the catalogue namespace. Failures at opening do not throw: they
// wait in the deferred message queue, while a failure at closing is the text CloseSystem returns.
// To age, damage or inspect the catalogue behind the module's back, tests go through onFile, which
// uses a second connection to the same file.
class BoldDataModule : public ::testing::Test {
 protected:
  // The message queue is shared by the whole process, so it is emptied here and again in the
  // destructor; tests that expect exactly one message would otherwise count those of an earlier
  // test.
  BoldDataModule() {
    model::Install();
    catalogue::Install();
    core::ClearDeferredMessages();
  }
  ~BoldDataModule() override { core::ClearDeferredMessages(); }
  QString catalogueFile() const { return home.dataFolder() + "/MaterialsAccess.sqlite"; }
  // Runs SQL on the catalogue file through a connection of its own.
  void onFile(const std::function<void(QSqlDatabase&)>& f) {
    {
      // The inner block ends the life of db before removeDatabase runs, because Qt requires that
      // nothing still uses a connection when it is removed. For the same reason f must not keep
      // the database or a query of it after it returns.
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "file");
      db.setDatabaseName(catalogueFile());
      ASSERT_TRUE(db.open());
      f(db);
    }
    QSqlDatabase::removeDatabase("file");
  }

  // Being a member, it is built before the constructor's body, so both Install calls already run
  // with the temporary home in place.
  testkit::TempHome home;
};

TEST_F(BoldDataModule, FreshCatalogueIsSeededAndTheSessionLinkGoesAtClose) {
  datamoduletest::freshCatalogueIsSeededAndTheSessionLinkGoesAtClose();
  EXPECT_TRUE(QFile::exists(catalogueFile()));
  EXPECT_TRUE(core::DeferredMessages().isEmpty());
  // A second module on the file just checked: the nodes are counted through its session, and a
  // fresh catalogue has none.
  catalogue::TBoldDataModule dm;
  EXPECT_EQ(catalogue::CountClassificationNodes(dm.session()), 0);
}
TEST_F(BoldDataModule, SecondStartSeedsNothingTwice) { datamoduletest::secondStartSeedsNothingTwice(); }
TEST_F(BoldDataModule, BuiltInRoleGetsEveryCategory) { datamoduletest::builtInRoleGetsEveryCategory(); }
TEST_F(BoldDataModule, NamedSettingsLiveInTheCatalogue) { datamoduletest::namedSettingsLiveInTheCatalogue(); }

TEST_F(BoldDataModule, UnreachableServerQueuesTheWarningWithTheAliasAndCanBeRetried) {
  // A server that answers on no port.
  dbalias::AliasStore().define("MaterialsAccess",
                               {"QPSQL", "catalogue", "127.0.0.1", 1, "nobody", "connect_timeout=2"});
  // The constructor tries to open and fails, yet the object stays usable: the test calls
  // OpenSystem on it again below. The connect_timeout in the alias options keeps the PostgreSQL
  // client from waiting long.
  catalogue::TBoldDataModule dm;
  EXPECT_FALSE(catalogue::SystemOpened());
  EXPECT_EQ(catalogue::CatalogueSystem(), nullptr);
  const auto messages = core::DeferredMessages();
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages[0].flags, 48);
  // Only the end is compared, since the text before it comes from the database driver and varies
  // with the platform.
  EXPECT_TRUE(messages[0].text.endsWith(
      QStringLiteral("Невозможно установить соединение с сервером\n\n(MaterialsAccess)")))
      << messages[0].text.toStdString();
  EXPECT_TRUE(messages[0].text.contains("MaterialsAccess")) << messages[0].text.toStdString();
  // Once the alias is mended a later open repeats every step and works.
  dbalias::AliasStore().remove("MaterialsAccess");
  // With the alias gone, the name stands for the SQLite file in the data folder, so this open
  // needs no server.
  dm.OpenSystem();
  EXPECT_TRUE(catalogue::SystemOpened());
}

// The general sentence and the alias are appended after a blank line unless the message is the one
// about the application server, which is returned unchanged. That message itself begins with the
// general sentence, so the two must be told apart by the longer wording. An empty message still
// gets the suffix, leaving two line breaks at the front.
TEST(ConnectionFailureText, NamesTheAliasUnlessTheApplicationServerIsMeant) {
  const struct {
    QString message;
    QString expected;
  } cases[] = {
      {"Нет связи", "Нет связи\n\nНевозможно установить соединение с сервером\n\n(MaterialsAccess)"},
      {"Невозможно установить соединение с сервером приложений",
       "Невозможно установить соединение с сервером приложений"},
      {"", "\n\nНевозможно установить соединение с сервером\n\n(MaterialsAccess)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(catalogue::ConnectionFailureText(c.message, "MaterialsAccess"), c.expected)
        << c.message.toStdString();
}

TEST_F(BoldDataModule, CatalogueOfStructure110IsUpgradedAtStart) {
  // SQLite creates a missing file but not a missing folder, and here the file is built before a
  // module has run.
  QDir().mkpath(home.dataFolder());
  onFile([](QSqlDatabase& db) { upgradetest::buildOldCatalogue(db, 0); });
  {
    catalogue::TBoldDataModule dm;
    ASSERT_TRUE(catalogue::SystemOpened()) << core::DeferredMessages().value(0).text.toStdString();
    // The version is read from the loaded objects here and from the table itself after the module
    // has closed, so both the running system and the stored file must say 12.0.
    EXPECT_EQ(catalogue::CurrentVersion()->Get_Num(), 12);
    EXPECT_EQ(catalogue::CurrentVersion()->Get_SubNum(), 0);
    // The old catalogue's own objects are still there.
    catalogue::CatalogueMapper()->loadExtent(TMaterial::staticClassInfo());
    EXPECT_EQ(catalogue::CatalogueSystem()->extentObjects(TMaterial::staticClassInfo()).size(), 1u);
  }
  // The module is gone at this point, so this reads what was really stored.
  onFile([](QSqlDatabase& db) {
    const auto v = model::ReadStructureVersion(db);
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(*v, model::CurrentStructureVersion);
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM VERSION") && q.next());
    // The upgrade must leave a single version row; a new row added beside the old one would make
    // the count 2.
    EXPECT_EQ(q.value(0).toInt(), 1);
  });
}

TEST_F(BoldDataModule, DamagedCatalogueThatCannotBeActivatedIsToldToTheUser) {
  { catalogue::TBoldDataModule dm; }
  // The module in the block above created a complete catalogue and closed it. Without this table
  // the file still opens as a database, but the object system cannot be activated on it.
  onFile([](QSqlDatabase& db) { ASSERT_TRUE(QSqlQuery(db).exec("DROP TABLE ADMUSER")); });
  catalogue::TBoldDataModule dm;
  EXPECT_FALSE(catalogue::SystemOpened());
  const auto messages = core::DeferredMessages();
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(
      messages[0].text.startsWith(QStringLiteral("Не удалось открыть систему объектов справочника.\n\n")))
      << messages[0].text.toStdString();
  // The cause follows the fixed heading and must name the missing table. Letter case is ignored
  // because the spelling depends on the SQL that failed.
  EXPECT_TRUE(messages[0].text.contains("ADMUSER", Qt::CaseInsensitive)) << messages[0].text.toStdString();
}

TEST_F(BoldDataModule, SaveChangesWritesOnlyOutsideATransaction) {
  catalogue::SaveChanges();  // closed: nothing happens
  catalogue::TBoldDataModule dm;
  ASSERT_TRUE(catalogue::SystemOpened());
  bo::ObjectSystem& s = *catalogue::CatalogueSystem();
  // The material is created inside this open transaction, so the first SaveChanges must leave it
  // unwritten and isNew stays true. After the commit the same call stores it, and nothing dirty
  // remains.
  s.undoHandler().startTransaction();
  auto* m = s.create<TMaterial>();
  m->Set_Name(QStringLiteral("Сталь 20"));
  catalogue::SaveChanges();
  EXPECT_TRUE(m->isNew());
  s.undoHandler().commitTransaction();
  catalogue::SaveChanges();
  EXPECT_FALSE(m->isNew());
  EXPECT_FALSE(s.hasDirtyObjects());
}

}  // namespace

namespace {

// Changes that cannot be written at close are returned for the program to
// tell its user; the catalogue is closed all the same, and the module itself
// shows nothing.
TEST_F(BoldDataModule, FailedSaveAtCloseIsReturned) {
  // Records message boxes instead of showing them, so the last check can prove that none was
  // raised.
  uikit::ScriptedUiService ui;
  catalogue::TBoldDataModule dm;
  ASSERT_TRUE(catalogue::SystemOpened());
  catalogue::CatalogueSystem()->create<TMaterial>()->Set_Name(QStringLiteral("Сталь 10"));
  // SQLite now refuses writes on this connection but still allows reads, which makes the save
  // inside CloseSystem fail while the system is otherwise intact.
  QSqlQuery(catalogue::CatalogueDatabase()).exec(QStringLiteral("PRAGMA query_only = 1"));
  EXPECT_FALSE(dm.CloseSystem().isEmpty());
  EXPECT_FALSE(catalogue::SystemOpened());
  EXPECT_EQ(dm.CloseSystem(), QString());  // closed: nothing more to save
  EXPECT_TRUE(ui.boxes().isEmpty());
}

// A value given to a material another user deleted cannot be saved at
// close: the line left where no user sees a box is Russian, and names the
// value by its property and its material rather than by a number.
TEST_F(BoldDataModule, AValueRefusedAtCloseIsNamedByItsPropertyAndObject) {
  uikit::ScriptedUiService ui;
  catalogue::TBoldDataModule dm;
  ASSERT_TRUE(catalogue::SystemOpened());
  bo::ObjectSystem& s = *catalogue::CatalogueSystem();
  auto* steel = s.create<TMaterial>();
  steel->Set_Name(QStringLiteral("Сталь 45"));
  auto* density = s.create<TPropDef>();
  density->Set_Name(QStringLiteral("Плотность"));
  density->Set_PropType(1);
  // Stores both objects first, so that the material has rows for the other connection to delete
  // and the property value is the only change left for the close.
  catalogue::UpdateDatabase();
  const qint64 id = steel->id();
  onFile([id](QSqlDatabase& db) {
    // An object has a row in its class table and one in the root table under the same BOLD_ID;
    // both go, as when another program deletes the object.
    for (const char* table : {"MATERIAL", "BOLD_OBJECT"}) {
      QSqlQuery q(db);
      q.prepare(QStringLiteral("DELETE FROM %1 WHERE BOLD_ID = ?").arg(QLatin1String(table)));
      q.addBindValue(id);
      ASSERT_TRUE(q.exec());
    }
  });
  catalogue::TPropValueRec value;
  value.ValueKind = 1;
  value.Nominal = 7850;
  value.Factor = 1;
  catalogue::SetPropertyValue(steel, density, QString(), value);
  // Capturing starts just before the close, so startsWith sees the line written by CloseSystem and
  // no earlier output.
  testing::internal::CaptureStderr();
  const QString failure = dm.CloseSystem();
  const QString err = QString::fromUtf8(testing::internal::GetCapturedStderr());
  const QString named = QString::fromUtf8("Значение свойства «Плотность» (Материал «Сталь 45»)");
  EXPECT_TRUE(failure.contains(named)) << failure.toStdString();
  EXPECT_TRUE(
      err.startsWith(QString::fromUtf8("Materials: Изменения справочника не сохранены при закрытии. ")))
      << err.toStdString();
  EXPECT_TRUE(err.contains(named)) << err.toStdString();
  // Neither the English wording nor an object number may reach the user's line.
  EXPECT_FALSE(err.contains(QStringLiteral("could not be saved"))) << err.toStdString();
  EXPECT_FALSE(err.contains(QString::fromUtf8("№"))) << err.toStdString();
  EXPECT_TRUE(ui.boxes().isEmpty());
}

}  // namespace

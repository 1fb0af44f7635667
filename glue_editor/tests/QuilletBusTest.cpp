// The editor's start against Materials over a private session bus: a real
// Materials started by the bus on a copy of the sample catalogue, with a
// real Orvando; and Materials in this process for showing a glue there.
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "automation/CatalogueProviderHost.h"
#include "automation/Install.h"
#include "catalogue/SavedObject.h"
#include "catalogue/testing/OpenCatalogue.h"
#include "core/Install.h"
#include "core/Messages.h"
#include "glue_editor/QuilletApp.h"
#include "glue_logic/tests/GlueFixture.h"
#include "main_window/window/MainWindow.h"
#include "model/testing/SampleFiles.h"
#include "platform/com/ServerKit.h"
#include "platform/com/testing/PrivateBus.h"
#include "platform/dbalias/AliasStore.h"
#include "platform/ui/MessageBox.h"
#include "units_server/testing/OrvandoOnBus.h"

namespace gluetest {
namespace {

// A program owns this bus name while it runs, so the tests watch the name's owner to see Materials
// come and go.
const QString kMaterials = "org.veltrano.Materials";

// The table name is joined into the text because SQL can't bind an identifier; the row name is
// bound, so quotes in it do no harm.
qint64 idOf(QSqlDatabase db, const QString& table, const QString& name) {
  return scalar(db, "SELECT BOLD_ID FROM " + table + " WHERE NAME = ?", {name});
}

class QuilletBus : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bus.ok());
    file = cattest::placeShippedSample(bus.dataHome() + "/veltrano");
    ASSERT_FALSE(file.isEmpty());
    ASSERT_TRUE(unitstest::RegisterOrvando(bus));
    // This process resolves the alias Materials answers through its own store.
    dbalias::AliasStore().define("MaterialsAccess", {"QSQLITE", file});
  }

  // Message boxes are collected here instead of waiting for a user. Declared before the bus, it is
  // also destroyed after it.
  uikit::AnsweringUiService boxes;
  comtest::PrivateBus bus;
  QString file;
};

TEST_F(QuilletBus, StartsOnTheCatalogueOfMaterialsAndItsCloseEndsMaterials) {
  // Writes the registration that lets the bus start Materials on demand. It has to come before the
  // session starts; the next test leaves it out to get the failing case.
  ASSERT_EQ(bus.run(MATERIALS_PROGRAM, {"-RegServer"}), 0);
  QDBusConnection connection = bus.connect("quillet");
  std::unique_ptr<glue::QuilletSession> session = glue::StartQuillet(connection);
  EXPECT_TRUE(boxes.boxes().isEmpty());
  EXPECT_TRUE(bus.waitForOwner(connection, kMaterials, true));
  EXPECT_EQ(session->link().alias, "MaterialsAccess");
  EXPECT_FALSE(session->link().userUnits.isEmpty());
  EXPECT_TRUE(session->link().mainExeFileName.endsWith("/Materials"));
  glue::TForm1& window = session->window();
  QSqlDatabase db = session->link().db;
  // A row counts as top-level when PARTOF is NULL or -1, and both groups and materials may stand
  // there, so the expected number is the sum of two counts.
  EXPECT_EQ(window.tree(1)->topLevelItemCount(),
            scalar(db, "SELECT COUNT(*) FROM MATERIALGROUP WHERE PARTOF IS NULL OR PARTOF = -1") +
                scalar(db, "SELECT COUNT(*) FROM MATERIAL WHERE PARTOF IS NULL OR PARTOF = -1"));
  EXPECT_EQ(window.tree(2)->topLevelItemCount(), window.tree(1)->topLevelItemCount());
  EXPECT_EQ(window.modePanel()->text(), "Чтение");

  // Closing the window has to let go of the server while the session object still exists; the wait
  // passes once the name has no owner.
  window.close();
  EXPECT_TRUE(bus.waitForOwner(connection, kMaterials, false));
}

TEST_F(QuilletBus, WithoutMaterialsOneMessageAndANonZeroExit) {
  EXPECT_EQ(glue::RunQuillet(bus.connect("quillet")), 1);
  ASSERT_EQ(boxes.boxes().size(), 1);
  EXPECT_TRUE(boxes.boxes()[0].text.contains("Materials")) << boxes.boxes()[0].text.toStdString();
  // A failed start must not leave its named database connection behind, or a later start in the
  // same process would meet it.
  EXPECT_FALSE(QSqlDatabase::contains(glue::kConnection));
}

// Materials' window and provider in this process, the editor a client on
// a connection of its own.
TEST(QuilletShowsAGlue, TheCatalogueWindowSelectsTheGlue) {
  core::Install();
  uikit::AnsweringUiService boxes;
  cattest::OpenCatalogue sample;
  comtest::PrivateBus bus;
  ASSERT_TRUE(bus.ok());
  automation::CatalogueProviderHost host;
  com::ObjectTable table(bus.connect("server"), "Materials");
  automation::Install(table, host);
  ASSERT_TRUE(table.publish() && table.acquireName());
  mainwindow::TfrmMain main(sample.session());
  core::ClearDeferredMessages();
  main.show();
  // Client and server share this process here, so a call that simply blocked would hold up the
  // side that has to answer it. The mode is set back at the end for the tests that follow.
  com::setWaitMode(com::WaitMode::KeepPainting);
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", glue::kConnection);
    db.setDatabaseName(sample.databaseFile());
    ASSERT_TRUE(db.open());
    glue::GlueStore store(db);
    const qint64 glueId = idOf(db, "MATERIAL", "Сталь 45");
    // Gives the pair Сталь 20 and Сталь 10 one assembly with Сталь 45 as its glue, not denied.
    // That is the single row expected in the list below.
    store.writeAssembly(idOf(db, "MATERIAL", "Сталь 20"), idOf(db, "MATERIAL", "Сталь 10"), glueId, false);
    glue::Form1Logic logic(store);
    glue::TForm1 window(logic, automation::IPellundProvider::Create(bus.connect("quillet")), QString());
    window.Start();
    window.show();
    // Each name must match exactly one tree item. Making it current in tree 1 and then in tree 2
    // sets the pair the window searches for.
    for (auto [which, name] : {std::pair{1, "Сталь 20"}, std::pair{2, "Сталь 10"}}) {
      auto found = window.tree(which)->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
      ASSERT_EQ(found.size(), 1);
      window.tree(which)->setCurrentItem(found[0]);
    }
    ASSERT_EQ(window.glueList()->topLevelItemCount(), 1);
    window.action("tbShowVmd")->trigger();
    bo::BusinessObject* glue = sample.find("Material.allInstances->select(name = varName)", "Сталь 45");
    ASSERT_TRUE(glue);
    // The main window's own reference text now has to name the glue, which shows that the request
    // crossed the bus and moved the selection there.
    EXPECT_EQ(main.MakeReferenceText(nullptr), catalogue::GetObjectReference(glue));
    EXPECT_TRUE(boxes.boxes().isEmpty()) << boxes.boxes()[0].text.toStdString();
    window.close();
  }
  // Qt wants every QSqlDatabase copy gone before its connection is removed, which is why the
  // store, logic and window live in the inner block.
  QSqlDatabase::removeDatabase(glue::kConnection);
  com::setWaitMode(com::WaitMode::Block);
  table.stop();
}

}  // namespace
}  // namespace gluetest

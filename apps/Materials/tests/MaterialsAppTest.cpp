// The catalogue program's entry routine and exception handler in this
// process, and the built program as a user or the bus starts it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <memory>
#include <new>

#include "apps/Materials/ExceptionHandler.h"
#include "apps/Materials/MaterialsApp.h"
#include "automation/Provider.h"
#include "automation/client/PellundClient.h"
#include "catalogue/BoldDataModule.h"
#include "catalogue/Install.h"
#include "core/Messages.h"
#include "main_window/dialogs/AboutBoxDialog.h"
#include "main_window/window/MainWindow.h"
#include "model/MaterialClasses_classes.h"
#include "model/testing/AnotherUser.h"
#include "model/testing/SampleFiles.h"
#include "platform/base/Error.h"
#include "platform/com/ClientKit.h"
#include "platform/com/Names.h"
#include "platform/com/testing/PrivateBus.h"
#include "platform/dbalias/AliasStore.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/testkit/TempHome.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiService.h"
#include "platform/ui/WindowOpener.h"

namespace {

QList<QWidget*> visibleWindows() {
  QList<QWidget*> out;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && !qobject_cast<QMessageBox*>(w)) out << w;
  return out;
}

class MaterialsApp : public ::testing::Test {
 protected:
  MaterialsApp() { core::ClearDeferredMessages(); }
  // Back to the parameters of a user's start for the next test.
  ~MaterialsApp() override { catalogue::Install(QStringList()); }

  testkit::TempHome home;
  uikit::AnsweringUiService ui;
};

TEST_F(MaterialsApp, UserModeShowsTheCatalogueWindowAndEndsWhenItCloses) {
  QString title, tree;
  QTimer::singleShot(0, [&] {
    const auto windows = visibleWindows();
    ASSERT_EQ(windows.size(), 1);
    title = windows[0]->windowTitle();
    auto* w = qobject_cast<mainwindow::TfrmMain*>(windows[0]);
    ASSERT_NE(w, nullptr);
    tree = w->Tree(mainwindow::KindMaterial)->isVisible() ? w->Tree(mainwindow::KindMaterial)->objectName()
                                                          : QString();
    w->close();
  });
  EXPECT_EQ(materials::RunMaterials({}, QDBusConnection::sessionBus()), 0);
  EXPECT_EQ(title, QStringLiteral("Вермодан 1.2"));
  EXPECT_EQ(tree, QStringLiteral("btvMaterial"));
  EXPECT_FALSE(catalogue::SystemOpened());
  EXPECT_TRUE(ui.boxes().isEmpty());
  EXPECT_TRUE(QFile::exists(home.dataFolder() + "/MaterialsAccess.sqlite"));
}

// The title and the about box both come from the build's version.
TEST_F(MaterialsApp, TheAboutBoxShowsTheVersionOfTheWindowTitle) {
  QString title, version;
  QTimer::singleShot(0, [&] {
    const auto windows = visibleWindows();
    ASSERT_EQ(windows.size(), 1);
    QWidget* w = windows[0];
    title = w->windowTitle();
    QTimer::singleShot(0, [&] {
      if (auto* box = qobject_cast<mainwindow::TfrmAbout*>(QApplication::activeModalWidget())) {
        version = box->Version()->text();
        box->findChild<QPushButton*>("btnOK")->click();
      }
    });
    if (auto* about = w->findChild<QAction*>("miAbout")) about->trigger();
    w->close();
  });
  EXPECT_EQ(materials::RunMaterials({}, QDBusConnection::sessionBus()), 0);
  ASSERT_FALSE(version.isEmpty()) << "the about box opened";
  EXPECT_NE(version, "?");
  EXPECT_EQ(title, QStringLiteral("Вермодан ") + version);
}

TEST_F(MaterialsApp, UnreachableCatalogueShowsTheWarningAndEndsWithAnError) {
  dbalias::AliasStore().define("MaterialsAccess",
                               {"QPSQL", "catalogue", "127.0.0.1", 1, "nobody", "connect_timeout=2"});
  EXPECT_NE(materials::RunMaterials({}, QDBusConnection::sessionBus()), 0);
  ASSERT_EQ(ui.boxes().size(), 1);
  EXPECT_EQ(ui.boxes()[0].flags, 48);
  EXPECT_TRUE(ui.boxes()[0].text.endsWith(QStringLiteral("(MaterialsAccess)")))
      << ui.boxes()[0].text.toStdString();
  EXPECT_TRUE(visibleWindows().isEmpty());
}

TEST_F(MaterialsApp, CatalogueThatCannotBeActivatedIsSaidBeforeTheEnd) {
  materials::StartUnits({});
  { catalogue::TBoldDataModule dm; }
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "damage");
    db.setDatabaseName(home.dataFolder() + "/MaterialsAccess.sqlite");
    ASSERT_TRUE(db.open());
    ASSERT_TRUE(QSqlQuery(db).exec("DROP TABLE ADMUSER"));
  }
  QSqlDatabase::removeDatabase("damage");
  EXPECT_NE(materials::RunMaterials({}, QDBusConnection::sessionBus()), 0);
  ASSERT_EQ(ui.boxes().size(), 1);
  EXPECT_TRUE(
      ui.boxes()[0].text.startsWith(QStringLiteral("Не удалось открыть систему объектов справочника.")))
      << ui.boxes()[0].text.toStdString();
  EXPECT_TRUE(visibleWindows().isEmpty());
}

// Changes the catalogue cannot take at the very end (after the window saved
// and went) are said to the user before the program ends.
TEST_F(MaterialsApp, ChangesNotSavedAtCloseAreSaidToTheUser) {
  QTimer::singleShot(0, [] {
    auto* w = qobject_cast<mainwindow::TfrmMain*>(visibleWindows().value(0));
    ASSERT_NE(w, nullptr);
    QObject::connect(w, &QObject::destroyed, [] {
      catalogue::CatalogueSystem()->create<TMaterial>()->Set_Name(QStringLiteral("Сталь 10"));
      QSqlQuery(catalogue::CatalogueDatabase()).exec(QStringLiteral("PRAGMA query_only = 1"));
    });
    w->close();
  });
  EXPECT_EQ(materials::RunMaterials({}, QDBusConnection::sessionBus()), 0);
  ASSERT_EQ(ui.boxes().size(), 1);
  EXPECT_EQ(ui.boxes()[0].flags, uikit::BoxIconError);
  EXPECT_TRUE(ui.boxes()[0].text.startsWith(
      QString::fromUtf8("Изменения справочника не сохранены при закрытии.\n\n")))
      << ui.boxes()[0].text.toStdString();
}

// The user closes the window on a catalogue whose save fails: one box, in
// Russian, says what was not saved and why. A deletion another user's
// material refuses is taken back and the rest of the work is saved.
TEST_F(MaterialsApp, ASaveThatFailsAtCloseIsSaidOnceInRussian) {
  const struct {
    const char* name;
    bool readOnly;
    const char* says;
  } cases[] = {
      {"read-only catalogue", true, "База данных не приняла изменения: "},
      {"refused deletion", false,
       "Группа материалов «Стали»: удалить нельзя — другой пользователь сохранил ссылку на этот объект: "
       "Материал «Сталь 20», поле «Группа».\n\nЭти изменения отменены, остальные сохранены."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui.clear();
    QTimer::singleShot(0, [&c] {
      auto* w = qobject_cast<mainwindow::TfrmMain*>(visibleWindows().value(0));
      ASSERT_NE(w, nullptr);
      bo::ObjectSystem& system = *catalogue::CatalogueSystem();
      QSqlDatabase db = catalogue::CatalogueDatabase();
      if (c.readOnly) {
        system.create<TMaterial>()->Set_Name(QStringLiteral("Сталь 10"));
        QSqlQuery(db).exec(QStringLiteral("PRAGMA query_only = 1"));
      } else {
        auto* group = system.create<TMaterialGroup>();
        group->Set_Name(QStringLiteral("Стали"));
        auto* other = system.create<TMaterialGroup>();
        other->Set_Name(QStringLiteral("Латуни"));
        system.create<TMaterial>()->Set_partOf(group);
        catalogue::UpdateDatabase();
        // Another user puts a material into the group; this one deletes it
        // and renames the other group.
        cattest::SaveMaterialAsAnotherUser(*catalogue::CatalogueMapper(), QStringLiteral("Сталь 20"),
                                           group->id());
        group->Delete();
        other->Set_Name(QStringLiteral("Латуни и бронзы"));
      }
      w->close();
    });
    EXPECT_EQ(materials::RunMaterials({}, QDBusConnection::sessionBus()), 0);
    // A question about the refused change may come first; one box says the failure.
    QList<uikit::ShownBox> errors;
    for (const uikit::ShownBox& b : ui.boxes())
      if (b.flags == uikit::BoxIconError) errors << b;
    ASSERT_EQ(errors.size(), 1);
    const QString text = errors[0].text;
    EXPECT_TRUE(text.startsWith(QString::fromUtf8("Изменения справочника не сохранены при закрытии.\n\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8(c.says))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Saving failed"))) << text.toStdString();
    if (!c.readOnly) {
      QSqlDatabase check =
          QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("close_check"));
      check.setDatabaseName(home.dataFolder() + "/MaterialsAccess.sqlite");
      ASSERT_TRUE(check.open());
      QSqlQuery q(check);
      q.exec(QStringLiteral("SELECT COUNT(*) FROM MATERIALGROUP WHERE NAME IN ('Стали', 'Латуни и бронзы')"));
      ASSERT_TRUE(q.next());
      EXPECT_EQ(q.value(0).toInt(), 2);
      q.exec(
          QStringLiteral("SELECT COUNT(*) FROM MATERIAL WHERE PARTOF IS NOT NULL AND PARTOF NOT IN "
                         "(SELECT BOLD_ID FROM MATERIALGROUP)"));
      ASSERT_TRUE(q.next());
      EXPECT_EQ(q.value(0).toInt(), 0);
      q = QSqlQuery();
      check.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("close_check"));
  }
}

TEST_F(MaterialsApp, EmbeddingShowsNoWindowServesTheBusAndEndsWithIt) {
  // A copy for clients opens only a catalogue that exists.
  ASSERT_FALSE(cattest::placeShippedSample(home.dataFolder()).isEmpty());
  comtest::PrivateBus bus;
  ASSERT_TRUE(bus.ok());
  QDBusConnection server = bus.connect("server");
  QDBusConnection client = bus.connect("client");
  bool owned = false;
  QList<QWidget*> shown, shownAfterACall;
  QString callError;
  std::unique_ptr<QDBusPendingCallWatcher> watcher;
  QTimer::singleShot(300, [&] {
    owned = client.interface()->isServiceRegistered(com::busName("Materials")).value();
    shown = visibleWindows();
    // A client's call is served with the window still hidden.
    QDBusMessage call = QDBusMessage::createMethodCall(com::busName("Materials"), com::basePath("Materials"),
                                                       com::classFactoryInterface(), "CreateInstance");
    call << QStringLiteral("NoSuchClass");
    watcher = std::make_unique<QDBusPendingCallWatcher>(client.asyncCall(call));
    QObject::connect(watcher.get(), &QDBusPendingCallWatcher::finished, [&] {
      callError = watcher->error().name();
      shownAfterACall = visibleWindows();
      bus.kill();
    });
  });
  // It returns once its bus is gone; a hang is the test runner's time-out.
  EXPECT_EQ(materials::RunMaterials({"-Embedding"}, server), 0);
  EXPECT_TRUE(owned);
  EXPECT_TRUE(shown.isEmpty());
  EXPECT_EQ(callError, com::errorClassNotRegistered());
  EXPECT_TRUE(shownAfterACall.isEmpty());
  EXPECT_TRUE(ui.boxes().isEmpty());
}

// A user reads the message alone, and only a text written for users; the
// exception class and the sender go to the log line.
TEST(MaterialsExceptionHandler, ShowsOnlyAUserTextAndLogsClassAndSender) {
  uikit::AnsweringUiService ui;
  materials::InstallExceptionHandler();
  QPushButton button;
  button.setObjectName("btnOK");
  QTreeView emptyTree;
  const QString internal = QString::fromUtf8(veltrano::kInternalFailure);
  const struct {
    const QObject* sender;
    std::function<bool()> fail;
    bool boxShown;
    QString boxText;
    const char* logged;
  } cases[] = {
      {&button, []() -> bool { throw veltrano::Error(QStringLiteral("Сбой")); }, true, "Сбой",
       "Сбой (veltrano::Error, QPushButton.btnOK)"},
      {nullptr, []() -> bool { throw veltrano::Error(QStringLiteral("Сбой")); }, true, "Сбой", "Сбой"},
      {&button, []() -> bool { throw veltrano::Error(QStringLiteral("TMaterial.Name cannot be set")); }, true,
       internal, "TMaterial.Name cannot be set (veltrano::Error, QPushButton.btnOK)"},
      {&button, []() -> bool { throw std::bad_alloc(); }, true, internal, "std::bad_alloc"},
      {&button, []() -> bool { throw uikit::WindowNotAvailable("EditDocument"); }, true,
       QStringLiteral("Окно этой команды пока недоступно в программе."),
       "(uikit::WindowNotAvailable EditDocument, QPushButton.btnOK)"},
      {&emptyTree, []() -> bool { throw veltrano::Error(QStringLiteral("Сбой")); }, false, "", "Сбой"}};
  for (const auto& c : cases) {
    ui.clear();
    testing::internal::CaptureStderr();
    const bool delivered = materials::DeliverGuarded(c.sender, c.fail);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(delivered);
    EXPECT_NE(err.find(c.logged), std::string::npos) << err;
    ASSERT_EQ(ui.boxes().size(), c.boxShown ? 1 : 0) << c.logged;
    if (!c.boxShown) continue;
    EXPECT_EQ(ui.boxes()[0].caption, QStringLiteral("Вермодан 1.2"));
    EXPECT_EQ(ui.boxes()[0].flags, 48);
    EXPECT_EQ(ui.boxes()[0].text, c.boxText) << c.logged;
  }
  // Something that is no exception class at all is still said.
  testing::internal::CaptureStderr();
  ui.clear();
  materials::DeliverGuarded(&button, []() -> bool { throw 42; });
  EXPECT_NE(testing::internal::GetCapturedStderr().find("unknown exception"), std::string::npos);
  ASSERT_EQ(ui.boxes().size(), 1);
  EXPECT_EQ(ui.boxes()[0].text, internal);
  materials::RemoveExceptionHandler();
}

// The built program, started as a user, an installer or the bus would.
class MaterialsProgram : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(bus.ok()); }
  QString activationFile() const {
    return bus.dataHome() + "/dbus-1/services/org.veltrano.Materials.service";
  }
  QString catalogue() const { return bus.dataHome() + "/veltrano/MaterialsAccess.sqlite"; }

  comtest::PrivateBus bus;
};

TEST_F(MaterialsProgram, RegisterSwitchWritesTheActivationFileAndEndsAtOnce) {
  for (const char* sw : {"-RegServer", "/regserver", "-REGSERVER"}) {
    QFile::remove(activationFile());
    QString err;
    EXPECT_EQ(bus.run(MATERIALS_PROGRAM, {sw}, &err, 10000), 0) << sw << err.toStdString();
    QFile f(activationFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << sw;
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains("Name=org.veltrano.Materials")) << text.toStdString();
    EXPECT_TRUE(text.contains(QString(MATERIALS_PROGRAM) + " -embedding")) << text.toStdString();
  }
  // Nothing of the catalogue was touched.
  EXPECT_FALSE(QFile::exists(catalogue()));
  for (const char* sw : {"-UnregServer", "/unregserver"}) {
    EXPECT_EQ(bus.run(MATERIALS_PROGRAM, {sw}, nullptr, 10000), 0) << sw;
    EXPECT_FALSE(QFile::exists(activationFile())) << sw;
  }
}

// scripts/run registers the servers from any shell: one without a graphical
// session, or with a DISPLAY left from one that is gone.
TEST_F(MaterialsProgram, RegistrationNeedsNoDisplay) {
  for (const QString display : {"", ":4093"}) {
    SCOPED_TRACE(display.toStdString());
    bus.dropDisplay(display);
    QString err;
    EXPECT_EQ(bus.run(MATERIALS_PROGRAM, {"-RegServer"}, &err, 10000), 0) << err.toStdString();
    QFile f(activationFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains(QByteArray(MATERIALS_PROGRAM) + " -embedding"));
    EXPECT_EQ(bus.run(MATERIALS_PROGRAM, {"-UnregServer"}, &err, 10000), 0) << err.toStdString();
    EXPECT_FALSE(QFile::exists(activationFile()));
  }
  EXPECT_FALSE(QFile::exists(catalogue()));
}

// Its window stays hidden: EmbeddingShowsNoWindowServesTheBusAndEndsWithIt.
TEST_F(MaterialsProgram, ActivatedCopyServesUntilTheBusGoes) {
  ASSERT_EQ(bus.run(MATERIALS_PROGRAM, {"-RegServer"}), 0);
  QDBusConnection client = bus.connect("client");
  // A client's call starts the program through the activation file.
  QDBusMessage call = QDBusMessage::createMethodCall(com::busName("Materials"), com::basePath("Materials"),
                                                     com::classFactoryInterface(), "CreateInstance");
  call << QStringLiteral("NoSuchClass");
  const QDBusMessage reply = client.call(call, QDBus::Block, 60000);
  EXPECT_EQ(reply.errorName(), com::errorClassNotRegistered()) << reply.errorMessage().toStdString();
  EXPECT_FALSE(QFile::exists(catalogue())) << "a copy started for clients makes no empty catalogue";
  const qint64 pid = client.interface()->servicePid(com::busName("Materials")).value();
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(QFile::exists(QStringLiteral("/proc/%1").arg(pid)));
  bus.kill();
  QElapsedTimer t;
  t.start();
  while (QFile::exists(QStringLiteral("/proc/%1/cmdline").arg(pid)) && t.elapsed() < 15000) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly) && status.readAll().contains("State:\tZ")) break;
    QThread::msleep(50);
  }
  EXPECT_LT(t.elapsed(), 15000) << "the program outlived its bus";
}

TEST_F(MaterialsProgram, TerminationRequestClosesTheCatalogueAsClosingTheWindowDoes) {
  // The session's link of the built-in role and user, as another program sees it.
  auto sessionLinks = [this] {
    int n = -1;
    {
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "outside");
      db.setDatabaseName(catalogue());
      QSqlQuery q(db);
      if (QFile::exists(catalogue()) && db.open() && q.exec("SELECT COUNT(*) FROM ROLEUSER") && q.next())
        n = q.value(0).toInt();
    }
    QSqlDatabase::removeDatabase("outside");
    return n;
  };
  QProcess* p = bus.start(MATERIALS_PROGRAM, {});
  QElapsedTimer t;
  t.start();
  while (sessionLinks() != 1 && t.elapsed() < 20000) QThread::msleep(50);
  ASSERT_EQ(sessionLinks(), 1) << "the catalogue did not open";
  p->terminate();
  ASSERT_TRUE(p->waitForFinished(15000));
  EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p->exitCode(), 0);
  EXPECT_EQ(sessionLinks(), 0) << "the session's role link is removed at close";
}

// True once the process has ended (or is a zombie waiting for its parent).
bool ended(qint64 pid, int timeoutMs = 15000) {
  QElapsedTimer t;
  t.start();
  while (QFile::exists(QStringLiteral("/proc/%1/cmdline").arg(pid)) && t.elapsed() < timeoutMs) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly) && status.readAll().contains("State:\tZ")) return true;
    QThread::msleep(50);
  }
  return !QFile::exists(QStringLiteral("/proc/%1/cmdline").arg(pid));
}

QString fileText(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A client (a shell's gdbus) killed while the user has not picked yet: its
// pick ends, and the copy started for it ends with its last client.
TEST_F(MaterialsProgram, AClientKilledWhilePickingLeavesNoPickBehind) {
  ASSERT_EQ(cattest::placeShippedSample(bus.dataHome() + "/veltrano"), catalogue());
  ASSERT_TRUE(QDir().mkpath(bus.settingsHome()));
  const QString trace = bus.settingsHome() + "/TRACE.LOG";
  ASSERT_TRUE(QFile(trace).open(QIODevice::WriteOnly));
  // Not a first start: no settings box stands in the pick.
  QFile config(bus.settingsHome() + "/config.xml");
  ASSERT_TRUE(config.open(QIODevice::WriteOnly));
  config.write("<config CRC='{CC329F9D-3FA1-4DF2-B270-65F76544F495}'/>");
  config.close();
  ASSERT_EQ(bus.run(MATERIALS_PROGRAM, {"-RegServer"}), 0);
  // A units server to reach: no start warning stands in the pick either.
  ASSERT_EQ(bus.run(ORVANDO_PROGRAM, {"/RegServer"}), 0);
  QDBusConnection client = bus.connect("client");
  auto provider = automation::IPellundProvider::Create(client);
  const qint64 pid = client.interface()->servicePid(com::busName("Materials")).value();
  ASSERT_GT(pid, 0);

  QProcess* gdbus =
      bus.start("gdbus", {"call", "--session", "--dest", com::busName("Materials"), "--object-path",
                          provider.ref()->path(), "--method",
                          automation::ProviderInterfaceName() + ".SelectObject", "true", "''", "0"});
  QElapsedTimer t;
  t.start();
  while (!fileText(trace).contains("SelectObject: pick for") && t.elapsed() < 20000) QThread::msleep(50);
  ASSERT_TRUE(fileText(trace).contains("SelectObject: pick for")) << "the pick did not start";
  gdbus->kill();
  gdbus->waitForFinished(5000);
  t.restart();
  while (!fileText(trace).contains("left the bus, its pick ends") && t.elapsed() < 20000) QThread::msleep(50);
  EXPECT_TRUE(fileText(trace).contains("left the bus, its pick ends")) << fileText(trace).toStdString();

  // The copy still serves, and ends once its last client lets go.
  EXPECT_EQ(provider.Status() & 1, 0);
  provider = {};
  EXPECT_TRUE(ended(pid)) << "the activated copy outlived its clients";
}

// A copy started for a client over a catalogue that does not open (a
// damaged file, or none: it makes no empty one): nothing modal waits for a
// user; why goes to standard error and the trace; it answers that the
// catalogue is not open and ends on SIGTERM or with its bus.
TEST_F(MaterialsProgram, AnActivatedCopyWithADamagedCatalogueShowsNoBoxAndEndsWhenTold) {
  const struct {
    const char* label;
    bool damaged;  // else missing
    bool byTermination;
  } cases[] = {{"damaged, SIGTERM", true, true},
               {"damaged, bus gone", true, false},
               {"missing, SIGTERM", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const bool byTermination = c.byTermination;
    comtest::PrivateBus own;
    ASSERT_TRUE(own.ok());
    ASSERT_TRUE(QDir().mkpath(own.dataHome() + "/veltrano"));
    const QString file = own.dataHome() + "/veltrano/MaterialsAccess.sqlite";
    if (c.damaged) {
      QFile damaged(file);
      ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
      damaged.write(QByteArray(8192, 'x'));
    }
    ASSERT_TRUE(QDir().mkpath(own.settingsHome()));
    const QString trace = own.settingsHome() + "/TRACE.LOG";
    ASSERT_TRUE(QFile(trace).open(QIODevice::WriteOnly));
    QProcess* p = own.start(MATERIALS_PROGRAM, {"-embedding"});
    QDBusConnection client = own.connect("client");
    ASSERT_TRUE(own.waitForOwner(client, com::busName("Materials"), true));
    {
      auto provider = automation::IPellundProvider::Create(client);
      const int status = provider.Status();
      EXPECT_EQ(status & 1, 1) << status;
      EXPECT_EQ(status & 8, 8) << status;
      pellund::IBORequest& request = provider.Request();
      request.SetName("groupmembers");
      request.Attributes().Add("ClassID", "MaterialGroup");
      request.Attributes().Add("ObjectID", "V1");
      try {
        provider.Execute();
        ADD_FAILURE() << "answered without a catalogue";
      } catch (const com::RemoteError& e) {
        EXPECT_EQ(e.message(), "Справочник не открыт");
      }
    }
    EXPECT_EQ(QFile::exists(file), c.damaged) << "no empty catalogue in place of a missing one";
    if (byTermination)
      p->terminate();
    else
      own.kill();
    ASSERT_TRUE(p->waitForFinished(15000)) << "the copy did not end";
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 1);
    const QString err = QString::fromLocal8Bit(p->readAllStandardError());
    EXPECT_TRUE(err.contains("(MaterialsAccess)")) << err.toStdString();
    EXPECT_TRUE(fileText(trace).contains("(MaterialsAccess)")) << fileText(trace).toStdString();
  }
}

}  // namespace

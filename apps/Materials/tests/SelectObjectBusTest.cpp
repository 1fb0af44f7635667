// Object selection for automation clients over a private session bus: the
// catalogue's provider and main window in this process, clients on their
// own connections; the test acts as the user in the window.
#include <gtest/gtest.h>

#include <QAction>
#include <QDBusConnectionInterface>
#include <QDialog>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "apps/Materials/MaterialsApp.h"
#include "apps/Materials/tests/ProviderOnBus.h"
#include "automation/Provider.h"
#include "automation/client/PellundClient.h"
#include "catalogue/BoldDataModule.h"
#include "catalogue/SavedObject.h"
#include "codifier/testing/CodifierCatalogue.h"
#include "codifier_windows/Codification2Window.h"
#include "core/BORegistry.h"
#include "core/Messages.h"
#include "main_window/window/MainWindow.h"
#include "platform/base/Folders.h"
#include "platform/com/ClientKit.h"
#include "platform/com/Names.h"
#include "platform/com/ServerKit.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/ui/DialogList.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiService.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/MainWindowEntries.h"

namespace {

using automation::IPellundProvider;
using mainwindow::TfrmMain;

class SelectObjectBus : public materialstest::ProviderOnBus {
 protected:
  SelectObjectBus() {
    publishProvider();
    window = std::make_unique<TfrmMain>(sampleCatalogue->session());
    core::ClearDeferredMessages();  // no units server here: its start warning is not this test's
    window->SetAutomationObjectCount([this] { return table->liveObjects(); });
    window->show();
    // The clients live in this process: their calls wait in a local loop,
    // inside which the provider serves them.
    com::setWaitMode(com::WaitMode::KeepPainting);
  }
  ~SelectObjectBus() override {
    com::setWaitMode(com::WaitMode::Block);
    window.reset();
    stopProvider();
  }

  IPellundProvider client(const QString& name) { return IPellundProvider::Create(bus.connect(name)); }
  QString referenceOf(const QString& materialName) {
    bo::ocl::Variables v;
    v.set(QStringLiteral("varName"), bo::ocl::Element::fromValue(materialName));
    const auto e = bo::evaluateQuery(*catalogue::CatalogueMapper(),
                                     QStringLiteral("Material.allInstances->select(name=varName)"), &v);
    bo::BusinessObject* m = e.objects.empty() ? e.object : e.objects.front();
    return m ? catalogue::GetObjectReference(m) : QString();
  }
  // Acts as the user: selects the material in the tree and presses "Выбрать".
  void pick(const QString& materialName) {
    window->LocateReference(referenceOf(materialName));
    window->Command(mainwindow::ActionSelectExt)->trigger();
  }

  std::unique_ptr<TfrmMain> window;
};

TEST_F(SelectObjectBus, ClientsPickInTurnServedMeanwhileEachGettingItsOwnChoice) {
  IPellundProvider first = client("first");
  IPellundProvider other = client("other");
  IPellundProvider second = client("second");
  int started = 0;
  QStringList taskinfo;
  bool secondChose = false;
  QString secondReference = "start";
  QObject::connect(window.get(), &TfrmMain::selectionStarted, window.get(), [&] {
    const int n = ++started;
    // Runs inside the waiting pick's loop.
    QTimer::singleShot(0, window.get(), [&, n] {
      if (n == 1) {
        EXPECT_TRUE(window->SelectionWaiting());
        EXPECT_TRUE(window->Command(mainwindow::ActionSelectExt)->isVisible());
        other.Request().SetName("taskinfo");
        other.Execute();
        for (int i = 0; i < other.Response().Attributes().Count(); ++i)
          taskinfo << other.Response().Attributes().Item(i)->Name();
        // A second client picks while the first still waits.
        secondChose = second.SelectObject(true, secondReference, 0);
        EXPECT_TRUE(window->isVisible()) << "the window comes back for the first client";
        pick("Сталь 45");
      } else {
        pick("Сталь 20");
      }
    });
  });
  QString reference;
  EXPECT_TRUE(first.SelectObject(true, reference, 0));
  EXPECT_EQ(started, 2);
  EXPECT_FALSE(taskinfo.isEmpty()) << "another client's request is answered during the pick";
  EXPECT_EQ(reference, referenceOf("Сталь 45"));
  EXPECT_TRUE(secondChose);
  EXPECT_EQ(secondReference, referenceOf("Сталь 20"));
  QString cls, id;
  first.ResolveReference(reference, cls, id);
  EXPECT_EQ(cls, "Material");
  // Clients still hold objects: the window hides instead of closing.
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(window->SelectionWaiting());
  EXPECT_TRUE(ui.boxes().isEmpty());
}

TEST_F(SelectObjectBus, ClosingTheWindowGivesNothingAndAShowRequestOnlyLocates) {
  IPellundProvider p = client("client");
  QObject::connect(window.get(), &TfrmMain::selectionStarted, window.get(),
                   [&] { QTimer::singleShot(0, window.get(), [&] { window->close(); }); });
  QString reference = referenceOf("Сталь 45");
  EXPECT_FALSE(p.SelectObject(true, reference, 0));
  EXPECT_EQ(reference, "");

  // Without the select flag: the window shows at the reference, nothing is chosen.
  reference = referenceOf("Сталь 20");
  EXPECT_FALSE(p.SelectObject(false, reference, 0));
  EXPECT_EQ(reference, referenceOf("Сталь 20"));
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->MakeReferenceText(nullptr), referenceOf("Сталь 20"));
  EXPECT_FALSE(window->SelectionMode());
}

TEST_F(SelectObjectBus, RefusedAtOnceWhileAModalDialogIsOpen) {
  IPellundProvider p = client("client");
  QDialog dialog;
  dialog.setModal(true);
  dialog.show();
  uikit::DialogRegistration registered(&dialog);
  bool started = false;
  QObject::connect(window.get(), &TfrmMain::selectionStarted, window.get(), [&] { started = true; });
  QString reference = referenceOf("Сталь 45");
  EXPECT_FALSE(p.SelectObject(true, reference, 0));
  EXPECT_EQ(reference, "");
  EXPECT_FALSE(started);
}

// Every pick opens the window at the client's object, the first as every
// later one; "Выбрать" at once hands that object back.
TEST_F(SelectObjectBus, APickOpensTheWindowAtTheClientsObject) {
  IPellundProvider p = client("client");
  QString shownAt;
  QObject::connect(window.get(), &TfrmMain::selectionStarted, window.get(), [&] {
    QTimer::singleShot(0, window.get(), [&] {
      shownAt = window->MakeReferenceText(nullptr);
      window->Command(mainwindow::ActionSelectExt)->trigger();
      // Ends the pick also when there was nothing to choose; a choice stays.
      window->close();
    });
  });
  window->hide();
  for (const char* name : {"Сталь 45", "Сталь 20", "Сталь 45"}) {
    const QString start = referenceOf(QString::fromUtf8(name));
    ASSERT_FALSE(start.isEmpty()) << name;
    QString reference = start;
    shownAt.clear();
    EXPECT_TRUE(p.SelectObject(true, reference, 0)) << name;
    EXPECT_EQ(shownAt, start) << name;
    EXPECT_EQ(reference, start) << name;
  }
  EXPECT_TRUE(ui.boxes().isEmpty());
}

// A client that dies or gives up while the user has not chosen: its pick
// ends as cancelled and the window goes back to what it was, hidden for a
// copy started by a client, shown for a user's.
TEST_F(SelectObjectBus, APickEndsWhenItsClientLeavesTheBus) {
  IPellundProvider creator = client("creator");
  for (const bool shownBefore : {false, true}) {
    SCOPED_TRACE(shownBefore ? "shown before" : "hidden before");
    window->setVisible(shownBefore);
    bool started = false;
    QProcess* gdbus = nullptr;
    const auto c = QObject::connect(window.get(), &TfrmMain::selectionStarted, window.get(), [&] {
      started = true;
      EXPECT_TRUE(window->Command(mainwindow::ActionSelectExt)->isVisible());
      // The client dies while the pick waits for the user.
      QTimer::singleShot(0, window.get(), [&] { gdbus->kill(); });
    });
    // A shell's client, on a connection of its own.
    gdbus = bus.start(
        "gdbus", {"call", "--session", "--dest", com::busName(QString::fromLatin1(materials::ServerName)),
                  "--object-path", creator.ref()->path(), "--method",
                  automation::ProviderInterfaceName() + ".SelectObject", "true",
                  "'" + referenceOf(QString::fromUtf8("Сталь 45")) + "'", "0"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return started && !window->SelectionWaiting(); }, 20000));
    QObject::disconnect(c);
    EXPECT_EQ(window->isVisible(), shownBefore);
    EXPECT_FALSE(window->SelectionMode());
    EXPECT_FALSE(window->Command(mainwindow::ActionSelectExt)->isVisible());
  }
  // The window still serves the next client's pick.
  IPellundProvider next = client("next");
  QObject::connect(window.get(), &TfrmMain::selectionStarted, window.get(),
                   [&] { QTimer::singleShot(0, window.get(), [&] { pick("Сталь 20"); }); });
  QString reference;
  EXPECT_TRUE(next.SelectObject(true, reference, 0));
  EXPECT_EQ(reference, referenceOf(QString::fromUtf8("Сталь 20")));
}

// The code classifier opened from the catalogue window's menu: its
// "Выбрать" shows only while a client waits in SelectObject, and a click
// on it hands the chosen object to that client, one on a connection of this
// process and one in a program of its own.
TEST_F(SelectObjectBus, TheCodeClassifiersSelectHandsItsObjectToTheWaitingClient) {
  codtest::CodifierCatalogue codification(sampleCatalogue->session());
  codification.assign(codification.material, codification.g02, {});
  // Acts as the user in the classifier once it is up: the object of group
  // 02 made current; `choose` clicks "Выбрать".
  bool selectShown = false, classifierDone = false;
  const auto inClassifier = [&](bool choose) {
    auto* timer = new QTimer(window.get());
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, window.get(), [&, timer, choose] {
      auto* classifier = dynamic_cast<codifier::TfrmCodification2*>(QApplication::activeModalWidget());
      if (!classifier || !classifier->isVisible()) return;
      timer->stop();
      timer->deleteLater();
      auto* tree = classifier->findChild<QTreeWidget*>("TreeView");
      tree->setCurrentItem(tree->findItems(QStringLiteral("02 - Группа 02"), Qt::MatchExactly).value(0));
      auto* grid = classifier->findChild<QTableWidget*>("bgObjects");
      QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                        grid->visualRect(grid->model()->index(0, 0)).center());
      auto* select = classifier->findChild<QAction*>("ActionSelect");
      selectShown = select->isVisible() && select->isEnabled();
      if (choose && selectShown) {
        QToolButton* button = nullptr;
        for (auto* b : classifier->findChildren<QToolButton*>())
          if (b->defaultAction() == select) button = b;
        EXPECT_NE(button, nullptr);
        if (button) QTest::mouseClick(button, Qt::LeftButton);
      }
      if (classifier->isVisible()) classifier->reject();
      classifierDone = true;
    });
    timer->start();
  };

  // Nobody waits: no "Выбрать".
  window->show();
  inClassifier(false);
  window->Command(mainwindow::ActionCodification2)->trigger();
  ASSERT_TRUE(classifierDone);
  EXPECT_FALSE(selectShown);

  IPellundProvider p = client("client");
  classifierDone = false;
  QObject::connect(window.get(), &TfrmMain::selectionStarted, window.get(), [&] {
    QTimer::singleShot(0, window.get(), [&] {
      inClassifier(true);
      window->Command(mainwindow::ActionCodification2)->trigger();
      // A choice that did not reach the pick ends it empty-handed.
      if (window->SelectionWaiting()) window->close();
    });
  });
  QString reference = referenceOf(QStringLiteral("Сталь 20"));
  EXPECT_TRUE(p.SelectObject(true, reference, 0));
  EXPECT_TRUE(classifierDone);
  EXPECT_TRUE(selectShown);
  EXPECT_EQ(reference, catalogue::GetObjectReference(codification.material));
  EXPECT_FALSE(window->SelectionWaiting());

  // The same for a client that is a program of its own.
  classifierDone = selectShown = false;
  QProcess* gdbus = bus.start(
      "gdbus", {"call", "--session", "--dest", com::busName(QString::fromLatin1(materials::ServerName)),
                "--object-path", p.ref()->path(), "--method",
                automation::ProviderInterfaceName() + ".SelectObject", "true", "''", "0"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return gdbus->state() == QProcess::NotRunning; }, 20000));
  const QString answer = QString::fromUtf8(gdbus->readAllStandardOutput()).trimmed();
  EXPECT_TRUE(classifierDone);
  EXPECT_TRUE(selectShown);
  EXPECT_EQ(answer, "(true, '" + catalogue::GetObjectReference(codification.material) + "')");
  // With no pick waiting a hand-over is refused and the window stays.
  window->show();
  EXPECT_FALSE(uikit::windowOpener().call(mainwindow::kSelectionWaiting));
  EXPECT_FALSE(
      uikit::windowOpener().call(mainwindow::kTakeSelection, referenceOf(QStringLiteral("Сталь 20"))));
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(ui.boxes().isEmpty());
}

// The box a first start shows about the missing settings file is a modal
// dialog like any other: a pick asked while it stands is refused at once.
TEST_F(SelectObjectBus, APickIsRefusedWhileTheFirstStartBoxIsOpen) {
  window.reset();
  core::FreeConfigRegistry();
  core::ClearDeferredMessages();
  QFile::remove(veltrano::settingsFile(QStringLiteral("config.xml")));
  // Real boxes for this test, the answering ones again at its end.
  struct DesktopBoxes {
    uikit::UiService* answering;
    explicit DesktopBoxes(uikit::UiService* a) : answering(a) {
      uikit::setUiService(&uikit::desktopUiService());
    }
    ~DesktopBoxes() { uikit::setUiService(answering); }
  } desktop(&ui);
  window = std::make_unique<TfrmMain>(sampleCatalogue->session());
  window->SetAutomationObjectCount([this] { return table->liveObjects(); });
  ASSERT_FALSE(core::DeferredMessages().isEmpty()) << "a first start has its settings box to show";
  IPellundProvider p = client("client");
  bool started = false;
  QObject::connect(window.get(), &TfrmMain::selectionStarted, window.get(), [&] { started = true; });
  bool refused = false, asked = false;
  QString reference = referenceOf(QString::fromUtf8("Сталь 45"));
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    if (!asked) {
      asked = true;
      refused = !p.SelectObject(true, reference, 0);
    }
    // Every start box is answered (without a units server there is its warning too).
    box->button(QMessageBox::Ok)->click();
  });
  poll.start(20);
  window->show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return asked && !QApplication::activeModalWidget(); }, 20000));
  EXPECT_TRUE(refused);
  EXPECT_FALSE(started);
  EXPECT_EQ(reference, "");
}

}  // namespace

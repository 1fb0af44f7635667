// Object selection for automation clients over a private session bus: the
// catalogue's provider and main window in this process, clients on their
// own connections; the test acts as the user in the window.
#include <gtest/gtest.h>

#include <QAction>
#include <QDBusConnectionInterface>
#include <QDialog>
#include <QTimer>
#include <optional>

#include "apps/Materials/MaterialsApp.h"
#include "automation/CatalogueProviderHost.h"
#include "automation/Install.h"
#include "automation/Provider.h"
#include "automation/client/PellundClient.h"
#include "catalogue/BoldDataModule.h"
#include "catalogue/SavedObject.h"
#include "catalogue/testing/OpenCatalogue.h"
#include "core/Messages.h"
#include "main_window/window/MainWindow.h"
#include "platform/com/ClientKit.h"
#include "platform/com/Names.h"
#include "platform/com/ServerKit.h"
#include "platform/com/testing/PrivateBus.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/ui/DialogList.h"
#include "platform/ui/MessageBox.h"

namespace {

using automation::IPellundProvider;
using mainwindow::TfrmMain;

class SelectObjectBus : public ::testing::Test {
 protected:
  SelectObjectBus() {
    materials::StartUnits({});
    sampleCatalogue.emplace();
    EXPECT_TRUE(bus.ok());
    server = bus.connect("server");
    table = std::make_unique<com::ObjectTable>(server, QString::fromLatin1(materials::ServerName));
    automation::Install(*table, host);
    EXPECT_TRUE(table->publish());
    EXPECT_TRUE(table->acquireName());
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
    table->stop();
    table.reset();
    sampleCatalogue.reset();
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

  uikit::AnsweringUiService ui;
  comtest::PrivateBus bus;
  QDBusConnection server{QString()};
  std::optional<cattest::OpenCatalogue> sampleCatalogue;
  automation::CatalogueProviderHost host;
  std::unique_ptr<com::ObjectTable> table;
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

}  // namespace

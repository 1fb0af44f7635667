// A small catalogue server for the provider's tests: the automation library
// over a real object system on the catalogue file of the data folder
// (MaterialsAccess.sqlite), with a few test-only actions.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSqlDatabase>
#include <QTimer>
#include <memory>
#include <optional>

#include "automation/Actions.h"
#include "automation/BOException.h"
#include "automation/Install.h"
#include "automation/Provider.h"
#include "automation/ProviderHost.h"
#include "automation/tests/EmptyObject.h"
#include "data/sample/SampleCatalogue.h"
#include "platform/com/Activation.h"
#include "platform/com/Names.h"
#include "platform/com/ServerKit.h"
#include "platform/dbalias/AliasStore.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/pellund/Pellund.h"

namespace {

// Holds the real object system and its mapper, both absent until OpenForAutomation has run; before
// that ObjectSystem() gives null and DatabaseOpen() false.
class TestHost : public automation::ProviderHost {
 public:
  explicit TestHost(bool automation) : automation_(automation) {}
  // The order matters: the mapper was built on a reference to the system, so it goes first, and Qt
  // wants a connection out of use before removeDatabase drops it by name.
  ~TestHost() override {
    mapper_.reset();
    system_.reset();
    QSqlDatabase::removeDatabase("catalogue");
  }
  bool AutomationMode() const override { return automation_; }
  void OpenForAutomation() override {
    // A repeated call keeps the first system. Building a second one would destroy the system the
    // current mapper still refers to.
    if (system_) return;
    // The second argument is the name the destructor passes to removeDatabase; change both
    // together.
    QSqlDatabase db = dbalias::openAlias("MaterialsAccess", "catalogue");
    system_ = std::make_unique<bo::ObjectSystem>(sample::catalogueModel());
    mapper_ = std::make_unique<bo::PersistenceMapper>(*system_, db);
    mapper_->open();
  }
  bo::ObjectSystem* ObjectSystem() const override { return system_.get(); }
  bool DatabaseOpen() const override { return mapper_ != nullptr; }

 private:
  bool automation_;
  std::unique_ptr<bo::ObjectSystem> system_;
  std::unique_ptr<bo::PersistenceMapper> mapper_;
};

using pellund::IBORequest;
using pellund::IBOResponse;

// Test-only actions: a stand-in for "taskinfo" that names itself, an echo
// of the request's size, failures of both kinds, and a request that waits
// inside its call until another client ends it.
void RegisterTestActions() {
  // Handlers are keyed in lower case while the request keeps the client's spelling, so "TaskInfo"
  // lands here and comes back unchanged as AsSent.
  automation::RegisterAction({"taskinfo"}, [](IBORequest& request, IBOResponse& response) {
    response.Attributes().Add("Handler", "taskinfo");
    response.Attributes().Add("AsSent", request.Name());
  });
  automation::RegisterAction({"echo"}, [](IBORequest& request, IBOResponse& response) {
    // Depth follows only the first child at each level. With two top-level objects where only the
    // second has children, the answer is 1.
    int depth = 0;
    const pellund::IBOObjectCollection* level = &request.Objects();
    while (level->Count() > 0) {
      ++depth;
      level = &level->Item(0)->Objects();
    }
    response.Attributes().Add("Attributes", QString::number(request.Attributes().Count()));
    response.Attributes().Add("Depth", QString::number(depth));
    for (int i = 0; i < request.Attributes().Count(); ++i) {
      const pellund::IBOAttribute* a = request.Attributes().Item(i);
      response.Attributes().Add(a->Name(), a->Value());
    }
    // The answer nests as deep as the request.
    pellund::IBOObjectCollection* out = &response;
    // Each pass adds one node and steps into its own collection, so depth 3 gives node 0 holding
    // node 1 holding node 2, not three siblings.
    for (int i = 0; i < depth; ++i) out = &out->Add("Node", QString::number(i), {})->Objects();
  });
  automation::RegisterAction({"clientnames"}, [](IBORequest&, IBOResponse& response) {
    for (const QString& name : automation::ClientNames()) response.Attributes().Add("Name", name);
    response.Attributes().Add("Live", QString::number(automation::LiveProviders().size()));
  });
  automation::RegisterAction({"fail"},
                             [](IBORequest&, IBOResponse&) { throw veltrano::Error("Сбой обработчика"); });
  automation::RegisterAction(
      {"boerror"}, [](IBORequest&, IBOResponse&) { throw automation::EBOException(4, "Ошибка запроса"); });
  // Static storage lets the two captureless handlers below share the flag. There is a single flag,
  // so one "endwait" ends every wait in progress.
  static bool waiting = false;
  automation::RegisterAction({"wait"}, [](IBORequest& request, IBOResponse& response) {
    // Looked up before the wait and read after it, so the answer shows whether the request's
    // attributes outlived the calls served in between.
    pellund::IBOAttribute* marker = request.Attribute("Marker");
    waiting = true;
    com::waitInCall([] { return !waiting; });
    response.Attributes().Add("Waited", marker->Value());
  });
  automation::RegisterAction({"endwait"}, [](IBORequest&, IBOResponse& response) {
    // Answered before the flag is cleared; the other way round it would report "0" every time.
    response.Attributes().Add("WasWaiting", waiting ? "1" : "0");
    waiting = false;
  });
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList parameters = app.arguments().mid(1);
  const com::ServerSwitches switches = com::parseServerSwitches(app.arguments());
  if (auto code = com::handleRegistration(switches, com::busName(automation::MaterialsServer))) return *code;

  QDBusConnection bus = QDBusConnection::sessionBus();
  com::ObjectTable table(bus, automation::MaterialsServer);
  // Any argument at all, whatever it says, puts the host in automation mode.
  TestHost host(!parameters.isEmpty());
  // The catalogue is opened before the table is published, so the first client call already finds
  // it.
  host.OpenForAutomation();
  automation::Install(table, host);
  RegisterTestActions();

  providertest::EmptyObject empty;
  // Only slots marked scriptable are reachable at this path.
  bus.registerObject("/bench", &empty, QDBusConnection::ExportScriptableSlots);
  if (!table.publish()) return 2;
  // If another process owns the name, this one queues for it; once owned, the name cannot be taken
  // over by a later process.
  bus.interface()->registerService(com::busName(automation::MaterialsServer),
                                   QDBusConnectionInterface::QueueService,
                                   QDBusConnectionInterface::DontAllowReplacement);
  QObject::connect(&table, &com::ObjectTable::busLost, &app, &QCoreApplication::quit);
  // Only a server started by automation ends with its last client; one started by hand stays up
  // for the next. The zero timer puts the quit off until the event loop runs again, after this
  // signal's handlers have returned.
  QObject::connect(&table, &com::ObjectTable::lastReleased, &app, [&] {
    if (!switches.byAutomation()) return;
    table.stop();
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
  });
  return app.exec();
}

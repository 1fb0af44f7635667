// A small automation server for the tests of the automation layer: one
// factory class with a child kind, a failing member and a member that runs a
// nested loop until told to end.
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

#include "platform/base/Error.h"
#include "platform/com/Activation.h"
#include "platform/com/Names.h"
#include "platform/com/ServerKit.h"

namespace {

com::ObjectTable* table = nullptr;
bool waitEnded = false;

class Tester;

class Child : public com::Object {
 public:
  Child(com::Ptr<Tester> parent, QString name) : parent_(std::move(parent)), name_(std::move(name)) {}
  const com::Interface& automationInterface() const override;
  com::Ptr<Tester> parent_;
  QString name_;
};

class Tester : public com::Object {
 public:
  const com::Interface& automationInterface() const override;
  int calls_ = 0;
};

const com::Interface& Tester::automationInterface() const {
  static const com::Interface iface = [] {
    com::Interface i;
    i.name = com::interfaceName("ComTest.ITester");
    i.kind = "CoTester";
    i.annotations = {{com::interfaceName("Automation.IID"), "{5B0C8A52-7C1E-4F0A-9D43-2E6A1B9C0D11}"}};
    auto self = [](com::Object& o) -> Tester& { return static_cast<Tester&>(o); };
    i.members = {
        {"Echo",
         {{"Text", "s"}},
         {{"Value", "s"}},
         [self](com::Object& o, const QVariantList& a) -> QVariantList {
           ++self(o).calls_;
           return {a.at(0).toString()};
         }},
        {"Child",
         {{"Name", "s"}},
         {{"Value", "o"}},
         [self](com::Object& o, const QVariantList& a) -> QVariantList {
           return {com::out(com::make<Child>(com::Ptr<Tester>(&self(o)), a.at(0).toString()))};
         }},
        {"Null",
         {},
         {{"Value", "o"}},
         [](com::Object&, const QVariantList&) -> QVariantList { return {com::out({})}; }},
        {"Fail",
         {{"Text", "s"}},
         {},
         [](com::Object&, const QVariantList& a) -> QVariantList {
           throw veltrano::Error(a.at(0).toString());
         }},
        {"Wait",
         {},
         {{"Value", "i"}},
         [self](com::Object& o, const QVariantList&) -> QVariantList {
           waitEnded = false;
           com::waitInCall([] { return waitEnded; });
           // Still the same live object after the nested loop.
           return {++self(o).calls_};
         }},
        {"End",
         {},
         {},
         [](com::Object&, const QVariantList&) -> QVariantList {
           waitEnded = true;
           return {};
         }},
        {"Live",
         {},
         {{"Value", "i"}},
         [](com::Object&, const QVariantList&) -> QVariantList { return {table->liveObjects()}; }},
    };
    return i;
  }();
  return iface;
}

const com::Interface& Child::automationInterface() const {
  static const com::Interface iface = [] {
    com::Interface i;
    i.name = com::interfaceName("ComTest.IChild");
    i.kind = "Child";
    auto self = [](com::Object& o) -> Child& { return static_cast<Child&>(o); };
    i.members = {
        {"Name",
         {},
         {{"Value", "s"}},
         [self](com::Object& o, const QVariantList&) -> QVariantList { return {self(o).name_}; }},
        {"Parent",
         {},
         {{"Value", "o"}},
         [self](com::Object& o, const QVariantList&) -> QVariantList { return {com::out(self(o).parent_)}; }},
    };
    return i;
  }();
  return iface;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const com::ServerSwitches switches = com::parseServerSwitches(app.arguments());
  const QString name = com::busName("ComTestServer");
  if (auto code = com::handleRegistration(switches, name)) return *code;

  QDBusConnection bus = QDBusConnection::sessionBus();
  com::ObjectTable objects(bus, "ComTestServer");
  table = &objects;
  objects.registerClass("{0E4C1A9B-3D2F-4B8E-A6C5-7F1D2E3B4A50}", "ComTest.CoTester",
                        [] { return com::Ptr<com::Object>(new Tester); });
  if (!bus.isConnected() || !objects.publish()) {
    std::fprintf(stderr, "no session bus\n");
    return 2;
  }
  if (!objects.acquireName()) {
    std::fprintf(stderr, "already running\n");
    return 3;
  }
  QObject::connect(&objects, &com::ObjectTable::lastReleased, &app, [&] {
    if (!switches.byAutomation()) return;
    objects.stop();
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
  });
  QObject::connect(&objects, &com::ObjectTable::busLost, &app, &QCoreApplication::quit);
  return app.exec();
}

// The floor of calls into Orvando: a trivial server made as Orvando is (a
// QApplication, the same object table on the main thread, an object made
// through the class factory) whose one member, "Ping", does nothing.
// Usage: units_bench_empty_server. Ends with the bus.
#include <QApplication>
#include <QDBusConnection>

#include "platform/com/Names.h"
#include "platform/com/ServerKit.h"

namespace {

class EmptyObject : public com::Object {
 public:
  const com::Interface& automationInterface() const override {
    static const com::Interface iface = [] {
      com::Interface i;
      i.name = com::interfaceName("BenchEmpty.IEmpty");
      i.kind = "Empty";
      i.members.append({"Ping", {}, {}, [](com::Object&, const QVariantList&) { return QVariantList(); }});
      return i;
    }();
    return iface;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  const QDBusConnection bus = QDBusConnection::sessionBus();
  com::ObjectTable table(bus, "BenchEmpty");
  QObject::connect(&table, &com::ObjectTable::busLost, &app, &QCoreApplication::quit);
  table.registerClass("{6F1D2C3A-0B4E-4E59-9A53-2D8C1B7E4F10}", "BenchEmpty.Empty",
                      [] { return com::make<EmptyObject>(); });
  if (!table.publish() || !table.acquireName()) return 1;
  return QApplication::exec();
}

// The floor of calls into Orvando: a bare Qt bus server whose one method,
// "Empty", does nothing and is answered on the main thread. Usage:
// units_bench_empty_server <bus name>.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>

namespace {

class EmptyObject : public QDBusVirtualObject {
 public:
  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() != QLatin1String("Empty")) return false;
    return connection.send(message.createReply());
  }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) return 2;
  QDBusConnection bus = QDBusConnection::sessionBus();
  EmptyObject object;
  if (!bus.registerVirtualObject("/empty", &object) || !bus.registerService(QString::fromLocal8Bit(argv[1])))
    return 1;
  return app.exec();
}

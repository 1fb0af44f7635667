#include "platform/com/ClientKit.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>
#include <climits>

#include "platform/com/Names.h"
#include "platform/com/ServerKit.h"

namespace com {
namespace {

WaitMode& currentWaitMode() {
  static WaitMode mode = WaitMode::Block;
  return mode;
}

int& awaited() {
  static int count = 0;
  return count;
}

}  // namespace

void setWaitMode(WaitMode mode) { currentWaitMode() = mode; }
WaitMode waitMode() { return currentWaitMode(); }
int repliesAwaitedInCall() { return awaited(); }

QDBusMessage callNoTimeout(const QDBusConnection& connection, const QDBusMessage& message) {
  return callWithin(connection, message, INT_MAX);
}

QDBusMessage callWithin(const QDBusConnection& connection, const QDBusMessage& message, int timeoutMs) {
  const bool serving = !currentCaller().isEmpty();
  if (!serving && currentWaitMode() == WaitMode::Block)
    return connection.call(message, QDBus::Block, timeoutMs);
  QDBusPendingCall pending = connection.asyncCall(message, timeoutMs);
  if (serving) {
    // A server that does not answer must not hold this program's other
    // clients: they are served while this call waits.
    bool done = pending.isFinished();
    QDBusPendingCallWatcher watcher(pending);
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, [&done] { done = true; });
    ++awaited();
    waitInCall([&done] { return done; });
    --awaited();
    return pending.reply();
  }
  if (!pending.isFinished()) {
    QEventLoop loop;
    QDBusPendingCallWatcher watcher(pending);
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  }
  return pending.reply();
}

RemoteRef::RemoteRef(const QDBusConnection& connection, const QString& service, const QString& path,
                     const QString& interface, int timeoutMs)
    : connection_(connection), service_(service), path_(path), interface_(interface), timeoutMs_(timeoutMs) {}

RemoteRef::~RemoteRef() {
  if (!connection_.isConnected()) return;
  QDBusMessage release = QDBusMessage::createMethodCall(service_, path_, interface_, "Release");
  release.setAutoStartService(false);
  connection_.send(release);
}

QVariantList RemoteRef::call(const QString& member, const QVariantList& args) const {
  return callWithin(timeoutMs_, member, args);
}

QVariantList RemoteRef::callWithin(int timeoutMs, const QString& member, const QVariantList& args) const {
  QDBusMessage m = QDBusMessage::createMethodCall(service_, path_, interface_, member);
  m.setAutoStartService(false);
  m.setArguments(args);
  const QDBusMessage r = com::callWithin(connection_, m, timeoutMs);
  if (r.type() == QDBusMessage::ErrorMessage) throw RemoteError(r.errorName(), r.errorMessage());
  if (r.type() != QDBusMessage::ReplyMessage)
    throw RemoteError(noReplyError(), QString("Нет ответа на вызов %1").arg(member));
  return r.arguments();
}

RemoteRefPtr adopt(const RemoteRef& from, const QVariant& value, const QString& interface) {
  const QString path = value.value<QDBusObjectPath>().path();
  if (path.isEmpty() || path == nullPath()) return nullptr;
  return std::make_shared<RemoteRef>(from.connection(), from.service(), path, interface, from.timeoutMs());
}

RemoteRefPtr createInstance(const QDBusConnection& connection, const QString& server, const QString& clsid,
                            const QString& interface, int timeoutMs) {
  QDBusMessage r;
  for (int attempt = 0; attempt < 2; ++attempt) {
    QDBusMessage m = QDBusMessage::createMethodCall(busName(server), basePath(server),
                                                    classFactoryInterface(), "CreateInstance");
    m.setArguments({clsid});
    m.setAutoStartService(true);
    // A start is bounded by the bus; a running server by the time-out.
    QDBusConnectionInterface* bus = connection.interface();
    const bool running = !bus || bus->isServiceRegistered(busName(server)).value();
    r = callWithin(connection, m, running ? timeoutMs : INT_MAX);
    if (r.type() != QDBusMessage::ErrorMessage || r.errorName() != errorServerStopping()) break;
  }
  if (r.type() == QDBusMessage::ErrorMessage) throw RemoteError(r.errorName(), r.errorMessage());
  if (r.type() != QDBusMessage::ReplyMessage || r.arguments().isEmpty())
    throw RemoteError(noReplyError(), QString("Сервер %1 не ответил").arg(server));
  const QString path = r.arguments().at(0).value<QDBusObjectPath>().path();
  return std::make_shared<RemoteRef>(connection, r.service(), path, interface, timeoutMs);
}

}  // namespace com

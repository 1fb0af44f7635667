#pragma once
// Client side of the automation layer: creating an object through a
// server's class factory, and references that release themselves.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QString>
#include <QVariant>
#include <climits>
#include <memory>

#include "platform/base/Error.h"

namespace com {

// A failed call: the D-Bus error name and its message.
class RemoteError : public veltrano::Error {
 public:
  RemoteError(const QString& name, const QString& message)
      : veltrano::Error(message.isEmpty() ? name : message), name_(name) {}
  const QString& name() const { return name_; }

 private:
  QString name_;
};

// How a call waits for its reply: blocking, or in a local loop that keeps the
// program's windows painted while holding user input.
enum class WaitMode { Block, KeepPainting };
void setWaitMode(WaitMode mode);
WaitMode waitMode();

// Outgoing calls now waiting for their replies inside a call this program
// serves. Such a call waits in the event loop, so the calls of other clients
// are served meanwhile (one nested in the other's wait).
int repliesAwaitedInCall();

// The error name of a call that got no reply in time.
inline QString noReplyError() { return QStringLiteral("org.freedesktop.DBus.Error.NoReply"); }

// One reference to a server object. Calls go to the server process that made
// the object (its unique name), never through the well-known name again.
// Destroying it sends Release without waiting.
class RemoteRef {
 public:
  // `timeoutMs`: how long call() waits for a reply (INT_MAX: no limit).
  RemoteRef(const QDBusConnection& connection, const QString& service, const QString& path,
            const QString& interface, int timeoutMs = INT_MAX);
  ~RemoteRef();
  RemoteRef(const RemoteRef&) = delete;
  RemoteRef& operator=(const RemoteRef&) = delete;

  const QString& service() const { return service_; }
  const QString& path() const { return path_; }
  const QString& interface() const { return interface_; }
  QDBusConnection connection() const { return connection_; }

  int timeoutMs() const { return timeoutMs_; }

  // Calls a member, waiting timeoutMs() at most; throws RemoteError on an
  // error reply and on none in time (noReplyError()).
  QVariantList call(const QString& member, const QVariantList& args = {}) const;
  // The same, given up after `timeoutMs` with a RemoteError (NoReply) when
  // the server does not answer: for a question a caller must not hang on.
  QVariantList callWithin(int timeoutMs, const QString& member, const QVariantList& args = {}) const;

 private:
  QDBusConnection connection_;
  QString service_;
  QString path_;
  QString interface_;
  int timeoutMs_ = INT_MAX;
};
using RemoteRefPtr = std::shared_ptr<RemoteRef>;

// A reference to the object path in `value` (a QDBusObjectPath) handed out by
// the server of `from`, with its time-out; null for the null path "/".
RemoteRefPtr adopt(const RemoteRef& from, const QVariant& value, const QString& interface);

// Sends a call and waits for the reply, without a time-out: inside a call
// this program serves in the event loop (see repliesAwaitedInCall), else as
// waitMode() says.
QDBusMessage callNoTimeout(const QDBusConnection& connection, const QDBusMessage& message);
// The same, waiting at most `timeoutMs`: then the reply is a NoReply error.
QDBusMessage callWithin(const QDBusConnection& connection, const QDBusMessage& message, int timeoutMs);

// Creates an object through the class factory of `server` ("Orvando") by
// CLSID or ProgID. The bus starts the server when nobody owns its name (the
// bus bounds that start); a running server answers within `timeoutMs`. A
// server that is just stopping is asked once more. The reference made calls
// with the same time-out. Throws RemoteError.
RemoteRefPtr createInstance(const QDBusConnection& connection, const QString& server, const QString& clsid,
                            const QString& interface, int timeoutMs = INT_MAX);

}  // namespace com

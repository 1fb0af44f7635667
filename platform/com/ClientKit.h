#pragma once
// Client side of the automation layer: creating an object through a
// server's class factory, and references that release themselves.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QString>
#include <QVariant>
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

// One reference to a server object. Calls go to the server process that made
// the object (its unique name), never through the well-known name again.
// Destroying it sends Release without waiting.
class RemoteRef {
 public:
  RemoteRef(const QDBusConnection& connection, const QString& service, const QString& path,
            const QString& interface);
  ~RemoteRef();
  RemoteRef(const RemoteRef&) = delete;
  RemoteRef& operator=(const RemoteRef&) = delete;

  const QString& service() const { return service_; }
  const QString& path() const { return path_; }
  const QString& interface() const { return interface_; }
  QDBusConnection connection() const { return connection_; }

  // Calls a member without a time-out; throws RemoteError on an error reply.
  QVariantList call(const QString& member, const QVariantList& args = {}) const;
  // The same, given up after `timeoutMs` with a RemoteError (NoReply) when
  // the server does not answer: for a question a caller must not hang on.
  QVariantList callWithin(int timeoutMs, const QString& member, const QVariantList& args = {}) const;

 private:
  QDBusConnection connection_;
  QString service_;
  QString path_;
  QString interface_;
};
using RemoteRefPtr = std::shared_ptr<RemoteRef>;

// A reference to the object path in `value` (a QDBusObjectPath) handed out by
// the server of `from`; null for the null path "/".
RemoteRefPtr adopt(const RemoteRef& from, const QVariant& value, const QString& interface);

// Sends a call and waits for the reply as waitMode() says, without a time-out.
QDBusMessage callNoTimeout(const QDBusConnection& connection, const QDBusMessage& message);
// The same, waiting at most `timeoutMs`: then the reply is a NoReply error.
QDBusMessage callWithin(const QDBusConnection& connection, const QDBusMessage& message, int timeoutMs);

// Creates an object through the class factory of `server` ("Orvando") by
// CLSID or ProgID. The bus starts the server when nobody owns its name; a
// server that is just stopping is asked once more. Throws RemoteError.
RemoteRefPtr createInstance(const QDBusConnection& connection, const QString& server, const QString& clsid,
                            const QString& interface);

}  // namespace com

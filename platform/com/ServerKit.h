#pragma once
// Server side of the automation layer: objects with counted references, the
// object table that serves them on the bus (one subtree below the server's
// base path), the class factory, the process-life counter and bus loss.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

#include "platform/base/Error.h"

namespace com {

// An error text may quote what a caller sent: a quoted text is cut to 80
// characters and a whole error text to 1000 (each cut marked "…"), so an
// error never sends a huge argument back.
QString quotedInError(const QString& text);
QString boundedErrorText(const QString& text);

// A member's failure that answers with its own D-Bus error name (e.g.
// InvalidArgs for a malformed argument) instead of Failed.
class CallError : public veltrano::Error {
 public:
  CallError(const QString& name, const QString& message) : veltrano::Error(message), name_(name) {}
  const QString& name() const { return name_; }

 private:
  QString name_;
};

class Object;
class ObjectTable;

// Intrusive reference held by the program itself (a collection holding its
// items, an item holding its server object).
template <class T>
class Ptr {
 public:
  Ptr() = default;
  Ptr(T* p) : p_(p) {
    if (p_) p_->addRef();
  }  // NOLINT: implicit like a raw pointer
  Ptr(const Ptr& o) : Ptr(o.p_) {}
  Ptr(Ptr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  template <class U>
  Ptr(const Ptr<U>& o) : Ptr(o.get()) {}
  ~Ptr() { reset(); }
  Ptr& operator=(Ptr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  void reset() {
    T* p = p_;
    p_ = nullptr;
    if (p) p->release();
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

template <class T, class... A>
Ptr<T> make(A&&... args) {
  return Ptr<T>(new T(std::forward<A>(args)...));
}

// One argument of a member: its name and D-Bus signature.
struct Arg {
  QString name;
  QString signature;
};

// One member of an interface. `call` gets the object and the incoming
// arguments and returns the out values; an object out value is a Ptr<Object>
// in a QVariant (see out()), a null one stands for the null path "/".
struct Member {
  QString name;
  QList<Arg> in;
  QList<Arg> out;
  std::function<QVariantList(Object&, const QVariantList&)> call;
};

// The one interface an object kind exports (inherited members repeated).
struct Interface {
  QString name;  // full D-Bus interface name
  QString kind;  // path segment of its objects
  QList<QPair<QString, QString>> annotations;
  QList<Member> members;  // Release() is served by the table itself

  const Member* find(const QString& member) const;
};

// Introspection XML of an interface (one <interface> element), the same
// text the live objects answer.
QString introspectionXml(const Interface& iface);

// Base of every automation object. Freed when no internal reference, no
// client reference and no running call is left.
class Object {
 public:
  Object() = default;
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  virtual const Interface& automationInterface() const = 0;

  void addRef() { ++internal_; }
  void release() {
    --internal_;
    maybeFree();
  }
  // The object's path once it was handed to a client, else empty. A path
  // holds a random part drawn once per server process, so a path kept
  // across a restart never reaches another process's object.
  const QString& path() const { return path_; }
  // References handed to the named client connection.
  int clientRefs(const QString& client) const { return clients_.value(client); }

 private:
  friend class ObjectTable;
  friend class CallGuard;
  void maybeFree();

  int internal_ = 0;
  int guards_ = 0;
  QHash<QString, int> clients_;
  ObjectTable* table_ = nullptr;
  QString path_;
  bool countsForLife_ = false;
};

// An object out value of a member.
inline QVariant out(const Ptr<Object>& o) { return QVariant::fromValue(o); }

// The unique bus name of the client whose call is being served (the
// innermost one while calls nest); empty outside a call.
QString currentCaller();

// Watches the client of the call being served: left() turns true once it
// has gone from the bus, also when it left before its call was served. A
// member that waits long (a pick by the user) stops waiting for a client
// that can no longer read the answer.
class CallerWatch {
 public:
  CallerWatch();
  ~CallerWatch();
  CallerWatch(const CallerWatch&) = delete;
  CallerWatch& operator=(const CallerWatch&) = delete;
  bool left() const { return *left_; }

 private:
  std::shared_ptr<bool> left_ = std::make_shared<bool>(false);
  QDBusServiceWatcher* watcher_ = nullptr;
};

// Runs the event loop inside a running call until done() holds, serving the
// calls that arrive meanwhile. Unlike a bare processEvents(WaitForMoreEvents)
// loop it also delivers calls that were queued behind the running one
// before it started, which the event dispatcher would otherwise sleep over.
void waitInCall(const std::function<bool()>& done);

// Serves the objects of one server below its base path and the class factory
// at the base path itself. Lives on the main thread; calls arrive one at a
// time through the event loop, also inside nested loops.
class ObjectTable : public QDBusVirtualObject {
  Q_OBJECT
 public:
  using Creator = std::function<Ptr<Object>()>;

  // server: the short server name ("Orvando"); base path and names follow.
  ObjectTable(const QDBusConnection& connection, const QString& server, QObject* parent = nullptr);
  ~ObjectTable() override;

  // Registers the subtree on the connection and watches for bus loss.
  bool publish();
  // Owns the well-known name without queueing; false when another process
  // holds it (or the bus refused).
  bool acquireName();
  // Drops the well-known name so that a new client activates a fresh copy;
  // later CreateInstance calls answer ServerStopping.
  void stop();
  bool stopping() const { return stopping_; }

  // A class the factory creates, by CLSID (in braces) or ProgID, both
  // compared without regard to case.
  void registerClass(const QString& clsid, const QString& progId, Creator create);

  // Objects created through the factory and still alive.
  int lifeCount() const { return lifeCount_; }
  // All objects that were handed out and are still alive.
  int liveObjects() const { return int(objects_.size()); }

  // References of a client that left the bus are dropped after this delay
  // (0: at once). Command-line tools connect once per call, so a short delay
  // lets one call create an object and the next one use it.
  void setDisconnectGrace(int ms) { disconnectGraceMs_ = ms; }

  const QString& server() const { return server_; }
  QDBusConnection connection() const { return connection_; }

  QString introspect(const QString& path) const override;
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

 signals:
  // The last object created through the factory was freed.
  void lastReleased();
  // The connection to the bus was lost.
  void busLost();

 private slots:
  void clientGone(const QString& client);
  void disconnected();

 private:
  friend class Object;
  QString exportObject(Object* o);
  void forget(Object* o);
  void addClientRef(Object* o, const QString& client);
  void dropClient(const QString& client);
  void reply(const QDBusMessage& call, const QVariantList& outs);
  void replyError(const QDBusMessage& call, const QString& name, const QString& text);
  void createInstance(const QDBusMessage& message);
  void callMember(Object* o, const QDBusMessage& message);
  void answerProperties(const QDBusMessage& message);

  struct ClassEntry {
    QString clsid;
    QString progId;
    Creator create;
  };
  QDBusConnection connection_;
  QString server_;
  QString base_;
  QString instance_;  // random path part of this process
  QList<ClassEntry> classes_;
  QHash<QString, Object*> objects_;
  quint64 serial_ = 0;
  int lifeCount_ = 0;
  bool stopping_ = false;
  int disconnectGraceMs_ = 2000;
  QDBusServiceWatcher* watcher_ = nullptr;
};

}  // namespace com

Q_DECLARE_METATYPE(com::Ptr<com::Object>)

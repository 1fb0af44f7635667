#include "platform/com/ServerKit.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QRandomGenerator>
#include <QTimer>
#include <exception>

#include "platform/base/Error.h"
#include "platform/com/Names.h"

namespace com {
namespace {

const QString kAccessDenied = QStringLiteral("org.freedesktop.DBus.Error.AccessDenied");
const QString kUnknownObject = QStringLiteral("org.freedesktop.DBus.Error.UnknownObject");
const QString kUnknownMethod = QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod");
const QString kInvalidArgs = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
const QString kIntrospectable = QStringLiteral("org.freedesktop.DBus.Introspectable");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kUnknownProperty = QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty");

QString signatureOf(const QList<Arg>& args) {
  QString s;
  for (const Arg& a : args) s += a.signature;
  return s;
}

QString escaped(const QString& text) { return text.toHtmlEscaped(); }

QString cut(const QString& text, qsizetype max) {
  return text.size() <= max ? text : text.left(max) + QStringLiteral("…");
}

QString normalizedClass(const QString& id) { return id.trimmed().toUpper(); }

// The calls being served, innermost last: their sender and connection.
struct ServedCall {
  QString sender;
  QDBusConnection connection;
};
QList<ServedCall>& servedCalls() {
  static QList<ServedCall> calls;
  return calls;
}

class ServingCall {
 public:
  ServingCall(const QString& sender, const QDBusConnection& connection) {
    servedCalls().append({sender, connection});
  }
  ~ServingCall() { servedCalls().removeLast(); }
  ServingCall(const ServingCall&) = delete;
  ServingCall& operator=(const ServingCall&) = delete;
};

Interface factoryInterface() {
  Interface f;
  f.name = classFactoryInterface();
  f.members.append({"CreateInstance", {{"clsid", "s"}}, {{"Value", "o"}}, {}});
  return f;
}

}  // namespace

QString quotedInError(const QString& text) { return cut(text, 80); }
QString boundedErrorText(const QString& text) { return cut(text, 1000); }

const Member* Interface::find(const QString& member) const {
  for (const Member& m : members)
    if (m.name == member) return &m;
  return nullptr;
}

QString introspectionXml(const Interface& iface) {
  QString x = QString("  <interface name=\"%1\">\n").arg(escaped(iface.name));
  for (const auto& [name, value] : iface.annotations)
    x += QString("    <annotation name=\"%1\" value=\"%2\"/>\n").arg(escaped(name), escaped(value));
  auto method = [&x](const QString& name, const QList<Arg>& in, const QList<Arg>& out) {
    if (in.isEmpty() && out.isEmpty()) {
      x += QString("    <method name=\"%1\"/>\n").arg(escaped(name));
      return;
    }
    x += QString("    <method name=\"%1\">\n").arg(escaped(name));
    for (const Arg& a : in)
      x += QString("      <arg name=\"%1\" type=\"%2\" direction=\"in\"/>\n")
               .arg(escaped(a.name), a.signature);
    for (const Arg& a : out)
      x += QString("      <arg name=\"%1\" type=\"%2\" direction=\"out\"/>\n")
               .arg(escaped(a.name), a.signature);
    x += "    </method>\n";
  };
  for (const Member& m : iface.members) method(m.name, m.in, m.out);
  if (iface.name != classFactoryInterface()) method("Release", {}, {});
  x += "  </interface>\n";
  return x;
}

QString currentCaller() { return servedCalls().isEmpty() ? QString() : servedCalls().constLast().sender; }

CallerWatch::CallerWatch() {
  if (servedCalls().isEmpty() || servedCalls().constLast().sender.isEmpty()) return;
  const ServedCall call = servedCalls().constLast();
  watcher_ =
      new QDBusServiceWatcher(call.sender, call.connection, QDBusServiceWatcher::WatchForUnregistration);
  QObject::connect(watcher_, &QDBusServiceWatcher::serviceUnregistered, watcher_,
                   [left = left_] { *left = true; });
  // Watched from now on; a client gone already sends no more notice.
  if (QDBusConnectionInterface* bus = call.connection.interface())
    if (!bus->isServiceRegistered(call.sender).value()) *left_ = true;
}

CallerWatch::~CallerWatch() { delete watcher_; }

void waitInCall(const std::function<bool()>& done) {
  while (!done()) {
    QCoreApplication::sendPostedEvents();
    if (done()) break;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

Object::~Object() {
  if (table_) table_->forget(this);
}

void Object::maybeFree() {
  if (internal_ <= 0 && guards_ <= 0 && clients_.isEmpty()) delete this;
}

// Holds an object for the time of a call, so that a release that arrives in
// a nested loop frees it only after the outermost call returns.
class CallGuard {
 public:
  explicit CallGuard(Object* o) : o_(o) { ++o_->guards_; }
  ~CallGuard() {
    --o_->guards_;
    o_->maybeFree();
  }
  CallGuard(const CallGuard&) = delete;
  CallGuard& operator=(const CallGuard&) = delete;

 private:
  Object* o_;
};

ObjectTable::ObjectTable(const QDBusConnection& connection, const QString& server, QObject* parent)
    : QDBusVirtualObject(parent),
      connection_(connection),
      server_(server),
      base_(basePath(server)),
      instance_(QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, '0')) {
  watcher_ = new QDBusServiceWatcher(this);
  watcher_->setConnection(connection_);
  watcher_->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
  connect(watcher_, &QDBusServiceWatcher::serviceUnregistered, this, &ObjectTable::clientGone);
}

ObjectTable::~ObjectTable() {
  connection_.unregisterObject(base_, QDBusConnection::UnregisterTree);
  // Objects still alive outlive the table only as plain objects.
  for (Object* o : std::as_const(objects_)) o->table_ = nullptr;
}

bool ObjectTable::publish() {
  connection_.connect(QString(), "/org/freedesktop/DBus/Local", "org.freedesktop.DBus.Local", "Disconnected",
                      this, SLOT(disconnected()));
  return connection_.registerVirtualObject(base_, this, QDBusConnection::SubPath);
}

bool ObjectTable::acquireName() {
  QDBusConnectionInterface* bus = connection_.interface();
  if (!bus) return false;
  const auto r = bus->registerService(busName(server_), QDBusConnectionInterface::DontQueueService,
                                      QDBusConnectionInterface::DontAllowReplacement);
  return r.isValid() && r.value() == QDBusConnectionInterface::ServiceRegistered;
}

void ObjectTable::stop() {
  stopping_ = true;
  connection_.unregisterService(busName(server_));
}

void ObjectTable::registerClass(const QString& clsid, const QString& progId, Creator create) {
  classes_.append({normalizedClass(clsid), normalizedClass(progId), std::move(create)});
}

QString ObjectTable::exportObject(Object* o) {
  if (o->table_) return o->path_;
  o->table_ = this;
  o->path_ = QString("%1/%2/%3/%4").arg(base_, o->automationInterface().kind, instance_).arg(++serial_);
  objects_.insert(o->path_, o);
  return o->path_;
}

void ObjectTable::forget(Object* o) {
  objects_.remove(o->path_);
  if (o->countsForLife_ && --lifeCount_ == 0) emit lastReleased();
}

void ObjectTable::addClientRef(Object* o, const QString& client) {
  ++o->clients_[client];
  if (!client.isEmpty() && !watcher_->watchedServices().contains(client)) {
    watcher_->addWatchedService(client);
    // A client may be gone before its queued call was served; then no
    // unregistration will ever come, so drop its references now.
    if (!connection_.interface()->isServiceRegistered(client).value()) clientGone(client);
  }
}

void ObjectTable::clientGone(const QString& client) {
  watcher_->removeWatchedService(client);
  if (disconnectGraceMs_ > 0)
    QTimer::singleShot(disconnectGraceMs_, this, [this, client] { dropClient(client); });
  else
    dropClient(client);
}

void ObjectTable::dropClient(const QString& client) {
  // Hold every object while the client's references go, so that frees
  // cascading through collections never touch a freed entry.
  QList<Ptr<Object>> held;
  for (Object* o : std::as_const(objects_))
    if (o->clients_.contains(client)) held.append(Ptr<Object>(o));
  for (const Ptr<Object>& o : held) o->clients_.remove(client);
}

void ObjectTable::disconnected() { emit busLost(); }

QString ObjectTable::introspect(const QString& path) const {
  if (path == base_) return introspectionXml(factoryInterface());
  if (Object* o = objects_.value(path)) return introspectionXml(o->automationInterface());
  return {};
}

void ObjectTable::reply(const QDBusMessage& call, const QVariantList& outs) {
  if (call.isReplyRequired()) connection_.send(call.createReply(outs));
}

void ObjectTable::replyError(const QDBusMessage& call, const QString& name, const QString& text) {
  // An exception's message may quote what the caller sent too.
  if (call.isReplyRequired()) connection_.send(call.createErrorReply(name, boundedErrorText(text)));
}

bool ObjectTable::handleMessage(const QDBusMessage& message, const QDBusConnection&) {
  if (message.type() != QDBusMessage::MethodCallMessage) return false;
  if (message.interface() == kIntrospectable) return false;  // answered through introspect()
  if (message.interface() == kProperties && (message.path() == base_ || objects_.contains(message.path()))) {
    answerProperties(message);
    return true;
  }
  if (message.path() == base_) {
    if (message.member() == "CreateInstance" &&
        (message.interface().isEmpty() || message.interface() == classFactoryInterface())) {
      createInstance(message);
    } else {
      replyError(message, kUnknownMethod, QString("Нет метода %1").arg(quotedInError(message.member())));
    }
    return true;
  }
  Object* o = objects_.value(message.path());
  if (!o) {
    replyError(message, kUnknownObject, QString("Нет объекта %1").arg(quotedInError(message.path())));
    return true;
  }
  // Any connection of the session may call a live object (the session bus
  // admits only this user); references, and so Release, belong to the
  // connection that received them.
  if (!message.interface().isEmpty() && message.interface() != o->automationInterface().name) {
    replyError(message, kUnknownMethod, QString("Нет интерфейса %1").arg(quotedInError(message.interface())));
    return true;
  }
  if (message.member() == "Release") {
    if (!message.signature().isEmpty()) {
      replyError(message, kInvalidArgs, "Release не принимает аргументов");
      return true;
    }
    if (o->clients_.value(message.service()) <= 0) {
      replyError(message, kAccessDenied,
                 QString("Нет ссылки на объект %1").arg(quotedInError(message.path())));
      return true;
    }
    CallGuard guard(o);
    if (--o->clients_[message.service()] <= 0) o->clients_.remove(message.service());
    reply(message, {});
    return true;
  }
  callMember(o, message);
  return true;
}

// The bus advertises the properties interface on every object; members are
// methods here, so every object answers that it has no properties.
void ObjectTable::answerProperties(const QDBusMessage& message) {
  const QString member = message.member();
  const QString signature = member == "GetAll" ? "s" : member == "Get" ? "ss" : member == "Set" ? "ssv" : "";
  if (signature.isEmpty())
    replyError(message, kUnknownMethod, QString("Нет метода %1").arg(quotedInError(member)));
  else if (message.signature() != signature)
    replyError(message, kInvalidArgs, QString("Метод %1 ожидает аргументы \"%2\"").arg(member, signature));
  else if (member == "GetAll")
    reply(message, {QVariant::fromValue(QVariantMap())});
  else
    replyError(message, kUnknownProperty,
               QString("Нет свойства %1").arg(quotedInError(message.arguments().value(1).toString())));
}

void ObjectTable::callMember(Object* o, const QDBusMessage& message) {
  const Member* m = o->automationInterface().find(message.member());
  if (!m || !m->call) {
    replyError(message, kUnknownMethod, QString("Нет метода %1").arg(quotedInError(message.member())));
    return;
  }
  if (message.signature() != signatureOf(m->in)) {
    replyError(message, kInvalidArgs,
               QString("Метод %1 ожидает аргументы \"%2\"").arg(m->name, signatureOf(m->in)));
    return;
  }
  CallGuard guard(o);
  const ServingCall serving(message.service(), connection_);
  QVariantList outs;
  try {
    outs = m->call(*o, message.arguments());
  } catch (const CallError& e) {
    replyError(message, e.name(), e.message());
    return;
  } catch (const veltrano::Error& e) {
    replyError(message, errorFailed(), e.message());
    return;
  } catch (const std::exception& e) {
    replyError(message, errorFailed(), QString::fromUtf8(e.what()));
    return;
  }
  for (QVariant& v : outs) {
    if (v.metaType() != QMetaType::fromType<Ptr<Object>>()) continue;
    const Ptr<Object> obj = v.value<Ptr<Object>>();
    if (!obj) {
      v = QVariant::fromValue(QDBusObjectPath(nullPath()));
      continue;
    }
    exportObject(obj.get());
    addClientRef(obj.get(), message.service());
    v = QVariant::fromValue(QDBusObjectPath(obj->path()));
  }
  reply(message, outs);
}

void ObjectTable::createInstance(const QDBusMessage& message) {
  if (stopping_) {
    replyError(message, errorServerStopping(), "Сервер завершает работу");
    return;
  }
  const QVariantList args = message.arguments();
  if (message.signature() != "s") {
    replyError(message, kInvalidArgs, "CreateInstance ожидает аргумент \"s\"");
    return;
  }
  const QString id = normalizedClass(args.at(0).toString());
  for (const ClassEntry& c : std::as_const(classes_)) {
    if (id != c.clsid && id != c.progId) continue;
    Ptr<Object> obj;
    try {
      obj = c.create();
    } catch (const veltrano::Error& e) {
      replyError(message, errorFailed(), e.message());
      return;
    } catch (const std::exception& e) {
      replyError(message, errorFailed(), QString::fromUtf8(e.what()));
      return;
    }
    if (!obj) {
      replyError(message, errorFailed(),
                 QString("Не удалось создать объект %1").arg(quotedInError(args.at(0).toString())));
      return;
    }
    exportObject(obj.get());
    if (!obj->countsForLife_) {
      obj->countsForLife_ = true;
      ++lifeCount_;
    }
    addClientRef(obj.get(), message.service());
    reply(message, {QVariant::fromValue(QDBusObjectPath(obj->path()))});
    return;
  }
  replyError(message, errorClassNotRegistered(),
             QString("Класс %1 не зарегистрирован").arg(quotedInError(args.at(0).toString())));
}

}  // namespace com

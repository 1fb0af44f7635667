/*
 * Forwards provider calls over D-Bus through one remote reference and unpacks the replies. Create
 * makes the state that holds this reference with the local request and response, and copies of a
 * proxy share it. Execute, ObjectProperties and GetObjects send the request in wire form, and
 * readAnswer then writes the returned pair back into the same objects. A default-constructed proxy
 * has no state, so only isNull may be called on it before Create.
 */
#include "automation/client/PellundClient.h"

#include <QDBusMessage>

#include "platform/com/Names.h"
#include "platform/pellund/PellundWire.h"

namespace automation {
namespace {

const char kProgId[] = "Materials.PellundProvider";

QString interfaceName() { return com::interfaceName("Pellund.IPellundProvider"); }

// Also resets the error to 0 with no text: a failed call is reported by the exception, not through
// the response.
void emptyResponse(pellund::IBOResponse& r) {
  r.Clear();
  r.Attributes().Clear();
  r.SetError(0, QString());
}

}  // namespace

IPellundProvider IPellundProvider::Create(const QDBusConnection& connection) {
  // Has to precede the first call, since Qt D-Bus can marshal only custom types that are
  // registered.
  pellund::registerPellundTypes();
  IPellundProvider p;
  p.d_ = std::make_shared<State>();
  p.d_->ref = com::createInstance(connection, "Materials", kProgId, interfaceName());
  return p;
}

QVariantList IPellundProvider::call(const QString& member, const QVariantList& args) {
  return d_->ref->call(member, args);
}

// With first = 0 the request is reply value 0 and the response value 1. QVariantList::value gives
// an invalid variant past the end, so a short reply is not an out-of-range access.
void IPellundProvider::readAnswer(const QVariantList& reply, int first) {
  const auto r = qdbus_cast<pellund::WireRequest>(reply.value(first));
  pellund::fromWire(r, d_->request);
  pellund::readResponse(reply.value(first + 1), d_->response);
}

void IPellundProvider::CallDispatcher() { call("CallDispatcher", {}); }

QString IPellundProvider::ProviderName() { return call("ProviderName", {}).value(0).toString(); }

void IPellundProvider::Execute() {
  try {
    readAnswer(call("Execute", {QVariant::fromValue(pellund::toWire(d_->request))}), 0);
  } catch (...) {
    // The call may throw before readAnswer has replaced anything, so the old contents are dropped
    // here by hand.
    d_->request.Attributes().Clear();
    d_->request.Objects().Clear();
    emptyResponse(d_->response);
    throw;
  }
}

bool IPellundProvider::SendExecute() {
  const com::RemoteRef& r = *d_->ref;
  // Built by hand because call() would wait for the reply. True from send means only that the
  // message was queued, not that the provider has run it.
  QDBusMessage call = QDBusMessage::createMethodCall(r.service(), r.path(), r.interface(), "Execute");
  call << QVariant::fromValue(pellund::toWire(d_->request));
  return r.connection().send(call);
}

pellund::IBOObject* IPellundProvider::ObjectProperties(const QString& ClassID, const QString& ObjectID,
                                                       int Options) {
  // Emptied before the call, so that a call that throws leaves no results of an earlier one
  // behind. The request is not emptied then, unlike in Execute.
  d_->response.Clear();
  readAnswer(call("ObjectProperties",
                  {QVariant::fromValue(pellund::toWire(d_->request)), ClassID, ObjectID, Options}),
             0);
  return d_->response.Count() > 0 ? d_->response.Item(0) : nullptr;
}

pellund::IBOResponse* IPellundProvider::GetObjects(const QString& ClassID, int Options) {
  d_->response.Clear();
  readAnswer(call("GetObjects", {QVariant::fromValue(pellund::toWire(d_->request)), ClassID, Options}), 0);
  return &d_->response;
}

bool IPellundProvider::SelectObject(bool Select, QString& Reference, int ClientWindow) {
  const QVariantList r = call("SelectObject", {Select, Reference, ClientWindow});
  // Reference goes both ways: it is overwritten even when the result is false, and becomes empty
  // if the reply has no second value.
  Reference = r.value(1).toString();
  return r.value(0).toBool();
}

void IPellundProvider::ResolveReference(const QString& Reference, QString& ClassID, QString& ObjectID) {
  const QVariantList r = call("ResolveReference", {Reference});
  ClassID = r.value(0).toString();
  ObjectID = r.value(1).toString();
}

void IPellundProvider::SetClientName(const QString& Name) { call("SetClientName", {Name}); }
void IPellundProvider::ResetClientName() { call("ResetClientName", {}); }
int IPellundProvider::ClientNumber() { return call("ClientNumber", {}).value(0).toInt(); }
int IPellundProvider::Status() { return call("Status", {}).value(0).toInt(); }

}  // namespace automation

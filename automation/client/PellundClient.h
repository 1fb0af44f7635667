#pragma once
// Client proxy of the automation provider for the suite's own programs.
// The request and response stay in the client: Request() and Response()
// give the same objects on every call, and each call sends the request and
// updates both in place, one round trip per call. Calls wait without a
// time-out (an interactive request lasts as long as the user takes).
#include <QDBusConnection>
#include <QString>
#include <memory>

#include "platform/com/ClientKit.h"
#include "platform/pellund/Pellund.h"

namespace automation {

class IPellundProvider {
 public:
  IPellundProvider() = default;
  // Creates a PellundProvider; the bus starts the catalogue program when it
  // does not run. Throws com::RemoteError.
  static IPellundProvider Create(const QDBusConnection& connection = QDBusConnection::sessionBus());

  bool isNull() const { return !d_; }
  pellund::IBORequest& Request() { return d_->request; }
  pellund::IBOResponse& Response() { return d_->response; }
  void CallDispatcher();
  QString ProviderName();
  // Sends the request and reads the answer into Response(). The request is
  // empty afterwards, also when the call failed (then the response is empty
  // too and the failure is thrown).
  void Execute();
  // Sends the request without waiting for its answer, which this proxy
  // never reads; the request stays as it is. False when it was not sent.
  bool SendExecute();
  // The first result object of a "properties" get, or null; the request is
  // left filled.
  pellund::IBOObject* ObjectProperties(const QString& ClassID, const QString& ObjectID, int Options);
  pellund::IBOResponse* GetObjects(const QString& ClassID, int Options);
  bool SelectObject(bool Select, QString& Reference, int ClientWindow);
  void ResolveReference(const QString& Reference, QString& ClassID, QString& ObjectID);
  void SetClientName(const QString& Name);
  void ResetClientName();
  int ClientNumber();
  int Status();

  const com::RemoteRefPtr& ref() const { return d_->ref; }

 private:
  struct State {
    com::RemoteRefPtr ref;
    pellund::IBORequest request;
    pellund::IBOResponse response;
  };
  QVariantList call(const QString& member, const QVariantList& args);
  // Reads (R, S) from the reply at `first` into the local objects.
  void readAnswer(const QVariantList& reply, int first);
  std::shared_ptr<State> d_;
};

}  // namespace automation

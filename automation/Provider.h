#pragma once
// The automation provider PellundProvider: one object per client, created
// through the server's class factory, answering requests against the
// catalogue. TPellundProvider holds what every provider does; the catalogue's
// TBOMaterialsProvider dispatches through the action table.
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/com/ServerKit.h"
#include "platform/pellund/Pellund.h"

namespace bo {
class ObjectSystem;
}

namespace automation {

class ProviderHost;

// Identifiers clients bind to.
inline constexpr char MaterialsLibId[] = "{F8E32242-A004-4DBD-9E83-6960E78FE0F2}";
inline constexpr char PellundProviderClsid[] = "{418F55FF-BD08-42FC-9ECB-D288B3FDF148}";
inline constexpr char PellundProviderProgId[] = "Materials.PellundProvider";
inline constexpr char IPellundProviderIid[] = "{B57C3F55-8C78-437F-AEFD-911FC1A3617A}";
inline constexpr char PellundLibId[] = "{45276A6A-6A03-4BC0-B984-FB84C70BBCCF}";
// The server's short name on the bus and the provider's interface.
inline constexpr char MaterialsServer[] = "Materials";
QString ProviderInterfaceName();

class TPellundProvider : public com::Object {
 public:
  TPellundProvider();
  ~TPellundProvider() override;
  const com::Interface& automationInterface() const override;

  pellund::IBORequest& Request() { return request_; }
  pellund::IBOResponse& Response() { return response_; }
  void CallDispatcher();
  QString ProviderName() { return DoGetProviderName(); }
  // Runs the request and empties it, also when the run fails.
  void Execute() { Execute(request_, response_); }
  // The first result object of a "properties" get, or null.
  pellund::IBOObject* ObjectProperties(const QString& classId, const QString& objectId, int options) {
    return ObjectProperties(request_, response_, classId, objectId, options);
  }
  pellund::IBOResponse* GetObjects(const QString& classId, int options) {
    return GetObjects(request_, response_, classId, options);
  }
  // The same on a request and response of the caller's: a call from the bus
  // brings its own, so calls nested in a waiting one never touch its objects.
  void Execute(pellund::IBORequest& request, pellund::IBOResponse& response);
  pellund::IBOObject* ObjectProperties(pellund::IBORequest& request, pellund::IBOResponse& response,
                                       const QString& classId, const QString& objectId, int options);
  pellund::IBOResponse* GetObjects(pellund::IBORequest& request, pellund::IBOResponse& response,
                                   const QString& classId, int options);
  // Never throws: any failure gives false and an empty reference.
  bool SelectObject(bool select, QString& reference, int clientWindow);
  void ResolveReference(const QString& reference, QString& classId, QString& objectId);
  void SetClientName(const QString& name);
  void ResetClientName();
  int ClientNumber() const { return clientNumber_; }
  const QString& ClientName() const { return clientName_; }
  int Status() { return DoGetStatus(); }

  // Empties the list and adds the client name of every live provider.
  static void GetClientNames(QStringList& names);

 protected:
  virtual void DoExecute(pellund::IBORequest& request, pellund::IBOResponse& response) = 0;
  virtual QString DoGetProviderName() = 0;
  virtual void DoObjectProperties(const QString& classId, const QString& objectId,
                                  pellund::IBOResponse& response, pellund::IBORequest& request,
                                  int options) = 0;
  virtual void DoGetObjects(const QString& classId, int options, pellund::IBOResponse& response,
                            pellund::IBORequest& request) = 0;
  virtual bool DoSelectObject(bool select, QString& reference, int clientWindow) = 0;
  virtual void DoResolveReference(const QString& reference, QString& classId, QString& objectId) = 0;
  virtual void ClientNameChanged(int, const QString&) {}
  virtual void ClientNameReset(int) {}
  virtual int DoGetStatus() { return 0; }

  void SetResponseError(pellund::IBOResponse& response, int code, const QString& text) {
    response.SetError(code, text);
  }
  // Hands the request to the shared dispatcher; its handled flag.
  bool DispatchToShared(pellund::IBORequest& request, pellund::IBOResponse& response,
                        bo::ObjectSystem* system);
  // Leaves the live list, resets the name, leaves the dispatcher. The most
  // derived destructor calls it, so that its overrides still run.
  void Finalize();

 private:
  pellund::IBORequest request_;
  pellund::IBOResponse response_;
  int clientNumber_ = 0;
  QString clientName_;
  bool finalized_ = false;
};

class TBOMaterialsProvider : public TPellundProvider {
 public:
  TBOMaterialsProvider();
  ~TBOMaterialsProvider() override;

 protected:
  void DoExecute(pellund::IBORequest& request, pellund::IBOResponse& response) override;
  QString DoGetProviderName() override;
  void DoObjectProperties(const QString& classId, const QString& objectId, pellund::IBOResponse& response,
                          pellund::IBORequest& request, int options) override;
  void DoGetObjects(const QString& classId, int options, pellund::IBOResponse& response,
                    pellund::IBORequest& request) override;
  bool DoSelectObject(bool select, QString& reference, int clientWindow) override;
  void DoResolveReference(const QString& reference, QString& classId, QString& objectId) override;
  void ClientNameChanged(int, const QString&) override;
  void ClientNameReset(int) override;
  int DoGetStatus() override;

 private:
  // Runs the handler of the request's action, else hands it over.
  void Answer(pellund::IBORequest& request, pellund::IBOResponse& response);
};

// Process-wide state of the providers.
const QList<TPellundProvider*>& LiveProviders();
const QStringList& ClientNames();
int ProviderCounter();
// Whether a shared dispatcher exists now (for tests and diagnostics).
bool SharedDispatcherExists();

}  // namespace automation

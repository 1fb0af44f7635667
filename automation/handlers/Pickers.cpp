// Requests that let the user pick for a client: a favourite ("selected"), a
// group ("selectgroup"), a property definition ("selectproperty") and a
// context ("selectcontext"). The pickers are windows reached through the
// window opener; the catalogue they show is the request's. A picker whose
// client leaves the bus ends as cancelled.
#include "automation/Actions.h"
#include "automation/BOMatConst.h"
#include "automation/ProviderHost.h"
#include "automation/RequestCommon.h"
#include "automation/handlers/Handlers.h"
#include "catalogue/Session.h"
#include "model/MaterialClasses_classes.h"
#include "platform/pellund/Pellund.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/MainWindowEntries.h"
#include "window_entries/PropertiesEntries.h"

namespace automation::handlers {
namespace {

using pellund::IBORequest;
using pellund::IBOResponse;

quintptr directClient(IBORequest& request) {
  return quintptr(quint32(request.Attribute(QStringLiteral("Client"))->AsInteger()));
}

void answerSelected(IBORequest& request, IBOResponse& response) {
  const catalogue::Session session = RequestSession();
  const quintptr client = directClient(request);
  const EndWithClient whileTheClientStays;
  const QString location = uikit::windowOpener().call(mainwindow::kSelectFromFavourites, session, client);
  response.Attributes().ItemByName("Location")->SetAsString(location);
}

void answerSelectGroup(IBORequest& request, IBOResponse& response) {
  const catalogue::Session session = RequestSession();
  const QString className = request.Attribute(QStringLiteral("ClassID"))->Value();
  const quintptr client = directClient(request);
  const EndWithClient whileTheClientStays;
  bo::BusinessObject* group =
      uikit::windowOpener().call(mainwindow::kSelectGroup, session, className, false, client);
  response.Attributes().Clear();
  if (!group) return;
  response.Attributes().Add("ObjectID", MemberText(group, "ObjectID"));
  response.Attributes().Add("Name", MemberText(group, "Name"));
}

// "selectproperty" and "selectcontext": the start object (error 2 when it
// names none, the picker opens anyway), the client window, the pick.
template <class T>
void answerPick(IBORequest& request, IBOResponse& response, const char* className,
                uikit::WindowEntry<T*(const catalogue::Session&, T*, quintptr)> picker) {
  const catalogue::Session session = RequestSession();
  response.Attributes().Add("ObjectID", QString());
  response.Attributes().Add("Name", QString());
  T* start = nullptr;
  const QString startId = ReadRequestAttribute(request, response, "ObjectID", false);
  if (!startId.isEmpty())
    start = dynamic_cast<T*>(FindRequestObject(request, response, "ObjectID", className, startId));
  int client = 0;
  if (!ReadIntegerAttribute(request, response, "Client", client)) return;
  const EndWithClient whileTheClientStays;
  T* chosen = uikit::windowOpener().call(picker, session, start, quintptr(quint32(client)));
  if (!chosen) return;
  response.Attributes().Find("ObjectID")->SetAsString(chosen->Get_ObjectID());
  response.Attributes().Find("Name")->SetAsString(chosen->Get_Name());
  if constexpr (std::is_same_v<T, TPropDef>)
    response.Attributes().Add("PropType", QString::number(chosen->Get_PropType()));
}

}  // namespace

void RegisterPickerHandlers() {
  RegisterAction({"selected"}, answerSelected);
  RegisterAction({"selectgroup"}, answerSelectGroup);
  RegisterAction({"selectproperty"}, [](IBORequest& request, IBOResponse& response) {
    answerPick(request, response, "PropDef", properties::kSelectPropDef);
  });
  RegisterAction({"selectcontext"}, [](IBORequest& request, IBOResponse& response) {
    answerPick(request, response, "Context", properties::kSelectContext);
  });
}

}  // namespace automation::handlers

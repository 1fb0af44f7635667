/*
 * Puts the provider on the bus: an interface table turns wire arguments into calls on
 * TPellundProvider, whose public methods prepare the response and pass the work to the Do methods
 * of TBOMaterialsProvider. Execute and ObjectProperties both end in Answer, which looks in the
 * action table first and turns to the shared dispatcher when no handler is found; GetObjects goes
 * straight to its handler. The live providers, their numbering, the client names and one
 * dispatcher are shared by the process. The dispatcher comes with the first provider and goes with
 * the last.
 */
#include "automation/Provider.h"

#include <QDBusArgument>
#include <memory>

#include "automation/Actions.h"
#include "automation/BOException.h"
#include "automation/BOMatConst.h"
#include "automation/Dunmarrow.h"
#include "automation/ProviderHost.h"
#include "automation/RequestCommon.h"
#include "automation/handlers/Handlers.h"
#include "catalogue/SavedObject.h"
#include "catalogue/UndoManager.h"
#include "core/Messages.h"
#include "core/Trace.h"
#include "model/MaterialClasses_classes.h"
#include "platform/com/ClientKit.h"
#include "platform/com/Names.h"
#include "platform/com/ServerKit.h"
#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/Meta.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/pellund/PellundWire.h"

namespace automation {
namespace {

using pellund::IBOObject;
using pellund::IBORequest;
using pellund::IBOResponse;

// The provider pointers are not owned; Finalize takes them out. The counter only grows, so a
// number is not given twice: after providers 1 and 2 have gone the next one is 3.
struct ProcessState {
  QList<TPellundProvider*> liveProviders;
  int providerCounter = 0;
  std::unique_ptr<IDunmarrow> sharedDispatcher;
  QStringList clientNames;
};

ProcessState& state() {
  static ProcessState s;
  return s;
}

// Rewrites the stored list in place, so a reference obtained from ClientNames() shows the new
// names.
void refillClientNames() { TPellundProvider::GetClientNames(state().clientNames); }

// ---- bus form of the members

TPellundProvider& self(com::Object& o) { return static_cast<TPellundProvider&>(o); }

const QString kInvalidArgs = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");

// The request as the client sent it; a malformed one is the caller's fault.
void loadRequest(const QVariant& value, IBORequest& request) {
  const auto wire = qdbus_cast<pellund::WireRequest>(value);
  // A malformed request ends as a failed call with InvalidArgs, not as a response carrying an
  // error code.
  try {
    pellund::fromWire(wire, request);
  } catch (const pellund::WireError& e) {
    throw com::CallError(kInvalidArgs, e.message());
  }
}

// The response goes on the bus straight from its tree, which the reply
// keeps alive until it is sent.
QVariantList requestAndResponse(const IBORequest& request, std::shared_ptr<const IBOResponse> response) {
  return {QVariant::fromValue(pellund::toWire(request)), pellund::responseOnWire(std::move(response))};
}

const QString R = QString::fromLatin1(pellund::RequestSignature);
const QString S = QString::fromLatin1(pellund::ResponseSignature);

// Each member gives its name, its inputs, its outputs and the function that serves it. The
// functions read inputs by position, so the indices must follow the declared order: in
// ObjectProperties the request is 0 and ClassID is 1. The returned list must match the declared
// outputs in the same way.
com::Interface makeInterface() {
  com::Interface i;
  i.name = ProviderInterfaceName();
  i.kind = QStringLiteral("PellundProvider");
  i.annotations = {{com::interfaceName("Automation.IID"), QString::fromLatin1(IPellundProviderIid)},
                   {com::interfaceName("Automation.CLSID"), QString::fromLatin1(PellundProviderClsid)},
                   {com::interfaceName("Automation.ProgID"), QString::fromLatin1(PellundProviderProgId)}};
  i.members = {
      {"CallDispatcher",
       {},
       {},
       [](com::Object& o, const QVariantList&) -> QVariantList {
         self(o).CallDispatcher();
         return {};
       }},
      {"ProviderName",
       {},
       {{"Value", "s"}},
       [](com::Object& o, const QVariantList&) -> QVariantList { return {self(o).ProviderName()}; }},
      {"Execute",
       {{"Request", R}},
       {{"Request", R}, {"Response", S}},
       [](com::Object& o, const QVariantList& a) -> QVariantList {
         IBORequest request;
         auto response = std::make_shared<IBOResponse>();
         loadRequest(a.at(0), request);
         self(o).Execute(request, *response);
         // Execute has emptied the request by now, so it goes back without the attributes and
         // objects the client sent.
         return requestAndResponse(request, std::move(response));
       }},
      {"ObjectProperties",
       {{"Request", R}, {"ClassID", "s"}, {"ObjectID", "s"}, {"Options", "i"}},
       {{"Request", R}, {"Response", S}},
       [](com::Object& o, const QVariantList& a) -> QVariantList {
         IBORequest request;
         auto response = std::make_shared<IBOResponse>();
         loadRequest(a.at(0), request);
         self(o).ObjectProperties(request, *response, a.at(1).toString(), a.at(2).toString(),
                                  a.at(3).toInt());
         // The request goes back as DoObjectProperties rewrote it, under the name "properties",
         // not as the client sent it.
         return requestAndResponse(request, std::move(response));
       }},
      {"GetObjects",
       {{"Request", R}, {"ClassID", "s"}, {"Options", "i"}},
       {{"Request", R}, {"Response", S}},
       [](com::Object& o, const QVariantList& a) -> QVariantList {
         IBORequest request;
         auto response = std::make_shared<IBOResponse>();
         loadRequest(a.at(0), request);
         self(o).GetObjects(request, *response, a.at(1).toString(), a.at(2).toInt());
         return requestAndResponse(request, std::move(response));
       }},
      {"SelectObject",
       {{"Select", "b"}, {"Reference", "s"}, {"ClientWindow", "i"}},
       {{"Result", "b"}, {"Reference", "s"}},
       [](com::Object& o, const QVariantList& a) -> QVariantList {
         // A copy that SelectObject may rewrite in place; the reply carries whatever it holds
         // afterwards. With Select false it goes back as it came.
         QString reference = a.at(1).toString();
         const bool result = self(o).SelectObject(a.at(0).toBool(), reference, a.at(2).toInt());
         return {result, reference};
       }},
      {"ResolveReference",
       {{"Reference", "s"}},
       {{"ClassID", "s"}, {"ObjectID", "s"}},
       [](com::Object& o, const QVariantList& a) -> QVariantList {
         // Both stay empty when the reference leads to no object; the client gets no error for
         // that.
         QString classId, objectId;
         self(o).ResolveReference(a.at(0).toString(), classId, objectId);
         return {classId, objectId};
       }},
      {"SetClientName",
       {{"Name", "s"}},
       {},
       [](com::Object& o, const QVariantList& a) -> QVariantList {
         self(o).SetClientName(a.at(0).toString());
         return {};
       }},
      {"ResetClientName",
       {},
       {},
       [](com::Object& o, const QVariantList&) -> QVariantList {
         self(o).ResetClientName();
         return {};
       }},
      {"ClientNumber",
       {},
       {{"Value", "i"}},
       [](com::Object& o, const QVariantList&) -> QVariantList { return {self(o).ClientNumber()}; }},
      {"Status",
       {},
       {{"Value", "i"}},
       [](com::Object& o, const QVariantList&) -> QVariantList { return {self(o).Status()}; }},
  };
  return i;
}

}  // namespace

QString ProviderInterfaceName() { return com::interfaceName("Pellund.IPellundProvider"); }

// The live list itself, not a copy: it changes whenever a provider is made or finalized.
const QList<TPellundProvider*>& LiveProviders() { return state().liveProviders; }
const QStringList& ClientNames() { return state().clientNames; }
int ProviderCounter() { return state().providerCounter; }
bool SharedDispatcherExists() { return state().sharedDispatcher != nullptr; }

// ---- TPellundProvider

TPellundProvider::TPellundProvider() {
  ProcessState& s = state();
  // The dispatcher's client count serves as its reference count: the first provider creates it
  // with 1, a second raises it to 2, and Finalize takes one off again.
  if (s.sharedDispatcher) {
    s.sharedDispatcher->SetClientCount(s.sharedDispatcher->ClientCount() + 1);
  } else {
    s.sharedDispatcher = CreateDunmarrowDispatcher();
    s.sharedDispatcher->SetClientCount(1);
  }
  clientNumber_ = ++s.providerCounter;
  clientName_ = core::Msg(rs::DefaultClientName);
  s.liveProviders.append(this);
}

TPellundProvider::~TPellundProvider() { Finalize(); }

// Runs its body once, however often it is called: a derived destructor calls it first and the base
// destructor calls it again.
void TPellundProvider::Finalize() {
  if (finalized_) return;
  finalized_ = true;
  ProcessState& s = state();
  // Out of the list before ResetClientName, because the names are refilled from this list on the
  // way and must no longer include this provider.
  s.liveProviders.removeOne(this);
  ResetClientName();
  if (s.sharedDispatcher) {
    s.sharedDispatcher->SetClientCount(s.sharedDispatcher->ClientCount() - 1);
    // The last provider to go takes the dispatcher with it; the next one made creates a new
    // dispatcher.
    if (s.sharedDispatcher->ClientCount() <= 0) s.sharedDispatcher.reset();
  }
}

const com::Interface& TPellundProvider::automationInterface() const {
  // Built once and shared by the providers, which works because the member functions receive their
  // object as an argument and capture nothing.
  static const com::Interface iface = makeInterface();
  return iface;
}

void TPellundProvider::CallDispatcher() {
  if (state().sharedDispatcher) state().sharedDispatcher->Signal();
}

void TPellundProvider::Execute(IBORequest& request, IBOResponse& response) {
  response.Clear();
  try {
    DoExecute(request, response);
  } catch (...) {
    // A failed run empties the request too: the next call starts clean.
    request.Attributes().Clear();
    request.Objects().Clear();
    throw;
  }
  // Emptied only after the run, since the handler reads them. The request's name stays.
  request.Attributes().Clear();
  request.Objects().Clear();
}

IBOObject* TPellundProvider::ObjectProperties(IBORequest& request, IBOResponse& response,
                                              const QString& classId, const QString& objectId, int options) {
  response.Clear();
  DoObjectProperties(classId, objectId, response, request, options);
  // The first object is a convenience for callers in the process; the bus form ignores it and
  // sends the whole response.
  return response.Count() > 0 ? response.Item(0) : nullptr;
}

IBOResponse* TPellundProvider::GetObjects(IBORequest& request, IBOResponse& response, const QString& classId,
                                          int options) {
  response.Clear();
  DoGetObjects(classId, options, response, request);
  return &response;
}

// An exception during the pick counts as nothing chosen: the caller gets false and an empty
// reference, and no error.
bool TPellundProvider::SelectObject(bool select, QString& reference, int clientWindow) {
  try {
    return DoSelectObject(select, reference, clientWindow);
  } catch (...) {
    reference.clear();
    return false;
  }
}

void TPellundProvider::ResolveReference(const QString& reference, QString& classId, QString& objectId) {
  DoResolveReference(reference, classId, objectId);
}

void TPellundProvider::SetClientName(const QString& name) {
  // Stored before the notification, because the refill that follows reads the name back from this
  // object.
  clientName_ = name;
  ClientNameChanged(clientNumber_, name);
}

void TPellundProvider::ResetClientName() {
  clientName_ = core::Msg(rs::DefaultClientName);
  ClientNameReset(clientNumber_);
}

// Names come in the order the providers were made, and equal ones are kept: two clients that gave
// no name appear as the default name twice.
void TPellundProvider::GetClientNames(QStringList& names) {
  names.clear();
  for (const TPellundProvider* p : std::as_const(state().liveProviders)) names << p->ClientName();
}

bool TPellundProvider::DispatchToShared(IBORequest& request, IBOResponse& response,
                                        bo::ObjectSystem* system) {
  const QString name = DoGetProviderName();
  response.Clear();
  // Starts as false so that a dispatcher that leaves it alone, or the lack of one, counts as not
  // handled.
  bool handled = false;
  if (state().sharedDispatcher) state().sharedDispatcher->Dispatch(name, system, request, response, handled);
  return handled;
}

// ---- TBOMaterialsProvider

namespace {

// A call to the units server failed while answering: error 11, as for a
// server not there.
void unitsServerFailed(IBOResponse& response, const com::RemoteError& e) {
  UnitsServerFailed(e);
  // What was answered before the failed call is dropped, so the client does not take a part for
  // the whole.
  response.Clear();
  response.Attributes().Clear();
  response.SetError(ErrUnitsServer, QString::fromUtf8(rs::NoUnitsServer));
}

}  // namespace

TBOMaterialsProvider::TBOMaterialsProvider() {
  // In automation mode the catalogue is opened here, before the client's first request can arrive.
  // Without a host nothing is opened.
  if (ProviderHost* host = Host(); host && host->AutomationMode()) host->OpenForAutomation();
  // The base constructor has already listed this provider, so its default name is included.
  refillClientNames();
}

TBOMaterialsProvider::~TBOMaterialsProvider() {
  refillClientNames();
  // Called here and not left to the base destructor: ClientNameReset still reaches this class's
  // override, which refills the names without this provider. The refill above still counted it.
  Finalize();
}

QString TBOMaterialsProvider::DoGetProviderName() { return QString::fromLatin1(MaterialsServer); }

void TBOMaterialsProvider::DoExecute(IBORequest& request, IBOResponse& response) {
  response.Clear();
  response.Attributes().Clear();
  // Answer need not touch the error when a request succeeds, so a response used again would
  // otherwise keep its previous code.
  response.SetError(0, QString());
  Answer(request, response);
}

// Failures of the kinds caught below become error codes in the response. Any other exception
// leaves this method; on the way through Execute the request is emptied and the exception thrown
// on.
void TBOMaterialsProvider::Answer(IBORequest& request, IBOResponse& response) {
  // The table's keys are lower case, so "Properties" and "properties" find the same handler. Error
  // texts use the name as the client wrote it.
  const QString action = request.Name().toLower();
  // Nobody may be there to answer a question: a save the request runs
  // takes back what other users' saved changes refuse, and says so.
  const catalogue::SavesWithoutUser unattended;
  // Shared by the two kinds of save conflict below. The text starts with the request's name, a
  // full stop and a space, followed by the reason.
  const auto refused = [&](const QString& text) {
    // The request stopped half way: nothing else it answered holds.
    response.Clear();
    response.Attributes().Clear();
    response.SetError(ErrSaveConflict, com::quotedInError(request.Name()) + QStringLiteral(". ") + text);
  };
  try {
    if (const ActionHandler* handler = FindAction(action)) {
      // Catches only the handler's own request errors; save conflicts, database failures and units
      // server failures pass on to the outer handlers.
      try {
        (*handler)(request, response);
      } catch (const EBOException& e) {
        // Half an answer would read as a whole one.
        response.Clear();
        response.SetError(e.Code, com::boundedErrorText(e.message()));
      }
      // A handler that was found settles the request, even when it answered with an error; the
      // dispatcher is not asked as well.
      return;
    }
    if (!DispatchToShared(request, response, Host() ? Host()->ObjectSystem() : nullptr))
      automation::SetResponseError(response, ErrUnknownAction, rs::UnknownAction, {request.Name()});
  } catch (const EBOException& e) {
    response.SetError(e.Code, e.message());
  } catch (const catalogue::ChangesTakenBack& e) {
    refused(e.message());
  } catch (const bo::SaveConflict& e) {
    refused(e.message());
  } catch (const bo::PersistError& e) {
    SetDatabaseError(response, e);
  } catch (const com::RemoteError& e) {
    // Only the units server is called while answering.
    unitsServerFailed(response, e);
  }
  // A dispatcher's or an exception's text is bounded as the handlers' are.
  response.SetError(response.ErrorCode(), com::boundedErrorText(response.ErrorText()));
}

void TBOMaterialsProvider::DoObjectProperties(const QString& classId, const QString& objectId,
                                              IBOResponse& response, IBORequest& request, int options) {
  // Recast as a "properties" request with Action "get", so that it is answered the same way as one
  // sent through Execute. Attributes the client had set are dropped first; an options value of 3
  // travels as the text "3".
  request.SetName(QStringLiteral("properties"));
  request.Attributes().Clear();
  request.Attributes().Add("Action", "get");
  request.Attributes().Add("ClassID", classId);
  request.Attributes().Add("ObjectID", objectId);
  request.Attributes().Add("Options", QString::number(options));
  Answer(request, response);
}

void TBOMaterialsProvider::DoGetObjects(const QString& classId, int options, IBOResponse& response,
                                        IBORequest&) {
  // The check ignores case, but classId is handed on as the client wrote it.
  if (!IsKnownClassID(classId)) {
    automation::SetResponseError(response, ErrUnknownClass, rs::UnknownClass, {"GetObjects", classId});
    return;
  }
  // This path does not go through Answer, so the errors of the handler have to be turned into
  // response codes here.
  try {
    handlers::AnswerGetObjects(classId, options, response);
  } catch (const EBOException& e) {
    response.Clear();
    response.SetError(e.Code, com::boundedErrorText(e.message()));
  } catch (const bo::PersistError& e) {
    SetDatabaseError(response, e);
  } catch (const com::RemoteError& e) {
    unitsServerFailed(response, e);
  }
}

bool TBOMaterialsProvider::DoSelectObject(bool select, QString& reference, int clientWindow) {
  ProviderHost* host = Host();
  // The reference is left as it came, unlike after a pick that chose nothing.
  if (!host) return false;
  // A client that dies or gives up waiting leaves the bus: its pick ends.
  const com::CallerWatch caller;
  const QString client = com::currentCaller();
  if (select) core::Trace(QStringLiteral("SelectObject: pick for ") + client);
  // The call receives a way to ask whether the client has left; it refers to the local watch, so
  // it must not be kept beyond this method.
  const QString chosen =
      host->SelectExternal(select, clientWindow, reference, [&caller] { return caller.left(); });
  if (select && caller.left())
    core::Trace(QStringLiteral("SelectObject: ") + client + QStringLiteral(" left the bus, its pick ends"));
  refillClientNames();
  // Without select the entry has still been called, but its result is not used: the answer is
  // false and the reference stays unchanged.
  if (!select) return false;
  bo::ObjectSystem* system = host->ObjectSystem();
  const catalogue::TSavedObject saved =
      system ? catalogue::TSavedObject::CreateFromText(*system, chosen) : catalogue::TSavedObject(nullptr);
  // A negative kind means that no usable choice came back, as does a missing object system. The
  // reference is emptied so that the client cannot take its old one for a new choice.
  if (saved.Kind < 0) {
    reference.clear();
    return false;
  }
  // A classification leaf stands for the catalogue object bound to it.
  auto* leaf = dynamic_cast<TClassificationLeaf*>(saved.GetObject());
  // Null both for an object that is no leaf and for a leaf with nothing bound to it; in either
  // case the chosen text itself is the answer.
  bo::BusinessObject* bound = leaf ? leaf->Get_protoType() : nullptr;
  reference = bound ? catalogue::GetObjectReference(bound) : chosen;
  return true;
}

void TBOMaterialsProvider::DoResolveReference(const QString& reference, QString& classId, QString& objectId) {
  // Cleared first, so that each early return below leaves both empty.
  classId.clear();
  objectId.clear();
  bo::ObjectSystem* system = Host() ? Host()->ObjectSystem() : nullptr;
  if (reference.isEmpty() || !system) return;
  try {
    bo::BusinessObject* object = catalogue::TSavedObject::CreateFromText(*system, reference).GetObject();
    if (!object) return;
    classId = MemberText(object, "ClassID");
    objectId = catalogue::ReferenceID(object);
  } catch (const std::exception&) {
    // ReferenceID may throw after the class has been filled in; clearing both keeps the client
    // from getting half a pair.
    classId.clear();
    objectId.clear();
  }
}

// The arguments are not needed, as the list is rebuilt whole from the live providers.
void TBOMaterialsProvider::ClientNameChanged(int, const QString&) { refillClientNames(); }
void TBOMaterialsProvider::ClientNameReset(int) { refillClientNames(); }

// A sum of flags, 0 when all is ready: 1 for a closed database, 2 for a units server that is not
// ready, 8 for a missing object system. With the database open but the other two absent it is 2 +
// 8 = 10.
int TBOMaterialsProvider::DoGetStatus() {
  ProviderHost* host = Host();
  // Without a host all three count as missing, which gives 11.
  if (!host) return 1 + 2 + 8;
  int status = 0;
  if (!host->DatabaseOpen()) status += 1;
  if (!host->UnitsServerReady()) status += 2;
  if (!host->ObjectSystem()) status += 8;
  return status;
}

}  // namespace automation

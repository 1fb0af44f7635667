// Requests that open an editor or change the catalogue: "objectdialog" and
// "objectupdate", "objectdelete". Each answers error 13 and changes nothing
// while a dialog or a transaction level is open, so no client deletes what a
// dialog shows or re-enters an editor in use.
#include <algorithm>
#include <vector>

#include "automation/Actions.h"
#include "automation/BOMatConst.h"
#include "automation/RequestCommon.h"
#include "automation/handlers/Handlers.h"
#include "catalogue/UndoManager.h"
#include "core/Messages.h"
#include "core/Trace.h"
#include "model/MaterialClasses_classes.h"
#include "platform/pellund/Pellund.h"
#include "platform/ui/Commands.h"
#include "platform/ui/UiService.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/EditorsEntries.h"

namespace automation::handlers {

namespace {

// Boxes of windows closed for a client that left: nobody reads them; each
// gets its answer that writes nothing and goes to the trace.
class NobodyToAsk : public uikit::UiService {
 public:
  int messageBox(const QString&, const QString& text, int flags) override {
    core::Trace(QStringLiteral("unanswered: ") + text);
    return uikit::safeAnswer(flags);
  }
  bool openUrl(const QUrl&) override { return false; }
};

// The boxes of requests whose client left go to NobodyToAsk, from the
// first such client's leaving until the last such request has ended.
int& unattended() {
  static int count = 0;
  return count;
}
uikit::UiService*& serviceBefore() {
  static uikit::UiService* was = nullptr;
  return was;
}
void beginUnattended() {
  static NobodyToAsk quiet;
  if (unattended()++ == 0) {
    serviceBefore() = &uikit::uiService();
    uikit::setUiService(&quiet);
  }
}
void endUnattended() {
  if (--unattended() == 0) uikit::setUiService(serviceBefore());
}

}  // namespace

// The guards of the requests being served, oldest first: a later one
// belongs to a request served inside an earlier one's window.
static std::vector<const EndWithClient*>& liveGuards() {
  static std::vector<const EndWithClient*> guards;
  return guards;
}

EndWithClient::EndWithClient() {
  for (QObject* d : uikit::OpenDialogList()) before_.append(d);
  liveGuards().push_back(this);
  // The bus's notice comes through the event loop of the open window.
  timer_.setInterval(100);
  QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { check(); });
  timer_.start();
}

EndWithClient::~EndWithClient() {
  std::erase(liveGuards(), this);
  if (left_) endUnattended();
}

QList<QObject*> EndWithClient::ownDialogs() const {
  // What opened after this guard, less what a request served inside it
  // opened: those came after the next guard was made.
  const std::vector<const EndWithClient*>& live = liveGuards();
  const auto at = std::find(live.begin(), live.end(), this);
  const EndWithClient* next = (at != live.end() && at + 1 != live.end()) ? *(at + 1) : nullptr;
  QList<QObject*> own;
  for (QObject* d : uikit::OpenDialogList()) {
    if (before_.contains(d)) continue;
    if (next && !next->before_.contains(d)) continue;
    own.append(d);
  }
  return own;
}

void EndWithClient::check() {
  if (!caller_.left()) return;
  const QList<QObject*> own = ownDialogs();
  if (own.isEmpty()) return;
  if (!left_) {
    core::Trace(QStringLiteral("the client left the bus: its windows close as cancelled"));
    // Until the request has ended nobody is asked: a box its window stands
    // in (a save's conflict) gets the answer that writes nothing, and what
    // the window does after it (a failed save's message) shows nothing.
    left_ = true;
    beginUnattended();
    unasked_.emplace();
  }
  // Boxes first and alone: the window a box stands in is still inside the
  // step that asked, and closes at a later look, once that step has taken
  // the answer. Then the newest first; closing one may take others with it.
  QList<QPointer<QObject>> closing;
  for (QObject* d : own)
    if (d->inherits("QMessageBox")) closing.append(d);
  if (closing.isEmpty()) closing = QList<QPointer<QObject>>(own.begin(), own.end());
  for (auto it = closing.rbegin(); it != closing.rend(); ++it) uikit::CancelDialog(it->data());
}

EditingModeOn::EditingModeOn() : was_(uikit::EditingMode()) { uikit::SetEditingMode(true); }
EditingModeOn::~EditingModeOn() { uikit::SetEditingMode(was_); }

bool OpenEditor(bo::BusinessObject* object, int mode, quintptr client) {
  using namespace editors;
  const EndWithClient whileTheClientStays;
  const uikit::WindowOpener& opener = uikit::windowOpener();
  // Material, processing, shape and document change inside a level opened
  // here, which their editor closes; one that fails before it does has the
  // level rolled back.
  catalogue::TransactionForWindow transaction(false);
  const auto level = [mode] {
    if (mode == core::EditChange) catalogue::BeginTransaction();
  };
  if (auto* instance = dynamic_cast<TSortamentEx*>(object)) {
    EditingModeOn editing;
    opener.call(kEditSortamentEx, instance, mode, client);
  } else if (auto* material = dynamic_cast<TMaterial*>(object)) {
    level();
    opener.call(kEditMaterial, mode, material, client);
  } else if (auto* processing = dynamic_cast<TProcessing*>(object)) {
    level();
    opener.call(kEditProcessing, mode, processing, client);
  } else if (auto* shape = dynamic_cast<TShape*>(object)) {
    level();
    opener.call(kEditShape, mode, shape, client);
  } else if (auto* sortament = dynamic_cast<TSortament*>(object)) {
    opener.call(kEditSortament, mode, sortament, client);
  } else if (auto* document = dynamic_cast<TGOST*>(object)) {
    level();
    opener.call(kEditDocument, mode, document, client);
  } else if (auto* group = dynamic_cast<TAbsTreeNode*>(object)) {
    opener.call(kEditGroup, mode, group, client);
  } else {
    return false;
  }
  return true;
}

bool ReadClientWindow(pellund::IBORequest& request, pellund::IBOResponse& response, quintptr& client) {
  client = 0;
  if (ReadRequestAttribute(request, response, "Client", false).trimmed().isEmpty()) return true;
  int value = 0;
  if (!ReadIntegerAttribute(request, response, "Client", value)) return false;
  client = quintptr(quint32(value));
  return true;
}

namespace {

void answerObjectDialog(pellund::IBORequest& request, pellund::IBOResponse& response) {
  RequireCatalogue();
  if (RefuseWhileBusy(request, response)) return;
  bo::BusinessObject* object = nullptr;
  if (!ReadRequestObject(request, response, ClassIdTable(), object)) return;
  quintptr client = 0;
  if (!ReadClientWindow(request, response, client)) return;
  int mode = core::EditInfo;
  if (const pellund::IBOAttribute* readOnly = request.Attributes().Find("ReadOnly")) {
    try {
      if (!readOnly->AsBoolean()) mode = core::EditChange;
    } catch (const pellund::PellundError&) {
      // Unreadable: the safe mode, information only.
    }
  }
  OpenEditor(object, mode, client);
}

void answerObjectDelete(pellund::IBORequest& request, pellund::IBOResponse& response) {
  RequireCatalogue();
  if (RefuseWhileBusy(request, response)) return;
  bo::BusinessObject* object = nullptr;
  if (!ReadRequestObject(request, response, ClassIdTable(), object)) return;
  if (auto* node = dynamic_cast<TClassificationNode*>(object))
    if (node->Get_partsG().Count() > 0 || node->Get_partsM().Count() > 0) return;
  // Deleted and saved in one level: a deletion the database refuses is taken
  // back whole instead of waiting as a pending change.
  catalogue::TransactionForWindow transaction(false);
  catalogue::BeginTransaction(QStringLiteral("objectdelete"));
  object->Delete();
  catalogue::CommitTransaction();
}

}  // namespace

void RegisterEditingHandlers() {
  RegisterAction({"objectdialog", "objectupdate"}, answerObjectDialog);
  RegisterAction({"objectdelete"}, answerObjectDelete);
}

}  // namespace automation::handlers

/*
 * Reads and checks what a request carries, finds the object it names and brings objects up to date
 * with the database before a handler answers. The typed readers build on ReadRequestAttribute:
 * they write their error into the response and return false, so a caller stops at the first
 * failure. A closed catalogue or an unready units server is thrown instead and passes through to
 * the caller. Both rereading functions leave out objects with unsaved changes.
 */
#include "automation/RequestCommon.h"

#include <QSet>
#include <optional>

#include "automation/BOException.h"
#include "automation/BOMatConst.h"
#include "automation/ProviderHost.h"
#include "catalogue/BoldDataModule.h"
#include "catalogue/LookUps.h"
#include "catalogue/Session.h"
#include "catalogue/UndoManager.h"
#include "catalogue/UnitsPresentation.h"
#include "core/Messages.h"
#include "core/Trace.h"
#include "core/ValueTexts.h"
#include "platform/base/Error.h"
#include "platform/com/ClientKit.h"
#include "platform/com/ServerKit.h"
#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/Meta.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/pellund/Pellund.h"
#include "platform/ui/Commands.h"
#include "units_server/client/OrvandoClient.h"

namespace automation {
namespace {

// What the units server's state code means (0 is ready).
QString unitsStateText(int state) {
  switch (state) {
    case -1:
      return QString::fromUtf8(rs::UnitsDatabaseNotOpen);
    case -2:
      return QString::fromUtf8(rs::UnitsSystemNotActive);
    default:
      return QString::fromUtf8(rs::UnitsStateUnknown);
  }
}

}  // namespace

void SetResponseError(IBOResponse& response, int code, const char* text,
                      std::initializer_list<QString> args) {
  // Arguments are quoted one by one before filling, and the bound is put on the finished text, so
  // it covers template and arguments together.
  QStringList quoted;
  for (const QString& a : args) quoted << com::quotedInError(a);
  response.SetError(code, com::boundedErrorText(core::FormatMsg(core::Msg(text), quoted)));
}

bo::ObjectSystem& RequireCatalogue() {
  // No host installed counts the same as a host whose catalogue is closed.
  bo::ObjectSystem* system = Host() ? Host()->ObjectSystem() : nullptr;
  if (!system) throw veltrano::Error(QString::fromUtf8("Справочник не открыт"));
  return *system;
}

bool CatalogueBusy() {
  if (uikit::DialogsOpen() || com::repliesAwaitedInCall() > 0) return true;
  const catalogue::TUndoManager* undo = catalogue::GetUndoManager();
  // Level 0 already counts as an open level; only a negative level, or no undo manager at all, is
  // quiet.
  return undo && undo->Level() >= 0;
}

bool RefuseWhileBusy(IBORequest& request, IBOResponse& response) {
  if (!CatalogueBusy()) return false;
  // When a dialog is open and a call waits as well, the dialog is the reason given.
  const bool waiting = !uikit::DialogsOpen() && com::repliesAwaitedInCall() > 0;
  SetResponseError(response, ErrDialogOpen, waiting ? rs::RequestWaits : rs::DialogOpen, {request.Name()});
  return true;
}

void SetDatabaseError(IBOResponse& response, const bo::PersistError& e) {
  core::Trace(QStringLiteral("Database: ") + e.message());
  // What the handler had answered so far goes first, so no partial result stands beside the error.
  response.Clear();
  response.Attributes().Clear();
  if (dynamic_cast<const bo::LockWaitExpired*>(&e))
    response.SetError(ErrDatabase,
                      core::FormatMsg(core::Msg(rs::DatabaseLocked),
                                      {QString::number(bo::PersistenceMapper::kLockWaitMs / 1000)}));
  else
    response.SetError(ErrDatabase,
                      com::boundedErrorText(core::FormatMsg(core::Msg(rs::DatabaseFailure), {e.message()})));
}

// Compares the rows held in memory with those the database selects for the owner, rereads the ones
// that differ, then lists the role from memory. If memory holds A and B and the database gives B
// and C, A is reread as gone or moved, C only if its end in memory does not name the owner yet,
// and B is left alone.
std::vector<bo::BusinessObject*> CurrentObjects(bo::BusinessObject* owner, const bo::MemberInfo& role,
                                                const bo::ClassInfo* only) {
  using bo::BusinessObject;
  auto* mapper = bo::PersistenceMapper::of(owner->system());
  // The rows that carry the link: the link objects of an association with a
  // link class, else the listed objects themselves.
  const bo::MemberInfo& link = role.linkedRole ? *role.linkedRole : role;
  const bo::MemberInfo* rows = &link;
  const bo::MemberInfo* column = link.otherEnd;
  const bo::ClassInfo* rowClass = link.target;
  if (const bo::AssociationInfo* as = link.association; as && as->linkClass) {
    rows = link.linkObjects;
    rowClass = as->linkClass;
    // The link row's end with the opposite index leads back to the owner: with the role at
    // ends[0], linkEnds[1] is the column compared with the owner's id.
    column = as->linkEnds[as->ends[0] == &link ? 1 : 0];
  } else if (only && rowClass && only->isA(*rowClass)) {
    // Narrowing happens only without a link class and only to a class that is a rowClass; any
    // other `only` leaves the whole target class to be read.
    rowClass = only;
  }
  // An owner that is new or deleted, or a role without a stored column, has no rows to ask for, so
  // the answer then comes from memory alone.
  if (mapper && rows && column && rowClass && !column->column.isEmpty() &&
      link.storage == bo::Storage::Stored && !owner->isNew() && !owner->isDeleted()) {
    // Taken before the select, so the comparison uses the list as it stood before any row was
    // loaded.
    const std::vector<BusinessObject*> held = owner->objects(rows->index);
    const std::vector<BusinessObject*> stored =
        mapper->selectWhere(*rowClass, column->column.toUpper() + QStringLiteral(" = ?"), {owner->id()});
    const QSet<BusinessObject*> inDatabase(stored.begin(), stored.end());
    // Rows gone or moved since they were read; this program's own unsaved
    // changes stay as they are.
    const auto settled = [](BusinessObject* o) {
      return !o->isNew() && o->state() == BusinessObject::State::Clean;
    };
    std::vector<BusinessObject*> stale;
    // A held object outside rowClass was never part of the select, so its absence from the result
    // proves nothing and it is not reread.
    for (BusinessObject* o : held)
      if (!inDatabase.contains(o) && o->classInfo().isA(*rowClass) && settled(o)) stale.push_back(o);
    // The database gives this row to the owner while memory links it elsewhere or nowhere;
    // rereading settles it before the role is listed below.
    for (BusinessObject* o : stored)
      if (o->single(column->index) != owner && settled(o)) stale.push_back(o);
    if (!stale.empty()) mapper->reread(stale);
  }
  std::vector<BusinessObject*> out;
  // The whole role is listed, whatever `only` was: it limits which rows are read, not which
  // objects are returned.
  for (BusinessObject* o : owner->objects(role.index))
    if (!o->isDeleted()) out.push_back(o);
  return out;
}

// The first object must not be null, because its system supplies the mapper used for the whole
// list; null entries after it are skipped.
void ReadStoredAgain(const std::vector<bo::BusinessObject*>& objects) {
  if (objects.empty()) return;
  auto* mapper = bo::PersistenceMapper::of(objects.front()->system());
  if (!mapper) return;
  std::vector<bo::BusinessObject*> settled;
  for (bo::BusinessObject* o : objects)
    if (o && !o->isNew() && !o->isDeleted() && o->state() == bo::BusinessObject::State::Clean)
      settled.push_back(o);
  if (!settled.empty()) mapper->reread(settled);
}

orvando::IOrvando ReadyUnitsServer() {
  catalogue::TClientPropValuePresentation* p = catalogue::PropValuePresentation();
  if (!p) p = catalogue::CreatePropValuePresentation();
  // Started by the bus when it does not run; a stopped or hung one does not
  // hold the client's call (Status asks this too): no answer in time is a
  // server not there.
  const std::optional<int> state = p ? p->ServerState() : std::nullopt;
  // No presentation, no answer and no server object all end in this one error; only a server that
  // answered with a nonzero state gets the text below.
  if (!state || !p->Server()) throw EBOException(ErrUnitsServer, QString::fromUtf8(rs::NoUnitsServer));
  // State -1, for example, is reported as the number -1 together with the text for a database that
  // is not open.
  if (*state != 0)
    throw EBOException::CreateCode(ErrUnitsServer, QString::fromUtf8(rs::UnitsServerState),
                                   {QString::number(*state), unitsStateText(*state)});
  return *p->Server();
}

void UnitsServerFailed(const com::RemoteError& error) {
  // Unlike ReadyUnitsServer, this creates no presentation: without one there is nothing to take
  // note.
  if (catalogue::TClientPropValuePresentation* p = catalogue::PropValuePresentation()) p->ServerFailed(error);
}

catalogue::Session RequestSession() {
  // The data module's session is used only when it stands on this very system; otherwise one is
  // built from the system and its mapper.
  bo::ObjectSystem& system = RequireCatalogue();
  // The program's session carries its user; a test server has none.
  if (catalogue::TBoldDataModule* dm = catalogue::BoldDataModule(); dm && dm->session().system == &system)
    return dm->session();
  return {&system, bo::PersistenceMapper::of(system), nullptr};
}

QString ReadRequestAttribute(IBORequest& request, IBOResponse& response, const QString& name, bool required) {
  pellund::IBOAttributeCollection& attributes = request.Attributes();
  const bool allowMissing = attributes.AllowMissing();
  QString result;
  if (required) {
    attributes.SetAllowMissing(false);
    // Set before the read, so a failed read returns the marker, while an attribute that is present
    // but empty still returns its empty value.
    result = QString::fromLatin1(AbsentMarker);
    try {
      result = request.Attribute(name)->Value();
    } catch (const pellund::PellundError&) {
      SetResponseError(response, ErrMissingAttribute, rs::MissingAttribute, {request.Name(), name});
    }
  } else {
    // Reading must not add the name to the request.
    const pellund::IBOAttribute* a = attributes.Find(name);
    result = a ? a->Value() : QString("");
  }
  // Reached after a missing name too, since the catch above ends the PellundError there.
  attributes.SetAllowMissing(allowMissing);
  return result;
}

bo::BusinessObject* FindRequestObject(IBORequest&, IBOResponse& response, const QString& attributeName,
                                      const QString& className, const QString& objectId) {
  bo::BusinessObject* o = nullptr;
  try {
    // Only OclError is caught, so a closed catalogue still fails the call instead of being
    // reported as an object not found.
    o = catalogue::FindObjectByID(RequireCatalogue(), className, objectId, true);
  } catch (const bo::ocl::OclError&) {
    // A class name the model does not know names no object.
  }
  if (!o)
    SetResponseError(response, ErrObjectNotFound, rs::ObjectNotFound, {attributeName, className, objectId});
  return o;
}

bool CheckAttributeValue(IBORequest& request, IBOResponse& response, const QString& name,
                         const QStringList& allowed) {
  // Under the request's own AllowMissing: a missing name fails the call
  // when it is off.
  const QString value = request.Attribute(name)->Value().toLower();
  for (const QString& a : allowed)
    if (value == a.toLower()) return true;
  SetResponseError(response, ErrBadValue, rs::BadAttributeValue, {request.Name(), value, name});
  return false;
}

bool ReadIntegerAttribute(IBORequest& request, IBOResponse& response, const QString& name, int& value) {
  // Read as optional, so a missing attribute arrives as "" and is refused as a bad value, not as a
  // missing one. " 12 " gives 12, "1.5" is refused, and `value` changes only on success.
  const QString text = ReadRequestAttribute(request, response, name, false);
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  if (!ok) {
    SetResponseError(response, ErrBadValue, rs::BadAttributeValue, {request.Name(), text, name});
    return false;
  }
  value = v;
  return true;
}

bool ReadFloatAttribute(IBORequest& request, IBOResponse& response, const QString& name, double& value) {
  const QString text = ReadRequestAttribute(request, response, name, true);
  // The missing-attribute error is already in the response, so no second one is written over it.
  if (text == QLatin1String(AbsentMarker)) return false;
  double v = 0;
  if (!core::TextToFloat(text, v)) {
    SetResponseError(response, ErrBadValue, rs::BadAttributeValue, {request.Name(), text, name});
    return false;
  }
  value = v;
  return true;
}

bool ReadRequestObject(IBORequest& request, IBOResponse& response, const QStringList& allowedClassIds,
                       bo::BusinessObject*& object) {
  // Every false return leaves the caller with null, never with an object from an earlier call.
  object = nullptr;
  const QString classId = ReadRequestAttribute(request, response, "ClassID", true);
  if (classId == QLatin1String(AbsentMarker)) return false;
  // ClassID was just read successfully, so the check's own read of it does not meet a missing
  // name.
  if (!allowedClassIds.isEmpty() && !CheckAttributeValue(request, response, "ClassID", allowedClassIds))
    return false;
  const QString objectId = ReadRequestAttribute(request, response, "ObjectID", true);
  if (objectId == QLatin1String(AbsentMarker)) return false;
  object = FindRequestObject(request, response, "ObjectID", classId, objectId);
  return object != nullptr;
}

bool CheckNonEmptyAttribute(IBORequest& request, IBOResponse& response, const QString& name) {
  // The optional read turns a missing name into "", so missing, empty and blank values all get the
  // same error.
  if (!ReadRequestAttribute(request, response, name, false).trimmed().isEmpty()) return true;
  SetResponseError(response, ErrEmptyAttribute, rs::EmptyAttribute, {name});
  return false;
}

}  // namespace automation

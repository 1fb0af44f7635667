#pragma once
// What every handler uses to read request attributes. A reader that fails
// writes its response error and gives false (or AbsentMarker).
#include <QString>
#include <QStringList>

#include <vector>

#include "units_server/client/OrvandoClient.h"

namespace bo {
class BusinessObject;
class PersistError;
class ObjectSystem;
struct ClassInfo;
struct MemberInfo;
}  // namespace bo
namespace catalogue {
struct Session;
}
namespace com {
class RemoteError;
}
namespace pellund {
class IBORequest;
class IBOResponse;
}  // namespace pellund

namespace automation {

using pellund::IBORequest;
using pellund::IBOResponse;

// The open catalogue of every request that reads it; none fails the call
// with "Справочник не открыт" (an empty answer would read as "none found").
bo::ObjectSystem& RequireCatalogue();

// Required and missing: error 3 and AbsentMarker. Not required and
// missing: "". AllowMissing of the request is restored either way.
QString ReadRequestAttribute(IBORequest& request, IBOResponse& response, const QString& name, bool required);
// The object through FindObjectByID; none (also for a class the model
// does not know): error 2.
bo::BusinessObject* FindRequestObject(IBORequest& request, IBOResponse& response,
                                      const QString& attributeName, const QString& className,
                                      const QString& objectId);
// The attribute's value, lower-cased, is one of the allowed; else error 4.
bool CheckAttributeValue(IBORequest& request, IBOResponse& response, const QString& name,
                         const QStringList& allowed);
bool ReadIntegerAttribute(IBORequest& request, IBOResponse& response, const QString& name, int& value);
bool ReadFloatAttribute(IBORequest& request, IBOResponse& response, const QString& name, double& value);
// "ClassID" (in the allowed list when it is not empty) and "ObjectID".
bool ReadRequestObject(IBORequest& request, IBOResponse& response, const QStringList& allowedClassIds,
                       bo::BusinessObject*& object);
bool CheckNonEmptyAttribute(IBORequest& request, IBOResponse& response, const QString& name);

// Requests that change the catalogue or open an editor wait for a quiet
// catalogue: while a dialog is open or a level of the transaction stack is,
// or another request waits for the units server's answer (its objects must
// stay as they are), they answer error 13 and change nothing (true: refused).
bool CatalogueBusy();
bool RefuseWhileBusy(IBORequest& request, IBOResponse& response);

// The objects of the multi role `role` of `owner` (or of its list of link
// objects) as the database holds them now, for a list a client reads on a
// catalogue others change: rows other programs added come in, rows they
// deleted are forgotten, rows they moved elsewhere leave. One statement per
// concrete row class when nothing changed; objects with this program's
// unsaved changes keep them. Without a database, the list memory holds.
// Objects deleted in memory are left out. With `only`, rows of that class
// alone are read (one table instead of every table the role reaches).
std::vector<bo::BusinessObject*> CurrentObjects(bo::BusinessObject* owner, const bo::MemberInfo& role,
                                                const bo::ClassInfo* only = nullptr);

// The rows of `objects` read again, so an answer says what the database
// holds now (another program's rename or value); objects with this
// program's unsaved changes keep them. Without a database, nothing.
void ReadStoredAgain(const std::vector<bo::BusinessObject*>& objects);

// The units server of the process's unit presentation when it is ready
// (started by the bus when it does not run); a server missing or without
// its database (it would answer every question with nothing, read as "no
// units") raises EBOException with error 11 naming its state; one that
// does not answer in time is error 11 as a missing one. Its own calls then
// wait orvando::kCallTimeoutMs at most. A copy: a call that waits may see
// the presentation drop or replace its server meanwhile.
orvando::IOrvando ReadyUnitsServer();
// A call to that server failed (a handler's own call): the presentation
// takes note, so one that did not answer is asked nothing more for now.
void UnitsServerFailed(const com::RemoteError& error);

// The catalogue's database failed while answering: error 12 with its
// cause ("Ошибка базы данных: …"), or the text of a lock another session
// held longer than a save waits; nothing else is answered.
void SetDatabaseError(IBOResponse& response, const bo::PersistError& e);

// The catalogue as the windows a request opens get it.
catalogue::Session RequestSession();

// Writes a response error from a catalogue text filled like FormatMsg,
// bounded as the bus bounds a call error: each argument may be a caller's.
void SetResponseError(IBOResponse& response, int code, const char* text,
                      std::initializer_list<QString> args = {});

}  // namespace automation

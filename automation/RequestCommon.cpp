#include "automation/RequestCommon.h"

#include "automation/BOMatConst.h"
#include "automation/ProviderHost.h"
#include "catalogue/BoldDataModule.h"
#include "catalogue/LookUps.h"
#include "catalogue/Session.h"
#include "catalogue/UndoManager.h"
#include "core/Messages.h"
#include "core/ValueTexts.h"
#include "platform/base/Error.h"
#include "platform/com/ServerKit.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/pellund/Pellund.h"
#include "platform/ui/Commands.h"

namespace automation {

void SetResponseError(IBOResponse& response, int code, const char* text,
                      std::initializer_list<QString> args) {
  QStringList quoted;
  for (const QString& a : args) quoted << com::quotedInError(a);
  response.SetError(code, com::boundedErrorText(core::FormatMsg(core::Msg(text), quoted)));
}

bo::ObjectSystem& RequireCatalogue() {
  bo::ObjectSystem* system = Host() ? Host()->ObjectSystem() : nullptr;
  if (!system) throw veltrano::Error(QString::fromUtf8("Справочник не открыт"));
  return *system;
}

bool CatalogueBusy() {
  if (uikit::DialogsOpen()) return true;
  const catalogue::TUndoManager* undo = catalogue::GetUndoManager();
  return undo && undo->Level() >= 0;
}

bool RefuseWhileBusy(IBORequest& request, IBOResponse& response) {
  if (!CatalogueBusy()) return false;
  SetResponseError(response, ErrDialogOpen, rs::DialogOpen, {request.Name()});
  return true;
}

catalogue::Session RequestSession() {
  bo::ObjectSystem& system = RequireCatalogue();
  // The program's session carries its user; a test server has none.
  if (catalogue::TBoldDataModule* dm = catalogue::BoldDataModule(); dm && dm->session().system == &system)
    return dm->session();
  return {&system, dynamic_cast<bo::PersistenceMapper*>(system.memberLoader()), nullptr};
}

QString ReadRequestAttribute(IBORequest& request, IBOResponse& response, const QString& name, bool required) {
  pellund::IBOAttributeCollection& attributes = request.Attributes();
  const bool allowMissing = attributes.AllowMissing();
  QString result;
  if (required) {
    attributes.SetAllowMissing(false);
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
  attributes.SetAllowMissing(allowMissing);
  return result;
}

bo::BusinessObject* FindRequestObject(IBORequest&, IBOResponse& response, const QString& attributeName,
                                      const QString& className, const QString& objectId) {
  bo::BusinessObject* o = nullptr;
  try {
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
  object = nullptr;
  const QString classId = ReadRequestAttribute(request, response, "ClassID", true);
  if (classId == QLatin1String(AbsentMarker)) return false;
  if (!allowedClassIds.isEmpty() && !CheckAttributeValue(request, response, "ClassID", allowedClassIds))
    return false;
  const QString objectId = ReadRequestAttribute(request, response, "ObjectID", true);
  if (objectId == QLatin1String(AbsentMarker)) return false;
  object = FindRequestObject(request, response, "ObjectID", classId, objectId);
  return object != nullptr;
}

bool CheckNonEmptyAttribute(IBORequest& request, IBOResponse& response, const QString& name) {
  if (!ReadRequestAttribute(request, response, name, false).trimmed().isEmpty()) return true;
  SetResponseError(response, ErrEmptyAttribute, rs::EmptyAttribute, {name});
  return false;
}

}  // namespace automation

// "objectnew": groups, standards documents, materials, processings, shapes,
// sortaments, typo-size values and sortament instances made by a client.
// Every input is read and every reference found before anything is made;
// the new object is saved at once and, with a client window, opened in its
// editor.
#include "automation/Actions.h"
#include "automation/BOMatConst.h"
#include "automation/ProviderHost.h"
#include "automation/RequestCommon.h"
#include "automation/handlers/Handlers.h"
#include "catalogue/Categories.h"
#include "catalogue/Designation.h"
#include "catalogue/InstanceHash.h"
#include "catalogue/LookUps.h"
#include "catalogue/UndoManager.h"
#include "core/Messages.h"
#include "core/Trace.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/Meta.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/pellund/Pellund.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/EditorsEntries.h"

namespace automation::handlers {
namespace {

using pellund::IBORequest;
using pellund::IBOResponse;

// One reference attribute of a row: its name, the class it names, whether
// it is required.
struct RefSpec {
  const char* attribute;
  const char* className;
  bool required;
};

// Reads the references in order; false (error written) when one is missing
// or names nothing. An optional one absent or empty gives null.
bool readReferences(IBORequest& request, IBOResponse& response, std::initializer_list<RefSpec> specs,
                    std::vector<bo::BusinessObject*>& found) {
  for (const RefSpec& s : specs) {
    const QString id = ReadRequestAttribute(request, response, s.attribute, s.required);
    if (id == QLatin1String(AbsentMarker)) return false;
    if (id.isEmpty()) {
      found.push_back(nullptr);
      continue;
    }
    bo::BusinessObject* o = FindRequestObject(request, response, s.attribute, s.className, id);
    if (!o) return false;
    found.push_back(o);
  }
  return true;
}

// A text longer than the member's column takes is refused by the
// attribute's name (error 4) before anything is made: the save would fail
// on it only after the object was made.
bool fitsColumn(IBORequest& request, IBOResponse& response, const char* attribute, const QString& value,
                const bo::ClassInfo& cls, const char* member) {
  const bo::MemberInfo* m = cls.findMember(QString::fromLatin1(member));
  const int limit = m && m->length > 0 ? m->length : cls.model->defaultStringLength();
  if (value.size() <= limit) return true;
  SetResponseError(response, ErrBadValue, rs::BadAttributeValue, {request.Name(), value, attribute});
  return false;
}

// The typo-size text: not blank (error 7) and without blanks around it
// (error 4), which would make a second value that reads as the first.
bool readTypoSize(IBORequest& request, IBOResponse& response, const QString& text) {
  if (text.trimmed().isEmpty()) {
    SetResponseError(response, ErrEmptyAttribute, rs::EmptyAttribute, {"TypoSize"});
    return false;
  }
  if (text != text.trimmed()) {
    SetResponseError(response, ErrBadValue, rs::BadAttributeValue, {request.Name(), text, "TypoSize"});
    return false;
  }
  return fitsColumn(request, response, "TypoSize", text, TTypoSizeValue::staticClassInfo(), "ItemValue");
}

// "Name" (required, not blank), "Description" and the references of the row.
struct Named {
  QString name, description;
  std::vector<bo::BusinessObject*> refs;
};

bool readNamed(IBORequest& request, IBOResponse& response, std::initializer_list<RefSpec> specs, Named& out) {
  response.Attributes().Add("ObjectID", QString());
  out.name = ReadRequestAttribute(request, response, "Name", true);
  if (out.name == QLatin1String(AbsentMarker)) return false;
  if (!CheckNonEmptyAttribute(request, response, "Name")) return false;
  if (!fitsColumn(request, response, "Name", out.name, TNameAbleObject::staticClassInfo(), "Name"))
    return false;
  out.description = ReadRequestAttribute(request, response, "Description", false);
  return readReferences(request, response, specs, out.refs);
}

// Saves the new object, opens its editor for the client, answers its ObjectID.
// The object is made in a level opened once the request is read: a save the
// database refuses takes it back whole instead of leaving it to go out with
// the user's next save.
// The object is made and saved whatever its editor does: an editor this
// program does not have yet leaves the answer true, the trace says why.
void finish(IBOResponse& response, TNameAbleObject* object, quintptr client) {
  catalogue::CommitTransaction();
  response.Attributes().Find("ObjectID")->SetAsString(object->Get_ObjectID());
  if (!client) return;
  try {
    OpenEditor(object, core::EditChange, client);
  } catch (const uikit::WindowNotAvailable& e) {
    core::Trace(QStringLiteral("objectnew: no editor ") + e.entry());
  }
}

template <class T>
T* makeNamed(const Named& in) {
  bo::ObjectSystem& system = RequireCatalogue();
  auto* o = system.create<T>();
  o->Set_Name(in.name);
  o->Set_Description(in.description.toUtf8());
  return o;
}

void newGroup(IBORequest& request, IBOResponse& response, const QString& classId, quintptr client) {
  const QByteArray upper = classId.toUpper().toLatin1();
  Named in;
  if (!readNamed(request, response, {{"PartOf", upper.constData(), false}}, in)) return;
  bo::ObjectSystem& system = RequireCatalogue();
  const catalogue::TransactionForWindow level;
  auto* group = static_cast<TAbsTreeNode*>(system.create(classId));
  group->Set_Name(in.name);
  group->Set_Description(in.description.toUtf8());
  group->Set_partOf(static_cast<TAbsTreeNode*>(in.refs[0]));
  finish(response, group, client);
}

void newDocument(IBORequest& request, IBOResponse& response, const QString& classId, quintptr client) {
  Named in;
  if (!readNamed(request, response, {}, in)) return;
  const QString url = ReadRequestAttribute(request, response, "URL", false);
  if (!fitsColumn(request, response, "URL", url, TGOST::staticClassInfo(), "URL")) return;
  bo::ObjectSystem& system = RequireCatalogue();
  const catalogue::TransactionForWindow level;
  auto* document = static_cast<TGOST*>(system.create(classId));
  document->Set_Name(in.name);
  document->Set_Description(in.description.toUtf8());
  document->Set_URL(url);
  finish(response, document, client);
}

void newMaterial(IBORequest& request, IBOResponse& response, quintptr client) {
  Named in;
  if (!readNamed(request, response, {{"PartOf", "MATERIALGROUP", true}, {"GOST", "GOST_MAT", false}}, in))
    return;
  const catalogue::TransactionForWindow level;
  auto* material = makeNamed<TMaterial>(in);
  material->Set_partOf(static_cast<TAbsTreeNode*>(in.refs[0]));
  material->Set_gost_Mat(static_cast<TGOST_Mat*>(in.refs[1]));
  finish(response, material, client);
}

void newProcessing(IBORequest& request, IBOResponse& response, quintptr client) {
  Named in;
  if (!readNamed(request, response, {{"PartOf", "PROCESSINGGROUP", true}, {"GOST", "GOST_PROC", false}}, in))
    return;
  const catalogue::TransactionForWindow level;
  auto* processing = makeNamed<TProcessing>(in);
  processing->Set_partOf(static_cast<TAbsTreeNode*>(in.refs[0]));
  processing->Set_gost_PROC(static_cast<TGost_Proc*>(in.refs[1]));
  finish(response, processing, client);
}

void newShape(IBORequest& request, IBOResponse& response, quintptr client) {
  Named in;
  if (!readNamed(request, response, {{"PartOf", "SHAPEGROUP", true}}, in)) return;
  const catalogue::TransactionForWindow level;
  auto* shape = makeNamed<TShape>(in);
  shape->Set_partOf(static_cast<TAbsTreeNode*>(in.refs[0]));
  finish(response, shape, client);
}

void newSortament(IBORequest& request, IBOResponse& response, quintptr client) {
  Named in;
  if (!readNamed(
          request, response,
          {{"GOST", "GOST_SORT", true}, {"Shape", "SHAPE", false}, {"Processing", "PROCESSING", false}}, in))
    return;
  const catalogue::TransactionForWindow level;
  auto* sortament = makeNamed<TSortament>(in);
  sortament->Set_gost_SORT(static_cast<TGOST_SORT*>(in.refs[0]));
  sortament->Set_shape(static_cast<TShape*>(in.refs[1]));
  sortament->Set_processing(static_cast<TProcessing*>(in.refs[2]));
  finish(response, sortament, client);
}

// The sortament's typo-size value with exactly that text (a variable of the
// query, never part of its text), else a new one linked to every size
// definition of the sortament.
TTypoSizeValue* findOrMakeTypoSize(TSortament* sortament, const QString& text) {
  bo::ocl::Variables vars;
  vars.set(QStringLiteral("varText"), bo::ocl::Element::fromValue(text));
  const bo::ocl::Element found = bo::ocl::evaluate(
      sortament->system(), sortament, QStringLiteral("typoSizeValue->select(itemValue = varText)"), &vars);
  for (bo::BusinessObject* o : found.objects)
    if (!o->isDeleted()) return static_cast<TTypoSizeValue*>(o);
  auto* value = sortament->system().create<TTypoSizeValue>();
  value->Set_ItemValue(text);
  value->Set_sortament(sortament);
  value->Set_DerivedItemKey(QStringLiteral("x"));
  for (bo::BusinessObject* def : sortament->Get_definedSizeDef())
    value->Get_definedSizeDef().Add(static_cast<TDefinedSizeDef*>(def));
  // Its sizes are not known yet: empty, not a size of 0.
  for (bo::BusinessObject* size : value->Get_DefinedSizeValue())
    static_cast<TDefinedSizeValue*>(size)->Set_FormatType(0);
  return value;
}

void newTypoSizeValue(IBORequest& request, IBOResponse& response) {
  response.Attributes().Add("ITEMVALUE", QString());
  std::vector<bo::BusinessObject*> refs;
  if (!readReferences(request, response, {{"Sortament", "SORTAMENT", true}}, refs)) return;
  const QString text = ReadRequestAttribute(request, response, "TypoSize", true);
  if (text == QLatin1String(AbsentMarker)) return;
  if (!readTypoSize(request, response, text)) return;
  const catalogue::TransactionForWindow level;
  findOrMakeTypoSize(static_cast<TSortament*>(refs[0]), text);
  catalogue::CommitTransaction();
  response.Attributes().Find("ITEMVALUE")->SetAsString(text);
}

// Reads an attribute directly: missing fails the call unless the request
// allows missing attributes (then "").
QString directText(IBORequest& request, const char* name) {
  return request.Attribute(QString::fromLatin1(name))->Value();
}

void newSortamentEx(IBORequest& request, IBOResponse& response, quintptr client) {
  response.Attributes().Add("ObjectID", QString());
  std::vector<bo::BusinessObject*> refs;
  if (!readReferences(request, response, {{"Sortament", "SORTAMENT", true}, {"Material", "MATERIAL", true}},
                      refs))
    return;
  auto* sortament = static_cast<TSortament*>(refs[0]);
  auto* material = static_cast<TMaterial*>(refs[1]);
  // Unlinked, there is no document for the instance either.
  TSortamentMaterial* link = catalogue::FindSortamentMaterial(material, sortament);
  if (!link || !link->Get_gost_TU()) return SetResponseError(response, ErrNoTUDocument, rs::NoTUDocument);
  const QString code = directText(request, "Code");
  if (!fitsColumn(request, response, "Code", code, TSortamentEx::staticClassInfo(), "Code")) return;
  const QString typoSize = directText(request, "TypoSize");
  if (!readTypoSize(request, response, typoSize)) return;
  bool showDialog = false;
  if (const pellund::IBOAttribute* a = request.Attributes().Find(QStringLiteral("ShowDialog"))) {
    // A flag that is none is the client's mistake, not a silent "no".
    try {
      showDialog = a->AsBoolean();
    } catch (const pellund::PellundError&) {
      return SetResponseError(response, ErrBadValue, rs::BadAttributeValue,
                              {request.Name(), a->Value(), "ShowDialog"});
    }
  }
  bo::ObjectSystem& system = RequireCatalogue();
  catalogue::SaveBeforeAction();
  int holders = 0;
  catalogue::FindByCode(system, code, holders);
  // Two holders are as much a duplicate as one.
  if (holders > 0) return SetResponseError(response, ErrDuplicates, rs::Duplicates);
  // The instance is made in a level of its own: a cancelled editor or a
  // refused silent create leaves nothing behind. The editor of a new
  // instance closes that level itself; whatever it leaves open is closed here.
  catalogue::TUndoManager* undo = catalogue::GetUndoManager();
  const int outer = undo ? undo->Level() : -1;
  const auto levelOpen = [&] { return undo && undo->Level() > outer; };
  catalogue::TransactionForWindow transaction(false);
  catalogue::BeginTransaction(QStringLiteral("objectnew"));
  auto* instance = system.create<TSortamentEx>();
  instance->Set_typoSizeValue(findOrMakeTypoSize(sortament, typoSize));
  instance->Set_sortamentMaterial(link);
  instance->Set_Code(code);
  response.Attributes().SetAllowMissing(true);
  {
    EditingModeOn editing;
    if (showDialog) {
      const EndWithClient whileTheClientStays;
      if (!uikit::windowOpener().call(editors::kEditSortamentEx, instance, core::EditAdd, client)) {
        if (levelOpen()) catalogue::RollbackTransaction();
        response.Attributes().ItemByName("OK")->SetAsBoolean(false);
        return;
      }
    } else {
      instance->Set_HashCode(catalogue::ComputeHashCode(instance));
      auto* mapper = bo::PersistenceMapper::of(system);
      if (mapper && !catalogue::IsHashCodeUnique(*mapper, instance)) {
        catalogue::RollbackTransaction();
        return SetResponseError(response, ErrDuplicates, rs::Duplicates);
      }
    }
    instance->Set_Name(catalogue::GetSortamentExDesignation(instance));
    catalogue::MarkSortamentExApplicable(instance);
  }
  if (levelOpen()) catalogue::CommitTransaction();
  catalogue::UpdateDatabase();
  response.Attributes().ItemByName("OK")->SetAsBoolean(true);
  response.Attributes().Find("ObjectID")->SetAsString(instance->Get_ObjectID());
}

void answerObjectNew(IBORequest& request, IBOResponse& response) {
  RequireCatalogue();
  if (RefuseWhileBusy(request, response)) return;
  const QString classId = ReadRequestAttribute(request, response, "ClassID", true);
  if (classId == QLatin1String(AbsentMarker)) return;
  if (!CheckAttributeValue(request, response, "ClassID", NewObjectClassTable())) return;
  quintptr client = 0;
  if (!ReadClientWindow(request, response, client)) return;
  const QString kind = classId.toLower();
  if (kind == "materialgroup" || kind == "shapegroup" || kind == "processinggroup")
    return newGroup(request, response, kind, client);
  if (kind.startsWith("gost_")) return newDocument(request, response, kind, client);
  if (kind == "material") return newMaterial(request, response, client);
  if (kind == "processing") return newProcessing(request, response, client);
  if (kind == "shape") return newShape(request, response, client);
  if (kind == "sortament") return newSortament(request, response, client);
  if (kind == "typosizevalue") return newTypoSizeValue(request, response);
  if (kind == "sortamentex") return newSortamentEx(request, response, client);
}

}  // namespace

void RegisterObjectNewHandlers() { RegisterAction({"objectnew"}, answerObjectNew); }

}  // namespace automation::handlers

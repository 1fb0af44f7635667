/*
 * Builds, reads, writes and captions saved references to catalogue objects. A TSavedObject holds a
 * path whose last entry is the object meant, and it starts from one object, a folder index or a
 * reference text. CreateFromText and GetReference are the two directions of the text form; when
 * nothing on the path resolved, the text that was read is given back unchanged. GetObjectReference
 * works apart from that class: it takes a single object and composes the path for it, choosing the
 * tree number by the object's class.
 */
#include "catalogue/SavedObject.h"

#include "catalogue/LookUps.h"
#include "core/BOStrUtils.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ObjectSystem.h"

namespace catalogue {

namespace {

using bo::BusinessObject;

const char kNodeUnavailable[] = "[Группа классификации недоступна]";
const char kLeafUnavailable[] = "[Объект классификации недоступен]";

const bo::ClassInfo* rootClass() { return &TBusinessClassesRoot::staticClassInfo(); }

// Gives one path element such as "Material:A"; the object must not be null.
QString element(BusinessObject* o) { return o->classInfo().name + QLatin1Char(':') + ReferenceID(o); }

// A name followed, when there is one, by a blank and its document's name.
QString withDocument(TNameAbleObject* o, TNameAbleObject* document) {
  QString text = o->Get_Name();
  if (document) text += QLatin1Char(' ') + document->Get_Name();
  return text;
}

}  // namespace

// Two base classes each offer their own Get_ObjectID, hence the two casts. A null object fails
// both and gives an empty string.
QString ReferenceID(BusinessObject* object) {
  if (auto* o = dynamic_cast<TIDAbleObject*>(object)) return o->Get_ObjectID();
  if (auto* o = dynamic_cast<TClassificationObject*>(object)) return o->Get_ObjectID();
  return {};
}

// The root class is set first so that ObjectClass points at a class even when object is null.
TSavedObject::TSavedObject(BusinessObject* object) : ObjectClass(rootClass()) {
  if (object) {
    Objects.push_back(object);
    ObjectClass = &object->classInfo();
  }
}

// A FolderIndex of zero or more is what makes GetNodeImages treat the result as a folder; the path
// stays empty.
TSavedObject TSavedObject::CreateFolder(int index) {
  TSavedObject s;
  s.ObjectClass = rootClass();
  s.FolderIndex = index;
  return s;
}

TSavedObject TSavedObject::CreateFromText(bo::ObjectSystem& system, const QString& text) {
  TSavedObject s;
  s.Reference = text;
  s.ObjectClass = rootClass();
  QString rest = text;
  // With both separators made equal one split is enough: "0^Material:A;Sortament:B^SortamentEx:C"
  // yields kind 0 and three elements.
  rest.replace(QLatin1Char('^'), QLatin1Char(';'));
  const qsizetype first = rest.indexOf(QLatin1Char(';'));
  // Without a separator there is no path: Kind stays -1, and the text survives in Reference.
  if (first < 0) return s;
  s.Kind = core::TextToInt(rest.left(first));
  rest = rest.mid(first + 1);
  QString classToken;
  bool resolved = false;
  // Each turn takes one element off rest. classToken is declared outside because the class of the
  // last element tried is needed after the loop.
  for (;;) {
    const qsizetype end = rest.indexOf(QLatin1Char(';'));
    const QString item = end < 0 ? rest : rest.left(end);
    rest = end < 0 ? QString() : rest.mid(end + 1);
    const qsizetype colon = item.indexOf(QLatin1Char(':'));
    classToken = colon < 0 ? item : item.left(colon);
    // An element without a colon has no identifier and counts as unresolved, which ends the loop.
    BusinessObject* o = colon < 0 ? nullptr : FindObjectByID(system, classToken, item.mid(colon + 1), true);
    resolved = o != nullptr;
    if (o) s.Objects.push_back(o);
    if (!resolved || end < 0) break;
  }
  // The last resolved object decides the class. When there is none, just the two classification
  // classes are recognised by their names, and other names keep the root class.
  if (!s.Objects.empty()) {
    s.ObjectClass = &s.Objects.back()->classInfo();
  } else if (classToken.compare(QLatin1String("ClassificationNode"), Qt::CaseInsensitive) == 0) {
    s.ObjectClass = &TClassificationNode::staticClassInfo();
  } else if (classToken.compare(QLatin1String("ClassificationLeaf"), Qt::CaseInsensitive) == 0) {
    s.ObjectClass = &TClassificationLeaf::staticClassInfo();
  }
  return s;
}

// Adds an outer element, so GetObject keeps its answer unless the path was empty. Kind and
// ObjectClass are left as they were.
void TSavedObject::InsertObject(BusinessObject* object) { Objects.insert(Objects.begin(), object); }

BusinessObject* TSavedObject::GetObject() const { return Objects.empty() ? nullptr : Objects.back(); }

QString TSavedObject::GetReference() const {
  if (Objects.empty() || !Objects.back()) return Reference;
  QString text = QString::number(Kind);
  for (size_t i = 0; i + 1 < Objects.size(); ++i)
    if (Objects[i]) text += QLatin1Char(';') + element(Objects[i]);
  // Kind 0 with Material A and Sortament B gives "0;Material:A^Sortament:B".
  return text + QLatin1Char('^') + element(Objects.back());
}

QString TSavedObject::GetCaption() const {
  if (!CaptionText.isEmpty()) return CaptionText;
  if (Objects.empty()) return {};
  TSortamentEx* instance = nullptr;
  TMaterial* material = nullptr;
  TSortament* sortament = nullptr;
  TProcessing* processing = nullptr;
  // Sorts the path by class; of two objects of one class the later one stays. Null entries fall
  // through, since dynamic_cast of null is null.
  for (BusinessObject* o : Objects) {
    if (auto* x = dynamic_cast<TSortamentEx*>(o)) instance = x;
    if (auto* x = dynamic_cast<TMaterial*>(o)) material = x;
    if (auto* x = dynamic_cast<TSortament*>(o)) sortament = x;
    if (auto* x = dynamic_cast<TProcessing*>(o)) processing = x;
  }
  const auto materialCaption = [&] { return withDocument(material, material->Get_gost_Mat()); };
  const auto sortamentCaption = [&] { return withDocument(sortament, sortament->Get_gost_SORT()); };
  // The order of these tests is the rule: an instance outranks the rest, and a material together
  // with a sortament is captioned by whichever of them ends the path.
  if (instance) return instance->Get_DisplayName();
  if (material && sortament) {
    if (GetObject() == material) return materialCaption();
    if (GetObject() == sortament) return sortamentCaption();
    return {};
  }
  if (material) return materialCaption();
  if (sortament) return sortamentCaption();
  if (processing) return withDocument(processing, processing->Get_gost_PROC());
  // None of the classes above is on the path, so its front entry is described, not its last.
  BusinessObject* first = Objects.front();
  if (!first) {
    if (ObjectClass == &TClassificationNode::staticClassInfo()) return QString::fromUtf8(kNodeUnavailable);
    if (ObjectClass == &TClassificationLeaf::staticClassInfo()) return QString::fromUtf8(kLeafUnavailable);
    return {};
  }
  if (auto* o = dynamic_cast<TNameAbleObject*>(first)) return o->Get_DisplayName();
  if (auto* o = dynamic_cast<TClassificationLeaf*>(first)) return o->Get_Designation();
  if (auto* o = dynamic_cast<TClassificationNode*>(first)) return o->Get_Name();
  return {};
}

NodeImages TSavedObject::GetNodeImages(bool expanded) const {
  if (FolderIndex >= 0) return expanded ? NodeImages{2, 3, false} : NodeImages{0, 1, false};
  return ObjectNodeImages(GetObject(), expanded);
}

QString GetObjectReference(BusinessObject* object) {
  const auto kind = [object](int k) { return QString::number(k) + QLatin1Char('^') + element(object); };
  if (dynamic_cast<TMaterial*>(object) || dynamic_cast<TMaterialGroup*>(object)) return kind(0);
  if (auto* ex = dynamic_cast<TSortamentEx*>(object)) {
    TSortamentMaterial* link = ex->Get_sortamentMaterial();
    TMaterial* material = link ? link->Get_material() : nullptr;
    TSortament* sortament = link ? link->Get_sortament() : nullptr;
    // A missing material or sortament leaves its identifier empty, but its element is still
    // written, so the text keeps its four parts.
    return QStringLiteral("0^Material:%1;Sortament:%2^SortamentEx:%3")
        .arg(material ? material->Get_ObjectID() : QString(),
             sortament ? sortament->Get_ObjectID() : QString(), ex->Get_ObjectID());
  }
  if (auto* s = dynamic_cast<TSortament*>(object)) {
    TGOST_SORT* standard = s->Get_gost_SORT();
    // A sortament is placed under its document, in the same tree number 4 that a GOST_SORT object
    // gets.
    return QStringLiteral("4^GOST_SORT:%1^Sortament:%2")
        .arg(standard ? standard->Get_ObjectID() : QString(), s->Get_ObjectID());
  }
  if (dynamic_cast<TShape*>(object) || dynamic_cast<TShapeGroup*>(object)) return kind(2);
  if (dynamic_cast<TProcessing*>(object) || dynamic_cast<TProcessingGroup*>(object)) return kind(1);
  if (dynamic_cast<TGOST_Mat*>(object)) return kind(3);
  if (dynamic_cast<TGOST_SORT*>(object)) return kind(4);
  if (dynamic_cast<TGOST_TU*>(object)) return kind(5);
  if (dynamic_cast<TGost_Proc*>(object)) return kind(6);
  if (dynamic_cast<TClassificationLeaf*>(object) || dynamic_cast<TClassificationNode*>(object))
    return kind(7);
  // A null object ends here too, because all the casts above fail for it.
  return {};
}

}  // namespace catalogue

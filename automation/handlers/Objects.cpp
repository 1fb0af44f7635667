// Object lists: the objects of a class, the classes a client accepts, group
// trees and members, the sortaments of an object and the substitutes of a
// material or sortament instance.
#include <QSet>
#include <algorithm>
#include <optional>

#include "automation/Actions.h"
#include "automation/BOMatConst.h"
#include "automation/ProviderHost.h"
#include "automation/RequestCommon.h"
#include "automation/handlers/Handlers.h"
#include "catalogue/AvailableClasses.h"
#include "catalogue/Designation.h"
#include "catalogue/SavedObject.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/Meta.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/pellund/Pellund.h"

namespace automation::handlers {
namespace {

using pellund::IBORequest;
using pellund::IBOResponse;
using Objects = std::vector<bo::BusinessObject*>;

// Every live object of the class; stored ones come from the database when
// the system has one.
Objects allInstances(bo::ObjectSystem& system, const bo::ClassInfo& cls) {
  // The class name comes from the model's ClassInfo, so a class called Material is asked for as
  // "Material.allInstances". The same text serves the database query and the in-memory evaluation.
  const QString text = cls.name + QStringLiteral(".allInstances");
  auto* mapper = bo::PersistenceMapper::of(system);
  const bo::ocl::Element all =
      mapper ? bo::evaluateQuery(*mapper, text) : bo::ocl::evaluate(system, nullptr, text);
  Objects out;
  out.reserve(all.objects.size());
  // Deleted objects can still turn up in the answer, so they are dropped here. A caller that
  // re-reads rows afterwards has to test isDeleted() again, as AnswerGetObjects does.
  for (bo::BusinessObject* o : all.objects)
    if (!o->isDeleted()) out.push_back(o);
  return out;
}

// Compares as the user's locale sorts, not by character code. The sort is stable, so objects with
// equal names keep the order they came in.
void sortByName(Objects& objects) {
  std::stable_sort(objects.begin(), objects.end(), [](bo::BusinessObject* a, bo::BusinessObject* b) {
    return MemberText(a, "Name").localeAwareCompare(MemberText(b, "Name")) < 0;
  });
}

// Reads the three texts by member name, so objects of unrelated classes can be listed the same
// way. The new entry is returned so that a caller can add attributes or children to it, as
// writeSubstitute does.
pellund::IBOObject* addListed(pellund::IBOObjectCollection& target, bo::BusinessObject* o) {
  return target.Add(MemberText(o, "ClassID"), MemberText(o, "ObjectID"), MemberText(o, "DisplayName"));
}

// "get" answers the table of class IDs with their display names, "set" takes over the classes a
// client accepts. An absent or unsuitable Action ends the request before either branch.
void answerAvClasses(IBORequest& request, IBOResponse& response) {
  const QString action = ReadRequestAttribute(request, response, "Action", true);
  if (action == QLatin1String(AbsentMarker)) return;
  if (!CheckAttributeValue(request, response, "Action", {"get", "set"})) return;
  if (action.toLower() == "get") {
    response.Attributes().Clear();
    // The two tables are read in parallel by index: entry i of ClassDisplayNames() must name entry
    // i of ClassIdTable(). A class added to one table needs its counterpart at the same position
    // in the other.
    for (int i = 0; i < ClassIdTable().size(); ++i)
      response.Attributes().Add(ClassIdTable().at(i), ClassDisplayNames().at(i));
    return;
  }
  // For "set" the attribute names are the class IDs and their values are not looked at. Names that
  // are no known class ID are skipped without an error, so a request with none of them passes on
  // an empty list.
  QStringList accepted;
  const pellund::IBOAttributeCollection& in = request.Attributes();
  for (int i = 0; i < in.Count(); ++i)
    if (IsKnownClassID(in.Item(i)->Name())) accepted << in.Item(i)->Name();
  catalogue::SetAvailableClasses(accepted);
}

// `current`: the groups of the class the database holds now; groups others
// deleted since they were read are left out, new ones are there.
void writeGroupTree(pellund::IBOObjectCollection& target, const QString& classId, const Objects& groups,
                    const QSet<bo::BusinessObject*>& current) {
  for (bo::BusinessObject* o : groups) {
    auto* group = dynamic_cast<TAbsTreeNode*>(o);
    // Leaving out a group here leaves out its whole subtree, because its children are reached
    // through it alone.
    if (!group || group->isDeleted()) continue;
    // A property definition group with a status other than 0 is hidden together with everything
    // below it. Other group classes have no such test.
    if (auto* defs = dynamic_cast<TPropDefGroup*>(group); defs && defs->Get_Status() != 0) continue;
    // Nodes carry the class ID of the request at every depth of the tree.
    pellund::IBOObject* result = target.Add(classId, group->Get_ObjectID(), group->Get_DisplayName());
    Objects children;
    // Parts that are not tree nodes are passed over, since groupmembers lists those. A group
    // created here but not yet stored is missing from `current`, hence the separate isNew() test;
    // without it, unsaved groups would vanish from the tree.
    for (bo::BusinessObject* part : group->Get_parts())
      if (dynamic_cast<TAbsTreeNode*>(part) && (part->isNew() || current.contains(part)))
        children.push_back(part);
    sortByName(children);
    // Children go into the collection of the entry just added, which gives the nesting. The
    // recursion stops at a group without child groups, where `children` is empty.
    writeGroupTree(result->Objects(), classId, children, current);
  }
}

void answerClassifier(IBORequest& request, IBOResponse& response) {
  bo::ObjectSystem& system = RequireCatalogue();
  const QString classId = ReadRequestAttribute(request, response, "ClassID", true);
  if (classId == QLatin1String(AbsentMarker)) return;
  if (!CheckAttributeValue(request, response, "ClassID", GroupClassTable())) return;
  const bo::ClassInfo* cls = system.model().findClass(classId);
  // A class that passed the table check but is not in the model ends the request with nothing
  // listed and no error set here.
  if (!cls) return;
  // One read of the class's rows for the whole tree.
  const Objects all = allInstances(system, *cls);
  // The set makes the membership test in writeGroupTree cheap for each part, while the list keeps
  // the order needed for sorting.
  const QSet<bo::BusinessObject*> current(all.begin(), all.end());
  Objects roots;
  // Groups without a parent start the tree. The others are not added here, since they are written
  // below their parents; adding them as well would list them twice.
  for (bo::BusinessObject* o : all)
    if (auto* group = dynamic_cast<TAbsTreeNode*>(o); group && !group->Get_partOf()) roots.push_back(o);
  sortByName(roots);
  writeGroupTree(response, classId, roots, current);
}

void answerGroupMembers(IBORequest& request, IBOResponse& response) {
  bo::ObjectSystem& system = RequireCatalogue();
  bo::BusinessObject* object = nullptr;
  if (!ReadRequestObject(request, response, GroupClassTable(), object)) return;
  auto* group = dynamic_cast<TAbsTreeNode*>(object);
  // The class of the members is derived from the class of the group by removing "group" in any
  // letter case: "PropDefGroup" becomes "PropDef". A new group class has to follow this naming, or
  // findClass() yields nothing and the answer stays empty.
  QString memberClass = request.Attributes().Find("ClassID")->Value();
  memberClass.remove(QStringLiteral("group"), Qt::CaseInsensitive);
  const bo::ClassInfo* cls = system.model().findClass(memberClass);
  if (!group || !cls) return;
  const Objects parts = CurrentObjects(group, *group->classInfo().members[TAbsTreeNode::kparts], cls);
  // The rows are read again before filtering and sorting, because both use stored state:
  // isDeleted() for the filter and the name for the order.
  ReadStoredAgain(parts);
  Objects members;
  // A group's parts can include subgroups as well as members. isA() keeps the member class and the
  // classes derived from it.
  for (bo::BusinessObject* part : parts)
    if (part->classInfo().isA(*cls) && !part->isDeleted()) members.push_back(part);
  sortByName(members);
  for (bo::BusinessObject* member : members) addListed(response, member);
}

void answerSortaments(IBORequest& request, IBOResponse& response) {
  RequireCatalogue();
  bo::BusinessObject* object = nullptr;
  if (!ReadRequestObject(request, response, {"Material", "Shape", "Processing"}, object)) return;
  if (ReadRequestAttribute(request, response, "Options", true) == QLatin1String(AbsentMarker)) return;
  int options = 0;
  if (!ReadIntegerAttribute(request, response, "Options", options)) return;
  // Only these two lists exist; another value would answer an empty list
  // that reads as "no sortaments".
  if (options != 0 && options != 1)
    return SetResponseError(response, ErrBadValue, rs::BadAttributeValue,
                            {request.Name(), request.Attributes().Find("Options")->Value(), "Options"});
  // Material, shape and processing each list their sortaments.
  const bo::MemberInfo* list = object->classInfo().findMember(u"sortament");
  // A class without a "sortament" member gives an empty list instead of an error.
  Objects sortaments = list ? CurrentObjects(object, *list) : Objects{};
  // Options 1 keeps the sortaments whose AbilityVisible is set, and 0 keeps the hidden ones too.
  // The cast relies on the "sortament" link holding TSortament objects.
  std::erase_if(sortaments, [&](bo::BusinessObject* o) {
    return options == 1 && !static_cast<TSortament*>(o)->Get_AbilityVisible();
  });
  sortByName(sortaments);
  for (bo::BusinessObject* s : sortaments) addListed(response, s);
}

// The substitution links of a material, by the substitute's name.
std::vector<TSubstitution*> substitutions(TMaterial* material) {
  std::vector<TSubstitution*> links;
  for (bo::BusinessObject* o :
       CurrentObjects(material, *material->classInfo().members[TMaterial::ksubstitutesSubstitution])) {
    auto* link = static_cast<TSubstitution*>(o);
    // Links without a substitute are dropped here, so the comparison below and the callers can use
    // Get_substitutes() without a null test.
    if (link->Get_substitutes()) links.push_back(link);
  }
  std::stable_sort(links.begin(), links.end(), [](TSubstitution* a, TSubstitution* b) {
    return a->Get_substitutes()->Get_Name().localeAwareCompare(b->Get_substitutes()->Get_Name()) < 0;
  });
  return links;
}

// The entry stands for the substitute material, but its Description is taken from the link, so it
// describes the substitution. The material's standards document, if it has one, becomes a child
// entry.
pellund::IBOObject* writeSubstitute(pellund::IBOObjectCollection& target, TSubstitution* link) {
  TMaterial* substitute = link->Get_substitutes();
  pellund::IBOObject* result = addListed(target, substitute);
  result->Attribute("Description")->SetAsString(QString::fromUtf8(link->Get_Description()));
  result->Attribute("Location")->SetAsString(catalogue::GetObjectReference(substitute));
  if (TGOST_Mat* doc = substitute->Get_gost_Mat()) addListed(result->Objects(), doc);
  return result;
}

// The substitute's instances of the instance's sortament and typo-size text.
Objects sameSizeInstances(TMaterial* substitute, TSortament* sortament, const QString& size) {
  Objects found;
  for (bo::BusinessObject* l : substitute->Get_SortamentMaterial()) {
    auto* link = static_cast<TSortamentMaterial*>(l);
    // The sortament is compared by identity: the substitute must be linked to the very same
    // sortament object as the original instance.
    if (link->Get_sortament() != sortament) continue;
    for (bo::BusinessObject* i : link->Get_sortamentEx()) {
      auto* instance = static_cast<TSortamentEx*>(i);
      TTypoSizeValue* value = instance->Get_typoSizeValue();
      // The size is compared by its text, so instances with different TTypoSizeValue objects match
      // when both read the same. Instances without a size cannot match.
      if (!instance->isDeleted() && value && value->Get_ItemValue() == size) found.push_back(instance);
    }
  }
  sortByName(found);
  return found;
}

void answerSubstitutes(IBORequest& request, IBOResponse& response) {
  RequireCatalogue();
  const QString classId = ReadRequestAttribute(request, response, "ClassID", true);
  if (classId == QLatin1String(AbsentMarker)) return;
  if (!CheckAttributeValue(request, response, "ClassID", {"Material", "SortamentEx"})) return;
  const QString objectId = ReadRequestAttribute(request, response, "ObjectID", true);
  if (objectId == QLatin1String(AbsentMarker)) return;
  bo::BusinessObject* object = FindRequestObject(request, response, "ObjectID", classId, objectId);
  if (!object) return;
  // Once the object is found the answer counts as a success, even if no substitute is listed
  // afterwards.
  response.SetError(0, QString());
  // For a material the substitutes are listed as they are. For a sortament instance the list goes
  // on to the substitute's instances of the same size.
  if (auto* material = dynamic_cast<TMaterial*>(object)) {
    for (TSubstitution* link : substitutions(material)) writeSubstitute(response, link);
    return;
  }
  auto* instance = dynamic_cast<TSortamentEx*>(object);
  TSortamentMaterial* own = instance ? instance->Get_sortamentMaterial() : nullptr;
  TMaterial* material = own ? own->Get_material() : nullptr;
  TTypoSizeValue* size = instance->Get_typoSizeValue();
  if (!material || !size) return;
  for (TSubstitution* link : substitutions(material)) {
    const Objects found =
        sameSizeInstances(link->Get_substitutes(), own->Get_sortament(), size->Get_ItemValue());
    // A substitute without an instance of this sortament and size is left out entirely, so the
    // test has to come before writeSubstitute adds the entry.
    if (found.empty()) continue;
    pellund::IBOObject* result = writeSubstitute(response, link);
    for (bo::BusinessObject* o : found) {
      auto* other = static_cast<TSortamentEx*>(o);
      // The matching instances are placed below their material, after its standards document when
      // there is one.
      pellund::IBOObject* child =
          result->Objects().Add(MemberText(other, "ClassID"), other->Get_ObjectID(), other->Get_Name());
      child->Attribute("Code")->SetAsString(other->Get_Code());
      child->Attribute("Status")->SetAsString(QString::number(other->Get_Status()));
      child->Attribute("Location")->SetAsString(catalogue::GetObjectReference(other));
      catalogue::TSortamentExDesignation designation;
      designation.SetSortamentEx(other);
      child->Attribute("Designation")->SetAsString(catalogue::TranslateDesignation(designation.GetXML(), 0));
    }
  }
}

}  // namespace

// The handlers are found by these action names and keep no data of their own between requests.
void RegisterObjectHandlers() {
  RegisterAction({"avclasses"}, answerAvClasses);
  RegisterAction({"classifier"}, answerClassifier);
  RegisterAction({"groupmembers"}, answerGroupMembers);
  RegisterAction({"sortaments"}, answerSortaments);
  RegisterAction({"substitutes"}, answerSubstitutes);
}

void AnswerGetObjects(const QString& classId, int options, pellund::IBOResponse& response) {
  bo::ObjectSystem& system = RequireCatalogue();
  const bo::ClassInfo* cls = system.model().findClass(classId);
  if (!cls) return;
  // One read for the whole list: what one object lazily wants (its
  // description) is read for all of them at once.
  std::optional<bo::PersistenceMapper::ReadAction> reading;
  // A system without a database has no mapper, and then no read action is opened. The optional
  // lives to the end of the function, so it also covers the lazy reads made while WriteObjectList
  // writes the entries.
  if (auto* mapper = bo::PersistenceMapper::of(system)) reading.emplace(*mapper);
  // Objects read before may have been changed by another program since;
  // those the list reads now are current.
  const Objects held = system.extentObjects(*cls);
  // `held` has to be taken before this query. Afterwards the extent would also contain the objects
  // just loaded, and they would be read a second time for nothing.
  Objects all = allInstances(system, *cls);
  ReadStoredAgain(held);
  // allInstances filtered before the second read, which can reveal further deletions, so the list
  // is filtered once more before it is written.
  std::erase_if(all, [](bo::BusinessObject* o) { return o->isDeleted(); });
  WriteObjectList(all, response, options);
}

}  // namespace automation::handlers

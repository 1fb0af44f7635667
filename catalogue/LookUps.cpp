/*
 * Turns identifiers, codes, statuses and tree kinds into catalogue objects, and works out the path
 * and images of a tree node. The look-ups by identifier, code and status build an OCL condition,
 * bind its values as variables and hand both to one helper, which asks the database or memory and
 * drops deleted objects. When the database has no answer, a memory search may follow, with its own
 * rule about what still counts. A property definition that is missing is created during the
 * look-up, so even reading a named setting can change the system.
 */
#include "catalogue/LookUps.h"

#include "catalogue/LegacyDispatcher.h"
#include "core/Messages.h"
#include "model/MaterialClasses_classes.h"
#include "model/hooks/SharedHooks.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/objsys/persist/PersistenceMapper.h"

namespace catalogue {

namespace {

using bo::BusinessObject;

// A class name from outside becomes the model's own spelling, or the query
// error a text naming an unknown class would give.
const bo::ClassInfo& modelClass(bo::ObjectSystem& system, const QString& className) {
  const bo::ClassInfo* cls = system.model().findClass(className);
  if (!cls) throw bo::ocl::OclError(QStringLiteral("Unknown class \"%1\"").arg(className), className, 0);
  return *cls;
}

// Where a query runs. Database is a wish rather than a promise: selectObjects searches memory when
// the system has no mapper.
enum class Where { Database, Memory };

// "<Class>.allInstances->select(<condition>)" with the values as variables;
// objects deleted in memory are left out.
std::vector<BusinessObject*> selectObjects(bo::ObjectSystem& system, const bo::ClassInfo& cls,
                                           const QString& condition, const bo::ocl::Variables& vars,
                                           Where where) {
  // For the class Context and the condition "objectID = varID" the text is
  // "Context.allInstances->select(objectID = varID)". The condition must name its values by the
  // variables in `vars`, since it goes into the text unescaped.
  const QString text = cls.name + QStringLiteral(".allInstances->select(") + condition + QLatin1Char(')');
  bo::PersistenceMapper* mapper = where == Where::Database ? bo::PersistenceMapper::of(system) : nullptr;
  const bo::ocl::Element e = mapper
                                 ? bo::evaluateQuery(*mapper, text, &vars, bo::EvalMode::DatabaseThenMemory)
                                 : bo::ocl::evaluate(system, nullptr, text, &vars);
  // The answer may be one object or a list, so both forms are gathered into one vector.
  std::vector<BusinessObject*> out;
  if (e.kind == bo::ocl::Element::Kind::Object) out.push_back(e.object);
  for (BusinessObject* o : e.objects)
    if (o && !o->isDeleted()) out.push_back(o);
  // The loop above has already skipped deleted list members, so just the single object pushed
  // before it can still be a deleted one, and that one stands in front.
  if (!out.empty() && out.front()->isDeleted()) out.erase(out.begin());
  return out;
}

// A null text would be bound as SQL NULL, which equals nothing.
bo::ocl::Element text(const QString& value) {
  return bo::ocl::Element::fromValue(value.isNull() ? QStringLiteral("") : value);
}

// Name is looked up at run time because the caller may pass an object of any model class; a class
// without that member gives an empty text.
QString nameOf(BusinessObject* o) {
  const bo::MemberInfo* m = o->classInfo().findMember(u"Name");
  return m ? o->value(m->index).toString() : QString();
}

}  // namespace

BusinessObject* FindObjectByID(bo::ObjectSystem& system, const QString& className, const QString& objectID,
                               bool inDatabase) {
  const bo::ClassInfo& cls = modelClass(system, className);
  bo::ocl::Variables vars;
  // The prefix is matched with regard to case and cut off before the search: "EK_12" binds "12" as
  // varKey. This branch asks for the database whatever `inDatabase` says, and returns without
  // trying the text as an ObjectID.
  if (objectID.startsWith(QLatin1String("EK_"))) {
    // A class without external keys holds no such element.
    if (!cls.findMember(u"ExtKey") || !cls.findMember(u"RootKey")) return nullptr;
    vars.set(QStringLiteral("varKey"), text(objectID.mid(3)));
    // The same external key may occur under several root keys, so the condition needs both. With
    // no dispatcher the root is bound as an empty text.
    const TMaterialsLegacyDataDispatcher* d = CurrentLegacyDispatcher();
    vars.set(QStringLiteral("varRoot"), text(d ? d->CurrentRootKey : QString()));
    const auto found = selectObjects(system, cls, QStringLiteral("(extKey = varKey) and (rootKey = varRoot)"),
                                     vars, Where::Database);
    return found.empty() ? nullptr : found.front();
  }
  vars.set(QStringLiteral("varID"), text(objectID));
  const QString condition = QStringLiteral("objectID = varID");
  auto found = selectObjects(system, cls, condition, vars, inDatabase ? Where::Database : Where::Memory);
  // New objects are not in the database yet; a stored one the database no
  // longer holds was deleted by another program.
  if (found.empty() && inDatabase) {
    found = selectObjects(system, cls, condition, vars, Where::Memory);
    // With a mapper, an object that is not new should have been found by the first search, so
    // finding it in memory alone means it is gone from the database and it is dropped. Without a
    // mapper memory is the sole source and its matches stay.
    if (bo::PersistenceMapper::of(system))
      std::erase_if(found, [](BusinessObject* o) { return !o->isNew(); });
  }
  return found.empty() ? nullptr : found.front();
}

// The code is trimmed before it is compared, so " A1 " looks for "A1"; a blank code has no
// holders. Materials are tried just when no instance matched, so the two kinds are never mixed in
// one answer.
std::vector<BusinessObject*> CodeHolders(bo::ObjectSystem& system, const QString& code) {
  const QString trimmed = code.trimmed();
  if (trimmed.isEmpty()) return {};
  bo::ocl::Variables vars;
  vars.set(QStringLiteral("varCode"), text(trimmed));
  const QString condition = QStringLiteral("code = varCode");
  auto found = selectObjects(system, TSortamentEx::staticClassInfo(), condition, vars, Where::Database);
  if (found.empty())
    found = selectObjects(system, TMaterial::staticClassInfo(), condition, vars, Where::Memory);
  return found;
}

// `count` separates the two reasons for null: 0 means nobody has the code, 2 or more that it is
// ambiguous.
BusinessObject* FindByCode(bo::ObjectSystem& system, const QString& code, int& count) {
  const auto found = CodeHolders(system, code);
  count = int(found.size());
  return count == 1 ? found.front() : nullptr;
}

// The sortaments of a material and its link objects are read as parallel lists, so the index found
// in the first picks the link in the second. The count is checked in case the link list is
// shorter.
TSortamentMaterial* FindSortamentMaterial(TMaterial* material, TSortament* sortament) {
  if (!material || !sortament) return nullptr;
  const int i = material->Get_sortament().IndexOf(sortament);
  if (i < 0) return nullptr;
  auto links = material->Get_SortamentMaterial();
  return i < links.Count() ? links.GetItem(i) : nullptr;
}

// `propType` and `code` matter just when a definition is made; one that is found keeps its own.
// Setting the status on the new one is what lets the next call find it instead of making another.
TPropDef* FindPropDefByStatus(bo::ObjectSystem& system, int status, int propType, const QString& code) {
  // The stored definitions are read first: a definition that is only in the
  // database must be found, never made a second time.
  if (bo::PersistenceMapper* mapper = bo::PersistenceMapper::of(system);
      mapper && !mapper->isExtentLoaded(TPropDef::staticClassInfo()))
    mapper->loadExtent(TPropDef::staticClassInfo());
  bo::ocl::Variables vars;
  vars.set(QStringLiteral("varStatus"), bo::ocl::Element::fromValue(status));
  // Memory is enough here, because the extent was loaded above, and it also holds a definition
  // created earlier but not stored yet.
  const auto found = selectObjects(system, TPropDef::staticClassInfo(), QStringLiteral("status = varStatus"),
                                   vars, Where::Memory);
  if (!found.empty()) return static_cast<TPropDef*>(found.front());
  auto* def = system.create<TPropDef>();
  def->Set_Status(status);
  def->Set_PropType(propType);
  def->Set_Code(code);
  return def;
}

PropDefVariables::PropDefVariables(std::function<TPropDef*()> definition)
    : definition_(std::move(definition)) {}

// Asking for the definition may create it, so with VariablesOf even this count can add an object
// to the system.
int PropDefVariables::Count() const { return definition_()->Get_items().Count(); }

QString PropDefVariables::ItemValue(int index) const {
  return definition_()->Get_items().GetItem(index)->Get_ItemValue();
}

void PropDefVariables::SetItemValue(int index, const QString& text) {
  definition_()->Get_items().GetItem(index)->Set_ItemValue(text);
}

// The definition is fetched once and kept for the whole call, so the item is created in the same
// system as the definition it is then linked to.
void PropDefVariables::AddItem(const QString& text) {
  TPropDef* def = definition_();
  auto* item = def->system().create<TPropDefEnumItem>();
  item->Set_ItemValue(text);
  item->Set_propDef(def);
}

// Nothing is looked up yet: the lambda keeps a reference to the system and runs
// FindPropDefByStatus on each use.
PropDefVariables VariablesOf(bo::ObjectSystem& system) {
  return PropDefVariables([&system] {
    return FindPropDefByStatus(system, modelhooks::kVariablesStatus, 1, QStringLiteral("Variables"));
  });
}

std::vector<BusinessObject*> FetchGroupTree(bo::ObjectSystem& system, const QString& kindName,
                                            bool withParts) {
  static const QStringList kinds{QStringLiteral("Material"), QStringLiteral("Shape"),
                                 QStringLiteral("Processing"), QStringLiteral("PropDef"),
                                 QStringLiteral("Context")};
  // The kind must match the list exactly, case included. It is checked before the class name is
  // built from it: "Shape" becomes "ShapeGroup".
  if (!kinds.contains(kindName)) throw veltrano::Error(QStringLiteral("No group tree \"%1\"").arg(kindName));
  const bo::ClassInfo& cls = modelClass(system, kindName + QStringLiteral("Group"));
  if (bo::PersistenceMapper* mapper = bo::PersistenceMapper::of(system)) mapper->loadExtent(cls);
  std::vector<BusinessObject*> groups;
  for (BusinessObject* o : system.extentObjects(cls))
    if (!o->isDeleted()) groups.push_back(o);
  // The parts of all groups are fetched together, which spares a request per group when the tree
  // is walked. Without a mapper or without groups there is nothing to fetch.
  if (bo::PersistenceMapper* mapper = bo::PersistenceMapper::of(system);
      withParts && mapper && !groups.empty())
    mapper->fetchLink(groups, *cls.findMember(u"parts"));
  return groups;
}

// Works on a copy, and takes out each occurrence of the marker, not just one at the start.
QString StripSortMarker(const QString& text) {
  QString out = text;
  return out.remove(core::Msg(core::rs::NameMarker));
}

// Climbs through partOf and puts each name in front of the earlier ones: a material "Steel" in the
// group "Metals" gives "Metals", "Steel". The climb ends at an object whose class has no single
// partOf role or whose role is empty, so the chain must not contain a cycle. A null object gives
// an empty path.
QStringList GetObjectPath(BusinessObject* object) {
  QStringList path;
  for (BusinessObject* o = object; o;) {
    path.prepend(StripSortMarker(nameOf(o)));
    const bo::MemberInfo* up = o->classInfo().findMember(u"partOf");
    o = up && up->kind == bo::MemberKind::SingleRole ? o->single(up->index) : nullptr;
  }
  return path;
}

// The tests run from top to bottom and the first matching class decides. `expanded` matters for
// groups and classification nodes alone, which show 2 and 3 when open and 0 and 1 when closed.
NodeImages ObjectNodeImages(BusinessObject* object, bool expanded) {
  const auto pair = [](int a, int b) { return NodeImages{a, b, false}; };
  const NodeImages group = expanded ? pair(2, 3) : pair(0, 1);
  if (dynamic_cast<TAbsTreeNode*>(object) || dynamic_cast<TClassificationNode*>(object)) return group;
  if (dynamic_cast<TMaterial*>(object)) return pair(12, 13);
  if (dynamic_cast<TGOST*>(object)) return pair(6, 7);
  if (dynamic_cast<TSortament*>(object)) return pair(14, 15);
  if (dynamic_cast<TShape*>(object)) return pair(8, 9);
  if (dynamic_cast<TProcessing*>(object)) return pair(10, 11);
  if (dynamic_cast<TMUnit*>(object)) return pair(16, 17);
  if (auto* leaf = dynamic_cast<TClassificationLeaf*>(object)) {
    // A classification leaf borrows the images of the kind of object it stands for, so "Material"
    // in any case gives 12 and 13, as for a material itself.
    const QString cls = leaf->Get_ExtClassID();
    if (cls.compare(QLatin1String("MATERIAL"), Qt::CaseInsensitive) == 0) return pair(12, 13);
    if (cls.compare(QLatin1String("SORTAMENTEX"), Qt::CaseInsensitive) == 0) return pair(14, 15);
    return NodeImages{4, 4, true};
  }
  // Also reached for a null object, since each cast above then gives null.
  return pair(4, 4);
}

}  // namespace catalogue

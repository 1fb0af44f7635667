/*
 * Keeps pointers to copied model objects in a flat list and in groups by class name, and builds
 * new model objects from copied ones. Add and Remove change both lists together and then call the
 * registered handlers with the total count. Deletion events of the model lead into Remove, so a
 * deleted object does not stay behind as a dangling pointer. The paste routines do not read the
 * clipboard themselves: the caller hands them the source objects.
 */
#include "catalogue/ClipBoard.h"

#include <algorithm>

#include "catalogue/BoldDataModule.h"
#include "catalogue/Categories.h"
#include "catalogue/Designation.h"
#include "catalogue/InstanceHash.h"
#include "catalogue/PropertyValues.h"
#include "model/MaterialClasses_classes.h"
#include "model/ModelServices.h"

namespace catalogue {

namespace {
QString groupName(const QString& className) { return className.toUpper(); }
}  // namespace

// The index holds only until a group is inserted or erased, so use it at once.
int TBOClipBoard::IndexOfClass(const QString& className) const {
  const QString name = groupName(className);
  for (size_t i = 0; i < groups_.size(); ++i)
    if (groups_[i].name == name) return int(i);
  return -1;
}

QStringList TBOClipBoard::ClassNames() const {
  QStringList names;
  for (const Group& g : groups_) names << g.name;
  return names;
}

int TBOClipBoard::CountOf(const QString& className) const {
  const int i = IndexOfClass(className);
  return i < 0 ? 0 : int(groups_[i].objects.size());
}

std::vector<bo::BusinessObject*> TBOClipBoard::GetObjects(const QString& className) const {
  const int i = IndexOfClass(className);
  return i < 0 ? std::vector<bo::BusinessObject*>{} : groups_[i].objects;
}

// Null and an object already held return early, without a call to the listeners.
void TBOClipBoard::Add(bo::BusinessObject* object) {
  if (!object) return;
  const QString name = groupName(object->classInfo().name);
  // The lower bound is also the insertion point that keeps the groups sorted: with groups A and C,
  // adding to B finds C and inserts before it.
  auto it = std::lower_bound(groups_.begin(), groups_.end(), name,
                             [](const Group& g, const QString& n) { return g.name < n; });
  if (it == groups_.end() || it->name != name) it = groups_.insert(it, Group{name, {}});
  if (std::find(it->objects.begin(), it->objects.end(), object) != it->objects.end()) return;
  it->objects.push_back(object);
  all_.push_back(object);
  Notify();
}

void TBOClipBoard::Remove(bo::BusinessObject* object) {
  if (!object) return;
  // The flat list is cleaned first, whatever the group search finds below.
  std::erase(all_, object);
  const int i = IndexOfClass(object->classInfo().name);
  if (i < 0) return;
  auto& objects = groups_[i].objects;
  const auto it = std::find(objects.begin(), objects.end(), object);
  if (it == objects.end()) return;
  objects.erase(it);
  // An emptied group goes too, so ClassNames names only classes that have objects.
  if (objects.empty()) groups_.erase(groups_.begin() + i);
  Notify();
}

void TBOClipBoard::Clear(bool notify) {
  groups_.clear();
  all_.clear();
  if (notify) Notify();
}

void TBOClipBoard::AddClient(Handler handler, void* listener) {
  for (const Client& c : clients_)
    if (c.handler == handler && c.listener == listener) return;
  clients_.push_back({handler, listener});
  // This calls every registered client, not just the new one, so a handler must cope with an
  // unchanged count.
  Notify();
}

void TBOClipBoard::RemoveClient(Handler handler, void* listener) {
  const auto it = std::find_if(clients_.begin(), clients_.end(), [&](const Client& c) {
    return c.handler == handler && c.listener == listener;
  });
  if (it != clients_.end()) clients_.erase(it);
}

void TBOClipBoard::Notify() {
  // A copy, so a handler may register or unregister meanwhile.
  const auto clients = clients_;
  // The count is read anew for each call: if one handler changes the clipboard, the handlers after
  // it get the newer number.
  for (const Client& c : clients) c.handler(c.listener, Count());
}

int TBOClipBoard::CountOfSameSortament(TSortamentMaterial* link) const {
  if (!link) return 0;
  TSortament* sortament = link->Get_sortament();
  int n = 0;
  // The cast below relies on the group name, as a group holds only objects whose class has that
  // name.
  for (bo::BusinessObject* o : GetObjects(QStringLiteral("SortamentEx"))) {
    TSortamentMaterial* own = static_cast<TSortamentEx*>(o)->Get_sortamentMaterial();
    if (own && own->Get_sortament() == sortament) ++n;
  }
  return n;
}

TBOClipBoard& GetClipBoard() {
  static TBOClipBoard clipBoard;
  return clipBoard;
}

void InstallClipBoardServices(model::ModelServices& services) {
  services.objectDeleted.add([](TBusinessClassesRoot* object) { GetClipBoard().ObjectDeleted(object); });
}

int PasteSortamentEx(TSortamentEx* source, TSortamentMaterial* link,
                     const std::vector<TTypoSizeValue*>& values, bo::PersistenceMapper* mapper) {
  if (!source || !link) return 0;
  if (!mapper) mapper = CatalogueMapper();
  int created = 0;
  for (TTypoSizeValue* value : values) {
    // Skipped before anything is created, so the source's own place costs no object.
    if (link == source->Get_sortamentMaterial() && value == source->Get_typoSizeValue()) continue;
    RecomputeHashCodes(link, value);
    auto* instance = source->system().create<TSortamentEx>();
    instance->Set_typoSizeValue(value);
    instance->Set_sortamentMaterial(link);
    instance->Set_Status(source->Get_Status());
    CopyPropValues(source, instance);
    // The hash is taken only after place, status and property values are set, so that it is
    // computed from the finished content.
    instance->Set_HashCode(ComputeHashCode(instance));
    // With no mapper at all there is nothing to ask and the instance is kept. For three values,
    // one being the source's own place and one giving a hash already stored, the result is 1.
    if (!mapper || IsHashCodeUnique(*mapper, instance)) {
      instance->Set_Name(DesignationToStore(instance));
      MarkSortamentExApplicable(instance);
      ++created;
    } else {
      instance->Delete();
    }
  }
  return created;
}

void CopyPropValues(TPropHavingObject* source, TPropHavingObject* target) {
  if (!source || !target) return;
  // Copies of the lists: pasting onto the source itself adds to them.
  const auto links = source->objects(TPropHavingObject::kpropDefProperties);
  for (bo::BusinessObject* link : links) {
    const auto values = link->objects(TProperties::kpropValue);
    for (bo::BusinessObject* value : values) PasteNumericPropValue(static_cast<TPropValue*>(value), target);
  }
}

TPropDef* PastePropDef(TPropDef* source, TPropDefGroup* group) {
  if (!source) return nullptr;
  auto* def = source->system().create<TPropDef>();
  def->Set_partOf(group);
  def->Set_Name(source->Get_Name());
  def->Set_Description(source->Get_Description());
  def->Set_PropType(source->Get_PropType());
  def->Set_Code(source->Get_Code());
  def->Set_Status(source->Get_Status());
  def->Set_mEntityReference(source->Get_mEntityReference());
  // Each item is created anew and attached to the new definition, so the source keeps its own
  // items.
  const auto items = source->objects(TPropDef::kitems);
  for (bo::BusinessObject* o : items) {
    auto* item = source->system().create<TPropDefEnumItem>();
    item->Set_ItemValue(static_cast<TPropDefEnumItem*>(o)->Get_ItemValue());
    item->Set_propDef(def);
  }
  return def;
}

}  // namespace catalogue

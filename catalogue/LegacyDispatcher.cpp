/*
 * Keeps the records of legacy libraries, the current dispatcher and the classification tree's
 * prototype counts. CheckValue, CanAddObject and ExecuteCommand give fixed replies or do nothing.
 * CountClassificationNodes and LoadClassificationTree read the tree, the latter reporting progress
 * as it goes. TPrototypeCounter keeps the two counters on the nodes above a leaf in step as leaves
 * are added, changed or removed.
 */
#include "catalogue/LegacyDispatcher.h"

#include "catalogue/Session.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/persist/PersistenceMapper.h"

namespace catalogue {

namespace {
TMaterialsLegacyDataDispatcher* current = nullptr;

// Applies `change` (with prototype, without) to every node above the leaf.
void countAncestors(TClassificationLeaf* leaf, int withPrototype, int withoutPrototype) {
  // A leaf hangs on its node by partOfM and nodes on their parents by partOfG, so the climb ends
  // at a top node. A null or unattached leaf changes nothing. Each node passed also gets Status 0.
  for (TClassificationNode* node = leaf ? leaf->Get_partOfM() : nullptr; node; node = node->Get_partOfG()) {
    node->Set_Status(0);
    node->Set_CntWithPrototype(node->Get_CntWithPrototype() + withPrototype);
    node->Set_CntWithOutPrototype(node->Get_CntWithOutPrototype() + withoutPrototype);
  }
}
}  // namespace

int TLibraryInfo::GetFlags() const {
  auto it = records_.find(CurrentLibrary);
  return it == records_.end() ? 0 : it->second.Flags;
}

const std::vector<TFilterEntry>* TLibraryInfo::GetFilters() const {
  auto it = records_.find(CurrentLibrary);
  // Points into the stored record, so the pointer must not be used after Clear; null means the
  // current library has no record.
  return it == records_.end() ? nullptr : &it->second.Filters;
}

TLibraryInfo::Record& TLibraryInfo::Add(const QString& library) { return records_[library]; }

void TLibraryInfo::Clear() { records_.clear(); }

QStringList TLibraryInfo::Names() const {
  QStringList names;
  for (const auto& [name, record] : records_) names << name;
  return names;
}

TMaterialsLegacyDataDispatcher::TMaterialsLegacyDataDispatcher() { current = this; }

// A newer dispatcher may have taken over as current, and destroying the older one must not clear
// it.
TMaterialsLegacyDataDispatcher::~TMaterialsLegacyDataDispatcher() {
  // Unloading would send "Close" to a loaded library; none is ever loaded.
  if (current == this) current = nullptr;
}

bool TMaterialsLegacyDataDispatcher::CheckValue(const QString&, const QString&, QString&,
                                                const QString&) const {
  return true;
}

bool TMaterialsLegacyDataDispatcher::CanAddObject(const QString&, const QString&) const { return false; }

void TMaterialsLegacyDataDispatcher::ExecuteCommand(const QString&, const QString&, int) {}

TMaterialsLegacyDataDispatcher* CurrentLegacyDispatcher() { return current; }

QString MakeExtKeyID(const QString& externalKey) { return QStringLiteral("EK_") + externalKey; }

TClassificationLeaf* FindCurrentClassificationLeaf(TPropHavingObject* /*object*/) {
  const TMaterialsLegacyDataDispatcher* d = CurrentLegacyDispatcher();
  if (!d || !d->IsLoaded()) return nullptr;
  return nullptr;
}

int CountClassificationNodes(const Session& session) {
  if (!session.isOpen()) return 0;
  if (session.mapper) session.mapper->loadExtent(TClassificationNode::staticClassInfo());
  return bo::ocl::evaluate(*session.system, nullptr, u"ClassificationNode.allInstances->size").value.toInt();
}

void LoadClassificationTree(TClassification* classification, const TLoadProgress& progress, void* host) {
  if (!classification) return;
  int count = 0;
  std::vector<TClassificationNode*> pending;
  // The classification lists every node it holds; the walk starts at its
  // top nodes, so each node is read and counted once.
  for (bo::BusinessObject* n : classification->Get_classificationNode())
    if (!static_cast<TClassificationNode*>(n)->Get_partOfG())
      pending.push_back(static_cast<TClassificationNode*>(n));
  // The node added last is taken first, and progress gets a running count, 1, 2, 3, with no total.
  // The parts are read even without a progress callback, because reading them is what loads the
  // tree.
  while (!pending.empty()) {
    TClassificationNode* node = pending.back();
    pending.pop_back();
    if (progress) progress(host, 1, ++count);
    // Reading the parts loads the node's sub-nodes.
    for (bo::BusinessObject* child : node->Get_partsG())
      pending.push_back(static_cast<TClassificationNode*>(child));
  }
}

// Counts the leaf as one without a prototype, so it must be attached first and get its prototype
// through SetPrototype afterwards.
void TPrototypeCounter::AddLeaf(TClassificationLeaf* leaf) { countAncestors(leaf, 0, 1); }

// The counters move before the new prototype is stored, because the old one tells whether the leaf
// changes sides. A first prototype turns counts of 2 with and 3 without into 3 and 2; swapping one
// prototype for another changes neither.
void TPrototypeCounter::SetPrototype(TClassificationLeaf* leaf, TPropHavingObject* object) {
  if (!leaf) return;
  const bool had = leaf->Get_protoType() != nullptr;
  if (object && !had) countAncestors(leaf, 1, -1);
  if (!object && had) countAncestors(leaf, -1, 1);
  leaf->Set_protoType(object);
}

// The leaf must still be attached and keep its prototype here, as both decide which counters go
// down.
void TPrototypeCounter::RemoveLeaf(TClassificationLeaf* leaf) {
  if (!leaf) return;
  if (leaf->Get_protoType())
    countAncestors(leaf, -1, 0);
  else
    countAncestors(leaf, 0, -1);
}

}  // namespace catalogue

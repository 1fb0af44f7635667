// Derived members whose rules belong to the model itself: the category-class
// members, the in-memory flags, and the model's own operations.
#include "model/MaterialClasses_classes.h"
#include "model/ModelServices.h"

namespace {

// Refreshes the object's category-class descriptor, then returns it.
const model::CategoryClassDescriptor* refreshedDescriptor(TCategoryObject* o) {
  model::modelServices().assignCategoryClass(o);
  return model::categoryClassOf(o->Tag);
}

}  // namespace

// ---- category class of a category object

void TCategoryObject::Derive_CategoryClassCanAssign(bo::DerivedMember& member, bo::Subscriber&) {
  const auto* d = refreshedDescriptor(this);
  member.setValue(d && d->canAssign());
}

void TCategoryObject::Derive_CategoryClassVisible(bo::DerivedMember& member, bo::Subscriber&) {
  const auto* d = refreshedDescriptor(this);
  member.setValue(d && d->visible());
}

void TCategoryObject::Derive_CategoryClassIsGroup(bo::DerivedMember& member, bo::Subscriber&) {
  const auto* d = refreshedDescriptor(this);
  member.setValue(d && d->isGroup());
}

void TCategoryObject::Derive_CategoryClassName(bo::DerivedMember& member, bo::Subscriber&) {
  const auto* d = refreshedDescriptor(this);
  member.setValue(d ? d->caption() : QString());
}

// Computed again whenever CategoryClassEvent is written.
void TCategoryObject::Derive_CategoryClassEnabled(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  subscriber.subscribeMember(this, kCategoryClassEvent);
  const auto* d = refreshedDescriptor(this);
  member.setValue(d && d->enabled());
}

void TCategoryObject::ReverseDerive_CategoryClassEnabled(bo::DerivedMember&) {}

// A change signal only: holds the value last written.
void TCategoryObject::Derive_CategoryClassEvent(bo::DerivedMember&, bo::Subscriber&) {}
void TCategoryObject::ReverseDerive_CategoryClassEvent(bo::DerivedMember&) {}

// ---- flags held in memory: they keep what code writes

void TCodificationInUseObject::Derive_InUse(bo::DerivedMember&, bo::Subscriber&) {}
void TCodificationInUseObject::ReverseDerive_InUse(bo::DerivedMember&) {}
void TCodificationTemplateItem::Derive_TagDerived(bo::DerivedMember&, bo::Subscriber&) {}
void TCodificationTemplateItem::ReverseDerive_TagDerived(bo::DerivedMember&) {}
void TAdmUser::Derive_Active(bo::DerivedMember&, bo::Subscriber&) {}
void TAdmUser::ReverseDerive_Active(bo::DerivedMember&) {}
void TAdmUser::Derive_EnabledPublicCategories(bo::DerivedMember&, bo::Subscriber&) {}
void TAdmUser::ReverseDerive_EnabledPublicCategories(bo::DerivedMember&) {}
void TAdmCategory::Derive_Enabled(bo::DerivedMember&, bo::Subscriber&) {}
void TAdmCategory::ReverseDerive_Enabled(bo::DerivedMember&) {}

// ---- operations

TPropDefEnumItem* TPropDef::GetItem(const QString& AValue) {
  auto items = Get_items();
  for (int i = 0; i < items.Count(); ++i)
    if (items.GetItem(i)->Get_ItemValue() == AValue) return items.GetItem(i);
  return nullptr;
}

TClassificationNode* TClassificationObject::RootNode() {
  TClassificationNode* node = nullptr;
  if (auto* self = dynamic_cast<TClassificationNode*>(this))
    node = self;
  else if (auto* leaf = dynamic_cast<TClassificationLeaf*>(this))
    node = leaf->Get_partOfM();
  // A cycle in the external data must not hang the caller.
  for (int guard = 0; node && node->Get_partOfG() && guard < 10000; ++guard) node = node->Get_partOfG();
  return node;
}

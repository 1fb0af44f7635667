// Codification flags and operations, the in-use marks of the codifier's
// windows, and the rights of actions.
#include "model/CodeTexts.h"
#include "model/CodificationTopics.h"
#include "model/MaterialClasses_classes.h"
#include "model/Visibility.h"
#include "platform/objsys/ocl/Ocl.h"

namespace {

// Subscribes before reading, so the derived flag is recomputed when the status changes. Bits count
// from 0: status 5 is binary 101, so bits 0 and 2 are set and bit 1 is not.
bool statusBit(bo::BusinessObject* o, int statusMember, int bit, bo::Subscriber& s) {
  s.subscribeMember(o, statusMember);
  return (o->value(statusMember).toInt() >> bit) & 1;
}

}  // namespace

// ---- status bits

void TCodificationAttributeItem::Derive_Hidden(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  member.setValue(statusBit(this, kStatus, 0, subscriber));
}
void TCodificationAttribute::Derive_Hidden(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  member.setValue(statusBit(this, kStatus, 0, subscriber));
}
void TCodificationAttribute::Derive_Grouping(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  // Bit 1 has the value 2, so status 3 means both hidden and grouping.
  member.setValue(statusBit(this, kStatus, 1, subscriber));
}
void TCodificationAttribute::Derive_Details(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  // Bit 2 has the value 4 and is independent of the hidden and grouping bits.
  member.setValue(statusBit(this, kStatus, 2, subscriber));
}
void TCodificationGroup::Derive_Hidden(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  member.setValue(statusBit(this, kStatus, 0, subscriber));
}

// ---- template items

void TCodificationTemplateItem::Derive_Topic(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  // Subscribed even when no table is set, so that assigning one later recomputes the topic.
  subscriber.subscribeMember(this, kcodificationTable);
  auto* table = Get_codificationTable();
  if (!table) {
    // An item without a table counts as topic 2, the typo-size.
    member.setValue(2);
    return;
  }
  subscriber.subscribeMember(table, TCodificationTable::kTopic);
  member.setValue(table->Get_Topic());
}

// Marking an item in use marks its template, its table and the table's
// attribute the same way.
void TCodificationTemplateItem::ReverseDerive_InUse(bo::DerivedMember& member) {
  // The inherited handling of the item's own mark runs first; the new value is then passed on to
  // the linked objects that exist.
  TCodificationInUseObject::ReverseDerive_InUse(member);
  const bool inUse = member.value().toBool();
  if (auto* t = Get_template()) t->Set_InUse(inUse);
  if (auto* table = Get_codificationTable()) {
    table->Set_InUse(inUse);
    if (auto* a = table->Get_attribute()) a->Set_InUse(inUse);
  }
}

// ---- topics, attributes and groups

TIDAbleObject* TCodificationTopic::GetCodificationObject(TIDAbleObject* Obj, QString& Expression) {
  // Cleared first, so an unsupported object or topic returns null with an empty expression. An
  // instance without a link also returns null, but for topics 0 and 1 its expression is already
  // filled.
  Expression.clear();
  if (auto* instance = dynamic_cast<TSortamentEx*>(Obj)) {
    auto* link = instance->Get_sortamentMaterial();
    switch (Get_Topic()) {
      // A profile is reached through the link's sortament, and each missing step on the way gives
      // null.
      case 1: {
        Expression =
            QStringLiteral("self.oclAsType(SortamentEx).sortamentMaterial.sortament.shape.displayName");
        auto* sortament = link ? link->Get_sortament() : nullptr;
        return sortament ? sortament->Get_shape() : nullptr;
      }
      case 0:
        Expression = QStringLiteral("self.oclAsType(SortamentEx).sortamentMaterial.material.nameAndDoc");
        return link ? link->Get_material() : nullptr;
      default:
        return nullptr;
    }
  }
  // A material stands for itself whatever the topic is.
  if (dynamic_cast<TMaterial*>(Obj)) {
    Expression = QStringLiteral("self.oclAsType(Material).nameAndDoc");
    return Obj;
  }
  return nullptr;
}

QString TCodificationTopic::GetText(int Action) { return model::GetTopicText(Action, Get_Topic()); }

TCodificationAttribute* TCodificationTopic::GetGroupingAttribute() {
  // The first grouping attribute in list order wins; null if there is none.
  for (auto* a : Get_attributes())
    if (static_cast<TCodificationAttribute*>(a)->Get_Grouping())
      return static_cast<TCodificationAttribute*>(a);
  return nullptr;
}

TCodificationAttributeItem* TCodificationAttribute::GetHiddenItem() {
  // An existing hidden item is reused, so repeated calls do not pile up new ones.
  for (auto* i : Get_items())
    if (static_cast<TCodificationAttributeItem*>(i)->Get_Hidden())
      return static_cast<TCodificationAttributeItem*>(i);
  auto* item = system().create<TCodificationAttributeItem>();
  item->Set_attribute(this);
  item->Set_ItemValue(QStringLiteral(" PRIVATE"));
  // Status 1 sets bit 0, from which Hidden is derived; that is how the next call finds this item.
  item->Set_Status(1);
  return item;
}

TCodificationGroup* TCodificationGroup::GetTemplateGroup() {
  // The group's own template takes precedence over an inherited one. Without any template in the
  // chain the result is null.
  if (Get_template()) return this;
  for (auto* g : Get_allParents())
    if (static_cast<TCodificationGroup*>(g)->Get_template()) return static_cast<TCodificationGroup*>(g);
  return nullptr;
}

// Recomputed when the group's own or its parent's template changes.
void TCodificationGroup::Derive_templateGroup(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  subscriber.subscribeMember(this, ktemplate);
  subscriber.subscribeMember(this, kpartOf);
  if (auto* parent = Get_partOf()) subscriber.subscribeMember(parent, ktemplate);
  member.setObject(GetTemplateGroup());
}

// ---- rights

bool TAdmUser::CanExecute(int Code) {
  // An action counts as permitted if the user's list holds one with the same code; an empty list
  // permits nothing.
  for (auto* a : Get_actions())
    if (static_cast<TAdmAction*>(a)->Get_Code() == Code) return true;
  return false;
}

// Computed once for the current user.
void TAdmAction::Derive_Enabled(bo::DerivedMember& member, bo::Subscriber&) {
  TAdmUser* u = model::CurrentUser();
  // The user must belong to the same object system as the action. With no current user, or one
  // from another system, the action is disabled.
  member.setValue(u && &u->system() == &system() && u->CanExecute(Get_Code()));
}

namespace model {

TCodificationGroup* GetHiddenCodificationGroup(bo::ObjectSystem& system) {
  // The search goes through the derived hidden flag, which is bit 0 of the status.
  const bo::ocl::Element e =
      bo::ocl::evaluate(system, nullptr, u"CodificationGroup.allInstances->select(hidden)->first");
  if (e.kind == bo::ocl::Element::Kind::Object) return static_cast<TCodificationGroup*>(e.object);
  auto* g = system.create<TCodificationGroup>();
  // Status 1 makes the new group hidden, so the next call finds it instead of making another.
  g->Set_Status(1);
  return g;
}

}  // namespace model

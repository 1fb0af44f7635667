// Visibility of category objects for the current user, and the category
// operations of category objects. The visibility members subscribe only to
// the object's Category, the user's EnabledPublicCategories and, for tree
// nodes, their members: every other input takes effect when the user's
// EnabledPublicCategories is assigned.
#include "model/Visibility.h"

#include "model/MaterialClasses_classes.h"
#include "model/ModelServices.h"

namespace model {

namespace {
TAdmUser* gCurrentUser = nullptr;
bool gApplicabilityMode = false;
}  // namespace

TAdmUser* CurrentUser() { return gCurrentUser; }
void SetCurrentUser(TAdmUser* user) { gCurrentUser = user; }
bool ApplicabilityDisplayMode() { return gApplicabilityMode; }
void SetApplicabilityDisplayMode(bool on) { gApplicabilityMode = on; }

const QString& NoCategory() {
  static const QString s(kCategoryCount, QLatin1Char('N'));
  return s;
}

}  // namespace model

namespace {

bool isPublic(TCategoryObject* o) { return !o->Get_Category().contains(QLatin1Char('A')); }

// The rules' view of the current user, read once per derivation.
struct UserView {
  TAdmUser* user = nullptr;
  bool publicShown = false;  // EnabledPublicCategories
  bool mode = false;         // applicability display mode

  explicit UserView(TCategoryObject* o) : user(o->Get_activeUser()), mode(model::ApplicabilityDisplayMode()) {
    if (user) publicShown = user->Get_EnabledPublicCategories();
  }

  bool seesAll() const {
    if (!user || !publicShown || user->Get_disabledCategories().Count() > 0) return false;
    const auto& all = user->system().extentObjects(TAdmCategory::staticClassInfo());
    return int(all.size()) == user->Get_categories().Count();
  }
  bool seesNothing() const { return !publicShown && (!user || user->Get_enabledCategories().Count() == 0); }
  bool openDefault() const { return !mode && publicShown; }
  bool unrestricted(TCategoryObject* o) const {
    return openDefault() && o->Get_Category() == model::NoCategory();
  }

  // Some enabled category, in list order, holds the object ("A", or "A"/"T").
  bool inAnyEnabled(TCategoryObject* o, bool assignedOnly) const {
    if (!user) return false;
    const QString category = o->Get_Category();
    for (auto* c : user->Get_enabledCategories()) {
      const QChar l = model::CategoryLetterAt(category, static_cast<TAdmCategory*>(c)->Get_Code());
      if (l == QLatin1Char('A') || (!assignedOnly && l == QLatin1Char('T'))) return true;
    }
    return false;
  }
  bool inEnabledCategory(TCategoryObject* o, TAdmCategory* c) const {
    const QChar l = model::CategoryLetterAt(o->Get_Category(), c->Get_Code());
    if (l != QLatin1Char('A') && l != QLatin1Char('T')) return false;
    return user && user->Get_enabledCategories().Includes(c);
  }
};

template <class List, class Pred>
bool any(const List& list, Pred pred) {
  for (auto* o : list)
    if (pred(o)) return true;
  return false;
}

bool visible(bo::BusinessObject* o) { return static_cast<TCategoryObject*>(o)->Get_Visible(); }

// Any instance of the given sortament-material links is Visible.
template <class List>
bool anyInstanceVisible(const List& links) {
  for (auto* l : links)
    if (any(static_cast<TSortamentMaterial*>(l)->Get_sortamentEx(), visible)) return true;
  return false;
}

bool materialRule(TMaterial* m, const UserView& u) {
  if (!u.mode) return u.publicShown ? isPublic(m) || u.inAnyEnabled(m, true) : u.inAnyEnabled(m, false);
  if (u.publicShown)
    return ((m->Get_Ability() > 0 || m->Get_AbilityVisible()) && isPublic(m)) || u.inAnyEnabled(m, true);
  if (m->Get_Category() == model::NoCategory()) return false;
  if (u.inAnyEnabled(m, false) && m->Get_Ability() > 0) return true;
  auto links = m->Get_SortamentMaterial();
  return links.Count() > 0 && anyInstanceVisible(links);
}

bool sortamentRule(TSortament* s, const UserView& u) {
  return u.unrestricted(s) || anyInstanceVisible(s->Get_SortamentMaterial());
}

// A processing or a shape: seen through the instances of its sortaments
// (with the mode on, only of its sortaments in use).
template <class Leaf>
bool leafRule(Leaf* p, const UserView& u) {
  if (u.unrestricted(p)) return true;
  for (auto* s : p->Get_sortament()) {
    auto* sortament = static_cast<TSortament*>(s);
    if (u.mode && !sortament->Get_AbilityVisible()) continue;
    if (anyInstanceVisible(sortament->Get_SortamentMaterial())) return true;
  }
  return false;
}

// Flat lists of materials and instances.
bool flatRule(TCategoryObject* o, const UserView& u) {
  return isPublic(o) ? u.publicShown : u.inAnyEnabled(o, true);
}

// The frame of every visibility member: subscriptions, then the user who
// sees all or nothing, then the member's own rule. A node's members (every
// leaf below it) are subscribed only where a rule walks them: the user who
// sees all or nothing reads no leaf, and the next assignment of
// EnabledPublicCategories computes the value again anyway.
template <class Rule>
void deriveVisibility(TCategoryObject* o, bo::DerivedMember& member, bo::Subscriber& s, Rule rule) {
  s.subscribeMember(o, TCategoryObject::kCategory);
  s.subscribeMember(o, TCategoryObject::kactiveUser);
  const UserView u(o);
  if (u.user) s.subscribeMember(u.user, TAdmUser::kEnabledPublicCategories);
  bool value;
  if (u.seesAll())
    value = true;
  else if (u.seesNothing())
    value = false;
  else
    value = rule(u, s);
  member.setValue(value);
}

void subscribeMembers(TAbsTreeNode* node, bo::Subscriber& s) {
  s.subscribeMember(node, TAbsTreeNode::kmembers);
  node->Get_members();  // held current, so that a change of it is told
}

// Asked of the database: one statement instead of reading every material
// below the group. A change of the group's own parts computes it again;
// changes deeper down take effect with the next refresh of the user's
// categories, as changes of related objects do.
std::optional<bool> groupAnswerInDatabase(TAbsTreeNode* node, const UserView& u, bo::Subscriber& s) {
  const auto& listeners = model::modelServices().groupHasVisibleMaterial;
  if (listeners.empty() || node->id() <= 0 || !u.user) return std::nullopt;
  model::MaterialRuleInputs inputs{u.mode, u.publicShown, {}};
  for (auto* c : u.user->Get_enabledCategories())
    inputs.enabledCodes.push_back(static_cast<TAdmCategory*>(c)->Get_Code());
  std::optional<bool> answer;
  listeners(node, inputs, answer);
  if (answer) s.subscribeMember(node, TAbsTreeNode::kparts);
  return answer;
}

}  // namespace

void TCategoryObject::Derive_Visible(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  deriveVisibility(this, member, subscriber, [this](const UserView& u, bo::Subscriber& s) {
    if (dynamic_cast<TPropDef*>(this) || dynamic_cast<TPropDefGroup*>(this)) {
      if (Get_Category() == model::NoCategory()) return true;
      auto* group = dynamic_cast<TPropDefGroup*>(this);
      if (group) subscribeMembers(group, s);
      for (auto* c : system().extentObjects(TAdmCategory::staticClassInfo())) {
        if (u.inEnabledCategory(this, static_cast<TAdmCategory*>(c))) return true;
        if (group && any(group->Get_allMembers(), visible)) return true;
      }
      return false;
    }
    if (auto* sm = dynamic_cast<TSortamentMaterial*>(this)) return any(sm->Get_sortamentEx(), visible);
    if (dynamic_cast<TSortamentEx*>(this)) return flatRule(this, u);
    return false;
  });
}

void TCategoryObject::Derive_VisibleM(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  deriveVisibility(this, member, subscriber, [this](const UserView& u, bo::Subscriber& s) {
    if (auto* node = dynamic_cast<TAbsTreeNode*>(this)) {
      if (const std::optional<bool> found = groupAnswerInDatabase(node, u, s))
        return *found || u.openDefault();
      subscribeMembers(node, s);
      for (auto* n : node->Get_allNodes())
        for (auto* part : static_cast<TAbsTreeNode*>(n)->Get_parts())
          if (auto* m = dynamic_cast<TMaterial*>(part); m && m->Get_VisibleM()) return true;
      return u.openDefault();
    }
    if (auto* m = dynamic_cast<TMaterial*>(this)) return materialRule(m, u);
    return false;
  });
}

namespace {

// VisibleP and VisibleS: the same rule over processings or shapes.
template <class Leaf>
bool treeKindRule(TCategoryObject* o, const UserView& u, bo::Subscriber& s, int visibleMember) {
  if (auto* node = dynamic_cast<TAbsTreeNode*>(o)) {
    subscribeMembers(node, s);
    for (auto* e : node->Get_members())
      if (dynamic_cast<Leaf*>(e) && e->value(visibleMember).toBool()) return true;
    return u.openDefault();
  }
  if (auto* leaf = dynamic_cast<Leaf*>(o)) return leafRule(leaf, u);
  if (auto* s = dynamic_cast<TSortament*>(o)) return sortamentRule(s, u);
  if (auto* m = dynamic_cast<TMaterial*>(o)) return materialRule(m, u);
  return false;
}

}  // namespace

void TCategoryObject::Derive_VisibleP(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  deriveVisibility(this, member, subscriber, [this](const UserView& u, bo::Subscriber& s) {
    return treeKindRule<TProcessing>(this, u, s, kVisibleP);
  });
}

void TCategoryObject::Derive_VisibleS(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  deriveVisibility(this, member, subscriber, [this](const UserView& u, bo::Subscriber& s) {
    return treeKindRule<TShape>(this, u, s, kVisibleS);
  });
}

namespace {

// The rows every standards member shares: sortament and material.
bool standardsCommonRule(TCategoryObject* o, const UserView& u, bool& matched) {
  matched = true;
  if (auto* s = dynamic_cast<TSortament*>(o)) return sortamentRule(s, u);
  if (auto* m = dynamic_cast<TMaterial*>(o)) return materialRule(m, u);
  matched = false;
  return false;
}

}  // namespace

void TCategoryObject::Derive_VisibleDM(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  deriveVisibility(this, member, subscriber, [this](const UserView& u, bo::Subscriber& s) {
    if (auto* g = dynamic_cast<TGOST_Mat*>(this))
      return any(g->Get_material(), [](auto* m) { return static_cast<TMaterial*>(m)->Get_VisibleDM(); }) ||
             u.openDefault();
    bool matched;
    return standardsCommonRule(this, u, matched);
  });
}

void TCategoryObject::Derive_VisibleDP(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  deriveVisibility(this, member, subscriber, [this](const UserView& u, bo::Subscriber& s) {
    if (auto* g = dynamic_cast<TGost_Proc*>(this))
      return any(g->Get_processing(),
                 [](auto* p) { return static_cast<TProcessing*>(p)->Get_VisibleDP(); }) ||
             u.openDefault();
    if (auto* p = dynamic_cast<TProcessing*>(this)) return leafRule(p, u);
    bool matched;
    return standardsCommonRule(this, u, matched);
  });
}

void TCategoryObject::Derive_VisibleDS(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  deriveVisibility(this, member, subscriber, [this](const UserView& u, bo::Subscriber& s) {
    if (auto* g = dynamic_cast<TGOST_SORT*>(this))
      return any(g->Get_sortament(), [](auto* s) { return static_cast<TSortament*>(s)->Get_VisibleDS(); }) ||
             u.openDefault();
    bool matched;
    return standardsCommonRule(this, u, matched);
  });
}

void TCategoryObject::Derive_VisibleDT(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  deriveVisibility(this, member, subscriber, [this](const UserView& u, bo::Subscriber& s) {
    if (auto* g = dynamic_cast<TGOST_TU*>(this))
      return anyInstanceVisible(g->Get_sortamentMaterial()) || u.openDefault();
    if (auto* sm = dynamic_cast<TSortamentMaterial*>(this)) return sm->Get_Visible();
    bool matched;
    return standardsCommonRule(this, u, matched);
  });
}

void TCategoryObject::Derive_VisibleFlat(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  deriveVisibility(this, member, subscriber, [this](const UserView& u, bo::Subscriber& s) {
    if (dynamic_cast<TMaterial*>(this) || dynamic_cast<TSortamentEx*>(this)) return flatRule(this, u);
    return true;
  });
}

void TCategoryObject::Derive_AbilityVisible(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  subscriber.subscribeMember(this, kStatus);
  member.setValue((Get_Status() & 1) != 0);
}

// The current user of this object's system; computed once.
void TCategoryObject::Derive_activeUser(bo::DerivedMember& member, bo::Subscriber&) {
  TAdmUser* u = model::CurrentUser();
  member.setObject(u && &u->system() == &system() ? u : nullptr);
}

void TCategoryObject::Derive_coDisplayName(bo::DerivedMember& member, bo::Subscriber&) {
  if (dynamic_cast<TMaterial*>(this) || dynamic_cast<TSortamentEx*>(this) || dynamic_cast<TPropDef*>(this))
    member.setValue(static_cast<TNameAbleObject*>(this)->Get_Name());
}

void TSortamentMaterial::Derive_coDisplayName(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  subscriber.subscribeMember(this, ksortament);
  subscriber.subscribeMember(this, kmaterial);
  QString sortament, material;
  if (auto* s = Get_sortament()) {
    subscriber.subscribeMember(s, TSortament::kName);
    sortament = s->Get_Name();
  }
  if (auto* m = Get_material()) {
    subscriber.subscribeMember(m, TMaterial::kName);
    material = m->Get_Name();
  }
  member.setValue(QStringLiteral("%1 %2").arg(sortament, material));
}

QChar TCategoryObject::CategorySybmol(TAdmCategory* Category) {
  const QChar l = Category ? model::CategoryLetterAt(Get_Category(), Category->Get_Code()) : QChar();
  return l.isNull() ? QLatin1Char('E') : l;
}

int TCategoryObject::MemberCount(TAdmCategory* Category) {
  int n = 0;
  for (auto* o : Get_cMembers())
    if (model::CategoryLetterAt(static_cast<TCategoryObject*>(o)->Get_Category(), Category->Get_Code()) !=
        QLatin1Char('N'))
      ++n;
  return n;
}

// Declared by the model; nothing uses it.
int TCategoryObject::TransparentMemberCount(TAdmCategory*) { return 0; }

int TCategoryObject::AssignedMemberCount(TAdmCategory* Category) {
  int n = 0;
  for (auto* o : Get_cMembers())
    if (model::CategoryLetterAt(static_cast<TCategoryObject*>(o)->Get_Category(), Category->Get_Code()) ==
        QLatin1Char('A'))
      ++n;
  return n;
}

// Computed once: whether the category is one of the current user's.
void TAdmCategory::Derive_AssignedToCurrentUser(bo::DerivedMember& member, bo::Subscriber&) {
  TAdmUser* u = model::CurrentUser();
  member.setValue(u && &u->system() == &system() && u->Get_categories().Includes(this));
}

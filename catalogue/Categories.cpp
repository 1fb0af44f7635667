/*
 * Spreads two kinds of marks over linked catalogue objects: the applicability bit in Status, and
 * category letters kept in each object's Category text beside a link object. Marking walks from an
 * instance through its link to the sortament, material, standards and groups, while unmarking
 * takes the same way and stops where enough instances remain. Assigning a category writes the
 * caller's mode on the chosen object and "T" on what hangs together with it, and withdrawal clears
 * upwards where no holder is left. Clearing must go from the bottom up, because each step counts
 * the holders that the step before has left. InstallCategoryServices connects the class tagging,
 * the withdrawal and the deletion hooks to the model.
 */
#include "catalogue/Categories.h"

#include <QSet>

#include "catalogue/CatalogueServices.h"
#include "catalogue/SectionTexts.h"
#include "model/Visibility.h"
#include "platform/objsys/ocl/Ocl.h"

namespace catalogue {

namespace {

constexpr QChar kAssigned = QLatin1Char('A');
constexpr QChar kTransparent = QLatin1Char('T');
constexpr QChar kNone = QLatin1Char('N');

// Writes a letter at a code; a short text is filled with "N" first.
QString withLetter(QString category, int code, QChar letter) {
  // Codes count from 1 and text positions from 0, so code 3 is written at index 2. A code outside
  // 1 to kCategoryCount leaves the text unchanged.
  if (code < 1 || code > model::kCategoryCount) return category;
  if (category.size() < model::kCategoryCount)
    category += QString(model::kCategoryCount - category.size(), kNone);
  category[code - 1] = letter;
  return category;
}

// Needs an object, since the system is taken from it; the callers test for null first.
bo::ocl::Element evaluate(bo::BusinessObject* o, const QString& text) {
  return bo::ocl::evaluate(o->system(), o, text, nullptr, nullptr);
}

// The bit is tested before the write, so an object already marked gets no needless change in the
// transaction. The other bits stay: Status 2 becomes 3 here, and clearBit turns 3 back into 2.
void setBit(TCategoryObject* o) {
  if (o && !(o->Get_Status() & 1)) o->Set_Status(o->Get_Status() | 1);
}
void clearBit(TCategoryObject* o) {
  if (o && (o->Get_Status() & 1)) o->Set_Status(o->Get_Status() & ~1);
}

// The groups above an element, nearest first.
std::vector<TAbsTreeNode*> groupsAbove(TAbsTreeElement* e) {
  // Get_parents is read from its end, which puts the nearest group first. The unmarking loops
  // depend on this order, since they break at the first group still in use.
  std::vector<TAbsTreeNode*> out;
  const auto parents = e->Get_parents();
  for (int i = parents.Count() - 1; i >= 0; --i) out.push_back(parents.GetItem(i));
  return out;
}

}  // namespace

// ---------------------------------------------------------------- descriptors

CategoryClassSet& CategoryClasses() {
  // The initializers follow the member order of CategoryClassSet, so a new descriptor must take
  // the same place in both. The set is static because AssignCategoryClass stores addresses of its
  // members in objects.
  static CategoryClassSet set{
      TMyCategoryClass(QStringLiteral("Dummy"), false, false, false),
      TMyCategoryClass(QStringLiteral("Группы материалов"), true, false, true),
      TMyCategoryClass(QStringLiteral("Группы определений свойств"), true, false, true),
      TMyCategoryClass(QString::fromUtf8(rs::SectionSortamentInstances), true, true, false),
      TMyCategoryClass(QString::fromUtf8(rs::SectionMaterials), true, true, false),
      TMyCategoryClass(QString::fromUtf8(rs::PropertyDefinitions), true, true, false),
  };
  return set;
}

// Picks the descriptor by the object's dynamic class; a class without a branch gets the dummy,
// whose flags are all false, so Tag holds a valid address afterwards.
void AssignCategoryClass(TCategoryObject* o) {
  if (!o) return;
  CategoryClassSet& c = CategoryClasses();
  const model::CategoryClassDescriptor* d = &c.dummy;
  if (dynamic_cast<TMaterial*>(o))
    d = &c.materials;
  else if (dynamic_cast<TMaterialGroup*>(o))
    d = &c.materialGroups;
  else if (dynamic_cast<TPropDefGroup*>(o))
    d = &c.propDefGroups;
  else if (dynamic_cast<TPropDef*>(o))
    d = &c.propDefs;
  else if (dynamic_cast<TSortamentEx*>(o))
    d = &c.sortamentInstances;
  // The address is stored as a pointer to the base CategoryClassDescriptor, so a reader of Tag
  // must cast back to that same type.
  o->Tag = reinterpret_cast<qintptr>(d);
}

// ---------------------------------------------------------------- applicability

void MarkApplicable(TCategoryObject* o) { setBit(o); }

// Marks the element and every group above it. Unlike the unmarking walks it does not stop early,
// as a group above may still lack the bit.
void MarkTreeElementApplicable(TAbsTreeElement* e) {
  if (!e) return;
  setBit(e);
  for (auto* g : groupsAbove(e)) setBit(g);
}
void MarkMaterialGroupApplicable(TAbsTreeElement* e) { MarkTreeElementApplicable(e); }
void MarkProcessingGroupApplicable(TAbsTreeElement* e) { MarkTreeElementApplicable(e); }
void MarkShapeGroupApplicable(TAbsTreeElement* e) { MarkTreeElementApplicable(e); }

void MarkMaterialApplicable(TMaterial* m) {
  if (!m) return;
  setBit(m->Get_gost_Mat());
  MarkTreeElementApplicable(m);
}

void MarkProcessingApplicable(TProcessing* p) {
  if (!p) return;
  setBit(p->Get_gost_PROC());
  MarkTreeElementApplicable(p);
}

// Goes on to the processing with its standard and groups, and to the shape's groups. Missing parts
// are skipped by the null tests of the functions called.
void MarkSortamentApplicable(TSortament* s) {
  if (!s) return;
  setBit(s);
  setBit(s->Get_gost_SORT());
  MarkProcessingApplicable(s->Get_processing());
  MarkTreeElementApplicable(s->Get_shape());
}

void MarkSortamentMaterialApplicable(TSortamentMaterial* l) {
  if (!l) return;
  setBit(l);
  setBit(l->Get_gost_TU());
  MarkSortamentApplicable(l->Get_sortament());
  MarkMaterialApplicable(l->Get_material());
}

// The instance itself gets no bit; the marking begins at its link, which passes it on to both the
// sortament side and the material side.
void MarkSortamentExApplicable(TSortamentEx* x) {
  if (x) MarkSortamentMaterialApplicable(x->Get_sortamentMaterial());
}

// The path is put before "sortamentEx->size", so "sortamentMaterial." gives
// "sortamentMaterial.sortamentEx->size" and an empty path counts the object's own instances. A
// path without its closing point would make a wrong text.
int CountSortamentEx(TCategoryObject* o, const QString& path) {
  if (!o) return 0;
  return evaluate(o, path + QStringLiteral("sortamentEx->size")).value.toInt();
}

void UnmarkSortamentExApplicable(TSortamentEx* x) {
  if (x) UnmarkSortamentMaterialApplicable(x->Get_sortamentMaterial());
}

// Runs before the deletion, so the instance about to go is still in the count. With 2 instances
// one remains and nothing changes; with 1 the link is cleared and the check moves on to sortament,
// material and document.
void UnmarkSortamentMaterialApplicable(TSortamentMaterial* l) {
  if (!l) return;
  // The functions called below open scopes of their own, so the busy entry receives nested starts
  // and ends, always in pairs.
  BusyScope busy;
  if (l->Get_sortamentEx().Count() >= 2) return;
  clearBit(l);
  UnmarkSortamentApplicable(l->Get_sortament());
  UnmarkMaterialApplicable(l->Get_material());
  UnmarkGostTUApplicable(l->Get_gost_TU());
}

void UnmarkSortamentApplicable(TSortament* s) {
  if (!s) return;
  BusyScope busy;
  // Counts over all links of the sortament. If the link being cleared has 1 instance and another
  // link has 1, the count is 2, and the sortament keeps its bit together with its processing,
  // shape and standard.
  if (CountSortamentEx(s, QStringLiteral("sortamentMaterial.")) >= 2) return;
  clearBit(s);
  UnmarkProcessingApplicable(s->Get_processing());
  UnmarkShapeApplicable(s->Get_shape());
  UnmarkGostSortApplicable(s->Get_gost_SORT());
}

namespace {

// A material standard without applicable materials and with fewer than
// `limit` instances.
void unmarkGostMat(TGOST_Mat* g, int limit) {
  if (!g) return;
  BusyScope busy;
  // Both tests must pass: an applicable material keeps the standard marked even when no instances
  // exist.
  if (evaluate(g, QStringLiteral("material->select(abilityVisible)->size")).value.toInt() == 0 &&
      CountSortamentEx(g, QStringLiteral("material.sortamentMaterial.")) < limit)
    clearBit(g);
}

bool anyApplicableMaterial(TAbsTreeNode* g) {
  return evaluate(g, QStringLiteral("members.oclAsType(Material)->select(abilityVisible)->size"))
             .value.toInt() > 0;
}

// The material rule; `limit` is the number of instances that still keeps
// the material (and stops the walk up its groups).
void unmarkMaterial(TMaterial* m, int limit) {
  if (!m) return;
  BusyScope busy;
  // A nonzero Ability keeps the material whatever the count. With limit 2, as at deletion, a
  // material with 1 instance goes on to be cleared; with limit 1 the same instance keeps it.
  // Returning here leaves the groups and the standard untouched too.
  if (m->Get_Ability() != 0 || CountSortamentEx(m, QStringLiteral("sortamentMaterial.")) >= limit) return;
  clearBit(m);
  for (auto* g : groupsAbove(m)) {
    // Enough instances in a group end the walk, whereas an applicable material merely keeps that
    // one group's bit and the walk goes on to the next group.
    if (CountSortamentEx(g, QStringLiteral("members.oclAsType(Material).sortamentMaterial.")) >= limit) break;
    if (!anyApplicableMaterial(g)) clearBit(g);
  }
  // Deleting the last instance: the instance about to go still counts here too.
  unmarkGostMat(m->Get_gost_Mat(), limit);
}

// Processings and shapes: clear, then each group up to the first still used twice.
void unmarkTreeLeaf(TAbsTreeLeaf* leaf, const QString& groupPath) {
  // The caller has already checked the leaf's own count. Here the groups decide one by one, as a
  // group can hold other leaves with instances.
  clearBit(leaf);
  for (auto* g : groupsAbove(leaf)) {
    if (CountSortamentEx(g, groupPath) >= 2) break;
    clearBit(g);
  }
}

}  // namespace

void UnmarkMaterialApplicable(TMaterial* m) { unmarkMaterial(m, 2); }
// No instance is being deleted here, so a single one is enough to keep the material, hence limit 1
// where the deletion hook uses 2.
void UpdateMaterialApplicable(TMaterial* m) { unmarkMaterial(m, 1); }

// The groups are counted by a path through their members, which must name the same class as the
// leaf, here Processing. The standard is checked last, by its own count over its processings.
void UnmarkProcessingApplicable(TProcessing* p) {
  if (!p) return;
  BusyScope busy;
  if (CountSortamentEx(p, QStringLiteral("sortament.sortamentMaterial.")) >= 2) return;
  unmarkTreeLeaf(p, QStringLiteral("members.oclAsType(Processing).sortament.sortamentMaterial."));
  UnmarkGostProcApplicable(p->Get_gost_PROC());
}

void UnmarkShapeApplicable(TShape* s) {
  if (!s) return;
  BusyScope busy;
  if (CountSortamentEx(s, QStringLiteral("sortament.sortamentMaterial.")) >= 2) return;
  unmarkTreeLeaf(s, QStringLiteral("members.oclAsType(Shape).sortament.sortamentMaterial."));
}

// Nothing on its way out is counted here, so a group is free at exactly 0 instances, and a
// material group must also have no applicable material. The walk upwards ends at the first group
// that is not free.
void UnmarkGroupApplicable(TAbsTreeNode* group) {
  if (!group) return;
  BusyScope busy;
  auto isFree = [](TAbsTreeNode* g) {
    if (dynamic_cast<TMaterialGroup*>(g))
      return !anyApplicableMaterial(g) &&
             CountSortamentEx(g, QStringLiteral("members.oclAsType(Material).sortamentMaterial.")) == 0;
    if (dynamic_cast<TProcessingGroup*>(g))
      return CountSortamentEx(
                 g, QStringLiteral("members.oclAsType(Processing).sortament.sortamentMaterial.")) == 0;
    if (dynamic_cast<TShapeGroup*>(g))
      return CountSortamentEx(g, QStringLiteral("members.oclAsType(Shape).sortament.sortamentMaterial.")) ==
             0;
    // Other kinds of group count as in use, so they are left alone and also stop the walk.
    return false;
  };
  if (!isFree(group)) return;
  clearBit(group);
  for (auto* g : groupsAbove(group)) {
    if (!isFree(g)) break;
    clearBit(g);
  }
}

// Limit 1 means that any instance keeps the standard, while the three functions that follow still
// allow for one instance about to go.
void UnmarkGostMatApplicable(TGOST_Mat* g) { unmarkGostMat(g, 1); }

void UnmarkGostProcApplicable(TGost_Proc* g) {
  if (!g) return;
  BusyScope busy;
  if (CountSortamentEx(g, QStringLiteral("processing.sortament.sortamentMaterial.")) < 2) clearBit(g);
}

void UnmarkGostSortApplicable(TGOST_SORT* g) {
  if (!g) return;
  BusyScope busy;
  if (CountSortamentEx(g, QStringLiteral("sortament.sortamentMaterial.")) < 2) clearBit(g);
}

void UnmarkGostTUApplicable(TGOST_TU* g) {
  if (!g) return;
  BusyScope busy;
  if (CountSortamentEx(g, QStringLiteral("sortamentMaterial.")) < 2) clearBit(g);
}

// ---------------------------------------------------------------- categories

TCategories* LinkCategory(TCategoryObject* o, TAdmCategory* c, QChar mode) {
  // Without an object or a category there is nothing to link, which lets callers pass optional
  // parts such as a missing standard straight in.
  if (!o || !c) return nullptr;
  QString category = o->Get_Category();
  auto cats = o->Get_categoryObject();
  cats.Add(c);
  // The link objects stand in the same order as the linked categories, so the index found in one
  // list serves for the other.
  auto* link = o->Get_Categories().GetItem(cats.IndexOf(c));
  const int code = c->Get_Code();
  // A transparent call does not lower an assigned category: with "A" already at the code, mode "T"
  // falls to the other branch, which writes "A" and status 3 again. Any mode other than "T" also
  // writes "A".
  if (mode == kTransparent && model::CategoryLetterAt(category, code) != kAssigned) {
    link->Set_Status(2);
    category = withLetter(category, code, kTransparent);
  } else {
    link->Set_Status(3);
    category = withLetter(category, code, kAssigned);
  }
  // A group's text is reset first, so that its tree sees a change even when
  // the letters come out the same.
  if (dynamic_cast<TAbsTreeNode*>(o)) o->Set_Category(model::NoCategory());
  o->Set_Category(category);
  return link;
}

TCategories* LinkCategoryTransparent(TCategoryObject* o, TAdmCategory* c) {
  return LinkCategory(o, c, kTransparent);
}

void LinkCategoryUpwards(TAbsTreeElement* e, TAdmCategory* c) {
  // Begins with the element itself. The guard ends the walk after 10000 steps should the partOf
  // chain ever run in a circle.
  for (int guard = 0; e && guard < 10000; ++guard, e = e->Get_partOf()) LinkCategoryTransparent(e, c);
}

namespace {

void transparentProcessing(TProcessing* p, TAdmCategory* c) {
  if (!p) return;
  LinkCategoryTransparent(p, c);
  LinkCategoryTransparent(p->Get_gost_PROC(), c);
  LinkCategoryUpwards(p->Get_partOf(), c);
}

void transparentShape(TShape* s, TAdmCategory* c) {
  if (!s) return;
  LinkCategoryTransparent(s, c);
  LinkCategoryUpwards(s->Get_partOf(), c);
}

void transparentMaterial(TMaterial* m, TAdmCategory* c) {
  if (!m) return;
  LinkCategoryTransparent(m, c);
  LinkCategoryTransparent(m->Get_gost_Mat(), c);
  LinkCategoryUpwards(m->Get_partOf(), c);
}

// A sortament's standard, shape and processing, transparently.
void transparentSortamentParts(TSortament* s, TAdmCategory* c) {
  // Needs a sortament; its parts may be missing.
  LinkCategoryTransparent(s->Get_gost_SORT(), c);
  transparentShape(s->Get_shape(), c);
  transparentProcessing(s->Get_processing(), c);
}

void transparentLinks(TSortamentMaterialList links, TAdmCategory* c) {
  for (auto* l : links) {
    auto* link = static_cast<TSortamentMaterial*>(l);
    LinkCategoryTransparent(link, c);
    LinkCategoryTransparent(link->Get_gost_TU(), c);
  }
}

}  // namespace

// The mode applies to the material alone; its standard, groups, sortaments with their parts, and
// links get "T". Instances under the links are not changed.
void ApplyCategoryToMaterial(TMaterial* m, TAdmCategory* c, QChar mode) {
  if (!m) return;
  LinkCategory(m, c, mode);
  LinkCategoryTransparent(m->Get_gost_Mat(), c);
  LinkCategoryUpwards(m->Get_partOf(), c);
  for (auto* o : m->Get_sortament()) {
    auto* s = static_cast<TSortament*>(o);
    LinkCategoryTransparent(s, c);
    transparentSortamentParts(s, c);
  }
  transparentLinks(m->Get_SortamentMaterial(), c);
}

void ApplyCategoryToSortament(TSortament* s, TAdmCategory* c, QChar mode) {
  if (!s) return;
  LinkCategory(s, c, mode);
  transparentSortamentParts(s, c);
  // Uses the narrow helper, not ApplyCategoryToMaterial, which would carry the category on to
  // every other sortament of these materials.
  for (auto* m : s->Get_material()) transparentMaterial(static_cast<TMaterial*>(m), c);
  transparentLinks(s->Get_SortamentMaterial(), c);
}

// Follows just the instance's own link to one material and one sortament, so sister instances keep
// their letters.
void ApplyCategoryToSortamentEx(TSortamentEx* x, TAdmCategory* c, QChar mode) {
  if (!x) return;
  LinkCategory(x, c, mode);
  auto* link = x->Get_sortamentMaterial();
  if (!link) return;
  LinkCategoryTransparent(link, c);
  LinkCategoryTransparent(link->Get_gost_TU(), c);
  transparentMaterial(link->Get_material(), c);
  if (auto* s = link->Get_sortament()) {
    LinkCategoryTransparent(s, c);
    transparentSortamentParts(s, c);
  }
}

void ApplyCategoryToShape(TShape* s, TAdmCategory* c, QChar mode) {
  if (!s) return;
  LinkCategory(s, c, mode);
  LinkCategoryUpwards(s->Get_partOf(), c);
}

void ApplyCategoryToProcessing(TProcessing* p, TAdmCategory* c, QChar mode) {
  if (!p) return;
  LinkCategory(p, c, mode);
  LinkCategoryUpwards(p->Get_partOf(), c);
  LinkCategoryTransparent(p->Get_gost_PROC(), c);
  // Each sortament leads back to this processing with "T"; an "A" written above survives because
  // LinkCategory does not lower it.
  for (auto* s : p->Get_sortament()) ApplyCategoryToSortament(static_cast<TSortament*>(s), c, kTransparent);
}

void ApplyCategoryToPropDef(TPropDef* d, TAdmCategory* c, QChar mode) {
  if (!d) return;
  LinkCategory(d, c, mode);
  LinkCategoryUpwards(d->Get_partOf(), c);
}

// The first matching class decides, and an object of no listed class is left unchanged. For a
// group the mode is not used: the group and those above it are linked transparently.
void ApplyCategory(TCategoryObject* o, TAdmCategory* c, QChar mode) {
  if (!o || !c) return;
  if (auto* m = dynamic_cast<TMaterial*>(o))
    ApplyCategoryToMaterial(m, c, mode);
  else if (dynamic_cast<TGOST*>(o))
    LinkCategory(o, c, mode);
  else if (auto* g = dynamic_cast<TAbsTreeNode*>(o))
    LinkCategoryUpwards(g, c);
  else if (auto* s = dynamic_cast<TSortament*>(o))
    ApplyCategoryToSortament(s, c, mode);
  else if (auto* x = dynamic_cast<TSortamentEx*>(o))
    ApplyCategoryToSortamentEx(x, c, mode);
  else if (auto* sh = dynamic_cast<TShape*>(o))
    ApplyCategoryToShape(sh, c, mode);
  else if (auto* p = dynamic_cast<TProcessing*>(o))
    ApplyCategoryToProcessing(p, c, mode);
  else if (auto* d = dynamic_cast<TPropDef*>(o))
    ApplyCategoryToPropDef(d, c, mode);
}

namespace {

std::vector<TAdmCategory*> allCategories(bo::ObjectSystem& system) {
  std::vector<TAdmCategory*> out;
  for (auto* o : system.extentObjects(TAdmCategory::staticClassInfo()))
    out.push_back(static_cast<TAdmCategory*>(o));
  return out;
}

// Returns a copy, so that callers can add or delete links while they loop over it.
std::vector<TAdmCategory*> categoriesOf(TCategoryObject* o) {
  std::vector<TAdmCategory*> out;
  for (auto* c : o->Get_categoryObject()) out.push_back(static_cast<TAdmCategory*>(c));
  return out;
}

}  // namespace

void PropagateSortamentCategories(TSortament* s) {
  if (!s) return;
  for (auto* c : categoriesOf(s)) transparentSortamentParts(s, c);
}

// Works in two passes: the material's own categories are passed to its standard and groups, then
// every other category is withdrawn from them unless another holder is found.
void PropagateMaterialCategories(TMaterial* m) {
  if (!m) return;
  const auto own = categoriesOf(m);
  for (auto* c : own) {
    LinkCategoryTransparent(m->Get_gost_Mat(), c);
    LinkCategoryUpwards(m->Get_partOf(), c);
  }
  for (auto* c : allCategories(m->system())) {
    if (std::find(own.begin(), own.end(), c) != own.end()) continue;
    if (auto* g = m->Get_gost_Mat(); g && CountCategoryHolders(g, c, QStringLiteral("material")) == 0)
      UnlinkCategory(g, c);
    UnlinkCategoryUpwards(m->Get_partOf(), c);
  }
}

void DropUnusedGostMatCategories(TGOST_Mat* g) {
  if (!g) return;
  for (auto* c : allCategories(g->system()))
    if (CountCategoryHolders(g, c, QStringLiteral("material")) == 0) UnlinkCategory(g, c);
}

// The categories of the processings are gathered without repeats before the standard is emptied.
// As emptying writes "N", an "A" the standard had comes back as "T" at most.
void RebuildGostProcCategories(TGost_Proc* g) {
  if (!g) return;
  std::vector<TAdmCategory*> keep;
  for (auto* p : g->Get_processing())
    for (auto* c : categoriesOf(static_cast<TProcessing*>(p)))
      if (std::find(keep.begin(), keep.end(), c) == keep.end()) keep.push_back(c);
  RemoveAllCategories(g);
  for (auto* c : keep) LinkCategoryTransparent(g, c);
}

namespace {

void dropUnusedLeafCategories(TAbsTreeLeaf* leaf) {
  if (!leaf) return;
  for (auto* c : allCategories(leaf->system()))
    if (CountCategoryHolders(leaf, c, QStringLiteral("sortament")) == 0) {
      UnlinkCategory(leaf, c);
      UnlinkCategoryUpwards(leaf->Get_partOf(), c);
    }
}

}  // namespace

void DropUnusedShapeCategories(TShape* s) { dropUnusedLeafCategories(s); }
void DropUnusedProcessingCategories(TProcessing* p) { dropUnusedLeafCategories(p); }

// Counts "A" and "T" alike. A path to a single object gives no list but one element, which is put
// into the list so that both cases share the loop.
int CountCategoryHolders(TCategoryObject* o, TAdmCategory* c, const QString& path) {
  if (!o || !c) return 0;
  const bo::ocl::Element e = evaluate(o, path);
  std::vector<bo::BusinessObject*> objs = e.objects;
  if (e.kind == bo::ocl::Element::Kind::Object && e.object) objs = {e.object};
  int n = 0;
  for (auto* x : objs)
    if (auto* co = dynamic_cast<TCategoryObject*>(x);
        co && model::CategoryLetterAt(co->Get_Category(), c->Get_Code()) != kNone)
      ++n;
  return n;
}

// The letter is written even when no link exists, so text and links agree afterwards. Nothing is
// passed on; that is left to the callers.
void UnlinkCategory(TCategoryObject* o, TAdmCategory* c) {
  if (!o || !c) return;
  const int i = o->Get_categoryObject().IndexOf(c);
  if (i >= 0) o->Get_Categories().GetItem(i)->Delete();
  o->Set_Category(withLetter(o->Get_Category(), c->Get_Code(), kNone));
}

// The element's members are tested before it is unlinked, so the caller must first take the
// category from the member below, or the walk would stop at once.
void UnlinkCategoryUpwards(TAbsTreeElement* e, TAdmCategory* c) {
  for (int guard = 0; e && guard < 10000 && e->MemberCount(c) == 0; ++guard) {
    UnlinkCategory(e, c);
    e = e->Get_partOf();
  }
}

namespace {

void removeFromMaterial(TMaterial* m, TAdmCategory* c) {
  // An instance of the material still holds the category: keep it transparent.
  for (auto* l : m->Get_SortamentMaterial())
    for (auto* x : static_cast<TSortamentMaterial*>(l)->Get_sortamentEx())
      if (static_cast<TSortamentEx*>(x)->Get_categoryObject().Includes(c)) {
        // The text is lowered to "T" first, since LinkCategory would otherwise find the "A" and
        // keep it. The link then gets status 2, and the groups, standard and sortaments keep the
        // category.
        m->Set_Category(withLetter(m->Get_Category(), c->Get_Code(), kTransparent));
        LinkCategoryTransparent(m, c);
        return;
      }
  UnlinkCategory(m, c);
  UnlinkCategoryUpwards(m->Get_partOf(), c);
  // The material has already lost its letter, so the count covers just the other materials of the
  // standard.
  if (auto* g = m->Get_gost_Mat(); g && CountCategoryHolders(g, c, QStringLiteral("material")) == 0)
    UnlinkCategory(g, c);
  for (auto* o : m->Get_sortament()) {
    auto* s = static_cast<TSortament*>(o);
    UnlinkCategory(s, c);
    if (auto* g = s->Get_gost_SORT(); g && g->MemberCount(c) == 0) UnlinkCategory(g, c);
    if (auto* p = s->Get_processing(); p && p->MemberCount(c) == 0) {
      UnlinkCategory(p, c);
      if (auto* g = p->Get_gost_PROC(); g && g->MemberCount(c) == 0) UnlinkCategory(g, c);
      UnlinkCategoryUpwards(p->Get_partOf(), c);
    }
    if (auto* sh = s->Get_shape(); sh && sh->MemberCount(c) == 0) {
      UnlinkCategory(sh, c);
      UnlinkCategoryUpwards(sh->Get_partOf(), c);
    }
  }
  const auto links = m->Get_SortamentMaterial();
  std::vector<TSortamentMaterial*> ls;
  for (auto* l : links) ls.push_back(static_cast<TSortamentMaterial*>(l));
  // All links lose the category before the first document is counted, so a document shared by two
  // links is found free at the first check.
  for (auto* l : ls) UnlinkCategory(l, c);
  for (auto* l : ls)
    if (auto* tu = l->Get_gost_TU();
        tu && CountCategoryHolders(tu, c, QStringLiteral("sortamentMaterial")) == 0)
      UnlinkCategory(tu, c);
}

void removeFromSortamentEx(TSortamentEx* x, TAdmCategory* c) {
  UnlinkCategory(x, c);
  auto* link = x->Get_sortamentMaterial();
  // Another instance of the link with the category assigned keeps everything above, so the
  // withdrawal ends here.
  if (!link || link->AssignedMemberCount(c) != 0) return;
  UnlinkCategory(link, c);
  if (auto* tu = link->Get_gost_TU();
      tu && CountCategoryHolders(tu, c, QStringLiteral("sortamentMaterial")) == 0)
    UnlinkCategory(tu, c);
  // The sortament goes once none of its links holds the category, and then its standard,
  // processing and shape are each counted anew, since other sortaments may share them.
  if (auto* s = link->Get_sortament();
      s && CountCategoryHolders(s, c, QStringLiteral("sortamentMaterial")) == 0) {
    UnlinkCategory(s, c);
    if (auto* g = s->Get_gost_SORT(); g && CountCategoryHolders(g, c, QStringLiteral("sortament")) == 0)
      UnlinkCategory(g, c);
    if (auto* p = s->Get_processing(); p && CountCategoryHolders(p, c, QStringLiteral("sortament")) == 0) {
      UnlinkCategory(p, c);
      UnlinkCategoryUpwards(p->Get_partOf(), c);
      if (auto* g = p->Get_gost_PROC(); g && CountCategoryHolders(g, c, QStringLiteral("processing")) == 0)
        UnlinkCategory(g, c);
    }
    if (auto* sh = s->Get_shape(); sh && CountCategoryHolders(sh, c, QStringLiteral("sortament")) == 0) {
      UnlinkCategory(sh, c);
      UnlinkCategoryUpwards(sh->Get_partOf(), c);
    }
  }
  auto* m = link->Get_material();
  // A category assigned to the material directly outlasts its instances; a transparent one goes
  // when no link of the material holds it any more.
  if (m && m->CategorySybmol(c) != kAssigned &&
      CountCategoryHolders(m, c, QStringLiteral("sortamentMaterial")) == 0) {
    UnlinkCategory(m, c);
    UnlinkCategoryUpwards(m->Get_partOf(), c);
    if (auto* g = m->Get_gost_Mat(); g && CountCategoryHolders(g, c, QStringLiteral("material")) == 0)
      UnlinkCategory(g, c);
  }
}

}  // namespace

// Materials, instances and property definitions pass the withdrawal on. Other objects, groups and
// standards among them, lose just their own link and letter.
void RemoveCategory(TCategoryObject* o, TAdmCategory* c) {
  if (!o || !c) return;
  if (auto* m = dynamic_cast<TMaterial*>(o)) {
    BusyScope busy;
    removeFromMaterial(m, c);
  } else if (auto* x = dynamic_cast<TSortamentEx*>(o)) {
    BusyScope busy;
    removeFromSortamentEx(x, c);
  } else if (auto* d = dynamic_cast<TPropDef*>(o)) {
    BusyScope busy;
    UnlinkCategory(d, c);
    UnlinkCategoryUpwards(d->Get_partOf(), c);
  } else {
    UnlinkCategory(o, c);
  }
}

void RemoveAllCategories(TCategoryObject* o) {
  if (!o) return;
  for (auto* c : categoriesOf(o)) RemoveCategory(o, c);
}

void RefreshUserCategories() {
  TAdmUser* u = model::CurrentUser();
  if (!u) return;
  const bool v = u->Get_EnabledPublicCategories();
  u->Set_EnabledPublicCategories(!v);
  u->Set_EnabledPublicCategories(v);
}

// The unmarking entries are those that expect the object still to be counted, so they must be
// called before it is deleted. UpdateMaterialApplicable counts differently and is not among them.
void InstallCategoryServices(model::ModelServices& s) {
  s.assignCategoryClass.add(&AssignCategoryClass);
  s.removeAllCategories.add(&RemoveAllCategories);
  s.unmarkMaterialApplicable.add(&UnmarkMaterialApplicable);
  s.unmarkProcessingApplicable.add(&UnmarkProcessingApplicable);
  s.unmarkShapeApplicable.add(&UnmarkShapeApplicable);
  s.unmarkSortamentApplicable.add(&UnmarkSortamentApplicable);
  s.unmarkSortamentExApplicable.add(&UnmarkSortamentExApplicable);
  s.unmarkSortamentMaterialApplicable.add(&UnmarkSortamentMaterialApplicable);
}

}  // namespace catalogue

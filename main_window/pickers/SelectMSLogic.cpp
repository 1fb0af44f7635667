#include "main_window/pickers/SelectMSLogic.h"

#include "catalogue/BoldDataModule.h"
#include "catalogue/Categories.h"
#include "catalogue/LegacyDispatcher.h"
#include "catalogue/LookUps.h"
#include "catalogue/SavedObject.h"
#include "main_window/window/MainWindowLogic.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/ocl/Ocl.h"

namespace mainwindow {

namespace {

// "->select(visibleX)", or with the switch "->select(abilityVisible and visibleX)".
QString filter(const char* letter, bool ability) {
  return QStringLiteral("->select(%1visible%2)")
      .arg(ability ? QStringLiteral("abilityVisible and ") : QString(), QString::fromLatin1(letter));
}

boviews::TreeLevel level(const char* cls, const char* text, QStringList children = {}) {
  return {QString::fromLatin1(cls), QString::fromLatin1(text), std::move(children), {}};
}

QString materialsOf(const char* letter, bool ability) {
  return ability
             ? QStringLiteral(
                   "sortamentMaterial->select(abilityVisible).material->select(visible%1)->orderby(name)")
                   .arg(QString::fromLatin1(letter))
             : QStringLiteral("material->select(visible%1)->orderby(name)").arg(QString::fromLatin1(letter));
}

// A group tree: groups, leaves, the leaves' sortaments, their materials.
boviews::TreeDescription groupTree(const char* group, const char* leaf, const char* letter, bool ability) {
  const QString f = filter(letter, ability);
  boviews::TreeDescription d;
  d.levels = {
      level(group, "name",
            {QStringLiteral("parts->filterOnType(%1)%2->orderby(name)").arg(QString::fromLatin1(group), f),
             QStringLiteral("parts->filterOnType(%1)%2->orderby(name)").arg(QString::fromLatin1(leaf), f)}),
      level(leaf, "name", {QStringLiteral("sortament%1->orderby(name)").arg(f)}),
      level("Sortament", "name", {materialsOf(letter, ability)}), level("Material", "name")};
  return d;
}

}  // namespace

QString SelectMSRoots(int treeKind, bool ability) {
  static const char* letters[] = {"M", "P", "S", "DM", "DS", "DT", "DP"};
  if (treeKind < 0 || treeKind > KindDocProc) return {};
  return Trees()[size_t(treeKind)].roots + filter(letters[treeKind], ability);
}

boviews::TreeDescription SelectMSTreeDescription(int treeKind, bool ability) {
  boviews::TreeDescription d;
  switch (treeKind) {
    case KindMaterial: {
      const QString f = filter("M", ability);
      d.levels = {level("MaterialGroup", "name",
                        {QStringLiteral("parts->filterOnType(MaterialGroup)%1->orderby(name)").arg(f),
                         QStringLiteral("parts->filterOnType(Material)%1->orderby(name)").arg(f)}),
                  level("Material", "name",
                        {ability ? QStringLiteral("sortamentMaterial->select(abilityVisible)->select(visible)"
                                                  ".sortament->orderby(name)")
                                 : QStringLiteral("sortament->orderby(name)")}),
                  level("Sortament", "name")};
      break;
    }
    case KindProcessing:
      d = groupTree("ProcessingGroup", "Processing", "P", ability);
      break;
    case KindShape:
      d = groupTree("ShapeGroup", "Shape", "S", ability);
      break;
    case KindDocMat:
      d.levels = {level("GOST_Mat", "displayName",
                        {QStringLiteral("material%1->orderby(name)").arg(filter("DM", ability))}),
                  level("Material", "name",
                        {ability ? QStringLiteral(
                                       "sortamentMaterial->select(abilityVisible)->select(visible).sortament"
                                       "->select(visibleDM)->orderby(name)")
                                 : QStringLiteral("sortament->orderby(name)")}),
                  level("Sortament", "name")};
      break;
    case KindDocSort:
      d.levels = {level("GOST_SORT", "displayName",
                        {QStringLiteral("sortament%1->orderby(name)").arg(filter("DS", ability))}),
                  level("Sortament", "name", {materialsOf("DS", ability)}), level("Material", "name")};
      break;
    case KindDocTU: {
      // Under a sortament only the materials linked to it through the
      // document above it; the document goes in as a variable.
      auto tu = [ability](bo::BusinessObject* o, bo::BusinessObject* parent, bo::Subscriber& s) {
        std::vector<bo::BusinessObject*> out;
        if (!o) return out;
        QString text;
        bo::ocl::Variables vars;
        if (IsOf(o, QStringLiteral("GOST_TU"))) {
          text = QStringLiteral("sortamentMaterial%1.sortament->select(visibleDT)->asSet->orderby(name)")
                     .arg(ability ? QStringLiteral("->select(abilityVisible)") : QString());
        } else {
          if (!parent) return out;
          vars.set(QStringLiteral("varTU"), bo::ocl::evaluate(o->system(), parent, u"objectID"));
          text = QStringLiteral(
                     "sortamentMaterial->select(%1(gost_TU.objectID=varTU)).material->select(visibleDT)"
                     "->orderby(name)")
                     .arg(ability ? QStringLiteral("(abilityVisible)and") : QString());
        }
        return bo::ocl::evaluate(o->system(), o, text, &vars, &s).objects;
      };
      d.levels = {{QStringLiteral("GOST_TU"), QStringLiteral("displayName"), {}, tu},
                  {QStringLiteral("Sortament"), QStringLiteral("name"), {}, tu},
                  level("Material", "name")};
      break;
    }
    case KindDocProc: {
      const QString f = filter("DP", ability);
      d.levels = {level("Gost_Proc", "displayName", {QStringLiteral("processing%1->orderby(name)").arg(f)}),
                  level("Processing", "name", {QStringLiteral("sortament%1->orderby(name)").arg(f)}),
                  level("Sortament", "name", {materialsOf("DP", ability)}), level("Material", "name")};
      break;
    }
    default:
      break;
  }
  return d;
}

bool IsMaterialLeaf(bo::BusinessObject* leaf) {
  if (!leaf) return false;
  try {
    return bo::ocl::evaluate(leaf->system(), leaf, u"extClassID")
               .value.toString()
               .compare(QLatin1String("MATERIAL"), Qt::CaseInsensitive) == 0;
  } catch (const std::exception&) {
    return false;
  }
}

SelectMSState SelectMSRefresh(const std::vector<bo::BusinessObject*>& chain, bool materialMode) {
  SelectMSState s;
  if (chain.empty() || !chain.front()) return s;
  for (bo::BusinessObject* o : chain) {
    if (!s.material && IsOf(o, QStringLiteral("Material"))) s.material = o;
    if (!s.sortament && IsOf(o, QStringLiteral("Sortament"))) s.sortament = o;
  }
  s.enabled = materialMode ? s.material != nullptr : s.material && s.sortament;
  return s;
}

void SelectMSPrefetch(const catalogue::Session& session) {
  catalogue::FetchGroupTree(*session.system, QStringLiteral("Material"));
  catalogue::FetchGroupTree(*session.system, QStringLiteral("Shape"));
  catalogue::FetchGroupTree(*session.system, QStringLiteral("Processing"));
}

SelectMSOutcome SelectMSApply(bo::BusinessObject* leafObject, const SelectMSState& state, bool materialMode,
                              const InstancePicker& pick) {
  SelectMSOutcome outcome;
  auto* leaf = dynamic_cast<TClassificationLeaf*>(leafObject);
  if (!leaf || !state.enabled) return outcome;
  const bool hadPrototype = leaf->Get_protoType() != nullptr;
  if (materialMode) {
    catalogue::TPrototypeCounter::SetPrototype(
        leaf, static_cast<TPropHavingObject*>(static_cast<TMaterial*>(state.material)));
    outcome.close = true;
  } else {
    TSortamentMaterial* link = catalogue::FindSortamentMaterial(static_cast<TMaterial*>(state.material),
                                                                static_cast<TSortament*>(state.sortament));
    TSelectionEntry entry;
    entry.Material = state.material;
    entry.Sortament = state.sortament;
    bo::BusinessObject* current = dynamic_cast<TSortamentEx*>(leaf->Get_protoType());
    if (auto* chosen = dynamic_cast<TSortamentEx*>(pick ? pick(link, entry, current) : nullptr)) {
      catalogue::TPrototypeCounter::SetPrototype(leaf, chosen);
      outcome.close = true;
    }
  }
  outcome.firstPrototype = outcome.close && !hadPrototype;
  catalogue::SaveChanges();
  return outcome;
}

bo::BusinessObject* InstanceLink(bo::BusinessObject* instance) {
  auto* e = dynamic_cast<TSortamentEx*>(instance);
  return e ? e->Get_sortamentMaterial() : nullptr;
}

TSelectionEntry InstanceSelection(bo::BusinessObject* instance) {
  TSelectionEntry entry;
  if (auto* link = dynamic_cast<TSortamentMaterial*>(InstanceLink(instance))) {
    entry.Material = link->Get_material();
    entry.Sortament = link->Get_sortament();
  }
  return entry;
}

bo::BusinessObject* SplitInstance(std::vector<bo::BusinessObject*>& path) {
  if (path.size() <= 1 || !IsOf(path.back(), QStringLiteral("SortamentEx"))) return nullptr;
  bo::BusinessObject* instance = path.back();
  path.pop_back();
  return instance;
}

std::optional<catalogue::TSavedObject> PrototypeReference(bo::BusinessObject* leafObject) {
  auto* leaf = dynamic_cast<TClassificationLeaf*>(leafObject);
  if (!leaf || !leaf->Get_protoType()) return std::nullopt;
  const QString text = catalogue::GetObjectReference(leaf->Get_protoType());
  return catalogue::TSavedObject::CreateFromText(leaf->system(), text);
}

}  // namespace mainwindow

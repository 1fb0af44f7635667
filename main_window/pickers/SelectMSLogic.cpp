#include "main_window/pickers/SelectMSLogic.h"

#include "main_window/window/MainWindowLogic.h"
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

}  // namespace mainwindow

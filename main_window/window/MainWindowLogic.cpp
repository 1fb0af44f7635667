/*
 * Holds the widget-free rules of the catalogue window as functions over tables, object chains and
 * selection entries. Headers and Trees are fixed tables indexed by the header and kind constants,
 * and SwitchRoots and SwitchTreeDescription build on them the OCL texts that fill each tree. A
 * selected node's chain goes through UpdateEntry into a selection entry, from which CurrentObject,
 * DockedPanelObjects and ReferencePath then work out what to show or refer to. The entry must
 * therefore be brought up to date before they are asked. RouteInTree goes the other way and turns
 * a reference path into the nodes to open. No selection is kept here; the caller owns the entries.
 */
#include "main_window/window/MainWindowLogic.h"

#include "catalogue/LookUps.h"
#include "catalogue/Session.h"
#include "catalogue/UnitsPresentation.h"
#include "core/Messages.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/ui/UiService.h"

namespace mainwindow {

namespace {
// NotFoundText puts the caption in place of %s first and passes the whole text through
// FixLineBreaks afterwards.
const QString kNotFound = QString::fromUtf8(
    "%s||||Не удается найти объект||(Возможно включен режим \"Показать материалы с учетом "
    "применямости\"||или "
    "используется фильтр по категориям)");
const QString kNotFoundClassify =
    QString::fromUtf8("%s||Не удается найти объект||(Возможно он не удовлетворяет текущему режиму)");

// Looks the role up by name in the object's run-time class. A null object, a class without the
// role and a member that is not a single role all give null, so callers can try roles that only
// some classes have.
bo::BusinessObject* singleNamed(bo::BusinessObject* o, const char16_t* role) {
  if (!o) return nullptr;
  const bo::MemberInfo* m = o->classInfo().findMember(role);
  return m && m->kind == bo::MemberKind::SingleRole ? o->single(m->index) : nullptr;
}

// Past the end of the chain the answer is null, so a root node, whose chain has one element,
// simply has a null parent.
bo::BusinessObject* at(const std::vector<bo::BusinessObject*>& chain, size_t i) {
  return i < chain.size() ? chain[i] : nullptr;
}

// The last member of the level, a function that computes the children, stays empty here; levels
// that need one are written out in full, as in the KindDocTU tree.
boviews::TreeLevel level(const char* cls, const char* text, QStringList children = {}) {
  return {QString::fromLatin1(cls), QString::fromLatin1(text), std::move(children), {}};
}

}  // namespace

// The rows must stand in the order of HeaderIndex, because callers index the array with those
// constants.
const std::array<HeaderSpec, HeaderCount>& Headers() {
  static const std::array<HeaderSpec, HeaderCount> headers{{
      {QStringLiteral("HeaderMaterial"), QStringLiteral("Материалы")},
      {QStringLiteral("HeaderProcessing"), QStringLiteral("Обработки")},
      {QStringLiteral("HeaderShape"), QStringLiteral("Формы")},
      {QStringLiteral("HeaderDoc"), QStringLiteral("Документы")},
      {QStringLiteral("HeaderClassify"), QStringLiteral("Внешний классификатор")},
  }};
  return headers;
}

// The row number is the tree kind, so the order must match the kind constants. The root texts
// carry no visibility condition: SwitchRoots appends a select to them, which means each text must
// stay a complete list expression.
const std::array<TreeSpec, KindCount>& Trees() {
  static const std::array<TreeSpec, KindCount> trees{{
      {QStringLiteral("btvMaterial"), QStringLiteral("behMaterial"), HeaderMaterial,
       QStringLiteral("MaterialGroup.allInstances->select(partOf=nil)->orderby(name)")},
      {QStringLiteral("btvProcessing"), QStringLiteral("behProcessing"), HeaderProcessing,
       QStringLiteral("ProcessingGroup.allInstances->select(partOf=nil)->orderby(displayName)")},
      {QStringLiteral("btvShape"), QStringLiteral("behShape"), HeaderShape,
       QStringLiteral("ShapeGroup.allInstances->select(partOf=nil)->orderby(name)")},
      {QStringLiteral("btvDocMat"), QStringLiteral("behDocMat"), HeaderDoc,
       QStringLiteral("GOST_Mat.allInstances->orderby(name)")},
      {QStringLiteral("btvDocSort"), QStringLiteral("behDocSort"), HeaderDoc,
       QStringLiteral("GOST_Sort.allInstances->orderby(name)")},
      {QStringLiteral("btvDocTU"), QStringLiteral("behDocTU"), HeaderDoc,
       QStringLiteral("GOST_TU.allInstances->orderby(name)")},
      {QStringLiteral("btvDocProc"), QStringLiteral("behDocProc"), HeaderDoc,
       QStringLiteral("GOST_Proc.allInstances->orderby(name)")},
      {QStringLiteral("btvClassify"), QStringLiteral("bchClassificationNode"), HeaderClassify,
       QStringLiteral(
           "Classification.allInstances.classificationNode->select((partOfG=nil))->orderby(name)")},
  }};
  return trees;
}

int PrepareStart(const catalogue::Session& session) {
  const catalogue::TClientPropValuePresentation* units = session.context->units();
  // A missing presentation and one without a server are treated alike. The test comes before the
  // one for an open catalogue, so the warning is queued for a closed session too.
  if (!units || !units->Server())
    core::AddDeferredMessage(core::FixLineBreaks(core::Msg(core::rs::UnitsServerInitFailed)),
                             uikit::BoxIconWarning);
  // The object system is dereferenced only below this point; a closed session answers 0 groups.
  if (!session.isOpen()) return 0;
  int fetched = 0;
  for (const char* kind : {"Material", "Shape", "Processing"})
    // The groups alone: their parts are read when a node opens, so a large
    // catalogue's materials stay on disk until asked for.
    fetched += int(catalogue::FetchGroupTree(*session.system, QString::fromLatin1(kind), false).size());
  return fetched;
}

QString DocHeaderCaption(int treeKind) {
  switch (treeKind) {
    case KindDocMat:
      return QStringLiteral("Документы на материалы");
    case KindDocSort:
      return QStringLiteral("Документы на сортаменты");
    case KindDocTU:
      return QStringLiteral("Документы на технические условия");
    case KindDocProc:
      return QStringLiteral("Документы на обработки");
    default:
      return Headers()[HeaderDoc].caption;
  }
}

int TreeOfHeader(int header, int documentKind) {
  switch (header) {
    case HeaderMaterial:
      return KindMaterial;
    case HeaderProcessing:
      return KindProcessing;
    case HeaderShape:
      return KindShape;
    case HeaderClassify:
      return KindClassify;
    case HeaderDoc:
      // The four document kinds must stay consecutive, starting at KindDocMat: documentKind 2
      // gives KindDocMat + 2, which is KindDocTU. The range is not checked, so the caller has to
      // keep it within 0 to 3.
      return KindDocMat + documentKind;
    default:
      return -1;
  }
}

namespace {

// "->select(visibleX)", or with the switch "->select(abilityVisible and visibleX)".
QString filter(const char* letter, bool ability) {
  return QStringLiteral("->select(%1visible%2)")
      .arg(ability ? QStringLiteral("abilityVisible and ") : QString(), QString::fromLatin1(letter));
}

// With the switch on, the path goes through the link objects in sortamentMaterial, because
// abilityVisible is tested there for the pair and not for the material alone. With it off, the
// material role is followed directly. Either way the materials are then filtered by the tree's own
// visibility member.
QString materialsOf(const char* letter, bool ability) {
  return ability
             ? QStringLiteral(
                   "sortamentMaterial->select(abilityVisible).material->select(visible%1)->orderby(name)")
                   .arg(QString::fromLatin1(letter))
             : QStringLiteral("material->select(visible%1)->orderby(name)").arg(QString::fromLatin1(letter));
}

// A group tree: groups, leaves, the leaves' sortaments, their materials.
boviews::TreeDescription groupTree(const char* group, const char* leaf, const char* letter, bool ability) {
  // The same condition serves subgroups, leaves and sortaments. A group has two child lists,
  // subgroups first and leaves after them, each sorted by name within itself.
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

QString SwitchRoots(int treeKind, bool ability) {
  static const char* letters[] = {"M", "P", "S", "DM", "DS", "DT", "DP"};
  // The letters table has no entry for the classifier, so both this range check and the
  // classifier's return must come before it is indexed. As an example, KindShape with the switch
  // off gives its root text followed by "->select(visibleS)".
  if (treeKind < 0 || treeKind >= KindCount) return {};
  if (treeKind == KindClassify) return Trees()[size_t(treeKind)].roots;
  return Trees()[size_t(treeKind)].roots + filter(letters[treeKind], ability);
}

// A kind outside the known ones gives a description without levels. The class names and roles here
// decide the shape of the chains that UpdateEntry reads, so a change in nesting must be followed
// there and in ReferencePath.
boviews::TreeDescription SwitchTreeDescription(int treeKind, bool ability) {
  boviews::TreeDescription d;
  switch (treeKind) {
    case KindMaterial: {
      // This tree nests the other way round from the shape and processing trees: sortaments lie
      // under materials. With the switch on, a sortament is listed under a material only if the
      // link between the two passes the test.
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
        // One function serves both upper levels: for a document it lists sortaments, for any other
        // object, here a sortament, it lists materials.
        std::vector<bo::BusinessObject*> out;
        if (!o) return out;
        QString text;
        bo::ocl::Variables vars;
        if (IsOf(o, QStringLiteral("GOST_TU"))) {
          // Several links of one document can lead to the same sortament; asSet leaves it in the
          // list once.
          text = QStringLiteral("sortamentMaterial%1.sortament->select(visibleDT)->asSet->orderby(name)")
                     .arg(ability ? QStringLiteral("->select(abilityVisible)") : QString());
        } else {
          // The parent is the document node above the sortament. Without it there is nothing to
          // match the links against, so the node gets no children.
          if (!parent) return out;
          // Only the document's objectID goes into the query, as varTU. This evaluation gets no
          // subscriber; the main query below does.
          vars.set(QStringLiteral("varTU"), bo::ocl::evaluate(o->system(), parent, u"objectID"));
          text = QStringLiteral(
                     "sortamentMaterial->select(%1(gost_TU.objectID=varTU)).material->select(visibleDT)"
                     "->orderby(name)")
                     .arg(ability ? QStringLiteral("(abilityVisible)and") : QString());
        }
        return bo::ocl::evaluate(o->system(), o, text, &vars, &s).objects;
      };
      // The child lists stay empty because the function supplies the children of these two levels.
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
    case KindClassify:
      // The applicability switch has no effect on this tree. A node lists its subnodes by name
      // first, then its leaves by designation.
      d.levels = {
          level("ClassificationNode", "rootKey+' '+extKey+' '+name",
                {QStringLiteral("partsG->orderby(name)"), QStringLiteral("partsM->orderby(designation)")}),
          level("ClassificationLeaf", "rootKey+' '+extKey+' '+designation")};
      break;
    default:
      break;
  }
  return d;
}

void UpdateEntry(int treeKind, const std::vector<bo::BusinessObject*>& chain, TSelectionEntry& entry) {
  // Clearing first keeps objects of the previous selection from surviving; an empty chain
  // therefore leaves an empty entry.
  entry.Clear();
  bo::BusinessObject* sel = at(chain, 0);
  bo::BusinessObject* parent = at(chain, 1);
  if (!sel) return;
  auto is = [](bo::BusinessObject* o, const char* cls) { return IsOf(o, QString::fromLatin1(cls)); };
  switch (treeKind) {
    case KindMaterial:
      if (is(sel, "Material"))
        entry.Material = sel;
      else if (is(sel, "MaterialGroup"))
        entry.MaterialGroup = sel;
      else if (is(sel, "Sortament")) {
        // In this tree the node above a sortament is its material, so both are set, and
        // CurrentObject can look for their link.
        entry.Sortament = sel;
        entry.Material = parent;
      }
      break;
    case KindProcessing:
    case KindShape: {
      const bool proc = treeKind == KindProcessing;
      // These are references to the entry's own pointers, so assigning to leaf or group writes the
      // entry and one body serves both trees.
      bo::BusinessObject*& leaf = proc ? entry.Processing : entry.Shape;
      bo::BusinessObject*& group = proc ? entry.ProcessingGroup : entry.ShapeGroup;
      // The chain is read by position: material at 0, its sortament at 1, the shape or processing
      // at 2. The group is set only when a group itself is selected.
      if (is(sel, "Material")) {
        entry.Material = sel;
        entry.Sortament = parent;
        leaf = at(chain, 2);
      } else if (is(sel, proc ? "Processing" : "Shape")) {
        leaf = sel;
      } else if (is(sel, proc ? "ProcessingGroup" : "ShapeGroup")) {
        group = sel;
      } else if (is(sel, "Sortament")) {
        entry.Sortament = sel;
        leaf = parent;
      }
      break;
    }
    case KindDocMat:
    case KindDocSort:
    case KindDocTU:
    case KindDocProc:
      // The search starts at the selected node and stops at the nearest document, so a selected
      // document finds itself.
      if (is(sel, "IDAbleObject"))
        for (bo::BusinessObject* o : chain)
          if (is(o, "GOST")) {
            entry.GOST = o;
            break;
          }
      // Needed for a material under a sortament under a processing: the branches below look no
      // further than the parent and would leave Processing unset.
      if (treeKind == KindDocProc && is(sel, "IDAbleObject"))
        for (bo::BusinessObject* o : chain)
          if (is(o, "Processing")) {
            entry.Processing = o;
            break;
          }
      // The parent's class is tested because nesting differs between the document trees: a
      // sortament may lie under a material, a processing or directly under the document.
      if (is(sel, "Material")) {
        entry.Material = sel;
        if (is(parent, "Sortament")) entry.Sortament = parent;
      } else if (is(sel, "Sortament")) {
        entry.Sortament = sel;
        if (is(parent, "Material"))
          entry.Material = parent;
        else if (is(parent, "Processing"))
          entry.Processing = parent;
      } else if (is(sel, "Processing")) {
        entry.Processing = sel;
      }
      break;
    case KindClassify:
      if (is(sel, "ClassificationLeaf"))
        entry.ClassificationLeaf = sel;
      else if (is(sel, "ClassificationNode"))
        entry.ClassificationNode = sel;
      break;
    default:
      break;
  }
}

std::vector<bo::BusinessObject*> ReferencePath(int treeKind, bo::BusinessObject* object,
                                               const TSelectionEntry& e) {
  std::vector<bo::BusinessObject*> path;
  if (!object) return path;
  path.push_back(object);
  // Each call inserts before everything already in the path, so callers must add the nearest
  // ancestor first and the outermost last. Null objects are skipped.
  auto front = [&](bo::BusinessObject* o) {
    if (o) path.insert(path.begin(), o);
  };
  auto is = [](bo::BusinessObject* o, const char* cls) { return IsOf(o, QString::fromLatin1(cls)); };
  switch (treeKind) {
    case KindMaterial:
      // A sortament in the entry means the selected node is one, so its material goes before it:
      // sortament S under material M gives {M, S}. For a material or a group the path is the
      // object alone.
      if (e.Sortament) front(e.Material);
      break;
    case KindProcessing:
    case KindShape:
      // For a selected material the result is {shape or processing, sortament, material}. For a
      // selected sortament Material is null, so the sortament is not put in a second time.
      if (e.Material) front(e.Sortament);
      if (e.Sortament) front(treeKind == KindProcessing ? e.Processing : e.Shape);
      break;
    case KindDocMat:
    case KindDocSort:
    case KindDocTU:
    case KindDocProc:
      if (treeKind == KindDocMat && is(object, "Sortament")) front(e.Material);
      if ((treeKind == KindDocSort || treeKind == KindDocTU) && is(object, "Material")) front(e.Sortament);
      if (treeKind == KindDocProc && is(object, "Material")) {
        front(e.Sortament);
        front(e.Processing);
      } else if (treeKind == KindDocProc && is(object, "Sortament")) {
        front(e.Processing);
      }
      // Comes last so that the document ends up outermost; a document itself is not preceded by
      // another one.
      if (!is(object, "GOST")) front(e.GOST);
      break;
    default:
      break;
  }
  return path;
}

// The object itself is not in the result. The role partOfM is tried only for the first step, since
// it leads from a classification leaf to its node; from there on partOf and partOfG are enough.
std::vector<bo::BusinessObject*> ParentGroups(bo::BusinessObject* object) {
  std::vector<bo::BusinessObject*> groups;
  bo::BusinessObject* up = singleNamed(object, u"partOf");
  if (!up) up = singleNamed(object, u"partOfM");
  if (!up) up = singleNamed(object, u"partOfG");
  // The limit of 1000 steps ends the walk even if the data links groups in a circle.
  for (int guard = 0; up && guard < 1000; ++guard) {
    groups.insert(groups.begin(), up);
    bo::BusinessObject* next = singleNamed(up, u"partOf");
    up = next ? next : singleNamed(up, u"partOfG");
  }
  return groups;
}

bo::BusinessObject* CurrentObject(int treeKind, const TSelectionEntry& e) {
  auto first = [](std::initializer_list<bo::BusinessObject*> list) -> bo::BusinessObject* {
    for (bo::BusinessObject* o : list)
      if (o) return o;
    return nullptr;
  };
  bo::BusinessObject* current = nullptr;
  switch (treeKind) {
    case KindMaterial:
      // The deepest node comes first in each list, which is why the sortament precedes the
      // material here and follows it in the other trees.
      current = first({e.Sortament, e.Material, e.MaterialGroup});
      break;
    case KindProcessing:
      current = first({e.Material, e.Sortament, e.Processing, e.ProcessingGroup});
      break;
    case KindShape:
      current = first({e.Material, e.Sortament, e.Shape, e.ShapeGroup});
      break;
    case KindClassify:
      break;
    // The document is not among the candidates, so a selected document node gives null.
    default:
      current = first({e.Material, e.Sortament, e.Processing});
      break;
  }
  // The link replaces the single object only if one is found; otherwise the choice made above
  // stands. The casts rely on UpdateEntry having stored objects of these classes.
  if (e.Material && e.Sortament)
    if (auto* link = catalogue::FindSortamentMaterial(static_cast<TMaterial*>(e.Material),
                                                      static_cast<TSortament*>(e.Sortament)))
      current = link;
  return current;
}

DockedObjects DockedPanelObjects(int treeKind, const TSelectionTable& selection,
                                 bo::BusinessObject* current) {
  // Any kind outside the table, such as -1 for no current tree, leaves the link and the material
  // null and passes `current` on unchanged.
  const TSelectionEntry* e = treeKind >= 0 && treeKind < KindCount ? &selection[size_t(treeKind)] : nullptr;
  DockedObjects docked;
  if (e && e->Material && e->Sortament)
    docked.link = catalogue::FindSortamentMaterial(static_cast<TMaterial*>(e->Material),
                                                   static_cast<TSortament*>(e->Sortament));
  docked.objects = e && treeKind == KindClassify ? e->ClassificationLeaf : current;
  docked.material = e ? e->Material : nullptr;
  return docked;
}

TreeRoute RouteInTree(int treeKind, std::vector<bo::BusinessObject*> path) {
  TreeRoute route;
  if (path.empty()) return route;
  // A lone SortamentEx is kept, so the path is never empty when its front is read below.
  if (path.size() > 1 && IsOf(path.back(), QStringLiteral("SortamentEx"))) path.pop_back();
  // The comparison relies on the three group trees having the lowest kinds, with KindShape last.
  // Paths in document trees begin at a root already and need no groups.
  if (treeKind <= KindShape || treeKind == KindClassify) route.nodes = ParentGroups(path.front());
  // Must be counted before the path is appended: it covers the groups and the first object of the
  // path. With two groups above {M, S} there are four nodes, of which three are required; S may be
  // missing.
  route.required = route.nodes.size() + 1;
  route.nodes.insert(route.nodes.end(), path.begin(), path.end());
  return route;
}

QString NotFoundText(int kind, const QString& caption) {
  return core::FixLineBreaks(
      core::FormatMsg(kind == KindClassify ? kNotFoundClassify : kNotFound, {caption}));
}

const QStringList& LayoutValueNames() {
  // The order is part of the contract with the code that reads the values, so entries must not be
  // rearranged on this side alone.
  static const QStringList names{
      QStringLiteral("Left"),
      QStringLiteral("Top"),
      QStringLiteral("Width"),
      QStringLiteral("Height"),
      QStringLiteral("ToolBar"),
      QStringLiteral("StatusBar"),
      QStringLiteral("Properties"),
      QStringLiteral("Params"),
      QStringLiteral("ViewCO"),
      QStringLiteral("OutLookBar.Width"),
      QStringLiteral("pnProperties.Height"),
      QStringLiteral("pnParams.Height"),
      QStringLiteral("pnSizeFull.Width"),
      QStringLiteral("pnAppMatTop.Height"),
      QStringLiteral("bgSubs.Width"),
      QStringLiteral("ActionOnlySE.Checked"),
      QStringLiteral("ActionAbility.Checked"),
      QStringLiteral("pnProperties.Filter"),
  };
  return names;
}

}  // namespace mainwindow

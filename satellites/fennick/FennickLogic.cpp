/*
 * Turns the catalogue's flat rows into two nested trees, decides which commands are enabled, and
 * runs the search one hit per call. Both tree builders pick root groups and candidate enterprises
 * as positions in the catalogue's lists and pass them to build, which first works out which groups
 * will appear and then places the enterprises. The search position lives in the caller's
 * SearchState, so one pass needs the same object on successive calls.
 */
#include "satellites/fennick/FennickLogic.h"

#include <QSet>
#include <map>

#include "satellites/shell/Commands.h"

namespace satellites::fennick {
namespace {

struct Index {
  QHash<qint64, QList<int>> subgroups;  // PartOf → group positions, in identifier order
  // If an identifier repeats, the later position replaces the earlier one.
  QHash<qint64, int> groupById;
  explicit Index(const Catalogue& c) {
    for (int i = 0; i < c.groups.size(); ++i) {
      subgroups[c.groups[i].partOf].append(i);
      groupById.insert(c.groups[i].id, i);
    }
  }
};

TreeNode plantNode(const PlantRow& p) { return TreeNode{p.name, {Kind::Plant, p.id}, p.group, {}}; }

TreeNode groupNode(const GroupRow& g) { return TreeNode{g.name, {Kind::Group, g.id}, 0, {}}; }

// A group with its subgroups, then its enterprises; groups already placed
// (a loop in PartOf) are left out.
TreeNode buildGroup(const Catalogue& c, const Index& index, const QHash<qint64, QList<int>>& plantsByGroup,
                    int g, QSet<qint64>& placed, bool favoritesOnly) {
  TreeNode node = groupNode(c.groups[g]);
  // Marked before the descent, so the recursion stops if a chain of subgroups leads back here.
  placed.insert(c.groups[g].id);
  for (int sub : index.subgroups.value(c.groups[g].id)) {
    if (placed.contains(c.groups[sub].id)) continue;
    if (favoritesOnly && c.groups[sub].sel != 1) continue;
    node.children << buildGroup(c, index, plantsByGroup, sub, placed, favoritesOnly);
  }
  for (int p : plantsByGroup.value(c.groups[g].id)) node.children << plantNode(c.plants[p]);
  return node;
}

QList<TreeNode> build(const Catalogue& c, const QList<int>& roots, const QList<int>& plants,
                      bool favoritesOnly) {
  const Index index(c);
  QSet<qint64> placed;
  // Which groups end up in the tree decides where each enterprise goes.
  QSet<qint64> reachable;
  {
    // This walk applies the same favourites filter as buildGroup. If the two differed, an
    // enterprise could be filed under a group that is never built and so vanish from the tree.
    QList<int> stack = roots;
    while (!stack.isEmpty()) {
      const int g = stack.takeLast();
      if (reachable.contains(c.groups[g].id)) continue;
      reachable.insert(c.groups[g].id);
      for (int sub : index.subgroups.value(c.groups[g].id))
        if (!favoritesOnly || c.groups[sub].sel == 1) stack << sub;
    }
  }
  QHash<qint64, QList<int>> plantsByGroup;
  QList<int> topPlants;
  for (int p : plants) {
    if (reachable.contains(c.plants[p].group))
      plantsByGroup[c.plants[p].group].append(p);
    else
      topPlants << p;
  }
  QList<TreeNode> top;
  for (int g : roots) {
    if (placed.contains(c.groups[g].id)) continue;
    top << buildGroup(c, index, plantsByGroup, g, placed, favoritesOnly);
  }
  for (int p : topPlants) top << plantNode(c.plants[p]);
  return top;
}

// Two spaces per level: at depth 1 group 3 prints as "  [G3] name", and its enterprises start
// after four spaces.
void dump(const QList<TreeNode>& nodes, int depth, QString& out) {
  for (const TreeNode& n : nodes) {
    out += QString(2 * depth, ' ') +
           QString("[%1%2] ").arg(n.ref.kind == Kind::Group ? 'G' : 'P').arg(n.ref.id) + n.text + '\n';
    dump(n.children, depth + 1, out);
  }
}

bool containsText(const QString& value, const QString& text) {
  return value.toLower().contains(text.toLower());
}

}  // namespace

QList<TreeNode> BuildPlantTree(const Catalogue& c) {
  QList<int> roots, plants;
  for (int i = 0; i < c.groups.size(); ++i)
    if (c.groups[i].partOf == -1) roots << i;
  for (int i = 0; i < c.plants.size(); ++i) plants << i;
  return build(c, roots, plants, false);
}

QList<TreeNode> BuildFavoriteTree(const Catalogue& c) {
  const Index index(c);
  QList<int> roots, plants;
  for (int i = 0; i < c.groups.size(); ++i) {
    const GroupRow& g = c.groups[i];
    if (g.sel != 1) continue;
    // A top-level group and one whose parent row is missing both give -1 here. With PartOf 2, a
    // favourite group is a root if group 2 has SEL 0; if group 2 has SEL 1, build reaches it
    // through that parent instead.
    const int parent = g.partOf == -1 ? -1 : index.groupById.value(g.partOf, -1);
    if (parent < 0 || c.groups[parent].sel == 0) roots << i;
  }
  for (int i = 0; i < c.plants.size(); ++i)
    if (c.plants[i].sel == 1) plants << i;
  return build(c, roots, plants, true);
}

Trees BuildTrees(const Catalogue& c) { return Trees{BuildPlantTree(c), BuildFavoriteTree(c)}; }

QString DumpTrees(const Catalogue& c, const Trees& trees) {
  QString out =
      QString("next group %1, next enterprise %2\nПредприятия\n").arg(c.nextGroupId).arg(c.nextPlantId);
  dump(trees.plants, 1, out);
  out += "Избранное\n";
  dump(trees.favorites, 1, out);
  return out;
}

QHash<int, bool> CommandStates(const CommandContext& c) {
  // Editing follows the tree that had the focus last, so moving the focus to a toolbar or the grid
  // does not change it; only Search looks at the present focus.
  const bool editing = c.mode == 1 && !c.favoritesActive;
  return {{cmd::Add, editing},
          {cmd::Delete, editing},
          {cmd::NewGroup, editing},
          {cmd::Change, editing},
          {cmd::ExcludeFavorite, c.favoritesActive && c.favoritesHasItems},
          {cmd::IncludeFavorite, !c.favoritesActive},
          {cmd::Search, !c.favoritesFocused},
          {cmd::Font, true}};
}

SearchResult FindNextPlant(const QList<PlantRow>& plants, const QList<ValueRow>& values,
                           const QList<Criterion>& criteria, SearchState& state) {
  // The first row of each identifier is the enterprise's.
  std::map<qint64, const PlantRow*> byId;
  // The map is walked in ascending identifier order whatever the order of the rows, so the hit is
  // the lowest match from state.next on.
  for (const PlantRow& p : plants)
    if (p.id >= state.next) byId.try_emplace(p.id, &p);
  QHash<qint64, QList<const ValueRow*>> valuesOf;
  for (const ValueRow& v : values) valuesOf[v.plant].append(&v);
  const qsizetype n = criteria.size();
  for (const auto& [id, plant] : byId) {
    qsizetype met = 0;
    // The name criterion is recognised only in first place. An empty criteria list matches
    // nothing, because a hit needs n above zero.
    if (n > 0 && criteria.first().param == -1 && containsText(plant->name, criteria.first().text)) ++met;
    for (const ValueRow* v : valuesOf.value(id))
      for (const Criterion& c : criteria)
        if (c.param == v->param && containsText(v->value, c.text)) ++met;
    if (n > 0 && met == n) {
      state.found = true;
      state.next = id + 1;
      return {SearchOutcome::Hit, id};
    }
  }
  // If enterprises 3 and 8 match, successive calls give 3, 8, Finished and then 3 again, since the
  // reset puts next back to 1.
  const SearchOutcome outcome = state.found ? SearchOutcome::Finished : SearchOutcome::NotFound;
  state = SearchState{};
  return {outcome, 0};
}

}  // namespace satellites::fennick

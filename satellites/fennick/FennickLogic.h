#pragma once
// Rules of Fennick that need no widgets: the two trees built from the tables,
// the command states, and the search passes.
#include <QHash>
#include <QList>
#include <QString>

#include "satellites/fennick/PlantTables.h"

namespace satellites::fennick {

struct TreeNode {
  QString text;
  ObjectRef ref;
  qint64 group = 0;  // an enterprise's ID_Group
  QList<TreeNode> children;
};

struct Trees {
  QList<TreeNode> plants;     // "Предприятия"
  QList<TreeNode> favorites;  // "Избранное"
};

// Enterprises tree: top-level groups (PartOf -1) in identifier order, each
// with its subgroups and then its enterprises; enterprises whose group is not
// in the tree at the top level, after the groups. Each group appears once.
QList<TreeNode> BuildPlantTree(const Catalogue& catalogue);
// Favourites tree: favourite groups whose parent is no favourite (or is
// missing) at the top, favourite subgroups and enterprises under their
// favourite group, other favourite enterprises at the top.
QList<TreeNode> BuildFavoriteTree(const Catalogue& catalogue);
Trees BuildTrees(const Catalogue& catalogue);

// Text form of the trees, one item a line, indented by depth ("[G3] name",
// "[P5] name"), with the identifiers the next creations get.
QString DumpTrees(const Catalogue& catalogue, const Trees& trees);

struct CommandContext {
  int mode = -1;                 // 1 edit, -1 read
  bool favoritesActive = false;  // the favourites tree had the focus last
  bool favoritesHasItems = false;
  bool favoritesFocused = false;  // it has the focus now
};
QHash<int, bool> CommandStates(const CommandContext& context);

// A search criterion: the text typed for the name (param -1) or a parameter.
struct Criterion {
  qint64 param = -1;
  QString text;
};
// Where a pass stands: the next enterprise identifier and whether it found any.
struct SearchState {
  qint64 next = 1;
  bool found = false;
};
enum class SearchOutcome { Hit, NotFound, Finished };
struct SearchResult {
  SearchOutcome outcome = SearchOutcome::NotFound;
  qint64 plantId = 0;
};
// The next enterprise from state.next on, by identifier, meeting every
// criterion (texts contained, case ignored); at the end of a pass the
// outcome says whether the pass found any, and a new pass starts.
SearchResult FindNextPlant(const QList<PlantRow>& plants, const QList<ValueRow>& values,
                           const QList<Criterion>& criteria, SearchState& state);

}  // namespace satellites::fennick

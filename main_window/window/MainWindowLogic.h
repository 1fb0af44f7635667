#pragma once
// The catalogue window's rules without widgets: its trees and headers, the
// node descriptions of each tree, the selection table filled from the
// selected node, object references built from it, the texts it shows and
// the closing rule.
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "main_window/panels/TreeSelection.h"
#include "platform/objsys/views/BoldTreeModel.h"

namespace bo {
class BusinessObject;
class ObjectSystem;
}  // namespace bo
namespace catalogue {
struct Session;
class TSavedObject;
}  // namespace catalogue

namespace mainwindow {

enum HeaderIndex {
  HeaderMaterial = 0,
  HeaderProcessing = 1,
  HeaderShape = 2,
  HeaderDoc = 3,
  HeaderClassify = 4,
  HeaderCount = 5,
};

struct HeaderSpec {
  QString name;
  QString caption;
};
const std::array<HeaderSpec, HeaderCount>& Headers();

struct TreeSpec {
  QString name;        // the tree view
  QString handleName;  // its root list handle
  int header;
  QString roots;  // OCL text of the root list
};
const std::array<TreeSpec, KindCount>& Trees();

// What the window does at start before it shows: without a units server (in
// the session's context) the warning "Ошибка инициализации сервера единиц
// измерения" is queued for the first idle moment (the program goes on, values
// in their basic units); the groups of materials, shapes and processings of
// the session's catalogue are fetched in one pass each. Answers the number of
// groups fetched.
int PrepareStart(const catalogue::Session& session);

// The header of a document tree while HeaderDoc is current; "Документы"
// otherwise.
QString DocHeaderCaption(int treeKind);

// The tree a header shows: under HeaderDoc the document tree of
// `documentKind` (0 to 3); -1 for no header.
int TreeOfHeader(int header, int documentKind);

// The root list and the levels of a catalogue tree with the applicability
// switch off or on: every tree but the classifier lists only what the
// current user may see in it (the visibility member of that tree), and with
// the switch on only what is in use too.
QString SwitchRoots(int treeKind, bool on);
boviews::TreeDescription SwitchTreeDescription(int treeKind, bool on);

// Rewrites `entry` from the selected node: `chain` holds the selected
// node's object first, then its parent's, and so on up to the root.
void UpdateEntry(int treeKind, const std::vector<bo::BusinessObject*>& chain, TSelectionEntry& entry);

// The objects of a reference of `object` as it sits in a tree of `treeKind`
// with that entry, outermost first; empty for no object.
std::vector<bo::BusinessObject*> ReferencePath(int treeKind, bo::BusinessObject* object,
                                               const TSelectionEntry& entry);

// The groups above an object of a group tree (root first), through partOf;
// for a classification object the nodes above it through partOfM/partOfG.
std::vector<bo::BusinessObject*> ParentGroups(bo::BusinessObject* object);

// The object the properties and the docked panels show for a tree's
// selection: the most specific of the entry's objects the tree shows (none
// in the classifier), or the link when a material and a sortament are
// both selected.
bo::BusinessObject* CurrentObject(int treeKind, const TSelectionEntry& entry);

// What each docked panel gets: the typo-sizes panel the link of the
// selected material and sortament, the objects panel the current object
// (in the classifier the selected leaf), the material panel the material.
struct DockedObjects {
  bo::BusinessObject* link = nullptr;
  bo::BusinessObject* objects = nullptr;
  bo::BusinessObject* material = nullptr;
};
DockedObjects DockedPanelObjects(int treeKind, const TSelectionTable& selection, bo::BusinessObject* current);

// The nodes a reference's path is located through in a tree of that kind,
// outermost first: in the group trees and the classifier the groups above
// the first object, then the path; an instance at the end is left to the
// typo-sizes panel. The first `required` nodes must all be found; of the
// rest, those found stay selected.
struct TreeRoute {
  std::vector<bo::BusinessObject*> nodes;
  size_t required = 0;
};
TreeRoute RouteInTree(int treeKind, std::vector<bo::BusinessObject*> path);

// The warning shown when a reference cannot be located.
QString NotFoundText(int kind, const QString& caption);

// Closing is allowed only while no automation client holds an object.
inline bool CloseAllowed(int automationObjects) { return automationObjects <= 0; }

// The values of the saved layout, in the order they are read.
const QStringList& LayoutValueNames();
inline const QString kLayoutKey = QStringLiteral("\\startup\\self");

}  // namespace mainwindow

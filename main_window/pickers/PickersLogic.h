#pragma once
// The pickers' rules without widgets: the trees each lists, when Select is
// enabled, the callback protocol, the document list's text and the group
// picker's trees.
#include <QString>
#include <optional>
#include <vector>

#include "platform/objsys/views/BoldTreeModel.h"
#include "window_entries/MainWindowEntries.h"

namespace mainwindow {

enum class TreePickerKind { Material, Shape, Processing };

struct TreePickerSpec {
  QString name;  // the window's object name
  QString caption;
  int help = 0;
  QString roots;
  boviews::TreeDescription tree;
};
TreePickerSpec TreePicker(TreePickerKind kind);
// The material picker's caption and help context per mode.
QString MaterialPickerCaption(int mode);
int MaterialPickerHelp(int mode);

// Every group of the picker's tree with its parts, read at once (a failure
// leaves the tree to read its nodes as they open).
void PrefetchPickerTree(TreePickerKind kind, const catalogue::Session& session);
// What the close notice carries: the material picker nothing, the others
// their current object.
bo::BusinessObject* PickerCloseObject(TreePickerKind kind, bo::BusinessObject* current);
// A double click selects only a leaf the can-select callback allows; on a
// group it opens or closes the group.
bool PickerLeafSelectable(bo::BusinessObject* object, const TPickerCallback& canSelect);

// Select is enabled for a current object the can-select callback allows.
bool PickerAllows(bo::BusinessObject* current, const TPickerCallback& canSelect);
// Runs Select: true when the picker should close.
bool PickerRunSelect(bo::BusinessObject* current, const TPickerCallback& notify);
// Tells the notify callback (change, close), when there is one.
void PickerNotify(const TPickerCallback& notify, int event, bo::BusinessObject* object);

// The document classes the document picker lists (upper case), or none for
// a name that is no document class.
std::optional<QString> DocumentClass(const QString& className);
// The document list: all of the class, or those whose name contains the
// text (the variable varSearch) literally.
QString DocumentListExpression(const QString& documentClass, bool searching);
// The search text as the pattern varSearch carries: matched literally.
QString DocumentSearchPattern(const QString& text);
// A document's name and description as the list and its pane show them
// (empty when they cannot be read).
QString DocumentName(bo::BusinessObject* document);
QString DocumentDescription(bo::BusinessObject* document);
// The documents by name with the numbers in it read as numbers ("ГОСТ
// 380-2005" before "ГОСТ 19807-91").
void SortDocumentsByName(std::vector<bo::BusinessObject*>& documents);
// The row the list selects: the document given, else the first listed.
bo::BusinessObject* DocumentPreselect(bo::BusinessObject* given,
                                      const std::vector<bo::BusinessObject*>& documents);

// The instance picker's texts of the material and the sortament of a
// link (empty when they cannot be read).
struct InstancePickerTexts {
  QString material;
  QString sortament;
};
InstancePickerTexts InstancePickerTextsOf(bo::BusinessObject* link);

// The group picker: the tab of a class name ("MATERIAL", "PROCESSING",
// "SHAPE", any case), or -1.
int GroupTab(const QString& className);
struct GroupTreeSpec {
  QString roots;
  QString children;
  QString groupClass;  // the class of the tree's nodes
  QString caption;     // the tab's caption
};
GroupTreeSpec GroupTree(int tab, bool allGroups);

}  // namespace mainwindow

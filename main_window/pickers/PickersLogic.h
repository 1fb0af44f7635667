#pragma once
// The pickers' rules without widgets: the trees each lists, when Select is
// enabled, the callback protocol, the document list's text and the group
// picker's trees.
#include <QString>
#include <optional>

#include "platform/objsys/views/BoldTreeModel.h"
#include "window_entries/MainWindowEntries.h"

namespace mainwindow {

enum class TreePickerKind { Material, Shape, Processing };

struct TreePickerSpec {
  QString name;  // the window's object name
  QString roots;
  boviews::TreeDescription tree;
};
TreePickerSpec TreePicker(TreePickerKind kind);
// The material picker's caption and help context per mode.
QString MaterialPickerCaption(int mode);
int MaterialPickerHelp(int mode);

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

// The group picker: the tab of a class name ("MATERIAL", "PROCESSING",
// "SHAPE", any case), or -1.
int GroupTab(const QString& className);
struct GroupTreeSpec {
  QString roots;
  QString children;
};
GroupTreeSpec GroupTree(int tab, bool allGroups);

}  // namespace mainwindow

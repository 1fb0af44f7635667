#pragma once
// The entry functions of the editors of this library (callers in other
// libraries reach them through the window opener, editors/base/EditorEntries.h).
#include <QString>
#include <QWidget>

class TAbsTreeNode;
class TProcessing;
class TShape;

namespace editors {

void EditProcessing(int mode, TProcessing* processing, WId client);
void EditShape(int mode, TShape* shape, WId client);
bool EditGroup(int mode, TAbsTreeNode* group, WId client);

TProcessing* AddProcessing(TAbsTreeNode* group, WId client);
TShape* AddShape(TAbsTreeNode* group, WId client);
TAbsTreeNode* AddGroup(const QString& groupClass, TAbsTreeNode* parent, WId client);

// Puts the entries above into the window opener.
void RegisterEditorEntries();

}  // namespace editors

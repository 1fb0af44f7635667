#pragma once
// The entry functions of the editors of this library (callers in other
// libraries reach them through the window opener, window_entries/EditorsEntries.h).
#include <QString>
#include <QWidget>

#include "catalogue/Session.h"

class TAbsTreeNode;
class TProcessing;
class TShape;

namespace editors {

void EditProcessing(int mode, TProcessing* processing, WId client);
void EditShape(int mode, TShape* shape, WId client);
bool EditGroup(int mode, TAbsTreeNode* group, WId client);

TProcessing* AddProcessing(const catalogue::Session& session, TAbsTreeNode* group, WId client);
TShape* AddShape(const catalogue::Session& session, TAbsTreeNode* group, WId client);
TAbsTreeNode* AddGroup(const catalogue::Session& session, const QString& groupClass, TAbsTreeNode* parent,
                       WId client);

}  // namespace editors
